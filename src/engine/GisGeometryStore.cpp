/*
 * Builds and measures shapes held in three flat arrays, where a shape names a run of parts and a
 * part names a run of points. Files are read through addShape() followed by appendPartToLast(),
 * while editing uses addPart() and addPoint(), which first move a shape to the end of the arrays
 * if others follow it. The measuring methods walk the parts and do not look at the deleted flag;
 * only extent() skips deleted shapes.
 */
#include "engine/GisGeometryStore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gis {
namespace {

// Projects p onto the line through a and b and clamps the position t to the segment. For a (0,0)
// and b (10,0), p (3,4) gives t 0.3 and distance 4, while p (13,4) is clamped to t 1 and gives 5.
// When a equals b, t stays 0 and the distance is to that point.
double segmentDistance(QPointF p, QPointF a, QPointF b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    double t = 0;
    if (len2 > 0)
        t = std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2, 0.0, 1.0);
    const double x = a.x() + t * dx - p.x();
    const double y = a.y() + t * dy - p.y();
    return std::sqrt(x * x + y * y);
}

} // namespace

std::span<const QPointF> GisGeometryStore::points(std::uint32_t i) const
{
    const Shape &s = m_shapes[i];
    if (s.partCount == 0)
        return {};
    const Part &first = m_parts[s.firstPart];
    const Part &last = m_parts[s.firstPart + s.partCount - 1];
    // One span can cover all parts because their points lie back to back, in part order.
    return {m_points.data() + first.start, last.start + last.count - first.start};
}

std::uint32_t GisGeometryStore::addShape(GisShapeType type)
{
    Shape s;
    s.type = type;
    s.firstPart = std::uint32_t(m_parts.size());
    m_shapes.push_back(s);
    return std::uint32_t(m_shapes.size() - 1);
}

bool GisGeometryStore::isAtEnd(std::uint32_t i) const
{
    const Shape &s = m_shapes[i];
    // A shape without parts owns nothing in the arrays yet, so its first part may start anywhere.
    if (s.partCount == 0)
        return true;
    const Part &last = m_parts[s.firstPart + s.partCount - 1];
    return s.firstPart + s.partCount == m_parts.size() && last.start + last.count == m_points.size();
}

// Copies the shape's parts and points behind everything else, keeping their order. The old entries
// stay in the arrays unused, so the indices of other shapes remain valid, but each move costs
// memory.
void GisGeometryStore::moveToEnd(std::uint32_t i)
{
    Shape &s = m_shapes[i];
    const auto newFirst = std::uint32_t(m_parts.size());
    for (std::uint32_t k = 0; k < s.partCount; ++k) {
        // Taken by value, since the push_back below may reallocate m_parts.
        const Part old = m_parts[s.firstPart + k];
        Part moved{std::uint32_t(m_points.size()), old.count};
        for (std::uint32_t j = 0; j < old.count; ++j)
            m_points.push_back(m_points[old.start + j]);
        m_parts.push_back(moved);
    }
    s.firstPart = newFirst;
}

void GisGeometryStore::addPart(std::uint32_t i)
{
    if (!isAtEnd(i))
        moveToEnd(i);
    Shape &s = m_shapes[i];
    if (s.partCount == 0)
        s.firstPart = std::uint32_t(m_parts.size());
    m_parts.push_back(Part{std::uint32_t(m_points.size()), 0});
    ++s.partCount;
}

void GisGeometryStore::addPoint(std::uint32_t i, QPointF p)
{
    if (!isAtEnd(i))
        moveToEnd(i);
    if (m_shapes[i].partCount == 0)
        addPart(i);
    Shape &s = m_shapes[i];
    m_points.push_back(p);
    // The last part ends exactly where m_points ended, so raising its count takes in the new
    // point. Without the move above it would take in another shape's point.
    ++m_parts[s.firstPart + s.partCount - 1].count;
    s.extent.unite(p);
}

// Needs at least one shape, and the last shape's data must still be at the end of the arrays, as
// nothing is moved here. The points passed in must not lie in m_points, which may reallocate
// during the insert. An empty part is recorded but leaves the extent alone.
void GisGeometryStore::appendPartToLast(const QPointF *pts, std::uint32_t n)
{
    Shape &s = m_shapes.back();
    if (s.partCount == 0)
        s.firstPart = std::uint32_t(m_parts.size());
    m_parts.push_back(Part{std::uint32_t(m_points.size()), n});
    ++s.partCount;
    m_points.insert(m_points.end(), pts, pts + n);
    if (n == 0)
        return;
    double x0 = pts[0].x(), x1 = x0, y0 = pts[0].y(), y1 = y0;
    for (std::uint32_t k = 1; k < n; ++k) {
        x0 = std::min(x0, pts[k].x());
        x1 = std::max(x1, pts[k].x());
        y0 = std::min(y0, pts[k].y());
        y1 = std::max(y1, pts[k].y());
    }
    s.extent = s.extent.united(GisExtent{x0, y0, x1, y1});
}

