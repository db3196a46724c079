#include "data/uMdbImporter.h"

#include "data/uJetFunctions.h"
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

#include <glib.h>
// glib first: mdbtools.h includes it inside extern "C".
#include <mdbtools.h>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace data {
namespace {

// libmdb writes this many bytes into every bound buffer; memo texts longer than this are
// cut by the library. Never below 4096 (smaller sizes overflow inside libmdb).
constexpr size_t kBindSize = 256 * 1024;
constexpr int kOffsetMask = 0x1fff;
// Tables with at least this many rows get indexes on their whole-number columns.
constexpr qint64 kIndexedTableRows = 1000;
constexpr size_t kDistinctCap = 4096;

struct MdbCloser {
    void operator()(MdbHandle *h) const { mdb_close(h); }
};
struct TableFreer {
    void operator()(MdbTableDef *t) const { mdb_free_tabledef(t); }
};
using MdbPtr = std::unique_ptr<MdbHandle, MdbCloser>;
using TablePtr = std::unique_ptr<MdbTableDef, TableFreer>;

/// One value read from a row.
struct Cell {
    enum Kind { Null, Int, Real, Text, Blob } kind = Null;
    qint64 i = 0;
    double d = 0;
    std::string bytes; ///< UTF-8 text or blob bytes
};

/// How one Access column is read and declared.
struct ColumnReader {
    MdbColumn *col = nullptr;
    int index = 0;
    QString name;
    QString declaredType;
    bool text = false;   ///< Text or Memo (collated without case)
    std::vector<char> buffer;
    int length = 0;
};

class ImportFailure {
public:
    ImportFailure(int code, QString message) : code(code), message(std::move(message)) {}
    int code;
    QString message;
};

qint64 readInt(const unsigned char *p, int bytes)
{
    switch (bytes) {
    case 1:
        return p[0];
    case 2:
        return qFromLittleEndian<qint16>(p);
    case 4:
        return qFromLittleEndian<qint32>(p);
    default:
        return qFromLittleEndian<qint64>(p);
    }
}

/// Jet's date (days since 1899-12-30; for days before it the fraction is still the time of
/// day) as "yyyy-MM-dd hh:mm:ss".
std::string jetDateText(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return {};
    qint64 days = static_cast<qint64>(std::trunc(value));
    qint64 seconds = std::llround(std::fabs(value - static_cast<double>(days)) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        days += 1;
    }
    const QDate date = QDate(1899, 12, 30).addDays(days);
    const QTime time = QTime(0, 0).addSecs(static_cast<int>(seconds));
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(),
                  time.hour(), time.minute(), time.second());
    return buffer;
}

std::string guidText(const unsigned char *p)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(qFromLittleEndian<quint32>(p)), qFromLittleEndian<quint16>(p + 4),
                  qFromLittleEndian<quint16>(p + 6), p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]);
    return buffer;
}

QString declaredTypeOf(const MdbColumn *col, int jetVersion)
{
    switch (col->col_type) {
    case MDB_BOOL:
        return QStringLiteral("BOOLEAN");
    case MDB_BYTE:
        return QStringLiteral("TINYINT");
    case MDB_INT:
        return QStringLiteral("SMALLINT");
    case MDB_LONGINT:
        return QStringLiteral("INTEGER");
    case MDB_MONEY:
        return QStringLiteral("CURRENCY");
    case MDB_FLOAT:
        return QStringLiteral("FLOAT");
    case MDB_DOUBLE:
        return QStringLiteral("DOUBLE");
    case MDB_DATETIME:
        return QStringLiteral("DATETIME");
    case MDB_BINARY:
        return QStringLiteral("VARBINARY(%1)").arg(col->col_size);
    case MDB_TEXT:
        return QStringLiteral("VARCHAR(%1)").arg(jetVersion >= 1 ? col->col_size / 2 : col->col_size);
    case MDB_OLE:
        return QStringLiteral("LONGBINARY");
    case MDB_MEMO:
        return QStringLiteral("LONGTEXT");
    case MDB_REPID:
        return QStringLiteral("GUID");
    case MDB_NUMERIC:
        return QStringLiteral("DECIMAL(%1,%2)").arg(col->col_prec).arg(col->col_scale);
    default:
        return QStringLiteral("BLOB");
    }
}

