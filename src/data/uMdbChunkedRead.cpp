/*
 * Cuts tables into runs of pages and has pool tasks read them ahead of one consumer. Each reader
 * claims the next chunk number under the mutex, reads that chunk unlocked on its own handle and
 * leaves the rows in the chunk's slot; take() empties the slot and lets the readers move on. One
 * mutex and one condition variable cover the slots, the counters and the stop flag. The tables are
 * held by reference, so they must outlive the object.
 */
#include "data/uMdbChunkedRead.h"

#include "common/ThreadPools.h"
#include "data/uMdbImporter.h"

#include <algorithm>
#include <exception>

namespace data::mdbimport {
namespace {

// While the writer is busy (making a table's indexes, say) the readers go on up to this many
// bytes of rows ahead of it, and never more than this many chunks.
constexpr size_t kWaitingBytes = 48 * 1024 * 1024;
constexpr size_t kMostAhead = 512;

// Counts sizes, not capacities, so a chunk adds and later removes the same amount of
// m_waitingBytes.
size_t bytesOf(const ChunkRows &rows)
{
    return rows.cells.size() * sizeof(StoredCell) + rows.bytes.size();
}

} // namespace

std::vector<TableChunk> cutIntoChunks(const std::vector<TableToRead> &tables, size_t chunkPages)
{
    std::vector<TableChunk> chunks;
    for (size_t t = 0; t < tables.size(); ++t) {
        const TableToRead &table = tables[t];
        const size_t first = chunks.size();
        if (!table.paged || chunkPages == 0) {
            TableChunk whole;
            whole.table = t;
            whole.endPage = table.pages.size();
            whole.wholeTable = !table.paged;
            chunks.push_back(whole);
        } else {
            // 300 pages with chunkPages 128 give the runs [0,128), [128,256) and [256,300). The p
            // == 0 test gives a table without pages one empty chunk, so the first and last marks
            // below have a chunk to sit on.
            for (size_t p = 0; p < table.pages.size() || p == 0; p += chunkPages) {
                TableChunk chunk;
                chunk.table = t;
                chunk.firstPage = p;
                chunk.endPage = std::min(table.pages.size(), p + chunkPages);
                chunks.push_back(chunk);
                if (table.pages.empty())
                    break;
            }
        }
        chunks[first].firstOfTable = true;
        chunks.back().lastOfTable = true;
    }
    return chunks;
}

ChunkedRead::ChunkedRead(const QString &mdbPath, const std::vector<TableToRead> &tables, std::vector<TableChunk> chunks,
                         int readers, qint64 maxRows)
    : m_path(mdbPath), m_tables(tables), m_chunks(std::move(chunks)), m_maxRows(maxRows),
      m_ahead(static_cast<size_t>(std::max(1, readers)) * 3), m_slots(m_chunks.size())
{
    // At least one reader starts even when there are no chunks; it finds nothing to claim and
    // leaves.
    const int count = std::max(1, std::min<int>(readers, static_cast<int>(m_chunks.size())));
    // Set before any task starts, because each task counts itself out of it on leaving.
    m_running = count;
    for (int i = 0; i < count; ++i)
        concurrency::immediatePool()->start([this] { readerLoop(); });
}

ChunkedRead::~ChunkedRead()
{
    std::unique_lock lock(m_mutex);
    m_stop = true;
    m_changed.notify_all();
    // m_stop is looked at only between chunks, so this can last as long as the chunks now being
    // read. Members may go only once no reader can touch them.
    m_changed.wait(lock, [this] { return m_running == 0; });
}

ChunkRows ChunkedRead::take(size_t k)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this, k] { return m_slots[k].ready; });
    ChunkRows rows = std::move(m_slots[k].rows);
    // The slot is no longer ready after this, so taking the same chunk twice would wait forever.
    m_slots[k] = Slot();
    m_waitingBytes -= bytesOf(rows);
    m_nextToTake = k + 1;
    m_changed.notify_all();
    return rows;
}

