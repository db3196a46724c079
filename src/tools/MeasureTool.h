#pragma once

// The map tool of the distance and area measuring: each left click adds a point, and a dashed
// rubber band runs from the last point to the pointer, drawn over the map picture without
// drawing the map again. A pan in between (the middle button) keeps the last point.

#include "enginewidgets/GisMapTool.h"

#include <QPoint>
#include <QPointF>

class MeasureTool : public gis::GisMapTool {
    Q_OBJECT
public:
    explicit MeasureTool(gis::GisViewerWnd &viewer);

    void mouseMove(QMouseEvent *event) override;
    void mouseRelease(QMouseEvent *event) override;
    void paint(QPainter &painter) const override;
    QCursor cursor() const override { return Qt::CrossCursor; }

    /// Forgets the band (the measuring starts again).
    void reset();

    /// True once a first point has been clicked: the band is shown.
    bool segmentStarted() const { return m_started; }

Q_SIGNALS:
    /// A point clicked, in map units.
    void pointAdded(QPointF mapPoint);

private:
    bool m_started = false;
    QPointF m_anchor; ///< the last point, in map units (the view may move meanwhile)
    QPoint m_pointer;
};
