/*
 * Opens an Access file through libmdb and turns table rows into typed cells. The TableReader
 * constructor loads a table's columns and binds buffers for some of them; next() then moves to a
 * row, either by libmdb's own walk or, after restrictToPages(), over a given list of pages, and
 * decodes one cell per column. Values come from the handle's current page buffer, from the bound
 * buffers or from a further libmdb read, so they must be decoded before the handle moves on. The
 * cells are reused for the next row.
 */
#include "data/uMdbTableReader.h"

#include "data/uMdbImporter.h"

#include <QDate>
#include <QFile>
#include <QTime>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace data::mdbimport {
namespace {

// Keeps the low 13 bits of a row's start; the bits above them are not part of the offset.
constexpr int kOffsetMask = 0x1fff;
// libmdb writes this many bytes into every bound buffer; memo texts longer than this are
// cut by the library. Never below 4096 (smaller sizes overflow inside libmdb).
constexpr size_t kBindSize = 256 * 1024;

// One byte is read unsigned and the wider sizes signed: FF alone gives 255, FF FF gives -1.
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
    // The limit, some 8,200 years either side of the base date, also keeps the cast to whole days
    // in range. The empty text returned here makes readCell() leave the cell Null.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return {};
    // Truncation goes towards zero and the fraction is taken without its sign: -1.25 gives day -1
    // and 0.25 of a day, so 1899-12-29 06:00:00.
    qint64 days = static_cast<qint64>(std::trunc(value));
    qint64 seconds = std::llround(std::fabs(value - static_cast<double>(days)) * 86400.0);
    // Rounding can fill up the day: 0.999999 gives 86400 seconds, which must become 00:00:00 of
    // the next day, as QTime would wrap round without moving the date.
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

// The first three groups are little-endian numbers and the last eight bytes stand in order, so a
// value starting 01 02 03 04 prints as {04030201-...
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
        // The column size is in bytes, and from jetVersion 1 on a character counts two of them: a
        // size of 100 is declared VARCHAR(50).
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

} // namespace

MdbPtr openAccessFile(const QString &mdbPath)
{
    MdbPtr mdb(mdb_open(QFile::encodeName(mdbPath).constData(), MDB_NOFLAGS));
    if (!mdb)
        throw ImportFailure(kImportNotAccess, QStringLiteral("%1 is not an Access database").arg(mdbPath));
    // Must equal the size of the buffers the TableReader constructor allocates, since libmdb fills
    // them up to this limit.
    mdb_set_bind_size(mdb.get(), kBindSize);
    if (!mdb_read_catalog(mdb.get(), MDB_ANY))
        throw ImportFailure(kImportDamaged, QStringLiteral("the catalogue of %1 cannot be read").arg(mdbPath));
    return mdb;
}

// Returns places in the catalogue rather than entry pointers, which would be tied to this one
// handle.
std::vector<unsigned int> userTables(MdbHandle *mdb)
{
    std::vector<unsigned int> tables;
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            tables.push_back(i);
    }
    return tables;
}

TableReader::TableReader(MdbHandle *mdb, MdbCatalogEntry *entry) : m_mdb(mdb)
{
    m_table.reset(mdb_read_table(entry));
    if (!m_table)
        throw ImportFailure(kImportDamaged, QStringLiteral("the table %1 cannot be read")
                                                 .arg(QString::fromUtf8(entry->object_name)));
    if (!mdb_read_columns(m_table.get()))
        throw ImportFailure(kImportDamaged, QStringLiteral("the columns of table %1 cannot be read")
                                                 .arg(QString::fromUtf8(entry->object_name)));
    const int jetVersion = static_cast<int>(mdb->f->jet_version);
    // Sized once, before binding: libmdb keeps the addresses of each column's buffer and length,
    // so m_columns must not be resized or moved afterwards.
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
            // libmdb numbers columns from 1 when binding, hence the + 1.
            mdb_bind_column(m_table.get(), static_cast<int>(i) + 1, reader.buffer.data(), &reader.length);
        }
    }
    m_cells.resize(m_columns.size());
    m_nulls.resize(m_columns.size());
    m_fields.resize(m_table->num_cols);
    mdb_rewind_table(m_table.get());
}

