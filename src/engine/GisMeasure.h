#pragma once

// Lengths and areas in metres in a coordinate system: planar for a projected system (or one
// that is not known), on the ellipsoid (GeographicLib's geodesics, as PROJ carries them) for a
// geographic one, whose coordinates are degrees of longitude (x) and latitude (y).

#include <QPointF>
#include <QString>

#include <memory>
#include <vector>

namespace gis {

class GisMeasure {
public:
    /// Measures in the system of EPSG code `epsg`, else of `wkt`; planar when neither is known.
    explicit GisMeasure(int epsg, const QString &wkt = {});
    ~GisMeasure();
    GisMeasure(const GisMeasure &) = delete;
    GisMeasure &operator=(const GisMeasure &) = delete;

    /// True when lengths and areas are measured on the ellipsoid.
    bool isGeodesic() const { return bool(m_geodesic); }
    /// The distance from `a` to `b`.
    double length(QPointF a, QPointF b) const;
    /// The area the ring of `points` encloses (closed back to its first point), always >= 0.
    double area(const std::vector<QPointF> &points) const;

private:
    struct Geodesic;
    std::unique_ptr<Geodesic> m_geodesic;
};

} // namespace gis
