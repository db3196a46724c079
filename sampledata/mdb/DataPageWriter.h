#pragma once

// Packs the rows of one table into its data pages, in order, and remembers the pages for
// the table's usage map.

#include "mdb/RowPage.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace mdbwriter::jet {

class PageStore;

class DataPageWriter {
public:
    DataPageWriter(PageStore &store, std::uint32_t tableDefinitionPage)
        : m_store(store), m_tdefPage(tableDefinitionPage) {}

    /// Appends a row (at most kMaxRowSize bytes), starting a new page when needed.
    bool add(const QByteArray &row, QString *error);
    /// Writes the last page. Call once, after the last row.
    bool finish(QString *error);

    /// The table's data pages, ascending.
    const std::vector<std::uint32_t> &pages() const { return m_pages; }

private:
    bool flushPage(QString *error);

    PageStore &m_store;
    std::uint32_t m_tdefPage;
    RowPage m_page;
    bool m_open = false;
    std::vector<std::uint32_t> m_pages;
};

} // namespace mdbwriter::jet
