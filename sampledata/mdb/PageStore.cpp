/*
 * Collects consecutive pages in memory and writes each run with one seek and one write. write()
 * extends the run or flushes it and starts another, so pages may arrive in any order. commit()
 * flushes the last run, checks the file size against the pages allocated and only then lets the
 * temporary file replace the target.
 */
#include "mdb/PageStore.h"

#include "mdb/JetFormat.h"

namespace mdbwriter::jet {

namespace {
constexpr qsizetype kMaxRunBytes = 4 * 1024 * 1024;
}

PageStore::PageStore(const QString &path)
    : m_file(path)
{
    // Without a temporary file open() fails, rather than writing straight over the target.
    m_file.setDirectWriteFallback(false);
}

// QSaveFile removes its temporary file when destroyed without commit().
PageStore::~PageStore() = default;

bool PageStore::open(QString *error)
{
    if (!m_file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Cannot create \"%1\": %2").arg(m_file.fileName(), m_file.errorString());
        return false;
    }
    m_run.reserve(kMaxRunBytes);
    return true;
}

std::uint32_t PageStore::allocate(std::uint32_t count)
{
    const std::uint32_t first = m_pageCount;
    m_pageCount += count;
    return first;
}

bool PageStore::write(std::uint32_t page, const std::uint8_t *bytes)
{
    if (m_failed) {
        return false;
    }
    const auto runPages = std::uint32_t(m_run.size() / kPageSize);
    // A run starting at page 10 with 3 pages continues only with page 13; it is also cut at 4 MiB,
    // which is 1024 pages.
    if (!m_run.isEmpty() && (page != m_runStart + runPages || m_run.size() >= kMaxRunBytes)) {
        if (!flushRun()) {
            return false;
        }
    }
    if (m_run.isEmpty()) {
        m_runStart = page;
    }
    m_run.append(reinterpret_cast<const char *>(bytes), kPageSize);
    return true;
}

bool PageStore::flushRun()
{
    if (m_run.isEmpty()) {
        return true;
    }
    // Widened before multiplying, as page 1048576 already starts at 4 GiB, past 32 bits.
    const qint64 offset = qint64(m_runStart) * kPageSize;
    if (!m_file.seek(offset) || m_file.write(m_run) != m_run.size()) {
        m_error = QStringLiteral("Cannot write \"%1\": %2").arg(m_file.fileName(), m_file.errorString());
        // From here on write() refuses every page.
        m_failed = true;
        return false;
    }
    m_run.clear();
    return true;
}

bool PageStore::commit(QString *error)
{
    if (!flushRun()) {
        *error = m_error;
        return false;
    }
    m_file.flush();
    // A page allocated at the end but not written leaves the file short and is caught here, before
    // the target is replaced.
    if (m_file.size() != qint64(m_pageCount) * kPageSize) {
        *error = QStringLiteral("Internal error: \"%1\" has %2 bytes instead of %3 pages")
                     .arg(m_file.fileName()).arg(m_file.size()).arg(m_pageCount);
        return false;
    }
    if (!m_file.commit()) {
        *error = QStringLiteral("Cannot save \"%1\": %2").arg(m_file.fileName(), m_file.errorString());
        return false;
    }
    return true;
}

} // namespace mdbwriter::jet
