#pragma once

// The attribute database as open tables: every table of an SQLite copy (see uMdbImporter.h)
// written as a CSV file with a Table Schema (Frictionless Data), and the copy built again
// from such a package, in place of the Access import.
//
// CSV: UTF-8, RFC 4180 quoting, a header row of the database's field names, CRLF line ends.
// Null is an empty unquoted field, an empty text is "". Numbers are written in full precision
// (the shortest text that reads back to the same double), dates as ISO 8601
// ("2006-02-03T08:00:00"), Yes/No as true/false, binary values in base64.
//
// The package keeps, beside the standard descriptors, what the copy needs to be made again
// exactly: each table's SQL definition and indexes, and the saved queries (their Jet SQL, and
// the view each became), under the property "delvescope".

#include "data/uMdbImporter.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct sqlite3;

namespace data {

/// How the values of a column are written and read back.
enum class PackageColumnKind { Text, Integer, Number, Boolean, DateTime, Binary };

struct PackageColumn {
    QString name;
    QString declaredType; ///< as the copy declares it ("VARCHAR(50)", "DOUBLE", ...)
    PackageColumnKind kind = PackageColumnKind::Text;
};

/// One table of the package.
struct PackageTable {
    QString name;         ///< the table's own name
    QString resourceName; ///< its Data Package name: lower case, unique, [a-z0-9._-]
    QString path;         ///< its CSV file, relative to the package: "tables/NAME.csv"
    QString createSql;    ///< the copy's CREATE TABLE statement
    QStringList indexSql; ///< the copy's CREATE INDEX statements
    std::vector<PackageColumn> columns;
};

/// Every user table of the copy `db`, in the database's order (the program's own tables
/// left out), with a file name each that is safe on every system.
std::vector<PackageTable> packageTables(sqlite3 *db);

/// Writes every row of `table` to the CSV file `path` (made or replaced). `cancelled` is asked
/// every few thousand rows; true stops the write with concurrency::JobCancelled. Returns the
/// rows written; `sha256`, when given, receives the file's SHA-256 (hexadecimal). Throws
/// DataError on failure.
qint64 writeTableCsv(sqlite3 *db, const PackageTable &table, const QString &path,
                     const std::function<bool()> &cancelled = {}, QString *sha256 = nullptr);

/// The Data Package resource of `table`, with its Table Schema (fields and their types,
/// missingValues) and what the copy needs to be made again. Keys are the caller's to add.
QJsonObject tableResource(const PackageTable &table, qint64 rows);

/// The saved queries of the copy: {"views": [{"name", "sql"}], "queries": [{"name", "jetSql",
/// "problem"}]}.
QJsonObject savedQueries(sqlite3 *db);

/// Makes a new SQLite copy at `sqlitePath` (which must not exist) from the Data Package
/// `packagePath` (a datapackage.json written by this program), the same as the Access import
/// would have made. Throws DataError naming the file and line of any value it cannot read.
void importDataPackage(const QString &packagePath, const QString &sqlitePath, const ImportProgress &progress = {});

/// A current copy of the package's tables: the cached one, or one made now (see
/// uMdbCache.h). Throws DataError.
QString ensurePackageCopy(const QString &packagePath, const ImportProgress &progress = {});

/// One CSV record: the fields and whether each was quoted.
struct CsvField {
    QByteArray text;
    bool quoted = false;
};

/// Reads the RFC 4180 records of `bytes` one after another.
class CsvReader {
public:
    explicit CsvReader(QByteArrayView bytes) : m_bytes(bytes) {}
    /// The next record into `fields`; false at the end. Throws DataError on a quote left open.
    bool next(std::vector<CsvField> &fields);
    /// The line the last record started on (1 for the first).
    qint64 line() const { return m_recordLine; }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    qint64 m_line = 1;
    qint64 m_recordLine = 1;
};

/// `text` as a CSV field: quoted when it is empty or holds a comma, quote or line break.
void appendCsvText(QByteArray &out, QByteArrayView text);

} // namespace data
