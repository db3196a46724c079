#pragma once

// The per-user cache of SQLite copies of Access databases. A copy lives in
// CacheFolder()/mdb/, named after the database's absolute path; it is current while its
// recorded size and modification time match the database file and its layout version
// matches this program. A stale, incomplete or damaged copy is made again.
//
// Copies are made by the helper program delvescope-mdb-import in a process of its own
// (found beside this program, or at $DELVESCOPE_MDB_IMPORT), written under a temporary name
// and renamed into place when complete, so that no reader ever sees half a copy.

#include "data/uMdbImporter.h"

#include <QString>

namespace data {

/// The file the copy of the database at `mdbPath` is (or would be) cached in.
QString cachedCopyPath(const QString &mdbPath);

/// Whether `copyPath` holds a complete, undamaged copy of the database at `mdbPath` as the
/// file is now.
bool isCachedCopyCurrent(const QString &copyPath, const QString &mdbPath);

/// The path of the helper program that reads Access files.
QString mdbImportProgram();

/// Runs the helper program to copy `mdbPath` into `destinationPath` (which must not exist).
/// Throws DataError: Damaged when the helper fails, crashes, or stops reporting progress
/// for stallTimeoutMs; Truncated when it reads past the end of the file; ImporterMissing,
/// NotAccessDatabase, FileUnreadable, CacheUnwritable as they apply.
void runMdbImport(const QString &mdbPath, const QString &destinationPath, const ImportProgress &progress = {},
                  int stallTimeoutMs = 60000);

/// A current copy of the database at `mdbPath`: the cached one, or a new one made now.
/// Checks the file first (see uMdbFileCheck.h) and throws its DataError, or those of
/// runMdbImport(). Never modifies the database file.
QString ensureCachedCopy(const QString &mdbPath, const ImportProgress &progress = {}, int stallTimeoutMs = 60000);

} // namespace data
