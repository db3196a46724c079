// bench_latency PROJECT [--size WxH] [--runs N]
// How long the map window leaves the user waiting while it draws: opens a project in a map
// window of the given size, then draws it (the first draw, which also works out each layer's
// sections and spatial index, then full-extent redraws and zoomed-in redraws) while a zero
// timer stamps every turn of the event loop. Prints the longest gap between two turns during
// each draw, the time that input waits at worst. Then it starts draws and navigates while they
// run, and prints how long the stopped draw took to let go (from the navigation to the end of
// the stopped draw).
#include "RenderBenchArgs.h"
#include "engine/GisError.h"
#include "enginewidgets/GisViewerWnd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct DrawFigures {
    double drawSeconds = 0;
    double longestGapMs = 0;
};

/// Runs the event loop until the viewer has finished `count` more draws.
void waitForDraws(gis::GisViewerWnd &viewer, int count)
{
    const int target = viewer.drawCount() + count;
    QEventLoop loop;
    const QMetaObject::Connection done = QObject::connect(&viewer, &gis::GisViewerWnd::drawn, &loop, [&] {
        if (viewer.drawCount() >= target)
            loop.quit();
    });
    if (viewer.drawCount() < target)
        loop.exec();
    QObject::disconnect(done);
}

DrawFigures measureDraw(gis::GisViewerWnd &viewer)
{
    QElapsedTimer clock;
    qint64 last = -1;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0 && viewer.isDrawing())
            longest = std::max(longest, now - last);
        last = now;
    });
    QObject::connect(&viewer, &gis::GisViewerWnd::busy, &ticker, [&](int position, int) {
        if (position == 0 && !ticker.isActive()) {
            clock.start();
            last = 0; // the draw has begun: the first gap is counted from here
            ticker.start();
        }
    });
    QElapsedTimer total;
    total.start();
    viewer.map().update(); // the map changed: draw it again
    waitForDraws(viewer, 1);
    ticker.stop();
    // The gap from the last turn to the end of the draw counts too.
    if (last >= 0)
        longest = std::max(longest, clock.nsecsElapsed() - last);
    return {total.nsecsElapsed() / 1e9, longest / 1e6};
}

/// Starts a draw, navigates `afterMs` into it, and returns how long the stopped draw took to
/// end after the navigation; the draw that follows is waited for.
double measureStop(gis::GisViewerWnd &viewer, int afterMs, double zoom)
{
    viewer.map().update();
    QElapsedTimer into;
    into.start();
    while (!viewer.isDrawing() || into.elapsed() < afterMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const int before = viewer.drawCount();
    QElapsedTimer stop;
    stop.start();
    viewer.zoomBy(zoom, QPointF(viewer.width() / 2.0, viewer.height() / 2.0));
    double stoppedMs = -1;
    QEventLoop loop;
    QObject::connect(&viewer, &gis::GisViewerWnd::drawn, &loop, [&] {
        if (stoppedMs < 0 && viewer.drawCount() == before + 1)
            stoppedMs = stop.nsecsElapsed() / 1e6;
        if (viewer.drawCount() >= before + 2)
            loop.quit();
    });
    loop.exec();
    return stoppedMs;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("GDAL_PAM_ENABLED", "NO");
    QApplication app(argc, argv);
    const auto args = readRenderBenchArgs(QCoreApplication::arguments(), "bench_latency");
    if (!args)
        return 2;
    const QSize size = args->size;
    const int runs = args->runs;
    gis::GisMap map;
    gis::GisViewerWnd viewer(map);
    viewer.resize(size);
    viewer.show();
    try {
        viewer.map().open(args->project);
    } catch (const gis::GisError &e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    viewer.view().setSize(size);
    viewer.fullExtent();
    auto report = [](const char *what, const std::vector<DrawFigures> &figures) {
        double worst = 0;
        double longestDraw = 0;
        for (const DrawFigures &f : figures) {
            worst = std::max(worst, f.longestGapMs);
            longestDraw = std::max(longestDraw, f.drawSeconds);
        }
        std::printf("%-22s draw up to %.3f s, input waits at most %.1f ms\n", what, longestDraw, worst);
    };
    report("first draw", {measureDraw(viewer)});
    std::vector<DrawFigures> full;
    std::vector<DrawFigures> zoomed;
    for (int run = 0; run < runs; ++run) {
        viewer.fullExtent();
        full.push_back(measureDraw(viewer));
        viewer.zoomBy(4, QPointF(size.width() / 3.0, size.height() / 2.0));
        zoomed.push_back(measureDraw(viewer));
    }
    report("full extent", full);
    report("zoomed in 4x", zoomed);

    viewer.fullExtent();
    waitForDraws(viewer, 1);
    double worstStop = 0;
    std::vector<double> stops;
    for (int run = 0; run < std::max(runs, 1) * 2; ++run) {
        const double ms = measureStop(viewer, 10 + 20 * (run % 4), run % 2 ? 0.8 : 1.25);
        stops.push_back(ms);
        worstStop = std::max(worstStop, ms);
    }
    std::sort(stops.begin(), stops.end());
    std::printf("%-22s a draw stopped by a navigation ends within %.1f ms (median %.1f ms)\n", "navigation mid-draw",
                worstStop, stops[stops.size() / 2]);
    return 0;
}
