#pragma once

// Usage maps: which pages a table owns. A map is one row of 69 bytes: either a bitmap
// inline (type 0: first page, then one bit per page for 512 pages), or (type 1) pointers
// to bitmap pages of their own, each covering 32 736 pages.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace mdbwriter::jet {

class PageStore;

/// The map row of `pages` (ascending). Bitmap pages needed by a wide map are allocated
/// and written at once. False with a message when the pages lie beyond what a map covers.
bool usageMapRow(PageStore &store, const std::vector<std::uint32_t> &pages, QByteArray &row, QString *error);

/// An inline map of no pages.
QByteArray emptyUsageMapRow();

} // namespace mdbwriter::jet