/// Reads the rows of one Access table.
class TableReader {
public:
    TableReader(MdbHandle *mdb, MdbCatalogEntry *entry) : m_mdb(mdb)
    {
        m_table.reset(mdb_read_table(entry));
        if (!m_table)
            throw ImportFailure(kImportDamaged, QStringLiteral("the table %1 cannot be read")
                                                     .arg(QString::fromUtf8(entry->object_name)));
        if (!mdb_read_columns(m_table.get()))
            throw ImportFailure(kImportDamaged, QStringLiteral("the columns of table %1 cannot be read")
                                                     .arg(QString::fromUtf8(entry->object_name)));
        const int jetVersion = static_cast<int>(mdb->f->jet_version);
        m_columns.resize(m_table->num_cols);
        for (unsigned int i = 0; i < m_table->num_cols; ++i) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(m_table->columns, i));
            ColumnReader &reader = m_columns[i];
            reader.col = col;
            reader.index = static_cast<int>(i);
            reader.name = QString::fromUtf8(col->name);
            reader.declaredType = declaredTypeOf(col, jetVersion);
            reader.text = col->col_type == MDB_TEXT || col->col_type == MDB_MEMO;
            if (needsBinding(col->col_type)) {
                reader.buffer.assign(kBindSize, 0);
                mdb_bind_column(m_table.get(), static_cast<int>(i) + 1, reader.buffer.data(), &reader.length);
            }
        }
        m_cells.resize(m_columns.size());
        m_nulls.resize(m_columns.size());
        mdb_rewind_table(m_table.get());
    }

    const std::vector<ColumnReader> &columns() const { return m_columns; }

    /// Reads the next row into cells(); false at the end of the table.
    bool next()
    {
        if (!mdb_fetch_row(m_table.get()))
            return false;
        // NULL and a zero-length text look the same after a fetch; the row's null mask
        // tells them apart.
        bool crack = false;
        for (const ColumnReader &c : m_columns) {
            if (c.col->col_type == MDB_TEXT && c.col->cur_value_len == 0)
                crack = true;
        }
        if (crack)
            readNullMask();
        for (size_t i = 0; i < m_columns.size(); ++i)
            readCell(m_columns[i], m_cells[i], crack ? m_nulls[i] != 0 : true);
        return true;
    }

    const std::vector<Cell> &cells() const { return m_cells; }

