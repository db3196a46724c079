/*
 * Reads tables and catalog names through libmdb, runs external tools and decodes stored dates, so
 * that tests can compare a written database with its source. A table read opens the file, loads
 * the catalog, binds one buffer per column and walks the rows. Each row is taken twice: the bound
 * buffers give the text, and cracking the row again gives the NULL flags that text cannot show.
 * The handle must outlive the table definition made from it.
 */
#include "MdbReadBack.h"

#include <glib.h>
#include <mdbtools.h>

#include <QDateTime>
#include <QProcess>

#include <cmath>
#include <cstring>
#include <memory>

namespace mdbtest {

namespace {

// Serves both as the limit given to libmdb and as the size of each bound buffer. The two must
// agree, or libmdb could write past a buffer.
constexpr std::size_t kBindSize = 1024 * 1024;

struct HandleCloser {
    void operator()(MdbHandle *h) const { mdb_close(h); }
};
struct TableFreer {
    void operator()(MdbTableDef *t) const { mdb_free_tabledef(t); }
};
using Handle = std::unique_ptr<MdbHandle, HandleCloser>;
using TableDef = std::unique_ptr<MdbTableDef, TableFreer>;

Handle openDatabase(const QString &path)
{
    Handle mdb(mdb_open(path.toLocal8Bit().constData(), MDB_NOFLAGS));
    if (mdb) {
        mdb_set_bind_size(mdb.get(), kBindSize);
    }
    return mdb;
}

} // namespace

ReadTable readTable(const QString &path, const QString &tableName)
{
    ReadTable result;
    Handle mdb = openDatabase(path);
    if (!mdb || !mdb_read_catalog(mdb.get(), MDB_ANY)) {
        return result;
    }
    QByteArray name = tableName.toUtf8();
    // Declared after the handle and therefore freed before it.
    TableDef table(mdb_read_table_by_name(mdb.get(), name.data(), MDB_TABLE));
    if (!table) {
        return result;
    }
    result.found = true;
    mdb_read_columns(table.get());
    const unsigned columns = table->num_cols;
    // Every buffer takes the bind size; left uninitialised, only the bytes used are touched.
    std::vector<std::unique_ptr<char[]>> buffers;
    for (unsigned i = 0; i < columns; ++i) {
        buffers.push_back(std::make_unique_for_overwrite<char[]>(kBindSize));
        buffers.back()[0] = '\0';
    }
    // Sized once before binding, because libmdb keeps the addresses of its elements.
    std::vector<int> lengths(columns);
    for (unsigned i = 0; i < columns; ++i) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
        result.columns.push_back({QString::fromUtf8(col->name), col->col_type, col->col_size});
        // libmdb numbers bound columns from 1, the vectors here from 0.
        mdb_bind_column(table.get(), int(i + 1), buffers[i].get(), &lengths[i]);
    }
    mdb_rewind_table(table.get());
    std::vector<MdbField> fields(columns + 1);
    while (mdb_fetch_row(table.get())) {
        int start = 0;
        size_t size = 0;
        // The fetch has already moved cur_row on, so the row just read is one back.
        mdb_find_row(mdb.get(), int(table->cur_row) - 1, &start, &size);
        mdb_crack_row(table.get(), start & 0x1fff, size, fields.data());
        std::vector<ReadCell> row(columns);
        for (unsigned i = 0; i < columns; ++i) {
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, i));
            ReadCell &cell = row[i];
            cell.isNull = fields[i].is_null;
            cell.text = QString::fromUtf8(buffers[i].get());
            // Jet keeps a Yes/No value in the row's null mask, so is_null reflects the value here
            // and not a missing one.
            if (col->col_type == MDB_BOOL) {
                cell.isNull = false;
            } else if (!cell.isNull && col->is_fixed && col->col_size > 0) {
                // Copied at once, since the next fetch may load another page into pg_buf.
                cell.raw = QByteArray(reinterpret_cast<const char *>(mdb->pg_buf) + col->cur_value_start, col->col_size);
            }
        }
        result.rows.push_back(std::move(row));
    }
    return result;
}

QStringList catalogNames(const QString &path, int objectType)
{
    QStringList names;
    Handle mdb = openDatabase(path);
    if (!mdb || !mdb_read_catalog(mdb.get(), objectType)) {
        return names;
    }
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == objectType) {
            names << QString::fromUtf8(entry->object_name);
        }
    }
    return names;
}

ToolResult runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    ToolResult result;
    // False on a timeout of two minutes and also when the program cannot start; exitCode then
    // keeps its default of -1.
    if (!process.waitForFinished(120000)) {
        result.err = process.errorString();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString jetDateText(const QByteArray &raw)
{
    double value = 0;
    std::memcpy(&value, raw.constData(), sizeof value);
    // Truncation goes towards zero and the fraction counts forward even for negative values:
    // -1.7708333 is day -1, 1899-12-29, plus 0.7708333 of a day, 18:30. Rounding down would give
    // day -2.
    const double days = std::trunc(value);
    const auto msecs = qint64(std::llround(std::fabs(value - days) * 86400000.0));
    const QDateTime dt(QDate(1899, 12, 30).addDays(qint64(days)), QTime(0, 0).addMSecs(int(msecs)));
    return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace mdbtest
