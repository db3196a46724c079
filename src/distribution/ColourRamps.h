#pragma once

// The colour ramps of distribution maps: sequential ramps that readers with any common form of
// colour blindness can still read in order (light to dark, or the perceptually even viridis
// and cividis), sampled evenly for any number of classes.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace distribution {

enum class ColourRamp { Viridis, Cividis, Blues, Oranges, YellowGreenBlue, Greys };

/// Every ramp, in the order the dialog offers them.
QList<ColourRamp> allRamps();
/// The ramp's name as the dialog and the command line show it ("Viridis", ...).
QString rampName(ColourRamp ramp);
std::optional<ColourRamp> rampFromName(const QString &name);
/// `count` colours from the low to the high end of the ramp; one colour is the ramp's middle.
QList<QColor> rampColours(ColourRamp ramp, int count);
/// The colour at `t` (0 = low end, 1 = high end) of the ramp.
QColor rampColour(ColourRamp ramp, double t);

} // namespace distribution
