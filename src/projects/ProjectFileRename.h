#pragma once

// While a dataset is open its project file carries the open extension (NAME.ttkgp instead of
// NAME.ini). A ProjectFileRename holds that state: made once the file is renamed (or was found
// renamed), it gives the file its installed name back when it ends, on every path out of the
// session: closing, opening another dataset, a failed open, an exception, the program's end.
// A crash report calls renameBackAfterCrash(), which uses only what a signal handler may.

#include <QString>

class ProjectFileRename {
public:
    ProjectFileRename() = default;
    /// Takes charge of `openFile` (a ".ttkgp" file that exists); its installed name is the same
    /// with ".ini".
    explicit ProjectFileRename(const QString &openFile);
    ~ProjectFileRename();
    ProjectFileRename(ProjectFileRename &&other) noexcept;
    ProjectFileRename &operator=(ProjectFileRename &&other) noexcept;
    ProjectFileRename(const ProjectFileRename &) = delete;
    ProjectFileRename &operator=(const ProjectFileRename &) = delete;

    /// The open file ("" when none is held).
    const QString &openFile() const { return m_openFile; }
    /// Its installed name.
    static QString installedName(const QString &openFile);
    /// Renames the file back now (when its installed name is free) and holds nothing more.
    void renameBack();

    /// Renames back the file held, if any, with async-signal-safe calls only.
    static void renameBackAfterCrash();

private:
    QString m_openFile;
};
