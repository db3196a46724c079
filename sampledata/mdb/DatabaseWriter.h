#pragma once

// Writes a whole database file. The layout:
//   page 0        database definition
//   page 1        database-wide map of free pages
//   pages 2..     table definitions (MSysObjects first, on page 2, as readers expect),
//                 then the pages holding every table's usage-map rows
//   then          data and long-value pages, table after table, and the bitmap pages of
//                 wide usage maps.
// Definitions, maps and the first two pages get their page numbers first and are written
// last, once the data pages are known.

#include "mdb/JetTable.h"
#include "mdb/MdbWriter.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace mdbwriter::jet {

class LongValueWriter;
class PageStore;

class DatabaseWriter {
public:
    /// Precondition: `database` passed validateDatabase().
    explicit DatabaseWriter(const Database &database);

    /// Writes the file through `store` (opened) and commits it. False with a message.
    bool write(PageStore &store, QString *error);

private:
    void layoutTables();
    std::vector<std::vector<Value>> catalogRows() const;
    std::vector<std::vector<Value>> queryRows() const;
    bool writeData(PageStore &store, std::size_t table, QString *error);
    bool writeUsageMaps(PageStore &store, QString *error);

    const Database &m_database;
    QDateTime m_created;
    std::vector<JetTable> m_tables;                 ///< system tables first
    std::vector<std::uint32_t> m_tdefPages;         ///< first definition page per table
    std::vector<std::vector<std::uint32_t>> m_dataPages;
    std::uint32_t m_firstMapPage = 0;
    LongValueWriter *m_longValues = nullptr;         ///< set while the data is written
};

} // namespace mdbwriter::jet
