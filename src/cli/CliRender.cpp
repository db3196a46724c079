// delvescope-cli render PROJECT --out FILE.png [--size WxH] [--extent XMIN,YMIN,XMAX,YMAX]
#include "cli/CliCommands.h"

#include "engine/GisError.h"
#include "engine/GisMap.h"
#include "engine/GisViewport.h"
#include "engine/GisRenderer.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

namespace cli {
namespace {

bool parseSize(const QString &text, QSize &size)
{
    const QStringList parts = text.toLower().split(QLatin1Char('x'));
    if (parts.size() != 2)
        return false;
    bool okW = false, okH = false;
    size = QSize(parts[0].toInt(&okW), parts[1].toInt(&okH));
    return okW && okH && size.width() > 0 && size.height() > 0 && size.width() <= 20000 && size.height() <= 20000;
}

bool parseExtent(const QString &text, gis::GisExtent &extent)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok)
            return false;
    }
    extent = {v[0], v[1], v[2], v[3]};
    return !extent.isEmpty() && extent.width() > 0 && extent.height() > 0;
}

} // namespace

int runRender(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString project;
    QString output;
    QSize size(1600, 1000);
    gis::GisExtent extent;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--out") && hasValue) {
            output = args[++i];
        } else if (a == QLatin1String("--size") && hasValue) {
            if (!parseSize(args[++i], size)) {
                err << "delvescope-cli render: the size must be WIDTHxHEIGHT, for example 1920x1080\n";
                return 2;
            }
        } else if (a == QLatin1String("--extent") && hasValue) {
            if (!parseExtent(args[++i], extent)) {
                err << "delvescope-cli render: the extent must be XMIN,YMIN,XMAX,YMAX with XMIN < XMAX and YMIN < YMAX\n";
                return 2;
            }
        } else if (project.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            project = a;
        } else {
            err << "delvescope-cli render: unexpected argument '" << a << "'\n";
            return 2;
        }
    }
    if (project.isEmpty() || output.isEmpty()) {
        err << "Usage: delvescope-cli render PROJECT --out FILE.png [--size WxH] [--extent XMIN,YMIN,XMAX,YMAX]\n";
        return 2;
    }

    gis::GisMap map;
    try {
        map.open(project);
    } catch (const gis::GisError &error) {
        if (map.layerCount() == 0) {
            err << "delvescope-cli render: " << errorMessage(error) << "\n";
            return 1;
        }
        err << "delvescope-cli render: some layers could not be read:\n" << errorMessage(error) << "\n";
    }
    // What the project shows first, or the whole map; or the extent asked for.
    gis::GisViewport view;
    view.setSize(size);
    view.showWhole(map.extent());
    view.setVisibleExtent(map.initialExtent());
    if (!extent.isEmpty())
        view.setVisibleExtent(extent);

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(gis::forms::toQColor(map.backgroundColor()));
    QPainter painter(&image);
    gis::GisRenderRequest request;
    request.extent = view.visibleExtent();
    request.size = size;
    request.pixelsPerInch = view.pixelsPerInch();
    const gis::GisRenderResult result = gis::GisRenderer::draw(painter, map, request);
    painter.end();
    for (const QString &message : result.errors)
        err << "delvescope-cli render: " << message << "\n";

    // An opaque map is written without an alpha channel, a PNG with zlib's fastest level: a
    // few per cent larger than the default level at half the time.
    if (gis::forms::toQColor(map.backgroundColor()).alpha() == 255)
        image.convertTo(QImage::Format_RGB32);
    QSaveFile file(output);
    const QByteArray format = QFileInfo(output).suffix().toLower().toLatin1();
    QImageWriter writer(&file, format.isEmpty() ? QByteArray("png") : format);
    if (writer.format() == "png")
        writer.setQuality(80);
    if (!file.open(QIODevice::WriteOnly) || !writer.write(image) || !file.commit()) {
        err << "delvescope-cli render: cannot write " << output << "\n";
        return 1;
    }
    out << "Wrote " << output << " (" << size.width() << "x" << size.height() << ")\n";
    return 0;
}

} // namespace cli
