#pragma once

// The date profile of a set of finds: an aoristic sum over bins of 25 years. Each find whose
// date term the vocabulary holds spreads one over the years of its term, so a bin receives
// the share of the find's years that fall in it (a find dated AD 1-400 adds 1/16 to each of
// 16 bins). Years are whole numbers on one line, BC negative; bins start at year 1 + 25k
// (AD 1-25, AD 26-50, ..., 24 BC-AD 0 written -24..0).

#include "explore/FindIndex.h"
#include "explore/FindIndexLoader.h"

#include <vector>

namespace explore {

struct ProfileBin {
    int first = 0;  ///< first year of the bin
    int last = 0;   ///< last year of the bin
    double sum = 0; ///< the finds' shares in it
};

inline constexpr int kProfileBinYears = 25;

/// The bins from the one holding the earliest year of the finds' dates to the one holding the
/// latest, in order; empty when none of the finds is dated. `stop` as for runQuery().
std::vector<ProfileBin> dateProfile(const FindIndex &index, const std::vector<std::uint32_t> &rows,
                                    const StopCheck &stop = {});

/// A year as a reader writes it: "AD 43", "410 BC" (0 is written "AD 0").
QString yearText(int year);

} // namespace explore
