/*
 * Keeps the drawn map as two images, the layers below the overlays and the overlays themselves,
 * and paints every repaint from them. Changes of view or map arrive at scheduleDraw(), which
 * either repaints from the images or starts the timer that leads to startDraw(). A pool thread
 * then fills a shared DrawResult under the map's read lock and posts it to finishDraw(), the one
 * place that swaps the images. m_jobActive spans the time from startDraw() to finishDraw(), so one
 * draw runs at a time; a change meanwhile cancels it and sets m_again, which makes finishDraw()
 * schedule the next.
 */
#include "enginewidgets/GisViewerWnd.h"

#include "common/ThreadPools.h"
#include "engine/GisImagePool.h"
#include "engine/GisLayerVector.h"
#include "engine/GisRenderer.h"
#include "engine/GisValueForms.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QReadLocker>
#include <QShortcut>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <utility>

namespace gis {
namespace {
/// Share of the window drawn beyond each edge, so that small pans need no new draw.
constexpr double kMargin = 0.125;
// The two factors are not inverse: one step in and one step out leave 1.2 * 0.8 = 0.96 of the
// zoom.
constexpr double kWheelZoomIn = 1.2;
constexpr double kWheelZoomOut = 0.8;
} // namespace

// What one draw hands from the worker to finishDraw(). The worker writes it, and finishDraw()
// waits for the worker's end before it reads the pictures, so the fields need no lock.
struct GisViewerWnd::DrawResult {
    bool overlaysOnly = false; ///< the overlays alone, over the picture already drawn
    QImage image;              ///< the layers below the overlays (unless overlaysOnly)
    QImage overlays;           ///< the overlays at the top of the drawing order
    // The ground both pictures cover, margin included; with zoom it tells where they belong in a
    // later view.
    GisExtent extent;
    double zoom = 0;
    bool cancelled = false;
    // Set by finishDraw(), so that a result fetched early by waitForDraw() is not used again when
    // its posted call arrives.
    bool taken = false;
    QStringList errors;        ///< layers that could not be drawn
};

GisViewerWnd::GisViewerWnd(GisMap &map, QWidget *parent) : QWidget(parent), m_map(map)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Qt no longer clears the window before a paint, so paintEvent() has to fill the whole area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_drawTimer.setSingleShot(true);
    // A zero interval fires when control is back in the event loop, so several changes made in one
    // handler end in a single draw.
    m_drawTimer.setInterval(0);
    connect(&m_drawTimer, &QTimer::timeout, this, &GisViewerWnd::startDraw);
    // A change of the view alone may be served from the image drawn around it; any other
    // change needs a new draw.
    connect(&m_view, &GisViewport::changed, this, &GisViewerWnd::scheduleDraw);
    connect(&m_map, &GisMap::changed, this, [this]() {
        // Marked before the view is moved below, because that move can itself reach
        // scheduleDraw(), which must not settle for the old picture.
        m_dirty = true;
        if (m_showProjectExtent)
            showProjectExtent();
        scheduleDraw();
    });
    connect(&m_map, &GisMap::overlaysChanged, this, [this]() {
        m_overlaysDirty = true;
        scheduleDraw();
    });
    // A new project (or none) shows its first extent once it has layers with an extent.
    connect(&m_map, &GisMap::reset, this, [this]() {
        m_reportedErrors.clear();
        m_showProjectExtent = true;
        showProjectExtent();
    });
    // The map is about to change under the draw: stop it (lock() then waits for it).
    connect(&m_map, &GisMap::drawingInterrupted, this, [this]() {
        // The connection is direct, so the token is cancelled before the emitting call goes on. A
        // queued call would come only after the map's owner had begun to wait.
        m_cancel.cancel();
        if (m_jobActive)
            m_again = true;
    }, Qt::DirectConnection);
    m_flashTimer.setInterval(100);
    connect(&m_flashTimer, &QTimer::timeout, this, [this]() {
        m_flashOn = !m_flashOn;
        if (--m_flashTicks <= 0) {
            m_flashTimer.stop();
            // The even number of toggles set by flash() would end with the shape shown, so the
            // last tick hides it.
            m_flashOn = false;
        }
        update();
    });
    setMode(Mode::Zoom);
}

// The worker reads the map and posts to this object, so it must have ended before either goes. A
// finishDraw() call still queued is dropped by Qt together with its receiver.
GisViewerWnd::~GisViewerWnd()
{
    m_cancel.cancel();
    m_job.waitForFinished();
}

