#pragma once

// Basic values of the map engine: extents, shape and layer kinds, colours.

#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace gis {

/// A rectangle in map units. The empty extent is XMin = YMin = 1, XMax = YMax = -1: it
/// contains nothing and is the neutral value of unite().
struct GisExtent {
    double XMin = 1;
    double YMin = 1;
    double XMax = -1;
    double YMax = -1;

    static constexpr GisExtent empty() { return {}; }
    static constexpr GisExtent world()
    {
        return {-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    }
    static constexpr GisExtent of(QPointF p) { return {p.x(), p.y(), p.x(), p.y()}; }

    /// True for the empty value and for any extent whose minimum exceeds its maximum.
    constexpr bool isEmpty() const { return XMin > XMax || YMin > YMax; }
    constexpr double width() const { return isEmpty() ? 0 : XMax - XMin; }
    constexpr double height() const { return isEmpty() ? 0 : YMax - YMin; }
    constexpr double area() const { return width() * height(); }
    constexpr QPointF center() const { return {(XMin + XMax) / 2, (YMin + YMax) / 2}; }

    /// The smallest extent holding both; the empty extent leaves the other unchanged.
    constexpr GisExtent united(const GisExtent &o) const
    {
        if (o.isEmpty())
            return *this;
        if (isEmpty())
            return o;
        return {std::min(XMin, o.XMin), std::min(YMin, o.YMin), std::max(XMax, o.XMax), std::max(YMax, o.YMax)};
    }
    constexpr void unite(QPointF p)
    {
        if (isEmpty()) {
            *this = of(p);
            return;
        }
        XMin = std::min(XMin, p.x());
        YMin = std::min(YMin, p.y());
        XMax = std::max(XMax, p.x());
        YMax = std::max(YMax, p.y());
    }
    /// True when the two share at least one point (touching counts).
    constexpr bool intersects(const GisExtent &o) const
    {
        return !isEmpty() && !o.isEmpty() && XMin <= o.XMax && o.XMin <= XMax && YMin <= o.YMax && o.YMin <= YMax;
    }
    constexpr bool contains(QPointF p) const
    {
        return !isEmpty() && p.x() >= XMin && p.x() <= XMax && p.y() >= YMin && p.y() <= YMax;
    }
    /// Grown by `d` map units on every side.
    constexpr GisExtent grown(double d) const
    {
        return isEmpty() ? *this : GisExtent{XMin - d, YMin - d, XMax + d, YMax + d};
    }
    constexpr bool operator==(const GisExtent &) const = default;
};

/// Kinds of shape a vector layer holds.
enum class GisShapeType : std::uint8_t { Unknown, Point, MultiPoint, Arc, Polygon };

/// What a layer is, as the program asks it.
enum class GisLayerKind : std::uint8_t {
    Vector,       ///< shapes with attributes
    Pixel,        ///< a raster image or grid read through GDAL
    BinaryGrid,   ///< an ArcInfo binary grid (a raster too)
};

/// A colour as the project files and the program write it: 0x00BBGGRR (red in the low byte).
using GisColor = std::uint32_t;

/// The value that means "no colour".
inline constexpr GisColor kNoColor = 0x1FFFFFFF;

/// The largest scale and zoom, used as "no upper limit".
inline constexpr double kMaxRange = 1.7e308;

} // namespace gis
