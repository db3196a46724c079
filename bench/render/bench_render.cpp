// bench_render PROJECT [--size WxH] [--runs N]
// Loads a project (or a single layer file) once, then draws it at full extent N times and
// prints the load time and the minimum and median draw times.
#include "RenderBenchArgs.h"
#include "engine/GisMap.h"
#include "engine/GisViewport.h"
#include "engine/GisRenderer.h"
#include "engine/GisError.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("GDAL_PAM_ENABLED", "NO");
    QGuiApplication app(argc, argv);
    const auto args = readRenderBenchArgs(QCoreApplication::arguments(), "bench_render");
    if (!args)
        return 2;
    const QSize size = args->size;
    const int runs = args->runs;
    QElapsedTimer timer;
    timer.start();
    gis::GisMap map;
    gis::GisViewport view;
    view.setSize(size);
    try {
        map.open(args->project);
    } catch (const gis::GisError &e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    const double load = timer.elapsed() / 1000.0;
    view.showWhole(map.extent());
    // The first draw computes each layer's sections and spatial index; it is reported apart.
    std::vector<double> draws;
    double first = 0;
    for (int run = 0; run <= runs; ++run) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        gis::GisRenderRequest request;
        request.extent = view.visibleExtent();
        request.size = size;
        timer.restart();
        gis::GisRenderer::draw(painter, map, request);
        painter.end();
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (run == 0)
            first = seconds;
        else
            draws.push_back(seconds);
        if (run == runs)
            image.save(QStringLiteral("bench_render.png"));
    }
    std::sort(draws.begin(), draws.end());
    std::printf("load %.3f s, first draw %.3f s, draw min %.3f s, median %.3f s (%d runs, %dx%d)\n", load, first, draws.front(),
                draws[draws.size() / 2], runs, size.width(), size.height());
    return 0;
}
