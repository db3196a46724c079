/*
 * Turns the text keys of a display section into typed members and back. One table pairs every
 * typed key with a setter and a getter, and a second, keyed by lower-case name, points into it for
 * lookup. Reading goes through applyKey, which tries the typed keys first and keeps other keys of
 * the known families as text; writing goes through keys, which walks the same table and then the
 * kept text. The section list at the end keeps its current index within bounds and raises a
 * revision number when sections are added or dropped.
 */
#include "engine/GisParams.h"

#include <QHash>

#include <cmath>

namespace gis {
namespace {

using Setter = std::function<bool(GisSection &, const QString &)>;
using Getter = std::function<QString(const GisSection &)>;

// One typed key. The setter returns false when the text cannot be read and then leaves the section
// as it was; the getter gives the text for the value held now.
struct KeyHandler {
    QString key;
    Setter set;
    Getter get;
};

// Two member pointers reach the value: the first picks the part of the section, the second the
// field in it, so Label.Field ends at s.label.field. Text is stored as given and the setter cannot
// fail.
template <typename Part, typename T>
KeyHandler textKey(const char *key, Part GisSection::*part, T Part::*member)
{
    return {QLatin1String(key),
            [=](GisSection &s, const QString &v) { (s.*part).*member = v; return true; },
            [=](const GisSection &s) { return QString((s.*part).*member); }};
}

// The parser must return something that tests false on failure and otherwise dereferences to a
// value convertible to T; the formatter takes the member's own type. Both are copied into the
// handler along with the member pointers.
template <typename Part, typename T, typename Parse, typename Format>
KeyHandler typedKey(const char *key, Part GisSection::*part, T Part::*member, Parse parse, Format format)
{
    return {QLatin1String(key),
            [=](GisSection &s, const QString &v) {
                const auto parsed = parse(v);
                // Leaving before the assignment keeps the value the member already had.
                if (!parsed)
                    return false;
                (s.*part).*member = T(*parsed);
                return true;
            },
            [=](const GisSection &s) { return format((s.*part).*member); }};
}

QString formatInt(int v) { return QString::number(v); }
// Seventeen significant digits are enough for a double to read back as exactly the same number.
QString formatReal(double v) { return QString::number(v, 'g', 17); }
// Inside buildHandlers this name is found before the one from forms, because the unnamed namespace
// is the nearer scope.
std::optional<double> parseReal(const QString &v) { return forms::parseReal(v); }

// The order of the entries here is the order in which keys() lists them. A new typed key needs
// only one entry: lookup and writing both follow from the table.
std::vector<KeyHandler> buildHandlers()
{
    using namespace forms;
    std::vector<KeyHandler> h;
    // Section keys.
    h.push_back({QStringLiteral("Query"), [](GisSection &s, const QString &v) { s.query = v; return true; },
                 [](const GisSection &s) { return s.query; }});
    h.push_back({QStringLiteral("Legend"), [](GisSection &s, const QString &v) { s.legend = v; return true; },
                 [](const GisSection &s) { return s.legend; }});
    h.push_back({QStringLiteral("Style"), [](GisSection &s, const QString &v) { s.style = v; return true; },
                 [](const GisSection &s) { return s.style; }});
    // This value sits directly in the section and not in one of its parts, so typedKey, which goes
    // through a part, does not fit.
    h.push_back({QStringLiteral("Visible"),
                 [](GisSection &s, const QString &v) {
                     const auto b = parseBoolean(v);
                     if (b)
                         s.visible = *b;
                     // Reports whether the text was readable, not the flag itself: text read as
                     // false still counts as success.
                     return bool(b);
                 },
                 [](const GisSection &s) { return formatBoolean(s.visible); }});
    // The helper uses h by reference only while the table is being built; the stored handlers
    // capture just the member pointer by value, so they outlive this function.
    auto realKey = [&](const char *key, double GisSection::*m) {
        h.push_back({QLatin1String(key),
                     [m](GisSection &s, const QString &v) {
                         const auto r = parseReal(v);
                         if (r)
                             s.*m = *r;
                         return bool(r);
                     },
                     [m](const GisSection &s) { return formatReal(s.*m); }});
    };
    realKey("MinZoom", &GisSection::minZoom);
    realKey("MaxZoom", &GisSection::maxZoom);
    realKey("MinScale", &GisSection::minScale);
    realKey("MaxScale", &GisSection::maxScale);

    using A = GisParamsArea;
    using L = GisParamsLine;
    using M = GisParamsMarker;
    using B = GisParamsLabel;
    // These name a part of any section and hold no data of a particular one, which lets a single
    // table serve all sections.
    const auto area = &GisSection::area;
    const auto line = &GisSection::line;
    const auto marker = &GisSection::marker;
    const auto label = &GisSection::label;

    h.push_back(typedKey("Area.Color", area, &A::color, parseColor, formatColor));
    h.push_back(typedKey("Area.OutlineColor", area, &A::outlineColor, parseColor, formatColor));
    h.push_back(typedKey("Area.Pattern", area, &A::pattern, parsePattern, formatPattern));
    h.push_back(typedKey("Area.OutlineStyle", area, &A::outlineStyle, parsePenStyle, formatPenStyle));
    h.push_back(typedKey("Area.OutlineWidth", area, &A::outlineWidth, parseSize, formatInt));
    h.push_back(typedKey("Area.OutlinePattern", area, &A::outlinePattern, parsePattern, formatPattern));
    h.push_back(typedKey("Area.SmartSize", area, &A::smartSize, parseSize, formatInt));
    h.push_back(typedKey("Area.ShowLegend", area, &A::showLegend, parseBoolean, formatBoolean));

    h.push_back(typedKey("Line.Color", line, &L::color, parseColor, formatColor));
    h.push_back(typedKey("Line.Width", line, &L::width, parseSize, formatInt));
    h.push_back(typedKey("Line.Style", line, &L::style, parsePenStyle, formatPenStyle));
    h.push_back(typedKey("Line.OutlineColor", line, &L::outlineColor, parseColor, formatColor));
    h.push_back(typedKey("Line.OutlineWidth", line, &L::outlineWidth, parseSize, formatInt));
    h.push_back(typedKey("Line.OutlineStyle", line, &L::outlineStyle, parsePenStyle, formatPenStyle));
    h.push_back(typedKey("Line.Pattern", line, &L::pattern, parsePattern, formatPattern));
    h.push_back(typedKey("Line.SmartSize", line, &L::smartSize, parseSize, formatInt));
    h.push_back(typedKey("Line.ShowLegend", line, &L::showLegend, parseBoolean, formatBoolean));

    h.push_back(typedKey("Marker.Style", marker, &M::style, parseMarkerStyle, formatMarkerStyle));
    h.push_back(typedKey("Marker.Size", marker, &M::size, parseSize, formatInt));
    h.push_back(typedKey("Marker.Color", marker, &M::color, parseColor, formatColor));
    h.push_back(typedKey("Marker.Pattern", marker, &M::pattern, parsePattern, formatPattern));
    h.push_back(typedKey("Marker.OutlineColor", marker, &M::outlineColor, parseColor, formatColor));
    h.push_back(typedKey("Marker.OutlineWidth", marker, &M::outlineWidth, parseSize, formatInt));
    h.push_back(typedKey("Marker.OutlineStyle", marker, &M::outlineStyle, parsePenStyle, formatPenStyle));
    h.push_back(typedKey("Marker.OutlinePattern", marker, &M::outlinePattern, parsePattern, formatPattern));
    h.push_back(typedKey("Marker.SymbolRotate", marker, &M::symbolRotate, parseReal, formatReal));
    h.push_back(typedKey("Marker.SmartSize", marker, &M::smartSize, parseSize, formatInt));
    h.push_back(textKey("Marker.SmartSizeEx.Field", marker, &M::smartSizeField));
    h.push_back(typedKey("Marker.ShowLegend", marker, &M::showLegend, parseBoolean, formatBoolean));

    h.push_back(typedKey("Label.Visible", label, &B::visible, parseBoolean, formatBoolean));
    h.push_back(typedKey("Label.Allocator", label, &B::allocator, parseBoolean, formatBoolean));
    h.push_back(typedKey("Label.Duplicates", label, &B::duplicates, parseBoolean, formatBoolean));
    h.push_back(textKey("Label.Field", label, &B::field));
    h.push_back(textKey("Label.Value", label, &B::value));
    h.push_back(textKey("Label.Font.Name", label, &B::fontName));
    h.push_back(typedKey("Label.Font.Size", label, &B::fontSize,
                         [](const QString &v) -> std::optional<int> {
                             const auto n = parseInteger(v);
                             // The range is checked before the conversion to int. With 2001 the
                             // result is empty, so the font size stays as it was and the value is
                             // reported; 2000 and -2000 are accepted.
                             if (!n || *n < -2000 || *n > 2000)
                                 return std::nullopt;
                             return int(*n);
                         },
                         formatInt));
    h.push_back(typedKey("Label.Font.Style", label, &B::fontStyle, parseFontStyle, formatFontStyle));
    h.push_back(typedKey("Label.Font.Color", label, &B::fontColor, parseColor, formatColor));
    h.push_back(typedKey("Label.Width", label, &B::width, parseSize, formatInt));
    h.push_back(typedKey("Label.Height", label, &B::height, parseSize, formatInt));
    h.push_back(typedKey("Label.Position", label, &B::position, parseLabelPosition, formatLabelPosition));
    h.push_back(typedKey("Label.Alignment", label, &B::alignment, parseLabelAlignment, formatLabelAlignment));
    h.push_back(typedKey("Label.Rotate", label, &B::rotate, parseReal, formatReal));
    h.push_back(typedKey("Label.Color", label, &B::color, parseColor, formatColor));
    h.push_back(typedKey("Label.Pattern", label, &B::pattern, parsePattern, formatPattern));
    h.push_back(typedKey("Label.OutlineStyle", label, &B::outlineStyle, parsePenStyle, formatPenStyle));
    h.push_back(typedKey("Label.OutlineWidth", label, &B::outlineWidth, parseSize, formatInt));
    h.push_back(typedKey("Label.OutlineColor", label, &B::outlineColor, parseColor, formatColor));
    h.push_back(typedKey("Label.OutlinePattern", label, &B::outlinePattern, parsePattern, formatPattern));
    h.push_back(typedKey("Label.SmartSize", label, &B::smartSize, parseSize, formatInt));
    h.push_back(typedKey("Label.ShowLegend", label, &B::showLegend, parseBoolean, formatBoolean));
    return h;
}

const std::vector<KeyHandler> &handlers()
{
    // Built on first use and constant afterwards, so the addresses of its elements stay valid for
    // the index.
    static const std::vector<KeyHandler> table = buildHandlers();
    return table;
}

// Maps the lower-case key to its handler, for example area.color to the entry for Area.Color.
// Callers must lower the key before looking it up.
const QHash<QString, const KeyHandler *> &handlerIndex()
{
    static const QHash<QString, const KeyHandler *> index = [] {
        QHash<QString, const KeyHandler *> i;
        for (const KeyHandler &h : handlers())
            i.insert(h.key.toLower(), &h);
        return i;
    }();
    return index;
}

/// Prefixes of the parameter families kept as text.
bool isSectionFamilyKey(const QString &lowerKey)
{
    // The dot belongs to each prefix, so a bare family name does not match. Families with typed
    // keys are listed too, which keeps their remaining keys as text.
    static const char *const prefixes[] = {"line.", "area.", "marker.", "label.", "chart.", "render.", "pixel."};
    for (const char *p : prefixes) {
        if (lowerKey.startsWith(QLatin1String(p)))
            return true;
    }
    return false;
}

} // namespace

bool GisSection::applyKey(const QString &key, const QString &value, const GisKeyReporter &report)
{
    const QString lower = key.trimmed().toLower();
    // Typed keys have to be tried before the family test: area.color also begins with a family
    // prefix and would otherwise end up as kept text.
    if (const auto it = handlerIndex().constFind(lower); it != handlerIndex().constEnd()) {
        if (!(*it)->set(*this, value) && report)
            report(key, value);
        // True even when the value was unreadable, because the result tells whether the key
        // belongs to a section, not whether its value was good.
        return true;
    }
    if (!isSectionFamilyKey(lower))
        return false;
    // The map orders its keys by exact spelling, so a key differing only in letter case has to be
    // searched for. Chart.Size followed by CHART.SIZE leaves one entry, under the first spelling
    // with the second value.
    for (auto &entry : extra) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return true;
        }
    }
    extra.emplace(key.trimmed(), value);
    return true;
}

