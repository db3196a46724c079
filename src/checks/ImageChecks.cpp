// The checks of the photographs and section drawings: files the database lists but the
// image folders lack, files there that no record lists, and files that cannot be decoded.
#include "checks/CheckRun.h"

#include "common/uPathResolver.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace checks {
namespace {

const QString kPhotos = QStringLiteral("Photos");
const QString kSections = QStringLiteral("Sections");
constexpr int kHeaderBlock = 256; ///< image headers read between two looks at Cancel

/// An image number as its file is named: the shortest decimal text, a fraction written with
/// the system's decimal separator (as the image windows name them).
QString imageNumberText(double number)
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(number, 'f', QLocale::FloatingPointShortest);
}

bool isImageFile(const QString &path)
{
    static const QStringList suffixes = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("tif"),
                                         QStringLiteral("tiff"), QStringLiteral("bmp"), QStringLiteral("gif")};
    return suffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

/// True when the file's header reads as a picture (the picture itself is not decoded).
bool headerReads(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.canRead() && reader.size().isValid();
}

} // namespace

void CheckRun::checkImages()
{
    const QString root = QDir::cleanPath(m_source.root);
    QSet<QString> listed;
    const auto expect = [&](const std::vector<ListedImage> &images, const QString &folder, const QString &kind, const QString &what) {
        QSet<QString> told;
        for (const ListedImage &image : images) {
            QString relative = folder + QLatin1Char('/');
            if (m_version != 1)
                relative += image.siteCode + QLatin1Char('/');
            relative += imageNumberText(image.number) + QStringLiteral(".jpg");
            const std::optional<QString> path = paths::resolveInside(m_source.root, relative);
            if (path && QFileInfo(*path).isFile()) {
                listed.insert(QDir::cleanPath(*path));
                continue;
            }
            if (told.contains(relative))
                continue;
            told.insert(relative);
            // Filed as the other layout files it, the image windows do not find it either.
            const QString other = m_version != 1 ? folder + QLatin1Char('/') + imageNumberText(image.number) + QStringLiteral(".jpg")
                                                 : QString();
            const std::optional<QString> misfiled = other.isEmpty() ? std::nullopt : paths::resolveInside(m_source.root, other);
            QString detail = QStringLiteral("%1 is missing").arg(QDir::toNativeSeparators(relative));
            if (misfiled && QFileInfo(*misfiled).isFile()) {
                listed.insert(QDir::cleanPath(*misfiled)); // told here, not again as a file no record lists
                detail += QStringLiteral(" (%1 is there, filed by number alone rather than under its site code)").arg(QDir::toNativeSeparators(other));
            }
            report(kind, QStringLiteral("%1 %2").arg(what, imageNumberText(image.number)), detail,
                   image.intervention ? Target::LocateIntervention : Target::None, image.intervention);
        }
    };
    if (m_photosRead)
        expect(m_photos, kPhotos, kinds::PhotographFileMissing, QStringLiteral("Photograph"));
    if (m_sectionsRead)
        expect(m_sections, kSections, kinds::SectionFileMissing, QStringLiteral("Section drawing"));
    flush();
    throwIfCancelled();

    // Every image file of the image folders, in name order.
    QStringList files;
    for (const QString &folder : {kPhotos, kSections}) {
        const std::optional<QString> path = paths::resolveInside(m_source.root, folder);
        if (!path || !QFileInfo(*path).isDir())
            continue;
        QDirIterator it(*path, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = QDir::cleanPath(it.next());
            if (isImageFile(file))
                files << file;
        }
    }
    files.sort();
    const auto relativeOf = [&root](const QString &file) { return QDir::toNativeSeparators(QDir(root).relativeFilePath(file)); };
    // Files the database lists are left out only when both of the checks it needs were made.
    if (m_photosRead && m_sectionsRead) {
        for (const QString &file : files) {
            if (!listed.contains(file))
                report(kinds::ImageFileUnlisted, QStringLiteral("File %1").arg(relativeOf(file)),
                       QStringLiteral("no photograph or section drawing names it"));
        }
    }
    flush();

    // Headers only, side by side; Cancel is looked at between blocks.
    for (qsizetype from = 0; from < files.size(); from += kHeaderBlock) {
        throwIfCancelled();
        const QStringList block = files.mid(from, kHeaderBlock);
        const QList<bool> readable = QtConcurrent::blockingMapped(block, headerReads);
        for (qsizetype i = 0; i < block.size(); ++i) {
            if (!readable[i])
                report(kinds::ImageFileUndecodable, QStringLiteral("File %1").arg(relativeOf(block[i])),
                       QStringLiteral("it is damaged or no picture"));
        }
        if (m_hooks.progress)
            m_hooks.progress(QStringLiteral("Checking the images (%1 of %2)").arg(std::min(from + kHeaderBlock, files.size())).arg(files.size()),
                             m_step - 1, kSteps);
    }
}

} // namespace checks
