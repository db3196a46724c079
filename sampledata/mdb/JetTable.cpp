/*
 * Turns table descriptions into the layout the file needs, giving each column its stored code,
 * sizes and place in the row. User and system tables take the same path: makeColumn for each
 * column, then assignPositions over the whole list, since a position depends on the columns before
 * it. Rows stay behind a callback, which a user table passes through and a system table builds
 * over its own row list.
 */
#include "mdb/JetTable.h"

#include <memory>

namespace mdbwriter::jet {

namespace {

// Bytes taken in the fixed part of a row. The -1 is what makes makeColumn treat a column as
// variable, so Boolean with its 0 still counts as fixed while taking no room.
int fixedSizeOf(ColumnCode code)
{
    switch (code) {
    case ColumnCode::Boolean: return 0; // stored in the null mask
    case ColumnCode::Byte: return 1;
    case ColumnCode::Integer: return 2;
    case ColumnCode::Long: return 4;
    case ColumnCode::Money:
    case ColumnCode::Double:
    case ColumnCode::DateTime: return 8;
    default: return -1; // variable length
    }
}

int storedLengthOf(ColumnCode code, int maxChars)
{
    switch (code) {
    case ColumnCode::Boolean: return 1;
    // Two bytes per character at full size: Text(50) gives 100.
    case ColumnCode::Text: return 2 * maxChars;
    case ColumnCode::Binary: return 510;
    case ColumnCode::Memo:
    case ColumnCode::Ole: return 0;
    default: return fixedSizeOf(code);
    }
}

JetColumn makeColumn(const QString &name, ColumnCode code, int maxChars, bool system)
{
    JetColumn c;
    c.name = name;
    c.code = code;
    c.maxChars = maxChars;
    c.fixed = fixedSizeOf(code) >= 0;
    c.fixedSize = c.fixed ? fixedSizeOf(code) : 0;
    c.storedLength = storedLengthOf(code, maxChars);
    c.compressedUnicode = !system && (code == ColumnCode::Text || code == ColumnCode::Memo);
    return c;
}

void assignPositions(JetTable &t)
{
    int fixedOffset = 0;
    int varCount = 0;
    // For Long, Text, Boolean, Double the fixed columns get offsets 0, 4 and 4, and varIndex runs
    // 0, 0, 1, 1; fixedSize ends at 12 and varCount at 1.
    for (std::size_t i = 0; i < t.columns.size(); ++i) {
        JetColumn &c = t.columns[i];
        c.number = int(i);
        if (c.fixed) {
            c.fixedOffset = fixedOffset;
            fixedOffset += c.fixedSize;
            c.varIndex = varCount;
        } else {
            c.varIndex = varCount++;
        }
    }
    t.fixedSize = fixedOffset;
    t.varCount = varCount;
}

} // namespace

ColumnCode columnCode(ColumnType type)
{
    switch (type) {
    case ColumnType::Boolean: return ColumnCode::Boolean;
    case ColumnType::Integer: return ColumnCode::Integer;
    case ColumnType::Long: return ColumnCode::Long;
    case ColumnType::Double: return ColumnCode::Double;
    case ColumnType::Currency: return ColumnCode::Money;
    case ColumnType::DateTime: return ColumnCode::DateTime;
    case ColumnType::Text: return ColumnCode::Text;
    case ColumnType::Memo: return ColumnCode::Memo;
    }
    return ColumnCode::Long;
}

JetTable layoutUserTable(const Table &table)
{
    JetTable t;
    t.name = table.name;
    for (const Column &c : table.columns) {
        t.columns.push_back(makeColumn(c.name, columnCode(c.type), c.type == ColumnType::Text ? c.size : 0, false));
    }
    assignPositions(t);
    t.rowCount = table.rowCount;
    t.row = table.row;
    return t;
}

JetTable layoutSystemTable(const QString &name, const std::vector<SystemColumn> &columns,
                           std::vector<std::vector<Value>> rows)
{
    JetTable t;
    t.name = name;
    t.system = true;
    for (const SystemColumn &c : columns) {
        t.columns.push_back(makeColumn(QString::fromLatin1(c.name), c.code, c.maxChars, true));
    }
    assignPositions(t);
    // Copies of the table share this one list, which the callback keeps alive; a row index must
    // lie below rowCount.
    auto shared = std::make_shared<std::vector<std::vector<Value>>>(std::move(rows));
    t.rowCount = std::int64_t(shared->size());
    t.row = [shared](std::int64_t index, std::vector<Value> &values) { values = (*shared)[std::size_t(index)]; };
    return t;
}

} // namespace mdbwriter::jet
