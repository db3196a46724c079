#pragma once

// Which file holds a dataset's attribute database. The program names it NAME.mdb; a dataset
// may hold it as NAME.accdb (Access 2007 and later, read by the same importer) or, opened from
// an open archive, as a table package (datapackage.json, see uTablePackage.h) in that folder.

#include <QString>

namespace data {

/// The file to open for the database the program names `mdbPath`: `mdbPath` itself when it
/// exists; else NAME.accdb beside it (any letter case); else the folder's datapackage.json;
/// else `mdbPath` (whose absence the caller reports).
QString attributeDatabaseFile(const QString &mdbPath);

/// True when `path` names a table package (a ".json" file) rather than an Access file.
bool isTablePackage(const QString &path);

} // namespace data
