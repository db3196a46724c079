#pragma once

// A page that holds rows: the data pages of tables, the long-value (LVAL) pages of memo
// values and the pages of usage maps share this layout. Rows grow from the end of the
// page towards its header; the header lists where each row starts.

#include "mdb/JetFormat.h"

#include <array>
#include <cstdint>

namespace mdbwriter::jet {

class RowPage {
public:
    /// What the owner field of the header says: a table definition page, or the "LVAL" mark.
    enum class Kind { Table, LongValue };

    RowPage() { reset(Kind::Table, 0); }

    /// Empties the page and sets its owner (a table definition page for Kind::Table).
    void reset(Kind kind, std::uint32_t ownerPage);

    int rowCount() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }
    /// True when a row of `size` bytes still fits (with its offset entry).
    bool fits(int size) const;
    /// Adds a row made of `prefix` (may be empty) followed by `body`; returns its row
    /// number. Precondition: fits(prefixSize + bodySize).
    int addRow(const std::uint8_t *prefix, int prefixSize, const std::uint8_t *body, int bodySize);
    int addRow(const std::uint8_t *body, int bodySize) { return addRow(nullptr, 0, body, bodySize); }

    const std::uint8_t *bytes() const { return m_page.data(); }

private:
    std::array<std::uint8_t, kPageSize> m_page {};
    int m_rows = 0;
    int m_top = kPageSize; ///< start of the lowest row
};

} // namespace mdbwriter::jet
