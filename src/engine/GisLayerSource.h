#pragma once

// Where a layer's data is: a file, and for a file that holds several layers (a GeoPackage)
// the layer inside it. A project entry and Add Layer write such a source as "FILE|LAYER".

#include <QString>

#include <vector>

namespace gis {

struct GisLayerSource {
    QString file;  ///< the file on disk
    QString layer; ///< the layer inside it; empty: the file's first (or only) layer

    /// Splits "FILE|LAYER" at its last "|" when the text after it is no path; any other text
    /// is a file alone.
    static GisLayerSource parse(const QString &text);
    /// "FILE|LAYER", or the file alone when no layer is named.
    QString text() const;
};

/// One layer a file holds.
struct GisSourceLayer {
    QString name;
    bool raster = false; ///< a raster table (GeoPackage tiles), else vector features
};

/// True for the extensions of files that can hold several layers (".gpkg").
bool isMultiLayerFile(const QString &file);

/// The layers of `file`, vector layers first, each in the file's order. Throws GisError naming
/// the file when it cannot be opened.
std::vector<GisSourceLayer> listSourceLayers(const QString &file);

/// The name GDAL opens a raster of `source` by: the file itself, or "GPKG:FILE:TABLE" for a
/// named raster table of a GeoPackage.
QString gdalRasterName(const GisLayerSource &source);

} // namespace gis
