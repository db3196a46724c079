#pragma once

// The first two pages of a Jet 4 database: the database definition page (format version,
// code page, sort order, creation date, an empty password) and the page of the
// database-wide map of free pages.

#include <QByteArray>
#include <QDateTime>

#include <cstdint>

namespace mdbwriter::jet {

/// Page 0, for a database created at `created`.
QByteArray headerPage(const QDateTime &created);

/// Page 1, for a file of `pageCount` pages, none of them free.
QByteArray freePageMapPage(std::uint32_t pageCount);

} // namespace mdbwriter::jet
