/*
 * Keeps a centre, a zoom and a pixel size, and derives the visible extent and both conversions
 * between pixels and map points from them. Map y grows upwards and pixel y downwards, so y changes
 * sign on the way. A refused size, extent, zoom or factor leaves the state alone and emits
 * nothing; an accepted one ends in changed(). showWhole() stores nothing itself but goes through
 * setVisibleExtent().
 */
#include "engine/GisViewport.h"

#include <algorithm>
#include <cmath>

namespace gis {

GisViewport::GisViewport(QObject *parent) : QObject(parent) {}

void GisViewport::setSize(QSize size)
{
    if (size.width() < 1 || size.height() < 1 || size == m_size)
        return;
    m_size = size;
    Q_EMIT changed();
}

GisExtent GisViewport::visibleExtent() const
{
    const double hw = m_size.width() / m_zoom / 2;
    const double hh = m_size.height() / m_zoom / 2;
    return {m_center.x() - hw, m_center.y() - hh, m_center.x() + hw, m_center.y() + hh};
}

void GisViewport::setVisibleExtent(const GisExtent &e)
{
    if (e.isEmpty() || e.width() <= 0 || e.height() <= 0 || !std::isfinite(e.width()) || !std::isfinite(e.height()))
        return;
    m_center = e.center();
    // The smaller ratio lets both sides fit: 400 x 100 units in 800 x 600 pixels gives min(2, 6) =
    // 2, so 400 x 300 units show.
    m_zoom = std::min(m_size.width() / e.width(), m_size.height() / e.height());
    Q_EMIT changed();
}

void GisViewport::setZoom(double zoom)
{
    // Written as !(zoom > 0) so that NaN is refused too.
    if (!(zoom > 0) || !std::isfinite(zoom))
        return;
    m_zoom = zoom;
    Q_EMIT changed();
}

void GisViewport::zoomBy(double factor, QPointF pixel)
{
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    // Must be read before the zoom changes. At 800 x 600, centre (0, 0), zoom 1, doubling at pixel
    // (600, 300) keeps map x 200 there by moving the centre to x = 100.
    const QPointF anchor = pixelToMap(pixel);
    m_zoom *= factor;
    // Keep `anchor` under `pixel`.
    const QPointF offset = pixel - QPointF(m_size.width() / 2.0, m_size.height() / 2.0);
    m_center = QPointF(anchor.x() - offset.x() / m_zoom, anchor.y() + offset.y() / m_zoom);
    Q_EMIT changed();
}

void GisViewport::setCenter(QPointF center)
{
    m_center = center;
    Q_EMIT changed();
}

void GisViewport::showWhole(GisExtent e)
{
    if (e.isEmpty())
        return;
    if (e.width() <= 0 || e.height() <= 0) {
        const double d = std::max({e.width(), e.height(), 1.0}) / 2;
        e = {e.XMin - (e.width() > 0 ? 0 : d), e.YMin - (e.height() > 0 ? 0 : d),
             e.XMax + (e.width() > 0 ? 0 : d), e.YMax + (e.height() > 0 ? 0 : d)};
    }
    const double mx = e.width() * m_bigExtentMargin / 100;
    const double my = e.height() * m_bigExtentMargin / 100;
    setVisibleExtent({e.XMin - mx, e.YMin - my, e.XMax + mx, e.YMax + my});
}

QPointF GisViewport::pixelToMap(QPointF pixel) const
{
    return {m_center.x() + (pixel.x() - m_size.width() / 2.0) / m_zoom,
            m_center.y() - (pixel.y() - m_size.height() / 2.0) / m_zoom};
}

QPointF GisViewport::mapToPixel(QPointF point) const
{
    return {(point.x() - m_center.x()) * m_zoom + m_size.width() / 2.0,
            (m_center.y() - point.y()) * m_zoom + m_size.height() / 2.0};
}

double GisViewport::scale() const
{
    // One screen pixel is 0.0254 / ppi metres on screen and 1 / zoom metres on the ground.
    return m_zoom * 0.0254 / m_ppi;
}

} // namespace gis
