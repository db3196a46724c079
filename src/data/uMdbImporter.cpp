#include "data/uMdbImporter.h"

#include "data/uJetFunctions.h"
#include "data/uMdbChunkedRead.h"
#include "data/uJetSql.h"
#include "data/uJetStoredQuery.h"
#include "data/SqliteHandles.h"

#include "common/ErrorMessage.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QTime>
#include <QtEndian>

#include <QThread>

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace data {
namespace {

using namespace mdbimport;


// Tables with at least this many rows get indexes on their whole-number columns.
constexpr qint64 kIndexedTableRows = 1000;
constexpr size_t kDistinctCap = 4096;

void exec(sqlite3 *db, const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        throw ImportFailure(kImportWriteFailed, QStringLiteral("the copy cannot be written: %1").arg(message));
    }
}

SqliteStatement prepare(sqlite3 *db, const QString &sql)
{
    SqliteStatement stmt = prepareStatement(db, sql.toUtf8());
    if (!stmt)
        throw ImportFailure(kImportWriteFailed,
                            QStringLiteral("the copy cannot be written: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    return stmt;
}

void bindCell(sqlite3_stmt *stmt, int index, const StoredCell &cell, const std::string &bytes)
{
    switch (cell.kind) {
    case Cell::Null:
        sqlite3_bind_null(stmt, index);
        break;
    case Cell::Int:
        sqlite3_bind_int64(stmt, index, cell.i);
        break;
    case Cell::Real:
        sqlite3_bind_double(stmt, index, cell.d);
        break;
    case Cell::Text:
        sqlite3_bind_text(stmt, index, bytes.data() + cell.offset, static_cast<int>(cell.size), SQLITE_STATIC);
        break;
    case Cell::Blob:
        sqlite3_bind_blob(stmt, index, bytes.data() + cell.offset, static_cast<int>(cell.size), SQLITE_STATIC);
        break;
    }
}

/// What the copy of one table is made from: its name and columns.
struct TableShape {
    QString name;
    std::vector<ColumnReader> columns; ///< without their libmdb columns or buffers
};

/// Writes one table of the copy: its definition, then its rows chunk by chunk; the indexes it
/// is to get are made once every table holds its rows.
class TableWriter {
public:
    TableWriter(sqlite3 *db, const TableShape &shape, const ImportProgress &progress, qint64 maxRows)
        : m_db(db), m_shape(shape), m_progress(progress), m_maxRows(maxRows)
    {
        QStringList definitions;
        for (const ColumnReader &c : shape.columns) {
            definitions << sqliteQuotedName(c.name) + QLatin1Char(' ') + c.declaredType
                    + (c.text ? QStringLiteral(" COLLATE NOCASE") : QString());
        }
        if (definitions.isEmpty())
            return;
        exec(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(sqliteQuotedName(shape.name), definitions.join(QStringLiteral(", "))));
        QStringList marks;
        for (int i = 0; i < definitions.size(); ++i)
            marks << QStringLiteral("?");
        m_insert = prepare(db, QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                   .arg(sqliteQuotedName(shape.name), marks.join(QLatin1Char(','))));
        // Distinct values seen per whole-number column (up to a cap): keys and references have
        // many, measures and codes few.
        m_distinct.resize(shape.columns.size());
        for (const ColumnReader &c : shape.columns)
            m_counted.push_back(c.wholeNumber);
        if (m_progress)
            m_progress(shape.name, 0);
    }

    void write(const ChunkRows &chunk)
    {
        if (!m_insert)
            return;
        const size_t columns = m_shape.columns.size();
        for (qint64 r = 0; r < chunk.rows; ++r) {
            const StoredCell *cells = chunk.cells.data() + static_cast<size_t>(r) * columns;
            for (size_t i = 0; i < columns; ++i) {
                bindCell(m_insert.get(), static_cast<int>(i) + 1, cells[i], chunk.bytes);
                if (m_counted[i] && cells[i].kind == Cell::Int && m_distinct[i].size() < kDistinctCap)
                    m_distinct[i].insert(cells[i].i);
            }
            if (sqlite3_step(m_insert.get()) != SQLITE_DONE)
                throw ImportFailure(kImportWriteFailed, QStringLiteral("the copy cannot be written: %1")
                                                             .arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
            sqlite3_reset(m_insert.get());
            // A damaged page chain can make the reader go round in circles; no table holds
            // more rows than its file has room for.
            if (++m_rows > m_maxRows)
                throw ImportFailure(kImportDamaged,
                                    QStringLiteral("the table %1 cannot be read to its end").arg(m_shape.name));
            if (m_progress && m_rows % 5000 == 0)
                m_progress(m_shape.name, m_rows);
        }
    }

    /// Ends the table; returns the statements that make its indexes.
    QStringList finish()
    {
        QStringList indexes;
        if (!m_insert)
            return indexes;
        m_insert.reset();
        if (m_progress)
            m_progress(m_shape.name, m_rows);
        // The program joins large tables on whole-number columns (contexts, groups, finds);
        // without an index SQLite builds one for every query run. Access's own indexes are not
        // always there (nor always on these columns), so every whole-number column of a table
        // large enough to matter that holds many different values (a key or a reference, not
        // a measure or a code) gets one.
        if (m_rows >= kIndexedTableRows) {
            const size_t wanted = static_cast<size_t>(std::min<qint64>(kDistinctCap / 4, m_rows / 4));
            int k = 0;
            for (size_t i = 0; i < m_shape.columns.size(); ++i) {
                const ColumnReader &c = m_shape.columns[i];
                if (m_counted[i] && m_distinct[i].size() >= wanted)
                    indexes << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                                   .arg(sqliteQuotedName(QStringLiteral("delvescope_index_%1_%2").arg(m_shape.name).arg(k++)),
                                        sqliteQuotedName(m_shape.name), sqliteQuotedName(c.name));
            }
        }
        return indexes;
    }

private:
    sqlite3 *m_db;
    const TableShape &m_shape;
    const ImportProgress &m_progress;
    qint64 m_maxRows;
    SqliteStatement m_insert;
    std::vector<std::unordered_set<qint64>> m_distinct;
    std::vector<bool> m_counted;
    qint64 m_rows = 0;
};

/// Copies the rows of every user table, read side by side, into `db` in the file's order,
/// each table's indexes after its rows.
void copyTables(const QString &mdbPath, MdbHandle *mdb, sqlite3 *db, const ImportProgress &progress, qint64 maxRows,
                const ImportReading &reading)
{
    std::vector<TableShape> shapes;
    std::vector<TableToRead> tables;
    const qint64 fileSize = QFileInfo(mdbPath).size();
    for (const unsigned int index : userTables(mdb)) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, index));
        const TableReader reader(mdb, entry);
        TableShape shape;
        shape.name = QString::fromUtf8(entry->object_name);
        for (ColumnReader c : reader.columns()) {
            c.wholeNumber = c.col->col_type == MDB_LONGINT || c.col->col_type == MDB_INT || c.col->col_type == MDB_BYTE;
            c.col = nullptr;
            c.buffer = {};
            shape.columns.push_back(std::move(c));
        }
        TableToRead table;
        table.catalogIndex = index;
        table.paged = reading.chunkPages > 0 && reader.dataPages(fileSize, &table.pages);
        if (shape.columns.empty()) {
            table.paged = true; // nothing of it is copied
            table.pages.clear();
        }
        shapes.push_back(std::move(shape));
        tables.push_back(std::move(table));
    }
    const int readers = reading.readers > 0 ? reading.readers : std::clamp(QThread::idealThreadCount(), 1, 4);
    ChunkedRead read(mdbPath, tables, cutIntoChunks(tables, static_cast<size_t>(std::max(0, reading.chunkPages))), readers,
                     maxRows);
    std::unique_ptr<TableWriter> writer;
    bool tableEnded = false;
    for (size_t k = 0; k < read.chunks().size(); ++k) {
        const TableChunk &chunk = read.chunks()[k];
        const ChunkRows rows = read.take(k);
        if (chunk.firstOfTable) {
            writer = std::make_unique<TableWriter>(db, shapes[chunk.table], progress, maxRows);
            tableEnded = false;
        }
        if (rows.failed)
            throw rows.failure;
        if (!tableEnded)
            writer->write(rows);
        if (rows.tooManyRows)
            throw ImportFailure(kImportDamaged,
                                QStringLiteral("the table %1 cannot be read to its end").arg(shapes[chunk.table].name));
        // The walk ends at a page that cannot be read; the table keeps the rows before it.
        tableEnded = tableEnded || rows.pageFailed;
        // A table's indexes are made once its rows are in, each in one sort (SQLite's sorter
        // uses the threads PRAGMA threads gives it), while the readers go on with the tables
        // after it.
        if (chunk.lastOfTable) {
            for (const QString &index : writer->finish())
                exec(db, index);
        }
    }
}

/// The rows of MSysQueries grouped by query (the low 24 bits of the object id, as in the
/// catalogue).
QMap<long, QVector<StoredQueryRow>> readStoredQueryRows(MdbHandle *mdb)
{
    QMap<long, QVector<StoredQueryRow>> rows;
    MdbCatalogEntry *entry = nullptr;
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (e->object_type == MDB_TABLE && QString::fromUtf8(e->object_name) == QLatin1String("MSysQueries"))
            entry = e;
    }
    if (!entry)
        return rows;
    TableReader reader(mdb, entry);
    QHash<QString, int> index;
    for (const ColumnReader &c : reader.columns())
        index.insert(c.name.toLower(), c.index);
    const int objectId = index.value(QStringLiteral("objectid"), -1);
    const int attribute = index.value(QStringLiteral("attribute"), -1);
    const int name1 = index.value(QStringLiteral("name1"), -1);
    const int name2 = index.value(QStringLiteral("name2"), -1);
    const int expression = index.value(QStringLiteral("expression"), -1);
    const int flag = index.value(QStringLiteral("flag"), -1);
    if (objectId < 0 || attribute < 0)
        return rows;
    const auto text = [&reader](int column) {
        if (column < 0 || reader.cells()[column].kind != Cell::Text)
            return QString();
        return QString::fromUtf8(reader.cells()[column].bytes);
    };
    while (reader.next()) {
        const auto &cells = reader.cells();
        StoredQueryRow row;
        row.attribute = static_cast<int>(cells[attribute].i);
        row.name1 = text(name1);
        row.name2 = text(name2);
        row.expression = text(expression);
        if (flag >= 0 && cells[flag].kind == Cell::Int)
            row.flag = static_cast<int>(cells[flag].i);
        rows[static_cast<long>(cells[objectId].i & 0x00ffffff)] << row;
    }
    return rows;
}

