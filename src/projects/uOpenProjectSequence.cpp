/*
 * Collects the registry lines of several folders and reduces them to the datasets that can be
 * opened. The constructor does all the work: the four Read methods append to FProjects and
 * FDetails, IsInstalled filters, AddValid sorts, and each remaining line is then matched with its
 * description by its position in FProjects. The order of the reads matters, because those
 * positions count across files. Afterwards the object only answers questions.
 */
#include "projects/uOpenProjectSequence.h"

#include "common/uPathResolver.h"
#include "common/uPlatformFolders.h"
#include "common/IniDocument.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString kProjectsSection = QStringLiteral("Projects");
const QString kDetailsSection = QStringLiteral("Details");

// A line without "=" is returned whole.
QString namePart(const QString &line)
{
    return line.section(QLatin1Char('='), 0, 0);
}

// Splits at the first "=" only, so "key=a=b" gives "a=b".
QString valuePart(const QString &line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return equals < 0 ? QString() : line.mid(equals + 1);
}

bool lessIgnoringCase(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

} // namespace

TOpenProjectSequence::TOpenProjectSequence(QStringList &names, const QString &currentProject, const QString &exeName,
                                           QStringList &descriptions)
    : FCurrentProject(currentProject), FHasCurrent(currentProject.isEmpty() ? 0 : 1), FExeName(exeName)
{
    ReadWindowsDirRegistry();
    ReadProgramDirRegistry();
    ReadUserRegistry();
    ReadCommonRegistry();

    for (const QString &line : std::as_const(FProjects)) {
        if (IsInstalled(namePart(line), valuePart(line)))
            AddValid(line);
    }
    // Sorting has moved the lines, so the original position is looked up again. If FProjects holds
    // Wold and then Fen, Fen comes first here but is found at position 1 and takes FDetails[1]. A
    // position past the end of FDetails gives an empty description.
    for (const QString &line : std::as_const(FValidProjects)) {
        qsizetype position = 0;
        while (position < FProjects.size() && FProjects[position].compare(line, Qt::CaseInsensitive) != 0)
            ++position;
        FValidDetails << (position < FDetails.size() ? FDetails[position] : QString());
    }

    names.clear();
    for (const QString &line : std::as_const(FValidProjects))
        names << namePart(line);
    descriptions.clear();
    for (const QString &line : std::as_const(FValidDetails))
        descriptions << valuePart(line);
}

QString TOpenProjectSequence::ProjectPath(const QString &projectName) const
{
    for (const QString &line : FValidProjects) {
        if (namePart(line).compare(projectName, Qt::CaseInsensitive) == 0)
            return valuePart(line);
    }
    return {};
}

void TOpenProjectSequence::ReadWindowsDirRegistry()
{
    FFoundInWindowsDir = ReadRegistry(platform::WindowsFolder());
}

void TOpenProjectSequence::ReadProgramDirRegistry()
{
    // Looks at what the system folder gave, so this has to run straight after
    // ReadWindowsDirRegistry and before the other two.
    if (!FProjects.isEmpty())
        return;
    ReadRegistry(FExeName.isEmpty() ? platform::ProgramFolder() : QFileInfo(FExeName).absolutePath());
}

void TOpenProjectSequence::ReadUserRegistry()
{
    ReadRegistry(paths::join(platform::LocalAppDataFolder(), QString::fromLatin1(platform::kPublisherFolder)));
}

void TOpenProjectSequence::ReadCommonRegistry()
{
    const QString publisher = QString::fromLatin1(platform::kPublisherFolder);
    const QString base =
        platform::CommonAppDataFolder(paths::join(publisher, QString::fromLatin1(platform::kRegistryFileName)));
    ReadRegistry(paths::join(base, publisher));
}

bool TOpenProjectSequence::ReadRegistry(const QString &folder)
{
    // The name as written, else the same name in another letter case.
    const QString file = paths::resolve(folder, QString::fromLatin1(platform::kRegistryFileName));
    if (!QFileInfo(file).isFile())
        return false;
    // Noted before loading: a file that exists but cannot be loaded is listed too, and the result
    // is still true.
    m_filesRead << file;
    const std::optional<IniDocument> ini = IniDocument::load(file);
    if (!ini)
        return true;
    for (const IniDocument::Entry &entry : ini->entries(kProjectsSection))
        FProjects << entry.key + QLatin1Char('=') + entry.value;
    // Both lists simply grow, so a file needs as many Details as Projects lines to keep the files
    // read after it in step.
    for (const IniDocument::Entry &entry : ini->entries(kDetailsSection))
        FDetails << entry.key + QLatin1Char('=') + entry.value;
    return true;
}

bool TOpenProjectSequence::IsInstalled(const QString &name, const QString &folder) const
{
    // A project name is a file stem: one that holds a separator would name a file
    // elsewhere, so it is no installed dataset.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    // The open dataset is not offered again; callers count it through HasCurrent.
    if (name == FCurrentProject)
        return false;
    QString root = folder;
    if (!root.endsWith(QLatin1Char('/')) && !root.endsWith(QLatin1Char('\\')))
        root += QLatin1Char('/');
    // The tree file alone decides; whether a project file is there shows only on opening.
    return QFileInfo(paths::resolve(QString(), root + name + QStringLiteral(".dat"))).isFile();
}

void TOpenProjectSequence::AddValid(const QString &line)
{
    // The binary search needs the list sorted by this same comparison, and inserting at the place
    // found keeps it so. Whole lines are compared, so one name with two folders makes two entries,
    // while of equal lines the first spelling stays.
    const auto at = std::lower_bound(FValidProjects.begin(), FValidProjects.end(), line, lessIgnoringCase);
    if (at != FValidProjects.end() && at->compare(line, Qt::CaseInsensitive) == 0)
        return;
    FValidProjects.insert(at, line);
}
