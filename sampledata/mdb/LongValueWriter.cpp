/*
 * Packs long values into rows of long-value pages and hands back the reference kept in the table
 * row. store() splits a value if needed, and place() puts each piece on the one open page, which
 * is written out when the next piece does not fit. Page numbers are allocated as a page is opened,
 * so pointers are usable before the page is on disk; finish() must write the last one.
 */
#include "mdb/LongValueWriter.h"

#include "mdb/PageStore.h"

#include <algorithm>

namespace mdbwriter::jet {

namespace {
constexpr qsizetype kMaxLongValueBytes = 0x00ffffff;
}

bool LongValueWriter::store(const QByteArray &bytes, std::uint8_t *reference, QString *error)
{
    const qsizetype n = bytes.size();
    if (n > kMaxLongValueBytes) {
        *error = QStringLiteral("A memo value of %1 bytes is longer than the format allows").arg(n);
        return false;
    }
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.constData());
    std::uint32_t head = 0;
    if (n <= kMaxSinglePageLongValue) {
        if (!place(nullptr, 0, data, int(n), &head, error)) {
            return false;
        }
        put32(reference, std::uint32_t(n) | kLongValueSinglePage);
    } else {
        // Placed last link first, so that each link knows where the next one is.
        const qsizetype links = (n + kLongValueChunk - 1) / kLongValueChunk;
        std::uint32_t next = 0;
        for (qsizetype i = links - 1; i >= 0; --i) {
            const qsizetype start = i * kLongValueChunk;
            const int size = int(std::min<qsizetype>(kLongValueChunk, n - start));
            std::uint8_t prefix[4];
            // The last link gets 0 as its pointer, which ends the chain; place() then sets next to
            // the row just added, for the link before it.
            put32(prefix, next);
            if (!place(prefix, 4, data + start, size, &next, error)) {
                return false;
            }
        }
        head = next;
        // A length without a flag bit marks a chain.
        put32(reference, std::uint32_t(n));
    }
    put32(reference + 4, head);
    put32(reference + 8, 0);
    return true;
}

bool LongValueWriter::place(const std::uint8_t *prefix, int prefixSize, const std::uint8_t *body, int bodySize,
                            std::uint32_t *pointer, QString *error)
{
    if (m_open && !m_page.fits(prefixSize + bodySize)) {
        if (!flushPage(error)) {
            return false;
        }
    }
    if (!m_open) {
        m_pageNumber = m_store.allocate();
        m_page.reset(RowPage::Kind::LongValue, 0);
        m_open = true;
    }
    const int row = m_page.addRow(prefix, prefixSize, body, bodySize);
    *pointer = pageRow(m_pageNumber, row);
    return true;
}

bool LongValueWriter::flushPage(QString *error)
{
    // Cleared before the write, so that finish() does not try the same page again after a failure.
    m_open = false;
    if (!m_store.write(m_pageNumber, m_page.bytes())) {
        *error = m_store.error();
        return false;
    }
    return true;
}

bool LongValueWriter::finish(QString *error)
{
    return !m_open || flushPage(error);
}

} // namespace mdbwriter::jet
