#pragma once

// Runs a query over the finds index: the finds that match, the number of finds beside every
// value of every facet, and how the match lies on the map. A facet's counts are those of the
// finds that match every other part of the query, so that ticking one more value of a facet
// shows what it would add (values within a facet are an Or).

#include "explore/FindIndex.h"
#include "explore/FindIndexLoader.h"

#include <map>
#include <utility>
#include <vector>

namespace explore {

struct SearchResult {
    /// The matching finds, as rows of the index in its order.
    std::vector<std::uint32_t> rows;
    /// Per value facet, the count per code of its value list.
    std::array<std::vector<std::uint32_t>, kValueFacets> counts;
    /// The count per date term (code of FindIndex::dateTerms).
    std::vector<std::uint32_t> dateTermCounts;
    /// Among the finds every other part matches: the counts by weight and object count value,
    /// (kNoNumber for empty ones), and the lowest and highest dated year.
    std::map<std::int32_t, std::uint32_t> weightCounts;
    std::map<std::int32_t, std::uint32_t> objectCountCounts;
    std::optional<Range> datedYears;
    /// The interventions holding matching finds that the map draws, with how many each holds,
    /// ordered by intervention number.
    std::vector<std::pair<std::int32_t, std::uint32_t>> interventionCounts;
    /// Matching finds that cannot be put on the map: their deposit is no context, or their
    /// intervention has no shape; and those not in the date vocabulary.
    std::uint32_t noContext = 0;
    std::uint32_t noShape = 0;
    std::uint32_t undated = 0;

    std::uint32_t unplaced() const { return noContext + noShape; }
};

/// One value of a facet and its count, as the panel lists them and the command line writes them.
struct FacetValue {
    QString value;
    std::uint32_t count = 0;
};

/// Runs `query` over `index`. `stop` is called now and then (see StopCheck).
SearchResult runQuery(const FindIndex &index, const FindQuery &query, const StopCheck &stop = {});

/// The values of `facet` with their counts in `result`, the most numerous first (ties by
/// value); values with no find are left out. The date lists its terms, "(blank)" being the
/// finds without a date term; weight and object count list their values in order.
std::vector<FacetValue> facetValues(const FindIndex &index, const SearchResult &result, Facet facet);

/// The object numbers of the result's finds.
QList<qint64> objectNumbers(const FindIndex &index, const SearchResult &result);
/// The interventions of the result's finds that the map draws.
QList<qint64> interventionsOf(const SearchResult &result);

} // namespace explore
