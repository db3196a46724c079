/*
 * Encodes table rows in two passes over the columns. The first, prepare, checks each value, notes
 * whether it is present and stores the bytes of text and memos in buffers; rowSize then works out
 * the length from these, which decides whether memos can stay in the row. Only after that does
 * encode write the fixed part, the variable part with its offsets, and the null mask. The buffers
 * are members and are overwritten by the next row, so one encoder handles one row at a time.
 */
#include "mdb/RowEncoder.h"

#include "mdb/JetText.h"
#include "mdb/LongValueWriter.h"

#include <algorithm>
#include <limits>

namespace mdbwriter::jet {

namespace {

// Gives a null pointer when the value holds another type, which prepare uses as its type test.
template <typename T>
const T *as(const Value &v)
{
    return std::get_if<T>(&v);
}

const char *typeName(ColumnCode code)
{
    switch (code) {
    case ColumnCode::Boolean: return "Yes/No";
    case ColumnCode::Byte: return "Byte";
    case ColumnCode::Integer: return "Integer";
    case ColumnCode::Long: return "Long Integer";
    case ColumnCode::Money: return "Currency";
    case ColumnCode::Double: return "Double";
    case ColumnCode::DateTime: return "Date/Time";
    case ColumnCode::Binary: return "Binary";
    case ColumnCode::Text: return "Text";
    case ColumnCode::Ole: return "OLE Object";
    case ColumnCode::Memo: return "Memo";
    }
    return "?";
}

} // namespace

// Sizes the buffers once for all encode calls. table and longValues are held by reference and must
// outlive the encoder, and the varIndex of each variable column must be below varCount.
RowEncoder::RowEncoder(const JetTable &table, LongValueWriter &longValues)
    : m_table(table)
    , m_longValues(longValues)
    , m_present(table.columns.size(), 0)
    , m_varBytes(std::size_t(table.varCount))
    , m_isMemo(std::size_t(table.varCount), false)
    , m_inline(std::size_t(table.varCount), false)
{
    for (const JetColumn &c : table.columns) {
        if (!c.fixed) {
            m_isMemo[std::size_t(c.varIndex)] = c.code == ColumnCode::Memo;
        }
    }
}

QString RowEncoder::where(const JetColumn &column, std::int64_t rowIndex) const
{
    return QStringLiteral("table \"%1\", row %2, column \"%3\"").arg(m_table.name).arg(rowIndex).arg(column.name);
}

bool RowEncoder::prepare(const JetColumn &c, const Value &v, std::int64_t rowIndex, QString *error)
{
    const std::size_t col = std::size_t(c.number);
    // An invalid QDateTime counts as null, whatever the column.
    const bool isNull = std::holds_alternative<std::monostate>(v)
                        || (as<QDateTime>(v) && !as<QDateTime>(v)->isValid());
    bool ok = isNull;
    switch (c.code) {
    case ColumnCode::Boolean:
        ok = ok || as<bool>(v);
        // A Boolean has no null of its own: null and false both leave the bit clear.
        m_present[col] = as<bool>(v) && *as<bool>(v) ? 1 : 0;
        break;
    case ColumnCode::Byte:
    case ColumnCode::Integer:
    case ColumnCode::Long:
        // A null skips this test and passes because ok began as isNull. For a Byte, 255 is
        // accepted and 256 fails.
        if (const auto *i = as<std::int64_t>(v)) {
            const std::int64_t lo = c.code == ColumnCode::Byte ? 0
                                    : c.code == ColumnCode::Integer ? std::numeric_limits<std::int16_t>::min()
                                                                    : std::numeric_limits<std::int32_t>::min();
            const std::int64_t hi = c.code == ColumnCode::Byte ? 255
                                    : c.code == ColumnCode::Integer ? std::numeric_limits<std::int16_t>::max()
                                                                    : std::numeric_limits<std::int32_t>::max();
            if (*i < lo || *i > hi) {
                *error = QStringLiteral("%1: %2 is out of the range of %3").arg(where(c, rowIndex)).arg(*i).arg(QLatin1String(typeName(c.code)));
                return false;
            }
            ok = true;
        }
        break;
    case ColumnCode::Double:
        ok = ok || as<double>(v) || as<std::int64_t>(v);
        break;
    case ColumnCode::Money:
        ok = ok || as<Currency>(v);
        break;
    case ColumnCode::DateTime:
        ok = ok || as<QDateTime>(v);
        break;
    case ColumnCode::Text:
    case ColumnCode::Memo:
        if (const auto *s = as<QString>(v)) {
            // The length counts UTF-16 units, as QString does, so a character outside the basic
            // plane counts twice.
            if (c.code == ColumnCode::Text && s->size() > c.maxChars) {
                *error = QStringLiteral("%1: text of %2 characters is longer than the column's %3")
                             .arg(where(c, rowIndex)).arg(s->size()).arg(c.maxChars);
                return false;
            }
            const bool compress = c.compressedUnicode && (c.code == ColumnCode::Text || s->size() <= kMaxCompressedLongText);
            m_varBytes[std::size_t(c.varIndex)] = encodeText(*s, compress);
            ok = true;
        }
        break;
    // There is no encoding here for these types, so only null gets through.
    case ColumnCode::Binary:
    case ColumnCode::Ole:
        break;
    }
    if (!ok) {
        *error = QStringLiteral("%1: the value does not suit a %2 column").arg(where(c, rowIndex), QLatin1String(typeName(c.code)));
        return false;
    }
    if (c.code != ColumnCode::Boolean) {
        m_present[col] = isNull ? 0 : 1;
    }
    if (!c.fixed && isNull) {
        m_varBytes[std::size_t(c.varIndex)].clear();
    }
    return true;
}

// Must add up to exactly what encode writes, and needs m_present, m_varBytes and m_inline to be
// set for the row. With 5 columns, fixedSize 8 and two variable text values of 10 and 0 bytes, the
// column count, fixed part and mask take 2 + 8 + 1, the data 10, and the end offset, two offsets
// and variable count 2 + 4 + 2, in all 29.
int RowEncoder::rowSize() const
{
    const int columns = int(m_table.columns.size());
    int size = 2 + m_table.fixedSize + (columns + 7) / 8;
    if (m_table.varCount == 0) {
        // Short rows are padded (before the null mask) so that each row can later be
        // replaced by a pointer to its new place, as Access does.
        return std::max(size, kMinRowSize);
    }
    for (const JetColumn &c : m_table.columns) {
        if (c.fixed || !m_present[std::size_t(c.number)]) {
            continue;
        }
        const auto v = std::size_t(c.varIndex);
        if (m_isMemo[v]) {
            size += kLongValueHeaderSize + (m_inline[v] ? int(m_varBytes[v].size()) : 0);
        } else {
            size += int(m_varBytes[v].size());
        }
    }
    return size + 2 + 2 * m_table.varCount + 2;
}

bool RowEncoder::encode(const std::vector<Value> &values, std::int64_t rowIndex, QByteArray &row, QString *error)
{
    const std::size_t columns = m_table.columns.size();
    for (std::size_t i = 0; i < columns; ++i) {
        // m_present and the later loops index by the column's number, so column i must have number
        // i for the value checked here to be the one written.
        if (!prepare(m_table.columns[i], values[i], rowIndex, error)) {
            return false;
        }
    }
    // Short memos stay in the row, unless that makes the row too large for a page.
    for (std::size_t v = 0; v < m_inline.size(); ++v) {
        m_inline[v] = m_isMemo[v] && m_varBytes[v].size() <= kMaxInlineLongValue;
    }
    // All memos move out together and leave only their headers, so the size has to be computed
    // again. Both checks come before the first store call, so a row that is too large writes no
    // long values.
    if (rowSize() > kMaxRowSize) {
        std::fill(m_inline.begin(), m_inline.end(), false);
    }
    const int size = rowSize();
    if (size > kMaxRowSize) {
        *error = QStringLiteral("table \"%1\", row %2: the row takes %3 bytes, more than the %4 a page holds")
                     .arg(m_table.name).arg(rowIndex).arg(size).arg(kMaxRowSize);
        return false;
    }

    row.resize(size);
    // Nulls in the fixed part, the padding of short rows and the mask bits, which are only OR-ed
    // in, all rely on the row starting as zeros.
    row.fill('\0');
    auto *p = reinterpret_cast<std::uint8_t *>(row.data());
    put16(p, std::uint32_t(columns));

    // Fixed part.
    for (const JetColumn &c : m_table.columns) {
        if (!c.fixed || !m_present[std::size_t(c.number)] || c.code == ColumnCode::Boolean) {
            continue;
        }
        std::uint8_t *f = p + 2 + c.fixedOffset;
        const Value &v = values[std::size_t(c.number)];
        switch (c.code) {
        case ColumnCode::Byte: f[0] = std::uint8_t(*as<std::int64_t>(v)); break;
        case ColumnCode::Integer: put16(f, std::uint32_t(*as<std::int64_t>(v))); break;
        case ColumnCode::Long: put32(f, std::uint32_t(*as<std::int64_t>(v))); break;
        case ColumnCode::Double:
            putDouble(f, as<double>(v) ? *as<double>(v) : double(*as<std::int64_t>(v)));
            break;
        case ColumnCode::Money: put64(f, std::uint64_t(as<Currency>(v)->tenThousandths)); break;
        case ColumnCode::DateTime: putDouble(f, dateTimeToJet(*as<QDateTime>(v))); break;
        default: break;
        }
    }

    int pos = 2 + m_table.fixedSize;
    if (m_table.varCount > 0) {
        std::vector<int> offsets(std::size_t(m_table.varCount) + 1);
        for (const JetColumn &c : m_table.columns) {
            if (c.fixed) {
                continue;
            }
            const auto v = std::size_t(c.varIndex);
            // A null also gets an offset, equal to the next one, and so has length zero. This
            // needs varIndex to rise in the order of the columns, as each value ends where the
            // next begins.
            offsets[v] = pos;
            if (!m_present[std::size_t(c.number)]) {
                continue;
            }
            const QByteArray &bytes = m_varBytes[v];
            if (m_isMemo[v]) {
                if (m_inline[v]) {
                    put32(p + pos, std::uint32_t(bytes.size()) | kLongValueInline);
                    std::memcpy(p + pos + kLongValueHeaderSize, bytes.constData(), std::size_t(bytes.size()));
                    pos += kLongValueHeaderSize + int(bytes.size());
                } else {
                    if (!m_longValues.store(bytes, p + pos, error)) {
                        *error = QStringLiteral("%1: %2").arg(where(c, rowIndex), *error);
                        return false;
                    }
                    pos += kLongValueHeaderSize;
                }
            } else {
                std::memcpy(p + pos, bytes.constData(), std::size_t(bytes.size()));
                pos += int(bytes.size());
            }
        }
        offsets[std::size_t(m_table.varCount)] = pos; // end of the variable data
        // With fixedSize 8 and text values of 10 and 0 bytes, offsets holds 10, 20, 20 and is
        // written as 20, 20, 10.
        for (int v = m_table.varCount; v >= 0; --v) {
            put16(p + pos, std::uint32_t(offsets[std::size_t(v)]));
            pos += 2;
        }
        put16(p + pos, std::uint32_t(m_table.varCount));
        pos += 2;
    }

    // Null mask, at the very end of the row.
    pos = size - int((columns + 7) / 8);
    // The mask is placed from size and not from the running pos, because padding can leave a gap
    // before it. Column 9 is bit 1 of mask byte 1, so 0x02 is set there.
    for (std::size_t i = 0; i < columns; ++i) {
        if (m_present[i]) {
            p[pos + int(i / 8)] |= std::uint8_t(1u << (i % 8));
        }
    }
    return true;
}

} // namespace mdbwriter::jet
