#pragma once

// The rows of every user table of an Access file, read by several readers side by side and
// handed over in the file's own order. The tables' data pages are cut into runs ("chunks");
// each reader opens the file on a handle of its own and reads the next chunk not yet taken,
// so that one large table is shared by every reader. The caller takes the chunks one after
// the other, in order; readers keep a few chunks ahead of it, and while it is busy elsewhere
// (making indexes) go on up to a bounded number of bytes, so that memory stays small whatever
// the size of the file.

#include "data/uMdbTableReader.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

namespace data::mdbimport {

/// One run of a table's data pages, or a whole table read through libmdb's own walk.
struct TableChunk {
    size_t table = 0;      ///< index into the tables given to ChunkedRead
    size_t firstPage = 0;  ///< into the table's pages
    size_t endPage = 0;
    bool wholeTable = false;
    bool firstOfTable = false;
    bool lastOfTable = false;
};

/// One value of a chunk's rows; its text or blob bytes lie in the chunk's `bytes`.
struct StoredCell {
    Cell::Kind kind = Cell::Null;
    union {
        qint64 i = 0;
        double d;
    };
    size_t offset = 0;
    size_t size = 0;
};

/// What a reader made of one chunk.
struct ChunkRows {
    std::vector<StoredCell> cells; ///< rows one after another, as many cells each as the table has columns
    std::string bytes;             ///< the texts and blobs of every cell, one after another
    qint64 rows = 0;
    bool pageFailed = false; ///< a page could not be read: the table ends with this chunk
    bool tooManyRows = false;
    bool failed = false;     ///< the table could not be opened on the reader's handle
    ImportFailure failure{0, {}};
};

/// A table to read: its place in the catalogue and its data pages.
struct TableToRead {
    unsigned int catalogIndex = 0;
    std::vector<guint32> pages;
    bool paged = false; ///< false: read whole through libmdb's walk
};

/// Cuts the tables into chunks of at most `chunkPages` pages (whole tables when it is 0).
std::vector<TableChunk> cutIntoChunks(const std::vector<TableToRead> &tables, size_t chunkPages);

class ChunkedRead {
public:
    /// Starts `readers` readers on concurrency::immediatePool(), as the writer waits for them
    /// (a stage of a pipeline). `maxRows` bounds the rows
    /// of one table (a damaged page chain can make libmdb's walk go round in circles).
    ChunkedRead(const QString &mdbPath, const std::vector<TableToRead> &tables, std::vector<TableChunk> chunks,
                int readers, qint64 maxRows);
    /// Stops the readers and waits for them.
    ~ChunkedRead();
    ChunkedRead(const ChunkedRead &) = delete;
    ChunkedRead &operator=(const ChunkedRead &) = delete;

    const std::vector<TableChunk> &chunks() const { return m_chunks; }

    /// The rows of chunk `k`, waiting for them. Chunks are taken in order, each once.
    ChunkRows take(size_t k);

private:
    struct Slot {
        bool ready = false;
        ChunkRows rows;
    };
    void readerLoop();
    void readChunk(MdbHandle *mdb, std::vector<std::unique_ptr<TableReader>> &open, size_t k, ChunkRows &out);

    QString m_path;
    const std::vector<TableToRead> &m_tables;
    std::vector<TableChunk> m_chunks;
    qint64 m_maxRows;
    size_t m_ahead;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Slot> m_slots;
    size_t m_nextToRead = 0;
    size_t m_nextToTake = 0;
    size_t m_waitingBytes = 0; ///< of the chunks read and not yet taken
    int m_running = 0;
    bool m_stop = false;
};

} // namespace data::mdbimport