private:
    static bool needsBinding(int type)
    {
        return type == MDB_TEXT || type == MDB_MEMO || type == MDB_OLE || type == MDB_NUMERIC;
    }

    void readNullMask()
    {
        std::fill(m_nulls.begin(), m_nulls.end(), 1);
        int start = 0;
        size_t size = 0;
        if (mdb_find_row(m_mdb, static_cast<int>(m_table->cur_row) - 1, &start, &size) != 0 || size == 0)
            return;
        std::vector<MdbField> fields(m_table->num_cols);
        const int count = mdb_crack_row(m_table.get(), start & kOffsetMask, size, fields.data());
        for (int k = 0; k < count; ++k) {
            const int column = fields[k].colnum;
            if (column >= 0 && column < static_cast<int>(m_nulls.size()))
                m_nulls[column] = fields[k].is_null;
        }
    }

    void readCell(ColumnReader &c, Cell &cell, bool emptyTextIsNull)
    {
        MdbColumn *col = c.col;
        const unsigned char *page = m_mdb->pg_buf;
        const int start = col->cur_value_start;
        const int len = col->cur_value_len;
        cell.kind = Cell::Null;
        cell.bytes.clear();
        const bool inPage = start >= 0 && len >= 0 && start + len <= static_cast<int>(sizeof m_mdb->pg_buf);
        switch (col->col_type) {
        case MDB_BOOL:
            // The value of a Yes/No column is its null bit: len 0 means Yes.
            cell.kind = Cell::Int;
            cell.i = len == 0 ? -1 : 0;
            return;
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT: {
            const int bytes = col->col_type == MDB_BYTE ? 1 : (col->col_type == MDB_INT ? 2 : 4);
            if (len < bytes || !inPage)
                return;
            cell.kind = Cell::Int;
            cell.i = readInt(page + start, bytes);
            return;
        }
        case MDB_MONEY:
            if (len < 8 || !inPage)
                return;
            cell.kind = Cell::Real;
            cell.d = static_cast<double>(readInt(page + start, 8)) / 10000.0;
            return;
        case MDB_FLOAT: {
            if (len < 4 || !inPage)
                return;
            float f = 0;
            std::memcpy(&f, page + start, 4);
            cell.kind = Cell::Real;
            cell.d = f;
            return;
        }
        case MDB_DOUBLE: {
            if (len < 8 || !inPage)
                return;
            std::memcpy(&cell.d, page + start, 8);
            cell.kind = Cell::Real;
            return;
        }
        case MDB_DATETIME: {
            if (len < 8 || !inPage)
                return;
            double value = 0;
            std::memcpy(&value, page + start, 8);
            cell.bytes = jetDateText(value);
            if (!cell.bytes.empty())
                cell.kind = Cell::Text;
            return;
        }
        case MDB_REPID:
            if (len < 16 || !inPage)
                return;
            cell.kind = Cell::Text;
            cell.bytes = guidText(page + start);
            return;
        case MDB_BINARY:
            if (len == 0 || !inPage)
                return;
            cell.kind = Cell::Blob;
            cell.bytes.assign(reinterpret_cast<const char *>(page + start), static_cast<size_t>(len));
            return;
        case MDB_NUMERIC: {
            if (len == 0)
                return;
            bool ok = false;
            const double value = QByteArray(c.buffer.data(), c.length).toDouble(&ok);
            if (ok) {
                cell.kind = Cell::Real;
                cell.d = value;
            }
            return;
        }
        case MDB_TEXT:
            if (len == 0 && emptyTextIsNull)
                return;
            cell.kind = Cell::Text;
            cell.bytes.assign(c.buffer.data(), static_cast<size_t>(std::max(0, c.length)));
            return;
        case MDB_MEMO:
            if (len == 0)
                return;
            cell.kind = Cell::Text;
            cell.bytes.assign(c.buffer.data(), static_cast<size_t>(std::max(0, c.length)));
            return;
        case MDB_OLE: {
            if (len == 0)
                return;
            size_t size = 0;
            void *data = mdb_ole_read_full(m_mdb, col, &size);
            if (data) {
                cell.kind = Cell::Blob;
                cell.bytes.assign(static_cast<const char *>(data), size);
                free(data);
            }
            return;
        }
        default:
            return;
        }
    }

    MdbHandle *m_mdb;
    TablePtr m_table;
    std::vector<ColumnReader> m_columns;
    std::vector<Cell> m_cells;
    std::vector<unsigned char> m_nulls;
};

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

void bindCell(sqlite3_stmt *stmt, int index, const Cell &cell)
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
        sqlite3_bind_text(stmt, index, cell.bytes.data(), static_cast<int>(cell.bytes.size()), SQLITE_STATIC);
        break;
    case Cell::Blob:
        sqlite3_bind_blob(stmt, index, cell.bytes.data(), static_cast<int>(cell.bytes.size()), SQLITE_STATIC);
        break;
    }
}

