/*
 * Converts colour text to 32-bit values and back, and those values to and from QColor. Reading
 * looks in a table of names and then tries an integer; writing searches the same table by value
 * and falls back to hexadecimal. Drawing has to separate three cases by value: the two special
 * colours, system colours looked up in the palette, and plain colours split into bytes.
 * TColorString keeps the raw text and leaves conversion to the moment of use, so text that cannot
 * be read is still kept as it was.
 */
#include "categories/uColorText.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>

namespace colortext {
namespace {

struct NamedColor {
    const char *name;
    quint32 value;
};

// The top byte marks a system colour, which keeps index 0 (clScrollBar, 0xFF000000) distinct from
// clBlack, 0x000000.
constexpr quint32 kSystem = 0xFF000000;

// No value occurs twice, so a name turned into a value and back gives the same name. The array
// size must equal the number of rows: a larger one would add rows with a null name and the value
// 0. Index 25 has no name here.
constexpr std::array<NamedColor, 52> kNames = {{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    {"clScrollBar", kSystem | 0},
    {"clBackground", kSystem | 1},
    {"clActiveCaption", kSystem | 2},
    {"clInactiveCaption", kSystem | 3},
    {"clMenu", kSystem | 4},
    {"clWindow", kSystem | 5},
    {"clWindowFrame", kSystem | 6},
    {"clMenuText", kSystem | 7},
    {"clWindowText", kSystem | 8},
    {"clCaptionText", kSystem | 9},
    {"clActiveBorder", kSystem | 10},
    {"clInactiveBorder", kSystem | 11},
    {"clAppWorkSpace", kSystem | 12},
    {"clHighlight", kSystem | 13},
    {"clHighlightText", kSystem | 14},
    {"clBtnFace", kSystem | 15},
    {"clBtnShadow", kSystem | 16},
    {"clGrayText", kSystem | 17},
    {"clBtnText", kSystem | 18},
    {"clInactiveCaptionText", kSystem | 19},
    {"clBtnHighlight", kSystem | 20},
    {"cl3DDkShadow", kSystem | 21},
    {"cl3DLight", kSystem | 22},
    {"clInfoText", kSystem | 23},
    {"clInfoBk", kSystem | 24},
    {"clHotLight", kSystem | 26},
    {"clGradientActiveCaption", kSystem | 27},
    {"clGradientInactiveCaption", kSystem | 28},
    {"clMenuHighlight", kSystem | 29},
    {"clMenuBar", kSystem | 30},
}};

// The sign comes before the "$", so "-$10" is read but "$-10" is not. Spaces are rejected like any
// other character that is not a digit.
std::optional<quint32> parseInteger(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const bool hex = i < text.size() && text[i] == u'$';
    if (hex)
        ++i;
    // Rejects an empty text, a lone sign and a lone "$", which would otherwise be read as 0.
    if (i == text.size())
        return std::nullopt;
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * (hex ? 16 : 10) + static_cast<quint64>(digit);
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is.
        // The limit is on the value, so leading zeros do no harm.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    // Decimal text keeps to the signed range, -2147483648 to 2147483647, while hexadecimal may use
    // all 32 bits.
    if (!hex && value > (negative ? 0x80000000ull : 0x7FFFFFFFull))
        return std::nullopt;
    const auto bits = static_cast<quint32>(value);
    // Negation wraps in unsigned arithmetic and gives the two's complement: "-1" becomes
    // 0xFFFFFFFF.
    return negative ? static_cast<quint32>(0u - bits) : bits;
}

// Returns the palette role and sets `group` as well; the caller needs both, since inactive
// captions and grey text differ from others by group alone. Indexes without a case, such as 25,
// fall back to the window colour.
QPalette::ColorRole systemRole(quint32 index, QPalette::ColorGroup &group)
{
    group = QPalette::Active;
    switch (index) {
    case 0: case 4: case 15: case 30: return QPalette::Button;       // scroll bar, menu, button face, menu bar
    case 1: case 12: return QPalette::Dark;                           // desktop, workspace
    case 2: case 13: case 27: case 29: return QPalette::Highlight;    // active caption, highlight
    case 3: case 28: group = QPalette::Inactive; return QPalette::Highlight;
    case 5: return QPalette::Base;
    case 6: case 16: case 21: return QPalette::Shadow;
    case 7: case 18: return QPalette::ButtonText;
    case 8: return QPalette::Text;
    case 9: case 14: case 19: return QPalette::HighlightedText;
    case 10: case 11: case 22: return QPalette::Midlight;
    case 17: group = QPalette::Disabled; return QPalette::Text;
    case 20: return QPalette::Light;
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    case 26: return QPalette::Link;
    default: return QPalette::Window;
    }
}

} // namespace

std::optional<quint32> ColorFromText(const QString &text)
{
    for (const NamedColor &named : kNames) {
        if (text.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return named.value;
    }
    return parseInteger(text);
}

QString ColorName(quint32 color)
{
    for (const NamedColor &named : kNames) {
        if (named.value == color)
            return QString::fromLatin1(named.name);
    }
    return {};
}

QString ColorToText(quint32 color)
{
    const QString name = ColorName(color);
    if (!name.isEmpty())
        return name;
    // Padding to eight digits keeps the top byte visible: 0x123456 gives "$00123456".
    // ColorFromText reads this form back to the same value.
    return QStringLiteral("$%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

int ColorNameCount()
{
    return static_cast<int>(kNames.size());
}

QColor ToQColor(quint32 color)
{
    // Must come before the byte split below, which would draw 0x1FFFFFFF as white and 0x20000000
    // as black.
    if (color == kNoColor || color == kDefaultColor)
        return {};
    // Only a top byte of exactly 0xFF selects the palette; other top bytes are ignored by the
    // split below.
    if ((color & 0xFF000000u) == kSystem) {
        QPalette::ColorGroup group = QPalette::Active;
        const QPalette::ColorRole role = systemRole(color & 0xFFu, group);
        return QGuiApplication::palette().color(group, role);
    }
    // For clSkyBlue, 0xF0CAA6, this gives red 166, green 202 and blue 240.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

quint32 FromQColor(const QColor &color)
{
    // The top byte stays 0, so alpha is dropped and a palette colour comes back as a plain one. An
    // invalid QColor gives 0, which is black, not kNoColor.
    return static_cast<quint32>(color.red()) | (static_cast<quint32>(color.green()) << 8) |
           (static_cast<quint32>(color.blue()) << 16);
}

} // namespace colortext

void TColorString::SetText(const QString &text)
{
    // The text is not checked here; Color() returns nothing later if it cannot be read.
    m_text = text.isEmpty() ? QString::fromLatin1(colortext::kNoColorText) : text;
}
