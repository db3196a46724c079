/*
 * Draws a map extent into a three-band TIFF, one strip of rows at a time, with a world file and,
 * for a known coordinate system, a projection file. Each band is rendered into its own image,
 * repacked as RGB bytes and handed to GDAL before the next one starts. All output goes to
 * temporary names beside the target; the dataset is closed before the files are renamed into
 * place. An early return leaves the removal of the temporary files to a guard object, and progress
 * and cancellation are handled between bands.
 */
#include "engine/GisImageWriter.h"

#include "engine/GisMap.h"
#include "engine/GisRenderer.h"
#include "engine/GisValueForms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <gdal_priv.h>
#include <ogr_spatialref.h>

namespace gis {
namespace {

/// Removes the files of a write that did not finish.
struct PartialFiles {
    // The order matters, as write() picks entries by index: 0 is the picture, 1 the world file, 2
    // the projection file.
    QStringList files;
    bool keep = false;
    ~PartialFiles()
    {
        if (!keep)
            for (const QString &f : files)
                QFile::remove(f);
    }
};

QString sibling(const QString &path, const QString &suffix)
{
    // For "map.tif" the suffix ".partial.tif" gives "map.partial.tif"; applied to that name,
    // ".tfw" gives "map.partial.tfw", which is where GDAL puts the world file of the temporary
    // picture.
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + suffix;
}

bool replace(const QString &from, const QString &to)
{
    // QFile::rename does not overwrite, so an existing target has to go first. A target that does
    // not exist makes remove() fail harmlessly, hence its result is ignored.
    QFile::remove(to);
    return QFile::rename(from, to);
}

} // namespace

bool GisImageWriter::write(const GisMap &map, const GisImageWriteRequest &request, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const GisExtent &e = request.extent;
    if (e.isEmpty() || e.width() <= 0 || e.height() <= 0)
        return fail(QStringLiteral("There is nothing to draw: the extent is empty"));
    if (request.size.width() <= 0 || request.size.height() <= 0 || request.size.width() > 100000 || request.size.height() > 100000)
        return fail(QStringLiteral("The picture size %1 x %2 cannot be written").arg(request.size.width()).arg(request.size.height()));

    GDALAllRegister();
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    if (!driver)
        return fail(QStringLiteral("GDAL has no TIFF writer"));

    // Everything is written under temporary names first.
    const QString temporary = sibling(request.path, QStringLiteral(".partial.tif"));
    // Declared before the dataset so that it is destroyed after it: on an early return GDAL closes
    // the file first, and only then is it deleted. Windows would refuse to delete it while open.
    PartialFiles partial;
    partial.files = {temporary, sibling(temporary, QStringLiteral(".tfw")), sibling(temporary, QStringLiteral(".prj"))};
    char **options = nullptr;
    options = CSLSetNameValue(options, "TFW", "YES");
    // An uncompressed TIFF in strips, as the export offers it: every reader of TIFF reads it,
    // and each band of rows drawn goes straight to its strips.
    options = CSLSetNameValue(options, "COMPRESS", "NONE");
    options = CSLSetNameValue(options, "BIGTIFF", "IF_SAFER");
    GDALDatasetUniquePtr dataset(driver->Create(temporary.toUtf8().constData(), request.size.width(), request.size.height(), 3,
                                                GDT_Byte, options));
    CSLDestroy(options);
    if (!dataset)
        return fail(QStringLiteral("Cannot create %1: %2").arg(QDir::toNativeSeparators(request.path), QString::fromUtf8(CPLGetLastErrorMsg())));

    const double pixelWidth = e.width() / request.size.width();
    const double pixelHeight = e.height() / request.size.height();
    // Rows run downwards from the top left corner, hence YMax as origin and the negative height.
    // An extent 1000 units wide drawn at 500 pixels gives a pixel width of 2.
    double transform[6] = {e.XMin, pixelWidth, 0, e.YMax, 0, -pixelHeight};
    dataset->SetGeoTransform(transform);
    OGRSpatialReference srs;
    // The EPSG code is tried first and the WKT only if that fails; with neither, the picture
    // carries no coordinate system and no projection file is written.
    const bool knownSystem = (map.epsg() > 0 && srs.importFromEPSG(map.epsg()) == OGRERR_NONE) ||
                             (!map.wkt().isEmpty() && srs.importFromWkt(map.wkt().toUtf8().constData()) == OGRERR_NONE);
    if (knownSystem)
        dataset->SetSpatialRef(&srs);

    const int total = request.size.height();
    if (request.busy)
        request.busy(0, 0);
    const QColor background = forms::toQColor(map.backgroundColor());
    std::vector<std::uint8_t> pixels;
    // A picture of 1200 rows is drawn in bands of 512, 512 and 176.
    for (int top = 0; top < total; top += kBandRows) {
        if (request.cancelled && request.cancelled()) {
            if (request.busy)
                request.busy(-1, -1);
            return fail(QStringLiteral("The picture was not written: cancelled"));
        }
        const int rows = std::min(kBandRows, total - top);
        QImage band(request.size.width(), rows, QImage::Format_RGB32);
        band.fill(background);
        {
            // The inner block ends the painter before the band's pixels are read below.
            QPainter painter(&band);
            GisRenderRequest render;
            // Top and bottom are both counted from YMax, so one band's lower edge is computed
            // exactly as the next one's upper edge and no gap builds up. The second band of 512
            // rows spans rows 512 to 1024.
            render.extent = {e.XMin, e.YMax - (top + rows) * pixelHeight, e.XMax, e.YMax - top * pixelHeight};
            render.size = band.size();
            render.pixelsPerInch = request.pixelsPerInch;
            render.hooks = request.hooks;
            // Labels of one band would be cut at its edge; a picture for export carries none.
            render.labels = false;
            GisRenderer::draw(painter, map, render);
        }
        // Red, green and blue of each pixel side by side, as the strips hold them: each band of
        // rows fills its strips whole.
        const std::size_t width = std::size_t(band.width());
        pixels.resize(width * std::size_t(rows) * 3);
        for (int y = 0; y < rows; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(band.constScanLine(y));
            std::uint8_t *out = pixels.data() + std::size_t(y) * width * 3;
            for (std::size_t x = 0; x < width; ++x) {
                out[3 * x] = std::uint8_t(qRed(line[x]));
                out[3 * x + 1] = std::uint8_t(qGreen(line[x]));
                out[3 * x + 2] = std::uint8_t(qBlue(line[x]));
            }
        }
        // The spacings describe the packed buffer: 3 bytes to the next pixel, 3 * width to the
        // next row, 1 to the next colour. The null band list stands for bands 1 to 3 in order.
        if (dataset->RasterIO(GF_Write, 0, top, band.width(), rows, pixels.data(), band.width(), rows, GDT_Byte, 3, nullptr, 3,
                              GSpacing(3 * width), 1, nullptr) != CE_None)
            return fail(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(request.path), QString::fromUtf8(CPLGetLastErrorMsg())));
        if (request.busy)
            request.busy(top + rows, total);
    }
    // This has to come before the moves below, since rows may still sit in GDAL's cache and
    // Windows does not rename an open file.
    dataset.reset(); // flushes and closes
    if (knownSystem) {
        // exportToWkt allocates the text and the caller owns it, so both the failing and the
        // normal path free it.
        char *wkt = nullptr;
        const char *wktOptions[] = {"FORMAT=WKT1_ESRI", nullptr};
        srs.exportToWkt(&wkt, wktOptions);
        QFile prj(partial.files[2]);
        if (!wkt || !prj.open(QIODevice::WriteOnly) || prj.write(wkt) < 0) {
            CPLFree(wkt);
            return fail(QStringLiteral("Cannot write the projection file of %1").arg(QDir::toNativeSeparators(request.path)));
        }
        CPLFree(wkt);
    }
    if (request.busy)
        request.busy(-1, -1);

    // Move the finished files into place, the picture last.
    const QString worldFile = sibling(request.path, QStringLiteral(".tfw"));
    const QString projection = sibling(request.path, QStringLiteral(".prj"));
    // The chain stops at the first move that fails, so the picture is not replaced unless its
    // companion files are already in place.
    if (!replace(partial.files[1], worldFile) || (knownSystem && !replace(partial.files[2], projection)) ||
        !replace(temporary, request.path))
        return fail(QStringLiteral("Cannot put the finished picture at %1").arg(QDir::toNativeSeparators(request.path)));
    partial.keep = true;
    return true;
}

} // namespace gis
