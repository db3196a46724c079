// delvescope-cli distribution PROJECT [QUERY] --unit feature|intervention|grid:SIZE
//                             --measure count|objects|weight [--classes N] [--method equal|quantile|breaks]
//                             [--draw graduated|proportional|density] [--ramp NAME] [--samples]
//                             [--finds FILE | --samples-file FILE] [--omit-empty] [--bandwidth M]
//                             [--size WxH] --out FILE.png|FILE.gpkg|FILE.geojson|FILE.shp|FILE.tif
// The map the "Distribution" command makes, through the same library: a picture of the map
// with the layer on top, the layer's units with their measure and class, or the density
// surface as a GeoTIFF picture.
#include "cli/CliCommands.h"

#include "common/ErrorMessage.h"
#include "distribution/DistributionMap.h"
#include "engine/GisError.h"
#include "engine/GisLayerPixel.h"
#include "engine/GisMap.h"
#include "engine/GisViewport.h"
#include "projects/DatasetSession.h"
#include "projects/FixedLayerNames.h"
#include "projects/uADOModule.h"
#include "projects/uLayerExport.h"
#include "tools/uQBImageExporter.h"

#include <cpl_vsi.h>

#include <QFile>
#include <QFileInfo>

namespace cli {
namespace {

using namespace distribution;

// Printed after an unexpected argument, and alone when the project or the output is missing. A bad
// value for a known option gets its own one-line message instead.
const char *const kDistributionUsage =
    "Usage: delvescope-cli distribution PROJECT [QUERY] --unit feature|intervention|grid:SIZE\n"
    "         --measure count|objects|weight [--classes N] [--method equal|quantile|breaks]\n"
    "         [--draw graduated|proportional|density] [--ramp NAME] [--samples] [--finds FILE]\n"
    "         [--omit-empty] [--bandwidth METRES] [--size WxH] --out FILE.png|FILE.gpkg|FILE.tif\n";

/// One whole number a line (blank lines and lines starting with # are passed over).
bool readNumbers(const QString &file, QList<qint64> &numbers, QString &problem)
{
    // Numbers are appended in file order and duplicates stay in the list. On a bad line the
    // function stops at once, leaving the earlier numbers in the list, so a caller must drop the
    // list when the result is false.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        problem = QStringLiteral("cannot read %1").arg(file);
        return false;
    }
    int line = 0;
    while (!f.atEnd()) {
        ++line;
        const QString text = QString::fromUtf8(f.readLine()).trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        if (!ok) {
            problem = QStringLiteral("line %1 of %2 is not a number: %3").arg(line).arg(file, text);
            return false;
        }
        numbers << n;
    }
    return true;
}

// Wraps a layer the map owns in a shared_ptr whose deleter does nothing, because UnitGeometry
// wants shared pointers but must not free the map's layers. The pointer is valid just as long as
// the map keeps the layer, so it must be gone before the map closes. The result is null when the
// map has no layer of that name or when the layer is not a vector layer.
std::shared_ptr<const gis::GisLayerVector> borrowed(const gis::GisMap &map, const QString &name)
{
    const auto *layer = dynamic_cast<const gis::GisLayerVector *>(map.find(name));
    return layer ? std::shared_ptr<const gis::GisLayerVector>(layer, [](const gis::GisLayerVector *) {}) : nullptr;
}

} // namespace

