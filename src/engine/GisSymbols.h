#pragma once

// The looks of display sections as Qt pens, brushes and marker shapes, shared by the
// renderer, the legend and printing.

#include "engine/GisParams.h"

#include <QBrush>
#include <QPainterPath>
#include <QPen>

class QPainter;

namespace gis::symbols {

Qt::BrushStyle brushStyle(GisPattern pattern);
Qt::PenStyle penStyle(GisPenStyle style);

/// The brush of an area or marker: `color` in `pattern` (no brush for TRANSPARENT or no colour).
QBrush brush(GisColor color, GisPattern pattern);
/// A pen of `widthPixels` (0: no pen).
QPen pen(GisColor color, int widthPixels, GisPenStyle style);

/// The outline of a marker of `size` pixels centred on the origin.
QPainterPath markerPath(GisMarkerStyle style, double size);
/// Draws a marker centred on `at`.
void drawMarker(QPainter &painter, const GisParamsMarker &marker, QPointF at, double ppi);

/// The label font: name, size in points drawn at `ppi`, style flags.
QFont labelFont(const GisParamsLabel &label, double ppi);

} // namespace gis::symbols