// Returns false when the usage map gives an error; the list may then be partly filled and does not
// describe the table.
bool TableReader::dataPages(qint64 fileSize, std::vector<guint32> *pages) const
{
    pages->clear();
    // The pages libmdb's walk visits: each the next in the usage map after the one before.
    // A damaged map may name pages past the end of the file: the first of them is kept (its
    // read fails, which ends the table as the walk ends it), the rest are never reached.
    const qint64 pageSize = std::max<qint64>(1, static_cast<qint64>(m_mdb->fmt->pg_size));
    guint32 page = 0;
    for (;;) {
        const gint32 next = mdb_map_find_next(m_mdb, m_table->usage_map, static_cast<unsigned int>(m_table->map_sz), page);
        if (next < 0)
            return false;
        if (next == 0)
            return true;
        pages->push_back(static_cast<guint32>(next));
        // With 4096-byte pages and a file of 40960 bytes the pages are 0 to 9; a map entry of 10
        // is kept as the last one and the list ends there.
        if (static_cast<qint64>(next) * pageSize >= fileSize)
            return true;
        page = static_cast<guint32>(next);
    }
}

// Keeps the two pointers without copying the pages, so the caller's array must stay in place while
// rows are read. It can be called again for another run of the same table, which spares binding
// the columns anew.
void TableReader::restrictToPages(const guint32 *first, const guint32 *last)
{
    m_paged = true;
    m_page = first;
    // A table that counts no rows gets an empty range, whatever pages were passed.
    m_pagesEnd = m_table->num_rows == 0 ? first : last;
    m_pageRows = 0;
    m_nextRow = 0;
    m_pageFailed = false;
    // As libmdb's walk has it once started: the walk's own start never runs.
    m_table->cur_pg_num = 1;
    m_table->cur_row = 0;
}

bool TableReader::nextOnPages()
{
    MdbTableDef *table = m_table.get();
    for (;;) {
        while (m_nextRow < m_pageRows) {
            const unsigned int row = m_nextRow++;
            // A row that libmdb declines to return is skipped, and the loop tries the next one on
            // the page.
            const bool read = mdb_read_row(table, row) != 0;
            // cur_row stands one past the row just read, as it does after mdb_fetch_row();
            // readNullMask() relies on this in both modes.
            table->cur_row = row + 1;
            if (read)
                return true;
        }
        if (m_page == m_pagesEnd)
            return false;
        const guint32 page = *m_page++;
        // Cleared before the read, so that a page which fails or is skipped below leaves no row
        // count of the previous page behind.
        m_pageRows = 0;
        m_nextRow = 0;
        if (!mdb_read_pg(m_mdb, page)) {
            std::fprintf(stderr, "error: reading page %u failed.\n", page);
            m_pageFailed = true;
            // Drops the rest of the run, so further calls also return false. pageFailed() lets the
            // caller tell this from a normal end.
            m_page = m_pagesEnd;
            return false;
        }
        table->cur_phys_pg = page;
        // A data page begins with 0x01 and names its table's definition page at byte 4. A page of
        // another kind or owner adds no rows, and the walk goes on to the next.
        if (m_mdb->pg_buf[0] != 0x01 || static_cast<unsigned long>(mdb_get_int32(m_mdb->pg_buf, 4)) != table->entry->table_pg) {
            std::fprintf(stderr, "warning: page %u from map doesn't match the table\n", page);
            continue;
        }
        m_pageRows = static_cast<unsigned int>(mdb_get_int16(m_mdb->pg_buf, m_mdb->fmt->row_count_offset));
    }
}

