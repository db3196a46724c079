#include "enginewidgets/GisViewerWnd.h"

#include "enginewidgets/GisDrawInputGuard.h"
#include "engine/GisImagePool.h"
#include "engine/GisLayerVector.h"
#include "engine/GisRenderer.h"
#include "engine/GisValueForms.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <utility>

namespace gis {
namespace {
/// Share of the window drawn beyond each edge, so that small pans need no new draw.
constexpr double kMargin = 0.125;
} // namespace

GisViewerWnd::GisViewerWnd(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_drawTimer.setSingleShot(true);
    m_drawTimer.setInterval(0);
    connect(&m_drawTimer, &QTimer::timeout, this, &GisViewerWnd::drawMap);
    // A change of the view alone may be served from the image drawn around it; any other
    // change needs a new draw.
    connect(&m_map, &GisMap::visibleExtentChanged, this, [this]() { m_viewChanged = true; });
    connect(&m_map, &GisMap::changed, this, [this]() {
        if (!m_viewChanged)
            m_dirty = true;
        m_viewChanged = false;
        scheduleDraw();
    });
    m_flashTimer.setInterval(100);
    connect(&m_flashTimer, &QTimer::timeout, this, [this]() {
        m_flashOn = !m_flashOn;
        if (--m_flashTicks <= 0) {
            m_flashTimer.stop();
            m_flashOn = false;
        }
        update();
    });
}

GisViewerWnd::~GisViewerWnd() = default;

void GisViewerWnd::setMode(Mode mode)
{
    m_mode = mode;
    setCursor(mode == Mode::Drag ? Qt::OpenHandCursor : mode == Mode::Zoom ? Qt::CrossCursor : Qt::ArrowCursor);
}

void GisViewerWnd::scheduleDraw()
{
    if (m_drawing) {
        // Start again with what changed once the running draw has stopped.
        m_again = true;
        m_interrupt = true;
        return;
    }
    if (!m_dirty && cachedImageCovers()) {
        update();
        return;
    }
    m_drawTimer.start();
}

bool GisViewerWnd::cachedImageCovers() const
{
    if (m_image.isNull() || m_imageZoom != m_map.zoom() || m_map.isLocked())
        return false;
    const GisExtent v = m_map.visibleExtent();
    return v.XMin >= m_imageExtent.XMin && v.XMax <= m_imageExtent.XMax && v.YMin >= m_imageExtent.YMin &&
           v.YMax <= m_imageExtent.YMax;
}

void GisViewerWnd::redrawNow()
{
    m_dirty = true;
    drawMap();
}

void GisViewerWnd::drawMap()
{
    if (m_drawing || m_map.isLocked())
        return;
    m_drawTimer.stop();
    if (!m_dirty && cachedImageCovers()) {
        update();
        return;
    }
    m_dirty = false;
    const QSize view = size().isEmpty() ? QSize(1, 1) : size();
    if (m_map.viewportSize() != view)
        m_map.setViewportSize(view);
    m_drawing = true;
    m_interrupt = false;
    m_again = false;
    const int mx = int(std::ceil(view.width() * kMargin));
    const int my = int(std::ceil(view.height() * kMargin));
    const QSize full(view.width() + 2 * mx, view.height() + 2 * my);
    const GisExtent v = m_map.visibleExtent();
    const double zoom = m_map.zoom();
    const GisExtent drawnExtent{v.XMin - mx / zoom, v.YMin - my / zoom, v.XMax + mx / zoom, v.YMax + my / zoom};

    QImage image = GisImagePool::take(full, forms::toQColor(m_map.backgroundColor()));
    Q_EMIT busy(0, 0);
    m_sincePump.start();
    GisRenderRequest request;
    request.extent = drawnExtent;
    request.size = full;
    request.pixelsPerInch = m_map.pixelsPerInch();
    request.scale = m_map.scale();
    request.hooks = &m_hooks;
    request.progress = [this](int done, int total) { Q_EMIT busy(done, total); };
    request.cancelled = [this]() {
        // Let the window answer the user now and then while it draws.
        if (m_sincePump.elapsed() >= 25) {
            QCoreApplication::processEvents();
            m_sincePump.restart();
        }
        return m_interrupt;
    };
    bool cancelled = false;
    GisDrawInputGuard guard([this](bool) { m_interrupt = true; });
    {
        QPainter painter(&image);
        cancelled = GisRenderer::draw(painter, m_map, request).cancelled;
    }
    Q_EMIT busy(-1, -1);
    m_drawing = false;
    ++m_drawCount;
    if (!cancelled || m_image.isNull()) {
        GisImagePool::give(std::exchange(m_image, std::move(image)));
        m_imageExtent = drawnExtent;
        m_imageZoom = zoom;
    } else {
        GisImagePool::give(std::move(image));
    }
    if (cancelled)
        m_dirty = true;
    update();
    Q_EMIT drawn();
    if (guard.heldBack()) {
        // The input that stopped the draw comes first; then the map is drawn again.
        guard.handOn();
        m_again = false;
        QMetaObject::invokeMethod(this, &GisViewerWnd::scheduleDraw, Qt::QueuedConnection);
    } else if (m_again) {
        m_again = false;
        m_drawTimer.start();
    }
}

QImage GisViewerWnd::mapImage() const
{
    if (m_image.isNull())
        return {};
    const QPointF origin = QPointF((m_map.visibleExtent().XMin - m_imageExtent.XMin) * m_imageZoom,
                                   (m_imageExtent.YMax - m_map.visibleExtent().YMax) * m_imageZoom);
    return m_image.copy(QRect(origin.toPoint(), size()));
}

void GisViewerWnd::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), forms::toQColor(m_map.backgroundColor()));
    if (!m_image.isNull() && m_imageZoom > 0) {
        // The cached image, placed where its extent falls in the current view.
        const double scale = m_map.zoom() / m_imageZoom;
        const QPointF topLeft = m_map.mapToPixel({m_imageExtent.XMin, m_imageExtent.YMax});
        QRectF target(topLeft, QSizeF(m_image.width() * scale, m_image.height() * scale));
        if (m_pressed && m_mode == Mode::Drag)
            target.translate(m_dragTo - m_pressAt);
        painter.drawImage(target, m_image);
    }
    if (m_pressed && m_mode == Mode::Zoom) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(QColor(0, 0, 255, 30));
        painter.drawRect(QRect(m_pressAt, m_dragTo).normalized());
    }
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
    m_map.setViewportSize(size());
    scheduleDraw();
}

