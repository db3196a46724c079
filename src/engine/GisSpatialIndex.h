#pragma once

// A packed R-tree (sort-tile-recursive) over shape extents, built in one pass and rebuilt
// when shapes change; a query touches only the nodes that meet the extent asked for.

#include "engine/GisTypes.h"

#include <cstdint>
#include <vector>

namespace gis {

class GisSpatialIndex {
public:
    /// Builds the index over `boxes` (entry i is item i); empty boxes are left out.
    void build(const std::vector<GisExtent> &boxes);
    /// Appends to `out` the items whose box meets `extent`, in ascending item order.
    void query(const GisExtent &extent, std::vector<std::uint32_t> &out) const;
    bool isEmpty() const { return m_items.empty(); }
    std::size_t memoryUse() const;

private:
    static constexpr std::uint32_t kFanout = 16;
    std::vector<std::uint32_t> m_items;           // item ids in leaf order
    std::vector<std::vector<GisExtent>> m_levels; // level 0: item boxes in leaf order; last: root
};

} // namespace gis
