#include "engine/GisMeasure.h"

#include <gtest/gtest.h>

TEST(Measure, ProjectedSystemsArePlanarAndGeographicOnesOnTheEllipsoid)
{
    const std::vector<QPointF> square{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    const struct {
        int epsg;
        QPointF a, b;
        double length;
        double area; ///< of the unit square at the origin
        double tolerance;
    } cases[] = {
        {27700, {1, 1}, {4, 5}, 5, 1, 1e-12},     // British National Grid: metres as they are
        {0, {1, 1}, {4, 5}, 5, 1, 1e-12},         // no system known: planar
        // WGS 84: a degree of the equator, and the one-degree cell beside it (12 308.78 km2).
        {4326, {0, 0}, {1, 0}, 111319.49079, 12308778361.47, 1e-6},
    };
    for (const auto &c : cases) {
        const gis::GisMeasure measure(c.epsg);
        EXPECT_EQ(measure.isGeodesic(), c.epsg == 4326);
        EXPECT_NEAR(measure.length(c.a, c.b), c.length, c.length * c.tolerance) << c.epsg;
        EXPECT_NEAR(measure.area(square), c.area, c.area * c.tolerance) << c.epsg;
    }
}
