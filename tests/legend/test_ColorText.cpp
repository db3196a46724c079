// Colour text: names, integers, the no-colour text, and TColorString.
#include "categories/uColorText.h"

#include <gtest/gtest.h>

// Red sits in the low byte of a colour value, so "clMaroon" is 0x000080 and "clBlue" is 0xFF0000.
// Names are read in any case.
TEST(ColorText, ReadsNamesAndIntegers)
{
    struct Case {
        const char *text;
        // An empty optional marks refused text, which keeps it apart from "clNone", a readable
        // name with the value 0x1FFFFFFF.
        std::optional<quint32> color;
    };
    // Decimal text must fit a signed 32-bit integer, so "2147483648" is refused, while $ text may
    // use all 32 bits. Negative values wrap in two's complement: "-$10" gives 0xFFFFFFF0. Leading
    // zeros do no harm, as "$000000000012" shows.
    const Case cases[] = {
        {"clBlack", 0x000000u},      {"clMaroon", 0x000080u},   {"clRed", 0x0000FFu},
        {"CLRED", 0x0000FFu},        {"clred", 0x0000FFu},      {"clBlue", 0xFF0000u},
        {"clSkyBlue", 0xF0CAA6u},    {"clCream", 0xF0FBFFu},    {"clMedGray", 0xA4A0A0u},
        {"clMoneyGreen", 0xC0DCC0u}, {"clNone", 0x1FFFFFFFu},   {"clDefault", 0x20000000u},
        {"clScrollBar", 0xFF000000u}, {"clInfoBk", 0xFF000018u}, {"clHotLight", 0xFF00001Au},
        {"clMenuBar", 0xFF00001Eu},  {"cl3DDkShadow", 0xFF000015u},
        {"255", 255u},               {"+255", 255u},            {"-1", 0xFFFFFFFFu},
        {"16711680", 0xFF0000u},     {"2147483647", 0x7FFFFFFFu}, {"-2147483648", 0x80000000u},
        {"$FF", 0xFFu},              {"$00c0ffee", 0xC0FFEEu},  {"$1FFFFFFF", 0x1FFFFFFFu},
        {"$FFFFFFFF", 0xFFFFFFFFu},  {"-$10", 0xFFFFFFF0u},     {"$000000000012", 0x12u},
        {"", std::nullopt},          {"clNoSuch", std::nullopt}, {"$", std::nullopt},
        {"-", std::nullopt},         {"12x", std::nullopt},     {"$G1", std::nullopt},
        {"2147483648", std::nullopt}, {"$100000000", std::nullopt}, {" 12", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(colortext::ColorFromText(QString::fromLatin1(c.text)), c.color) << c.text;
}

TEST(ColorText, HasFiftyTwoNamesEachReadBack)
{
    EXPECT_EQ(colortext::ColorNameCount(), 52);
    int named = 0;
    // Index 25 has no name, so the 31 indexes give the 30 names counted below.
    for (quint32 index = 0; index <= 30; ++index) {
        const QString name = colortext::ColorName(0xFF000000u | index);
        if (index == 25) {
            EXPECT_TRUE(name.isEmpty());
            continue;
        }
        ASSERT_FALSE(name.isEmpty()) << index;
        EXPECT_EQ(colortext::ColorFromText(name), 0xFF000000u | index);
        ++named;
    }
    EXPECT_EQ(named, 30);
    EXPECT_EQ(colortext::ColorToText(0x0000FF), "clRed");
    // A colour without a name is written as $ and eight upper-case hex digits, a form that
    // ColorFromText reads back.
    EXPECT_EQ(colortext::ColorToText(0xC0FFEE), "$00C0FFEE");
    EXPECT_EQ(colortext::ColorFromText(colortext::ColorToText(0x123456)), 0x123456u);
}

TEST(ColorText, DrawingColours)
{
    EXPECT_EQ(colortext::ToQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(colortext::ToQColor(0xF0CAA6), QColor(0xA6, 0xCA, 0xF0));
    EXPECT_FALSE(colortext::ToQColor(colortext::kNoColor).isValid());
    EXPECT_TRUE(colortext::ToQColor(0xFF000005).isValid()); // clWindow from the palette
    EXPECT_EQ(colortext::FromQColor(QColor(1, 2, 3)), 0x030201u);
}

TEST(ColorString, EmptyTextMeansNoColour)
{
    TColorString color;
    EXPECT_EQ(color.Text(), "$1FFFFFFF");
    color.SetText("clLime");
    EXPECT_EQ(color.Color(), 0x00FF00u);
    color.SetText("");
    EXPECT_EQ(color.Text(), "$1FFFFFFF");
    EXPECT_EQ(color.Color(), colortext::kNoColor);
    // Unreadable text gives an empty optional, whereas empty text gives kNoColor, so a caller can
    // tell the two apart.
    EXPECT_EQ(TColorString("not a colour").Color(), std::nullopt);
}