// Forgets the tool kept by togglePan(), so choosing a mode also ends the way back to that tool.
void GisViewerWnd::setMode(Mode mode)
{
    m_mode = mode;
    m_toolBeforePan = nullptr;
    setTool(nullptr);
}

void GisViewerWnd::togglePan()
{
    if (m_map.isEmpty())
        return;
    if (m_mode == Mode::Drag) {
        // Copied first, since setMode() clears m_toolBeforePan. If the tool was deleted during the
        // pan the pointer is null, and the tool of the restored mode stays.
        const QPointer<GisMapTool> tool = m_toolBeforePan;
        setMode(m_modeBeforePan);
        if (tool)
            setTool(tool);
        return;
    }
    const Mode before = m_mode;
    // The viewer's own tools come back with their mode; only a program's tool has to be
    // remembered.
    const bool ownTool = m_tool == &m_selectTool || m_tool == &m_panTool || m_tool == &m_zoomTool;
    const QPointer<GisMapTool> tool = ownTool ? nullptr : m_tool.data();
    setMode(Mode::Drag);
    // Stored after setMode(), which would have cleared the tool again.
    m_modeBeforePan = before;
    m_toolBeforePan = tool;
}

void GisViewerWnd::setTool(GisMapTool *tool)
{
    if (!tool)
        tool = m_mode == Mode::Drag ? static_cast<GisMapTool *>(&m_panTool)
               : m_mode == Mode::Zoom ? static_cast<GisMapTool *>(&m_zoomTool)
                                      : static_cast<GisMapTool *>(&m_selectTool);
    // Setting the current tool again does not deactivate it, so it keeps what it has under way.
    if (m_tool && m_tool != tool)
        m_tool->deactivate();
    m_tool = tool;
    setCursor(tool->cursor());
    update();
}

void GisViewerWnd::wheelZoom(QPointF windowPoint, bool towardsUser)
{
    if (!m_map.isEmpty())
        m_view.zoomBy(towardsUser ? kWheelZoomIn : kWheelZoomOut, windowPoint);
}

// Returns with the flag still set while the map is locked or empty, so the next change of the map
// tries again. Once an extent is shown, later changes leave the view where the user put it.
void GisViewerWnd::showProjectExtent()
{
    if (m_map.isLocked() || m_map.isEmpty())
        return;
    m_showProjectExtent = false;
    const GisExtent initial = m_map.initialExtent();
    // An extent without width or height would be ignored by the view, so the full extent takes its
    // place.
    if (!initial.isEmpty() && initial.width() > 0 && initial.height() > 0)
        m_view.setVisibleExtent(initial);
    else
        fullExtent();
}

// Counts the holds, as several may overlap. The count stops at zero, so a release too many does
// not swallow the next hold.
void GisViewerWnd::holdEscape(bool hold)
{
    m_escapeHolds = std::max(0, m_escapeHolds + (hold ? 1 : -1));
    updateEscape();
}

// Called whenever m_jobActive or the number of holds changes. The shortcut is made at the first
// need and is enabled only while something can be stopped; at other times Esc stays free for other
// uses in the window.
void GisViewerWnd::updateEscape()
{
    const bool wanted = m_jobActive || m_escapeHolds > 0;
    if (!m_escape && !wanted)
        return;
    if (!m_escape) {
        // Esc stops what runs from anywhere in the window: the draw, and whatever holds it.
        m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), window(), this, [this]() {
            if (m_jobActive)
                interrupt();
            if (m_escapeHolds > 0)
                Q_EMIT escapePressed();
        }, Qt::WindowShortcut);
    }
    m_escape->setEnabled(wanted);
}

// Only asks the draw to stop; finishDraw() still follows. m_again is left alone, so without
// another change waiting the map is not drawn again until the next scheduleDraw().
void GisViewerWnd::interrupt()
{
    m_cancel.cancel();
}

void GisViewerWnd::scheduleDraw()
{
    if (m_jobActive) {
        // Start again with what changed once the running draw has stopped.
        m_again = true;
        m_cancel.cancel();
        // Until the new picture is there, the old one is shown moved and scaled to the new view.
        update();
        return;
    }
    if (!m_dirty && !m_overlaysDirty && cachedImageCovers()) {
        update();
        return;
    }
    m_drawTimer.start();
}

bool GisViewerWnd::cachedImageCovers() const
{
    // Zooms can be compared exactly, because m_imageZoom is a copy of the view's own value. With
    // any other zoom the picture would have to be stretched, so it does not count as covering.
    if (m_image.isNull() || m_imageZoom != m_view.zoom() || m_map.isLocked())
        return false;
    const GisExtent v = m_view.visibleExtent();
    return v.XMin >= m_imageExtent.XMin && v.XMax <= m_imageExtent.XMax && v.YMin >= m_imageExtent.YMin &&
           v.YMax <= m_imageExtent.YMax;
}

