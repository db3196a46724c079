/*
 * Turns paths written in Windows or Unix style into paths on this disk. A path is split into
 * parts, and these are walked one by one from a start folder, matching each against the folder's
 * real entries. resolveInside() first checks the parts by count alone, then takes the same walk as
 * resolve().
 */
#include "common/uPathResolver.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace paths {
namespace {

bool hasDrive(const QString &path)
{
    return path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).isLetter();
}

/// The entry of `folder` named `name`, exactly or else without regard to case.
QString findEntry(const QString &folder, const QString &name)
{
    const QString exact = QDir(folder).filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    // The folder is listed only when the exact name is missing, so a correctly spelt path costs
    // one existence check per part.
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return {};
}

QString resolveParts(QString current, const QStringList &parts)
{
    // Turns false at the first part with no match; later parts are then appended as written,
    // without searching the disk.
    bool found = true;
    for (const QString &part : parts) {
        if (part == QLatin1String(".")) {
            continue;
        }
        if (part == QLatin1String("..")) {
            // Steps up by text alone: "/a/b" becomes "/a", and "/" stays "/".
            current = QFileInfo(current).path();
            continue;
        }
        QString next;
        if (found)
            next = findEntry(current, part);
        if (next.isEmpty()) {
            found = false;
            next = QDir(current).filePath(part);
        }
        current = next;
    }
    return QDir::cleanPath(current);
}

} // namespace

QStringList splitParts(const QString &path)
{
    QString rest = path;
    if (hasDrive(rest))
        rest = rest.mid(2);
    static const QRegularExpression separators(QStringLiteral("[\\\\/]+"));
    return rest.split(separators, Qt::SkipEmptyParts);
}

bool isAbsolute(const QString &path)
{
    return hasDrive(path) || path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\'));
}

QString join(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString resolve(const QString &base, const QString &path)
{
    // splitParts() drops the drive, so "C:\Maps\a.txt" is looked up as "/Maps/a.txt".
    const QString start = isAbsolute(path) ? QStringLiteral("/") : base;
    return resolveParts(start, splitParts(path));
}

std::optional<QString> resolveInside(const QString &root, const QString &relative)
{
    if (isAbsolute(relative))
        return std::nullopt;
    // Depth below `root`, tested after each part because a later name would hide an escape:
    // "a/../b" runs 1, 0, 1 and passes, while "../b" reaches -1 at once although it would end at
    // 0.
    int depth = 0;
    for (const QString &part : splitParts(relative)) {
        if (part == QLatin1String(".."))
            --depth;
        else if (part != QLatin1String("."))
            ++depth;
        if (depth < 0)
            return std::nullopt;
    }
    return resolveParts(root, splitParts(relative));
}

} // namespace paths
