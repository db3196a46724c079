/*
 * Groups item boxes into a tree of 16-way nodes held in flat arrays, then walks it from the root
 * to find what meets an extent. Building orders the ids so that near boxes share a node and unites
 * them level by level until one box is left. No child links are stored: node k covers entries 16k
 * to 16k + 15 of the level below, and both building and querying rely on that.
 */
#include "engine/GisSpatialIndex.h"

#include <algorithm>
#include <cmath>

namespace gis {

void GisSpatialIndex::build(const std::vector<GisExtent> &boxes)
{
    m_items.clear();
    m_levels.clear();
    for (std::uint32_t i = 0; i < boxes.size(); ++i) {
        if (!boxes[i].isEmpty())
            m_items.push_back(i);
    }
    if (m_items.empty())
        return;
    // Sums of the two edges, twice the centre; halving would not change the order.
    auto cx = [&](std::uint32_t i) { return boxes[i].XMin + boxes[i].XMax; };
    auto cy = [&](std::uint32_t i) { return boxes[i].YMin + boxes[i].YMax; };
    const std::size_t n = m_items.size();
    // For 1000 boxes: 63 leaves, 8 slices of 128 items. A slice is a multiple of the fanout, so no
    // leaf straddles two slices.
    const std::size_t leaves = (n + kFanout - 1) / kFanout;
    const auto slices = std::size_t(std::ceil(std::sqrt(double(leaves))));
    const std::size_t perSlice = slices * kFanout;
    std::sort(m_items.begin(), m_items.end(), [&](std::uint32_t a, std::uint32_t b) { return cx(a) < cx(b); });
    for (std::size_t start = 0; start < n; start += perSlice) {
        const auto end = m_items.begin() + std::ptrdiff_t(std::min(n, start + perSlice));
        std::sort(m_items.begin() + std::ptrdiff_t(start), end, [&](std::uint32_t a, std::uint32_t b) { return cy(a) < cy(b); });
    }
    std::vector<GisExtent> level(n);
    for (std::size_t k = 0; k < n; ++k)
        level[k] = boxes[m_items[k]];
    m_levels.push_back(std::move(level));
    while (m_levels.back().size() > 1) {
        // This reference dies at the push_back below, which may move the levels. 1000 boxes give
        // levels of 1000, 63, 4 and 1.
        const std::vector<GisExtent> &below = m_levels.back();
        std::vector<GisExtent> up((below.size() + kFanout - 1) / kFanout);
        for (std::size_t k = 0; k < below.size(); ++k)
            up[k / kFanout] = up[k / kFanout].united(below[k]);
        m_levels.push_back(std::move(up));
    }
}

void GisSpatialIndex::query(const GisExtent &extent, std::vector<std::uint32_t> &out) const
{
    // With no items there are no levels either, and size() - 1 below would wrap.
    if (m_items.empty() || extent.isEmpty())
        return;
    // Entries the caller already had in `out` stay unsorted and in place.
    const std::size_t first = out.size();
    // Depth-first over (level, node) pairs.
    std::vector<std::pair<std::size_t, std::size_t>> stack;
    stack.emplace_back(m_levels.size() - 1, 0);
    while (!stack.empty()) {
        const auto [lvl, node] = stack.back();
        stack.pop_back();
        if (!m_levels[lvl][node].intersects(extent))
            continue;
        if (lvl == 0) {
            out.push_back(m_items[node]);
            continue;
        }
        const std::size_t begin = node * kFanout;
        const std::size_t end = std::min(begin + kFanout, m_levels[lvl - 1].size());
        for (std::size_t c = begin; c < end; ++c)
            stack.emplace_back(lvl - 1, c);
    }
    std::sort(out.begin() + std::ptrdiff_t(first), out.end());
}

std::size_t GisSpatialIndex::memoryUse() const
{
    std::size_t bytes = m_items.capacity() * sizeof(std::uint32_t);
    for (const auto &l : m_levels)
        bytes += l.capacity() * sizeof(GisExtent);
    return bytes;
}

} // namespace gis
