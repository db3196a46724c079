/*
 * Spreads weighted points into a smooth surface of weight per square map unit. kernelDensity()
 * pads the points' extent, bins the weights on a coarse grid, blurs that grid with a
 * one-dimensional Gaussian along the rows and then the columns, and interpolates the result to the
 * output cells. Each point is thus touched only while the extent is taken and the bins are filled.
 * defaultBandwidth() derives a bandwidth from the scatter of the points, and
 * DensityGrid::valueAt() reads a finished grid back at a map position. Rows count downwards from
 * YMax in both the coarse and the output grid.
 */
#include "distribution/KernelDensity.h"

#include <algorithm>
#include <cmath>

namespace distribution {
namespace {

// Takes the element at the truncated rank, without interpolating: 10 values and q = 0.75 give
// 6.75, so index 6. The vector is reordered in place but keeps its values, so it can be asked
// again for another q. It must not be empty, or size() - 1 would wrap round.
double quartile(std::vector<double> &v, double q)
{
    const std::size_t at = std::min(v.size() - 1, std::size_t(q * double(v.size() - 1)));
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(at), v.end());
    return v[at];
}

// Needs at least two values because of the division by n - 1; defaultBandwidth() sees to that. The
// vector is taken by value since quartile() reorders it.
double robustSpread(std::vector<double> v)
{
    const double n = double(v.size());
    double mean = 0;
    for (double x : v)
        mean += x;
    mean /= n;
    double var = 0;
    for (double x : v)
        var += (x - mean) * (x - mean);
    const double sd = std::sqrt(var / (n - 1));
    const double iqr = quartile(v, 0.75) - quartile(v, 0.25);
    // 1.349 is the interquartile range of a normal distribution with standard deviation 1. The
    // smaller measure wins, so a few far outliers do not inflate the bandwidth; a range of 0, as
    // when most values coincide, falls back to the standard deviation.
    return iqr > 0 ? std::min(sd, iqr / 1.349) : sd;
}

/// A one-dimensional Gaussian of `sigma` cells, cut at three sigma, summing to one.
std::vector<double> kernelOf(double sigma)
{
    // A sigma of 3 cells gives radius 9 and 19 entries. The division by the sum below makes up for
    // the tails cut off.
    const int radius = std::max(1, int(std::ceil(3 * sigma)));
    std::vector<double> k(std::size_t(2 * radius + 1));
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        k[std::size_t(i + radius)] = std::exp(-0.5 * double(i) * double(i) / (sigma * sigma));
        sum += k[std::size_t(i + radius)];
    }
    for (double &x : k)
        x /= sum;
    return k;
}

} // namespace

double DensityGrid::valueAt(QPointF p) const
{
    // The left and top edges belong to the grid, the right and bottom ones do not, in step with
    // cells counted from XMin and YMax.
    if (width == 0 || p.x() < extent.XMin || p.x() >= extent.XMax || p.y() <= extent.YMin || p.y() > extent.YMax)
        return 0;
    // The minimum catches a quotient that rounds up to the width just inside the right edge.
    const int c = std::min(width - 1, int((p.x() - extent.XMin) / cellSize));
    const int r = std::min(height - 1, int((extent.YMax - p.y()) / cellSize));
    return at(c, r);
}

double defaultBandwidth(const std::vector<DensityPoint> &points, double floor)
{
    if (points.size() < 2)
        return floor;
    std::vector<double> xs, ys;
    xs.reserve(points.size());
    ys.reserve(points.size());
    for (const DensityPoint &p : points) {
        xs.push_back(p.position.x());
        ys.push_back(p.position.y());
    }
    // Root mean square of the two spreads: 3 and 4 give the root of 12.5, about 3.54. With 64
    // points the factor below is 0.5, so h is about 1.77.
    const double spread = std::sqrt((std::pow(robustSpread(std::move(xs)), 2) + std::pow(robustSpread(std::move(ys)), 2)) / 2);
    // Silverman's factor in two dimensions: n^(-1/6).
    const double h = spread * std::pow(double(points.size()), -1.0 / 6.0);
    return std::max(floor, h);
}

