#pragma once

// A look at an Access file's first page before any reader touches it: whether the file is
// there, readable, an Access database at all, complete, and free of a password. Reading
// a few bytes is safe for any file, so the viewer does this itself; the full read of a
// database happens in a separate process (see uMdbImportProcess.h).

#include "data/uDataError.h"

#include <QString>

#include <optional>

namespace data {

/// What the first page of an Access file says.
struct MdbFileFacts {
    int jetVersion = 0;      ///< 0 Jet 3, 1 Jet 4, 2 and above ACE
    int pageSize = 4096;     ///< 2048 for Jet 3, else 4096
    qint64 fileSize = 0;
    bool hasPassword = false;
};

/// Examines the file at `path`. Returns its facts, or the error a user should see:
/// FileMissing, FileUnreadable, NotAccessDatabase, Truncated or PasswordProtected
/// (the last two carry the facts too, as the error is raised only by checkMdbFile()).
/// Never modifies the file.
MdbFileFacts examineMdbFile(const QString &path, std::optional<DataError> *problem);

/// As examineMdbFile(), raising the problem as a DataError.
MdbFileFacts checkMdbFile(const QString &path);

/// The Jet 4 password, if any, stored in the header page `page0` (at least 256 bytes).
/// Exposed for tests; an empty result means no password.
QString jet4PasswordFromHeader(const QByteArray &page0);

/// Writes `password` into a Jet 4 header page (tests use it to make a protected copy).
QByteArray jet4HeaderWithPassword(QByteArray page0, const QString &password);

} // namespace data
