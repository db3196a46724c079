#pragma once

// Printing the map: a landscape page with the legend, the map as it is shown now and the
// scale bar, through the print preview.

#include "engine/GisTypes.h"
#include "mapview/uMapViewDialogs.h"

#include <QPointer>

#include <functional>

class QPrinter;

namespace gis {
class GisControlLegend;
class GisControlScale;
class GisViewerWnd;
} // namespace gis

class TMapPrinter {
public:
    /// None of the objects is owned. `legend` and `scaleBar` may be null. `screenPpi` gives
    /// the main window's screen resolution, in which the page's lengths are measured.
    TMapPrinter(gis::GisViewerWnd &viewer, gis::GisControlLegend *legend, gis::GisControlScale *scaleBar,
                std::function<void(QPrinter &, const std::function<void(QPrinter *)> &)> printPreview,
                std::function<double()> screenPpi);

    /// Landscape; keeps the map's visible extent as the print extent; opens the preview.
    void aPrintExecute();
    /// Draws the page onto `printer` (one page). Returns the print scale, 0 when nothing was
    /// printed.
    double PaintPage(QPrinter *printer);
    /// The extent the last aPrintExecute() kept.
    const gis::GisExtent &PrintExtent() const { return FPrintExtent; }

private:
    gis::GisViewerWnd &FViewer;
    QPointer<gis::GisControlLegend> FLegend;
    QPointer<gis::GisControlScale> FScaleBar;
    std::function<void(QPrinter &, const std::function<void(QPrinter *)> &)> FPrintPreview;
    std::function<double()> FScreenPpi;
    gis::GisExtent FPrintExtent;
};
