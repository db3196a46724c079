#pragma once

// A raster layer read through GDAL: images (GeoTIFF, BMP, JPEG, Erdas Imagine, BIL) and grids
// (ArcInfo ASCII and binary). The file stays open read-only for drawing; it is never written.
// A path under "/vsimem/" names a raster the program made in GDAL's memory files.

#include "engine/GisLayer.h"

#include <gdal_priv.h>

#include <mutex>

namespace gis {

class GisLayerPixel : public GisLayer {
public:
    GisLayerPixel(const QString &path, const QString &name);
    ~GisLayerPixel() override;

    /// BinaryGrid for an ArcInfo binary grid, Pixel for every other raster.
    GisLayerKind kind() const override { return m_kind; }
    void open() override;
    bool isOpen() const override { return bool(m_dataset); }

    int pixelWidth() const { return m_width; }
    int pixelHeight() const { return m_height; }
    int bandCount() const { return m_bands; }
    /// The affine transform from pixel to map coordinates (GDAL's six coefficients).
    const double *geoTransform() const { return m_geoTransform; }
    /// The open dataset (read-only), for drawing; null before open(). A GDAL dataset must not
    /// be read by two threads at once (the map window's worker and a print, say): hold
    /// lockForReading() while reading it.
    GDALDataset *dataset() const { return m_dataset.get(); }
    [[nodiscard]] std::unique_lock<std::mutex> lockForReading() const { return std::unique_lock<std::mutex>(m_readLock); }
    /// The GDAL driver's short name ("GTiff", "AIG", ...).
    QString driverName() const;

protected:
    GisExtent dataExtent() const override { return m_extent; }

private:
    GisLayerKind m_kind = GisLayerKind::Pixel;
    GDALDatasetUniquePtr m_dataset;
    int m_width = 0;
    int m_height = 0;
    int m_bands = 0;
    double m_geoTransform[6] = {0, 1, 0, 0, 0, -1};
    GisExtent m_extent;
    mutable std::mutex m_readLock;
};

} // namespace gis
