/*
 * Measures on a plane or on an ellipsoid, a choice the constructor makes once: m_geodesic is set
 * only when the coordinate system is geographic and its axes can be read, and length() and area()
 * use planar formulas while it is null.
 */
#include "engine/GisMeasure.h"

#include "engine/GisGdal.h"

#include <cmath>

#include <geodesic.h>
#include <ogr_spatialref.h>

namespace gis {

struct GisMeasure::Geodesic {
    geod_geodesic ellipsoid;
};

GisMeasure::GisMeasure(int epsg, const QString &wkt)
{
    if (epsg <= 0 && wkt.isEmpty())
        return;
    ensureGdal();
    OGRSpatialReference srs;
    const bool known = epsg > 0 ? srs.importFromEPSG(epsg) == OGRERR_NONE
                                : srs.importFromWkt(wkt.toUtf8().constData()) == OGRERR_NONE;
    if (!known || !srs.IsGeographic())
        return;
    OGRErr semiMajorError = OGRERR_NONE, flatteningError = OGRERR_NONE;
    const double semiMajor = srs.GetSemiMajor(&semiMajorError);
    const double inverseFlattening = srs.GetInvFlattening(&flatteningError);
    if (semiMajorError != OGRERR_NONE || flatteningError != OGRERR_NONE || semiMajor <= 0)
        return;
    m_geodesic = std::make_unique<Geodesic>();
    // An inverse flattening of 0 means a sphere, so flattening 0 is passed on instead of dividing
    // by it; 298.257 gives about 0.00335.
    geod_init(&m_geodesic->ellipsoid, semiMajor, inverseFlattening > 0 ? 1.0 / inverseFlattening : 0.0);
}

// Defined here, where Geodesic is complete, because unique_ptr has to delete it.
GisMeasure::~GisMeasure() = default;

double GisMeasure::length(QPointF a, QPointF b) const
{
    if (!m_geodesic)
        return std::hypot(b.x() - a.x(), b.y() - a.y());
    double distance = 0;
    // The geodesic functions take latitude before longitude, so y goes ahead of x.
    geod_inverse(&m_geodesic->ellipsoid, a.y(), a.x(), b.y(), b.x(), &distance, nullptr, nullptr);
    return distance;
}

double GisMeasure::area(const std::vector<QPointF> &points) const
{
    if (points.size() < 3)
        return 0;
    if (!m_geodesic) {
        // The shoelace sum.
        double twice = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const QPointF &p = points[i];
            const QPointF &q = points[(i + 1) % points.size()];
            // The modulo closes the ring. For (0,0), (4,0), (4,3) the terms are 0, 12 and 0, so
            // the area is 6; the sign only tells the ring's direction and is dropped below.
            twice += p.x() * q.y() - q.x() * p.y();
        }
        return std::abs(twice) / 2;
    }
    std::vector<double> lats, lons;
    lats.reserve(points.size());
    lons.reserve(points.size());
    for (const QPointF &p : points) {
        lats.push_back(p.y());
        lons.push_back(p.x());
    }
    double area = 0;
    geod_polygonarea(&m_geodesic->ellipsoid, lats.data(), lons.data(), int(points.size()), &area, nullptr);
    return std::abs(area);
}

} // namespace gis
