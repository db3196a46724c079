#pragma once

// Layer paths of a project file in the form the map engine expects. A run is a maximal
// sequence of separators ("\" or "/"). A path is in engine form when its longest run has
// length 0, or length 2 with no run of length 1, or length 3 or more; otherwise its engine
// form is the same text with every backslash doubled (forward slashes unchanged).

#include <QByteArray>
#include <QString>

/// True when `path` is in engine form (see above).
bool PathIsEngineForm(const QString &path);
bool PathIsEngineForm(const QByteArray &path);

/// `path` with every backslash doubled.
QString DoubleBackslashes(const QString &path);
QByteArray DoubleBackslashes(const QByteArray &path);

/// What FixProjectPaths did.
struct TFixPathsResult {
    int Rewritten = 0;  ///< number of Path keys rewritten
    bool Written = false; ///< the file was replaced
    QString Error;      ///< empty unless the file could not be read or written
};

/// Rewrites into engine form the `Path` key of every section of the project file `file`
/// whose value is not in engine form. A rewritten key moves to the end of its section;
/// every other line keeps its bytes. The new file is written beside the old one and then
/// renamed over it, so an interrupted run never leaves a half-written file. A missing file,
/// or one with nothing to change, is not written at all.
TFixPathsResult FixProjectPaths(const QString &file);
