/*
 * Builds the ground of a site cell by cell and answers questions about it afterwards.
 * buildTerrain() works in a unit frame where the site is 1 wide and y points north: it draws the
 * watercourses and ridges as meandering lines, turns them into distances per cell, and adds up
 * slope, noise, island, ridge and channel into a height. The landscape of a cell is chosen from
 * those same quantities, so the two agree. The TerrainGrid queries read the finished arrays and
 * need a filled grid, while ValueNoise depends only on its seed and the coordinates.
 */
#include "Terrain.h"

#include "SampleRandom.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace sample {

namespace {

// Each step can be undone modulo 2^64, so two different inputs never give the same output. The
// unsigned arithmetic wraps by definition, which the large multipliers rely on.
std::uint64_t mix(std::uint64_t z)
{
    z += 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The edges may run downwards: smoothstep(1.2, 0.2, 0.7) has t = 0.5 and gives 0.5, with 1 below
// 0.2 and 0 above 1.2. They must differ, or the division has a zero divisor.
double smoothstep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

/// A meandering line in the unit frame (x east, y north, both in widths of the site), walked
/// from `start` towards `heading` (radians) in `steps` steps.
std::vector<QPointF> meander(SampleRandom &random, QPointF start, double heading, int steps, double step, double wander)
{
    std::vector<QPointF> line{start};
    double direction = heading;
    const double phase = random.uniform(0, 2 * M_PI);
    const double period = random.uniform(22, 36);
    double drift = 0;
    QPointF at = start;
    for (int i = 0; i < steps; ++i) {
        drift = std::clamp(drift + random.uniform(-0.08, 0.08), -0.35, 0.35);
        // Each direction starts again from `heading` instead of adding to the last one, so the
        // line swings but cannot turn back for good: it strays at most 0.35 + wander radians.
        direction = heading + drift + wander * std::sin(phase + i / period * 2 * M_PI) * random.uniform(0.8, 1.0);
        at += QPointF(std::cos(direction), std::sin(direction)) * step;
        line.push_back(at);
    }
    // Round off the corners between the steps.
    for (int pass = 0; pass < 2; ++pass) {
        // Each pass cuts every corner at a quarter and three quarters of its segments and keeps
        // both ends, so n points become 2n: 141 points grow to 282 and then 564.
        std::vector<QPointF> smooth{line.front()};
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            smooth.push_back(line[i] * 0.75 + line[i + 1] * 0.25);
            smooth.push_back(line[i] * 0.25 + line[i + 1] * 0.75);
        }
        smooth.push_back(line.back());
        line.swap(smooth);
    }
    return line;
}

/// Lowers `distance` (per cell, in unit-frame widths) to each cell's distance from `line`,
/// only within `reach` of it.
void distanceField(std::vector<float> &distance, int columns, int rows, double cellWidth,
                   const std::vector<QPointF> &line, double reach)
{
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
        const QPointF a = line[k];
        const QPointF b = line[k + 1];
        const QPointF ab = b - a;
        // The lower bound covers two equal points: ab is then zero, t becomes 0 and the distance
        // is measured to the point itself.
        const double length2 = std::max(1e-12, QPointF::dotProduct(ab, ab));
        // The box around the segment, widened by `reach`, limits the work. When it lies wholly off
        // the grid the first index exceeds the last and the loops do not run.
        const int c0 = std::max(0, int((std::min(a.x(), b.x()) - reach) / cellWidth));
        const int c1 = std::min(columns - 1, int((std::max(a.x(), b.x()) + reach) / cellWidth) + 1);
        // Rows count from the north: unit-frame y runs from rows * cellWidth down to 0.
        const double top = rows * cellWidth;
        const int r0 = std::max(0, int((top - std::max(a.y(), b.y()) - reach) / cellWidth));
        const int r1 = std::min(rows - 1, int((top - std::min(a.y(), b.y()) + reach) / cellWidth) + 1);
        for (int r = r0; r <= r1; ++r) {
            const double y = top - (r + 0.5) * cellWidth;
            for (int c = c0; c <= c1; ++c) {
                const QPointF p((c + 0.5) * cellWidth, y);
                const double t = std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0);
                const QPointF d = p - (a + ab * t);
                const float dist = float(std::sqrt(QPointF::dotProduct(d, d)));
                float &cell = distance[std::size_t(r * columns + c)];
                cell = std::min(cell, dist);
            }
        }
    }
}

} // namespace

