#pragma once

// Paths as datasets publish them: written on Windows with backslashes (single, doubled or in
// longer runs), in a letter case that may differ from the files on disk.

#include <QString>
#include <QStringList>

#include <optional>

namespace paths {

/// The parts of a path written with either separator; a run of separators counts as one,
/// and a drive prefix such as "C:" is dropped.
QStringList splitParts(const QString &path);

/// True when the path is absolute in either convention (a leading separator or a drive).
bool isAbsolute(const QString &path);

/// `folder` and `name` joined with this platform's separator (a separator that ends `folder`
/// is not doubled).
QString join(const QString &folder, const QString &name);

/// The file that `path` names, relative to `base` unless absolute. Each part is taken as
/// written when it exists, else the first entry of its folder with the same name without
/// regard to case. When a part exists in neither form the result is the path as written
/// (with this platform's separators), so that callers report the name the user knows.
QString resolve(const QString &base, const QString &path);

/// As resolve(), for a path that must stay inside `root`: an absolute path, or one whose
/// ".." parts lead out of `root`, gives no result.
std::optional<QString> resolveInside(const QString &root, const QString &relative);

} // namespace paths