void GisGeometryStore::markDeleted(std::uint32_t i)
{
    m_shapes[i].deleted = true;
}

void GisGeometryStore::reserve(std::uint32_t shapes, std::uint32_t parts, std::size_t pointCount)
{
    m_shapes.reserve(shapes);
    m_parts.reserve(parts);
    m_points.reserve(pointCount);
}

double GisGeometryStore::signedArea(std::span<const QPointF> ring)
{
    const std::size_t n = ring.size();
    if (n < 3)
        return 0;
    double sum = 0;
    // Adds a trapezoid term per edge, starting with the closing edge from the last point to the
    // first. The square (0,0), (1,0), (1,1), (0,1) sums to 2 and gives +1. A repeated closing
    // point adds zero.
    for (std::size_t k = 0, j = n - 1; k < n; j = k++)
        sum += (ring[j].x() - ring[k].x()) * (ring[j].y() + ring[k].y());
    return sum / 2;
}

double GisGeometryStore::area(std::uint32_t i) const
{
    const Shape &s = m_shapes[i];
    if (s.type != GisShapeType::Polygon)
        return 0;
    if (s.partCount == 1)
        return std::abs(signedArea(part(i, 0)));
    // Outer rings clockwise (negative), holes counter-clockwise (positive).
    double sum = 0;
    // Holes cancel against their outer ring: a 10 by 10 outer ring gives -100 and a 2 by 2 hole
    // +4, so the area is 96. This depends on the ring orientation, unlike the single-ring case
    // above.
    for (std::uint32_t k = 0; k < s.partCount; ++k)
        sum += signedArea(part(i, k));
    return std::abs(sum);
}

double GisGeometryStore::length(std::uint32_t i) const
{
    const Shape &s = m_shapes[i];
    double total = 0;
    for (std::uint32_t k = 0; k < s.partCount; ++k) {
        const auto pts = part(i, k);
        for (std::size_t j = 1; j < pts.size(); ++j)
            total += std::hypot(pts[j].x() - pts[j - 1].x(), pts[j].y() - pts[j - 1].y());
        // Closes a ring whose last point does not repeat the first, so four corners of a unit
        // square give 4 and not 3.
        if (s.type == GisShapeType::Polygon && pts.size() > 2 && pts.front() != pts.back())
            total += std::hypot(pts.front().x() - pts.back().x(), pts.front().y() - pts.back().y());
    }
    return total;
}

bool GisGeometryStore::containsPoint(std::uint32_t i, QPointF p) const
{
    const Shape &s = m_shapes[i];
    if (s.type != GisShapeType::Polygon || !s.extent.contains(p))
        return false;
    bool inside = false;
    for (std::uint32_t k = 0; k < s.partCount; ++k) {
        const auto ring = part(i, k);
        const std::size_t n = ring.size();
        for (std::size_t a = 0, b = n - 1; a < n; b = a++) {
            const QPointF &pa = ring[a];
            const QPointF &pb = ring[b];
            // Counts edges crossed by a ray from p towards larger x. The one-sided comparison
            // counts a shared vertex once and rules out horizontal edges, so the division is never
            // by zero. A point in a hole crosses both rings and ends up outside.
            if ((pa.y() > p.y()) != (pb.y() > p.y())
                && p.x() < (pb.x() - pa.x()) * (p.y() - pa.y()) / (pb.y() - pa.y()) + pa.x())
                inside = !inside;
        }
    }
    return inside;
}

double GisGeometryStore::distance(std::uint32_t i, QPointF p) const
{
    const Shape &s = m_shapes[i];
    if (containsPoint(i, p))
        return 0;
    // Stays infinite for a shape without points, so it loses every nearest-shape comparison.
    double best = std::numeric_limits<double>::infinity();
    for (std::uint32_t k = 0; k < s.partCount; ++k) {
        const auto pts = part(i, k);
        if (pts.empty())
            continue;
        if (s.type == GisShapeType::Point || s.type == GisShapeType::MultiPoint || pts.size() == 1) {
            for (const QPointF &q : pts)
                best = std::min(best, std::hypot(q.x() - p.x(), q.y() - p.y()));
            continue;
        }
        for (std::size_t j = 1; j < pts.size(); ++j)
            best = std::min(best, segmentDistance(p, pts[j - 1], pts[j]));
        if (s.type == GisShapeType::Polygon)
            best = std::min(best, segmentDistance(p, pts.back(), pts.front()));
    }
    return best;
}

GisExtent GisGeometryStore::extent() const
{
    GisExtent e;
    for (const Shape &s : m_shapes) {
        if (!s.deleted)
            e = e.united(s.extent);
    }
    return e;
}

std::size_t GisGeometryStore::memoryUse() const
{
    return m_shapes.capacity() * sizeof(Shape) + m_parts.capacity() * sizeof(Part) + m_points.capacity() * sizeof(QPointF);
}

} // namespace gis