// The first wait is needed because startDraw() does nothing while a draw runs. The second takes
// the result directly, so the new picture is in place on return without the event loop running.
void GisViewerWnd::redrawNow()
{
    waitForDraw();
    m_dirty = true;
    startDraw();
    waitForDraw();
}

// Collects the view's state, size and colour here on the widget's thread and gives the worker
// copies, so the view can move on while the draw runs. While the map is locked it returns with the
// dirty flags untouched.
void GisViewerWnd::startDraw()
{
    if (m_jobActive || m_map.isLocked())
        return;
    // redrawNow() calls this directly, and a timeout still pending would then be a second call for
    // the same change.
    m_drawTimer.stop();
    const bool covers = cachedImageCovers();
    if (!m_dirty && covers && !m_overlaysDirty) {
        update();
        return;
    }
    auto result = std::make_shared<DrawResult>();
    QSize full;
    if (!m_dirty && covers) {
        // Only the overlays changed: they are drawn for the picture already there.
        result->overlaysOnly = true;
        result->extent = m_imageExtent;
        result->zoom = m_imageZoom;
        full = m_image.size();
    } else {
        const QSize view = size().isEmpty() ? QSize(1, 1) : size();
        if (m_view.size() != view)
            m_view.setSize(view);
        // The margin is rounded up to whole pixels, then divided by the zoom for the extent, so
        // picture and extent keep the same scale. A window of 800 by 600 gets 100 and 75 pixels on
        // each side, a picture of 1000 by 750; at zoom 2 the extent grows by 50 and 37.5 map units
        // per side.
        const int mx = int(std::ceil(view.width() * kMargin));
        const int my = int(std::ceil(view.height() * kMargin));
        full = QSize(view.width() + 2 * mx, view.height() + 2 * my);
        const GisExtent v = m_view.visibleExtent();
        const double zoom = m_view.zoom();
        result->extent = {v.XMin - mx / zoom, v.YMin - my / zoom, v.XMax + mx / zoom, v.YMax + my / zoom};
        result->zoom = zoom;
    }
    // Cleared before the worker starts, so a change that comes during the draw is marked anew.
    // finishDraw() sets the flag again if the draw was stopped.
    m_dirty = false;
    m_overlaysDirty = false;
    m_again = false;

    GisRenderRequest request;
    request.extent = result->extent;
    request.size = full;
    request.pixelsPerInch = m_view.pixelsPerInch();
    // Pixels per map unit times the metres one pixel takes. At 96 pixels per inch, zoom 0.378
    // gives about 0.0001, which is 1:10000 where map units are metres.
    request.scale = result->zoom * 0.0254 / m_view.pixelsPerInch();
    request.hooks = &m_map.hooks();
    // The token of the draw before may already be cancelled and would stop this one at once.
    const concurrency::CancelToken cancel;
    request.cancelled = [cancel]() { return cancel.isCancelled(); };
    const QPointer<GisViewerWnd> self(this);
    // Reports are queued to the widget's thread, where the signal may be emitted. Those that
    // arrive after the draw was taken find m_jobActive false and are dropped, so they do not
    // follow busy(-1, -1).
    request.progress = [this, self](int done, int total) {
        QMetaObject::invokeMethod(this, [this, self, done, total]() {
            if (self && m_jobActive)
                Q_EMIT busy(done, total);
        }, Qt::QueuedConnection);
    };
    const QColor background = forms::toQColor(m_map.backgroundColor());
    m_cancel = cancel;
    m_jobResult = result;
    m_jobActive = true;
    Q_EMIT busy(0, 0);
    updateEscape();
    const GisMap *map = &m_map;
    m_job = QtConcurrent::run(concurrency::drawingPool(), [this, self, map, request, result, cancel, full, background]() {
        {
            const concurrency::BackgroundPriority lowered;
            // Held across both passes, so the two pictures show the same state of the map. It is
            // released at the end of this block, before the result is posted.
            const QReadLocker reading(&map->readLock());
            GisRenderRequest pass = request;
            if (!cancel.isCancelled() && !result->overlaysOnly) {
                pass.layers = GisRenderRequest::Layers::BelowOverlays;
                result->image = GisImagePool::take(full, background);
                QPainter painter(&result->image);
                const GisRenderResult drawn = GisRenderer::draw(painter, *map, pass);
                result->cancelled = drawn.cancelled;
                result->errors << drawn.errors;
            }
            if (!cancel.isCancelled() && !result->cancelled && map->overlayStart() < map->layerCount()) {
                pass.layers = GisRenderRequest::Layers::Overlays;
                // Transparent, so that the layers in the other picture show through.
                result->overlays = GisImagePool::take(full, Qt::transparent);
                QPainter painter(&result->overlays);
                const GisRenderResult drawn = GisRenderer::draw(painter, *map, pass);
                result->cancelled = drawn.cancelled;
                result->errors << drawn.errors;
            }
            // Catches a cancel that came before the first pass or after the last check in a pass,
            // so no picture overtaken by a change is shown.
            if (cancel.isCancelled())
                result->cancelled = true;
        }
        QMetaObject::invokeMethod(this, [this, self, result]() {
            if (self)
                finishDraw(result);
        }, Qt::QueuedConnection);
    });
}

