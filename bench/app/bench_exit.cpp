// bench_exit [--runs N] [--large] [--keep DIR]
// How long the viewer takes to end once the user closes it: makes the small (or large) sample
// dataset in a private data folder (or in DIR, kept for later runs), then runs the viewer N times in a process of its own (the main window on
// the sample, built as the program builds it, offscreen). Each run opens the dataset, waits for
// the map to draw, and chooses File > Exit; the run stamps each step of the ending and this
// process stamps the moment the run's process has ended (waited for here, so the figure holds
// no time a finished process waits to be reaped). Prints the median of each step:
//   closing   File > Exit until the event loop ends (the window's close steps, the project
//             file renamed back)
//   window    the main window freed (map, legend, category tree, subsystems)
//   database  the attribute-database module freed
//   qt        the application object freed
//   process   from there to the end of the process (static objects, library teardown)
#include "app/uCrashReporter.h"
#include "app/uTrenchmap.h"
#include "common/uPlatformFolders.h"
#include "enginewidgets/GisViewerWnd.h"
#include "projects/DatasetSession.h"
#include "projects/uADOModule.h"
#include "sampledata/SampleDataset.h"

#include "../SampleBenchArgs.h"

#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

qint64 now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void stamp(const char *step)
{
    std::printf("stamp %s %lld\n", step, static_cast<long long>(now()));
    std::fflush(stdout);
}

/// One run of the viewer, as the program's entry builds it; File > Exit once the map has drawn.
int runViewer(int argc, char **argv)
{
    qputenv("GDAL_PAM_ENABLED", "NO");
    auto app = std::make_unique<TDelvescopeApplication>(argc, argv);
    crashreport::install(platform::UserDataFolder());
    auto session = std::make_unique<DatasetSession>();
    auto database = std::make_unique<TADOModule>(*session);
    auto window = std::make_unique<TfrmMainForm>(*session, *database);
    window->setUnattended(true);
    window->FormCreate({}, false);
    window->resize(1280, 800);
    window->show();
    window->aOpenExecute();
    if (!session->isOpen()) {
        std::fprintf(stderr, "bench_exit: the sample dataset did not open\n");
        return 2;
    }
    TfrmMainForm *w = window.get();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [w, &poll]() {
        if (w->GIS->drawCount() == 0 || w->GIS->isDrawing())
            return;
        poll.stop();
        stamp("close");
        w->mnuExit->trigger();
    });
    poll.start(20);
    const int code = app->exec();
    stamp("closed");
    window.reset();
    stamp("window");
    database.reset();
    stamp("database");
    app.reset();
    stamp("qt");
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--viewer")
        return runViewer(argc, argv);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The sample generator draws its pictures with Qt Gui.
    QGuiApplication app(argc, argv);
    const auto args = readSampleBenchArgs(app.arguments(), "bench_exit", 7);
    if (!args)
        return 1;
    const int runs = args->runs;
    const bool large = args->large;
    const QString keep = args->keep;

    // A private root: the registry, settings and cache of the runs, and the sample dataset.
    QTemporaryDir temporary;
    const QString root = keep.isEmpty() ? temporary.path() : QDir(keep).absolutePath();
    QDir().mkpath(root);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *folder : {"data", "cache", "config", "runtime", "etc", "common"})
        QDir().mkpath(root + "/" + folder);
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert("XDG_DATA_HOME", root + "/data");
    environment.insert("XDG_CACHE_HOME", root + "/cache");
    environment.insert("XDG_CONFIG_HOME", root + "/config");
    environment.insert("XDG_RUNTIME_DIR", root + "/runtime");
    environment.insert("DELVESCOPE_SYSTEM_DIR", root + "/etc");
    environment.insert("DELVESCOPE_COMMON_DATA_DIR", root + "/common");
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    if (!environment.contains("DELVESCOPE_MDB_IMPORT"))
        environment.insert("DELVESCOPE_MDB_IMPORT", QStringLiteral(DELVESCOPE_BUILT_BIN_DIR "/delvescope-mdb-import"));

    const QString registry = root + "/data/QuarnbyArchaeology/plotwright.ini";
    sample::SampleResult dataset;
    if (!QFileInfo::exists(registry)) {
        sample::SampleOptions options;
        options.outputDir = root + "/data/QuarnbyArchaeology/Datasets";
        options.registryFile = registry;
        options.size = large ? sample::DatasetSize::Large : sample::DatasetSize::Small;
        QString error;
        if (!sample::generateSampleDataset(options, &dataset, &error)) {
            std::fprintf(stderr, "bench_exit: cannot make the sample dataset: %s\n", qPrintable(error));
            return 1;
        }
    }

    std::printf("Closing the viewer on the %s sample dataset, %d runs (median, ms)\n", large ? "large" : "small", runs);
    std::map<QString, std::vector<double>> steps;
    std::vector<double> totals;
    const QStringList order = {"closing", "window", "database", "qt", "process"};
    for (int run = 0; run <= runs; ++run) {
        QProcess viewer;
        viewer.setProcessEnvironment(environment);
        viewer.setProcessChannelMode(QProcess::SeparateChannels);
        viewer.start(QCoreApplication::applicationFilePath(), {"--viewer"});
        if (!viewer.waitForStarted() || !viewer.waitForFinished(120000)) {
            std::fprintf(stderr, "bench_exit: the viewer did not end\n");
            viewer.kill();
            return 1;
        }
        const qint64 ended = now();
        if (viewer.exitStatus() != QProcess::NormalExit || viewer.exitCode() != 0) {
            std::fprintf(stderr, "bench_exit: the viewer failed:\n%s\n", viewer.readAllStandardError().constData());
            return 1;
        }
        std::map<QString, qint64> stamps;
        for (const QByteArray &line : viewer.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3 && parts[0] == "stamp")
                stamps[QString::fromLatin1(parts[1])] = parts[2].toLongLong();
        }
        if (stamps.size() != 5) {
            std::fprintf(stderr, "bench_exit: a run left out some of its steps\n");
            return 1;
        }
        if (run == 0)
            continue; // the first run also fills the database cache
        const auto ms = [](qint64 from, qint64 to) { return (to - from) / 1e6; };
        steps["closing"].push_back(ms(stamps["close"], stamps["closed"]));
        steps["window"].push_back(ms(stamps["closed"], stamps["window"]));
        steps["database"].push_back(ms(stamps["window"], stamps["database"]));
        steps["qt"].push_back(ms(stamps["database"], stamps["qt"]));
        steps["process"].push_back(ms(stamps["qt"], ended));
        totals.push_back(ms(stamps["close"], ended));
    }
    for (const QString &step : order)
        std::printf("  %-10s %8.1f\n", qPrintable(step), median(steps[step]));
    std::printf("  %-10s %8.1f   (min %.1f, max %.1f)\n", "total", median(totals),
                *std::min_element(totals.begin(), totals.end()), *std::max_element(totals.begin(), totals.end()));
    std::printf("  after closing %8.1f\n", median(totals) - median(steps["closing"]));
    return 0;
}
