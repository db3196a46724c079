#pragma once

// Copies layer files into open formats through GDAL: vector layers, each as a layer of one
// GeoPackage, and rasters as GeoTIFF files. Attributes, their texts (made UTF-8) and the
// coordinate system are kept; a source that has no coordinate system is given `epsg`.

#include <QString>

#include <functional>

namespace gis {

class GisPackageWriter {
public:
    /// Adds the vector layer `source` (a file, or "FILE|LAYER") to the GeoPackage `gpkg` (made
    /// when missing) as the layer `layerName`. Throws GisError naming the source on failure.
    /// `cancelled`, asked as the copy goes on, stops it (GisError) when it says true.
    static void addVectorLayer(const QString &source, const QString &gpkg, const QString &layerName, int epsg,
                               const std::function<bool()> &cancelled = {});

    /// Writes the raster `source` as the GeoTIFF `tif` (which must not exist). Throws GisError.
    static void writeGeoTiff(const QString &source, const QString &tif, int epsg, const std::function<bool()> &cancelled = {});
};

} // namespace gis
