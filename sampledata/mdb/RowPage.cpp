/*
 * Fills a page from both ends: row bytes move m_top down while the offset list grows up behind the
 * header. addRow updates the row count and free space in the header each time, so the bytes are
 * complete after any call.
 */
#include "mdb/RowPage.h"

namespace mdbwriter::jet {

void RowPage::reset(Kind kind, std::uint32_t ownerPage)
{
    m_page.fill(0);
    m_page[0] = kPageData;
    m_page[1] = 0x01;
    if (kind == Kind::LongValue) {
        m_page[4] = 'L';
        m_page[5] = 'V';
        m_page[6] = 'A';
        m_page[7] = 'L';
    } else {
        put32(&m_page[4], ownerPage);
    }
    m_rows = 0;
    m_top = kPageSize;
    put16(&m_page[2], std::uint32_t(m_top - kDataHeaderSize));
}

bool RowPage::fits(int size) const
{
    // The space left lies between the offset list and the lowest row; the 2 added to size pays for
    // the new row's offset entry.
    const int freeSpace = m_top - (kDataHeaderSize + 2 * m_rows);
    return m_rows < kMaxRowsPerPage && size + 2 <= freeSpace;
}

int RowPage::addRow(const std::uint8_t *prefix, int prefixSize, const std::uint8_t *body, int bodySize)
{
    m_top -= prefixSize + bodySize;
    if (prefixSize > 0) {
        std::memcpy(&m_page[m_top], prefix, std::size_t(prefixSize));
    }
    if (bodySize > 0) {
        std::memcpy(&m_page[m_top + prefixSize], body, std::size_t(bodySize));
    }
    const int row = m_rows++;
    put16(&m_page[kDataHeaderSize + 2 * row], std::uint32_t(m_top));
    put16(&m_page[kDataRowCountOffset], std::uint32_t(m_rows));
    put16(&m_page[2], std::uint32_t(m_top - (kDataHeaderSize + 2 * m_rows)));
    return row;
}

} // namespace mdbwriter::jet
