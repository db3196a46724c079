/*
 * Converts a query between its text form and FindQuery, and tells which facets it narrows.
 * parseQuery() splits in levels, at ";" into parts, at "=" into name and value, at "|" into items.
 * Escaping backslashes survive each split and are removed only from the final piece, so an escaped
 * separator is not mistaken for a real one further down. printQuery() works the other way,
 * escaping each value before joining. Both find a facet's name through kNames, which is indexed by
 * the facet's number.
 */
#include "explore/FindQuery.h"

#include <QCoreApplication>

namespace explore {
namespace {

struct FacetNames {
    const char *key;
    const char *caption;
};

// The entries must stand in the order of the Facet values, since the number of a facet is its
// position here.
constexpr std::array<FacetNames, kFacets> kNames = {{
    {"Material", "Material"},
    {"Specialism", "Specialism"},
    {"Object", "Object"},
    {"Condition", "Condition"},
    {"Completeness", "Completeness"},
    {"landscape", "Landscape"},
    {"context", "Context interpretation"},
    {"group", "Group interpretation"},
    {"date", "Date"},
    {"weight", "Weight"},
    {"count", "Object Count"},
}};

// These names are not in kNames, so facetOfKey() does not find them; parseQuery() tests for the
// first three before it looks for a facet.
const QString kText = QStringLiteral("text");
const QString kIntervention = QStringLiteral("intervention");
const QString kFeature = QStringLiteral("feature");
const QString kNone = QStringLiteral("none");

QString tr(const char *text)
{
    return QCoreApplication::translate("explore::FindQuery", text);
}

/// Splits at `separator` where it is not kept by a backslash; the backslashes stay.
QStringList splitUnescaped(const QString &text, QChar separator)
{
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash and the character after it are copied as a pair, which hides an escaped
        // separator: "a\;b;c" splits into "a\;b" and "c". A backslash at the very end is ordinary
        // text.
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            current += c;
            current += text[++i];
        } else if (c == separator) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last piece is added even when empty, so there is at least one piece, and "a|" gives "a"
    // and an empty one.
    parts << current;
    return parts;
}

// Takes whatever follows a backslash as it is, so a doubled backslash gives a single one. One at
// the very end is kept.
QString unescape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// Guards the characters the parser acts on: "a|b" becomes "a\|b". The backslash must be among
// them, or a value holding one would lose it when read back.
QString escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(';') || c == QLatin1Char('|') || c == QLatin1Char('='))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// None also for numbers that do not fit an int: "12.5" and "3000000000" are both refused.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

/// "FROM..TO", either end may be missing (not both).
std::optional<Range> readRange(const QString &text)
{
    // Without dots the number is both ends, so "1066" gives 1066 to 1066.
    const qsizetype dots = text.indexOf(QLatin1String(".."));
    if (dots < 0) {
        const auto v = wholeNumber(text);
        if (!v)
            return std::nullopt;
        return Range{v, v};
    }
    const QString from = text.left(dots).trimmed();
    const QString to = text.mid(dots + 2).trimmed();
    if (from.isEmpty() && to.isEmpty())
        return std::nullopt;
    Range r;
    // Assigns and tests in one step. An end that is written must be a number, while a missing one
    // stays unset and leaves that side open: "..-50" has only a high end.
    if (!from.isEmpty() && !(r.low = wholeNumber(from)))
        return std::nullopt;
    if (!to.isEmpty() && !(r.high = wholeNumber(to)))
        return std::nullopt;
    // Reversed ends are refused, not swapped: "100..50" is an error.
    if (r.low && r.high && *r.low > *r.high)
        return std::nullopt;
    return r;
}

// Writes what readRange() reads: "1066" for equal ends, "-50..50" for two, "-50.." when the high
// end is open.
QString rangeText(const Range &r)
{
    if (r.low && r.high && *r.low == *r.high)
        return QString::number(*r.low);
    return (r.low ? QString::number(*r.low) : QString()) + QStringLiteral("..") + (r.high ? QString::number(*r.high) : QString());
}

QString numbersText(const QList<qint64> &numbers)
{
    QStringList parts;
    for (qint64 n : numbers)
        parts << QString::number(n);
    return parts.join(QLatin1Char('|'));
}

} // namespace

QString facetKey(Facet facet)
{
    return QString::fromLatin1(kNames[std::size_t(facet)].key);
}

