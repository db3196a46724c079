#pragma once

// The map viewer window: shows a GisMap, keeps the drawn map as an image so that repaints,
// overlays and small pans draw no layer again, and turns the mouse into zooming, panning and
// selecting. The program's own handlers connect to its signals; the program draws rubber bands
// and measured lines through the overlay.

#include "engine/GisMap.h"
#include "engine/GisPaintHooks.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace gis {

class GisLayerVector;

class GisViewerWnd : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Select, Drag, Zoom };

    explicit GisViewerWnd(QWidget *parent = nullptr);
    ~GisViewerWnd() override;

    GisMap &map() { return m_map; }
    const GisMap &map() const { return m_map; }
    GisPaintHookTable &hooks() { return m_hooks; }

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);

    /// Screen pixels per map unit.
    double zoom() const { return m_map.zoom(); }
    void setZoom(double zoom) { m_map.setZoom(zoom); }
    /// Multiplies the zoom about a window point, which keeps showing the same map point.
    void zoomBy(double factor, QPointF windowPoint) { m_map.zoomBy(factor, windowPoint); }
    void fullExtent() { m_map.fullExtent(); }
    GisExtent visibleExtent() const { return m_map.visibleExtent(); }
    /// Ignored when the extent has no width or no height.
    void setVisibleExtent(const GisExtent &extent) { m_map.setVisibleExtent(extent); }
    QPointF screenToMap(QPointF pixel) const { return m_map.pixelToMap(pixel); }
    QPointF mapToScreen(QPointF point) const { return m_map.mapToPixel(point); }

    /// The nearest drawn shape of `layer` within `tolerancePixels` of a window point.
    std::optional<std::uint32_t> locate(const GisLayerVector &layer, QPointF windowPoint, double tolerancePixels) const;
    /// Shows a shape highlighted `times` times, `milliseconds` each, over the map.
    void flash(const GisLayerVector &layer, std::uint32_t shape, int times = 4, int milliseconds = 100);

    /// Draws over the map image on every repaint, without redrawing the map.
    void setOverlayPainter(std::function<void(QPainter &)> painter) { m_overlay = std::move(painter); }
    /// Repaints the overlay only.
    void updateOverlay() { update(); }

    /// Draws the map again now (also when nothing changed).
    void redrawNow();
    /// True while a draw is running.
    bool isDrawing() const { return m_drawing; }
    /// Stops a running draw (Esc does the same).
    void interrupt() { m_interrupt = true; }
    /// Number of full draws so far (for tests and measurements).
    int drawCount() const { return m_drawCount; }
    /// The drawn map as an image (the part the window shows).
    QImage mapImage() const;

    /// Whether the wheel zooms the map by itself (off when the program handles the wheel).
    void setWheelZoom(bool on) { m_wheelZoom = on; }
    /// Print support: draws the map for `extent` into `target` of `painter`; returns the scale.
    double print(QPainter &painter, const QRectF &target, const GisExtent &extent, double pixelsPerInch);

Q_SIGNALS:
    /// Busy reports while the map draws: (0, 0) at the start, (done, total) on the way,
    /// (-1, -1) at the end.
    void busy(int position, int maximum);
    void mouseMoved(QMouseEvent *event);
    void mousePressed(QMouseEvent *event);
    void mouseReleased(QMouseEvent *event);
    void wheelTurned(QWheelEvent *event);
    /// The drawn map changed (after every draw).
    void drawn();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void scheduleDraw();
    void drawMap();
    bool cachedImageCovers() const;

    GisMap m_map;
    GisPaintHookTable m_hooks;
    Mode m_mode = Mode::Zoom;
    QTimer m_drawTimer;
    QImage m_image;           ///< the map drawn around the view, with a margin
    GisExtent m_imageExtent;  ///< what m_image shows
    double m_imageZoom = 0;
    bool m_drawing = false;
    bool m_dirty = true;       ///< the map changed beyond the view since the last draw
    bool m_viewChanged = false;
    bool m_interrupt = false;
    bool m_again = false;
    int m_drawCount = 0;
    QElapsedTimer m_sincePump;
    std::function<void(QPainter &)> m_overlay;
    bool m_wheelZoom = true;

    // Mouse gestures.
    bool m_pressed = false;
    QPoint m_pressAt;
    QPoint m_dragTo;

    // Flashing.
    QPainterPath m_flashPath;
    bool m_flashOn = false;
    int m_flashTicks = 0;
    QTimer m_flashTimer;
};

} // namespace gis
