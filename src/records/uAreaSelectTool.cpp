/*
 * Turns a finished drag or click on the map into an extent in map units and draws the dashed box
 * during the drag.
 */
#include "records/uAreaSelectTool.h"

#include "engine/GisViewport.h"
#include "enginewidgets/GisViewerWnd.h"

#include <QPainter>

namespace {

constexpr int kClickPixels = 4;

} // namespace

void TAreaSelectTool::dragFinished(QPoint from, QPoint to)
{
    QRect box = QRect(from, to).normalized();
    // QRect counts both end pixels, so a drag from x 10 to 12 is 3 wide and still counts as a
    // click.
    if (box.width() <= 3 || box.height() <= 3)
        box = QRect(to - QPoint(kClickPixels, kClickPixels), to + QPoint(kClickPixels, kClickPixels));
    const gis::GisViewport &view = viewer().view();
    const QPointF a = view.pixelToMap(box.topLeft());
    const QPointF b = view.pixelToMap(box.bottomRight());
    // Pixel and map y may run in opposite directions, so each bound is picked by value.
    Q_EMIT areaSelected({std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())});
}

void TAreaSelectTool::paint(QPainter &painter) const
{
    if (!dragging())
        return;
    painter.setPen(QPen(QColor(160, 60, 0), 1, Qt::DashLine));
    painter.setBrush(QColor(255, 140, 0, 40));
    painter.drawRect(QRect(from(), to()).normalized());
}
