// bench_featurerecord [--large] [--runs N] [--keep DIR]
// What opening a feature record window costs: makes the small (or large) sample dataset (in DIR
// when given, kept for later runs), opens it, and prints the median of N runs (ms) of
//   load      a new window loading a feature: the narrative query and document, the image flags
//   tabs      then showing the finds, chart and samples tabs, each opening its query
//   window    the two together, with the window painted offscreen: what a click costs
// for features taken across the dataset.
#include "projects/DatasetSession.h"
#include "projects/uADOModule.h"
#include "records/uDBText.h"
#include "sampledata/SampleDataset.h"

#include "../SampleBenchArgs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

} // namespace

int main(int argc, char **argv)
{
    setBenchEnvironment();
    QApplication app(argc, argv);
    const auto args = readSampleBenchArgs(app.arguments(), "bench_featurerecord", 21);
    if (!args)
        return 1;
    QTemporaryDir temporary;
    const BenchSample sample = makeBenchSample(*args, temporary, "bench_featurerecord");
    if (sample.root.isEmpty())
        return 1;
    DatasetSession session;
    QObject::connect(&session, &DatasetSession::message, [](const QString &text, bool) {
        std::fprintf(stderr, "bench_featurerecord: %s\n", qPrintable(text));
    });
    TADOModule module(session);
    if (!session.open(sample.root, sample.name, sample.name))
        return 1;
    const sample::SampleOptions options;
    const sample::SiteModel site =
        sample::buildSiteModel(options.seed, args->large ? sample::DatasetSize::Large : sample::DatasetSize::Small);
    const int features = int(site.features.size());
    std::printf("%s sample: %d features, %zu finds, %zu samples; median of %d runs\n", args->large ? "large" : "small", features,
                site.finds.size(), site.samples.size(), args->runs);

    std::vector<double> load, tabs, whole;
    for (int i = 0; i < args->runs; ++i) {
        const int feature = 1 + (i * 7919) % features;
        QElapsedTimer clock;
        clock.start();
        auto *window = new TfrmDBText(module);
        window->LoadFeature(feature);
        QCoreApplication::processEvents();
        load.push_back(clock.nsecsElapsed() / 1e6);
        QElapsedTimer tabClock;
        tabClock.start();
        auto *pages = window->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        for (const int page : {1, 2, 3, 0}) {
            pages->setCurrentIndex(page);
            QCoreApplication::processEvents();
        }
        tabs.push_back(tabClock.nsecsElapsed() / 1e6);
        whole.push_back(clock.nsecsElapsed() / 1e6);
        window->close();
        QCoreApplication::processEvents();
    }
    std::printf("load (narrative, image flags, shown)  %8.3f ms\n", median(load));
    std::printf("finds, chart and samples tabs         %8.3f ms\n", median(tabs));
    std::printf("window with every tab shown           %8.3f ms\n", median(whole));
    return 0;
}
