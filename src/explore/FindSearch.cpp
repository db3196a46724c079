/*
 * Answers a query in one pass over the index's rows. The query's values, words and date are first
 * turned into tables with one entry per code, so that testing a row means looking up its codes and
 * not comparing strings. Each row then gathers a mask of the parts it fails, and that mask alone
 * decides which counts take the row in and whether it is a match. The other functions turn the
 * SearchResult into lists; facetValues() and objectNumbers() need the same index the search ran
 * on, since the result holds only that index's rows and codes.
 */
#include "explore/FindSearch.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace explore {
namespace {

/// Bits of what a find fails: one per facet, then the words and the narrowings of the map.
constexpr std::uint32_t kTextBit = 1u << kFacets;
// The facets take bits 0 to 10 and the words bit 11, so the two narrowings of the map fall on bits
// 12 and 13.
constexpr std::uint32_t kInterventionBit = 1u << (kFacets + 1);
constexpr std::uint32_t kFeatureBit = 1u << (kFacets + 2);

// Facets are numbered from 0, so the loops over value facets can build the same bit from their
// plain counter.
constexpr std::uint32_t bit(Facet f)
{
    return 1u << unsigned(f);
}

/// Per code of a value list, whether it is ticked.
std::vector<char> tickedCodes(const ValueList &list, const QStringList &values)
{
    // A value the list does not hold is passed over. If none is found the table stays all zero,
    // and an active facet then fails every row.
    std::vector<char> ticked(list.size(), 0);
    for (const QString &v : values) {
        if (const auto code = list.find(v))
            ticked[*code] = 1;
    }
    return ticked;
}

/// Per code of a value list, whether its text holds `word`.
std::vector<char> holding(const ValueList &list, const QString &word)
{
    std::vector<char> out(list.size(), 0);
    // Code 0 is left out, so it never holds a word. The test is for a part of the text: "rim" is
    // also found in "trim". Both sides are lower case, the word coming from searchWords().
    for (std::uint32_t c = 1; c < list.size(); ++c)
        out[c] = list.lowered()[c].contains(word) ? 1 : 0;
    return out;
}

} // namespace

