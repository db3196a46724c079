#pragma once

// What the mouse does on the map. The viewer hands its mouse and wheel events to the current
// tool and paints the tool's overlay over the map image; a tool never redraws the map itself
// but changes the view or reports what was clicked. The viewer's own tools select, pan and
// zoom to a rectangle; the program adds its own (measuring, locating) through setTool(). The
// middle button belongs to the base of every tool: its release toggles pan over the current
// tool, which comes back, with what it holds, at the next release (GisViewerWnd::togglePan());
// a tool never sees it.

#include <QCursor>
#include <QObject>
#include <QPoint>
#include <QString>

#include <cstdint>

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
    /// What the viewer hands a release to: the middle button toggles pan, any other button
    /// goes to mouseRelease().
    void release(QMouseEvent *event);
    /// Zooms about the pointer: the one wheel zoom of the map.
    virtual void wheel(QWheelEvent *event);
    /// Draws over the map image (rubber bands and the like); called on every repaint.
    virtual void paint(QPainter &painter) const;
    /// The pointer's shape while the tool is current.
    virtual QCursor cursor() const { return Qt::ArrowCursor; }
    /// Told when the tool stops being current (a gesture under way is dropped).
    virtual void deactivate() {}

protected:
    virtual void mouseRelease(QMouseEvent *event);
    GisViewerWnd &viewer() const { return m_viewer; }

private:
    GisViewerWnd &m_viewer;
};

class GisLayerVector;

/// Selects by a left click: the nearest drawn shape of one layer within a few pixels of the
/// click is flashed and reported; the map stays as it is.
class GisSelectTool : public GisMapTool {
    Q_OBJECT
public:
    using GisMapTool::GisMapTool;

    /// The layer clicks select from (its name exactly, in any drawing position) and how near
    /// the click must be, in pixels. None by default: clicks select nothing.
    void setTarget(const QString &layerName, double tolerancePixels);
    void mouseRelease(QMouseEvent *event) override;

Q_SIGNALS:
    /// `shape` of `layer` was clicked (and flashed), with `modifiers` held.
    void shapeSelected(const gis::GisLayerVector &layer, std::uint32_t shape, Qt::KeyboardModifiers modifiers);

private:
    QString m_layerName;
    double m_tolerance = 0;
};

/// A tool of left-button drags: follows the pointer from the press to the release.
class GisDragTool : public GisMapTool {
    Q_OBJECT
public:
    using GisMapTool::GisMapTool;
    void mousePress(QMouseEvent *event) override;
    void mouseMove(QMouseEvent *event) override;
    void mouseRelease(QMouseEvent *event) override;
    void deactivate() override { m_dragging = false; }

protected:
    /// A drag began at `from`.
    virtual void dragStarted(QPoint from) { Q_UNUSED(from) }
    /// The drag from `from` ended at `to`.
    virtual void dragFinished(QPoint from, QPoint to) = 0;
    bool dragging() const { return m_dragging; }
    QPoint from() const { return m_from; }
    QPoint to() const { return m_to; }

private:
    bool m_dragging = false;
    QPoint m_from;
    QPoint m_to;
};

/// Drags the map; the drawn picture follows the pointer until the button is released.
class GisPanTool : public GisDragTool {
    Q_OBJECT
public:
    using GisDragTool::GisDragTool;
    QCursor cursor() const override;
    /// How far the picture is moved by a drag under way.
    QPoint dragOffset() const { return dragging() ? to() - from() : QPoint(); }

protected:
    void dragStarted(QPoint from) override;
    void dragFinished(QPoint from, QPoint to) override;
};

/// Zooms to a dragged rectangle, or in by two about a click.
class GisZoomTool : public GisDragTool {
    Q_OBJECT
public:
    using GisDragTool::GisDragTool;
    void paint(QPainter &painter) const override;
    QCursor cursor() const override { return Qt::CrossCursor; }

protected:
    void dragFinished(QPoint from, QPoint to) override;
};

} // namespace gis
