#pragma once

// Draws a map's layers into any paint device: a window, an image or a printer. Rasters are
// read from GDAL at the resolution the view needs; vector shapes are drawn with the section
// the drawing rule picks, their own overrides and the paint hooks; labels come last, placed so
// that none overlaps another.

#include "engine/GisPaintHooks.h"
#include "engine/GisTypes.h"

#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QPainter;

namespace gis {

class GisMap;
class GisLayer;

struct GisRenderRequest {
    GisExtent extent;         ///< the part of the map to draw
    QSize size;               ///< the painter's target in device pixels, showing `extent` whole
    double pixelsPerInch = 96; ///< resolution for sizes given in twips and points
    double scale = 0;         ///< the map scale to test section ranges with (0: from the view)
    const GisPaintHookTable *hooks = nullptr;
    bool labels = true;
    /// Large layers may be drawn in two halves on two threads (into an image only).
    bool parallel = true;
    /// Which layers: all, those below the overlays at the top of the drawing order, or only
    /// those overlays (see GisMap::overlayStart()).
    enum class Layers { All, BelowOverlays, Overlays } layers = Layers::All;
    /// Asked now and then; true stops the draw.
    std::function<bool()> cancelled;
    /// Told how far the draw has come: `done` of `total` layers.
    std::function<void(int done, int total)> progress;
};

struct GisRenderResult {
    bool cancelled = false;
    QStringList errors;       ///< one message per layer that could not be drawn
    /// The places the drawn labels took from the label allocator (device pixels).
    std::vector<QRectF> labelBoxes;
};

class GisRenderer {
public:
    /// Draws every active layer of `map`, bottom to top, then the labels.
    static GisRenderResult draw(QPainter &painter, const GisMap &map, const GisRenderRequest &request);

    /// The extent that `size` pixels show around the centre of `extent` at the same scale in
    /// both directions (the wider of the two fits).
    static GisExtent fitExtent(const GisExtent &extent, QSize size);
};

} // namespace gis
