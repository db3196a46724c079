// bench_distribution [--large] [--runs N] [--keep DIR]
// What a distribution map costs: makes the small (or large) sample dataset (in DIR when given,
// kept for later runs), opens its map and database and prints the median of N runs (ms) of
//   read          the finds and their links read from the database (once per dataset)
//   feature       the finds counted by feature, classed, the layer built and drawn alone at
//                 1600 x 1000 as the map window draws an overlay (goal 300 ms)
//   grid 5 m      the same by 5 m square (goal 500 ms)
//   density       the kernel density surface at screen resolution, its layer made and drawn
//                 (goal 500 ms)
//   add           what the interface thread does at the end of a run: the layer put on the map
//                 (goal 20 ms; everything else runs as a job)
//   window        the same three made by the Distribution command's job while the interface
//                 thread changes the map every 15 ms: the longest any change waited (goal 20 ms)
// beside QGIS counting the finds in the features with its processing tools ("Count points in
// polygon", at most three runs) where qgis_process is installed (Debian package qgis);
// otherwise that comparison is skipped with a message.
#include "distribution/DistributionMap.h"
#include "engine/GisError.h"
#include "engine/GisLayerPixel.h"
#include "engine/GisMap.h"
#include "engine/GisRenderer.h"
#include "engine/GisViewport.h"
#include "projects/DatasetSession.h"
#include "projects/FixedLayerNames.h"
#include "distributionview/uDistributionMaps.h"

#include "../SampleBenchArgs.h"

#include <cpl_vsi.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

#include <cstdio>
#include <functional>

using namespace distribution;

