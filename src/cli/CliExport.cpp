// delvescope-cli export PROJECT LAYER FILE [--categories] [--category FIELD=VALUE[:COLOUR]]...
//                       [--classify LAYER:FIELD]...
// One layer of a project into a file whose extension chooses the format (".shp", ".mif",
// ".dxf", ".gml", ".gpkg", ".geojson"): the whole layer, or with --categories only the
// categories shown after the given clicks of the category tree, as the export command writes
// its selection.
// delvescope-cli export-image PROJECT LAYER FILE.tif
// A raster layer drawn at its own size into a TIFF with its world file.
#include "cli/CliCommands.h"

#include "categories/uMyRec.h"
#include "common/ErrorMessage.h"
#include "engine/GisError.h"
#include "engine/GisLayerVector.h"
#include "engine/GisLayerWriter.h"
#include "engine/GisMap.h"
#include "projects/uDisplayController.h"
#include "projects/DatasetSession.h"
#include "projects/uLayerExport.h"
#include "tools/uQBImageExporter.h"

#include <QFileInfo>

#include <map>
#include <utility>
#include <vector>

namespace cli {
namespace {

/// Opens `project` in `map`; other layers failing does not stop the export of one. Returns the
/// layer named `layerName`, or null after saying why.
gis::GisLayer *openLayer(gis::GisMap &map, const QString &project, const QString &layerName, const char *command,
                         QTextStream &err)
{
    // A failed open is not final: the error text is kept and the layer is looked up all the same,
    // since the map may hold the layers that could be read.
    QString failures;
    try {
        map.open(project);
    } catch (const gis::GisError &e) {
        failures = e.message();
    }
    gis::GisLayer *layer = map.find(layerName);
    if (!layer) {
        // The open failures are told just when the wanted layer is missing, where they may explain
        // why. If it was found, trouble with other layers is passed over in silence.
        if (!failures.isEmpty())
            err << "delvescope-cli " << command << ": " << failures << "\n";
        err << "delvescope-cli " << command << ": the project " << project << " has no layer named \"" << layerName << "\"\n";
    }
    return layer;
}

} // namespace

// Reads the arguments, opens the project, replays the clicks on the category display and then
// writes either the selection that results or the whole layer. Returns 2 for wrong arguments and 1
// once the project, the layer, a click or the writing fails.
int runExport(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QStringList positional;
    bool categories = false;
    // --category and --classify share this one list, so the clicks are replayed in the order they
    // were typed, across both options.
    std::vector<TMyRec> clicks;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--categories")) {
            categories = true;
        } else if (a == QLatin1String("--category") && hasValue) {
            TMyRec rec;
            // The value is taken with ++i, so the loop does not see it again as an argument of its
            // own.
            if (!parseCategory(args[++i], rec)) {
                err << "delvescope-cli export: a category must be FIELD=VALUE or FIELD=VALUE:COLOUR, for example LANDSCAPE=FEN\n";
                return 2;
            }
            clicks.push_back(rec);
        } else if (a == QLatin1String("--classify") && hasValue) {
            TMyRec rec;
            if (!parseClassify(args[++i], rec)) {
                err << "delvescope-cli export: a classification must be LAYER:FIELD, for example allfinds.shp:Material\n";
                return 2;
            }
            clicks.push_back(rec);
        } else if (!a.startsWith(QLatin1String("--"))) {
            positional << a;
        } else {
            err << "delvescope-cli export: unexpected argument '" << a << "'\n";
            return 2;
        }
    }
    // The plain arguments may stand between the options, as only their own order counts: project,
    // layer, file.
    if (positional.size() != 3) {
        err << "Usage: delvescope-cli export PROJECT LAYER FILE [--categories] [--category FIELD=VALUE[:COLOUR]]..."
               " [--classify LAYER:FIELD]...\n";
        return 2;
    }
    const QString &project = positional[0];
    const QString &layerName = positional[1];
    const QString &file = positional[2];
    // Tested before the project is opened, so a mistyped extension costs no loading time and
    // counts as a wrong argument.
    if (!gis::GisLayerWriter::canWrite(file)) {
        err << "delvescope-cli: Unrecognized file extension: " << file << " (use .shp, .mif, .dxf, .gml, .gpkg or .geojson)\n";
        return 2;
    }
    DatasetSession session;
    gis::GisMap &map = session.map();
    gis::GisLayer *layer = openLayer(map, project, layerName, "export", err);
    if (!layer)
        return 1;
    // Selections and whole-layer exports both need a vector layer. A null from the cast is
    // reported as a raster layer, with the command that exports those.
    const auto *vector = dynamic_cast<const gis::GisLayerVector *>(layer);
    if (!vector) {
        err << "delvescope-cli: \"" << layer->name() << "\" is a raster layer; export it with export-image\n";
        return 1;
    }
    // The project's folder and the open map decide whether the file may be written, so this waits
    // for the map but still comes before the first write.
    if (const QString refusal = ExportTargetRefusal(file, QFileInfo(project).absolutePath(), map); !refusal.isEmpty()) {
        err << "delvescope-cli: " << refusal << "\n";
        return 1;
    }

    // The display: each click as the category tree makes it, each layer's field remembered in
    // the session's memory, as in the window.
    session.rememberMapLayers();
    TDisplayController &display = session.display();
    try {
        // The clicks run even without --categories, so one that fails stops the export in either
        // mode. Nothing has been written to the file by then.
        for (const TMyRec &click : clicks) {
            if (!display.NodeClicked(click)) {
                err << "delvescope-cli export: the layer '" << click.LayerRef
                    << "' is neither in the map nor in the project's spatialdata folder\n";
                return 1;
            }
        }
        if (categories) {
            // The query is prepared from the session after all the clicks, because they set which
            // categories are shown. Preparing it earlier would miss them.
            const QString query = PrepareSelectionQuery(layer->name(), session);
            QStringList unread;
            const std::uint32_t written =
                WriteSelection(*vector, file, query, session.layerFields().CurrentField(layer->name()), nullptr, &unread);
            // Parts that could not be read are warnings: they go to the error stream, the
            // remaining shapes are still written and the exit status stays 0. as_const keeps the
            // loop from detaching the Qt list.
            for (const QString &message : std::as_const(unread))
                err << "delvescope-cli export: " << message << "; the shapes it selects are not written\n";
            out << "Wrote " << written << " shapes of the shown categories of \"" << layer->name() << "\" to " << file << "\n";
        } else {
            // Gets just the layer and the file, not the query built from the clicks. The count in
            // the message is taken from the layer, where WriteSelection returns its own.
            ExportWholeLayer(*vector, file);
            out << "Wrote " << vector->liveShapeCount() << " shapes of \"" << layer->name() << "\" to " << file << "\n";
        }
    } catch (const std::exception &e) {
        err << "delvescope-cli: An error occurred: unable to export file " << layer->path() << "\n" << errorMessage(e) << "\n";
        return 1;
    }
    out.flush();
    return 0;
}

