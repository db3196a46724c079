#pragma once

// Reads a shapefile's geometry (.shp through its .shx index) straight from the mapped files,
// with the shapes OGR's shapefile driver makes of it: points, multipoints, lines and areas of
// one ring (held clockwise), and a record with no shape as a shape with no parts. It takes on
// only that plain case and declines the rest (areas of several rings, which OGR sorts into
// outer rings and holes, measured or 3D shapes, a deleted record), for OGR to read instead.

#include "engine/GisGeometryStore.h"
#include "engine/GisTypes.h"

#include <QString>

#include <cstdint>

namespace gis {

class GisShpReader {
public:
    /// Appends the shapes of `shpPath` to `store` (which must be empty), a record without a
    /// shape as `emptyType`. False when it declines the file or it does not hold
    /// `expectedRecords` records; `store` is then to be thrown away.
    static bool read(const QString &shpPath, GisGeometryStore &store, GisShapeType emptyType, std::uint32_t expectedRecords);
};

} // namespace gis
