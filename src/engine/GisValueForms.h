#pragma once

// The value forms of project and layer configuration files: booleans, colours, sizes and the
// enumerations written as words. Each parser gives no value for a text it does not accept, so
// that the caller keeps its default and can report the key.

#include "engine/GisTypes.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>

namespace gis {

enum class GisPattern : std::uint8_t { Solid, Transparent, Horizontal, Vertical, FDiagonal, BDiagonal, Cross, DiagCross };
enum class GisPenStyle : std::uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Clear };
enum class GisMarkerStyle : std::uint8_t { Box, Circle, Cross, DiagCross, TriangleUp, TriangleDown, TriangleLeft, TriangleRight };
enum class GisLabelAlignment : std::uint8_t { Single, LeftJustify, Center, RightJustify, Follow };

/// Label positions, a set of flags.
enum GisLabelPosition : std::uint32_t {
    UpLeft = 1, UpCenter = 2, UpRight = 4, MiddleLeft = 8, MiddleCenter = 16, MiddleRight = 32,
    DownLeft = 64, DownCenter = 128, DownRight = 256, Flow = 512,
};
/// "ANY": the nine anchors except UPLEFT.
inline constexpr std::uint32_t kLabelPositionAny = 511u & ~1u;

/// Font styles, a set of flags.
enum GisFontStyle : std::uint32_t { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

namespace forms {

/// "YES", "NO", "TRUE", "FALSE", "1", "0" (any letter case).
std::optional<bool> parseBoolean(const QString &text);
QString formatBoolean(bool value);

/// A decimal integer.
std::optional<std::int64_t> parseInteger(const QString &text);
/// A decimal number ("." as the decimal mark).
std::optional<double> parseReal(const QString &text);

/// A colour name of the sixteen, a decimal Windows colour value (red in the low byte), a
/// hexadecimal value after "$", or "r:g:b" with three decimals 0..255.
std::optional<GisColor> parseColor(const QString &text);
/// The "r:g:b" form (the no-colour value as its decimal form).
QString formatColor(GisColor color);
/// The Qt colour of a Windows colour value; the no-colour value gives a transparent colour.
QColor toQColor(GisColor color);
/// The Windows colour value of a Qt colour.
GisColor fromQColor(const QColor &color);

/// A size: an integer of at most 10 digits that fits 32 bits.
std::optional<int> parseSize(const QString &text);
/// True for sizes tied to map units (beyond +/-999999999).
bool isMapUnitSize(int size);
/// A size in screen pixels: twips (positive) at `pixelsPerInch`, at least one pixel;
/// pixels (negative), at least one; 0 for 0. Map-unit sizes take `pixelsPerMapUnit`.
int sizeToPixels(int size, double pixelsPerInch, double pixelsPerMapUnit = 0);

std::optional<GisPattern> parsePattern(const QString &text);
std::optional<GisPenStyle> parsePenStyle(const QString &text);
std::optional<GisMarkerStyle> parseMarkerStyle(const QString &text);
std::optional<GisLabelAlignment> parseLabelAlignment(const QString &text);
/// Position words joined by ":" (or an integer of flags).
std::optional<std::uint32_t> parseLabelPosition(const QString &text);
/// Font style words joined by ":" (or an integer of flags).
std::optional<std::uint32_t> parseFontStyle(const QString &text);

QString formatPattern(GisPattern value);
QString formatPenStyle(GisPenStyle value);
QString formatMarkerStyle(GisMarkerStyle value);
QString formatLabelAlignment(GisLabelAlignment value);
QString formatLabelPosition(std::uint32_t flags);
QString formatFontStyle(std::uint32_t flags);

} // namespace forms
} // namespace gis
