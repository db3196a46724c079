/*
 * Puts a picture or a plane of floats into a georeferenced raster on disk through GDAL. Both
 * writers register the drivers, hold their datasets in a DatasetPtr, place them on the grid with
 * georeference and hand over the cells in one RasterIO call. The picture goes straight into its
 * file, while the grid is first built in memory and then copied out. Failures are told through
 * `error`, which must not be null.
 */
#include "RasterWriter.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace sample {
namespace {

// Lets unique_ptr close the dataset on each return path; GDALClose also flushes what is still held
// in memory.
struct DatasetCloser {
    void operator()(GDALDataset *d) const { GDALClose(d); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

QString gdalError(const QString &what, const QString &path)
{
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromUtf8(CPLGetLastErrorMsg()));
}

void georeference(GDALDataset &dataset, const QRectF &extent, int columns, int rows)
{
    // Row 0 is the north edge and QRectF's bottom() is the largest y, so the origin is (left,
    // bottom) and the row step is negative. An extent of 900 x 600 m from (541400, 262500) in 900
    // columns and 600 rows starts at y 263100 and steps 1 m east per column and -1 m per row.
    double transform[6] = {extent.left(), extent.width() / columns, 0, extent.bottom(), 0, -extent.height() / rows};
    dataset.SetGeoTransform(transform);
    OGRSpatialReference srs;
    srs.importFromEPSG(27700);
    dataset.SetSpatialRef(&srs);
}

} // namespace

bool writeGeoTiff(const QString &path, const QImage &image, const QRectF &extent, QString *error)
{
    GDALAllRegister();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    char **options = nullptr;
    options = CSLSetNameValue(options, "TFW", "YES");
    options = CSLSetNameValue(options, "COMPRESS", "DEFLATE");
    options = CSLSetNameValue(options, "TILED", "YES");
    options = CSLSetNameValue(options, "INTERLEAVE", "PIXEL");
    options = CSLSetNameValue(options, "PREDICTOR", "2");
    options = CSLSetNameValue(options, "ZLEVEL", "2");
    DatasetPtr dataset(driver ? driver->Create(path.toUtf8().constData(), rgb.width(), rgb.height(), 3, GDT_Byte, options) : nullptr);
    CSLDestroy(options);
    if (!dataset) {
        *error = gdalError(QStringLiteral("Cannot create"), path);
        return false;
    }
    georeference(*dataset, extent, rgb.width(), rgb.height());
    int bands[3] = {1, 2, 3};
    // QImage pads its rows to 4 bytes, so the line step has to be bytesPerLine: 5 pixels fill 15
    // bytes but take 16. Pixels lie 3 bytes apart, bands 1.
    if (dataset->RasterIO(GF_Write, 0, 0, rgb.width(), rgb.height(), const_cast<uchar *>(rgb.constBits()), rgb.width(), rgb.height(),
                          GDT_Byte, 3, bands, 3, rgb.bytesPerLine(), 1, nullptr) != CE_None) {
        *error = gdalError(QStringLiteral("Cannot write"), path);
        return false;
    }
    // Overviews inside the file, halving down to a few hundred pixels, so that the whole site
    // draws from a small picture.
    std::vector<int> levels;
    // A longer side of 4096 gives the levels 2, 4, 8 and 16, as 4096 / 16 is still 256; below 512
    // there are none.
    for (int level = 2; std::max(rgb.width(), rgb.height()) / level >= 256; level *= 2)
        levels.push_back(level);
    // Set for this thread only, and cleared before the result is tested, so that a failure does
    // not leave it behind.
    CPLSetThreadLocalConfigOption("COMPRESS_OVERVIEW", "DEFLATE");
    const CPLErr built = levels.empty() ? CE_None
                                        : dataset->BuildOverviews("AVERAGE", int(levels.size()), levels.data(), 0, nullptr, nullptr, nullptr);
    CPLSetThreadLocalConfigOption("COMPRESS_OVERVIEW", nullptr);
    if (built != CE_None) {
        *error = gdalError(QStringLiteral("Cannot make the overviews of"), path);
        return false;
    }
    return true;
}

bool writeAsciiGrid(const QString &path, const std::vector<float> &cells, int columns, int rows,
                    const QRectF &extent, float noData, QString *error)
{
    GDALAllRegister();
    GDALDriver *memory = GetGDALDriverManager()->GetDriverByName("MEM");
    GDALDriver *grid = GetGDALDriverManager()->GetDriverByName("AAIGrid");
    if (!memory || !grid) {
        *error = QStringLiteral("The GDAL drivers for ASCII grids are missing");
        return false;
    }
    // The AAIGrid driver can only copy an existing dataset, hence this one in memory. `cells` must
    // hold columns * rows values, row by row.
    DatasetPtr source(memory->Create("", columns, rows, 1, GDT_Float32, nullptr));
    georeference(*source, extent, columns, rows);
    GDALRasterBand *band = source->GetRasterBand(1);
    band->SetNoDataValue(noData);
    if (band->RasterIO(GF_Write, 0, 0, columns, rows, const_cast<float *>(cells.data()), columns, rows, GDT_Float32, 0, 0) != CE_None) {
        *error = gdalError(QStringLiteral("Cannot prepare"), path);
        return false;
    }
    char **options = CSLSetNameValue(nullptr, "DECIMAL_PRECISION", "2");
    DatasetPtr written(grid->CreateCopy(path.toUtf8().constData(), source.get(), FALSE, options, nullptr, nullptr));
    CSLDestroy(options);
    if (!written) {
        *error = gdalError(QStringLiteral("Cannot write"), path);
        return false;
    }
    return true;
}

} // namespace sample
