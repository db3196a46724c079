#pragma once

// Reads databases back with mdbtools, independently of the writer: libmdb for tables (with
// NULLs told apart from empty values and fixed-size values as their stored bytes) and the
// mdb-* command-line tools.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace mdbtest {

struct ReadColumn {
    QString name;
    int type = 0;   ///< libmdb's column type (MDB_TEXT, ...)
    int size = 0;   ///< libmdb's column size in bytes
};

struct ReadCell {
    bool isNull = true;
    QString text;     ///< as libmdb binds it (UTF-8 decoded)
    QByteArray raw;   ///< fixed-size columns: the stored bytes
};

struct ReadTable {
    bool found = false;
    std::vector<ReadColumn> columns;
    std::vector<std::vector<ReadCell>> rows;
};

/// Every row of `table` in `path`, in stored order. `found` is false when libmdb cannot
/// open the file or find the table.
ReadTable readTable(const QString &path, const QString &table);

/// Names of the catalog entries of `path` of the given libmdb object type (MDB_TABLE, ...),
/// system tables included.
QStringList catalogNames(const QString &path, int objectType);

struct ToolResult {
    int exitCode = -1;
    QString out;
    QString err;
};

/// Runs an mdbtools program (mdb-tables, mdb-export, ...) with `arguments`.
ToolResult runTool(const QString &program, const QStringList &arguments);

/// Decodes a stored Date/Time (8 bytes) as days since 1899-12-30, time of day in the fraction.
QString jetDateText(const QByteArray &raw);

} // namespace mdbtest
