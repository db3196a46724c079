/*
 * Chooses the layer class for a file from its extension alone, without touching the file.
 * formatOf() sorts the extension into a format, and create() builds the matching layer or throws
 * for formats that are known but not readable. The layer comes back unopened, so its open() must
 * still be called.
 */
#include "engine/GisLayerFactory.h"

#include "engine/GisError.h"
#include "engine/GisLayerPixel.h"
#include "engine/GisLayerVector.h"

#include <QFileInfo>

namespace gis {
namespace {

// Takes what follows the last dot, so "a.b.TIF" gives "tif"; a name without a dot gives an empty
// text, which matches no format.
QString extensionOf(const QString &path)
{
    return QFileInfo(path).suffix().toLower();
}

} // namespace

GisLayerFactory::Format GisLayerFactory::formatOf(const QString &path)
{
    // Entries must be in lower case, since the comparison is exact and the extension arrives
    // lower-cased.
    static const QStringList vector = {QStringLiteral("shp"), QStringLiteral("dxf"), QStringLiteral("dgn"),
                                       QStringLiteral("mif"), QStringLiteral("tab"), QStringLiteral("e00"),
                                       QStringLiteral("gml"), QStringLiteral("rt1")};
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

// A layer configuration such as "roads.shp.ini" passes this test too; the name alone cannot tell
// the two apart.
bool GisLayerFactory::isProjectFile(const QString &path)
{
    const QString ext = extensionOf(path);
    return ext == QLatin1String("ttkgp") || ext == QLatin1String("ini");
}

std::unique_ptr<GisLayer> GisLayerFactory::create(const QString &path, const QString &name)
{
    const QString layerName = name.isEmpty() ? QFileInfo(path).fileName() : name;
    switch (formatOf(path)) {
    case Format::Vector:
        return std::make_unique<GisLayerVector>(path, layerName);
    case Format::Raster:
        return std::make_unique<GisLayerPixel>(path, layerName);
    case Format::Unsupported:
        // Each unsupported extension has its own message. The throw after this branch names
        // PixelStore, so another extension added to that list needs a branch here as well.
        if (extensionOf(path) == QLatin1String("dwg"))
            throw GisError(QStringLiteral("The file \"%1\" is an AutoCAD DWG drawing, a format this program cannot read; "
                                          "save it as DXF to show it")
                               .arg(path));
        throw GisError(QStringLiteral("The file \"%1\" is a TatukGIS PixelStore raster, a format this program cannot read")
                           .arg(path));
    case Format::None:
        break;
    }
    // An unknown extension is no error here: callers have to check for null as well as catch
    // GisError.
    return nullptr;
}

} // namespace gis
