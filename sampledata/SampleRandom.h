#pragma once

#include <QString>

#include <cstdint>
#include <random>
#include <vector>

namespace sample {

/// A random source that gives the same sequence for the same seed on every machine:
/// only the raw output of the Mersenne twister is used, never the library's distributions,
/// whose results differ between standard libraries.
class SampleRandom {
public:
    explicit SampleRandom(std::uint64_t seed) : m_engine(seed) {}

    /// A value in [0, 1).
    double unit() { return double(m_engine() >> 11) * (1.0 / 9007199254740992.0); }
    /// A value in [low, high).
    double uniform(double low, double high) { return low + (high - low) * unit(); }
    /// An integer in [low, high].
    int integer(int low, int high)
    {
        return low + int(m_engine() % std::uint64_t(high - low + 1));
    }
    /// True with the given probability.
    bool chance(double probability) { return unit() < probability; }

    template <typename T>
    const T &pick(const std::vector<T> &items)
    {
        return items[std::size_t(m_engine() % items.size())];
    }

private:
    std::mt19937_64 m_engine;
};

} // namespace sample