QString facetCaption(Facet facet)
{
    return tr(kNames[std::size_t(facet)].caption);
}

// Accepts the key or the untranslated caption in any case, so "count" and "object count" name the
// same facet.
std::optional<Facet> facetOfKey(const QString &key)
{
    const QString k = key.trimmed();
    for (int i = 0; i < kFacets; ++i) {
        if (k.compare(QLatin1String(kNames[std::size_t(i)].key), Qt::CaseInsensitive) == 0
            || k.compare(QLatin1String(kNames[std::size_t(i)].caption), Qt::CaseInsensitive) == 0)
            return Facet(i);
    }
    return std::nullopt;
}

QString blankValue()
{
    return QStringLiteral("(blank)");
}

bool FindQuery::narrows(Facet f) const
{
    if (isValueFacet(f))
        return !valuesOf(f).isEmpty();
    switch (f) {
    case Facet::Date:
        // Asking for undated finds narrows the result even without a range.
        return date.has_value() || undated;
    case Facet::Weight:
        return weight.has_value();
    case Facet::ObjectCount:
        return objectCount.has_value();
    default:
        return false;
    }
}

void FindQuery::clear(Facet f)
{
    if (isValueFacet(f)) {
        valuesOf(f).clear();
        return;
    }
    switch (f) {
    case Facet::Date:
        // narrows() looks at both the range and the undated flag, so both must go or the facet
        // would still count as set.
        date.reset();
        undated = false;
        break;
    case Facet::Weight:
        weight.reset();
        break;
    case Facet::ObjectCount:
        objectCount.reset();
        break;
    default:
        break;
    }
}

QStringList FindQuery::words() const
{
    return searchWords(text);
}

// Any character that is neither letter nor digit ends a word: "Cu-alloy pin (2)" gives cu, alloy,
// pin, 2. Repeated words stay. The loader cuts the descriptions with this same function, so a
// change here affects both sides of the search.
QStringList searchWords(const QString &text)
{
    QStringList out;
    QString current;
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            current += c.toLower();
        } else if (!current.isEmpty()) {
            out << current;
            current.clear();
        }
    }
    if (!current.isEmpty())
        out << current;
    return out;
}

bool FindQuery::isEmpty() const
{
    for (int i = 0; i < kFacets; ++i) {
        if (narrows(Facet(i)))
            return false;
    }
    // Tests the words and not the raw text, so a text of punctuation alone leaves the query empty.
    return words().isEmpty() && interventions.isEmpty() && features.isEmpty();
}

