/*
 * Sorts taken rectangles into a grid of square cells, so that a new box is compared only with
 * those sharing a cell with it. take() makes no check of its own; callers ask isFree() first.
 */
#include "engine/GisLabelAllocator.h"

#include <cmath>

namespace gis {

// floor() keeps cells left of zero apart: a box from x = -10 to 70 touches columns -1, 0 and 1.
template <typename F>
void GisLabelAllocator::forCells(const QRectF &box, F visit) const
{
    const long long x0 = (long long)std::floor(box.left() / kCell);
    const long long x1 = (long long)std::floor(box.right() / kCell);
    const long long y0 = (long long)std::floor(box.top() / kCell);
    const long long y1 = (long long)std::floor(box.bottom() / kCell);
    // The key holds the row in its upper 32 bits and the column in its lower ones; the mask stops
    // a negative column from spilling its sign into the row.
    for (long long y = y0; y <= y1; ++y)
        for (long long x = x0; x <= x1; ++x)
            visit((y << 32) ^ (x & 0xFFFFFFFFLL));
}

bool GisLabelAllocator::isFree(const QRectF &box) const
{
    bool free = true;
    forCells(box, [&](long long key) {
        // The walk cannot be broken off, so after a hit the remaining cells are passed over.
        if (!free)
            return;
        const auto found = m_cells.find(key);
        if (found == m_cells.end())
            return;
        for (int i : found->second) {
            if (m_boxes[std::size_t(i)].intersects(box)) {
                free = false;
                return;
            }
        }
    });
    return free;
}

void GisLabelAllocator::take(const QRectF &box)
{
    const int index = int(m_boxes.size());
    m_boxes.push_back(box);
    forCells(box, [&](long long key) { m_cells[key].push_back(index); });
}

} // namespace gis
