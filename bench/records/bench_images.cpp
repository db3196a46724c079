// bench_images [--images N] [--runs N] [--window N]
// What the image window's thumbnails cost: makes N camera-like 4000 x 3000 JPEGs (every third
// one with an EXIF orientation) in a temporary folder and prints, best of the runs:
//   ours, one core      per image, thumbnails made one after another on one thread
//   ours, batch         per image, the window's loader on every core (and the processor time it takes)
//   vipsthumbnail       per image, one vipsthumbnail run over the same files (200 x 200 box,
//                       turned upright as ours), skipped with a message when it is not installed
// The times are wall-clock times: on a machine whose cores are busy with other work the batch
// cannot use both, which the processor times show.
//   first screen        an image window of `--window` images (default 200, the files repeated):
//                       time until the thumbnails of its visible part are shown, and until all are
#include "projects/uADOModule.h"
#include "projects/uImageFiles.h"
#include "records/uImages.h"
#include "records/uThumbnailLoader.h"
#include "records/ufrmImageWrapper.h"
#include "projects/DatasetSession.h"

#include "CameraJpeg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

namespace {

/// Processor time (user and system) of this process, or of its ended children, in ms.
double cpuMs(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double bestMs(int runs, const std::function<void()> &step)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        step();
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int images = 24;
    int runs = 3;
    int windowImages = 200;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--images") && i + 1 < args.size())
            images = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--window") && i + 1 < args.size())
            windowImages = std::max(1, args[++i].toInt());
        else {
            std::fprintf(stderr, "usage: bench_images [--images N] [--runs N] [--window N]\n");
            return 1;
        }
    }

    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "bench_images: cannot make a temporary folder\n");
        return 1;
    }
    QStringList paths;
    for (int i = 0; i < images; ++i)
        paths << folder.filePath(QStringLiteral("P%1.jpg").arg(1000 + i));
    QElapsedTimer making;
    making.start();
    std::vector<int> indices(static_cast<std::size_t>(images));
    std::iota(indices.begin(), indices.end(), 0);
    QtConcurrent::blockingMap(indices, [&paths](int i) {
        // Cameras record turned shots as orientation 6 (and 8, 3): every third photograph is one.
        static const int orientations[] = {6, 8, 3};
        const int orientation = i % 3 == 2 ? orientations[(i / 3) % 3] : 1;
        QFile file(paths[i]);
        if (file.open(QIODevice::WriteOnly))
            file.write(camerajpeg::photograph(QSize(4000, 3000), std::uint64_t(i + 1), orientation));
    });
    qint64 bytes = 0;
    for (const QString &path : paths)
        bytes += QFileInfo(path).size();
    std::printf("%d photographs of 4000 x 3000, %.1f MB each on average, made in %.1f s; best of %d runs\n", images,
                bytes / 1e6 / images, making.elapsed() / 1000.0, runs);

    // -- ours, one thread --------------------------------------------------------------------
    int unreadable = 0;
    const double single = bestMs(runs, [&]() {
        unreadable = 0;
        for (const QString &path : paths)
            if (makeThumbnail(path).isNull())
                ++unreadable;
    });
    if (unreadable) {
        std::fprintf(stderr, "bench_images: %d photographs could not be read\n", unreadable);
        return 1;
    }
    std::printf("  ours, one core      %7.1f ms per image\n", single / images);

    // -- ours, the window's loader -----------------------------------------------------------
    const double cpuBefore = cpuMs(RUSAGE_SELF);
    const double batch = bestMs(runs, [&]() {
        TThumbnailLoader loader;
        QEventLoop loop;
        QObject::connect(&loader, &TThumbnailLoader::finished, &loop, &QEventLoop::quit);
        loader.start(paths, &makeThumbnail);
        loop.exec();
    });
    const double ourCpu = (cpuMs(RUSAGE_SELF) - cpuBefore) / runs / images;
    std::printf("  ours, batch         %7.1f ms per image (%d cores), %.1f ms of processor time per image\n", batch / images,
                QThread::idealThreadCount(), ourCpu);

    // -- vipsthumbnail -----------------------------------------------------------------------
    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    if (vips.isEmpty()) {
        std::printf("  vipsthumbnail       skipped: not installed (Debian: apt-get install libvips-tools)\n");
    } else {
        const QString out = folder.filePath(QStringLiteral("vips"));
        QDir().mkpath(out);
        bool failed = false;
        const double childBefore = cpuMs(RUSAGE_CHILDREN);
        const double peer = bestMs(runs, [&]() {
            QProcess process;
            process.start(vips, QStringList{QStringLiteral("--size"), QStringLiteral("200x200"), QStringLiteral("-o"),
                                            out + QStringLiteral("/%s.jpg")} + paths);
            if (!process.waitForFinished(600000) || process.exitCode() != 0)
                failed = true;
        });
        if (failed)
            std::printf("  vipsthumbnail       failed\n");
        else
            std::printf("  vipsthumbnail       %7.1f ms per image, %.1f ms of processor time per image; ours is %.2f of its time "
                        "(goal: at most 0.5)\n",
                        peer / images, (cpuMs(RUSAGE_CHILDREN) - childBefore) / runs / images, batch / peer);
    }

    // -- the first screen of an image window -------------------------------------------------
    DatasetSession session;
    TADOModule module(session);
    QObject::connect(&session, &DatasetSession::message,
                     [](const QString &text, bool) { std::fprintf(stderr, "bench_images: %s\n", qPrintable(text)); });
    double firstScreen = 1e300, all = 1e300;
    int onScreen = 0;
    for (int run = 0; run < runs; ++run) {
        std::vector<TFileEntry> rows(static_cast<std::size_t>(windowImages));
        for (int i = 0; i < windowImages; ++i) {
            rows[std::size_t(i)].path = paths[i % images];
            rows[std::size_t(i)].numberText = QString::number(1000 + i);
            rows[std::size_t(i)].intervention = 1;
        }
        auto *window = new TfrmImageWrapper(imagekinds::Photos, 1, module, folder.path());
        window->show();
        QElapsedTimer clock;
        clock.start();
        window->view()->loadEntries(imagekinds::Photos, std::move(rows));
        onScreen = window->view()->cellsOnScreen();
        double shown = -1;
        QEventLoop loop;
        // Counted as the window adds each thumbnail; the loop sleeps in between, as a window's does.
        QObject::connect(window->view(), &TfrmImages::captionChanged, &loop, [&]() {
            if (shown < 0 && window->view()->entryCount() >= std::min(onScreen, windowImages))
                shown = clock.nsecsElapsed() / 1e6;
        });
        QObject::connect(window->view(), &TfrmImages::loadFinished, &loop, &QEventLoop::quit);
        if (!window->isLoaded())
            loop.exec();
        firstScreen = std::min(firstScreen, shown);
        all = std::min(all, clock.nsecsElapsed() / 1e6);
        delete window;
    }
    std::printf("  first screen        %7.1f ms for the %d thumbnails in view of a %d x %d window of %d images (goal: at most 300)\n",
                firstScreen, onScreen, 652, 486, windowImages);
    std::printf("  whole window        %7.1f ms for all %d\n", all, windowImages);
    return 0;
}
