#pragma once

// What part of a map a window (or an image) shows: the viewport's size in pixels, the map point
// at its centre and the zoom in pixels per map unit. One map may be shown by several viewports;
// the map itself knows nothing of them.

#include "engine/GisTypes.h"

#include <QObject>
#include <QPointF>
#include <QSize>

namespace gis {

class GisViewport : public QObject {
    Q_OBJECT
public:
    explicit GisViewport(QObject *parent = nullptr);

    QSize size() const { return m_size; }
    /// The size in pixels of the window (or image); the centre and zoom stay. Sizes below one
    /// pixel are ignored.
    void setSize(QSize size);
    /// The part of the map shown.
    GisExtent visibleExtent() const;
    /// Shows `extent` whole, centred; an extent of zero width or height is ignored.
    void setVisibleExtent(const GisExtent &extent);
    /// Screen pixels per map unit.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    /// Multiplies the zoom by `factor` about the pixel `pixel`, which keeps showing the same
    /// map point.
    void zoomBy(double factor, QPointF pixel);
    QPointF center() const { return m_center; }
    void setCenter(QPointF center);
    /// Shows `full` (a map's full extent) widened by the big-extent margin; nothing for an
    /// empty extent. A point or a line along one axis gets some room around it.
    void showWhole(GisExtent full);
    /// Percent of the full extent's size added on each side by showWhole() (default 5).
    double bigExtentMargin() const { return m_bigExtentMargin; }
    void setBigExtentMargin(double percent) { m_bigExtentMargin = percent; }
    /// Pixel to map point and back.
    QPointF pixelToMap(QPointF pixel) const;
    QPointF mapToPixel(QPointF point) const;
    /// Screen pixels per inch used for sizes in twips and for the scale (default 96).
    double pixelsPerInch() const { return m_ppi; }
    void setPixelsPerInch(double ppi) { m_ppi = ppi > 0 ? ppi : 96; }
    /// The map scale as a fraction (1:1000 is 0.001), map units taken as metres.
    double scale() const;

Q_SIGNALS:
    /// The visible extent or the zoom changed.
    void changed();

private:
    QSize m_size{800, 600};
    QPointF m_center{0, 0};
    double m_zoom = 1;
    double m_bigExtentMargin = 5;
    double m_ppi = 96;
};

} // namespace gis