void copyQueries(MdbHandle *mdb, sqlite3 *db)
{
    exec(db, QStringLiteral("CREATE TABLE delvescope_queries (name TEXT PRIMARY KEY COLLATE NOCASE, jet_sql TEXT, "
                            "problem TEXT)"));
    QMap<long, QVector<StoredQueryRow>> rows;
    try {
        rows = readStoredQueryRows(mdb);
    } catch (const ImportFailure &) {
        return; // queries are an extra: a damaged query table leaves the tables usable
    }
    SqliteStatement record = prepare(db, QStringLiteral("INSERT OR REPLACE INTO delvescope_queries VALUES (?,?,?)"));
    QStringList views;
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        const QString name = QString::fromUtf8(e->object_name);
        if (e->object_type != MDB_QUERY || name.startsWith(QLatin1Char('~')))
            continue;
        const StoredQuerySql rebuilt = storedQuerySql(rows.value(static_cast<long>(e->table_pg & 0x00ffffff)));
        QString problem = rebuilt.problem;
        if (problem.isEmpty() && rebuilt.isSelect) {
            try {
                const TranslatedSql translated = translateJetSql(rebuilt.sql);
                if (!translated.parameters.isEmpty())
                    problem = QStringLiteral("it asks for parameters");
                else
                    exec(db, QStringLiteral("CREATE VIEW %1 AS %2").arg(sqliteQuotedName(name), translated.sql));
                if (problem.isEmpty())
                    views << name;
            } catch (const ImportFailure &failure) {
                problem = failure.message;
            } catch (const std::exception &error) {
                problem = errorMessage(error);
            }
        }
        const QByteArray n = name.toUtf8();
        const QByteArray s = rebuilt.sql.toUtf8();
        const QByteArray p = problem.toUtf8();
        sqlite3_bind_text(record.get(), 1, n.constData(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(record.get(), 2, s.constData(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        if (problem.isEmpty())
            sqlite3_bind_null(record.get(), 3);
        else
            sqlite3_bind_text(record.get(), 3, p.constData(), static_cast<int>(p.size()), SQLITE_TRANSIENT);
        sqlite3_step(record.get());
        sqlite3_reset(record.get());
    }
    // A view that SQLite cannot run (a missing table, an unknown function) is dropped and
    // its reason kept; views may use each other, so check only once all exist.
    bool dropped = true;
    while (dropped) {
        dropped = false;
        for (int k = 0; k < views.size(); ++k) {
            const QByteArray probe = QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(sqliteQuotedName(views[k])).toUtf8();
            if (prepareStatement(db, probe))
                continue;
            const QString error = QString::fromUtf8(sqlite3_errmsg(db));
            exec(db, QStringLiteral("DROP VIEW %1").arg(sqliteQuotedName(views[k])));
            SqliteStatement note = prepare(db, QStringLiteral("UPDATE delvescope_queries SET problem = ? WHERE name = ?"));
            const QByteArray e = error.toUtf8();
            const QByteArray n = views[k].toUtf8();
            sqlite3_bind_text(note.get(), 1, e.constData(), static_cast<int>(e.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(note.get(), 2, n.constData(), static_cast<int>(n.size()), SQLITE_TRANSIENT);
            sqlite3_step(note.get());
            views.removeAt(k);
            dropped = true;
            break;
        }
    }
}

void writeFacts(sqlite3 *db, const QString &mdbPath, const QFileInfo &info)
{
    exec(db, QStringLiteral("CREATE TABLE delvescope_import (key TEXT PRIMARY KEY, value TEXT)"));
    SqliteStatement insert = prepare(db, QStringLiteral("INSERT INTO delvescope_import VALUES (?,?)"));
    const QList<QPair<QString, QString>> facts = {
        {QStringLiteral("format"), QString::number(kCopyFormatVersion)},
        {QStringLiteral("source_path"), mdbPath},
        {QStringLiteral("source_size"), QString::number(info.size())},
        {QStringLiteral("source_mtime"), QString::number(info.lastModified().toMSecsSinceEpoch())},
    };
    for (const auto &fact : facts) {
        const QByteArray k = fact.first.toUtf8();
        const QByteArray v = fact.second.toUtf8();
        sqlite3_bind_text(insert.get(), 1, k.constData(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert.get(), 2, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert.get());
        sqlite3_reset(insert.get());
    }
}

void runImport(const QString &mdbPath, const QString &sqlitePath, const ImportProgress &progress,
               const ImportReading &reading)
{
    const QFileInfo info(mdbPath);
    {
        QFile probe(mdbPath);
        if (!probe.open(QIODevice::ReadOnly))
            throw ImportFailure(kImportUnreadable, QStringLiteral("%1 cannot be read").arg(mdbPath));
    }
    MdbPtr mdb = openAccessFile(mdbPath);

    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(sqlitePath).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    SqliteDatabase db(raw);
    if (rc != SQLITE_OK)
        throw ImportFailure(kImportWriteFailed, QStringLiteral("%1 cannot be created").arg(sqlitePath));
    registerJetFunctions(db.get());
    // Large pages and a file mapped for reading make the rows and the index sorts cheaper;
    // the copy is written once, in one transaction, and thrown away when it fails.
    exec(db.get(), QStringLiteral("PRAGMA page_size=16384; PRAGMA mmap_size=1073741824; PRAGMA cache_size=-16384"));
    exec(db.get(), QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA threads=%1; BEGIN")
                       .arg(std::clamp(QThread::idealThreadCount(), 2, 4)));
    copyTables(mdbPath, mdb.get(), db.get(), progress, info.size() / 4 + 1000, reading);
    copyQueries(mdb.get(), db.get());
    writeFacts(db.get(), mdbPath, info);
    exec(db.get(), QStringLiteral("COMMIT"));
}

} // namespace

int importMdbToSqlite(const QString &mdbPath, const QString &sqlitePath, const ImportProgress &progress,
                      QString *message, const ImportReading &reading)
{
    try {
        runImport(mdbPath, sqlitePath, progress, reading);
        return kImportOk;
    } catch (const ImportFailure &failure) {
        if (message)
            *message = failure.message;
        return failure.code;
    } catch (const std::exception &error) {
        if (message)
            *message = errorMessage(error);
        return kImportDamaged;
    }
}

} // namespace data
