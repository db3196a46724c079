// bench_open [--runs N] [--large] [--keep DIR]
// How long the viewer takes to open a dataset for the first time: makes the small (or large)
// sample dataset in a private data folder (or in DIR, kept for later runs), then runs the
// viewer N times in a process of its own (the main window as the program builds it,
// offscreen), each time with the cache of attribute databases emptied first, and N times more
// with the cache kept. Each run opens the dataset as File > Open does and stamps:
//   shown      the window on screen, nothing open yet
//   picture    the first map on screen (it may come while the database is being copied)
//   commands   the dataset open and every command of the window set for it (the database
//              copied into the cache before that on a first opening)
//   drawn      the map drawn as the opened dataset shows it (its labels on)
// Prints the median of each, in ms from the moment the process was started, and the number
// of commands enabled once open.
#include "app/uCrashReporter.h"
#include "app/uTrenchmap.h"
#include "common/uPlatformFolders.h"
#include "enginewidgets/GisViewerWnd.h"
#include "projects/DatasetSession.h"
#include "projects/uADOModule.h"
#include "sampledata/SampleDataset.h"

#include "../SampleBenchArgs.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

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

void stamp(const char *step, long long value = -1)
{
    std::printf("stamp %s %lld\n", step, value < 0 ? static_cast<long long>(now()) : value);
    std::fflush(stdout);
}

/// One run of the viewer, as the program's entry builds it; ends once the map has drawn.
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
    stamp("shown");
    bool pictured = false;
    QObject::connect(window->GIS, &gis::GisViewerWnd::drawn, [&pictured, w = window.get()]() {
        if (!pictured && !w->GIS->isDrawing()) {
            pictured = true;
            stamp("picture");
        }
    });
    window->aOpenExecute();
    if (!session->isOpen()) {
        std::fprintf(stderr, "bench_open: the sample dataset did not open\n");
        return 2;
    }
    stamp("commands");
    long long enabled = 0;
    for (const QAction *action : window->ActionList1())
        enabled += action->isEnabled() ? 1 : 0;
    stamp("enabled", enabled);
    TfrmMainForm *w = window.get();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [w, &poll]() {
        if (w->GIS->drawCount() == 0 || w->GIS->isDrawing())
            return;
        poll.stop();
        stamp("drawn");
        QCoreApplication::quit();
    });
    poll.start(5);
    const int code = app->exec();
    window.reset();
    database.reset();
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
    const auto args = readSampleBenchArgs(app.arguments(), "bench_open", 5);
    if (!args)
        return 1;

    // A private root: the registry, settings and cache of the runs, and the sample dataset.
    QTemporaryDir temporary;
    const QString root = args->keep.isEmpty() ? temporary.path() : QDir(args->keep).absolutePath();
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
    if (!QFileInfo::exists(registry)) {
        sample::SampleOptions options;
        options.outputDir = root + "/data/QuarnbyArchaeology/Datasets";
        options.registryFile = registry;
        options.size = args->large ? sample::DatasetSize::Large : sample::DatasetSize::Small;
        sample::SampleResult dataset;
        QString error;
        if (!sample::generateSampleDataset(options, &dataset, &error)) {
            std::fprintf(stderr, "bench_open: cannot make the sample dataset: %s\n", qPrintable(error));
            return 1;
        }
    }

    std::printf("Opening the %s sample dataset in the viewer, %d runs each (median, ms from the process's start)\n",
                args->large ? "large" : "small", args->runs);
    long long enabled = 0;
    for (const bool first : {true, false}) {
        std::map<QString, std::vector<double>> steps;
        // One run not counted: it warms the file cache (and, with the cache kept, fills it).
        for (int run = 0; run <= args->runs; ++run) {
            if (first)
                QDir(root + "/cache").removeRecursively();
            QDir().mkpath(root + "/cache");
            QProcess viewer;
            viewer.setProcessEnvironment(environment);
            viewer.setProcessChannelMode(QProcess::SeparateChannels);
            const qint64 started = now();
            viewer.start(QCoreApplication::applicationFilePath(), {"--viewer"});
            if (!viewer.waitForStarted() || !viewer.waitForFinished(300000)) {
                std::fprintf(stderr, "bench_open: the viewer did not end\n");
                viewer.kill();
                return 1;
            }
            if (viewer.exitStatus() != QProcess::NormalExit || viewer.exitCode() != 0) {
                std::fprintf(stderr, "bench_open: the viewer failed:\n%s\n", viewer.readAllStandardError().constData());
                return 1;
            }
            std::map<QString, qint64> stamps;
            for (const QByteArray &line : viewer.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> parts = line.split(' ');
                if (parts.size() == 3 && parts[0] == "stamp")
                    stamps[QString::fromLatin1(parts[1])] = parts[2].toLongLong();
            }
            if (stamps.size() != 5) {
                std::fprintf(stderr, "bench_open: a run left out some of its steps\n");
                return 1;
            }
            enabled = stamps["enabled"];
            if (run == 0)
                continue;
            for (const char *step : {"shown", "picture", "commands", "drawn"})
                steps[QString::fromLatin1(step)].push_back((stamps[QString::fromLatin1(step)] - started) / 1e6);
        }
        std::printf("%s\n", first ? "first opening (the database copied into an empty cache)"
                                  : "opening again (the copy in the cache)");
        std::printf("  %-10s %8.1f\n", "shown", median(steps["shown"]));
        std::printf("  %-10s %8.1f   (goal %s)\n", "picture", median(steps["picture"]),
                    args->large && first ? "<= 1500" : "-");
        std::printf("  %-10s %8.1f   (goal %s)\n", "commands", median(steps["commands"]),
                    args->large && first ? "<= 4000" : "-");
        std::printf("  %-10s %8.1f\n", "drawn", median(steps["drawn"]));
    }
    std::printf("(%lld commands enabled once open)\n", enabled);
    return 0;
}
