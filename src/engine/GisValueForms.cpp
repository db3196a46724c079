/*
 * Converts setting values between their text form and the engine's numbers, enumerations and flag
 * sets. Parsers trim blanks, ignore letter case in words and return nullopt for text they can't
 * read, leaving the choice of a default to the caller. Enumerations and flags go through shared
 * templates driven by the word tables, where a word's position is its value or its bit number. The
 * same tables serve the formatters, so what they write for a valid enumeration value reads back as
 * that value. Sizes stay encoded integers until sizeToPixels resolves their unit.
 */
#include "engine/GisValueForms.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace gis::forms {
namespace {

struct NamedColor {
    const char *name;
    GisColor value;
};
// Windows colour values: red in the low byte.
constexpr std::array<NamedColor, 16> kColors{{
    {"AQUA", 0xFFFF00}, {"GRAY", 0x808080}, {"NAVY", 0x800000}, {"SILVER", 0xC0C0C0},
    {"BLACK", 0x000000}, {"GREEN", 0x008000}, {"OLIVE", 0x008080}, {"TEAL", 0x808000},
    {"BLUE", 0xFF0000}, {"LIME", 0x00FF00}, {"PURPLE", 0x800080}, {"WHITE", 0xFFFFFF},
    {"FUCHSIA", 0xFF00FF}, {"MAROON", 0x000080}, {"RED", 0x0000FF}, {"YELLOW", 0x00FFFF},
}};

// In this and the next three tables the position is cast to and from the enumeration, so the words
// must stay in the enumerators' order.
constexpr std::array<const char *, 8> kPatterns{"SOLID", "TRANSPARENT", "HORIZONTAL", "VERTICAL",
                                                "FDIAGONAL", "BDIAGONAL", "CROSS", "DIAGCROSS"};
constexpr std::array<const char *, 6> kPenStyles{"SOLID", "DASH", "DOT", "DASHDOT", "DASHDOTDOT", "CLEAR"};
constexpr std::array<const char *, 8> kMarkerStyles{"BOX", "CIRCLE", "CROSS", "DIAGCROSS",
                                                    "TRIANGLEUP", "TRIANGLEDOWN", "TRIANGLELEFT", "TRIANGLERIGHT"};
constexpr std::array<const char *, 5> kAlignments{"SINGLE", "LEFTJUSTIFY", "CENTER", "RIGHTJUSTIFY", "FOLLOW"};
// In the two flag tables position i stands for bit i, so BOLD is 1, ITALIC 2, UNDERLINE 4 and
// STRIKEOUT 8. Inserting a word in the middle would change the meaning of stored numbers.
constexpr std::array<const char *, 10> kPositions{"UPLEFT", "UPCENTER", "UPRIGHT", "MIDDLELEFT", "MIDDLECENTER",
                                                  "MIDDLERIGHT", "DOWNLEFT", "DOWNCENTER", "DOWNRIGHT", "FLOW"};
constexpr std::array<const char *, 4> kFontStyles{"BOLD", "ITALIC", "UNDERLINE", "STRIKEOUT"};

template <std::size_t N>
std::optional<int> wordIndex(const std::array<const char *, N> &words, const QString &text)
{
    const QString t = text.trimmed();
    for (std::size_t i = 0; i < N; ++i) {
        if (t.compare(QLatin1String(words[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return std::nullopt;
}

// Tries the words first, then a number within the table: for patterns "2" means the same as
// "HORIZONTAL", while "8" is refused.
template <typename E, std::size_t N>
std::optional<E> parseWord(const std::array<const char *, N> &words, const QString &text)
{
    if (auto i = wordIndex(words, text))
        return E(*i);
    // The program also writes these as their numeric codes.
    if (auto n = parseInteger(text); n && *n >= 0 && *n < std::int64_t(N))
        return E(*n);
    return std::nullopt;
}

template <std::size_t N>
std::optional<std::uint32_t> parseFlags(const std::array<const char *, N> &words, const QString &text,
                                        const char *noneWord, std::uint32_t anyValue)
{
    // A plain number is taken as the whole flag set if it uses only bits that have a word: 0 to 15
    // for the four font styles, 0 to 1023 for the ten positions.
    if (auto n = parseInteger(text)) {
        if (*n < 0 || *n >= (std::int64_t(1) << N))
            return std::nullopt;
        return std::uint32_t(*n);
    }
    std::uint32_t flags = 0;
    // "BOLD:ITALIC" gives 1 | 2 = 3. One unknown part refuses the whole text, and so does an empty
    // one, as in "BOLD:".
    const QStringList parts = text.split(QLatin1Char(':'));
    for (const QString &part : parts) {
        const QString p = part.trimmed();
        // The none word adds no bits but may stand beside others: "NORMAL:BOLD" is just bold.
        if (noneWord && p.compare(QLatin1String(noneWord), Qt::CaseInsensitive) == 0)
            continue;
        // An `anyValue` of 0 turns the word ANY off, so it is then refused like any unknown word.
        if (anyValue && p.compare(QLatin1String("ANY"), Qt::CaseInsensitive) == 0) {
            flags |= anyValue;
            continue;
        }
        const auto i = wordIndex(words, p);
        if (!i)
            return std::nullopt;
        flags |= 1u << *i;
    }
    return flags;
}

// Joins the words of the set bits in table order; bits beyond the table are dropped. With no words
// left the result is `noneWord`, or an empty string if there is none.
template <std::size_t N>
QString formatFlags(const std::array<const char *, N> &words, std::uint32_t flags, const char *noneWord)
{
    QStringList parts;
    for (std::size_t i = 0; i < N; ++i) {
        if (flags & (1u << i))
            parts << QLatin1String(words[i]);
    }
    if (parts.isEmpty() && noneWord)
        return QLatin1String(noneWord);
    return parts.join(QLatin1Char(':'));
}

} // namespace

std::optional<bool> parseBoolean(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *yes : {"YES", "TRUE", "1"}) {
        if (t.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
            return true;
    }
    for (const char *no : {"NO", "FALSE", "0"}) {
        if (t.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

QString formatBoolean(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

std::optional<std::int64_t> parseInteger(const QString &text)
{
    bool ok = false;
    // The whole text must be a decimal integer that fits 64 bits; "12.5" and "12px" fail.
    const qlonglong v = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return std::int64_t(v);
}

std::optional<double> parseReal(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Qt reads "nan" as a valid number; it is refused here because comparisons with it are false.
    // Infinity passes.
    if (!ok || std::isnan(v))
        return std::nullopt;
    return v;
}

std::optional<GisColor> parseColor(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (const NamedColor &c : kColors) {
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return c.value;
    }
    // Red, green and blue in that order, each 0 to 255, with red going to the low byte:
    // "255:128:0" becomes 0x0080FF.
    if (t.contains(QLatin1Char(':'))) {
        const QStringList parts = t.split(QLatin1Char(':'));
        if (parts.size() != 3)
            return std::nullopt;
        GisColor value = 0;
        for (int i = 0; i < 3; ++i) {
            const auto c = parseInteger(parts[i]);
            if (!c || *c < 0 || *c > 255)
                return std::nullopt;
            value |= GisColor(*c) << (8 * i);
        }
        return value;
    }
    // A single number holds the packed value itself, in hexadecimal after "$" or "0x", otherwise
    // in decimal: "$0080FF" and "33023" both equal "255:128:0".
    bool ok = false;
    qlonglong v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // Negative values are accepted as signed 32-bit numbers and wrap to their unsigned form, so
    // "-1" becomes 0xFFFFFFFF.
    if (!ok || v < std::numeric_limits<std::int32_t>::min() || v > 0xFFFFFFFFLL)
        return std::nullopt;
    return GisColor(std::uint32_t(v));
}

QString formatColor(GisColor color)
{
    // Three components can't carry the high byte, so values such as kNoColor are written as one
    // decimal number, which parseColor reads back unchanged.
    if (color > 0xFFFFFF)
        return QString::number(color);
    return QStringLiteral("%1:%2:%3").arg(color & 0xFF).arg((color >> 8) & 0xFF).arg((color >> 16) & 0xFF);
}

QColor toQColor(GisColor color)
{
    if (color == kNoColor)
        return QColor(Qt::transparent);
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

GisColor fromQColor(const QColor &color)
{
    // Only full transparency maps to "no colour"; partial alpha is lost, since GisColor has no
    // place for it.
    if (color.alpha() == 0)
        return kNoColor;
    return GisColor(color.red()) | (GisColor(color.green()) << 8) | (GisColor(color.blue()) << 16);
}

std::optional<int> parseSize(const QString &text)
{
    const auto v = parseInteger(text);
    // The 64-bit value is checked before narrowing, so an oversized number is refused instead of
    // wrapping.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*v);
}

// Sizes of a thousand million or more, in either sign, carry a length in map units on top of that
// offset.
bool isMapUnitSize(int size)
{
    return size > 999999999 || size < -999999999;
}

int sizeToPixels(int size, double pixelsPerInch, double pixelsPerMapUnit)
{
    // Zero is the one size that gives no pixels; all other branches return at least 1, so thin
    // lines do not vanish when zoomed out.
    if (size == 0)
        return 0;
    if (isMapUnitSize(size)) {
        // 1000000050 means 50 map units; at 0.5 pixels per unit that is 25 pixels. The sign makes
        // no difference.
        const double units = std::abs(double(size)) - 1e9;
        return std::max(1, int(std::lround(units * pixelsPerMapUnit)));
    }
    // Other negative sizes are pixels already: -3 is 3 pixels at any resolution. The smallest int
    // was taken by the map unit branch, so the negation can't overflow.
    if (size < 0)
        return std::max(1, -size);
    // Positive sizes are twips, 1440 to the inch: 30 at 96 ppi is 2 pixels.
    return std::max(1, int(std::lround(size * pixelsPerInch / 1440.0)));
}

std::optional<GisPattern> parsePattern(const QString &text) { return parseWord<GisPattern>(kPatterns, text); }
std::optional<GisPenStyle> parsePenStyle(const QString &text) { return parseWord<GisPenStyle>(kPenStyles, text); }
std::optional<GisMarkerStyle> parseMarkerStyle(const QString &text) { return parseWord<GisMarkerStyle>(kMarkerStyles, text); }
std::optional<GisLabelAlignment> parseLabelAlignment(const QString &text)
{
    return parseWord<GisLabelAlignment>(kAlignments, text);
}

std::optional<std::uint32_t> parseLabelPosition(const QString &text)
{
    // No word stands for an empty set here, so only the number 0 gives one; ANY sets all the bits
    // of kLabelPositionAny.
    return parseFlags(kPositions, text, nullptr, kLabelPositionAny);
}

std::optional<std::uint32_t> parseFontStyle(const QString &text)
{
    return parseFlags(kFontStyles, text, "NORMAL", 0);
}

// These four index the table directly, so the value must be a declared enumerator; one cast from
// an unchecked number would read past the end.
QString formatPattern(GisPattern value) { return QLatin1String(kPatterns[std::size_t(value)]); }
QString formatPenStyle(GisPenStyle value) { return QLatin1String(kPenStyles[std::size_t(value)]); }
QString formatMarkerStyle(GisMarkerStyle value) { return QLatin1String(kMarkerStyles[std::size_t(value)]); }
QString formatLabelAlignment(GisLabelAlignment value) { return QLatin1String(kAlignments[std::size_t(value)]); }
QString formatLabelPosition(std::uint32_t flags) { return formatFlags(kPositions, flags, nullptr); }
QString formatFontStyle(std::uint32_t flags) { return formatFlags(kFontStyles, flags, "NORMAL"); }

} // namespace gis::forms
