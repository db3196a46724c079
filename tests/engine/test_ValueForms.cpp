/*
 * Checks the conversions between the text forms of configuration values and their typed forms. The
 * parsers return an optional, empty for text they cannot read, so a caller can tell a bad value
 * from a valid zero. Table-driven cases print their input on failure, and the format functions are
 * checked by round trip or by exact text.
 */
#include "engine/GisValueForms.h"

#include <gtest/gtest.h>

using namespace gis;
using namespace gis::forms;

// Colours hold red in the lowest byte and blue in the highest: 0:128:255 is 255 * 65536 + 128 *
// 256 + 0 = 16744448. Triples need exactly three numbers of at most 255, while names, decimal and
// $ hexadecimal forms are accepted as well.
TEST(ValueForms, Colours)
{
    struct Case { const char *text; std::optional<GisColor> value; } cases[] = {
        {"0:128:255", 16744448u},
        {"255:0:0", 0x0000FFu},
        {"RED", 0x0000FFu},
        {"red", 0x0000FFu},
        {"NAVY", 0x800000u},
        {"AQUA", 0xFFFF00u},
        {"OLIVE", 0x008080u},
        {"TEAL", 0x808000u},
        {"SILVER", 0xC0C0C0u},
        {"12632256", 0xC0C0C0u},
        {"$C0C0C0", 0xC0C0C0u},
        {"$1FFFFFFF", kNoColor},
        {" 255 ", 255u},
        {"PINKISH", std::nullopt},
        {"", std::nullopt},
        {"1:2", std::nullopt},
        {"0:256:0", std::nullopt},
        {"a:b:c", std::nullopt},
        {"99999999999999", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseColor(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_EQ(parseColor(formatColor(16744448u)), 16744448u);
    EXPECT_EQ(toQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(fromQColor(QColor(0, 128, 255)), 16744448u);
}

TEST(ValueForms, BooleansAndNumbers)
{
    for (const char *yes : {"YES", "yes", "TRUE", "True", "1"})
        EXPECT_EQ(parseBoolean(QString::fromLatin1(yes)), true) << yes;
    for (const char *no : {"NO", "false", "0"})
        EXPECT_EQ(parseBoolean(QString::fromLatin1(no)), false) << no;
    // Neither an abbreviation nor a number other than 0 and 1 counts as a boolean.
    for (const char *bad : {"", "2", "maybe", "Y"})
        EXPECT_FALSE(parseBoolean(QString::fromLatin1(bad)).has_value()) << bad;
    EXPECT_EQ(parseReal("1.5e3"), 1500.0);
    // The decimal separator is a point, whatever the user's locale writes.
    EXPECT_FALSE(parseReal("1,5").has_value());
    EXPECT_FALSE(parseInteger("12x").has_value());
}

TEST(ValueForms, SizesInTwipsPixelsAndAbsurdValues)
{
    EXPECT_EQ(parseSize("100"), 100);
    EXPECT_EQ(parseSize("-3"), -3);
    EXPECT_FALSE(parseSize("99999999999").has_value());
    EXPECT_FALSE(parseSize("big").has_value());
    // Positive sizes are twips, 1440 to the inch, so pixels = size * ppi / 1440, rounded but not
    // below 1. Negative sizes are pixel counts already and ignore the ppi; zero stays zero.
    struct Case { int size; double ppi; int pixels; } cases[] = {
        {0, 96, 0},       // nothing drawn
        {1440, 96, 96},   // one inch
        {100, 96, 7},     // round(6.67)
        {1, 96, 1},       // at least one pixel
        {15, 96, 1},
        {-4, 96, 4},      // negative: pixels
        {-1, 300, 1},
        {720, 300, 150},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sizeToPixels(c.size, c.ppi), c.pixels) << c.size << " at " << c.ppi;
    EXPECT_TRUE(isMapUnitSize(1000000005));
    EXPECT_FALSE(isMapUnitSize(999999999));
    // The part above 1000000000 is the length in map units, here 5, multiplied by the pixels per
    // unit.
    EXPECT_EQ(sizeToPixels(1000000005, 96, 2.0), 10); // 5 map units at 2 px per unit
}

TEST(ValueForms, Enumerations)
{
    EXPECT_EQ(parsePattern("DIAGCROSS"), GisPattern::DiagCross);
    EXPECT_EQ(parsePattern("transparent"), GisPattern::Transparent);
    // Patterns may be given by number as well as by name; 8 is past the last one.
    EXPECT_EQ(parsePattern("6"), GisPattern::Cross);
    EXPECT_FALSE(parsePattern("DOTTY").has_value());
    EXPECT_FALSE(parsePattern("8").has_value());
    EXPECT_EQ(parsePenStyle("DASHDOTDOT"), GisPenStyle::DashDotDot);
    EXPECT_EQ(parsePenStyle("CLEAR"), GisPenStyle::Clear);
    EXPECT_EQ(parseMarkerStyle("TRIANGLERIGHT"), GisMarkerStyle::TriangleRight);
    EXPECT_EQ(parseLabelAlignment("FOLLOW"), GisLabelAlignment::Follow);

    EXPECT_EQ(parseLabelPosition("UPLEFT:DOWNRIGHT"), std::uint32_t(UpLeft | DownRight));
    // ANY sets bits 1 to 8, which add up to 510. UPLEFT and FLOW are not among them; adding both
    // gives the remaining 513, hence 1023.
    EXPECT_EQ(parseLabelPosition("ANY"), 510u);
    EXPECT_EQ(parseLabelPosition("ANY:UPLEFT:FLOW"), 1023u);
    EXPECT_EQ(parseLabelPosition("1023"), 1023u);
    // One unknown word rejects the whole list, so UPLEFT is not returned on its own.
    EXPECT_FALSE(parseLabelPosition("UPLEFT:SIDEWAYS").has_value());
    EXPECT_EQ(formatLabelPosition(UpCenter | Flow), QStringLiteral("UPCENTER:FLOW"));

    EXPECT_EQ(parseFontStyle("BOLD:ITALIC"), std::uint32_t(Bold | Italic));
    // Zero here is a successful parse with no style bits, unlike the empty result for HEAVY.
    EXPECT_EQ(parseFontStyle("NORMAL"), 0u);
    EXPECT_EQ(formatFontStyle(0), QStringLiteral("NORMAL"));
    EXPECT_FALSE(parseFontStyle("HEAVY").has_value());
}
