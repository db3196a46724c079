/*
 * Picks a path by probing the file system afresh on each call. No file is opened and no failure is
 * signalled: a path that cannot be resolved comes back unchanged.
 */
#include "data/uDatabaseFile.h"

#include <QDir>
#include <QFileInfo>

namespace data {

QString attributeDatabaseFile(const QString &mdbPath)
{
    const QFileInfo info(mdbPath);
    if (info.exists())
        return mdbPath;
    const QDir folder = info.absoluteDir();
    if (!folder.exists())
        return mdbPath;
    // completeBaseName() drops only the last suffix, so "a.b.mdb" leads to "a.b.accdb".
    const QString accdb = info.completeBaseName() + QStringLiteral(".accdb");
    for (const QString &name : folder.entryList(QDir::Files)) {
        if (name.compare(accdb, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    }
    const QString package = folder.filePath(QStringLiteral("datapackage.json"));
    if (QFileInfo(package).isFile())
        return package;
    return mdbPath;
}

bool isTablePackage(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0;
}

} // namespace data
