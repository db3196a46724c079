#pragma once

// Writes a whole vector layer into a new file through OGR: ESRI Shapefile (".shp"), MapInfo
// Interchange (".mif"), AutoCAD DXF (".dxf") or GML 2 (".gml"), by the file's extension. The
// files are made in a private folder beside the target and moved into place only when all of
// them are complete, so a failure leaves no file (and an earlier file of the name untouched).

#include <QString>

namespace gis {

class GisLayerVector;

class GisLayerWriter {
public:
    /// True for the extensions written (".shp", ".mif", ".dxf", ".gml", any letter case).
    static bool canWrite(const QString &path);
    /// Writes every shape of `layer` (all shape kinds, the whole extent, no scope, deleted
    /// shapes left out) with its attributes and, where the format holds one, the coordinate
    /// system. Throws GisError naming the file when it cannot be written.
    static void write(const GisLayerVector &layer, const QString &path);
};

} // namespace gis
