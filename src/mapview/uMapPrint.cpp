/*
 * Prints the map by handing a landscape printer and a paint callback to the preview. aPrintExecute
 * stores the visible extent first, and PaintPage reads that stored extent each time it is called,
 * so repeated painting shows the same area.
 */
#include "mapview/uMapPrint.h"

#include "mapview/uPrintPage.h"

#include "enginewidgets/GisControlLegend.h"
#include "enginewidgets/GisControlScale.h"
#include "enginewidgets/GisViewerWnd.h"

#include <QPainter>
#include <QPrinter>

#include <cmath>

TMapPrinter::TMapPrinter(gis::GisViewerWnd &viewer, gis::GisControlLegend *legend, gis::GisControlScale *scaleBar,
                         std::function<void(QPrinter &, const std::function<void(QPrinter *)> &)> printPreview,
                         std::function<double()> screenPpi)
    : FViewer(viewer), FLegend(legend), FScaleBar(scaleBar), FPrintPreview(std::move(printPreview)),
      FScreenPpi(std::move(screenPpi))
{
}

void TMapPrinter::aPrintExecute()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    FPrintExtent = FViewer.visibleExtent();
    // The printer lives on this function's stack, so the preview must be finished with it before
    // returning.
    if (FPrintPreview)
        FPrintPreview(printer, [this](QPrinter *target) { PaintPage(target); });
}

double TMapPrinter::PaintPage(QPrinter *printer)
{
    if (!printer)
        return 0;
    QPainter painter;
    if (!painter.begin(printer))
        return 0;
    // The page is laid out in pixels of the screen's resolution and scaled to the printer's,
    // so that it measures the same in inches on paper as it was designed.
    const double ppi = FScreenPpi && FScreenPpi() > 0 ? FScreenPpi() : 96.0;
    const double resolution = printer->resolution() > 0 ? printer->resolution() : ppi;
    const QRect paintRect = printer->pageLayout().paintRectPixels(printer->resolution());
    // For a 96 ppi screen and a 1200 dpi printer, 13200 printer pixels become 1056 layout pixels,
    // and the painter scales by 12.5.
    const QSize page(int(std::lround(paintRect.width() * ppi / resolution)), int(std::lround(paintRect.height() * ppi / resolution)));
    painter.scale(resolution / ppi, resolution / ppi);
    TPrintPageSources sources;
    sources.viewer = &FViewer;
    sources.legend = FLegend;
    sources.extent = FPrintExtent;
    // isHidden() asks about the bar's own state, so a parent window that is not shown does not
    // drop it from the page.
    sources.scaleBarVisible = FScaleBar && !FScaleBar->isHidden();
    if (FScaleBar)
        sources.units = FScaleBar->units();
    const double scale = GISPrintPage(painter, page, ppi, sources);
    painter.end();
    return scale;
}
