// bench_export [--large] [--runs N] [--keep DIR] [--only EXT,...,selection]
// What exporting a layer costs: makes the small (or large) sample dataset (in DIR when given,
// kept for later runs), opens its map and prints the median of N runs (ms) of
//   whole <fmt>      "Features" written whole as the export command writes it (the layer is
//                    open in the map, as it is in the viewer), beside ogr2ogr converting the
//                    layer's shapefile to the same format in the same run, and their ratio;
//   selection 5      the shown categories of "Features" with five landscapes chosen in the
//                    category tree (the display controller's clicks), to a shapefile.
#include "engine/GisError.h"
#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "projects/uDisplayController.h"
#include "projects/DatasetSession.h"
#include "projects/uLayerExport.h"

#include "../SampleBenchArgs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

void removeOutputs(const QString &folder)
{
    QDir dir(folder);
    for (const QString &f : dir.entryList(QDir::Files))
        dir.remove(f);
}

} // namespace

int main(int argc, char **argv)
{
    setBenchEnvironment();
    QApplication app(argc, argv);
    // --only limits the whole-layer runs to some formats (and leaves out the selection).
    QStringList arguments = app.arguments();
    QStringList only;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--only")); at > 0 && at + 1 < arguments.size()) {
        only = arguments[at + 1].split(QLatin1Char(','));
        arguments.remove(at, 2);
    }
    const auto args = readSampleBenchArgs(arguments, "bench_export", 5);
    if (!args)
        return 1;
    QTemporaryDir temporary;
    const BenchSample sample = makeBenchSample(*args, temporary, "bench_export");
    if (sample.root.isEmpty())
        return 1;

    DatasetSession session;
    gis::GisMap &map = session.map();
    try {
        map.open(sample.root + sample.name + ".ini");
    } catch (const gis::GisError &e) {
        std::fprintf(stderr, "bench_export: %s\n", qPrintable(e.message()));
    }
    const auto *features = dynamic_cast<const gis::GisLayerVector *>(map.find("Features"));
    if (!features) {
        std::fprintf(stderr, "bench_export: the sample has no layer \"Features\"\n");
        return 1;
    }
    std::printf("%s sample: \"Features\" has %u shapes, %d display sections; median of %d runs (ms)\n",
                args->large ? "large" : "small", features->liveShapeCount(), features->sections().count(), args->runs);

    QTemporaryDir out;
    const QString source = features->path();
    const struct {
        const char *ext;
        const char *driver;
        double goal;
    } formats[] = {{"shp", "ESRI Shapefile", 1.0}, {"mif", "MapInfo File", 1.0}, {"gpkg", "GPKG", 1.0},
                   {"gml", "GML", 1.0},            {"dxf", "DXF", 1.2}};
    std::printf("%-12s %10s %10s %7s %6s\n", "format", "export", "ogr2ogr", "ratio", "goal");
    double wholeShp = 0;
    for (const auto &f : formats) {
        if (!only.isEmpty() && !only.contains(QLatin1String(f.ext)))
            continue;
        const QString file = out.filePath(QStringLiteral("whole.") + QLatin1String(f.ext));
        QStringList ogrArgs{"-f", f.driver, file, source};
        if (QLatin1String(f.ext) == QLatin1String("gml"))
            ogrArgs << "-dsco" << "FORMAT=GML2";
        // Turn about, so that a change in the machine's load falls on both alike.
        std::vector<double> oursTimes, theirsTimes;
        for (int run = 0; run < args->runs; ++run) {
            removeOutputs(out.path());
            QElapsedTimer clock;
            clock.start();
            ExportWholeLayer(*features, file);
            oursTimes.push_back(clock.nsecsElapsed() / 1e6);
            removeOutputs(out.path());
            QProcess ogr;
            clock.restart();
            ogr.start(QStringLiteral("ogr2ogr"), ogrArgs);
            if (!ogr.waitForFinished(600000) || ogr.exitCode() != 0)
                std::fprintf(stderr, "bench_export: ogr2ogr failed: %s\n", ogr.readAllStandardError().constData());
            theirsTimes.push_back(clock.nsecsElapsed() / 1e6);
        }
        const double ours = median(oursTimes);
        const double theirs = median(theirsTimes);
        if (QLatin1String(f.ext) == QLatin1String("shp"))
            wholeShp = ours;
        std::printf("whole %-6s %10.1f %10.1f %7.2f %6.1f\n", f.ext, ours, theirs, ours / theirs, f.goal);
    }

    if (!only.isEmpty() && !only.contains(QStringLiteral("selection")))
        return 0;

    // Five landscapes chosen in the category tree, as a user clicks them.
    QSet<QString> seen;
    QStringList landscapes;
    for (std::uint32_t i = 0; i < features->shapeCount() && landscapes.size() < 5; ++i) {
        const QString value = features->attributeText(i, QStringLiteral("LANDSCAPE"));
        if (!value.isEmpty() && !seen.contains(value)) {
            seen.insert(value);
            landscapes << value;
        }
    }
    session.rememberMapLayers();
    TCurrentFields &fields = session.layerFields();
    TDisplayController &display = session.display();
    for (const QString &landscape : std::as_const(landscapes)) {
        TMyRec click;
        click.FieldName = QStringLiteral("LANDSCAPE");
        click.CategoryValue = landscape;
        display.NodeClicked(click);
    }
    const QString query = PrepareSelectionQuery(QStringLiteral("Features"), session);
    const QString field = fields.CurrentField(QStringLiteral("Features"));
    std::uint32_t written = 0;
    const QString file = out.filePath(QStringLiteral("chosen.shp"));
    // Turn about with the whole layer written to a shapefile, the time it is compared with.
    std::vector<double> wholeTimes, selectionTimes;
    for (int run = 0; run < args->runs; ++run) {
        removeOutputs(out.path());
        QElapsedTimer clock;
        clock.start();
        ExportWholeLayer(*features, out.filePath(QStringLiteral("whole.shp")));
        wholeTimes.push_back(clock.nsecsElapsed() / 1e6);
        removeOutputs(out.path());
        clock.restart();
        written = WriteSelection(*features, file, query, field);
        selectionTimes.push_back(clock.nsecsElapsed() / 1e6);
    }
    wholeShp = median(wholeTimes);
    const double selection = median(selectionTimes);
    std::printf("selection 5  %10.1f %10.1f %7.2f %6.1f   (%u shapes of %s, against the whole layer to a shapefile)\n",
                selection, wholeShp, selection / wholeShp, 1.0, written, qPrintable(landscapes.join(QStringLiteral(", "))));
    return 0;
}
