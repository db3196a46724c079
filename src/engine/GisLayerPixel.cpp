/*
 * Opens a raster through GDAL and derives from it the size, the band count, the pixel-to-map
 * transform, the map extent and the coordinate system. open does this once, in an order where
 * later steps need earlier ones: the height feeds the fallback transform, and the transform feeds
 * the extent. When opening fails it throws and the dataset stays null, so a later call tries
 * again.
 */
#include "engine/GisLayerPixel.h"

#include "engine/GisError.h"
#include "engine/GisGdal.h"
#include "engine/GisLayerSource.h"

#include <QFileInfo>

#include <cpl_vsi.h>
#include <ogr_spatialref.h>

namespace gis {

GisLayerPixel::GisLayerPixel(const QString &path, const QString &name) : GisLayer(path, name) {}

GisLayerPixel::~GisLayerPixel() = default;

QString GisLayerPixel::driverName() const
{
    return m_dataset ? QString::fromUtf8(m_dataset->GetDriverName()) : QString();
}

void GisLayerPixel::open()
{
    if (m_dataset)
        return;
    ensureGdal();
    // Made before the first Open, so that GDAL's messages are there for the error text below.
    GdalErrorCollector errors;
    // A surface the program made itself lives in GDAL's memory files, which only GDAL sees.
    const GisLayerSource source = GisLayerSource::parse(path());
    VSIStatBufL stat;
    const bool inMemory = source.file.startsWith(QLatin1String("/vsimem/")) && VSIStatL(source.file.toUtf8().constData(), &stat) == 0;
    if (!inMemory && !QFileInfo::exists(source.file))
        throw GisError(QStringLiteral("The file \"%1\" does not exist").arg(source.file));
    const unsigned flags = GDAL_OF_RASTER | GDAL_OF_READONLY;
    m_dataset.reset(GDALDataset::Open(gdalRasterName(source).toUtf8().constData(), flags));
    if (!m_dataset && path().endsWith(QLatin1String(".adf"), Qt::CaseInsensitive)) {
        // A binary grid is a folder of .adf files; GDAL opens the folder.
        m_dataset.reset(GDALDataset::Open(QFileInfo(path()).absolutePath().toUtf8().constData(), flags));
    }
    if (!m_dataset) {
        const QString why = errors.failures();
        throw GisError(QStringLiteral("The file \"%1\" cannot be read as a raster%2")
                           .arg(path(), why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
    m_kind = driverName() == QLatin1String("AIG") ? GisLayerKind::BinaryGrid : GisLayerKind::Pixel;
    m_width = m_dataset->GetRasterXSize();
    m_height = m_dataset->GetRasterYSize();
    m_bands = m_dataset->GetRasterCount();
    if (m_dataset->GetGeoTransform(m_geoTransform) != CE_None) {
        // No georeference: one map unit per pixel, the image's top-left corner at (0, height).
        const double identity[6] = {0, 1, 0, double(m_height), 0, -1};
        std::copy(std::begin(identity), std::end(identity), m_geoTransform);
    }
    m_extent = GisExtent::empty();
    // A rotated or sheared transform can put the outermost point at any corner, so four are tried,
    // not two.
    for (const auto &[px, py] : {std::pair{0, 0}, {m_width, 0}, {0, m_height}, {m_width, m_height}}) {
        const double x = m_geoTransform[0] + px * m_geoTransform[1] + py * m_geoTransform[2];
        const double y = m_geoTransform[3] + px * m_geoTransform[4] + py * m_geoTransform[5];
        m_extent.unite(QPointF(x, y));
    }
    // A code set beforehand wins over the file's own; the WKT is stored only when no code is
    // found.
    if (const OGRSpatialReference *srs = m_dataset->GetSpatialRef(); srs && epsg() == 0) {
        setEpsg(epsgCodeOf(srs));
        if (epsg() == 0)
            setWkt(wktOf(srs));
    }
}

} // namespace gis
