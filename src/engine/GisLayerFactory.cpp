/*
 * Chooses the layer class for a path by its file extension and makes the layer without opening it.
 * formatOf looks the extension up in fixed lists, and create turns the answer into a vector layer,
 * a raster layer, an error or null. A GeoPackage is the one case the extension cannot settle, so
 * create has the file's layers listed before it decides.
 */
#include "engine/GisLayerFactory.h"

#include "engine/GisError.h"
#include "engine/GisLayerPixel.h"
#include "engine/GisLayerSource.h"
#include "engine/GisLayerVector.h"

#include <QFileInfo>

namespace gis {
namespace {

QString extensionOf(const QString &path)
{
    // Drops the layer name first: for "data.gpkg|roads.v2" the suffix is "gpkg", not "v2".
    return QFileInfo(GisLayerSource::parse(path).file).suffix().toLower();
}

/// Whether the GeoPackage layer `source` names (the file's first one when none) is a raster.
bool isRasterTable(const GisLayerSource &source)
{
    const std::vector<GisSourceLayer> layers = listSourceLayers(source.file);
    for (const GisSourceLayer &layer : layers) {
        // Without a layer name the first entry decides. Since listSourceLayers puts vector layers
        // first, a file with both kinds then counts as vector.
        if (source.layer.isEmpty() || layer.name.compare(source.layer, Qt::CaseInsensitive) == 0)
            return layer.raster;
    }
    // A name the file does not hold counts as no raster, so create makes a vector layer for it.
    return false;
}

} // namespace

GisLayerFactory::Format GisLayerFactory::formatOf(const QString &path)
{
    static const QStringList vector = {QStringLiteral("shp"), QStringLiteral("dxf"), QStringLiteral("dgn"),
                                       QStringLiteral("mif"), QStringLiteral("tab"), QStringLiteral("e00"),
                                       QStringLiteral("gml"), QStringLiteral("rt1"),
                                       QStringLiteral("gpkg"), QStringLiteral("geojson"), QStringLiteral("json"),
                                       QStringLiteral("fgb")};
    static const QStringList raster = {QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("bmp"),
                                       QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("adf"),
                                       QStringLiteral("grd"), QStringLiteral("asc"), QStringLiteral("img"),
                                       QStringLiteral("bil")};
    static const QStringList unsupported = {QStringLiteral("dwg"), QStringLiteral("ttkps")};
    const QString ext = extensionOf(path);
    if (vector.contains(ext))
        return Format::Vector;
    if (raster.contains(ext))
        return Format::Raster;
    if (unsupported.contains(ext))
        return Format::Unsupported;
    return Format::None;
}

bool GisLayerFactory::isProjectFile(const QString &path)
{
    const QString ext = extensionOf(path);
    return ext == QLatin1String("ttkgp") || ext == QLatin1String("ini");
}

std::unique_ptr<GisLayer> GisLayerFactory::create(const QString &path, const QString &name)
{
    const GisLayerSource source = GisLayerSource::parse(path);
    // A given name wins, then the layer's name, then the file name with its extension:
    // "d/data.gpkg|roads" becomes "roads", "d/a.shp" becomes "a.shp".
    const QString layerName = name.isEmpty() ? (source.layer.isEmpty() ? QFileInfo(source.file).fileName() : source.layer) : name;
    switch (formatOf(path)) {
    // The existence test comes before isRasterTable, whose listing throws for a missing file; such
    // a path gets a vector layer here and no error.
    case Format::Vector:
        // A GeoPackage holds rasters as well as features: the file tells which it is.
        if (isMultiLayerFile(source.file) && QFileInfo::exists(source.file) && isRasterTable(source))
            return std::make_unique<GisLayerPixel>(path, layerName);
        return std::make_unique<GisLayerVector>(path, layerName);
    case Format::Raster:
        return std::make_unique<GisLayerPixel>(path, layerName);
    case Format::Unsupported:
        if (extensionOf(path) == QLatin1String("dwg"))
            throw GisError(QStringLiteral("The file \"%1\" is an AutoCAD DWG drawing, a format this program cannot read; "
                                          "save it as DXF to show it")
                               .arg(path));
        throw GisError(QStringLiteral("The file \"%1\" is a TatukGIS PixelStore raster, a format this program cannot read")
                           .arg(path));
    case Format::None:
        break;
    }
    return nullptr;
}

} // namespace gis
