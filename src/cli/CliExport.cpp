// delvescope-cli export PROJECT LAYER FILE: one whole layer of a project into a file whose
// extension chooses the format (".shp", ".mif", ".dxf", ".gml").
#include "cli/CliCommands.h"

#include "engine/GisError.h"
#include "engine/GisLayerVector.h"
#include "engine/GisLayerWriter.h"
#include "engine/GisMap.h"

namespace cli {

int runExport(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() != 3) {
        err << "Usage: delvescope-cli export PROJECT LAYER FILE\n";
        return 2;
    }
    const QString &project = args[0];
    const QString &layerName = args[1];
    const QString &file = args[2];
    if (!gis::GisLayerWriter::canWrite(file)) {
        err << "delvescope-cli: Unrecognized file extension: " << file << " (use .shp, .mif, .dxf or .gml)\n";
        return 2;
    }
    gis::GisMap map;
    QString failures;
    try {
        map.open(project);
    } catch (const gis::GisError &e) {
        // Other layers failing does not stop the export of this one.
        failures = e.message();
    }
    gis::GisLayer *layer = map.find(layerName);
    if (!layer) {
        if (!failures.isEmpty())
            err << "delvescope-cli: " << failures << "\n";
        err << "delvescope-cli: the project " << project << " has no layer named \"" << layerName << "\"\n";
        return 1;
    }
    const auto *vector = dynamic_cast<const gis::GisLayerVector *>(layer);
    if (!vector) {
        err << "delvescope-cli: \"" << layer->name() << "\" is a raster layer; only vector layers are exported\n";
        return 1;
    }
    try {
        gis::GisLayerWriter::write(*vector, file);
    } catch (const gis::GisError &e) {
        err << "delvescope-cli: An error occurred: unable to export file " << layer->path() << "\n" << e.message() << "\n";
        return 1;
    }
    out << "Wrote " << vector->liveShapeCount() << " shapes of \"" << layer->name() << "\" to " << file << "\n";
    out.flush();
    return 0;
}

} // namespace cli
