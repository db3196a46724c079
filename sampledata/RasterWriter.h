#pragma once

// Georeferenced rasters for the sample datasets, written through GDAL.

#include <QImage>
#include <QRectF>
#include <QString>

#include <vector>

namespace sample {

/// Writes `image` as a tiled, compressed RGB GeoTIFF covering `extent` (EPSG 27700) with
/// overviews inside it and a world file beside it.
bool writeGeoTiff(const QString &path, const QImage &image, const QRectF &extent, QString *error);

/// Writes an ArcInfo ASCII grid of `columns` x `rows` cells (row 0 is the north edge)
/// covering `extent`, with a ".prj" file beside it. `noData` marks empty cells.
bool writeAsciiGrid(const QString &path, const std::vector<float> &cells, int columns, int rows,
                    const QRectF &extent, float noData, QString *error);

} // namespace sample
