#pragma once

// Small layers and projects made by code for the engine tests.

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace fixtures {

struct FieldSpec {
    QString name;
    char type; ///< 'i' integer, 'r' real, 's' string, 'd' date
};

struct Feature {
    QString wkt; ///< geometry as WKT (empty: no geometry)
    std::vector<QVariant> values; ///< one per field, invalid QVariant for no value
};

/// Writes a vector file with OGR (driver by extension: .shp, .mif, .gml, .dxf, .tab).
/// `epsg` 0 writes no coordinate system. Returns false on failure.
bool writeVector(const QString &path, const std::vector<FieldSpec> &fields, const std::vector<Feature> &features,
                 int epsg = 27700);

/// Writes a single-band byte raster (GeoTIFF for .tif, ArcInfo ASCII grid for .asc/.grd)
/// covering (x0, y0) - (x0 + width * cell, y0 + height * cell).
bool writeRaster(const QString &path, int width, int height, double x0, double y0, double cell, int epsg = 27700);

/// A polygon square as WKT.
QString square(double x, double y, double size);

/// Writes text to a file (folders made); Latin-1 bytes.
bool writeText(const QString &path, const QString &text);

} // namespace fixtures
