#pragma once

// The finds of a dataset held for exploring: one row per finds record, every text field the
// facets and the search read kept as a number into a list of the field's distinct values, and
// what places a find on the map and in time (its intervention, its feature, its date term's
// years). Built once when a dataset opens (FindIndexLoader.h), then only read, from any thread.

#include "explore/FindQuery.h"

#include <QHash>
#include <QString>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace explore {

/// The distinct values of one text field; code 0 is always the empty value.
class ValueList {
public:
    ValueList();
    /// The code of `value` (trimmed; empty and Null are code 0), adding it when new.
    std::uint32_t intern(const QString &value);
    /// The code of `value` or none; "(blank)" stands for code 0.
    std::optional<std::uint32_t> find(const QString &value) const;
    const QString &value(std::uint32_t code) const { return m_values[code]; }
    /// The value as the panel and the text write it ("(blank)" for code 0).
    QString displayValue(std::uint32_t code) const;
    std::uint32_t size() const { return std::uint32_t(m_values.size()); }
    const std::vector<QString> &values() const { return m_values; }
    /// The values in lower case, for the search.
    const std::vector<QString> &lowered() const { return m_lowered; }

private:
    std::vector<QString> m_values;
    std::vector<QString> m_lowered;
    QHash<QString, std::uint32_t> m_codes;
};

/// Where a find lies, or why it cannot be put on the map.
enum class Placement : std::uint8_t { Placed, NoContext, NoShape };

/// A date term's years; `known` is false for a term the date vocabulary does not hold.
struct DateSpan {
    bool known = false;
    int lower = 0;
    int upper = 0;
};

class FindIndex {
public:
    static constexpr std::int32_t kNoNumber = std::numeric_limits<std::int32_t>::min();

    std::uint32_t size() const { return std::uint32_t(objectNumber.size()); }

    /// The find's object number (the number the selection holds; record numbers are 32-bit).
    std::vector<std::int32_t> objectNumber;
    /// The intervention its deposit fills and the feature that holds it; kNoNumber when the
    /// deposit is no context.
    std::vector<std::int32_t> intervention;
    std::vector<std::int32_t> feature;
    std::vector<Placement> placement;
    /// Codes into `lists` per value facet.
    std::array<std::vector<std::uint32_t>, kValueFacets> codes;
    std::array<ValueList, kValueFacets> lists;
    /// The date term (code into `dateTerms`, 0 no date) and the years of each term.
    std::vector<std::uint32_t> dateTerm;
    ValueList dateTerms;
    std::vector<DateSpan> termSpans;
    /// Weight and object count; kNoNumber when empty.
    std::vector<std::int32_t> weight;
    std::vector<std::int32_t> objectCount;
    /// The further fields the search reads (Object is codes[Object]).
    std::vector<std::uint32_t> subgroup, type;
    ValueList subgroups, types;
    /// The words of each find's description (searchWords() of it, each once), as codes into
    /// `words`: find i's are wordIds[wordStart[i] .. wordStart[i + 1]), 16-bit while the
    /// dataset has fewer than 65 536 words (wordIds16), else 32-bit (wordIds32).
    ValueList words;
    std::vector<std::uint32_t> wordStart;
    std::vector<std::uint16_t> wordIds16;
    std::vector<std::uint32_t> wordIds32;
    /// Coordinates of the find from `origin` (floats keep millimetres over tens of kilometres);
    /// NaN when it has none.
    double originX = 0, originY = 0;
    std::vector<float> dx, dy;

    bool hasCoordinates(std::uint32_t row) const { return !std::isnan(dx[row]); }
    double x(std::uint32_t row) const { return originX + double(dx[row]); }
    double y(std::uint32_t row) const { return originY + double(dy[row]); }

    /// Whether the dataset gave what the facets of the map and the date need.
    bool hasDateVocabulary = false;
    bool hasLandscapes = false;
    bool hasBaseMapping = false;

    ValueList &list(Facet f) { return lists[std::size_t(f)]; }
    const ValueList &list(Facet f) const { return lists[std::size_t(f)]; }
    std::uint32_t code(Facet f, std::uint32_t row) const { return codes[std::size_t(f)][row]; }
    /// Whether the find's date is known (its term is in the vocabulary).
    bool isDated(std::uint32_t row) const { return termSpans[dateTerm[row]].known; }
    const DateSpan &span(std::uint32_t row) const { return termSpans[dateTerm[row]]; }
    /// The facets this dataset can offer (a landscape needs the map, a date the vocabulary).
    bool offers(Facet f) const;
    /// Bytes held, roughly.
    std::size_t memoryUse() const;
};

} // namespace explore
