#pragma once

#include <QString>

namespace data {

/// A double as text: 15 significant digits, or 16 or 17 where fewer would read back as another
/// double. The grid, the exports and the filter terms made of a cell all show it, so a filter
/// made of the text finds the cell it came from.
QString numberText(double value);

} // namespace data
