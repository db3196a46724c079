/*
 * Lays out a printed page in pixels and paints it. PrintPageLayout derives the rectangles from the
 * page size and resolution; GISPrintPage then paints the legend, the map and the scale bar into
 * them in that order. The scale returned by the map's print decides the length of the scale bar,
 * so the map has to come first.
 */
#include "mapview/uPrintPage.h"

#include "enginewidgets/GisControlLegend.h"
#include "enginewidgets/GisControlScale.h"
#include "enginewidgets/GisViewerWnd.h"

#include <QPainter>

#include <cmath>

namespace {

// Right and bottom are exclusive. On a very small page the result can have a negative size, which
// the painting code checks for.
QRect fromEdges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

/// White inside, a one-pixel black frame along the inner edge.
void paintFrame(QPainter &painter, const QRect &frame)
{
    if (frame.width() <= 0 || frame.height() <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(frame, Qt::white);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen reaches one pixel past the width and height, so the rectangle
    // is shrunk to stay inside the frame.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace

int InchesToPixels(double inches, double pixelsPerInch)
{
    // nearbyint rounds halves to even in the default rounding mode.
    return int(std::nearbyint(inches * pixelsPerInch));
}

// Example for 850 x 1100 at 100 pixels per inch: m = 50, g = 10, s = 850 - 3 * 212 = 214. The
// legend frame spans x 50 to 204, the map frame 224 to 800. The map area runs from (244, 70) to
// (790, 950), and the scale bar fills y 950 to 1050, ending level with the map frame.
TPrintPageLayout PrintPageLayout(QSize page, double pixelsPerInch)
{
    const int W = page.width();
    const int H = page.height();
    const int m = InchesToPixels(0.5, pixelsPerInch);
    const int g = InchesToPixels(0.1, pixelsPerInch);
    const int s = W - 3 * (W / 4);
    TPrintPageLayout layout;
    layout.LegendFrame = fromEdges(m, m, s - g, H - m);
    layout.MapFrame = fromEdges(s + g, m, W - m, H - m);
    const QRect &f = layout.MapFrame;
    // QRect::right() would be one less than this exclusive edge.
    const int mapRight = f.left() + f.width();
    const int mapBottom = f.top() + f.height();
    layout.MapArea = fromEdges(f.left() + InchesToPixels(0.2, pixelsPerInch), f.top() + InchesToPixels(0.2, pixelsPerInch),
                               mapRight - InchesToPixels(0.1, pixelsPerInch), mapBottom - InchesToPixels(1.0, pixelsPerInch));
    const QRect &a = layout.MapArea;
    layout.ScaleBarArea = QRect(a.left(), a.top() + a.height(), a.width(), InchesToPixels(1.0, pixelsPerInch));
    return layout;
}

double GISPrintPage(QPainter &painter, QSize page, double pixelsPerInch, const TPrintPageSources &sources)
{
    const TPrintPageLayout layout = PrintPageLayout(page, pixelsPerInch);

    paintFrame(painter, layout.LegendFrame);
    // The legend is inset by one pixel to spare the frame line; a frame over 2 pixels each way
    // leaves something to draw in.
    if (sources.legend && layout.LegendFrame.width() > 2 && layout.LegendFrame.height() > 2)
        sources.legend->print(painter, QRectF(layout.LegendFrame.adjusted(1, 1, -1, -1)));

    paintFrame(painter, layout.MapFrame);
    // Returning 0 here still leaves both frames and the legend painted.
    if (!sources.viewer || layout.MapArea.width() <= 0 || layout.MapArea.height() <= 0 || sources.extent.isEmpty())
        return 0;
    painter.save();
    painter.setClipRect(layout.MapArea);
    const double scale = sources.viewer->print(painter, QRectF(layout.MapArea), sources.extent, pixelsPerInch);
    painter.restore();

    if (sources.scaleBarVisible && scale > 0 && pixelsPerInch > 0) {
        // Ground metres per page pixel: a page pixel is 0.0254 / ppi metres of paper.
        const double metresPerPixel = 0.0254 / pixelsPerInch / scale;
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(12);
        painter.save();
        painter.setClipRect(layout.ScaleBarArea);
        gis::GisControlScale::paintBar(painter, QRectF(layout.ScaleBarArea), metresPerPixel, sources.units, font);
        painter.restore();
    }
    return scale;
}
