#pragma once

// The pages of the database file being written: hands out page numbers and writes pages
// into a temporary file beside the target, which replaces the target only when complete.

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <cstdint>

namespace mdbwriter::jet {

class PageStore {
public:
    /// Prepares to write `path` (nothing is created until open()).
    explicit PageStore(const QString &path);
    /// Discards the temporary file unless commit() succeeded.
    ~PageStore();
    PageStore(const PageStore &) = delete;
    PageStore &operator=(const PageStore &) = delete;

    /// Opens the temporary file. False with a message when the folder is not writable.
    bool open(QString *error);

    /// Reserves the next page number (pages are numbered from 0, the header page).
    std::uint32_t allocate() { return m_pageCount++; }
    /// Reserves `count` consecutive pages; returns the first.
    std::uint32_t allocate(std::uint32_t count);
    std::uint32_t pageCount() const { return m_pageCount; }

    /// Writes one page of kPageSize bytes at its place. Pages may come in any order;
    /// consecutive ones are written together. False after a write error (see error()).
    bool write(std::uint32_t page, const std::uint8_t *bytes);

    /// Writes what is pending, syncs and renames the file onto the target path.
    bool commit(QString *error);

    QString error() const { return m_error; }

private:
    bool flushRun();

    QSaveFile m_file;
    QString m_error;
    QByteArray m_run;          ///< consecutive pages not yet written
    std::uint32_t m_runStart = 0;
    std::uint32_t m_pageCount = 0;
    bool m_failed = false;
};

} // namespace mdbwriter::jet
