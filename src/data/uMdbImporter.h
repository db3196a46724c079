#pragma once

// Copies an Access database into a new SQLite file: every user table with its column types,
// NULLs and texts, and every saved SELECT query as a view. This runs inside the helper
// program delvescope-mdb-import (src/data/import), never inside the viewer, because the
// Access reader may crash or loop on a damaged file.
//
// The SQLite copy:
//   - Yes/No columns hold -1 and 0 (as Jet does), declared BOOLEAN;
//   - Byte, Integer and Long Integer columns are TINYINT, SMALLINT and INTEGER;
//   - Single and Double are FLOAT and DOUBLE; Currency is CURRENCY (a number);
//     Decimal is DECIMAL(p,s);
//   - Date/Time is DATETIME, held as the text "yyyy-MM-dd hh:mm:ss" (any year);
//   - Text(n) is VARCHAR(n) and Memo is LONGTEXT, both COLLATE NOCASE so that comparisons
//     ignore case as in Jet;
//   - OLE Object and Binary are LONGBINARY and VARBINARY(n) holding blobs;
//   - Replication ID is GUID holding "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
// The tables are read side by side by several readers, each on a handle of its own, in runs of
// data pages (uMdbChunkedRead.h), and written in the file's order by one writer, which makes a
// table's indexes once its rows are in while the readers go on.
// Tables of 1000 rows or more get an index on each whole-number column holding many different
// values (keys and references), for the joins.
// The table delvescope_import holds key/value facts about the copy (see uMdbCache.h) and
// delvescope_queries lists the saved queries with the reason any of them is not a view.

#include <QString>

#include <functional>

namespace data {

/// Exit codes of the helper program, also returned by importMdbToSqlite().
enum MdbImportExit {
    kImportOk = 0,
    kImportUsage = 2,
    kImportUnreadable = 3,
    kImportNotAccess = 4,
    kImportDamaged = 5,
    kImportWriteFailed = 6,
};

/// Version of the copy's layout; a cached copy of another version is made again.
inline constexpr int kCopyFormatVersion = 2;

/// Progress of the copy: the table being copied and the rows copied from it so far.
using ImportProgress = std::function<void(const QString &table, qint64 rows)>;

/// How the tables are read: by `readers` readers side by side (0: one per core, at most 4),
/// each reading runs of `chunkPages` data pages of a table; 0 pages reads every table whole,
/// as libmdb walks it. The copy holds the same rows in the same order either way.
struct ImportReading {
    int readers = 0;
    int chunkPages = 128;
};

/// Reads the Access file `mdbPath` and writes its copy to `sqlitePath`, which must not
/// exist. Returns one of MdbImportExit, with a message in `message` on failure. The Access
/// file is opened read-only and never modified.
int importMdbToSqlite(const QString &mdbPath, const QString &sqlitePath, const ImportProgress &progress,
                      QString *message, const ImportReading &reading = {});

} // namespace data
