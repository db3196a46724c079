/*
 * Lists the image files the attribute database names for a feature and turns an image file into a
 * small opaque thumbnail. A query is assembled from text pieces, its rows become paths below the
 * dataset folder, and rows whose file is not found are dropped. The SELECT texts and the row
 * reader share one column order, because fields are fetched by position. Listing and decoding are
 * separate steps: entries leave the listing with a null thumbnail, to be filled from their path
 * later.
 */
#include "projects/uImageFiles.h"

#include "common/uPathResolver.h"
#include "data/uAttributeDatabase.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QPainter>

namespace {

constexpr int kThumbnailBox = 200;
constexpr qint64 kWholeFileLimit = 64 * 1024 * 1024; ///< larger files are read piecewise

// The row reader relies on these positions in all four texts: 1 intervention, 2 image number, 3
// description, 4 scale, 5 view from.
const QString kPhotosV1 = QStringLiteral(
    "SELECT SGData.[SG Number], ContextsPhotos.Intervention, ContextsPhotos.[View Number], Photographs.Description, "
    "Photographs.Scale, Photographs.ViewFrom FROM Photographs INNER JOIN (SGData INNER JOIN (ContextData INNER JOIN "
    "ContextsPhotos ON ContextData.[Context Number] = ContextsPhotos.Intervention) ON SGData.[SG Number] = "
    "ContextData.[SG Number]) ON Photographs.[View Number] = ContextsPhotos.[View Number] ");
// The site code must stay at position 6, since it becomes a folder name in the image path.
const QString kPhotos = QStringLiteral(
    "SELECT SGData.[SG Number], ContextsPhotos.Intervention, ContextsPhotos.[View Number], Photographs.Description, "
    "Photographs.Scale, Photographs.ViewFrom, ContextRegister.[Site Code] FROM ContextRegister INNER JOIN (SGData "
    "INNER JOIN (Photographs INNER JOIN (ContextData INNER JOIN ContextsPhotos ON ContextData.[Context Number] = "
    "ContextsPhotos.Intervention) ON Photographs.[View Number] = ContextsPhotos.[View Number]) ON SGData.[SG Number] = "
    "ContextData.[SG Number]) ON ContextRegister.[Context Number] = ContextData.[Context Number] ");
// Drawings have no intervention, description, scale or view here, so constants hold those
// positions. With the intervention fixed at 0, DISTINCT folds a section shared by several contexts
// of the group into one row.
const QString kSectionsV1 = QStringLiteral(
    "SELECT DISTINCT SGData.[SG Number], 0 As Intervention, ContextSections.[Section Number], \"\" AS Description, "
    "\"\" AS Scale, \"\" AS ViewFrom FROM (SGData INNER JOIN ContextData ON SGData.[SG Number] = ContextData.[SG Number]) "
    "INNER JOIN ContextSections ON ContextData.[Context Number] = ContextSections.Intervention ");
// The site code takes part in DISTINCT, so one section number under two site codes gives two rows.
const QString kSections = QStringLiteral(
    "SELECT DISTINCT SGData.[SG Number], 0 AS Intervention, ContextSections.[Section Number], \"\" AS Description, "
    "\"\" AS Scale, \"\" AS ViewFrom, ContextRegister.[Site Code] FROM ContextRegister INNER JOIN (SGData INNER JOIN "
    "(ContextData INNER JOIN ContextSections ON ContextData.[Context Number] = ContextSections.Intervention) ON "
    "SGData.[SG Number] = ContextData.[SG Number]) ON ContextRegister.[Context Number] = ContextData.[Context Number] ");

/// num / den rounded to the nearest integer, halves to the even neighbour (den > 0, num >= 0).
qint64 roundHalfEven(qint64 num, qint64 den)
{
    const qint64 q = num / den;
    // Comparing twice the remainder with the divisor finds the half without fractions: 5/2 has
    // quotient 2 and stays 2, 7/2 has the odd quotient 3 and becomes 4.
    const qint64 twice = 2 * (num % den);
    if (twice > den || (twice == den && q % 2 != 0))
        return q + 1;
    return q;
}

} // namespace

