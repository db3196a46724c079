/*
 * Turns a list of page numbers into the fixed-size map row of a table, choosing the form by the
 * span from first to last page. A narrow span sets bits in the row itself; a wide one fills bitmap
 * pages in memory, then allocates and writes them and keeps their numbers in the row.
 */
#include "mdb/UsageMap.h"

#include "mdb/JetFormat.h"
#include "mdb/PageStore.h"

#include <array>
#include <map>

namespace mdbwriter::jet {

QByteArray emptyUsageMapRow()
{
    return QByteArray(kUsageMapRowSize, '\0');
}

bool usageMapRow(PageStore &store, const std::vector<std::uint32_t> &pages, QByteArray &row, QString *error)
{
    row = emptyUsageMapRow();
    auto *r = reinterpret_cast<std::uint8_t *>(row.data());
    if (pages.empty()) {
        return true;
    }
    const std::uint32_t first = pages.front();
    // Relies on ascending order. Pages 100 and 611 are 511 apart and fit inline; 100 and 612 do
    // not.
    if (pages.back() - first < std::uint32_t(kInlineMapBits)) {
        put32(r + 1, first);
        for (std::uint32_t p : pages) {
            const std::uint32_t bit = p - first;
            r[5 + bit / 8] |= std::uint8_t(1u << (bit % 8));
        }
        return true;
    }

    r[0] = 0x01;
    std::map<std::uint32_t, std::array<std::uint8_t, kPageSize>> bitmaps;
    for (std::uint32_t p : pages) {
        // Page 40000 falls in bitmap 1 at bit 7264, which is the lowest bit of byte 4 + 908.
        const std::uint32_t index = p / kBitmapPageBits;
        if (index >= std::uint32_t(kReferenceMapPages)) {
            *error = QStringLiteral("The database is larger than the format allows");
            return false;
        }
        auto [it, added] = bitmaps.try_emplace(index);
        if (added) {
            it->second.fill(0);
            it->second[0] = kPageUsageBitmap;
            it->second[1] = 0x01;
        }
        const std::uint32_t bit = p % kBitmapPageBits;
        it->second[4 + bit / 8] |= std::uint8_t(1u << (bit % 8));
    }
    // Allocation waits until every page has passed the range check. Ranges without pages keep a
    // pointer of 0.
    for (const auto &[index, bitmap] : bitmaps) {
        const std::uint32_t page = store.allocate();
        put32(r + 1 + 4 * index, page);
        if (!store.write(page, bitmap.data())) {
            *error = store.error();
            return false;
        }
    }
    return true;
}

} // namespace mdbwriter::jet
