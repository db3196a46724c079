/*
 * Turns a verified archive folder into a dataset folder in the cache that the program can open
 * like any other. The archive is checked first, then its package gives the dataset's name, and the
 * project file is rewritten in memory so that its layers point into the archive. The rewritten
 * file and links to the archive's data go into a ".new" folder, which is renamed into place once
 * complete. The archive must therefore stay where it is while the dataset is used.
 */
#include "projects/uArchiveDataset.h"

#include "common/BagIt.h"
#include "common/IniDocument.h"
#include "common/uPlatformFolders.h"
#include "data/uTablePackage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

/// The rows of the archive's table of layers: section, name, kind, file, layer, config.
std::vector<std::vector<QString>> layerRows(const QString &path, QString *message)
{
    // Failure is told through the message alone: an empty list also comes from a table that has
    // only a header, so the caller has to test the message.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *message = QStringLiteral("The archive's table of layers %1 cannot be read.").arg(shown(path));
        return {};
    }
    const QByteArray bytes = file.readAll();
    data::CsvReader reader(bytes);
    std::vector<data::CsvField> fields;
    std::vector<std::vector<QString>> rows;
    try {
        reader.next(fields); // the header
        while (reader.next(fields)) {
            std::vector<QString> row;
            for (const data::CsvField &f : fields)
                row.push_back(QString::fromUtf8(f.text));
            // Rows with any other number of fields are dropped; PrepareArchiveDataset() relies on
            // this when it reads row[0] to row[5] without a test.
            if (row.size() == 6)
                rows.push_back(row);
        }
    } catch (const std::exception &) {
        *message = QStringLiteral("The archive's table of layers %1 is damaged.").arg(shown(path));
        return {};
    }
    return rows;
}

// A missing target counts as success, so an archive without photos, for example, simply gets no
// Photos link.
bool link(const QString &target, const QString &linkPath)
{
    return !QFileInfo::exists(target) || QFile::link(target, linkPath);
}

} // namespace

TArchiveDataset PrepareArchiveDataset(const QString &bagFolder)
{
    TArchiveDataset result;
    const QString bag = QFileInfo(bagFolder).absoluteFilePath();
    // Nothing else in the archive is read until this check has passed.
    const bagit::Check check = bagit::verify(bag);
    if (!check.ok) {
        result.message = QStringLiteral("The archive in %1 cannot be opened.\n%2").arg(shown(bag), check.message);
        return result;
    }
    const QDir data(QDir(bag).filePath(QStringLiteral("data")));
    QFile packageFile(data.filePath(QStringLiteral("datapackage.json")));
    // A package file that cannot be opened or parsed gives an empty object, hence an empty name,
    // and is caught by the test below.
    const QJsonObject package = packageFile.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(packageFile.readAll()).object()
                                                                       : QJsonObject();
    result.name = package.value(QStringLiteral("delvescope")).toObject().value(QStringLiteral("dataset")).toString();
    if (result.name.isEmpty() || !QFileInfo(data.filePath(QStringLiteral("gis/styles/%1.ini").arg(result.name))).isFile()) {
        result.message = QStringLiteral("The archive in %1 was not written by this program: its data/datapackage.json names "
                                        "no dataset, or its project file is missing.").arg(shown(bag));
        return result;
    }
    result.description = package.value(QStringLiteral("description")).toString();
    if (result.description.isEmpty())
        result.description = QStringLiteral("%1 (opened from the archive in %2)").arg(result.name, shown(bag));

    QString why;
    std::optional<IniDocument> project = IniDocument::load(data.filePath(QStringLiteral("gis/styles/%1.ini").arg(result.name)),
                                                           IniDocument::RepeatedSections::FirstOnly, &why);
    if (!project) {
        result.message = QStringLiteral("The archive's project file cannot be read: %1").arg(why);
        return result;
    }
    const auto rows = layerRows(data.filePath(QStringLiteral("gis/layers.csv")), &result.message);
    // The message has been empty up to here, so any text in it comes from layerRows().
    if (!result.message.isEmpty())
        return result;
    const QString gis = data.filePath(QStringLiteral("gis")) + QLatin1Char('/');
    for (const auto &row : rows) {
        const QString &section = row[0];
        // File "sites.gpkg" with layer "pits" becomes the archive's data/gis/ path followed by
        // "sites.gpkg|pits"; without a layer name the path ends at the file.
        QString path = gis + row[3];
        if (!row[4].isEmpty())
            path += QLatin1Char('|') + row[4];
        project->setValue(section, QStringLiteral("Path"), path);
        if (!row[5].isEmpty())
            project->setValue(section, QStringLiteral("Config"), gis + row[5]);
    }

    // The folder is laid out anew beside its place, then takes it.
    const QString key = QString::fromLatin1(QCryptographicHash::hash(bag.toUtf8(), QCryptographicHash::Sha1).toHex());
    const QString home = QDir(platform::CacheFolder()).filePath(QStringLiteral("archives/") + key);
    const QString fresh = home + QStringLiteral(".new");
    // Clears what an interrupted run may have left, which would otherwise mix with the new files.
    QDir(fresh).removeRecursively();
    const QString folder = QDir(fresh).filePath(result.name);
    // Removes the unfinished folder and leaves ok unset. An earlier dataset folder is untouched as
    // long as the failure comes before it is removed below.
    const auto fail = [&](const QString &what) {
        QDir(fresh).removeRecursively();
        result.message = QStringLiteral("The dataset folder for the archive cannot be made in %1: %2").arg(shown(home), what);
        return result;
    };
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("the folder cannot be made"));
    QFile projectOut(QDir(folder).filePath(result.name + QStringLiteral(".ini")));
    const QByteArray bytes = project->toBytes();
    // The flush brings buffered write errors to light here, where they can still be reported.
    if (!projectOut.open(QIODevice::WriteOnly) || projectOut.write(bytes) != bytes.size() || !projectOut.flush())
        return fail(projectOut.errorString());
    projectOut.close();
    // The first link that fails stops the chain. AttributeData leads to the archive's whole data
    // folder, the others to single parts of it.
    const bool linked = link(data.filePath(QStringLiteral("gis/styles/%1.dat").arg(result.name)),
                             QDir(folder).filePath(result.name + QStringLiteral(".dat")))
                        && link(data.absolutePath(), QDir(folder).filePath(QStringLiteral("AttributeData")))
                        && link(data.filePath(QStringLiteral("images/Photos")), QDir(folder).filePath(QStringLiteral("Photos")))
                        && link(data.filePath(QStringLiteral("images/Sections")), QDir(folder).filePath(QStringLiteral("Sections")))
                        && link(data.filePath(QStringLiteral("gis/spatialdata")), QDir(folder).filePath(QStringLiteral("spatialdata")));
    if (!linked)
        return fail(QStringLiteral("the links to the archive's files cannot be made"));
    // The old folder has to go first, as a rename does not replace an existing one. Removal takes
    // away the links themselves and does not follow them into the archive.
    QDir(home).removeRecursively();
    if (!QDir().rename(fresh, home))
        return fail(QStringLiteral("the folder cannot be moved into place"));
    // The path is built from the final place, since the ".new" folder no longer exists after the
    // rename.
    result.folder = QDir(home).filePath(result.name) + QLatin1Char('/');
    result.ok = true;
    return result;
}
