/*
 * Holds each colour ramp as a short table of anchor colours and finds the colours between them by
 * straight-line mixing in RGB. rampColours spreads its positions evenly from 0 to 1 and asks
 * rampColour for each; names are looked up by trying rampName over allRamps. A ramp therefore has
 * to be present in the anchor tables, in rampName and in allRamps alike.
 */
#include "distribution/ColourRamps.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace distribution {
namespace {

const std::vector<QRgb> &anchors(ColourRamp ramp)
{
    // The anchors carry no alpha byte; rampColour reads just their red, green and blue, so the
    // colours come out opaque.
    static const std::vector<QRgb> viridis = {0x440154, 0x482878, 0x3E4A89, 0x31688E, 0x26828E,
                                              0x1F9E89, 0x35B779, 0x6DCD59, 0xB4DE2C, 0xFDE725};
    static const std::vector<QRgb> cividis = {0x00204D, 0x31446B, 0x666970, 0x958F78, 0xCBBA69, 0xFFEA46};
    static const std::vector<QRgb> blues = {0xF7FBFF, 0xDEEBF7, 0xC6DBEF, 0x9ECAE1, 0x6BAED6,
                                            0x4292C6, 0x2171B5, 0x08519C, 0x08306B};
    static const std::vector<QRgb> oranges = {0xFFF5EB, 0xFEE6CE, 0xFDD0A2, 0xFDAE6B, 0xFD8D3C,
                                              0xF16913, 0xD94801, 0xA63603, 0x7F2704};
    static const std::vector<QRgb> ylgnbu = {0xFFFFD9, 0xEDF8B1, 0xC7E9B4, 0x7FCDBB, 0x41B6C4,
                                             0x1D91C0, 0x225EA8, 0x253494, 0x081D58};
    static const std::vector<QRgb> greys = {0xF0F0F0, 0xD9D9D9, 0xBDBDBD, 0x969696, 0x737373,
                                            0x525252, 0x252525, 0x000000};
    switch (ramp) {
    case ColourRamp::Viridis:
        return viridis;
    case ColourRamp::Cividis:
        return cividis;
    case ColourRamp::Blues:
        return blues;
    case ColourRamp::Oranges:
        return oranges;
    case ColourRamp::YellowGreenBlue:
        return ylgnbu;
    case ColourRamp::Greys:
        break;
    }
    return greys;
}

} // namespace

QList<ColourRamp> allRamps()
{
    // rampFromName searches this list, so a ramp left out here could not be found by its name.
    return {ColourRamp::Viridis, ColourRamp::Cividis, ColourRamp::Blues, ColourRamp::Oranges,
            ColourRamp::YellowGreenBlue, ColourRamp::Greys};
}

QString rampName(ColourRamp ramp)
{
    switch (ramp) {
    case ColourRamp::Viridis:
        return QStringLiteral("Viridis");
    case ColourRamp::Cividis:
        return QStringLiteral("Cividis");
    case ColourRamp::Blues:
        return QStringLiteral("Blues");
    case ColourRamp::Oranges:
        return QStringLiteral("Oranges");
    case ColourRamp::YellowGreenBlue:
        return QStringLiteral("Yellow-green-blue");
    case ColourRamp::Greys:
        break;
    }
    return QStringLiteral("Greys");
}

std::optional<ColourRamp> rampFromName(const QString &name)
{
    for (ColourRamp r : allRamps())
        if (rampName(r).compare(name, Qt::CaseInsensitive) == 0)
            return r;
    return std::nullopt;
}

QColor rampColour(ColourRamp ramp, double t)
{
    const std::vector<QRgb> &a = anchors(ramp);
    t = std::clamp(t, 0.0, 1.0) * double(a.size() - 1);
    // Capping the index at the last but one anchor keeps a[i + 1] in range at t = 1. Cividis has 6
    // anchors: t = 0.5 becomes 2.5, so i = 2 and f = 0.5, and the red parts 102 and 149 mix to
    // 126.
    const std::size_t i = std::min(std::size_t(std::floor(t)), a.size() - 2);
    const double f = t - double(i);
    auto mix = [f](int x, int y) { return int(std::lround(x + (y - x) * f)); };
    return QColor(mix(qRed(a[i]), qRed(a[i + 1])), mix(qGreen(a[i]), qGreen(a[i + 1])), mix(qBlue(a[i]), qBlue(a[i + 1])));
}

QList<QColor> rampColours(ColourRamp ramp, int count)
{
    QList<QColor> colours;
    // One colour is handled apart because count - 1 would make the division below 0 / 0; a count
    // of 0 gives an empty list.
    if (count == 1)
        return {rampColour(ramp, 0.5)};
    for (int i = 0; i < count; ++i)
        colours << rampColour(ramp, double(i) / double(count - 1));
    return colours;
}

} // namespace distribution
