#pragma once

// Colour text as the legend tree file holds it: one of 52 colour names (without regard to
// case) or an integer, decimal or hexadecimal after "$", with an optional sign. A colour is
// a 32-bit value laid out 0x00BBGGRR (red in the low byte); the 30 system colour names
// carry 0xFF000000 plus the system colour index.

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace colortext {

/// The value that stands for no colour, and its text.
inline constexpr quint32 kNoColor = 0x1FFFFFFF;
inline constexpr const char *kNoColorText = "$1FFFFFFF";
/// The value of "clDefault".
inline constexpr quint32 kDefaultColor = 0x20000000;

/// The colour `text` stands for, or nothing when it is neither a known name nor an integer
/// (decimal within the 32-bit signed range, or "$" and at most eight hex digits).
std::optional<quint32> ColorFromText(const QString &text);

/// The text of a colour: its name when it has one ("clRed"), else "$" and eight upper-case
/// hex digits ("$00C0FFEE").
QString ColorToText(quint32 color);

/// The colour's name ("clRed"), or an empty text when it has none.
QString ColorName(quint32 color);

/// Number of names known (52).
int ColorNameCount();

/// A colour value as a QColor for drawing: 0x00BBGGRR as red, green, blue; system colours
/// from the application's palette; no colour and the default colour as an invalid QColor.
QColor ToQColor(quint32 color);

/// 0x00BBGGRR for a QColor.
quint32 FromQColor(const QColor &color);

} // namespace colortext

/// One colour text. Setting an empty text stores "$1FFFFFFF" (no colour); the text is only
/// turned into a colour where it is used.
class TColorString {
public:
    TColorString() = default;
    explicit TColorString(const QString &text) { SetText(text); }

    const QString &Text() const { return m_text; }
    void SetText(const QString &text);
    /// The colour of the text; nothing when the text is not colour text.
    std::optional<quint32> Color() const { return colortext::ColorFromText(m_text); }

private:
    QString m_text = QString::fromLatin1(colortext::kNoColorText);
};
