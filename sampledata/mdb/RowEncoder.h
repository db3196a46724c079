#pragma once

// Turns one row of values into the bytes of a Jet 4 row:
//   column count (2) | fixed columns | variable columns | end offset (2) |
//   variable column offsets, last first (2 each) | variable column count (2) | null mask
// The null mask has one bit per column, set when the value is present; a Boolean's value
// is its bit. Memo values stay in the row when short, else go to long-value pages.

#include "mdb/JetTable.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace mdbwriter::jet {

class LongValueWriter;

class RowEncoder {
public:
    RowEncoder(const JetTable &table, LongValueWriter &longValues);

    /// Encodes `values` (one per column) into `row`. False with a message naming the table,
    /// the row and the column when a value does not suit its column or the row is too large.
    bool encode(const std::vector<Value> &values, std::int64_t rowIndex, QByteArray &row, QString *error);

private:
    /// Checks a value against its column and prepares its bytes (variable columns).
    bool prepare(const JetColumn &column, const Value &value, std::int64_t rowIndex, QString *error);
    int rowSize() const;
    QString where(const JetColumn &column, std::int64_t rowIndex) const;

    const JetTable &m_table;
    LongValueWriter &m_longValues;
    std::vector<std::uint8_t> m_present;  ///< per column: value present (Boolean: its value)
    std::vector<QByteArray> m_varBytes;   ///< per variable column: stored bytes
    std::vector<bool> m_isMemo;           ///< per variable column
    std::vector<bool> m_inline;           ///< per variable column: memo kept in the row
};

} // namespace mdbwriter::jet
