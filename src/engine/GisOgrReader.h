#pragma once

// Reads a vector file through OGR into a GisLayerVector: every feature's geometry (curves
// made linear, Z dropped, rings oriented as in a shapefile) and attributes.

#include <QString>

namespace gis {

class GisLayerVector;

class GisOgrReader {
public:
    /// Fills `layer` (which must be empty) from `source`: a file's first layer, or the layer
    /// "FILE|LAYER" names (see GisLayerSource.h). Throws GisError naming the file when it
    /// cannot be opened or read, or holds no such layer.
    static void read(GisLayerVector &layer, const QString &source);
};

} // namespace gis