void ChunkedRead::readerLoop()
{
    MdbPtr mdb;
    ImportFailure openFailure(0, {});
    try {
        mdb = openAccessFile(m_path);
    } catch (const ImportFailure &failure) {
        openFailure = failure;
    }
    // The reader of the table being read, kept from one of its chunks to the next.
    std::vector<std::unique_ptr<TableReader>> open(m_tables.size());
    for (;;) {
        size_t k = 0;
        {
            std::unique_lock lock(m_mutex);
            // The first m_ahead chunks past the consumer (12 for 4 readers) are allowed whatever
            // the byte count, so the chunk it waits for can always be claimed. Beyond that the
            // byte limit decides. It is checked before reading, so chunks in progress can
            // overshoot it.
            m_changed.wait(lock, [this] {
                return m_stop || m_nextToRead >= m_chunks.size() || m_nextToRead < m_nextToTake + m_ahead
                    || (m_waitingBytes < kWaitingBytes && m_nextToRead < m_nextToTake + kMostAhead);
            });
            if (m_stop || m_nextToRead >= m_chunks.size())
                break;
            k = m_nextToRead++;
        }
        ChunkRows rows;
        // A reader without a handle still claims chunks and fills their slots with the failure, so
        // take() is not left waiting.
        if (!mdb) {
            rows.failed = true;
            rows.failure = openFailure;
        } else {
            readChunk(mdb.get(), open, k, rows);
        }
        std::lock_guard lock(m_mutex);
        m_waitingBytes += bytesOf(rows);
        m_slots[k].rows = std::move(rows);
        m_slots[k].ready = true;
        m_changed.notify_all();
    }
    // The table readers work on the handle, so they are released before it.
    open.clear();
    mdb.reset();
    std::lock_guard lock(m_mutex);
    --m_running;
    m_changed.notify_all();
}

void ChunkedRead::readChunk(MdbHandle *mdb, std::vector<std::unique_ptr<TableReader>> &open, size_t k, ChunkRows &out)
{
    const TableChunk &chunk = m_chunks[k];
    const TableToRead &table = m_tables[chunk.table];
    try {
        std::unique_ptr<TableReader> &reader = open[chunk.table];
        if (!reader || chunk.wholeTable) {
            for (auto &other : open)
                other.reset(); // the bound buffers of a table are large: one table open at a time
            // The index is looked up in this handle's own catalogue; entries of another handle
            // must not be mixed in.
            auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, table.catalogIndex));
            reader = std::make_unique<TableReader>(mdb, entry);
        }
        if (!chunk.wholeTable)
            reader->restrictToPages(table.pages.data() + chunk.firstPage, table.pages.data() + chunk.endPage);
        while (reader->next()) {
            for (const Cell &cell : reader->cells()) {
                StoredCell &stored = out.cells.emplace_back();
                stored.kind = cell.kind;
                if (cell.kind == Cell::Real)
                    stored.d = cell.d;
                else
                    stored.i = cell.i;
                if (cell.kind == Cell::Text || cell.kind == Cell::Blob) {
                    stored.offset = out.bytes.size();
                    stored.size = cell.bytes.size();
                    out.bytes.append(cell.bytes);
                }
            }
            // The row that passes the limit is still stored: with a limit of 100 the chunk ends at
            // 101 rows.
            if (++out.rows > m_maxRows) {
                out.tooManyRows = true;
                break;
            }
        }
        out.pageFailed = reader->pageFailed();
        if (chunk.wholeTable)
            reader.reset();
    } catch (const ImportFailure &failure) {
        out.failed = true;
        out.failure = failure;
    } catch (const std::exception &error) {
        out.failed = true;
        out.failure = ImportFailure(kImportDamaged, QString::fromLocal8Bit(error.what()));
    }
}

} // namespace data::mdbimport