ParsedQuery parseQuery(const QString &text)
{
    ParsedQuery result;
    FindQuery query;
    // Reports the first problem and ends the parse. What was read so far is in `query`, not in
    // `result`, so a failed parse hands out no half-filled query.
    const auto fail = [&](const QString &part, const QString &why) {
        result.error = tr("Could not read \"%1\": %2").arg(part.trimmed(), why);
        return result;
    };
    std::array<bool, kFacets> seen{};
    bool seenText = false;
    bool seenInterventions = false;
    bool seenFeatures = false;
    bool any = false;
    for (const QString &part : splitUnescaped(text, QLatin1Char(';'))) {
        // Blank parts are passed over, so a ";" at the end does no harm; `any` tells whether
        // something else was there.
        if (part.trimmed().isEmpty())
            continue;
        any = true;
        const QStringList halves = splitUnescaped(part, QLatin1Char('='));
        // More than two halves means a second unescaped "=": "Object=a=b" is refused,
        // "Object=a\=b" is read.
        if (halves.size() != 2)
            return fail(part, tr("a part is written NAME=VALUE."));
        const QString key = unescape(halves[0]).trimmed();
        const QString value = halves[1].trimmed();
        if (value.isEmpty())
            return fail(part, tr("it gives no value."));
        // Returns the old state of the flag while setting it, so the first call for a name gives
        // false and the next one true.
        const auto twice = [&](bool &flag) {
            const bool was = flag;
            flag = true;
            return was;
        };
        if (key.compare(kText, Qt::CaseInsensitive) == 0) {
            if (twice(seenText))
                return fail(part, tr("the words are given twice."));
            query.text = unescape(value).simplified();
            continue;
        }
        if (key.compare(kIntervention, Qt::CaseInsensitive) == 0 || key.compare(kFeature, Qt::CaseInsensitive) == 0) {
            const bool interventions = key.compare(kIntervention, Qt::CaseInsensitive) == 0;
            if (twice(interventions ? seenInterventions : seenFeatures))
                return fail(part, tr("%1 is given twice.").arg(key));
            QList<qint64> &numbers = interventions ? query.interventions : query.features;
            for (const QString &item : splitUnescaped(value, QLatin1Char('|'))) {
                const auto n = wholeNumber(unescape(item));
                if (!n)
                    return fail(part, tr("\"%1\" is not a whole number.").arg(item.trimmed()));
                // A repeated number is dropped without an error: "5|7|5" gives 5, 7.
                if (!numbers.contains(*n))
                    numbers << *n;
            }
            continue;
        }
        const auto facet = facetOfKey(key);
        if (!facet)
            return fail(part, tr("there is no facet called \"%1\".").arg(key));
        // The flag belongs to the facet and not to the spelling, so "count=1; Object Count=2" is
        // refused as well.
        if (twice(seen[std::size_t(*facet)]))
            return fail(part, tr("%1 is given twice.").arg(facetCaption(*facet)));
        const QStringList items = splitUnescaped(value, QLatin1Char('|'));
        if (isValueFacet(*facet)) {
            for (const QString &item : items) {
                const QString v = unescape(item).trimmed();
                // Catches a stray separator, as in "a||b".
                if (v.isEmpty())
                    return fail(part, tr("an empty value is written %1.").arg(blankValue()));
                if (!query.valuesOf(*facet).contains(v))
                    query.valuesOf(*facet) << v;
            }
            continue;
        }
        for (const QString &item : items) {
            const QString v = unescape(item).trimmed();
            // "none" may stand beside one range: "date=100..200|none" sets both the range and
            // `undated`.
            if (*facet == Facet::Date && v.compare(kNone, Qt::CaseInsensitive) == 0) {
                query.undated = true;
                continue;
            }
            std::optional<Range> &target = *facet == Facet::Date ? query.date
                                           : *facet == Facet::Weight ? query.weight : query.objectCount;
            const auto range = readRange(v);
            // `target` is already set when an earlier item gave a range, so "weight=1..5|10..20"
            // is refused.
            if (!range || target)
                return fail(part, *facet == Facet::Date ? tr("a date is FROM..TO in years (BC negative), or none.")
                                                        : tr("a range is FROM..TO in whole numbers."));
            target = range;
        }
    }
    if (!any) {
        result.error = tr("The query is empty: write NAME=VALUE parts separated by \";\".");
        return result;
    }
    result.query = std::move(query);
    return result;
}

QString printQuery(const FindQuery &query)
{
    QStringList parts;
    const auto add = [&](const QString &key, const QString &value) { parts << key + QLatin1Char('=') + value; };
    // Value facets are printed in two runs, those before Landscape here and the rest after the
    // ranges. The parser accepts the parts in any order.
    for (int i = 0; i < kValueFacets && i < int(Facet::Landscape); ++i) {
        const QStringList &values = query.values[std::size_t(i)];
        if (!values.isEmpty()) {
            QStringList escaped;
            for (const QString &v : values)
                escaped << escape(v);
            add(facetKey(Facet(i)), escaped.join(QLatin1Char('|')));
        }
    }
    if (query.narrows(Facet::Date)) {
        QStringList items;
        if (query.date)
            items << rangeText(*query.date);
        if (query.undated)
            items << kNone;
        add(facetKey(Facet::Date), items.join(QLatin1Char('|')));
    }
    if (query.weight)
        add(facetKey(Facet::Weight), rangeText(*query.weight));
    if (query.objectCount)
        add(facetKey(Facet::ObjectCount), rangeText(*query.objectCount));
    for (int i = int(Facet::Landscape); i < kValueFacets; ++i) {
        const QStringList &values = query.values[std::size_t(i)];
        if (!values.isEmpty()) {
            QStringList escaped;
            for (const QString &v : values)
                escaped << escape(v);
            add(facetKey(Facet(i)), escaped.join(QLatin1Char('|')));
        }
    }
    if (!query.interventions.isEmpty())
        add(kIntervention, numbersText(query.interventions));
    if (!query.features.isEmpty())
        add(kFeature, numbersText(query.features));
    // Left out when the text holds no words, in line with isEmpty(). The spaces are reduced as in
    // parseQuery(), so the text reads back the same.
    if (!query.words().isEmpty())
        add(kText, escape(query.text.simplified()));
    return parts.join(QStringLiteral("; "));
}

} // namespace explore
