#pragma once

// Owners of SQLite handles: every connection and prepared statement of the data layer is held
// by one of these from the moment SQLite hands it out, so that it is closed or finalized on
// every path, an exception included.
//
//   sqlite3 *raw = nullptr;
//   const int rc = sqlite3_open_v2(path, &raw, flags, nullptr);
//   SqliteDatabase db(raw);            // owned even when rc reports a failure
//   SqliteStatement stmt = prepareStatement(db.get(), "SELECT ...");

#include <sqlite3.h>

#include <QByteArrayView>

#include <memory>

namespace data {

struct SqliteCloser {
    void operator()(sqlite3 *db) const noexcept { sqlite3_close(db); }
};

struct SqliteFinalizer {
    void operator()(sqlite3_stmt *statement) const noexcept { sqlite3_finalize(statement); }
};

/// An SQLite connection, closed with its owner.
using SqliteDatabase = std::unique_ptr<sqlite3, SqliteCloser>;
/// A prepared statement, finalized with its owner (before its connection is closed).
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;

/// Prepares the first statement of `sql` (UTF-8); null when it cannot be prepared (the
/// reason is then sqlite3_errmsg(db)) or the text holds no statement.
inline SqliteStatement prepareStatement(sqlite3 *db, QByteArrayView sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return SqliteStatement(statement);
}

} // namespace data
