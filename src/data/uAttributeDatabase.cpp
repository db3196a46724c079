/*
 * Runs Jet SQL texts against a read-only SQLite copy of a dataset's database and returns the rows
 * as recordsets. Opening leads from a connection string to the database file, to its SQLite copy,
 * to a connection with the Jet functions registered. A query is translated, prepared, bound and
 * read; its ORDER BY may be taken off and done on the rows instead of by SQLite. close() clears
 * the connection and both paths together, and opening a recordset without a connection throws
 * NotOpen. A DataQuery keeps the recordset it opened until it is closed.
 */
#include "data/uAttributeDatabase.h"

#include "data/uConnectionString.h"
#include "data/uDataError.h"
#include "data/uJetFunctions.h"
#include "data/uJetSql.h"
#include "data/uDatabaseFile.h"
#include "data/uMdbCache.h"
#include "data/uTablePackage.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstring>

#include <sqlite3.h>

#include <memory>

namespace data {
namespace {

DataError notOpen()
{
    return DataError(DataErrorKind::NotOpen, QStringLiteral("The attribute database is not open."));
}

} // namespace

// Tries the name first, in lower case because set() stores it so, and then the position. A
// parameter aFeature in slot 1 is looked up as "afeature", then as position 1; with neither set
// the result is empty and prepareBound() reports it.
std::optional<qint64> QueryParameters::value(const QString &name, int position) const
{
    if (!name.isEmpty()) {
        const auto found = m_byName.constFind(name.toLower());
        if (found != m_byName.constEnd())
            return *found;
    }
    const auto found = m_byPosition.constFind(position);
    if (found != m_byPosition.constEnd())
        return *found;
    return std::nullopt;
}

AttributeDatabase::AttributeDatabase() = default;

AttributeDatabase::~AttributeDatabase()
{
    close();
}

QString AttributeDatabase::databaseFileOf(const QString &connectionString)
{
    const QString path = ConnectionString(connectionString).dataSourcePath();
    if (path.isEmpty())
        throw DataError(DataErrorKind::BadConnectionString,
                        QStringLiteral("The connection string names no database (Data Source is missing)."));
    return attributeDatabaseFile(path);
}

void AttributeDatabase::open(const QString &connectionString, const ImportProgress &progress)
{
    // Closed before the string is parsed, so that a bad connection string does not leave the
    // earlier database open.
    close();
    openFile(databaseFileOf(connectionString), progress);
}

void AttributeDatabase::openFile(const QString &mdbPath, const ImportProgress &progress)
{
    close();
    openCachedCopy(ensureCopy(mdbPath, progress), mdbPath);
}

QString AttributeDatabase::ensureCopy(const QString &databaseFile, const ImportProgress &progress)
{
    return isTablePackage(databaseFile) ? ensurePackageCopy(databaseFile, progress) : ensureCachedCopy(databaseFile, progress);
}

void AttributeDatabase::openCachedCopy(const QString &copyPath, const QString &mdbPath)
{
    openCopy(copyPath);
    // Set only after openCopy(), which clears this path; the other order would lose it.
    m_databasePath = QFileInfo(mdbPath).absoluteFilePath();
}

void AttributeDatabase::openCopy(const QString &sqlitePath)
{
    close();
    sqlite3 *raw = nullptr;
    // SQLITE_OPEN_NOMUTEX leaves the connection without locks of its own, so two threads must not
    // use it at once. Reading in blocks therefore opens a second connection.
    const int rc = sqlite3_open_v2(QFile::encodeName(sqlitePath).constData(), &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite may hand out a connection even when opening fails. Taking ownership before the test
    // closes it on the throw, and the message can still be read from it; a null one means there
    // was no memory for it.
    SqliteDatabase db(raw);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db.get()) : "out of memory");
        throw DataError(DataErrorKind::Damaged,
                        QStringLiteral("The copy of the attribute database cannot be opened: %1").arg(message));
    }
    // SQL functions belong to one connection, so each one opened here registers them anew, before
    // a translated text is prepared on it.
    registerJetFunctions(db.get());
    // The copy is only read: mapping it saves copying every page out of the file.
    sqlite3_exec(db.get(), "PRAGMA query_only=1; PRAGMA cache_size=-32768; PRAGMA mmap_size=1073741824", nullptr, nullptr,
                 nullptr);
    // The members change only once the connection is ready; a throw above leaves the object
    // closed.
    m_db = std::move(db);
    m_copyPath = sqlitePath;
    m_databasePath.clear();
}