QStringList imageQueryLines(const QString &kind, int version, int feature)
{
    // Any kind other than "Photos" gets the section query.
    const bool photos = kind == imagekinds::Photos;
    const QString &select = version == 1 ? (photos ? kPhotosV1 : kSectionsV1) : (photos ? kPhotos : kSections);
    return {select, QStringLiteral("WHERE (((SGData.[SG Number])="), QString::number(feature),
            photos ? QStringLiteral(")) ORDER BY [ContextsPhotos].[Intervention];")
                   : QStringLiteral(")) ORDER BY ContextSections.[Section Number];")};
}

QString imageNumberText(double number)
{
    QLocale locale = QLocale::system();
    // With grouping left on, 1234 could become "1,234" and miss the file "1234.jpg".
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(number, 'f', QLocale::FloatingPointShortest);
}

std::vector<TFileEntry> listImageFiles(const data::AttributeDatabase &database, int version, const QString &datasetRoot,
                                       const QString &kind, int feature, int *rowCount)
{
    const auto rows = database.openRecordset(imageQueryLines(kind, version, feature).join(QLatin1Char('\n')));
    // Counted before rows are dropped, so a caller can tell a feature without images from one
    // whose files are absent.
    if (rowCount)
        *rowCount = rows->recordCount();
    std::vector<TFileEntry> entries;
    const QString folder = kind + QLatin1Char('\\');
    for (rows->first(); !rows->isEof(); rows->next()) {
        const QVariant number = rows->fieldValue(2);
        // A null number would convert to 0 and look for "0.jpg".
        if (!number.isValid() || number.isNull())
            continue;
        const QString numberText = imageNumberText(number.toDouble());
        QString relative = folder;
        // For number 1234 and site code "ABC" the path is "Photos\ABC\1234.jpg"; version 1 has no
        // site folder and gives "Photos\1234.jpg".
        if (version != 1)
            relative += rows->fieldValue(6).toString() + QLatin1Char('\\');
        relative += numberText + QStringLiteral(".jpg");
        // Site codes come from the database: a path that would lead out of the dataset is no image of it.
        const std::optional<QString> path = paths::resolveInside(datasetRoot, relative);
        if (!path || !QFileInfo::exists(*path))
            continue;
        TFileEntry entry;
        entry.path = *path;
        entry.intervention = int(rows->fieldValue(1).toLongLong());
        entry.feature = feature;
        entry.numberText = numberText;
        entry.description = rows->fieldValue(3).toString();
        entry.scale = rows->fieldValue(4).toString();
        entry.viewFrom = rows->fieldValue(5).toString();
        entries.push_back(std::move(entry));
    }
    return entries;
}

QSize thumbnailSize(QSize size)
{
    const qint64 w = size.width();
    const qint64 h = size.height();
    if (w <= 0 || h <= 0)
        return {};
    if (w <= kThumbnailBox && h <= kThumbnailBox)
        return size;
    // 4000 x 3000 gives 200 x 150. A 10000 x 10 strip would round to a height of 0, so the short
    // side is kept at 1 or more. Squares take the last return and become 200 x 200.
    if (h < w)
        return QSize(kThumbnailBox, int(std::max<qint64>(1, roundHalfEven(h * kThumbnailBox, w))));
    return QSize(int(std::max<qint64>(1, roundHalfEven(w * kThumbnailBox, h))), kThumbnailBox);
}

QImage makeThumbnail(const QString &path)
{
    // Decoded from the whole file read at once: a tenth less work than the decoder's small reads
    // (and, unlike a mapping, safe from a file cut short while it is read).
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes;
    // The buffer refers to `bytes` and the reader to the buffer, so both are declared before the
    // reader and outlive it.
    QBuffer buffer(&bytes);
    QIODevice *source = &file;
    if (file.size() <= kWholeFileLimit) {
        bytes = file.readAll();
        buffer.open(QIODevice::ReadOnly);
        source = &buffer;
    }
    QImageReader reader(source);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isValid()) {
        // The decoder scales before it turns the picture upright: ask for the stored orientation.
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize upright = turned ? stored.transposed() : stored;
        const QSize target = thumbnailSize(upright);
        if (target != upright)
            reader.setScaledSize(turned ? target.transposed() : target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Covers formats that do not tell their size before decoding. The image is upright by now, so
    // no sides are swapped, and nothing happens when the decoder already met the target.
    const QSize target = thumbnailSize(image.size());
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.hasAlphaChannel()) {
        // Transparent parts show the paper white, as on a bitmap without alpha.
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter(&opaque).drawImage(0, 0, image);
        return opaque;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}