bool TableReader::next()
{
    if (m_paged ? !nextOnPages() : !mdb_fetch_row(m_table.get()))
        return false;
    // NULL and a zero-length text look the same after a fetch; the row's null mask
    // tells them apart.
    bool crack = false;
    for (const ColumnReader &c : m_columns) {
        // Only a Text column of length zero is in doubt, so the second parse of the row is spared
        // for the others.
        if (c.col->col_type == MDB_TEXT && c.col->cur_value_len == 0)
            crack = true;
    }
    if (crack)
        readNullMask();
    // Without a crack no Text cell is empty, so the flag passed has no effect then.
    for (size_t i = 0; i < m_columns.size(); ++i)
        readCell(m_columns[i], m_cells[i], crack ? m_nulls[i] != 0 : true);
    return true;
}

// Types whose value libmdb delivers through a bound buffer. The remaining types are decoded
// straight from the page, which saves kBindSize bytes for each such column.
bool TableReader::needsBinding(int type)
{
    return type == MDB_TEXT || type == MDB_MEMO || type == MDB_OLE || type == MDB_NUMERIC;
}

void TableReader::readNullMask()
{
    // Starts with every column Null, so if the row cannot be found or parsed, an empty text is
    // read as Null.
    std::fill(m_nulls.begin(), m_nulls.end(), 1);
    int start = 0;
    size_t size = 0;
    if (mdb_find_row(m_mdb, static_cast<int>(m_table->cur_row) - 1, &start, &size) != 0 || size == 0)
        return;
    // The count is the row's own number of columns, which can be more than the table's (a
    // column deleted since the row was written); the fields are the table's.
    const int count = std::min(mdb_crack_row(m_table.get(), start & kOffsetMask, size, m_fields.data()),
                               static_cast<int>(m_fields.size()));
    // A negative count from a failed parse runs no turns. Flags are stored by the field's own
    // column number, since the position in m_fields need not match it.
    for (int k = 0; k < count; ++k) {
        const int column = m_fields[k].colnum;
        if (column >= 0 && column < static_cast<int>(m_nulls.size()))
            m_nulls[column] = m_fields[k].is_null;
    }
}

void TableReader::readCell(ColumnReader &c, Cell &cell, bool emptyTextIsNull)
{
    MdbColumn *col = c.col;
    const unsigned char *page = m_mdb->pg_buf;
    const int start = col->cur_value_start;
    const int len = col->cur_value_len;
    // Starts as Null, and the cases below change the kind only once a usable value is found. An
    // early return therefore means Null, not a failed row.
    cell.kind = Cell::Null;
    cell.bytes.clear();
    // Start and length come from the file, so a damaged row could point outside the page buffer;
    // values taken straight from the page are read only when this holds.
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
        // Currency is stored as a 64-bit count of ten-thousandths: 12345678 becomes 1234.5678.
        cell.d = static_cast<double>(readInt(page + start, 8)) / 10000.0;
        return;
    case MDB_FLOAT: {
        if (len < 4 || !inPage)
            return;
        float f = 0;
        // Copied rather than cast, because a value can start at any byte of the page and need not
        // be aligned for a float.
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
        // libmdb leaves a Decimal in the buffer as text, which is parsed back here; text that is
        // no number leaves the cell Null.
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
        // The length is the one libmdb wrote for the bound buffer, not len, which measures the
        // value as stored in the row and can differ after conversion.
        cell.bytes.assign(c.buffer.data(), static_cast<size_t>(std::max(0, c.length)));
        return;
    case MDB_MEMO:
        // Unlike Text, a Memo of length zero is taken as Null without a look at the null mask.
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
            // The block was allocated by libmdb for the caller, so it is released here once its
            // bytes are copied. With no block the cell stays Null.
            free(data);
        }
        return;
    }
    // Column types without a case, the ones declared BLOB, give Null in every row.
    default:
        return;
    }
}

} // namespace data::mdbimport