void copyTable(MdbHandle *mdb, MdbCatalogEntry *entry, sqlite3 *db, const ImportProgress &progress, qint64 maxRows)
{
    const QString name = QString::fromUtf8(entry->object_name);
    TableReader reader(mdb, entry);
    QStringList definitions;
    for (const ColumnReader &c : reader.columns()) {
        definitions << sqliteQuotedName(c.name) + QLatin1Char(' ') + c.declaredType
                + (c.text ? QStringLiteral(" COLLATE NOCASE") : QString());
    }
    if (definitions.isEmpty())
        return;
    exec(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(sqliteQuotedName(name), definitions.join(QStringLiteral(", "))));
    QStringList marks;
    for (int i = 0; i < definitions.size(); ++i)
        marks << QStringLiteral("?");
    SqliteStatement insert = prepare(db, QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                          .arg(sqliteQuotedName(name), marks.join(QLatin1Char(','))));
    qint64 rows = 0;
    if (progress)
        progress(name, 0);
    // Distinct values seen per whole-number column (up to a cap): keys and references have
    // many, measures and codes few.
    std::vector<std::unordered_set<qint64>> distinct(reader.columns().size());
    std::vector<bool> counted(reader.columns().size(), false);
    for (const ColumnReader &c : reader.columns()) {
        const int type = c.col->col_type;
        counted[static_cast<size_t>(c.index)] = type == MDB_LONGINT || type == MDB_INT || type == MDB_BYTE;
    }
    while (reader.next()) {
        const std::vector<Cell> &cells = reader.cells();
        for (size_t i = 0; i < cells.size(); ++i) {
            bindCell(insert.get(), static_cast<int>(i) + 1, cells[i]);
            if (counted[i] && cells[i].kind == Cell::Int && distinct[i].size() < kDistinctCap)
                distinct[i].insert(cells[i].i);
        }
        if (sqlite3_step(insert.get()) != SQLITE_DONE)
            throw ImportFailure(kImportWriteFailed, QStringLiteral("the copy cannot be written: %1")
                                                         .arg(QString::fromUtf8(sqlite3_errmsg(db))));
        sqlite3_reset(insert.get());
        // A damaged page chain can make the reader go round in circles; no table holds
        // more rows than its file has room for.
        if (++rows > maxRows)
            throw ImportFailure(kImportDamaged, QStringLiteral("the table %1 cannot be read to its end").arg(name));
        if (progress && rows % 5000 == 0)
            progress(name, rows);
    }
    if (progress)
        progress(name, rows);
    // The program joins large tables on whole-number columns (contexts, groups, finds);
    // without an index SQLite builds one for every query run. Access's own indexes are not
    // always there (nor always on these columns), so every whole-number column of a table
    // large enough to matter that holds many different values (a key or a reference, not
    // a measure or a code) gets one.
    if (rows >= kIndexedTableRows) {
        const size_t wanted = static_cast<size_t>(std::min<qint64>(kDistinctCap / 4, rows / 4));
        int k = 0;
        for (const ColumnReader &c : reader.columns()) {
            if (counted[static_cast<size_t>(c.index)] && distinct[static_cast<size_t>(c.index)].size() >= wanted)
                exec(db, QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                             .arg(sqliteQuotedName(QStringLiteral("delvescope_index_%1_%2").arg(name).arg(k++)),
                                  sqliteQuotedName(name), sqliteQuotedName(c.name)));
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

void runImport(const QString &mdbPath, const QString &sqlitePath, const ImportProgress &progress)
{
    const QFileInfo info(mdbPath);
    {
        QFile probe(mdbPath);
        if (!probe.open(QIODevice::ReadOnly))
            throw ImportFailure(kImportUnreadable, QStringLiteral("%1 cannot be read").arg(mdbPath));
    }
    MdbPtr mdb(mdb_open(QFile::encodeName(mdbPath).constData(), MDB_NOFLAGS));
    if (!mdb)
        throw ImportFailure(kImportNotAccess, QStringLiteral("%1 is not an Access database").arg(mdbPath));
    mdb_set_bind_size(mdb.get(), kBindSize);
    if (!mdb_read_catalog(mdb.get(), MDB_ANY))
        throw ImportFailure(kImportDamaged, QStringLiteral("the catalogue of %1 cannot be read").arg(mdbPath));

    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(sqlitePath).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    SqliteDatabase db(raw);
    if (rc != SQLITE_OK)
        throw ImportFailure(kImportWriteFailed, QStringLiteral("%1 cannot be created").arg(sqlitePath));
    registerJetFunctions(db.get());
    exec(db.get(), QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-65536; PRAGMA threads=2; "
                                  "BEGIN"));
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || !mdb_is_user_table(entry))
            continue;
        copyTable(mdb.get(), entry, db.get(), progress, info.size() / 4 + 1000);
    }
    copyQueries(mdb.get(), db.get());
    writeFacts(db.get(), mdbPath, info);
    exec(db.get(), QStringLiteral("COMMIT"));
}

} // namespace

int importMdbToSqlite(const QString &mdbPath, const QString &sqlitePath, const ImportProgress &progress,
                      QString *message)
{
    try {
        runImport(mdbPath, sqlitePath, progress);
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
