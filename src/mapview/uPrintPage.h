#pragma once

// The printed page: the legend on the left quarter, the map on the rest with the scale bar in a
// band below it. Lengths are in page pixels; inches become pixels at the screen's resolution.

#include "engine/GisTypes.h"

#include <QFont>
#include <QRect>
#include <QSize>

class QPainter;

namespace gis {
class GisControlLegend;
class GisViewerWnd;
} // namespace gis

/// The rectangles of one page. Each runs from its left/top edge up to, not including, its
/// right/bottom edge (QRect::left() + width() is the right edge).
struct TPrintPageLayout {
    QRect LegendFrame;  ///< (m, m, s - g, H - m)
    QRect MapFrame;     ///< (s + g, m, W - m, H - m)
    QRect MapArea;      ///< the map frame less 0.2 in left and top, 0.1 in right, 1.0 in bottom
    QRect ScaleBarArea; ///< below the map area, as wide, 1.0 in high
};

/// Inches to page pixels: round(inches * pixelsPerInch), halves to even.
int InchesToPixels(double inches, double pixelsPerInch);

/// The layout of a page of `page` pixels: m = 0.5 in, g = 0.1 in, s = W - 3 * (W div 4).
TPrintPageLayout PrintPageLayout(QSize page, double pixelsPerInch);

/// What a page shows.
struct TPrintPageSources {
    gis::GisViewerWnd *viewer = nullptr;      ///< the map (required)
    gis::GisControlLegend *legend = nullptr;  ///< the legend printed on the left (may be null)
    gis::GisExtent extent;                    ///< the part of the map to print
    bool scaleBarVisible = true;              ///< print the scale bar below the map
    QString units = QStringLiteral("m");
};

/// Draws one page of `page` pixels onto `painter`: white legend and map frames outlined in
/// black, the legend, the map for `sources.extent`, and the scale bar when it is visible.
/// Returns the print scale (paper length per ground length), 0 when nothing was printed.
double GISPrintPage(QPainter &painter, QSize page, double pixelsPerInch, const TPrintPageSources &sources);