// Typed keys are listed even when they hold their defaults; kept keys follow in the map's sorted
// order, not in the order they were read.
std::vector<std::pair<QString, QString>> GisSection::keys() const
{
    std::vector<std::pair<QString, QString>> out;
    for (const KeyHandler &h : handlers())
        out.emplace_back(h.key, h.get(*this));
    for (const auto &entry : extra)
        out.emplace_back(entry.first, entry.second);
    return out;
}

void GisSection::normalizeRanges()
{
    // A minimum of 5 with a maximum of 2 becomes 2 to 5.
    if (std::abs(minZoom) > std::abs(maxZoom))
        std::swap(minZoom, maxZoom);
    if (std::abs(minScale) > std::abs(maxScale))
        std::swap(minScale, maxScale);
    // Tested after the swap, so a huge value given as the minimum is caught as well: 2e30 and 100
    // first become 100 and 2e30, then the maximum is opened to kMaxRange.
    if (maxScale > 1e30)
        maxScale = kMaxRange;
}

bool GisSection::inRange(double zoom, double scale) const
{
    // Both ends are included, so two sections that meet at a zoom of 5 both match at exactly 5.
    return zoom >= minZoom && zoom <= maxZoom && scale >= minScale && scale <= maxScale;
}

// Searches the kept text only. A key with a typed handler is stored by applyKey in its member, so
// it is not found here.
QString GisSection::extraValue(const QString &key) const
{
    for (const auto &entry : extra) {
        if (entry.first.compare(key, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return {};
}

void GisSection::copyLabelFrom(const GisSection &other)
{
    label = other.label;
    // The section's own label keys go first, since insert does not overwrite an existing key and
    // those absent from the other section must not remain. Erasing returns the next entry, so the
    // iterator moves on only when nothing was erased.
    for (auto it = extra.begin(); it != extra.end();) {
        if (it->first.startsWith(QLatin1String("Label."), Qt::CaseInsensitive))
            it = extra.erase(it);
        else
            ++it;
    }
    for (const auto &entry : other.extra) {
        if (entry.first.startsWith(QLatin1String("Label."), Qt::CaseInsensitive))
            extra.insert(entry);
    }
}

void GisSectionList::setCurrent(int i)
{
    // The accessors for the current section throw on a bad index; refusing one here keeps them
    // usable.
    if (i >= 0 && i < count())
        m_current = i;
}

void GisSectionList::clear()
{
    // Section 0 keeps its contents and is not reset to defaults. References to the dropped
    // sections become invalid.
    m_sections.resize(1);
    // The old index may point past the one section left.
    m_current = 0;
    ++m_revision;
}

GisSection &GisSectionList::add()
{
    // The copy carries the query, legend and kept keys of section 0 as well as its looks, so the
    // caller changes whatever should differ.
    GisSection copy = m_sections.front();
    m_sections.push_back(std::move(copy));
    m_current = count() - 1;
    ++m_revision;
    // The reference lasts only until the list next grows or is cleared, as growth may move the
    // sections.
    return m_sections.back();
}

} // namespace gis
