/*
 * Opens a project into a map and paints a view of that map into a picture file, for commands to
 * share. Both functions write their messages to the error stream behind the caller's prefix and
 * return false on failure, so the caller has only to choose its exit code. A project with some
 * unreadable layers and a drawing with some errors still count as success, with warnings.
 */
#include "cli/CliCommands.h"

#include "common/ErrorMessage.h"
#include "engine/GisError.h"
#include "engine/GisMap.h"
#include "engine/GisRenderer.h"
#include "engine/GisValueForms.h"
#include "engine/GisViewport.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

namespace cli {

bool openProjectMap(gis::GisMap &map, const QString &project, const QString &me, QTextStream &err)
{
    try {
        map.open(project);
    } catch (const gis::GisError &error) {
        // The layer count tells a failed open from a partial one: an error with no layer loaded is
        // final, an error with at least one layer is only a warning.
        if (map.layerCount() == 0) {
            err << me << errorMessage(error) << "\n";
            return false;
        }
        err << me << "some layers could not be read:\n" << errorMessage(error) << "\n";
    }
    return true;
}

bool writeMapPicture(gis::GisMap &map, const gis::GisViewport &view, const QString &output, const QString &me,
                     QTextStream &err)
{
    const QSize size = view.size();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(gis::forms::toQColor(map.backgroundColor()));
    QPainter painter(&image);
    gis::GisRenderRequest request;
    request.extent = view.visibleExtent();
    request.size = size;
    request.pixelsPerInch = view.pixelsPerInch();
    request.hooks = &map.hooks();
    const gis::GisRenderResult result = gis::GisRenderer::draw(painter, map, request);
    // The painter must let go of the image before it is converted and written below.
    painter.end();
    for (const QString &message : result.errors)
        err << me << message << "\n";

    // An opaque map is written without an alpha channel, a PNG with zlib's fastest level: a
    // few per cent larger than the default level at half the time.
    if (gis::forms::toQColor(map.backgroundColor()).alpha() == 255)
        image.convertTo(QImage::Format_RGB32);
    QSaveFile file(output);
    const QByteArray format = QFileInfo(output).suffix().toLower().toLatin1();
    QImageWriter writer(&file, format.isEmpty() ? QByteArray("png") : format);
    if (writer.format() == "png")
        writer.setQuality(80);
    // QSaveFile puts the new file in place only on commit, so a failed write leaves an existing
    // picture as it was.
    if (!file.open(QIODevice::WriteOnly) || !writer.write(image) || !file.commit()) {
        err << me << "cannot write " << output << "\n";
        return false;
    }
    return true;
}

} // namespace cli