DensityGrid kernelDensity(const std::vector<DensityPoint> &points, double bandwidth, double cellSize, int maxSide,
                          const std::function<bool()> &cancelled)
{
    DensityGrid grid;
    // Written as negated comparisons so that NaN is refused along with zero and negative values.
    if (points.empty() || !(bandwidth > 0) || !(cellSize > 0))
        return grid;
    gis::GisExtent e{points.front().position.x(), points.front().position.y(), points.front().position.x(), points.front().position.y()};
    for (const DensityPoint &p : points) {
        e.XMin = std::min(e.XMin, p.position.x());
        e.XMax = std::max(e.XMax, p.position.x());
        e.YMin = std::min(e.YMin, p.position.y());
        e.YMax = std::max(e.YMax, p.position.y());
    }
    // The kernel is cut at three sigma, so this margin lets the density of the outermost points
    // fall off inside the grid.
    const double pad = 3 * bandwidth;
    e = {e.XMin - pad, e.YMin - pad, e.XMax + pad, e.YMax + pad};
    const double side = std::max(e.XMax - e.XMin, e.YMax - e.YMin);
    // Cells grow when the longer side would need more than maxSide of them: 1000 units with a
    // maxSide of 400 turn cells of 1 into cells of 2.5.
    cellSize = std::max(cellSize, side / double(std::max(1, maxSide)));
    grid.width = std::max(1, int(std::ceil((e.XMax - e.XMin) / cellSize)));
    grid.height = std::max(1, int(std::ceil((e.YMax - e.YMin) / cellSize)));
    grid.cellSize = cellSize;
    grid.bandwidth = bandwidth;
    grid.extent = {e.XMin, e.YMax - grid.height * cellSize, e.XMin + grid.width * cellSize, e.YMax};

    // The coarse grid the kernel is spread on: cells no larger than a third of the bandwidth.
    const double coarse = std::max(cellSize, bandwidth / 3);
    // The extra column gives the last cell a right-hand centre to interpolate with: 100 units at a
    // coarse size of 2 need 51 centres, from 0 to 100.
    const int cw = std::max(1, int(std::ceil(grid.width * cellSize / coarse)) + 1);
    const int ch = std::max(1, int(std::ceil(grid.height * cellSize / coarse)) + 1);
    std::vector<double> bins(std::size_t(cw) * std::size_t(ch), 0.0);
    // Cell centres of the coarse grid lie at XMin + i * coarse and YMax - j * coarse; a point's
    // weight goes to its four neighbouring centres (bilinear), which keeps the peak in place.
    for (const DensityPoint &p : points) {
        const double fx = (p.position.x() - grid.extent.XMin) / coarse;
        const double fy = (grid.extent.YMax - p.position.y()) / coarse;
        // Stopping at cw - 2 keeps the neighbour i + 1 on the grid.
        const int i = std::clamp(int(std::floor(fx)), 0, cw - 2 < 0 ? 0 : cw - 2);
        const int j = std::clamp(int(std::floor(fy)), 0, ch - 2 < 0 ? 0 : ch - 2);
        // For fx = 2.25, i is 2 and ax 0.25: centre 2 takes three quarters and centre 3 one
        // quarter. The four shares add up to one, so no weight is lost.
        const double ax = std::clamp(fx - i, 0.0, 1.0), ay = std::clamp(fy - j, 0.0, 1.0);
        auto add = [&](int x, int y, double w) {
            if (x < cw && y < ch)
                bins[std::size_t(y) * std::size_t(cw) + std::size_t(x)] += w * p.weight;
        };
        add(i, j, (1 - ax) * (1 - ay));
        add(i + 1, j, ax * (1 - ay));
        add(i, j + 1, (1 - ax) * ay);
        add(i + 1, j + 1, ax * ay);
    }
    // The Gaussian is separable: rows, then columns.
    const std::vector<double> k = kernelOf(bandwidth / coarse);
    const int radius = int(k.size() / 2);
    std::vector<double> pass(bins.size(), 0.0);
    for (int y = 0; y < ch; ++y) {
        if (cancelled && cancelled())
            return {};
        const double *in = bins.data() + std::size_t(y) * std::size_t(cw);
        double *out = pass.data() + std::size_t(y) * std::size_t(cw);
        for (int x = 0; x < cw; ++x) {
            if (in[x] == 0)
                continue;
            const int lo = std::max(0, x - radius), hi = std::min(cw - 1, x + radius);
            for (int t = lo; t <= hi; ++t)
                out[t] += in[x] * k[std::size_t(t - x + radius)];
        }
    }
    // The column pass adds into bins, so the binned weights must be cleared first; pass now holds
    // all that is needed.
    std::fill(bins.begin(), bins.end(), 0.0);
    for (int y = 0; y < ch; ++y) {
        if (cancelled && cancelled())
            return {};
        const double *in = pass.data() + std::size_t(y) * std::size_t(cw);
        const int lo = std::max(0, y - radius), hi = std::min(ch - 1, y + radius);
        // Adds whole source rows to their target rows, which walks memory in sequence instead of
        // jumping down each column.
        for (int t = lo; t <= hi; ++t) {
            double *out = bins.data() + std::size_t(t) * std::size_t(cw);
            const double w = k[std::size_t(t - y + radius)];
            for (int x = 0; x < cw; ++x)
                out[x] += in[x] * w;
        }
    }
    // Weight per coarse cell becomes weight per square map unit.
    const double perArea = 1.0 / (coarse * coarse);
    grid.values.assign(std::size_t(grid.width) * std::size_t(grid.height), 0.0f);
    for (int r = 0; r < grid.height; ++r) {
        if (cancelled && cancelled())
            return {};
        // The half takes the output cell's centre, while coarse centres sit at whole numbers. Row
        // 3 with cells of 1 and a coarse size of 2 gives 1.75: a quarter of coarse row 1 and three
        // quarters of row 2.
        const double fy = (r + 0.5) * cellSize / coarse;
        const int j = std::min(int(fy), ch - 1);
        const int j1 = std::min(j + 1, ch - 1);
        const double ay = fy - j;
        float *out = grid.values.data() + std::size_t(r) * std::size_t(grid.width);
        for (int c = 0; c < grid.width; ++c) {
            const double fx = (c + 0.5) * cellSize / coarse;
            const int i = std::min(int(fx), cw - 1);
            const int i1 = std::min(i + 1, cw - 1);
            const double ax = fx - i;
            const double *row0 = bins.data() + std::size_t(j) * std::size_t(cw);
            const double *row1 = bins.data() + std::size_t(j1) * std::size_t(cw);
            const double v = (row0[i] * (1 - ax) + row0[i1] * ax) * (1 - ay) + (row1[i] * (1 - ax) + row1[i1] * ax) * ay;
            out[c] = float(v * perArea);
            // Taken from the stored float, so the maximum exactly equals a value in the grid.
            grid.maximum = std::max(grid.maximum, double(out[c]));
        }
    }
    return grid;
}

} // namespace distribution
