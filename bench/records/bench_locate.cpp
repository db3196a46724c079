// bench_locate [--large] [--runs N] [--keep DIR]
// What locating a number costs: makes the small (or large) sample dataset (in DIR when given,
// kept for later runs), opens it, and prints the median of N runs of each step (ms):
//   search <number> the number search (the locate window's list) for 1 (a feature, a sample
//                   and a find), the first intervention, the last find and a number no record has
//   locate feature  highlighting a feature and zooming to it (the highlight cleared after each)
//   mark            replacing the highlight by an intervention, without zooming
#include "engine/GisViewport.h"
#include "projects/DatasetSession.h"
#include "projects/uADOModule.h"
#include "sampledata/SampleDataset.h"

#include "../SampleBenchArgs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double medianMs(int runs, const std::function<void(int)> &step)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        step(i);
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    setBenchEnvironment();
    QApplication app(argc, argv);
    const auto args = readSampleBenchArgs(app.arguments(), "bench_locate", 21);
    if (!args)
        return 1;

    QTemporaryDir temporary;
    const BenchSample sample = makeBenchSample(*args, temporary, "bench_locate");
    if (sample.root.isEmpty())
        return 1;
    const QString &root = sample.root;

    DatasetSession session;
    QObject::connect(&session, &DatasetSession::message, [](const QString &text, bool) {
        std::fprintf(stderr, "bench_locate: %s\n", qPrintable(text));
    });
    TADOModule module(session);
    if (!session.open(root, sample.name, sample.name))
        return 1;
    gis::GisViewport view;
    view.setSize(QSize(1280, 800));
    module.setViewport(&view);

    const sample::SampleOptions options;
    const sample::SiteModel site = sample::buildSiteModel(options.seed, args->large ? sample::DatasetSize::Large : sample::DatasetSize::Small);
    const int features = int(site.features.size());
    const int finds = int(site.finds.size());
    std::printf("%s sample: %d features, %d finds, %zu contexts, %zu samples; median of %d runs\n",
                args->large ? "large" : "small", features, finds, site.contexts.size(), site.samples.size(), args->runs);

    const struct {
        const char *kind;
        int number;
    } searches[] = {
        {"number 1", 1},
        {"first intervention", site.contexts.front().number},
        {"last find", site.finds.back().objectNumber},
        {"no record", 999999999},
    };
    for (const auto &s : searches) {
        std::size_t lines = 0;
        const double ms = medianMs(args->runs, [&](int) { lines = module.SearchNumber(s.number).size(); });
        std::printf("search %-22s %8.3f ms  (%zu lines)\n", s.kind, ms, lines);
    }
    const double locate = medianMs(args->runs, [&](int i) {
        module.LocateFeature(1 + (i * 7919) % features);
        module.ClearHighlight();
    });
    std::printf("locate feature + clear        %8.3f ms\n", locate);
    const double mark = medianMs(args->runs, [&](int i) {
        module.MarkIntervention(site.contexts[std::size_t(i * 104729) % site.contexts.size()].fillOf);
    });
    std::printf("mark intervention             %8.3f ms\n", mark);
    return 0;
}
