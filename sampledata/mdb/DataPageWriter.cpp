/*
 * Fills one page in memory at a time: add() writes it out when the next row does not fit and opens
 * another, and finish() writes the last one, so a table without rows takes no page.
 */
#include "mdb/DataPageWriter.h"

#include "mdb/PageStore.h"

namespace mdbwriter::jet {

bool DataPageWriter::add(const QByteArray &row, QString *error)
{
    const int size = int(row.size());
    if (m_open && !m_page.fits(size)) {
        if (!flushPage(error)) {
            return false;
        }
    }
    if (!m_open) {
        m_pages.push_back(m_store.allocate());
        m_page.reset(RowPage::Kind::Table, m_tdefPage);
        m_open = true;
    }
    m_page.addRow(reinterpret_cast<const std::uint8_t *>(row.constData()), size);
    return true;
}

bool DataPageWriter::flushPage(QString *error)
{
    // Cleared first, so the next add() starts a new page.
    m_open = false;
    if (!m_store.write(m_pages.back(), m_page.bytes())) {
        *error = m_store.error();
        return false;
    }
    return true;
}

bool DataPageWriter::finish(QString *error)
{
    return !m_open || flushPage(error);
}

} // namespace mdbwriter::jet
