/*
 * Splits and joins the text that names a layer inside a file, and asks GDAL which layers a file
 * holds. listSourceLayers opens the file twice, once for vector and once for raster data, since
 * one GeoPackage can hold both, and appends the results in that order. Its raster names are bare
 * table names, which gdalRasterName puts back into the form GDAL opens.
 */
#include "engine/GisLayerSource.h"

#include "engine/GisError.h"
#include "engine/GisGdal.h"

#include <QFileInfo>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace gis {

GisLayerSource GisLayerSource::parse(const QString &text)
{
    const qsizetype bar = text.lastIndexOf(QLatin1Char('|'));
    // Covers both no bar (-1) and a bar in front (0), where no file name would be left.
    if (bar <= 0)
        return {text, {}};
    const QString after = text.mid(bar + 1);
    // In "a|b/c.shp" the bar belongs to a folder name, so the text stays whole; "data.gpkg|roads"
    // splits into "data.gpkg" and "roads".
    if (after.contains(QLatin1Char('/')) || after.contains(QLatin1Char('\\')))
        return {text, {}};
    return {text.left(bar), after};
}

QString GisLayerSource::text() const
{
    return layer.isEmpty() ? file : file + QLatin1Char('|') + layer;
}

bool isMultiLayerFile(const QString &file)
{
    return QFileInfo(file).suffix().compare(QLatin1String("gpkg"), Qt::CaseInsensitive) == 0;
}

std::vector<GisSourceLayer> listSourceLayers(const QString &file)
{
    ensureGdal();
    GdalErrorCollector errors;
    if (!QFileInfo(file).isFile())
        throw GisError(QStringLiteral("The file \"%1\" does not exist").arg(file));
    const QByteArray name = file.toUtf8();
    std::vector<GisSourceLayer> layers;
    GDALDatasetUniquePtr vectors(GDALDataset::Open(name.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    if (vectors) {
        for (int i = 0; i < vectors->GetLayerCount(); ++i)
            layers.push_back({QString::fromUtf8(vectors->GetLayer(i)->GetName()), false});
    }
    GDALDatasetUniquePtr rasters(GDALDataset::Open(name.constData(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    if (rasters) {
        // A GeoPackage of one raster table opens as that raster; one of several lists them.
        char **subsets = rasters->GetMetadata("SUBDATASETS");
        bool listed = false;
        for (int i = 0; subsets && subsets[i]; ++i) {
            const QString entry = QString::fromUtf8(subsets[i]);
            // A subdataset has a name entry and a description entry; only the name is wanted.
            if (!entry.contains(QLatin1String("_NAME=")))
                continue;
            // "SUBDATASET_1_NAME=GPKG:/d/a.gpkg:dem" is first cut after "=", then after the last
            // ":", which leaves "dem".
            const QString gdalName = entry.mid(entry.indexOf(QLatin1Char('=')) + 1);
            layers.push_back({gdalName.mid(gdalName.lastIndexOf(QLatin1Char(':')) + 1), true});
            listed = true;
        }
        // A GeoPackage of one raster table opens as that raster; its contents name it.
        if (!listed && rasters->GetRasterCount() > 0) {
            QString table;
            if (QString::fromUtf8(rasters->GetDriverName()) == QLatin1String("GPKG")) {
                OGRLayer *contents = rasters->ExecuteSQL(
                    "SELECT table_name FROM gpkg_contents WHERE data_type IN ('tiles', '2d-gridded-coverage')", nullptr, nullptr);
                if (contents) {
                    // The row is scoped to this statement, so it is freed before its result set is
                    // released.
                    if (OGRFeatureUniquePtr row{contents->GetNextFeature()})
                        table = QString::fromUtf8(row->GetFieldAsString(0));
                    rasters->ReleaseResultSet(contents);
                }
            }
            // The name stays empty when the driver is not GPKG or the query gives no row;
            // gdalRasterName then names the file itself.
            layers.push_back({table, true});
        }
    }
    // One kind that fails to open is normal, so only the failure of both is an error.
    if (!vectors && !rasters) {
        const QString why = errors.failures();
        throw GisError(QStringLiteral("The file \"%1\" cannot be read as a map layer%2")
                           .arg(file, why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
    return layers;
}

QString gdalRasterName(const GisLayerSource &source)
{
    if (source.layer.isEmpty())
        return source.file;
    return QStringLiteral("GPKG:%1:%2").arg(source.file, source.layer);
}

} // namespace gis