// A plain map is enough here, since a raster export uses no database and no category display. The
// three arguments are taken by position, without options.
int runExportImage(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() != 3) {
        err << "Usage: delvescope-cli export-image PROJECT LAYER FILE.tif\n";
        return 2;
    }
    const QString &file = args[2];
    // ExportFormatOf judges the file by its name alone, so this can run before the project is
    // opened.
    if (ExportFormatOf(file) != TExportFormat::Raster) {
        err << "delvescope-cli: Unrecognized file extension: " << file << " (use .tif)\n";
        return 2;
    }
    gis::GisMap map;
    gis::GisLayer *layer = openLayer(map, args[0], args[1], "export-image", err);
    if (!layer)
        return 1;
    // The counterpart of the check in runExport: each command sends the user to the other for the
    // wrong kind of layer.
    if (!layer->isRaster()) {
        err << "delvescope-cli: \"" << layer->name() << "\" is a vector layer; export it with export\n";
        return 1;
    }
    if (const QString refusal = ExportTargetRefusal(file, QFileInfo(args[0]).absolutePath(), map); !refusal.isEmpty()) {
        err << "delvescope-cli: " << refusal << "\n";
        return 1;
    }
    try {
        // Works from the raster's own file path. The map was needed to find the layer by name and
        // to check the target.
        GridImageExport(layer->path(), file);
    } catch (const std::exception &e) {
        err << "delvescope-cli: An error occurred: unable to export file " << layer->path() << "\n" << errorMessage(e) << "\n";
        return 1;
    }
    out << "Wrote " << file << "\n";
    out.flush();
    return 0;
}

} // namespace cli
