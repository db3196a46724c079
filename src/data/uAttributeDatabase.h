#pragma once

// The attribute database of a dataset, opened read-only: an Access file copied into SQLite
// (see uMdbCache.h) and queried with the program's Jet SQL texts (see uJetSql.h).
//
//   AttributeDatabase db;
//   db.open(connectionString);                    // throws DataError
//   QueryParameters p; p.set("aFeature", 1234);
//   auto rs = db.openRecordset(sqlText, p);       // throws DataError

#include "data/uDataError.h"
#include "data/uMdbImporter.h"
#include "data/uRecordset.h"
#include "data/SqliteHandles.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace data {

/// Values of a query's parameters, always whole numbers: by name (":aFeature" is
/// "aFeature", any case) or by position (0 for the first parameter in the text).
/// A name wins over a position for the same parameter.
class QueryParameters {
public:
    void set(const QString &name, qint64 value) { m_byName.insert(name.toLower(), value); }
    void set(int position, qint64 value) { m_byPosition.insert(position, value); }
    void clear()
    {
        m_byName.clear();
        m_byPosition.clear();
    }
    std::optional<qint64> value(const QString &name, int position) const;

private:
    QHash<QString, qint64> m_byName;
    QHash<int, qint64> m_byPosition;
};

class AttributeDatabase {
public:
    AttributeDatabase();
    ~AttributeDatabase();
    AttributeDatabase(const AttributeDatabase &) = delete;
    AttributeDatabase &operator=(const AttributeDatabase &) = delete;

    /// Opens the database named by the Data Source of an OLE DB connection string (a path
    /// that may use backslashes and differ in letter case from the disk). Closes the
    /// current database first. Throws DataError: BadConnectionString, and those of
    /// ensureCachedCopy() (missing, unreadable, not Access, password, truncated, damaged).
    void open(const QString &connectionString, const ImportProgress &progress = {});
    /// Opens the Access file at `mdbPath` (through its cached SQLite copy).
    void openFile(const QString &mdbPath, const ImportProgress &progress = {});
    /// The Access file the Data Source of an OLE DB connection string names (as open() reads
    /// it). Throws DataError (BadConnectionString) when it names none.
    static QString databaseFileOf(const QString &connectionString);
    /// Makes (or finds current) the SQLite copy of a database file databaseFileOf() names: an
    /// Access file through ensureCachedCopy(), an archive's table package through
    /// ensurePackageCopy(). Its path; throws DataError as they do. Any thread.
    static QString ensureCopy(const QString &databaseFile, const ImportProgress &progress = {});
    /// Opens `copyPath`, the copy ensureCopy() made of the database file `mdbPath`: so that
    /// the copy can be made on another thread and opened on the thread that uses it.
    void openCachedCopy(const QString &copyPath, const QString &mdbPath);
    /// Opens an SQLite copy directly (made by delvescope-mdb-import, or by tests).
    void openCopy(const QString &sqlitePath);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    /// The Access file (empty after openCopy()) and the SQLite copy in use.
    const QString &databasePath() const { return m_databasePath; }
    const QString &copyPath() const { return m_copyPath; }

    /// Runs a Jet SQL statement with whole-number parameters and reads its whole result.
    /// Throws DataError: NotOpen; MissingTable when the text names a table or query the
    /// database lacks; MissingParameter; SqlError for anything else (also for a statement
    /// that would change the database).
    std::unique_ptr<Recordset> openRecordset(const QString &jetSql, const QueryParameters &parameters = {}) const;
    /// The same, but the rows are read on a worker thread (on a connection of its own to the
    /// copy) and arrive in blocks (see Recordset::readInBlocks()). Errors of the text itself
    /// are thrown here; one that stops the reading later is the recordset's loadError().
    std::unique_ptr<Recordset> openRecordsetInBlocks(const QString &jetSql, const QueryParameters &parameters = {}) const;

    /// Whether a table or saved query of this name exists (without regard to case).
    bool hasTable(const QString &name) const;
    /// The names of the tables and saved queries, in the database's order.
    QStringList tableNames() const;
    /// Saved queries that could not be made runnable, with the reason.
    QHash<QString, QString> unusableQueries() const;

    /// The SQLite connection (for benchmarks and tools); null when closed.
    sqlite3 *handle() const { return m_db.get(); }

private:
    SqliteDatabase m_db;
    QString m_databasePath;
    QString m_copyPath;
};

/// A query as the record windows keep one: SQL text, parameters, and the recordset it
/// opened. The text's lines are joined with line breaks.
class DataQuery {
public:
    explicit DataQuery(const AttributeDatabase &database) : m_database(database) {}

    void setSql(const QString &sql) { m_sql = sql; }
    void setSqlLines(const QStringList &lines) { m_sql = lines.join(QLatin1Char('\n')); }
    const QString &sql() const { return m_sql; }
    QueryParameters &parameters() { return m_parameters; }

    /// Opens the query (see AttributeDatabase::openRecordset()); does nothing when open.
    Recordset &open();
    /// Opens the query with its rows arriving in blocks (AttributeDatabase::openRecordsetInBlocks());
    /// does nothing when open.
    Recordset &openInBlocks();
    void close() { m_recordset.reset(); }
    bool isOpen() const { return m_recordset != nullptr; }
    /// The open recordset; throws DataError (NotOpen) when closed.
    Recordset &recordset() const;

private:
    const AttributeDatabase &m_database;
    QString m_sql;
    QueryParameters m_parameters;
    std::unique_ptr<Recordset> m_recordset;
};

/// Closes a query on every path out of a scope.
class QueryCloser {
public:
    explicit QueryCloser(DataQuery &query) : m_query(query) {}
    ~QueryCloser() { m_query.close(); }
    QueryCloser(const QueryCloser &) = delete;
    QueryCloser &operator=(const QueryCloser &) = delete;

private:
    DataQuery &m_query;
};

/// The OLE DB error code the Windows program saw for an error of this kind:
/// 0x80040E37 for MissingTable, 0x80040E4D for PasswordProtected, 0x80004005 otherwise
/// (as signed 32-bit values).
qint32 oleErrorCode(DataErrorKind kind);

} // namespace data
