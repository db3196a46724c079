#pragma once

// The map viewer window: shows a GisMap that it is given (not owned), keeps the drawn map as
// an image so that repaints, overlays and small pans draw no layer again, and hands the mouse
// to the current map tool. The map is drawn on a worker thread into an image of its own; the
// picture on screen stays, moved and scaled to the current view, until the new one is ready.
// A new navigation or a change of the map stops the running draw and starts another.

#include "common/CancelToken.h"
#include "engine/GisMap.h"
#include "engine/GisViewport.h"
#include "enginewidgets/GisMapTool.h"

#include <QFuture>
#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QShortcut;

namespace gis {

class GisLayerVector;

class GisViewerWnd : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Select, Drag, Zoom };

    /// Shows `map`, which must outlive the viewer.
    explicit GisViewerWnd(GisMap &map, QWidget *parent = nullptr);
    ~GisViewerWnd() override;

    GisMap &map() { return m_map; }
    const GisMap &map() const { return m_map; }
    GisPaintHookTable &hooks() { return m_map.hooks(); }

    /// The viewer's own tools.
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    /// The middle button's pan: from pan back to the mode and the tool of before the last
    /// toggle (a program's tool, measuring say, comes back with its state); from anything
    /// else to pan. Does nothing while the map is empty.
    void togglePan();
    /// Makes `tool` current (a tool of the program's, parented to this viewer); null goes back
    /// to the tool of the current mode.
    void setTool(GisMapTool *tool);
    GisMapTool *tool() const { return m_tool; }
    /// The select mode's tool (what a click selects is set there).
    GisSelectTool &selectTool() { return m_selectTool; }

    /// What part of the map the window shows.
    GisViewport &view() { return m_view; }
    const GisViewport &view() const { return m_view; }
    /// Screen pixels per map unit.
    double zoom() const { return m_view.zoom(); }
    void setZoom(double zoom) { m_view.setZoom(zoom); }
    /// Multiplies the zoom about a window point, which keeps showing the same map point.
    void zoomBy(double factor, QPointF windowPoint) { m_view.zoomBy(factor, windowPoint); }
    /// The wheel's zoom about a window point: in by 1.2 for a turn towards the user, out by 0.8
    /// for one away; nothing while the map is empty.
    void wheelZoom(QPointF windowPoint, bool towardsUser);
    /// Shows the map's full extent (with a margin).
    void fullExtent() { m_view.showWhole(m_map.extent()); }
    GisExtent visibleExtent() const { return m_view.visibleExtent(); }
    /// Ignored when the extent has no width or no height.
    void setVisibleExtent(const GisExtent &extent) { m_view.setVisibleExtent(extent); }
    QPointF screenToMap(QPointF pixel) const { return m_view.pixelToMap(pixel); }
    QPointF mapToScreen(QPointF point) const { return m_view.mapToPixel(point); }

    /// The nearest drawn shape of `layer` within `tolerancePixels` of a window point.
    std::optional<std::uint32_t> locate(const GisLayerVector &layer, QPointF windowPoint, double tolerancePixels) const;
    /// Shows a shape highlighted `times` times, `milliseconds` each, over the map.
    void flash(const GisLayerVector &layer, std::uint32_t shape, int times = 4, int milliseconds = 100);

    /// Draws over the map image on every repaint, without redrawing the map.
    void setOverlayPainter(std::function<void(QPainter &)> painter) { m_overlay = std::move(painter); }
    /// Repaints the overlay only.
    void updateOverlay() { update(); }

    /// Draws the map again and waits until it is drawn (also when nothing changed).
    void redrawNow();
    /// True while a draw is running.
    bool isDrawing() const { return m_job.isRunning() || m_jobActive; }
    /// Stops a running draw (Esc does the same); the picture drawn before stays.
    void interrupt();
    /// Esc in the viewer's window, which stops a running draw, also tells escapePressed()
    /// while held: long work beside the map (an export) holds it while it runs. Each hold has
    /// its release. One key, one shortcut: what runs at the time is stopped, all of it.
    void holdEscape(bool hold);
    /// Number of finished draws so far, stopped ones included (for tests and measurements).
    int drawCount() const { return m_drawCount; }
    /// The drawn map as an image (the part the window shows).
    QImage mapImage() const;

    /// Print support: draws the map for `extent` into `target` of `painter`, on this thread;
    /// returns the scale.
    double print(QPainter &painter, const QRectF &target, const GisExtent &extent, double pixelsPerInch);

Q_SIGNALS:
    /// Busy reports while the map draws: (0, 0) at the start, (done, total) on the way,
    /// (-1, -1) at the end.
    void busy(int position, int maximum);
    void mouseMoved(QMouseEvent *event);
    void mousePressed(QMouseEvent *event);
    void mouseReleased(QMouseEvent *event);
    /// The drawn map changed (after every draw, stopped ones too).
    void drawn();
    /// Esc was pressed in the window while held (see holdEscape()).
    void escapePressed();
    /// A draw met what it could not read or draw: the layers' new warnings (a query that
    /// cannot be read, say) and the layers that failed. Each message comes once.
    void warned(const QStringList &messages);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct DrawResult;

    void scheduleDraw();
    void showProjectExtent();
    void startDraw();
    void finishDraw(std::shared_ptr<DrawResult> result);
    /// Waits for the running draw (if any) and takes its result now.
    void updateEscape();
    void waitForDraw();
    bool cachedImageCovers() const;

    GisMap &m_map;
    GisViewport m_view;
    /// A project was opened: show its first extent as soon as it has one.
    bool m_showProjectExtent = true;
    Mode m_mode = Mode::Zoom;
    GisSelectTool m_selectTool{*this};
    GisPanTool m_panTool{*this};
    GisZoomTool m_zoomTool{*this};
    QPointer<GisMapTool> m_tool;
    Mode m_modeBeforePan = Mode::Select;
    QPointer<GisMapTool> m_toolBeforePan;
    QTimer m_drawTimer;
    QImage m_image;           ///< the map drawn around the view, with a margin, but its overlays
    QImage m_overlayImage;    ///< the overlays at the top of the drawing order, over m_image
    GisExtent m_imageExtent;  ///< what m_image shows
    double m_imageZoom = 0;
    bool m_dirty = true;       ///< the map changed beyond the view since the last draw
    bool m_overlaysDirty = false; ///< the overlays changed since the last draw
    bool m_again = false;      ///< draw again once the running draw has stopped
    int m_drawCount = 0;
    QSet<QString> m_reportedErrors; ///< draw failures told already (until the next project)
    std::function<void(QPainter &)> m_overlay;

    // The running draw.
    QFuture<void> m_job;
    bool m_jobActive = false;
    concurrency::CancelToken m_cancel; ///< of the running draw (a new one for each draw)
    std::shared_ptr<DrawResult> m_jobResult;
    QShortcut *m_escape = nullptr;
    int m_escapeHolds = 0;

    // Flashing.
    QPainterPath m_flashPath;
    bool m_flashOn = false;
    int m_flashTicks = 0;
    QTimer m_flashTimer;
};

} // namespace gis