void AttributeDatabase::close()
{
    // sqlite3_close() refuses a connection with unfinalized statements. The methods here hold
    // theirs in local variables, so they are gone when the call that prepared them ends.
    m_db.reset();
    m_copyPath.clear();
    m_databasePath.clear();
}

namespace {

/// Prepares `sql` (one of the texts of `translated`) and binds its parameters.
SqliteStatement prepareBound(const AttributeDatabase &database, const QString &sql, const TranslatedSql &translated,
                       const QueryParameters &parameters)
{
    sqlite3 *db = database.handle();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &raw, &tail);
    SqliteStatement stmt(raw);
    // A text holding no statement prepares with SQLITE_OK but a null handle, so both are tested.
    if (rc != SQLITE_OK || !raw) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        // SQLite has no error code of its own for a missing table, so the kind is read from the
        // message: "no such table: main.Finds" gives the name "Finds".
        static const QRegularExpression noTable(QStringLiteral("^no such table: (?:main\\.)?(.+)$"));
        const auto m = noTable.match(message);
        if (m.hasMatch()) {
            const QString name = m.captured(1);
            // A saved query that could not be made runnable looks to SQLite like a missing table;
            // its recorded reason is told instead. The keys of unusableQueries() are in lower
            // case.
            const QString why = database.unusableQueries().value(name.toLower());
            if (!why.isEmpty())
                throw DataError(DataErrorKind::MissingTable,
                                QStringLiteral("The saved query %1 of the database cannot be run here (%2).").arg(name, why));
            throw DataError(DataErrorKind::MissingTable,
                            QStringLiteral("The database has no table or query named %1.").arg(name));
        }
        throw DataError(DataErrorKind::SqlError, QStringLiteral("The query cannot be run: %1").arg(message));
    }
    // Tested before the first step, so a statement that would change the database is never run.
    if (!sqlite3_stmt_readonly(raw))
        throw DataError(DataErrorKind::SqlError, QStringLiteral("The attribute database is read-only; the query would change it."));
    // Slots count from 0, as the positions of QueryParameters do, but SQLite counts from 1: slot 0
    // is bound as parameter 1 and named so in the message.
    for (int slot = 0; slot < translated.parameters.size(); ++slot) {
        const QString &name = translated.parameters[slot];
        const auto value = parameters.value(name, slot);
        if (!value)
            throw DataError(DataErrorKind::MissingParameter,
                            name.isEmpty() ? QStringLiteral("No value was given for parameter %1 of the query.").arg(slot + 1)
                                           : QStringLiteral("No value was given for the parameter %1 of the query.").arg(name));
        sqlite3_bind_int64(raw, slot + 1, *value);
    }
    return stmt;
}

bool sameName(const char *a, const QString &b)
{
    // SQLite gives no table or origin name for a column computed by an expression; such a null
    // matches nothing.
    return a && QString::fromUtf8(a).compare(b, Qt::CaseInsensitive) == 0;
}

/// The result columns the keys of an ORDER BY name: a plain name is the result column of that
/// name, a qualified one the column taken from that table's column. Empty when a key names
/// no column or more than one.
std::vector<Recordset::SortKey> resultColumnsOf(sqlite3_stmt *stmt, const std::vector<OrderKey> &order)
{
    std::vector<Recordset::SortKey> keys;
    const int count = sqlite3_column_count(stmt);
    for (const OrderKey &key : order) {
        int found = -1;
        for (int c = 0; c < count; ++c) {
            const bool match = key.table.isEmpty()
                ? sameName(sqlite3_column_name(stmt, c), key.column)
                : sameName(sqlite3_column_table_name(stmt, c), key.table) && sameName(sqlite3_column_origin_name(stmt, c), key.column);
            if (!match)
                continue;
            // A second match makes the key ambiguous, as when two result columns are both called
            // Name. One unclear key gives up the whole list, since sorting by only some of the
            // keys would give a wrong order.
            if (found >= 0)
                return {};
            found = c;
        }
        if (found < 0)
            return {};
        keys.push_back({found, key.descending});
    }
    return keys;
}

