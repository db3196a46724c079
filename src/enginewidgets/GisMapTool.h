#pragma once

// What the mouse does on the map. The viewer hands its mouse and wheel events to the current
// tool and paints the tool's overlay over the map image; a tool never redraws the map itself
// but changes the view or reports what was clicked. The viewer's own tools select, pan and
// zoom to a rectangle; the program adds its own (measuring, locating) through setTool().

#include <QCursor>
#include <QObject>
#include <QPoint>

class QMouseEvent;
class QPainter;
class QWheelEvent;

namespace gis {

class GisViewerWnd;

class GisMapTool : public QObject {
    Q_OBJECT
public:
    explicit GisMapTool(GisViewerWnd &viewer);
    ~GisMapTool() override;

    virtual void mousePress(QMouseEvent *event);
    virtual void mouseMove(QMouseEvent *event);
    virtual void mouseRelease(QMouseEvent *event);
    /// Zooms about the pointer: the one wheel zoom of the map.
    virtual void wheel(QWheelEvent *event);
    /// Draws over the map image (rubber bands and the like); called on every repaint.
    virtual void paint(QPainter &painter) const;
    /// The pointer's shape while the tool is current.
    virtual QCursor cursor() const { return Qt::ArrowCursor; }
    /// Told when the tool stops being current (a gesture under way is dropped).
    virtual void deactivate() {}

protected:
    GisViewerWnd &viewer() const { return m_viewer; }

private:
    GisViewerWnd &m_viewer;
};

/// Clicks are only reported (the viewer's mouse signals); the map stays as it is.
class GisSelectTool : public GisMapTool {
    Q_OBJECT
public:
    using GisMapTool::GisMapTool;
};

/// Drags the map; the drawn picture follows the pointer until the button is released.
class GisPanTool : public GisMapTool {
    Q_OBJECT
public:
    using GisMapTool::GisMapTool;
    void mousePress(QMouseEvent *event) override;
    void mouseMove(QMouseEvent *event) override;
    void mouseRelease(QMouseEvent *event) override;
    QCursor cursor() const override;
    void deactivate() override { m_dragging = false; }
    /// How far the picture is moved by a drag under way.
    QPoint dragOffset() const { return m_dragging ? m_to - m_from : QPoint(); }

private:
    bool m_dragging = false;
    QPoint m_from;
    QPoint m_to;
};

/// Zooms to a dragged rectangle, or in by two about a click.
class GisZoomTool : public GisMapTool {
    Q_OBJECT
public:
    using GisMapTool::GisMapTool;
    void mousePress(QMouseEvent *event) override;
    void mouseMove(QMouseEvent *event) override;
    void mouseRelease(QMouseEvent *event) override;
    void paint(QPainter &painter) const override;
    QCursor cursor() const override { return Qt::CrossCursor; }
    void deactivate() override { m_dragging = false; }

private:
    bool m_dragging = false;
    QPoint m_from;
    QPoint m_to;
};

} // namespace gis
