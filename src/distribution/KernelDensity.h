#pragma once

// A kernel density surface of weighted points: each point spreads its weight as a Gaussian of
// standard deviation `bandwidth` (map units); the surface holds the weight per square map unit.

#include "engine/GisTypes.h"

#include <QPointF>

#include <functional>
#include <vector>

namespace distribution {

struct DensityPoint {
    QPointF position;
    double weight = 1;
};

/// A grid of densities over `extent`, row 0 at the top (the largest y), cells `cellSize` square.
struct DensityGrid {
    gis::GisExtent extent;
    int width = 0;
    int height = 0;
    double cellSize = 0;
    double bandwidth = 0;
    std::vector<float> values; ///< width * height, row by row
    double maximum = 0;

    float at(int column, int row) const { return values[std::size_t(row) * std::size_t(width) + std::size_t(column)]; }
    /// The density at the centre of the cell holding `p` (0 outside the grid).
    double valueAt(QPointF p) const;
};

/// A bandwidth from the points themselves (Silverman's rule for two dimensions, on the spread
/// of x and y that outlying points do not widen: the smaller of the standard deviation and
/// the interquartile range / 1.349); at least `floor` map units. `floor` for fewer than two points.
double defaultBandwidth(const std::vector<DensityPoint> &points, double floor = 0.5);

/// The density surface of `points` over their extent widened by three bandwidths, in cells of
/// `cellSize` (widened so that neither side exceeds `maxSide` cells). Work is done on cells of
/// at least a third of the bandwidth and laid onto the finer cells by bilinear interpolation,
/// which keeps its time near constant whatever the resolution asked. `cancelled` is asked between
/// rows (it may be empty); a cancelled run returns an empty grid.
DensityGrid kernelDensity(const std::vector<DensityPoint> &points, double bandwidth, double cellSize, int maxSide = 4096,
                          const std::function<bool()> &cancelled = {});

} // namespace distribution
