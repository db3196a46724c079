#pragma once

// The map tool of the distance and area measuring: each left click adds a point, and a dashed
// rubber band runs from the last point to the pointer, drawn over the map picture without
// drawing the map again.

#include "enginewidgets/GisMapTool.h"

#include <QPointF>

#include <functional>

class MeasureTool : public gis::GisMapTool {
    Q_OBJECT
public:
    explicit MeasureTool(gis::GisViewerWnd &viewer);

    void mouseMove(QMouseEvent *event) override;
    void mouseRelease(QMouseEvent *event) override;
    void paint(QPainter &painter) const override;
    QCursor cursor() const override { return Qt::CrossCursor; }
    /// Forgets the band (the measuring starts again).
    void deactivate() override;

    /// True once a first point has been clicked: the band is shown.
    bool segmentStarted() const { return m_started; }

Q_SIGNALS:
    /// A point clicked, in map units.
    void pointAdded(QPointF mapPoint);

private:
    bool m_started = false;
    QPoint m_anchor;
    QPoint m_pointer;
};