/// Whether SQLite reads the rows of `orderedSql` in the order of `keys` from an index, without
/// sorting them first, and so in the order Access gives: keys of numbers only (texts would
/// order by case), no temporary sort in the plan.
bool orderedByIndex(sqlite3_stmt *unordered, const std::vector<Recordset::SortKey> &keys, const QString &orderedSql)
{
    // The declared type decides: "integer" passes through "INT", while "TEXT" fails. A computed
    // column has no declared type and fails as well, which leaves the sorting to the caller.
    for (const Recordset::SortKey &key : keys) {
        const char *declared = sqlite3_column_decltype(unordered, key.field);
        const QString type = QString::fromUtf8(declared ? declared : "").toUpper();
        if (!(type.contains(QLatin1String("INT")) || type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("DOUB"))
              || type.contains(QLatin1String("FLOAT"))))
            return false;
    }
    sqlite3 *db = sqlite3_db_handle(unordered);
    const SqliteStatement plan = prepareStatement(db, (QStringLiteral("EXPLAIN QUERY PLAN ") + orderedSql).toUtf8());
    if (!plan)
        return false;
    // Parameters of the plan's statement need no values: the plan does not depend on them.
    bool indexed = true;
    // Column 3 of a plan row is its description, and a sort shows there as "USE TEMP B-TREE FOR
    // ORDER BY". A temporary tree for another purpose, such as DISTINCT, also counts as not
    // indexed.
    while (sqlite3_step(plan.get()) == SQLITE_ROW) {
        const char *detail = reinterpret_cast<const char *>(sqlite3_column_text(plan.get(), 3));
        if (detail && std::strstr(detail, "TEMP B-TREE"))
            indexed = false;
    }
    return indexed;
}

} // namespace

std::unique_ptr<Recordset> AttributeDatabase::openRecordset(const QString &jetSql, const QueryParameters &parameters) const
{
    if (!m_db)
        throw notOpen();
    const TranslatedSql translated = translateJetSql(jetSql);
    if (!translated.order.empty()) {
        // An ORDER BY of result columns closing the statement is done here, by a stable sort
        // of the rows read: SQLite sorts whole rows, which costs more than reading them all.
        // Texts order without regard to case, as in Access.
        const SqliteStatement stmt = prepareBound(*this, translated.sqlWithoutOrder, translated, parameters);
        const std::vector<Recordset::SortKey> keys = resultColumnsOf(stmt.get(), translated.order);
        if (!keys.empty()) {
            std::unique_ptr<Recordset> rs = Recordset::fromStatement(stmt.get());
            // When the recordset declines the keys, its rows are dropped and the query is run
            // again below with its full text.
            if (rs->orderAsQuery(keys))
                return rs;
        }
    }
    // Reached without a separate order, with keys that match no single column, or after a declined
    // sort; SQLite then does any ordering.
    const SqliteStatement stmt = prepareBound(*this, translated.sql, translated, parameters);
    return Recordset::fromStatement(stmt.get());
}

