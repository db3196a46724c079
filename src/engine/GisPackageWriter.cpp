/*
 * Copies one vector layer into a GeoPackage, or one raster into a GeoTIFF, by running GDAL's
 * translate utilities in-process. Both entry points take the same path: open the source read-only,
 * build a command-line style argument list, turn it into an options object, hook up cancellation,
 * translate, then close the output. The error collector is created before the source is opened, so
 * its text can be appended to whichever GisError ends the call.
 */
#include "engine/GisPackageWriter.h"

#include "engine/GisError.h"
#include "engine/GisGdal.h"
#include "engine/GisLayerSource.h"

#include <QFileInfo>

#include <gdal_priv.h>
#include <gdal_utils.h>
#include <ogrsf_frmts.h>

namespace gis {
namespace {

/// Arguments of a GDAL utility as its C interface takes them.
class Arguments {
public:
    Arguments &operator<<(const QString &argument)
    {
        // AddString copies the text, so the temporary UTF-8 buffer may die at the end of this
        // statement.
        m_list.AddString(argument.toUtf8().constData());
        return *this;
    }
    char **list() { return m_list.List(); }

private:
    CPLStringList m_list;
};

/// GDAL's progress callback: false (stop) once the caller's `cancelled` says so.
int CPL_STDCALL keepGoing(double, const char *, void *data)
{
    // An empty function, which is the default argument, never cancels; calling it unchecked would
    // throw through GDAL's C interface.
    const auto *cancelled = static_cast<const std::function<bool()> *>(data);
    return (*cancelled && (*cancelled)()) ? FALSE : TRUE;
}

// Gives a suffix to put straight after a message: ": reason", or nothing when no failure was
// collected.
QString reasonOf(const GdalErrorCollector &errors)
{
    const QString why = errors.failures();
    return why.isEmpty() ? QString() : QStringLiteral(": ") + why;
}

} // namespace

void GisPackageWriter::addVectorLayer(const QString &sourceText, const QString &gpkg, const QString &layerName, int epsg,
                                      const std::function<bool()> &cancelled)
{
    ensureGdal();
    GdalErrorCollector errors;
    const GisLayerSource source = GisLayerSource::parse(sourceText);
    GDALDatasetUniquePtr in(GDALDataset::Open(source.file.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    if (!in)
        throw GisError(QStringLiteral("The layer file \"%1\" cannot be read%2").arg(source.file, reasonOf(errors)));
    OGRLayer *layer = source.layer.isEmpty() ? in->GetLayer(0) : in->GetLayerByName(source.layer.toUtf8().constData());
    if (!layer)
        throw GisError(QStringLiteral("The file \"%1\" holds no vector layer%2")
                           .arg(source.file, source.layer.isEmpty() ? QString() : QStringLiteral(" named \"%1\"").arg(source.layer)));
    Arguments args;
    args << QStringLiteral("-f") << QStringLiteral("GPKG") << QStringLiteral("-nln") << layerName
         << QStringLiteral("-lco") << QStringLiteral("SPATIAL_INDEX=YES");
    // Without -update GDAL would try to create the file anew, so only the first layer goes in
    // without it and later ones join the existing package.
    if (QFileInfo::exists(gpkg))
        args << QStringLiteral("-update");
    // -a_srs only labels the output and leaves coordinates unchanged: epsg 25832 gives
    // "EPSG:25832", while 0 adds nothing.
    if (!layer->GetSpatialRef() && epsg > 0)
        args << QStringLiteral("-a_srs") << QStringLiteral("EPSG:%1").arg(epsg);
    // Shapes of several kinds (lines and areas in one shapefile) go in as they are.
    args << QStringLiteral("-nlt") << QStringLiteral("PROMOTE_TO_MULTI");
    // A bare argument names the source layer to copy; without it every layer of the source would
    // be taken.
    args << QString::fromUtf8(layer->GetName());
    GDALVectorTranslateOptions *options = GDALVectorTranslateOptionsNew(args.list(), nullptr);
    if (!options)
        throw GisError(QStringLiteral("The layer \"%1\" cannot be copied%2").arg(layerName, reasonOf(errors)));
    // GDAL keeps just this address, which is enough because the translation runs within this call;
    // keepGoing reads it as const again.
    GDALVectorTranslateOptionsSetProgress(options, keepGoing, const_cast<std::function<bool()> *>(&cancelled));
    GDALDatasetH sources[] = {GDALDataset::ToHandle(in.get())};
    int failed = 0;
    GDALDatasetH out = GDALVectorTranslate(gpkg.toUtf8().constData(), nullptr, 1, sources, options, &failed);
    GDALVectorTranslateOptionsFree(options);
    // Closing flushes what is still pending, so it comes before the error text is gathered;
    // afterwards the handle is only compared with null.
    if (out)
        GDALClose(out);
    if (!out || failed)
        throw GisError(QStringLiteral("The layer \"%1\" cannot be written to \"%2\"%3").arg(layerName, gpkg, reasonOf(errors)));
}

void GisPackageWriter::writeGeoTiff(const QString &sourceText, const QString &tif, int epsg, const std::function<bool()> &cancelled)
{
    ensureGdal();
    GdalErrorCollector errors;
    const GisLayerSource source = GisLayerSource::parse(sourceText);
    GDALDatasetUniquePtr in(GDALDataset::Open(gdalRasterName(source).toUtf8().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    if (!in)
        throw GisError(QStringLiteral("The raster \"%1\" cannot be read%2").arg(source.file, reasonOf(errors)));
    Arguments args;
    args << QStringLiteral("-of") << QStringLiteral("GTiff") << QStringLiteral("-co") << QStringLiteral("TILED=YES")
         << QStringLiteral("-co") << QStringLiteral("COMPRESS=DEFLATE");
    // As for vectors, the source's own coordinate system wins over epsg.
    if (!in->GetSpatialRef() && epsg > 0)
        args << QStringLiteral("-a_srs") << QStringLiteral("EPSG:%1").arg(epsg);
    GDALTranslateOptions *options = GDALTranslateOptionsNew(args.list(), nullptr);
    if (!options)
        throw GisError(QStringLiteral("The raster \"%1\" cannot be copied%2").arg(source.file, reasonOf(errors)));
    GDALTranslateOptionsSetProgress(options, keepGoing, const_cast<std::function<bool()> *>(&cancelled));
    int failed = 0;
    GDALDatasetH out = GDALTranslate(tif.toUtf8().constData(), GDALDataset::ToHandle(in.get()), options, &failed);
    // The options are freed before the check below, which may throw.
    GDALTranslateOptionsFree(options);
    if (out)
        GDALClose(out);
    if (!out || failed)
        throw GisError(QStringLiteral("The raster \"%1\" cannot be written to \"%2\"%3").arg(source.file, tif, reasonOf(errors)));
}

} // namespace gis