SearchResult runQuery(const FindIndex &index, const FindQuery &query, const StopCheck &stop)
{
    SearchResult result;
    const std::uint32_t n = index.size();

    std::array<std::vector<char>, kValueFacets> ticked;
    std::array<bool, kValueFacets> active{};
    // A facet that does not narrow keeps an empty table, so `active` must be tested before
    // `ticked` is read. The counts are sized for every facet, because the row loop counts in those
    // that do not narrow as well.
    for (int f = 0; f < kValueFacets; ++f) {
        active[std::size_t(f)] = query.narrows(Facet(f));
        if (active[std::size_t(f)])
            ticked[std::size_t(f)] = tickedCodes(index.lists[std::size_t(f)], query.values[std::size_t(f)]);
        result.counts[std::size_t(f)].assign(index.lists[std::size_t(f)].size(), 0);
    }
    result.dateTermCounts.assign(index.dateTerms.size(), 0);

    // The date part decided once per term.
    const bool dateActive = query.narrows(Facet::Date);
    // A term with known years passes by sharing a year with the range: for 43..410, a term of
    // 300..500 passes, as 500 >= 43 and 300 <= 410. A term without known years passes only when
    // undated finds are wanted. With "none" alone there is no range, and every dated term fails.
    std::vector<char> termPasses(index.termSpans.size(), 1);
    if (dateActive) {
        for (std::size_t t = 0; t < index.termSpans.size(); ++t) {
            const DateSpan &span = index.termSpans[t];
            termPasses[t] = span.known ? (query.date && query.date->overlaps(span.lower, span.upper)) : query.undated;
        }
    }

    struct WordTest {
        std::vector<char> object, subgroup, type, description;
    };
    // One set of tables per word. Each word may be met in a different field, but every word must
    // be met in one.
    std::vector<WordTest> words;
    for (const QString &w : searchWords(query.text))
        words.push_back({holding(index.list(Facet::Object), w), holding(index.subgroups, w), holding(index.types, w),
                         holding(index.words, w)});
    // The ids of the description words lie in one of two arrays, by width. When both are empty the
    // narrow one is chosen, and the rows' ranges must then be empty too.
    const bool narrowIds = !index.wordIds16.empty() || index.wordIds32.empty();
    const auto describes = [&](const std::vector<char> &wanted, std::uint32_t i) {
        // Row i owns the ids from wordStart[i] up to, not including, wordStart[i + 1], so the
        // array needs one entry more than there are rows.
        const std::uint32_t from = index.wordStart[i];
        const std::uint32_t to = index.wordStart[i + 1];
        if (narrowIds) {
            for (std::uint32_t k = from; k < to; ++k) {
                if (wanted[index.wordIds16[k]])
                    return true;
            }
            return false;
        }
        for (std::uint32_t k = from; k < to; ++k) {
            if (wanted[index.wordIds32[k]])
                return true;
        }
        return false;
    };

    const QSet<qint64> interventions(query.interventions.begin(), query.interventions.end());
    const QSet<qint64> features(query.features.begin(), query.features.end());

    std::vector<std::uint32_t> placedCounts;
    QHash<std::int32_t, std::uint32_t> interventionCounts;
    // The ends start crossed over; they are in order after the loop only if a dated find was
    // counted.
    int lowYear = std::numeric_limits<int>::max();
    int highYear = std::numeric_limits<int>::min();

    for (std::uint32_t i = 0; i < n; ++i) {
        // Runs at row 0 and then every 65,536 rows. What `stop` returns is not looked at, so it
        // can end the search only by throwing.
        if ((i & 0xFFFF) == 0 && stop)
            stop();
        std::uint32_t fails = 0;
        for (int f = 0; f < kValueFacets; ++f) {
            if (active[std::size_t(f)] && !ticked[std::size_t(f)][index.codes[std::size_t(f)][i]])
                fails |= 1u << unsigned(f);
        }
        if (dateActive && !termPasses[index.dateTerm[i]])
            fails |= bit(Facet::Date);
        // An empty weight is tested by itself, since a range with an open end could otherwise take
        // in kNoNumber as a number. The object count below follows the same rule.
        if (query.weight && (index.weight[i] == FindIndex::kNoNumber || !query.weight->contains(index.weight[i])))
            fails |= bit(Facet::Weight);
        if (query.objectCount && (index.objectCount[i] == FindIndex::kNoNumber || !query.objectCount->contains(index.objectCount[i])))
            fails |= bit(Facet::ObjectCount);
        // The description comes last because it walks a list of ids, where the other fields take
        // one lookup each. The first word not met settles the matter.
        for (const WordTest &w : words) {
            if (!w.object[index.code(Facet::Object, i)] && !w.subgroup[index.subgroup[i]] && !w.type[index.type[i]]
                && !describes(w.description, i)) {
                fails |= kTextBit;
                break;
            }
        }
        if (!interventions.isEmpty() && !interventions.contains(index.intervention[i]))
            fails |= kInterventionBit;
        if (!features.isEmpty() && !features.contains(index.feature[i]))
            fails |= kFeatureBit;

        // Counted in a facet when nothing else fails.
        if (fails != 0 && (fails & (fails - 1)) != 0)
            continue;
        // At most one bit is left here. With Pottery ticked, a flint find that passes all else has
        // only bit 0 set: it counts under Flint in Material and in no other facet. A find that
        // fails only the words or the map counts nowhere.
        for (int f = 0; f < kValueFacets; ++f) {
            if ((fails & ~(1u << unsigned(f))) == 0)
                ++result.counts[std::size_t(f)][index.codes[std::size_t(f)][i]];
        }
        if ((fails & ~bit(Facet::Date)) == 0) {
            ++result.dateTermCounts[index.dateTerm[i]];
            // The years are gathered regardless of the date part itself, so they can reach beyond
            // the range asked for.
            const DateSpan &span = index.span(i);
            if (span.known) {
                lowYear = std::min(lowYear, span.lower);
                highYear = std::max(highYear, span.upper);
            }
        }
        if ((fails & ~bit(Facet::Weight)) == 0)
            ++result.weightCounts[index.weight[i]];
        if ((fails & ~bit(Facet::ObjectCount)) == 0)
            ++result.objectCountCounts[index.objectCount[i]];
        if (fails != 0)
            continue;
        result.rows.push_back(i);
        // Every match is in `rows`, but only a placed one counts towards its intervention; the
        // others add to one of the two unplaced totals.
        switch (index.placement[i]) {
        case Placement::Placed:
            ++interventionCounts[index.intervention[i]];
            break;
        case Placement::NoContext:
            ++result.noContext;
            break;
        case Placement::NoShape:
            ++result.noShape;
            break;
        }
        if (!index.isDated(i))
            ++result.undated;
    }
    if (lowYear <= highYear)
        result.datedYears = Range{lowYear, highYear};
    result.interventionCounts.reserve(std::size_t(interventionCounts.size()));
    for (auto it = interventionCounts.cbegin(); it != interventionCounts.cend(); ++it)
        result.interventionCounts.emplace_back(it.key(), it.value());
    // The hash gives no order. Each intervention occurs once, so the pairs sort by its number and
    // the count never decides.
    std::sort(result.interventionCounts.begin(), result.interventionCounts.end());
    return result;
}

std::vector<FacetValue> facetValues(const FindIndex &index, const SearchResult &result, Facet facet)
{
    std::vector<FacetValue> values;
    // Date terms are coded like ticked values, so they share this path.
    if (isValueFacet(facet) || facet == Facet::Date) {
        const ValueList &list = facet == Facet::Date ? index.dateTerms : index.list(facet);
        const std::vector<std::uint32_t> &counts = facet == Facet::Date ? result.dateTermCounts : result.counts[std::size_t(facet)];
        for (std::uint32_t c = 0; c < counts.size(); ++c) {
            if (counts[c] > 0)
                values.push_back({list.displayValue(c), counts[c]});
        }
        std::sort(values.begin(), values.end(), [](const FacetValue &a, const FacetValue &b) {
            return a.count != b.count ? a.count > b.count : a.value.compare(b.value, Qt::CaseInsensitive) < 0;
        });
        return values;
    }
    // The map is ordered by key, so the values come out ascending without a sort.
    const auto &counts = facet == Facet::Weight ? result.weightCounts : result.objectCountCounts;
    for (const auto &[value, count] : counts)
        values.push_back({value == FindIndex::kNoNumber ? blankValue() : QString::number(value), count});
    return values;
}

QList<qint64> objectNumbers(const FindIndex &index, const SearchResult &result)
{
    QList<qint64> numbers;
    numbers.reserve(qsizetype(result.rows.size()));
    for (std::uint32_t row : result.rows)
        numbers << index.objectNumber[row];
    return numbers;
}

QList<qint64> interventionsOf(const SearchResult &result)
{
    QList<qint64> numbers;
    numbers.reserve(qsizetype(result.interventionCounts.size()));
    for (const auto &[intervention, count] : result.interventionCounts)
        numbers << intervention;
    return numbers;
}

} // namespace explore