std::unique_ptr<Recordset> AttributeDatabase::openRecordsetInBlocks(const QString &jetSql, const QueryParameters &parameters) const
{
    if (!m_db)
        throw notOpen();
    // The worker needs a path to open its own connection; without one the rows are read here, all
    // at once.
    if (m_copyPath.isEmpty())
        return openRecordset(jetSql, parameters);
    const TranslatedSql translated = translateJetSql(jetSql);
    QString sql = translated.sql;
    std::vector<Recordset::SortKey> keys;
    if (!translated.order.empty()) {
        const SqliteStatement stmt = prepareBound(*this, translated.sqlWithoutOrder, translated, parameters);
        keys = resultColumnsOf(stmt.get(), translated.order);
        // `sql` and `keys` must change together: the text without ORDER BY goes with the keys, the
        // full text with none. Otherwise the rows would be sorted twice or not at all.
        if (!keys.empty() && !orderedByIndex(stmt.get(), keys, translated.sql))
            sql = translated.sqlWithoutOrder;
        else
            keys.clear(); // SQLite gives the rows in order as it reads them (or cannot be helped)
    }
    // Prepared here, so that the text's faults are told at once; the worker prepares its own.
    const SqliteStatement describe = prepareBound(*this, sql, translated, parameters);
    // The reading function captures copies and not this object, so closing or destroying the
    // database does not disturb a worker still reading.
    const QString copy = m_copyPath;
    return Recordset::readInBlocks(
        describe.get(),
        [copy, sql, translated, parameters](const std::function<void(sqlite3_stmt *)> &read) {
            // Declared before the statement, so that it is destroyed after it: the statement must
            // be finalized before its connection closes.
            AttributeDatabase own;
            own.openCopy(copy);
            const SqliteStatement stmt = prepareBound(own, sql, translated, parameters);
            read(stmt.get());
        },
        keys);
}

bool AttributeDatabase::hasTable(const QString &name) const
{
    // Throws NotOpen through tableNames() when closed; the names are read anew on each call.
    for (const QString &table : tableNames()) {
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList AttributeDatabase::tableNames() const
{
    if (!m_db)
        throw notOpen();
    QStringList names;
    const SqliteStatement stmt =
        prepareStatement(m_db.get(), "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE 'sqlite*' "
                                     "AND name NOT IN ('delvescope_import','delvescope_queries') ORDER BY rowid");
    // Rowid order stands for the database's order, and views are listed along with tables. If the
    // statement cannot be prepared, the list is empty.
    while (stmt && sqlite3_step(stmt.get()) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0)));
    return names;
}

QHash<QString, QString> AttributeDatabase::unusableQueries() const
{
    QHash<QString, QString> out;
    // Unlike tableNames(), a closed database gives an empty result here, as does a copy without
    // the delvescope_queries table: the reasons only enrich an error message in prepareBound().
    if (!m_db)
        return out;
    const SqliteStatement stmt =
        prepareStatement(m_db.get(), "SELECT name, problem FROM delvescope_queries WHERE problem IS NOT NULL");
    while (stmt && sqlite3_step(stmt.get()) == SQLITE_ROW)
        out.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0))).toLower(),
                   QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 1))));
    return out;
}

Recordset &DataQuery::open()
{
    // A new text or new parameters take effect only after close(), because an open recordset is
    // returned as it is. If opening throws, nothing is kept and the next call tries again.
    if (!m_recordset)
        m_recordset = m_database.openRecordset(m_sql, m_parameters);
    return *m_recordset;
}

Recordset &DataQuery::openInBlocks()
{
    // Shares the recordset with open(): whichever is called first decides how the rows are read,
    // and the other then returns the same one.
    if (!m_recordset)
        m_recordset = m_database.openRecordsetInBlocks(m_sql, m_parameters);
    return *m_recordset;
}

Recordset &DataQuery::recordset() const
{
    if (!m_recordset)
        throw notOpen();
    // The reference holds until close() or the end of this query, which destroy the recordset.
    return *m_recordset;
}

qint32 oleErrorCode(DataErrorKind kind)
{
    // The codes have their top bit set, so they come out negative: 0x80004005 becomes -2147467259.
    switch (kind) {
    case DataErrorKind::MissingTable:
        return static_cast<qint32>(0x80040E37u);
    case DataErrorKind::PasswordProtected:
        return static_cast<qint32>(0x80040E4Du);
    default:
        return static_cast<qint32>(0x80004005u);
    }
}

} // namespace data
