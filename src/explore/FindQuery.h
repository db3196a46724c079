#pragma once

// A question asked of a dataset's finds: words to search for, values ticked in facets, ranges
// of date, weight and object count, and the interventions or features the user narrowed it to.
// Values ticked within one facet combine with Or, the facets with And. The query has a short
// text form that can be copied, pasted and kept:
//
//     Material=Pottery|Flint; date=43..410|none; landscape=Fen edge; text=rim
//
// Parts are NAME=VALUE separated by ";"; values of one facet are separated by "|"; a range is
// FROM..TO in whole numbers (either end may be left out; years BC are negative); "none" in the
// date is the finds without a date; "(blank)" is the value of a find whose field is empty. A
// backslash keeps the next character as it is ("\;", "\|", "\\").

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace explore {

/// The facets a query can narrow, in the order the panel shows them and the text writes them.
enum class Facet : std::uint8_t {
    Material, Specialism, Object, Condition, Completeness,
    Landscape, ContextInterpretation, GroupInterpretation,
    Date, Weight, ObjectCount,
};
/// The facets whose values are ticked (Material .. GroupInterpretation).
inline constexpr int kValueFacets = 8;
inline constexpr int kFacets = 11;

inline constexpr bool isValueFacet(Facet f) { return int(f) < kValueFacets; }

/// The name of a facet in the query text ("Material", "landscape", "date", ...).
QString facetKey(Facet facet);
/// The facet's title in the panel and the charts ("Material", "Context interpretation", ...).
QString facetCaption(Facet facet);
/// The facet a name in the text stands for (its key or its caption, any letter case).
std::optional<Facet> facetOfKey(const QString &key);

/// The words a text is searched by: lower case, split at every character that is neither a
/// letter nor a digit.
QStringList searchWords(const QString &text);

/// The value shown and written for a find whose field is empty.
QString blankValue();

/// A range of whole numbers; a missing end is open.
struct Range {
    std::optional<int> low;
    std::optional<int> high;
    bool contains(int v) const { return (!low || v >= *low) && (!high || v <= *high); }
    /// Whether [from, to] shares a year with the range.
    bool overlaps(int from, int to) const { return (!low || to >= *low) && (!high || from <= *high); }
    bool operator==(const Range &) const = default;
};

struct FindQuery {
    /// Words that must each appear in the find's Object, Object Subgroup, Type or Description.
    QString text;
    /// Values ticked, per value facet; none ticked: the facet does not narrow.
    std::array<QStringList, kValueFacets> values;
    /// The years the find's date must share with the range.
    std::optional<Range> date;
    /// The finds without a date are wanted (alone, or beside those of `date`).
    bool undated = false;
    std::optional<Range> weight;
    std::optional<Range> objectCount;
    /// Narrowed to the finds of these interventions / features (from the map); none: no limit.
    QList<qint64> interventions;
    QList<qint64> features;

    QStringList &valuesOf(Facet f) { return values[std::size_t(f)]; }
    const QStringList &valuesOf(Facet f) const { return values[std::size_t(f)]; }
    /// Whether the facet narrows the query.
    bool narrows(Facet f) const;
    /// The query with facet `f` cleared.
    void clear(Facet f);
    /// The words of `text` (searchWords()).
    QStringList words() const;
    /// True when nothing narrows the query (every find matches).
    bool isEmpty() const;
    bool operator==(const FindQuery &) const = default;
};

/// What reading a query text gave: the query, or a message naming the part that could not be
/// read.
struct ParsedQuery {
    std::optional<FindQuery> query;
    QString error;
};

/// Reads the text form. An empty text is an error (there is nothing to ask).
ParsedQuery parseQuery(const QString &text);
/// The text form, facets in a fixed order; empty for the query that narrows nothing.
QString printQuery(const FindQuery &query);

} // namespace explore
