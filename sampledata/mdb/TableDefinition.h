#pragma once

// The table definition (TDEF) pages of a table: its header, column entries and column
// names. A definition longer than one page continues on further pages.

#include "mdb/JetTable.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace mdbwriter::jet {

class PageStore;

/// The definition of `table` as one byte stream, the first 8 bytes being the page header
/// of its first page. `usedPagesMap` and `freePagesMap` point to the rows of its usage maps.
QByteArray tableDefinition(const JetTable &table, std::uint32_t usedPagesMap, std::uint32_t freePagesMap);

/// How many pages the definition stream takes.
int tableDefinitionPageCount(const QByteArray &definition);

/// Splits the definition over the consecutive pages starting at `firstPage` and writes them.
bool writeTableDefinition(PageStore &store, const QByteArray &definition, std::uint32_t firstPage);

} // namespace mdbwriter::jet