double ValueNoise::lattice(std::int64_t ix, std::int64_t iy) const
{
    // Converting to unsigned lets negative lattice indices wrap in a defined way. The top 53 bits
    // of the hash fit a double exactly, and scaling by 2/2^53 puts the result in [-1, 1).
    const std::uint64_t h = mix(m_seed ^ mix(std::uint64_t(ix) * 0x9E3779B97F4A7C15ULL + std::uint64_t(iy)));
    return double(h >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

double ValueNoise::value(double x, double y) const
{
    // floor, not truncation, keeps the noise continuous across zero: x = -0.25 lies in cell -1 at
    // tx = 0.75. The eased weights have no slope at the lattice points, so neighbouring cells join
    // without a crease.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const auto ix = std::int64_t(fx);
    const auto iy = std::int64_t(fy);
    const double tx = x - fx;
    const double ty = y - fy;
    const double sx = tx * tx * (3 - 2 * tx);
    const double sy = ty * ty * (3 - 2 * ty);
    const double a = lattice(ix, iy) + (lattice(ix + 1, iy) - lattice(ix, iy)) * sx;
    const double b = lattice(ix, iy + 1) + (lattice(ix + 1, iy + 1) - lattice(ix, iy + 1)) * sx;
    return a + (b - a) * sy;
}

double ValueNoise::fractal(double x, double y, int octaves) const
{
    double sum = 0;
    double amplitude = 0.5;
    double norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * value(x, y);
        norm += amplitude;
        // The shift and the factor slightly above 2 keep the lattice points of successive octaves
        // from coinciding.
        x = x * 2.03 + 17.1;
        y = y * 2.03 - 5.3;
        amplitude *= 0.5;
    }
    // Dividing by the summed amplitudes (0.875 for three octaves) keeps the result in [-1, 1]; at
    // least one octave is needed.
    return sum / norm;
}

std::pair<int, int> TerrainGrid::cellOf(QPointF p) const
{
    // A point on the right edge would give `columns`, one too many, and is clamped to the last
    // column. Map y grows northwards, so extent.bottom(), the largest y, is the north edge where
    // row 0 begins.
    const int c = std::clamp(int((p.x() - extent.left()) / extent.width() * columns), 0, columns - 1);
    const int r = std::clamp(int((extent.bottom() - p.y()) / extent.height() * rows), 0, rows - 1);
    return {c, r};
}

QPointF TerrainGrid::cellCentre(int column, int row) const
{
    return {extent.left() + (column + 0.5) * extent.width() / columns, extent.bottom() - (row + 0.5) * extent.height() / rows};
}

int TerrainGrid::landscapeAt(QPointF p) const
{
    const auto [c, r] = cellOf(p);
    return landscapes[std::size_t(r * columns + c)];
}

double TerrainGrid::heightAt(QPointF p) const
{
    // Heights belong to cell centres, hence the 0.5: with ten columns over 100 m, a point 25 m
    // from the left gives 2.0, the centre of column 2.
    const double x = std::clamp((p.x() - extent.left()) / extent.width() * columns - 0.5, 0.0, columns - 1.0);
    const double y = std::clamp((extent.bottom() - p.y()) / extent.height() * rows - 0.5, 0.0, rows - 1.0);
    // Stopping one short keeps c + 1 inside the grid; at the last centre tx is 1 and the right
    // neighbour counts alone. This needs at least two columns and two rows.
    const int c = std::min(int(x), columns - 2);
    const int r = std::min(int(y), rows - 2);
    const double tx = x - c;
    const double ty = y - r;
    const auto h = [this](int cc, int rr) { return double(heights[std::size_t(rr * columns + cc)]); };
    const double a = h(c, r) + (h(c + 1, r) - h(c, r)) * tx;
    const double b = h(c, r + 1) + (h(c + 1, r + 1) - h(c, r + 1)) * tx;
    return a + (b - a) * ty;
}

void buildTerrain(SiteModel &site, const QRectF &covered, std::uint64_t seed, int columns)
{
    SampleRandom random(seed ^ 0x7E77A1ULL);
    const ValueNoise noise(seed ^ 0x5EEDULL);
    TerrainGrid &grid = site.terrain;
    grid.extent = covered;
    grid.columns = columns;
    // Rows follow the shape of the area so that cells are nearly square: 400 columns over 2000 by
    // 1000 m give 200 rows.
    grid.rows = std::max(2, int(std::lround(columns * covered.height() / covered.width())));
    const int rows = grid.rows;
    const double cell = 1.0 / columns;          // unit frame: the width is 1
    const double aspect = rows * cell;          // the height in the unit frame
    // Dividing by `aspect` stretches the lines over the exact map height, so they stay on their
    // cells although the row count was rounded.
    const auto toMap = [&](const std::vector<QPointF> &line) {
        QPolygonF out;
        for (const QPointF &p : line)
            out << QPointF(covered.left() + p.x() * covered.width(), covered.bottom() - (aspect - p.y()) / aspect * covered.height());
        return out;
    };

    // Old rivers come down from the upland in the south-east and cross the fen to the north-west.
    std::vector<std::vector<QPointF>> channels;
    for (int i = 0; i < 3; ++i) {
        const QPointF start(random.uniform(0.55, 1.05), random.uniform(-0.05, 0.1) + i * 0.12 * aspect);
        const double heading = M_PI * random.uniform(0.62, 0.78);
        channels.push_back(meander(random, start, heading, 140, 0.011, random.uniform(0.7, 1.1)));
    }
    // Roddons wind south through the fen from the old coast in the north.
    std::vector<std::vector<QPointF>> roddons;
    for (int i = 0; i < 3; ++i) {
        const QPointF start(random.uniform(0.05, 0.5), aspect + 0.02);
        const double heading = -M_PI * random.uniform(0.45, 0.7);
        roddons.push_back(meander(random, start, heading, 70, 0.01, random.uniform(0.6, 0.9)));
        // A creek branching off the main ridge.
        const std::vector<QPointF> &main = roddons.back();
        // Copied out before the next push_back, which may move the vector's contents and leave
        // `main` dangling.
        const QPointF fork = main[main.size() / 3 + std::size_t(random.integer(0, 10))];
        roddons.push_back(meander(random, fork, heading + random.uniform(0.5, 0.9) * (i % 2 ? 1 : -1), 30, 0.01, 0.6));
    }
    for (const auto &c : channels)
        site.palaeochannels.push_back(toMap(c));
    for (const auto &r : roddons)
        site.roddons.push_back(toMap(r));

    const double channelWidth = 0.009;
    const double roddonWidth = 0.014;
    const std::size_t count = std::size_t(columns) * std::size_t(rows);
    // 10 means "no line near": its Gaussian term below vanishes. At the cut-off of three widths
    // the term is exp(-9), about 0.0001, so no visible step appears there.
    std::vector<float> toChannel(count, 10.0f), toRoddon(count, 10.0f);
    for (const auto &c : channels)
        distanceField(toChannel, columns, rows, cell, c, channelWidth * 3);
    for (const auto &r : roddons)
        distanceField(toRoddon, columns, rows, cell, r, roddonWidth * 3);

    // A fen island: higher ground of clay and gravel rising out of the peat.
    const QPointF island(random.uniform(0.12, 0.3), random.uniform(0.35, 0.55) * aspect);
    const double islandRadius = random.uniform(0.07, 0.1);

    grid.heights.assign(count, 0.0f);
    grid.landscapes.assign(count, std::uint8_t(land::Fen));
    for (int r = 0; r < rows; ++r) {
        const double v = aspect - (r + 0.5) * cell; // unit frame y, north up
        const double vn = v / aspect;               // 0 south, 1 north
        for (int c = 0; c < columns; ++c) {
            const double u = (c + 0.5) * cell;
            const std::size_t i = std::size_t(r * columns + c);
            // Grows towards the east and south, from about 0 in the north-west corner to 1 in the
            // south-east before noise. A rise of 0.73 is halfway up the slope: -0.7 + 4.25 = 3.55.
            const double rise = 0.62 * u + 0.38 * (1 - vn) + 0.11 * noise.fractal(u * 3, v * 3, 3);
            double h = -0.7 + 8.5 * smoothstep(0.36, 1.1, rise) + 0.25 * noise.fractal(u * 14, v * 14, 3);
            // Kept before island, ridge and channel change h, so that the marsh and roddon tests
            // judge the underlying ground and a ridge does not rule itself out by its own height.
            const double dryLand = h;
            const double islandDistance = std::hypot(u - island.x(), v - island.y());
            // 1 at the centre and 0 on an uneven shore. Noise stretches the radius to at most 1.35
            // times, so beyond 1.5 the answer is certain and the noise is skipped.
            const double islandReach = islandDistance > islandRadius * 1.5
                                           ? -1
                                           : 1 - islandDistance / (islandRadius * (1 + 0.35 * noise.fractal(u * 9 + 3, v * 9, 2)));
            if (islandReach > 0)
                h += 2.4 * smoothstep(0, 0.45, islandReach);
            const double dr = toRoddon[i] / roddonWidth;
            if (dryLand < 1.2)
                h += 1.0 * std::exp(-dr * dr) * smoothstep(1.2, 0.2, dryLand);
            const double dc = toChannel[i] / channelWidth;
            h -= 1.4 * std::exp(-dc * dc);
            grid.heights[i] = float(h);

            // The noise moves the coast between 0.81 and 0.91, so it never falls below 0.8, and
            // further south 1.0 cannot be exceeded by vn.
            const double coast = vn < 0.8 ? 1.0 : 0.86 + 0.05 * noise.fractal(u * 5, 11.0, 2);
            // The first match wins: a channel cuts through everything, and the height bands only
            // sort what no special form has claimed.
            int landscape;
            if (dc < 0.8)
                landscape = land::Channel;
            else if (vn > coast && dryLand < 0.8)
                landscape = land::Marsh;
            else if (dr < 0.85 && dryLand < 1.0)
                landscape = land::Roddon;
            else if (islandReach > 0.12)
                landscape = land::Island;
            else if (h < 0.25)
                landscape = land::Fen;
            else if (h < 1.3)
                landscape = land::FenEdge;
            else if (h < 4.6)
                landscape = land::Terrace;
            else
                landscape = land::Upland;
            grid.landscapes[i] = std::uint8_t(landscape);
        }
    }
}

} // namespace sample