// Runs in three stages: the arguments fill a DistributionRequest, the records are read, selected
// and measured into a summary, and the summary is turned into a layer that is exported or drawn.
// Argument mistakes return 2 before the dataset is opened; failures after that return 1. The
// report goes to the output stream after the file has been written, so a failed run prints no
// "Wrote" line.
int runDistribution(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const QString me = QStringLiteral("delvescope-cli distribution: ");
    QString project, query, output, numbersFile;
    QSize size(1600, 1000);
    DistributionRequest request;
    bool styleGiven = false;
    // Returns the exit status for wrong arguments, so that a check can report and leave in one
    // statement.
    auto fail = [&](const QString &text) {
        err << me << text << "\n";
        return 2;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // An option that needs a value but stands last fails its own test, and since it starts
        // with "--" it is not taken for the project or query either. It ends in the last branch as
        // an unexpected argument.
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--out") && hasValue) {
            output = args[++i];
        } else if (a == QLatin1String("--unit") && hasValue) {
            const QString unit = args[++i].toLower();
            if (unit == QLatin1String("feature")) {
                request.unit = UnitKind::Feature;
            } else if (unit == QLatin1String("intervention")) {
                request.unit = UnitKind::Intervention;
            } else if (unit.startsWith(QLatin1String("grid:"))) {
                bool ok = false;
                request.unit = UnitKind::Grid;
                // Skips the five characters of "grid:", so "grid:2.5" gives a cell of 2.5 metres
                // and a bare "grid:" fails the conversion. Writing the test as !(size > 0) also
                // refuses NaN, which a test for size <= 0 would let through.
                request.cellSize = unit.mid(5).toDouble(&ok);
                if (!ok || !(request.cellSize > 0))
                    return fail(QStringLiteral("the grid's size must be a number of metres above 0, for example grid:5"));
            } else {
                return fail(QStringLiteral("the unit must be feature, intervention or grid:SIZE"));
            }
        } else if (a == QLatin1String("--measure") && hasValue) {
            const auto m = measureFromKey(args[++i]);
            if (!m)
                return fail(QStringLiteral("the measure must be count, objects or weight"));
            request.measure = *m;
        } else if (a == QLatin1String("--classes") && hasValue) {
            bool ok = false;
            // toInt gives 0 for text that is no number, so ok is tested as well as the range; both
            // limits are themselves allowed.
            request.classes = args[++i].toInt(&ok);
            if (!ok || request.classes < kMinClasses || request.classes > kMaxClasses)
                return fail(QStringLiteral("the number of classes must be %1 to %2").arg(kMinClasses).arg(kMaxClasses));
        } else if (a == QLatin1String("--method") && hasValue) {
            const auto m = methodFromKey(args[++i]);
            if (!m)
                return fail(QStringLiteral("the method must be equal, quantile or breaks"));
            request.method = *m;
        } else if (a == QLatin1String("--draw") && hasValue) {
            const QString style = args[++i].toLower();
            // Remembered apart from the style itself, because a TIFF output chooses the density
            // style when the user named none, and must not override one that was named.
            styleGiven = true;
            if (style == QLatin1String("graduated"))
                request.style = MapStyle::Graduated;
            else if (style == QLatin1String("proportional"))
                request.style = MapStyle::Proportional;
            else if (style == QLatin1String("density"))
                request.style = MapStyle::Density;
            else
                return fail(QStringLiteral("what to draw must be graduated, proportional or density"));
        } else if (a == QLatin1String("--ramp") && hasValue) {
            const auto ramp = rampFromName(args[++i]);
            if (!ramp) {
                // The names come from allRamps, so a newly added ramp appears in this message
                // without a change here.
                QStringList names;
                for (ColourRamp r : allRamps())
                    names << rampName(r);
                return fail(QStringLiteral("the ramp must be one of %1").arg(names.join(QStringLiteral(", "))));
            }
            request.ramp = *ramp;
        } else if (a == QLatin1String("--bandwidth") && hasValue) {
            bool ok = false;
            request.bandwidth = args[++i].toDouble(&ok);
            if (!ok || !(request.bandwidth > 0))
                return fail(QStringLiteral("the bandwidth must be a number of metres above 0"));
        } else if (a == QLatin1String("--size") && hasValue) {
            const QStringList wh = args[++i].toLower().split(QLatin1Char('x'));
            // Both flags start false, so text without exactly one "x" is refused by the test
            // below: "1920" splits into one part and size is left alone, but okW is still false.
            // Each side may be 1 to 20000 pixels.
            bool okW = false, okH = false;
            if (wh.size() == 2)
                size = QSize(wh[0].toInt(&okW), wh[1].toInt(&okH));
            if (!okW || !okH || size.width() <= 0 || size.height() <= 0 || size.width() > 20000 || size.height() > 20000)
                return fail(QStringLiteral("the size must be WIDTHxHEIGHT, for example 1920x1080"));
        } else if (a == QLatin1String("--finds") && hasValue) {
            numbersFile = args[++i];
        } else if (a == QLatin1String("--samples")) {
            request.records = RecordKind::Sample;
        } else if (a == QLatin1String("--omit-empty")) {
            request.showEmpty = false;
        } else if (!a.startsWith(QLatin1String("--")) && project.isEmpty()) {
            // The first plain argument is the project and the second the query; a third falls
            // through to the error. A query with spaces must therefore reach the program as one
            // quoted argument.
            project = a;
        } else if (!a.startsWith(QLatin1String("--")) && query.isEmpty()) {
            query = a;
        } else {
            err << me << "unexpected argument '" << a << "'\n" << kDistributionUsage;
            return 2;
        }
    }
    if (project.isEmpty() || output.isEmpty()) {
        err << kDistributionUsage;
        return 2;
    }
    const QString suffix = QFileInfo(output).suffix().toLower();
    const bool picture = suffix == QLatin1String("png");
    const bool tiff = suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
    // This must come before the next check, which would otherwise refuse a TIFF for which no
    // --draw was given.
    if (tiff && !styleGiven)
        request.style = MapStyle::Density;
    // Outside PNG, a TIFF and the density style must go together. FILE.tif with --draw graduated
    // is refused, and so is FILE.gpkg with --draw density, while FILE.png takes any style.
    if (tiff != (request.style == MapStyle::Density) && !picture)
        return fail(QStringLiteral("a density surface is written as FILE.tif (or drawn as FILE.png); the units as FILE.gpkg, FILE.geojson or FILE.shp"));
    if (!picture && !tiff && ExportFormatOf(output) != TExportFormat::Vector)
        return fail(QStringLiteral("the output must be FILE.png, FILE.gpkg, FILE.geojson, FILE.shp or FILE.tif"));
    if (!numbersFile.isEmpty() && !query.isEmpty())
        return fail(QStringLiteral("give either a query or a file of numbers, not both"));

    // The module works on the session and the map is a reference into it, so the session is
    // declared first and destroyed last.
    DatasetSession session;
    TADOModule module(session);
    gis::GisMap &map = session.map();
    if (!openProjectMap(map, project, me, err))
        return 1;
    // Asked once the map is open, since the answer depends on its layers as well as on the
    // project's folder, and before anything is written.
    if (const QString refusal = ExportTargetRefusal(output, QFileInfo(project).absolutePath(), map); !refusal.isEmpty()) {
        err << me << refusal << "\n";
        return 1;
    }
    // A path in GDAL's in-memory file system. A file there lives until it is unlinked or the
    // process ends, so the ways out after the density layer is built each unlink it.
    const QString memoryPath = QStringLiteral("/vsimem/delvescope_cli_distribution.tif");
    try {
        const QFileInfo file(project);
        // The database is named by folder and base name: "/data/site.ini" gives "/data/" and
        // "site". completeBaseName drops just the last extension, so "site.v2.ini" gives
        // "site.v2".
        module.ConnectDatabase(file.absolutePath() + QLatin1Char('/'), file.completeBaseName());
        QList<qint64> numbers;
        if (!numbersFile.isEmpty()) {
            QString problem;
            if (!readNumbers(numbersFile, numbers, problem)) {
                err << me << problem << "\n";
                return 1;
            }
            // No query was typed in this case, so the text names the kind of record and the file
            // the numbers came from.
            request.queryText = QStringLiteral("%1 from %2").arg(recordWord(request.records), QFileInfo(numbersFile).fileName());
        } else if (!query.isEmpty()) {
            // Needs both the connected database and the open map, which is why the query is not
            // run while the arguments are read.
            numbers = recordsOfQuery(query, request.records, session.database(), map);
            request.queryText = query;
        }
        // A map without a positive EPSG code is taken to be in British National Grid.
        request.epsg = map.epsg() > 0 ? map.epsg() : kBritishNationalGrid;
        const RecordTable all = readRecords(session.database(), request.records);
        int missing = 0;
        const RecordTable chosen = selectRecords(all, numbers, &missing);
        UnitGeometry geometry;
        // These pointers do not own their layers. The geometry is local to the try block, so it is
        // gone before either map.close() below runs, also when an exception is thrown.
        geometry.features = borrowed(map, layernames::Features);
        geometry.interventions = borrowed(map, layernames::BaseMapping);
        if (request.style == MapStyle::Density) {
            // One cell a pixel of the picture the whole map would make.
            gis::GisViewport view;
            view.setSize(size);
            view.showWhole(map.extent());
            // Zoom is pixels per map unit, so its inverse is the ground size of one pixel: a zoom
            // of 4 gives cells of 0.25. A zoom of 0 would divide by zero, and the cell is then 1.
            // --size thus sets the resolution of a TIFF too.
            request.densityCell = view.zoom() > 0 ? 1.0 / view.zoom() : 1.0;
        }
        DistributionSummary summary = measure(request, chosen, geometry);
        // Set after measure, which returns a new summary and is not told how many selected numbers
        // had no record.
        summary.missingSelected = missing;
        std::unique_ptr<gis::GisLayer> layer;
        if (request.style == MapStyle::Density)
            layer = buildDensityLayer(request, summary, memoryPath, QStringLiteral("Distribution"));
        else
            layer = buildLayer(request, summary, geometry, QStringLiteral("Distribution"));

        if (tiff) {
            // The style is Density here, by the check on the suffix, so the surface is in the
            // memory file and is exported from there rather than from the layer object.
            GridImageExport(memoryPath, output);
        } else if (picture) {
            layer->setOverlay(true);
            // The map takes over the layer and the local pointer is null from here on; the code
            // below uses the summary alone. The view is set after this, so it shows the extent of
            // the map with the new layer in it.
            map.add(std::move(layer));
            gis::GisViewport view;
            view.setSize(size);
            view.showWhole(map.extent());
            if (!writeMapPicture(map, view, output, me, err)) {
                VSIUnlink(memoryPath.toUtf8().constData());
                return 1;
            }
        } else {
            // The suffix check has ruled out Density for these formats, so the layer came from
            // buildLayer. The cast is unchecked and depends on buildLayer making vector layers.
            ExportWholeLayer(static_cast<gis::GisLayerVector &>(*layer), output, {});
        }
        out << summary.report(request) << "\n";
        out << layerCaption(request) << "\n";
        for (const QString &line : summary.legendLines(request))
            out << "  " << line << "\n";
        out << "Wrote " << output << "\n";
    } catch (const std::exception &error) {
        // The map is closed before the memory file is removed, because for a picture the map may
        // hold the density layer made from that file. The unlink also runs when no density was
        // drawn, where it finds nothing to remove.
        map.close();
        VSIUnlink(memoryPath.toUtf8().constData());
        err << me << errorMessage(error) << "\n";
        return 1;
    }
    map.close();
    VSIUnlink(memoryPath.toUtf8().constData());
    return 0;
}

} // namespace cli
