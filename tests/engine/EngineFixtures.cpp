/*
 * Writes small vector, raster and text files for tests to read. Each writer creates the parent
 * folder first, and the file's extension picks the GDAL driver for the vector and raster formats.
 * Failures that are checked come back as false, which may leave a partial file behind. GDAL
 * datasets are held by owning pointers, so a file is complete only once its writer has returned
 * and the dataset is closed.
 */
#include "EngineFixtures.h"

#include "engine/GisGdal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace fixtures {

bool writeVector(const QString &path, const std::vector<FieldSpec> &fields, const std::vector<Feature> &features, int epsg)
{
    gis::ensureGdal();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString ext = QFileInfo(path).suffix().toLower();
    // An extension not listed here falls through to the MapInfo driver, in the same way that
    // rasters fall back to GeoTIFF.
    const char *driverName = ext == "shp" ? "ESRI Shapefile" : ext == "gml" ? "GML" : ext == "dxf" ? "DXF" : "MapInfo File";
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName(driverName);
    if (!driver)
        return false;
    GDALDatasetUniquePtr ds(driver->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!ds)
        return false;
    OGRSpatialReference srs;
    if (epsg)
        srs.importFromEPSG(epsg);
    // A shapefile holds one geometry type, so the first feature decides for the whole layer; put a
    // feature with a geometry first. The other formats get wkbUnknown and accept mixed types.
    OGRwkbGeometryType type = wkbUnknown;
    if (!features.empty() && !features.front().wkt.isEmpty()) {
        OGRGeometry *g = nullptr;
        const QByteArray wkt = features.front().wkt.toUtf8();
        OGRGeometryFactory::createFromWkt(wkt.constData(), nullptr, &g);
        if (g)
            type = g->getGeometryType();
        OGRGeometryFactory::destroyGeometry(g);
    }
    OGRLayer *layer = ds->CreateLayer(QFileInfo(path).completeBaseName().toUtf8().constData(), epsg ? &srs : nullptr,
                                      ext == "shp" ? type : wkbUnknown, nullptr);
    if (!layer)
        return false;
    // The DXF driver brings its own fixed set of fields, so neither fields nor values are written
    // for it.
    if (ext != "dxf") {
        for (const FieldSpec &f : fields) {
            OGRFieldType t = f.type == 'i' ? OFTInteger : f.type == 'r' ? OFTReal : f.type == 'd' ? OFTDate : OFTString;
            OGRFieldDefn defn(f.name.toUtf8().constData(), t);
            if (t == OFTString)
                defn.SetWidth(40);
            if (t == OFTReal) {
                defn.SetWidth(12);
                defn.SetPrecision(3);
            }
            if (layer->CreateField(&defn) != OGRERR_NONE)
                return false;
        }
    }
    for (const Feature &f : features) {
        OGRFeature feature(layer->GetLayerDefn());
        if (ext != "dxf") {
            // Values belong to fields by position. A short list leaves the remaining fields unset,
            // surplus values are ignored, and an invalid variant leaves its field unset.
            for (std::size_t i = 0; i < f.values.size() && i < fields.size(); ++i) {
                const QVariant &v = f.values[i];
                if (!v.isValid())
                    continue;
                if (fields[i].type == 'i')
                    feature.SetField(int(i), v.toInt());
                else if (fields[i].type == 'r')
                    feature.SetField(int(i), v.toDouble());
                else
                    feature.SetField(int(i), v.toString().toUtf8().constData());
            }
        }
        if (!f.wkt.isEmpty()) {
            OGRGeometry *g = nullptr;
            const QByteArray wkt = f.wkt.toUtf8();
            if (OGRGeometryFactory::createFromWkt(wkt.constData(), nullptr, &g) != OGRERR_NONE)
                return false;
            // The feature takes ownership of the geometry here, so it must not be destroyed
            // separately.
            feature.SetGeometryDirectly(g);
        }
        if (layer->CreateFeature(&feature) != OGRERR_NONE)
            return false;
    }
    return true;
}

bool writeRaster(const QString &path, int width, int height, double x0, double y0, double cell, int epsg)
{
    gis::ensureGdal();
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString ext = QFileInfo(path).suffix().toLower();
    // The raster is built in memory and then copied, because formats such as AAIGrid can be
    // written only as a copy of an existing dataset.
    GDALDriver *mem = GetGDALDriverManager()->GetDriverByName("MEM");
    GDALDatasetUniquePtr src(mem->Create("", width, height, 1, GDT_Byte, nullptr));
    // Here x0 and y0 name the lower left corner, while GDAL counts rows from the top. With y0 =
    // 100, height = 10 and cell = 2 the origin is at y = 120 and each row steps down by 2.
    double gt[6] = {x0, cell, 0, y0 + height * cell, 0, -cell};
    src->SetGeoTransform(gt);
    if (epsg) {
        OGRSpatialReference srs;
        srs.importFromEPSG(epsg);
        src->SetSpatialRef(&srs);
    }
    std::vector<GByte> data(std::size_t(width) * std::size_t(height));
    // Values run from 0 to 250 and start over, so neighbouring cells differ. At a width of 100 the
    // rows begin with 0, 100, 200 and then 300 % 251 = 49.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = GByte(i % 251);
    if (src->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, width, height, data.data(), width, height, GDT_Byte, 0, 0) != CE_None)
        return false;
    const char *driverName = (ext == "asc" || ext == "grd") ? "AAIGrid" : ext == "img" ? "HFA" : ext == "bmp" ? "BMP" : "GTiff";
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName(driverName);
    GDALDatasetUniquePtr out(driver->CreateCopy(path.toUtf8().constData(), src.get(), FALSE, nullptr, nullptr, nullptr));
    return bool(out);
}

// The ring ends on its starting point, as WKT polygons require: square(10, 20, 5) gives 10 20, 10
// 25, 15 25, 15 20, 10 20.
QString square(double x, double y, double size)
{
    return QStringLiteral("POLYGON ((%1 %2, %1 %4, %3 %4, %3 %2, %1 %2))").arg(x).arg(y).arg(x + size).arg(y + size);
}

bool writeText(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Latin-1 makes one byte of each character, so text should stay within that set. Line ends are
    // written as given, and a short write counts as failure.
    const QByteArray bytes = text.toLatin1();
    return f.write(bytes) == bytes.size();
}

} // namespace fixtures
