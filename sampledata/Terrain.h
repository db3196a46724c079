#pragma once

// The synthetic ground of a sample site: a gentle rise from the fen to the clay upland, fen
// islands, roddons and palaeochannels, from which the landscapes, the elevation grid and the
// hill-shaded background all come, so that they agree with each other.

#include "SiteModel.h"

#include <cstdint>

namespace sample {

/// The landscapes in the order of SiteModel::landscapes.
namespace land {
enum : int { Fen, Roddon, Island, FenEdge, Channel, Terrace, Marsh, Upland };
}

/// Smooth value noise in [-1, 1], the same for the same seed on every machine.
class ValueNoise {
public:
    explicit ValueNoise(std::uint64_t seed) : m_seed(seed) {}
    double value(double x, double y) const;
    /// Fractal sum of `octaves` octaves, each twice the frequency and half the amplitude.
    double fractal(double x, double y, int octaves) const;

private:
    double lattice(std::int64_t ix, std::int64_t iy) const;
    std::uint64_t m_seed;
};

/// Fills site.terrain (covering `covered`), site.palaeochannels and site.roddons.
void buildTerrain(SiteModel &site, const QRectF &covered, std::uint64_t seed, int columns);

} // namespace sample
