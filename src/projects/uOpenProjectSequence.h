#pragma once

#include <QString>
#include <QStringList>

/// Reads the registry of installed datasets ("plotwright.ini") from every place it may be,
/// keeps the entries whose dataset is present and not the open one, and pairs each with
/// its description.
///
/// Places, read in this order and their lines appended in this order:
///  1. the system configuration folder (platform::WindowsFolder);
///  2. the program's folder, only when step 1 gave no Projects line;
///  3. "QuarnbyArchaeology" in the per-user application data folder;
///  4. "QuarnbyArchaeology" in the all-users application data folder.
/// A file that does not exist or cannot be read is skipped.
///
/// Each file adds every key line of its `Projects` section ("name=folder") and of its
/// `Details` section ("key=description") in file order; the Details line at position k
/// describes the Projects line at position k, counting across files. Every key line counts,
/// a repeated key included; lines without "=" are not keys.
class TOpenProjectSequence {
public:
    /// Reads the registries, filters and pairs. Fills `names` and `descriptions` (clearing
    /// them first): names[i] is the name of the i-th valid entry in sorted order,
    /// descriptions[i] its description. `currentProject` is the name of the open dataset
    /// (empty if none); `exeName` the program file's full path (its folder is place 2; when
    /// empty, the running program's folder).
    TOpenProjectSequence(QStringList &names, const QString &currentProject, const QString &exeName,
                         QStringList &descriptions);

    /// The folder of the first valid entry whose name equals `projectName` without regard
    /// to case, as the registry gives it; empty when there is none.
    QString ProjectPath(const QString &projectName) const;

    /// 1 when a project was open when the object was made, else 0.
    int HasCurrent() const { return FHasCurrent; }
    /// True when the system configuration folder holds a registry file.
    bool FoundInWindowsDir() const { return FFoundInWindowsDir; }

    /// The valid "name=folder" lines, sorted without regard to case, duplicates dropped.
    const QStringList &ValidProjects() const { return FValidProjects; }
    /// The Details line paired with each valid line.
    const QStringList &ValidDetails() const { return FValidDetails; }
    /// Every Projects and Details line read.
    const QStringList &Projects() const { return FProjects; }
    const QStringList &Details() const { return FDetails; }
    /// The registry files read, in order.
    const QStringList &FilesRead() const { return m_filesRead; }

private:
    void ReadWindowsDirRegistry();
    void ReadProgramDirRegistry();
    void ReadUserRegistry();
    void ReadCommonRegistry();
    /// Appends the lines of the registry file `folder`/plotwright.ini; true when it exists.
    bool ReadRegistry(const QString &folder);
    /// The dataset's tree file exists and it is not the open project.
    bool IsInstalled(const QString &name, const QString &folder) const;
    void AddValid(const QString &line);

    QStringList FValidProjects;
    QStringList FValidDetails;
    QStringList FProjects;
    QStringList FDetails;
    QString FCurrentProject;
    int FHasCurrent = 0;
    bool FFoundInWindowsDir = false;
    QString FExeName;
    QStringList m_filesRead;
};
