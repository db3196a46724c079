#pragma once

// The geometry of a vector layer, in map coordinates, in three flat arrays: shapes, parts and
// points. A shape's parts are contiguous, and so are the points of a part, so that a draw can
// hand a part's points to the painter as they are. Rings of areas are oriented as in a
// shapefile: outer rings clockwise, holes counter-clockwise.

#include "engine/GisTypes.h"

#include <QPointF>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace gis {

class GisGeometryStore {
public:
    struct Part {
        std::uint32_t start = 0; ///< first point
        std::uint32_t count = 0; ///< number of points
    };
    struct Shape {
        GisExtent extent;
        std::uint32_t firstPart = 0;
        std::uint32_t partCount = 0;
        GisShapeType type = GisShapeType::Unknown;
        bool deleted = false;
    };

    std::uint32_t shapeCount() const { return std::uint32_t(m_shapes.size()); }
    const Shape &shape(std::uint32_t i) const { return m_shapes[i]; }
    /// Points of part `k` of shape `i`.
    std::span<const QPointF> part(std::uint32_t i, std::uint32_t k) const
    {
        const Part &p = m_parts[m_shapes[i].firstPart + k];
        return {m_points.data() + p.start, p.count};
    }
    /// Every point of shape `i`, its parts one after another.
    std::span<const QPointF> points(std::uint32_t i) const;

    /// Appends a shape without parts; returns its index.
    std::uint32_t addShape(GisShapeType type);
    /// Starts a new part of shape `i` (moving the shape to the end of the arrays when other
    /// shapes follow it).
    void addPart(std::uint32_t i);
    /// Appends a point to the last part of shape `i` (a first part is started when it has none).
    void addPoint(std::uint32_t i, QPointF p);
    /// Appends a whole part to the last shape (reading files).
    void appendPartToLast(const QPointF *pts, std::uint32_t n);
    /// Appends a part of `n` points to the last shape, point k being `pointAt(k)`.
    template <typename PointAt>
    void appendPartToLast(std::uint32_t n, PointAt pointAt)
    {
        Shape &s = m_shapes.back();
        if (s.partCount == 0)
            s.firstPart = std::uint32_t(m_parts.size());
        m_parts.push_back(Part{std::uint32_t(m_points.size()), n});
        ++s.partCount;
        if (n == 0)
            return;
        m_points.reserve(m_points.size() + n);
        const QPointF first = pointAt(0);
        double x0 = first.x(), x1 = x0, y0 = first.y(), y1 = y0;
        m_points.push_back(first);
        for (std::uint32_t k = 1; k < n; ++k) {
            const QPointF p = pointAt(k);
            x0 = std::min(x0, p.x());
            x1 = std::max(x1, p.x());
            y0 = std::min(y0, p.y());
            y1 = std::max(y1, p.y());
            m_points.push_back(p);
        }
        s.extent = s.extent.united(GisExtent{x0, y0, x1, y1});
    }
    /// Marks shape `i` deleted; its index stays valid.
    void markDeleted(std::uint32_t i);
    void reserve(std::uint32_t shapes, std::uint32_t parts, std::size_t points);

    /// Planar area in square map units (0 for shapes other than areas).
    double area(std::uint32_t i) const;
    /// Planar length of lines and area outlines.
    double length(std::uint32_t i) const;
    /// Planar distance from `p` to shape `i` (0 inside an area).
    double distance(std::uint32_t i, QPointF p) const;
    /// Whether `p` lies inside area `i` (even-odd rule over its rings).
    bool containsPoint(std::uint32_t i, QPointF p) const;

    /// Union of the extents of all shapes that are not deleted.
    GisExtent extent() const;
    std::size_t memoryUse() const;

    /// Signed area of a ring (positive when counter-clockwise).
    static double signedArea(std::span<const QPointF> ring);

private:
    bool isAtEnd(std::uint32_t i) const;
    void moveToEnd(std::uint32_t i);

    std::vector<Shape> m_shapes;
    std::vector<Part> m_parts;
    std::vector<QPointF> m_points;
};

} // namespace gis
