/*
 * Turns mouse and wheel events into view changes, shape picks and overlays. Releases enter through
 * release(), which keeps the middle button for toggling pan and passes the others to the virtual
 * mouseRelease(). The drag base joins a left press, the moves and the release into one
 * dragStarted() and dragFinished() pair and holds both ends in pixels. Pan and zoom change the
 * viewport only once the drag has finished.
 */
#include "enginewidgets/GisMapTool.h"

#include "enginewidgets/GisViewerWnd.h"

#include "engine/GisLayerVector.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace gis {

GisMapTool::GisMapTool(GisViewerWnd &viewer) : QObject(&viewer), m_viewer(viewer) {}

GisMapTool::~GisMapTool() = default;

void GisMapTool::mousePress(QMouseEvent *) {}
void GisMapTool::mouseMove(QMouseEvent *) {}
void GisMapTool::mouseRelease(QMouseEvent *) {}

void GisMapTool::release(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton)
        m_viewer.togglePan();
    else
        mouseRelease(event);
}
void GisMapTool::paint(QPainter &) const {}

void GisMapTool::wheel(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta != 0)
        m_viewer.wheelZoom(event->position(), delta < 0);
    // Accepted even when the vertical delta is 0, so a sideways wheel does not go on to the parent
    // widget.
    event->accept();
}

void GisSelectTool::setTarget(const QString &layerName, double tolerancePixels)
{
    m_layerName = layerName;
    m_tolerance = tolerancePixels;
}

void GisSelectTool::mouseRelease(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_layerName.isEmpty() || viewer().map().isEmpty())
        return;
    for (const auto &layer : viewer().map().layers()) {
        // Only the layer named exactly so; another letter case is another layer.
        if (layer->name() != m_layerName)
            continue;
        const auto *vector = dynamic_cast<const GisLayerVector *>(layer.get());
        if (!vector)
            continue;
        const std::optional<std::uint32_t> shape = viewer().locate(*vector, event->position(), m_tolerance);
        // A miss ends the search: a later vector layer of the same name is not tried.
        if (!shape)
            return;
        viewer().flash(*vector, *shape);
        Q_EMIT shapeSelected(*vector, *shape, event->modifiers());
        return;
    }
}

void GisDragTool::mousePress(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_from = m_to = event->position().toPoint();
    dragStarted(m_from);
}

void GisDragTool::mouseMove(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_to = event->position().toPoint();
    viewer().update();
}

void GisDragTool::mouseRelease(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    // Cleared before dragFinished(), because GisPanTool::cursor() reads it there to go back to the
    // open hand.
    m_dragging = false;
    m_to = event->position().toPoint();
    dragFinished(m_from, m_to);
    viewer().update();
}

void GisPanTool::dragStarted(QPoint)
{
    viewer().setCursor(Qt::ClosedHandCursor);
}

void GisPanTool::dragFinished(QPoint from, QPoint to)
{
    viewer().setCursor(cursor());
    const QPoint moved = to - from;
    if (moved.isNull())
        return;
    GisViewport &view = viewer().view();
    const QPointF c = view.center();
    // The centre moves against the drag, and map y grows upwards: at zoom 2, a drag of (10, 6)
    // pixels shifts it by (-5, +3).
    view.setCenter(QPointF(c.x() - moved.x() / view.zoom(), c.y() + moved.y() / view.zoom()));
}

QCursor GisPanTool::cursor() const
{
    return dragging() ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
}

void GisZoomTool::dragFinished(QPoint from, QPoint to)
{
    GisViewport &view = viewer().view();
    const QRect box = QRect(from, to).normalized();
    // QRect counts both corner pixels, so a drag from (10, 10) to (12, 40) is 3 wide and zooms as
    // a click.
    if (box.width() > 3 && box.height() > 3) {
        const QPointF a = view.pixelToMap(box.topLeft());
        const QPointF b = view.pixelToMap(box.bottomRight());
        view.setVisibleExtent({std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())});
    } else {
        view.zoomBy(2.0, to);
    }
}

void GisZoomTool::paint(QPainter &painter) const
{
    if (!dragging())
        return;
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.setBrush(QColor(0, 0, 255, 30));
    painter.drawRect(QRect(from(), to()).normalized());
}

} // namespace gis