// Takes the result here instead of waiting for the posted call, which could not arrive while this
// thread is blocked.
void GisViewerWnd::waitForDraw()
{
    if (!m_jobActive)
        return;
    m_job.waitForFinished();
    finishDraw(m_jobResult);
}

void GisViewerWnd::finishDraw(std::shared_ptr<DrawResult> result)
{
    if (!result || result->taken || result != m_jobResult)
        return;
    result->taken = true;
    m_job.waitForFinished(); // the worker has posted its result: it is at its end
    // The draw is closed before any signal goes out, so that a slot, or scheduleDraw() below, can
    // start the next one.
    m_jobActive = false;
    m_jobResult.reset();
    updateEscape();
    ++m_drawCount;
    // Overlays drawn alone line up only with a picture of the same extent and zoom.
    const bool overlaysStillFit = result->overlaysOnly && result->extent == m_imageExtent && result->zoom == m_imageZoom;
    if (!result->cancelled && (!result->image.isNull() || overlaysStillFit)) {
        if (!result->overlaysOnly) {
            GisImagePool::give(std::exchange(m_image, std::move(result->image)));
            m_imageExtent = result->extent;
            m_imageZoom = result->zoom;
        }
        // No overlays at the top any more gives an empty picture of them.
        if (!m_overlayImage.isNull())
            GisImagePool::give(std::move(m_overlayImage));
        m_overlayImage = std::move(result->overlays);
    } else {
        // A stopped draw shows nothing of itself: the picture drawn before stays.
        for (QImage *image : {&result->image, &result->overlays}) {
            if (!image->isNull())
                GisImagePool::give(std::move(*image));
        }
        // startDraw() cleared these flags, so without this the change that asked for the draw
        // would be lost. m_dirty is enough for both pictures, as a full draw makes the overlays
        // too.
        if (result->overlaysOnly)
            m_overlaysDirty = true;
        else
            m_dirty = true;
    }
    Q_EMIT busy(-1, -1);
    update();
    Q_EMIT drawn();
    if (m_again) {
        m_again = false;
        scheduleDraw();
    }
    // What the draw could not read or draw, each told once.
    QStringList problems = m_map.takeNewLayerWarnings();
    for (const QString &error : std::as_const(result->errors)) {
        if (!m_reportedErrors.contains(error)) {
            m_reportedErrors.insert(error);
            problems << error;
        }
    }
    if (!problems.isEmpty())
        Q_EMIT warned(problems);
}

QImage GisViewerWnd::mapImage() const
{
    if (m_image.isNull())
        return {};
    // Where the window's top left corner lies in the picture, in pixels. Map Y grows upwards and
    // pixel rows downwards, hence the distance from YMax. Right after a draw of an 800 by 600
    // window this is the margin, (100, 75).
    const QPointF origin = QPointF((m_view.visibleExtent().XMin - m_imageExtent.XMin) * m_imageZoom,
                                   (m_imageExtent.YMax - m_view.visibleExtent().YMax) * m_imageZoom);
    QImage shown = m_image.copy(QRect(origin.toPoint(), size()));
    if (!m_overlayImage.isNull()) {
        QPainter painter(&shown);
        painter.drawImage(QPointF(0, 0), m_overlayImage, QRectF(origin, QSizeF(size())));
    }
    return shown;
}