namespace {

const QSize kScreen(1600, 1000);

std::shared_ptr<const gis::GisLayerVector> borrowed(const gis::GisMap &map, const QString &name)
{
    const auto *layer = dynamic_cast<const gis::GisLayerVector *>(map.find(name));
    return layer ? std::shared_ptr<const gis::GisLayerVector>(layer, [](const gis::GisLayerVector *) {}) : nullptr;
}

/// Draws `layer` alone over `extent` as the window draws an overlay, into a screen-sized picture.
void drawAlone(std::unique_ptr<gis::GisLayer> layer, const gis::GisExtent &extent, double &addMs)
{
    gis::GisMap map;
    QElapsedTimer clock;
    clock.start();
    map.add(std::move(layer));
    addMs = clock.nsecsElapsed() / 1e6;
    QImage image(kScreen, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    gis::GisRenderRequest request;
    request.extent = extent;
    request.size = kScreen;
    request.pixelsPerInch = 96;
    gis::GisRenderer::draw(painter, map, request);
}

struct Timing {
    std::vector<double> total, add;
};

} // namespace

int main(int argc, char **argv)
{
    setBenchEnvironment();
    QApplication app(argc, argv);
    const auto args = readSampleBenchArgs(app.arguments(), "bench_distribution", 5);
    if (!args)
        return 1;
    QTemporaryDir temporary;
    const BenchSample sample = makeBenchSample(*args, temporary, "bench_distribution");
    if (sample.root.isEmpty())
        return 1;

    DatasetSession session;
    gis::GisMap &map = session.map();
    QObject::connect(&session, &DatasetSession::message, [](const QString &text) {
        std::fprintf(stderr, "bench_distribution: %s\n", qPrintable(text));
    });
    if (!session.open(sample.root, sample.name, sample.name))
        return 1;
    UnitGeometry geometry;
    geometry.features = borrowed(map, layernames::Features);
    geometry.interventions = borrowed(map, layernames::BaseMapping);
    if (!geometry.features || !geometry.interventions) {
        std::fprintf(stderr, "bench_distribution: the sample lacks its features or interventions\n");
        return 1;
    }

    std::vector<double> readTimes;
    RecordTable finds;
    for (int run = 0; run < args->runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        finds = readRecords(session.database(), RecordKind::Find);
        readTimes.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("%s sample: %u features, %u interventions, %zu finds; median of %d runs (ms)\n", args->large ? "large" : "small",
                geometry.features->liveShapeCount(), geometry.interventions->liveShapeCount(), finds.rows.size(), args->runs);
    std::printf("%-10s %10s %10s %8s\n", "map", "made+drawn", "add", "goal");
    std::printf("%-10s %10.1f %10s %8s\n", "read", median(readTimes), "-", "once");

    gis::GisViewport view;
    view.setSize(kScreen);
    view.showWhole(map.extent());
    const struct {
        const char *name;
        UnitKind unit;
        MapStyle style;
        double goal;
    } cases[] = {{"feature", UnitKind::Feature, MapStyle::Graduated, 300},
                 {"grid 5 m", UnitKind::Grid, MapStyle::Graduated, 500},
                 {"density", UnitKind::Feature, MapStyle::Density, 500}};
    for (const auto &c : cases) {
        Timing t;
        for (int run = 0; run < args->runs; ++run) {
            DistributionRequest request;
            request.unit = c.unit;
            request.style = c.style;
            request.epsg = kBritishNationalGrid;
            request.densityCell = 1.0 / view.zoom();
            const QString memory = QStringLiteral("/vsimem/bench_distribution_%1.tif").arg(run);
            QElapsedTimer clock;
            clock.start();
            double addMs = 0;
            try {
                const DistributionSummary summary = measure(request, finds, geometry);
                std::unique_ptr<gis::GisLayer> layer;
                if (c.style == MapStyle::Density)
                    layer = buildDensityLayer(request, summary, memory, QStringLiteral("Distribution"));
                else
                    layer = buildLayer(request, summary, geometry, QStringLiteral("Distribution"));
                drawAlone(std::move(layer), view.visibleExtent(), addMs);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "bench_distribution: %s: %s\n", c.name, e.what());
                return 1;
            }
            t.total.push_back(clock.nsecsElapsed() / 1e6);
            t.add.push_back(addMs);
            VSIUnlink(memory.toUtf8().constData());
        }
        std::printf("%-10s %10.1f %10.2f %8.0f\n", c.name, median(t.total), median(t.add), c.goal);
    }

    // In the window: the map made by the Distribution command's job while the interface thread
    // changes the map every 15 ms (a legend click takes the drawing lock): how long each change
    // waited for the job to let go of the map.
    TDistributionMaps maps(session, view, nullptr);
    std::printf("%-10s %10s %10s %8s\n", "window", "made", "held max", "goal");
    for (const auto &c : cases) {
        std::vector<double> made, held;
        for (int run = 0; run < args->runs; ++run) {
            DistributionRequest request;
            request.unit = c.unit;
            request.style = c.style;
            const int before = map.layerCount();
            QElapsedTimer clock;
            clock.start();
            if (!maps.start(request)) {
                std::fprintf(stderr, "bench_distribution: the map could not be started\n");
                return 1;
            }
            double longest = 0;
            while (maps.job().isRunning()) {
                QElapsedTimer wait;
                wait.start();
                {
                    const gis::GisMapLock locked(map);
                }
                longest = std::max(longest, wait.nsecsElapsed() / 1e6);
                QCoreApplication::processEvents();
                QThread::msleep(15);
            }
            made.push_back(clock.nsecsElapsed() / 1e6);
            held.push_back(longest);
            if (map.layerCount() != before + 1) {
                std::fprintf(stderr, "bench_distribution: the window made no layer\n");
                return 1;
            }
            map.remove(map.layer(map.layerCount() - 1)->name());
        }
        std::printf("%-10s %10.1f %10.2f %8d\n", c.name, median(made), *std::max_element(held.begin(), held.end()), 20);
    }

    // The peer: QGIS counting the finds in the features.
    QString qgis = QStandardPaths::findExecutable(QStringLiteral("qgis_process"));
    // Debian's qgis_process is a script that hands the program an option of the desktop
    // program's ("--noversioncheck", from /etc/default/qgis) that the processing tool refuses.
    if (!qgis.isEmpty() && QFileInfo(qgis + ".bin").isExecutable())
        qgis += ".bin";
    if (qgis.isEmpty()) {
        std::printf("qgis_process is not installed (Debian package qgis): the comparison with QGIS is skipped\n");
        return 0;
    }
    QTemporaryDir out;
    std::vector<double> peer;
    for (int run = 0; run < std::min(args->runs, 3); ++run) {
        QProcess process;
        QElapsedTimer clock;
        clock.start();
        process.start(qgis, {"run", "native:countpointsinpolygon", "--", "POLYGONS=" + sample.root + "Features.shp",
                             "POINTS=" + sample.root + "spatialdata/allfinds.shp", "FIELD=NUMPOINTS",
                             "OUTPUT=" + out.filePath(QStringLiteral("count%1.gpkg").arg(run))});
        // QGIS has no spatial index for the finds' shapefile and may take very long: it is given
        // two minutes.
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            std::printf("%-10s %10s   (qgis_process native:countpointsinpolygon stopped after two minutes)\n", "qgis", "> 120000");
            return 0;
        }
        if (process.exitCode() != 0) {
            std::fprintf(stderr, "bench_distribution: qgis_process failed: %s\n", process.readAllStandardError().constData());
            return 0;
        }
        peer.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("%-10s %10.1f   (qgis_process native:countpointsinpolygon, the whole process; it counts by the finds'\n"
                "           positions, not through the records' links, and writes a GeoPackage instead of drawing)\n",
                "qgis", median(peer));
    return 0;
}
