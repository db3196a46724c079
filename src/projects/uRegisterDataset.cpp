/*
 * Turns a chosen folder or archive into one entry of a dataset registry. An archive is first
 * prepared into a folder; from there both take the same path: find the tree file with a project
 * file beside it, load the registry, change it in memory, and write it back whole. Each check that
 * fails returns at once with an outcome and a message, before the registry file is touched. The
 * Projects and Details sections are paired by position, so they have to be changed together.
 */
#include "projects/uRegisterDataset.h"

#include "projects/uArchiveDataset.h"

#include "common/BagIt.h"
#include "common/IniDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace {

/// The project file of dataset `name` in `dir`: NAME.ini, else NAME.ttkgp; empty when neither.
QString projectFileOf(const QDir &dir, const QString &name)
{
    // The order decides which file wins when both exist: ".ini" is tried first. A folder that
    // bears such a name does not count, as isFile() is false for it.
    for (const char *extension : {".ini", ".ttkgp"}) {
        const QString path = dir.filePath(name + QLatin1String(extension));
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

bool writeWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    // QSaveFile does not create missing folders, so they are made first. If that fails, the open
    // below fails and reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // The bytes go to a temporary file that replaces the target only at commit(). A failed open,
    // short write or failed commit therefore leaves the old file in place, and the temporary one
    // is discarded.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

/// Puts "name=root" in Projects (replacing a line of that name) and the description in Details
/// at the same position, as the registry pairs them. Returns the folder of a replaced line.
QString addEntry(IniDocument &ini, const QString &name, const QString &root, const QString &description)
{
    QString replaced;
    const QString projectsSection = QStringLiteral("Projects");
    const QString detailsSection = QStringLiteral("Details");
    const std::vector<IniDocument::Entry> projects = ini.entries(projectsSection);
    // Starts one past the last line, which stands for "not found" and is also the index a newly
    // added line will get.
    std::size_t position = projects.size();
    for (std::size_t k = 0; k < projects.size(); ++k) {
        // The first line that matches in any letter case is rewritten in place and keeps its
        // position, so the Details lines of the other datasets still match. The name takes the new
        // spelling.
        if (projects[k].key.compare(name, Qt::CaseInsensitive) == 0) {
            replaced = projects[k].value;
            ini.setEntry(projects[k].line, name, root);
            position = k;
            break;
        }
    }
    if (position == projects.size())
        ini.addEntry(projectsSection, name, root);
    // Read only after Projects has been changed, since a line added there may shift the line
    // numbers that setEntry() relies on below.
    std::vector<IniDocument::Entry> details = ini.entries(detailsSection);
    // Fills gaps so that the description lands at the right position. With three Projects lines,
    // one Details line and a new dataset, position is 3: Dataset2 and Dataset3 are added with
    // empty text, and the new description follows at index 3.
    while (details.size() < position) {
        ini.addEntry(detailsSection, QStringLiteral("Dataset%1").arg(details.size() + 1), QString());
        details = ini.entries(detailsSection);
    }
    // A Details line already at this position is overwritten, key included, whether it described
    // the replaced dataset or had no Projects line to go with it.
    if (details.size() > position)
        ini.setEntry(details[position].line, name, description);
    else
        ini.addEntry(detailsSection, name, description);
    return replaced;
}

} // namespace

TRegisterResult RegisterDatasetFolder(const QString &chosen, const QString &registryFile, const QString &chosenDescription)
{
    TRegisterResult result;
    QString folder = chosen;
    QString description = chosenDescription;
    QString archive;
    // From here on, an archive is handled as the folder prepared from it; its own path is kept
    // only for the final message. A description given by the caller takes precedence over the
    // archive's.
    if (!chosen.isEmpty() && bagit::isBag(chosen)) {
        const TArchiveDataset prepared = PrepareArchiveDataset(chosen);
        if (!prepared.ok) {
            result.outcome = TRegisterResult::BadArchive;
            result.name = prepared.name;
            result.message = prepared.message + QStringLiteral("\nNothing was registered.");
            return result;
        }
        archive = QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath());
        folder = prepared.folder;
        if (description.isEmpty())
            description = prepared.description;
    }
    const QFileInfo info(folder);
    const QString shown = QDir::toNativeSeparators(folder);
    // The empty path is tested by itself because an empty string names no folder, and it must not
    // end up standing for the current directory.
    if (folder.isEmpty() || !info.isDir()) {
        result.outcome = TRegisterResult::NoTreeFile;
        result.message = QStringLiteral("%1 is not a folder. Choose the folder that holds the dataset's NAME.dat "
                                        "and NAME.ini files.").arg(shown);
        return result;
    }
    const QDir dir(info.absoluteFilePath());
    const QStringList trees = dir.entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
    if (trees.isEmpty()) {
        result.outcome = TRegisterResult::NoTreeFile;
        result.message = QStringLiteral("%1 holds no dataset: its category tree file (NAME.dat) is missing. "
                                        "Choose the folder that holds the dataset's NAME.dat and NAME.ini files.")
                             .arg(shown);
        return result;
    }
    // The dataset is the tree file that has a project file beside it; one named as the folder
    // comes first when several have.
    QString name;
    // The first tree file in name order that has a project file is taken, and a later one replaces
    // it only if named as the folder. In a folder Fen with Alpha and Fen both complete, Alpha is
    // picked first, then Fen.
    for (const QString &tree : trees) {
        const QString stem = QFileInfo(tree).completeBaseName();
        if (projectFileOf(dir, stem).isEmpty())
            continue;
        if (name.isEmpty() || stem.compare(dir.dirName(), Qt::CaseInsensitive) == 0)
            name = stem;
    }
    if (name.isEmpty()) {
        // No tree file has its project file, so the message names the first in name order as the
        // example.
        const QString stem = QFileInfo(trees.first()).completeBaseName();
        result.outcome = TRegisterResult::NoProjectFile;
        result.name = stem;
        result.message = QStringLiteral("%1 holds %2.dat but not its project file %2.ini, so it cannot be opened. "
                                        "Copy the whole dataset folder as it was published.")
                             .arg(shown, stem);
        return result;
    }
    result.name = name;
    // A registry line is split at its first "=", so a name such as "a=b" would be read back as "a"
    // with a wrong folder.
    if (name.contains(QLatin1Char('='))) {
        result.outcome = TRegisterResult::NoProjectFile;
        result.message = QStringLiteral("The dataset name %1 holds \"=\", which the registry cannot keep.").arg(name);
        return result;
    }

    // Starts as an empty document, so a registry file that does not exist yet is created by the
    // write below. One that exists but cannot be loaded ends the call here, so its content is not
    // replaced by a single entry.
    std::optional<IniDocument> ini = IniDocument();
    if (QFileInfo::exists(registryFile)) {
        QString why;
        ini = IniDocument::load(registryFile, IniDocument::RepeatedSections::FirstOnly, &why);
        if (!ini) {
            result.outcome = TRegisterResult::WriteFailed;
            result.message = QStringLiteral("Cannot read the registry file %1: %2").arg(QDir::toNativeSeparators(registryFile), why);
            return result;
        }
    }
    // The registered folder is absolute and ends in "/", whatever form the caller passed.
    const QString root = dir.absolutePath() + QLatin1Char('/');
    // The fallback text names the dataset and its folder, so the entry can still be told apart in
    // a list.
    const QString text = description.isEmpty()
                             ? QStringLiteral("%1 (registered from %2)").arg(name, QDir::toNativeSeparators(dir.absolutePath()))
                             : description;
    const QString replaced = addEntry(*ini, name, root, text);
    result.description = text;
    QString why;
    if (!writeWhole(registryFile, ini->toBytes(), &why)) {
        result.outcome = TRegisterResult::WriteFailed;
        result.message = QStringLiteral("Cannot write the registry file %1: %2").arg(QDir::toNativeSeparators(registryFile), why);
        return result;
    }
    result.outcome = TRegisterResult::Registered;
    result.message = archive.isEmpty()
                         ? QStringLiteral("The dataset %1 in %2 is registered; it is listed when you open a dataset.")
                               .arg(name, QDir::toNativeSeparators(root))
                         : QStringLiteral("The dataset %1 of the archive in %2 is registered (its checksums are verified); "
                                          "it is listed when you open a dataset.").arg(name, archive);
    // Cleaning both paths drops the trailing separator, so "D:/Fen" and "D:/Fen/" count as the
    // same folder, and registering a dataset again from its old place adds no remark about a
    // replacement.
    if (!replaced.isEmpty() && QDir::cleanPath(replaced) != QDir::cleanPath(root))
        result.message += QStringLiteral(" It replaces the dataset of that name registered in %1.")
                              .arg(QDir::toNativeSeparators(replaced));
    return result;
}