// Paints from the bottom up: background, map, overlays, the tool's marks, the flashing shape and
// last the program's own overlay.
void GisViewerWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), forms::toQColor(m_map.backgroundColor()));
    if (!m_image.isNull() && m_imageZoom > 0) {
        // The drawn image, placed and scaled where its extent falls in the current view.
        const double scale = m_view.zoom() / m_imageZoom;
        const QPointF topLeft = m_view.mapToPixel({m_imageExtent.XMin, m_imageExtent.YMax});
        QRectF target(topLeft, QSizeF(m_image.width() * scale, m_image.height() * scale));
        if (m_tool == &m_panTool)
            target.translate(m_panTool.dragOffset());
        painter.drawImage(target, m_image);
        if (!m_overlayImage.isNull())
            painter.drawImage(target, m_overlayImage);
    }
    if (m_tool)
        m_tool->paint(painter);
    if (m_flashOn && !m_flashPath.isEmpty()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::red, 3));
        painter.setBrush(QColor(255, 255, 0, 160));
        painter.drawPath(m_flashPath);
    }
    if (m_overlay)
        m_overlay(painter);
}

void GisViewerWnd::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_view.setSize(size());
    scheduleDraw();
}

// The tool handles the event before the signal goes out, so listeners see what the tool has
// already changed. Move and release keep the same order.
void GisViewerWnd::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    if (m_tool)
        m_tool->mousePress(event);
    Q_EMIT mousePressed(event);
}

void GisViewerWnd::mouseMoveEvent(QMouseEvent *event)
{
    if (m_tool)
        m_tool->mouseMove(event);
    Q_EMIT mouseMoved(event);
}

void GisViewerWnd::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_tool)
        m_tool->release(event);
    Q_EMIT mouseReleased(event);
}

void GisViewerWnd::wheelEvent(QWheelEvent *event)
{
    if (m_tool)
        m_tool->wheel(event);
    // Accepted with or without a tool, so that a scrolling parent does not move as well.
    event->accept();
}

void GisViewerWnd::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && isDrawing()) {
        interrupt();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Turns the tolerance into map units: 5 pixels at zoom 2 reach 2.5 units. A zoom of zero or less
// finds nothing, which also guards the division.
std::optional<std::uint32_t> GisViewerWnd::locate(const GisLayerVector &layer, QPointF windowPoint, double tolerancePixels) const
{
    if (m_view.zoom() <= 0)
        return std::nullopt;
    return layer.locate(m_view.pixelToMap(windowPoint), tolerancePixels / m_view.zoom());
}

// Builds the outline in window pixels from the view at the time of the call. A second call
// replaces the shape that is flashing and starts the count afresh.
void GisViewerWnd::flash(const GisLayerVector &layer, std::uint32_t shape, int times, int milliseconds)
{
    if (shape >= layer.shapeCount())
        return;
    QPainterPath path;
    // A ring inside another ring comes out as a hole.
    path.setFillRule(Qt::OddEvenFill);
    const GisGeometryStore &g = layer.geometry();
    const GisGeometryStore::Shape &s = g.shape(shape);
    for (std::uint32_t k = 0; k < s.partCount; ++k) {
        QPolygonF pixels;
        for (const QPointF &p : g.part(shape, k))
            pixels << m_view.mapToPixel(p);
        if (s.type == GisShapeType::Point || s.type == GisShapeType::MultiPoint) {
            for (const QPointF &p : pixels)
                path.addEllipse(p, 6, 6);
        } else {
            path.addPolygon(pixels);
            if (s.type == GisShapeType::Polygon)
                path.closeSubpath();
        }
    }
    m_flashPath = path;
    // Each flash takes one tick to hide and one to show. Four times gives 8 ticks: shown at once
    // and after ticks 2, 4 and 6, then ended by the eighth.
    m_flashTicks = 2 * times;
    m_flashOn = true;
    m_flashTimer.start(milliseconds);
    update();
}

// Works on the caller's painter, whose state is restored at the end. The scale follows from the
// fitted extent, not the one passed in: 1000 pixels over 500 map units at 254 pixels per inch give
// 2 * 0.0254 / 254 = 0.0002, or 1:5000 in metres.
double GisViewerWnd::print(QPainter &painter, const QRectF &target, const GisExtent &extent, double pixelsPerInch)
{
    const QSize size = target.size().toSize();
    GisRenderRequest request;
    request.extent = GisRenderer::fitExtent(extent, size);
    request.size = size;
    request.pixelsPerInch = pixelsPerInch;
    request.hooks = &m_map.hooks();
    painter.save();
    painter.translate(target.topLeft());
    GisRenderer::draw(painter, m_map, request);
    painter.restore();
    // One device pixel is 0.0254 / ppi metres on paper.
    return request.extent.width() > 0 ? (size.width() / request.extent.width()) * 0.0254 / pixelsPerInch : 0;
}

} // namespace gis
