#pragma once

// The paint hooks the program installs on layers: called exactly where the renderer is about
// to draw a shape, a label or a whole layer, each able to change what is drawn or skip it.
//
// Hooks run on whichever thread draws, and the halves of a large layer are drawn on two threads
// at once: a hook reads the shape, the layer and state of its own that is changed only while the
// map's drawing is locked (GisMapLock), and writes only into what it is given.

#include "engine/GisParams.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <unordered_map>

class QPainter;

namespace gis {

class GisLayer;
class GisLayerVector;

/// One shape about to be drawn. The hook may change `section` (a copy, with the shape's own
/// overrides already applied) or set `draw` to false.
struct GisShapePaint {
    const GisLayerVector &layer;
    std::uint32_t shape;
    GisSection section;
    bool draw = true;
    /// Width of the part of the map being drawn, in map units.
    double viewWidth = 0;
};

/// One label about to be placed. The hook may change the text or the look, or skip it.
struct GisLabelPaint {
    const GisLayerVector &layer;
    std::uint32_t shape;
    QString text;
    GisParamsLabel label;
    bool draw = true;
};

/// A layer about to be drawn. The hook may draw on `painter` itself and set `draw` to false
/// to leave the layer out, or change the layer's settings before it is drawn.
struct GisLayerPaint {
    const GisLayer &layer;
    QPainter &painter;
    bool draw = true;
};

struct GisPaintHooks {
    std::function<void(GisShapePaint &)> shape;
    std::function<void(GisLabelPaint &)> label;
    std::function<void(GisLayerPaint &)> layer;
};

/// The hooks installed, by layer. Change it only while the map's drawing is locked.
class GisPaintHookTable {
public:
    void install(const GisLayer *layer, GisPaintHooks hooks) { m_hooks[layer] = std::move(hooks); }
    void remove(const GisLayer *layer) { m_hooks.erase(layer); }
    void clear() { m_hooks.clear(); }
    /// The hooks of `layer`, or null when it has none.
    const GisPaintHooks *find(const GisLayer *layer) const
    {
        const auto found = m_hooks.find(layer);
        return found == m_hooks.end() ? nullptr : &found->second;
    }

private:
    std::unordered_map<const GisLayer *, GisPaintHooks> m_hooks;
};

} // namespace gis
