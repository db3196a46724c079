/*
 * Turns left clicks on the map into points for whoever listens to pointAdded, and paints the
 * dashed band from the last one to the pointer.
 */
#include "tools/MeasureTool.h"

#include "enginewidgets/GisViewerWnd.h"

#include <QMouseEvent>
#include <QPainter>

MeasureTool::MeasureTool(gis::GisViewerWnd &viewer) : gis::GisMapTool(viewer) {}

void MeasureTool::mouseMove(QMouseEvent *event)
{
    m_pointer = event->position().toPoint();
    if (m_started)
        viewer().updateOverlay();
}

void MeasureTool::mouseRelease(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || viewer().map().isEmpty())
        return;
    m_started = true;
    m_pointer = event->position().toPoint();
    m_anchor = viewer().screenToMap(QPointF(m_pointer));
    viewer().updateOverlay();
    Q_EMIT pointAdded(m_anchor);
}

void MeasureTool::paint(QPainter &painter) const
{
    if (!m_started)
        return;
    painter.save();
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawLine(viewer().mapToScreen(m_anchor), QPointF(m_pointer));
    painter.restore();
}

void MeasureTool::reset()
{
    m_started = false;
    // The old anchor stays but is not painted until the next click sets a new one, as paint()
    // looks at m_started first.
    viewer().updateOverlay();
}