void GisViewerWnd::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    if (event->button() == Qt::LeftButton && m_mode != Mode::Select) {
        m_pressed = true;
        m_pressAt = m_dragTo = event->position().toPoint();
        if (m_mode == Mode::Drag)
            setCursor(Qt::ClosedHandCursor);
    }
    Q_EMIT mousePressed(event);
}

void GisViewerWnd::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed) {
        m_dragTo = event->position().toPoint();
        update();
    }
    Q_EMIT mouseMoved(event);
}

void GisViewerWnd::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        const QPoint end = event->position().toPoint();
        if (m_mode == Mode::Drag) {
            setCursor(Qt::OpenHandCursor);
            const QPoint moved = end - m_pressAt;
            if (!moved.isNull()) {
                const QPointF c = m_map.center();
                m_map.setCenter(QPointF(c.x() - moved.x() / m_map.zoom(), c.y() + moved.y() / m_map.zoom()));
            }
        } else if (m_mode == Mode::Zoom) {
            const QRect box = QRect(m_pressAt, end).normalized();
            if (box.width() > 3 && box.height() > 3) {
                const QPointF a = m_map.pixelToMap(box.topLeft());
                const QPointF b = m_map.pixelToMap(box.bottomRight());
                m_map.setVisibleExtent({std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())});
            } else {
                m_map.zoomBy(2.0, end);
            }
        }
        update();
    }
    Q_EMIT mouseReleased(event);
}

void GisViewerWnd::wheelEvent(QWheelEvent *event)
{
    Q_EMIT wheelTurned(event);
    if (m_wheelZoom && !event->isAccepted()) {
        const double factor = event->angleDelta().y() > 0 ? 1.2 : 0.8;
        m_map.zoomBy(factor, event->position());
    }
    event->accept();
}


std::optional<std::uint32_t> GisViewerWnd::locate(const GisLayerVector &layer, QPointF windowPoint, double tolerancePixels) const
{
    if (m_map.zoom() <= 0)
        return std::nullopt;
    return layer.locate(m_map.pixelToMap(windowPoint), tolerancePixels / m_map.zoom());
}

void GisViewerWnd::flash(const GisLayerVector &layer, std::uint32_t shape, int times, int milliseconds)
{
    if (shape >= layer.shapeCount())
        return;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const GisGeometryStore &g = layer.geometry();
    const GisGeometryStore::Shape &s = g.shape(shape);
    for (std::uint32_t k = 0; k < s.partCount; ++k) {
        QPolygonF pixels;
        for (const QPointF &p : g.part(shape, k))
            pixels << m_map.mapToPixel(p);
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
    m_flashTicks = 2 * times;
    m_flashOn = true;
    m_flashTimer.start(milliseconds);
    update();
}

double GisViewerWnd::print(QPainter &painter, const QRectF &target, const GisExtent &extent, double pixelsPerInch)
{
    const QSize size = target.size().toSize();
    GisRenderRequest request;
    request.extent = GisRenderer::fitExtent(extent, size);
    request.size = size;
    request.pixelsPerInch = pixelsPerInch;
    request.hooks = &m_hooks;
    painter.save();
    painter.translate(target.topLeft());
    GisRenderer::draw(painter, m_map, request);
    painter.restore();
    // One device pixel is 0.0254 / ppi metres on paper.
    return request.extent.width() > 0 ? (size.width() / request.extent.width()) * 0.0254 / pixelsPerInch : 0;
}

} // namespace gis
