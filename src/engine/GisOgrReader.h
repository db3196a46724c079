#pragma once

// Reads a vector file through OGR into a GisLayerVector: every feature's geometry (curves
// made linear, Z dropped, rings oriented as in a shapefile) and attributes.

#include <QString>

namespace gis {

class GisLayerVector;

class GisOgrReader {
public:
    /// Fills `layer` (which must be empty) from the first layer of the file at `path`.
    /// Throws GisError naming the file when it cannot be opened or read.
    static void read(GisLayerVector &layer, const QString &path);
};

} // namespace gis
