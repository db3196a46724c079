#pragma once

#include <QRectF>

#include <unordered_map>
#include <vector>

namespace gis {

/// The places taken by labels drawn so far; a label whose box meets one of them is dropped.
class GisLabelAllocator {
public:
    /// True when `box` meets no box taken before.
    bool isFree(const QRectF &box) const;
    /// Takes `box`.
    void take(const QRectF &box);
    void clear() { m_cells.clear(); m_boxes.clear(); }

private:
    static constexpr double kCell = 64.0;
    template <typename F>
    void forCells(const QRectF &box, F visit) const;

    std::vector<QRectF> m_boxes;
    std::unordered_map<long long, std::vector<int>> m_cells;
};

} // namespace gis
