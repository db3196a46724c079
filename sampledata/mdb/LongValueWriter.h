#pragma once

// Long-value (LVAL) pages: where memo values too long to stay inside their row live.
// A value of up to one page row goes into one row of a long-value page (rows of several
// values share a page); a longer one becomes a chain of rows, one page each, each row
// starting with a pointer to the next.

#include "mdb/RowPage.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace mdbwriter::jet {

class PageStore;

class LongValueWriter {
public:
    explicit LongValueWriter(PageStore &store) : m_store(store) {}

    /// Stores `bytes` on long-value pages and writes the 12-byte reference that the row
    /// keeps into `reference`. False with a message when the value is too long for the
    /// format (16 MiB) or the file cannot be written.
    bool store(const QByteArray &bytes, std::uint8_t *reference, QString *error);

    /// Writes the page being filled. Call once, after the last value.
    bool finish(QString *error);

private:
    /// Adds one row, starting a new page when the current one is full; returns its pointer.
    bool place(const std::uint8_t *prefix, int prefixSize, const std::uint8_t *body, int bodySize,
               std::uint32_t *pointer, QString *error);
    bool flushPage(QString *error);

    PageStore &m_store;
    RowPage m_page;
    std::uint32_t m_pageNumber = 0;
    bool m_open = false;
};

} // namespace mdbwriter::jet
