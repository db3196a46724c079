/*
 * Lays out a table's definition as one stream of bytes and cuts that stream into linked pages. The
 * stream is a fixed header, then an entry of fixed size per column, then the column names in the
 * same order, so entry and name belong together by position alone. The total length is filled in
 * last, when everything has been appended. Pages take consecutive numbers, because
 * writeTableDefinition works out each link as the number after its own.
 */
#include "mdb/TableDefinition.h"

#include "mdb/JetText.h"
#include "mdb/PageStore.h"

#include <algorithm>
#include <array>

namespace mdbwriter::jet {

namespace {

constexpr int kFirstPagePayload = kPageSize;
// A later page gives up some room to a header of its own; the first page's header is already part
// of the stream.
constexpr int kNextPagePayload = kPageSize - kTdefContinuationHeader;

void appendColumnEntry(QByteArray &out, const JetTable &table, const JetColumn &c)
{
    std::array<std::uint8_t, kTdefColumnEntrySize> e {};
    e[0] = std::uint8_t(c.code);
    put32(&e[1], kTdefStamp);
    put16(&e[5], std::uint32_t(c.number));
    put16(&e[7], std::uint32_t(c.varIndex));
    put16(&e[9], table.system ? 0u : std::uint32_t(c.number));
    put16(&e[11], kGeneralSortOrder);
    std::uint8_t flags = kColumnNullable | (c.fixed ? kColumnFixed : 0);
    if (table.system) {
        flags |= kColumnSystem;
    }
    e[15] = flags;
    e[16] = c.compressedUnicode ? kColumnCompressedUnicode : 0;
    // A column of variable length has no fixed place in the row, so its offset stays 0 and
    // varIndex tells it apart.
    put16(&e[21], c.fixed ? std::uint32_t(c.fixedOffset) : 0u);
    put16(&e[23], std::uint32_t(c.storedLength));
    out.append(reinterpret_cast<const char *>(e.data()), kTdefColumnEntrySize);
}

} // namespace

QByteArray tableDefinition(const JetTable &table, std::uint32_t usedPagesMap, std::uint32_t freePagesMap)
{
    QByteArray out(kTdefColumnsOffset, '\0');
    auto *h = reinterpret_cast<std::uint8_t *>(out.data());
    h[0] = kPageTableDef;
    h[1] = 0x01;
    put32(&h[12], kTdefStamp);
    put32(&h[16], std::uint32_t(table.rowCount));
    h[24] = 0x01; // autonumbers usable
    h[40] = table.system ? kTableTypeSystem : kTableTypeUser;
    const auto columnCount = std::uint32_t(table.columns.size());
    put16(&h[41], columnCount);                    // most columns a row may have
    put16(&h[43], std::uint32_t(table.varCount));
    put16(&h[45], columnCount);
    put32(&h[47], 0);                              // logical indexes
    put32(&h[51], 0);                              // index entries
    put32(&h[55], usedPagesMap);
    put32(&h[59], freePagesMap);

    for (const JetColumn &c : table.columns) {
        appendColumnEntry(out, table, c);
    }
    // Names follow in a second pass since all entries must come first. The length in front of each
    // counts the encoded bytes, not the characters.
    for (const JetColumn &c : table.columns) {
        const QByteArray name = encodeText(c.name, false);
        std::array<std::uint8_t, 2> len {};
        put16(len.data(), std::uint32_t(name.size()));
        out.append(reinterpret_cast<const char *>(len.data()), 2);
        out.append(name);
    }
    out.append(2, '\xff'); // end of the (empty) list of per-column usage maps

    // The appends may have moved the buffer, so the header pointer is taken again before the
    // length is stored.
    h = reinterpret_cast<std::uint8_t *>(out.data());
    put32(&h[8], std::uint32_t(out.size()));
    return out;
}

// Rounds up for what the first page cannot hold: a stream of exactly kPageSize bytes leaves rest
// at 0 and takes one page, one byte more takes two.
int tableDefinitionPageCount(const QByteArray &definition)
{
    const int rest = int(definition.size()) - kFirstPagePayload;
    return rest <= 0 ? 1 : 1 + (rest + kNextPagePayload - 1) / kNextPagePayload;
}

bool writeTableDefinition(PageStore &store, const QByteArray &definition, std::uint32_t firstPage)
{
    const int pages = tableDefinitionPageCount(definition);
    const auto *src = reinterpret_cast<const std::uint8_t *>(definition.constData());
    const int total = int(definition.size());
    std::array<std::uint8_t, kPageSize> page {};
    int pos = 0;
    for (int i = 0; i < pages; ++i) {
        page.fill(0);
        int start = 0;
        if (i == 0) {
            const int n = std::min(total, kFirstPagePayload);
            std::memcpy(page.data(), src, std::size_t(n));
            pos = n;
            start = n;
        } else {
            page[0] = kPageTableDef;
            page[1] = 0x01;
            const int n = std::min(total - pos, kNextPagePayload);
            std::memcpy(page.data() + kTdefContinuationHeader, src + pos, std::size_t(n));
            pos += n;
            start = kTdefContinuationHeader + n;
        }
        // Bytes 2 to 7 are set after the copy, which would otherwise overwrite them on the first
        // page. A full page gives -8 here, which is held at 0 instead of wrapping to a large
        // unsigned value.
        put16(&page[2], std::uint32_t(std::max(0, kPageSize - start - 8))); // free space minus 8
        put32(&page[4], i + 1 < pages ? firstPage + std::uint32_t(i) + 1 : 0u);
        // A failure stops here and leaves the earlier pages written.
        if (!store.write(firstPage + std::uint32_t(i), page.data())) {
            return false;
        }
    }
    return true;
}

} // namespace mdbwriter::jet
