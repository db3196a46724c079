#pragma once

// The explore query on the map: the interventions holding the query's finds, copied from
// "Archaeological base mapping" onto an overlay layer "Explored finds" at the top of the map,
// each shaded by how many of the finds it holds. An overlay draws apart from the other layers,
// so a new query draws nothing else again. The layer goes when the query narrows nothing or
// the dataset closes. Asked to, the finds with coordinates are drawn as points on another
// overlay above it.

#include "engine/GisTypes.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace gis {
class GisLayerVector;
}
namespace explore {
class FindIndex;
}

class DatasetSession;
class TFindExplorer;

class TExploreOverlay : public QObject {
    Q_OBJECT
public:
    /// A shade: the fewest finds it stands for, its colour (0x00BBGGRR) and its legend caption.
    struct Shade {
        std::uint32_t from;
        gis::GisColor color;
        const char *caption;
    };
    static const std::array<Shade, 4> &shades();
    /// The shade of an intervention holding `count` finds.
    static const Shade &shadeOf(std::uint32_t count);
    static const QString &layerName();

    /// The overlay layer of interventions holding `counts` (intervention, finds), their shapes
    /// copied from `base` (a snapshot of the base mapping). Reads only what it is given, so it
    /// runs on the recount's thread; `stop` as for explore::runQuery().
    static std::unique_ptr<gis::GisLayerVector> makeLayer(const gis::GisLayerVector &base,
                                                          const std::vector<std::pair<std::int32_t, std::uint32_t>> &counts,
                                                          const std::function<void()> &stop = {});

    /// The points of the finds with coordinates among `rows` of `index`, on an overlay layer
    /// "Explored find points" (any thread).
    static std::unique_ptr<gis::GisLayerVector> makePointLayer(const explore::FindIndex &index,
                                                               const std::vector<std::uint32_t> &rows,
                                                               const std::function<void()> &stop = {});
    static const QString &pointLayerName();

    TExploreOverlay(DatasetSession &session, TFindExplorer &explorer, QObject *parent = nullptr);

    /// The interventions shaded now.
    int shapeCount() const { return m_shapes; }

private:
    void redraw();

    DatasetSession &m_session;
    TFindExplorer &m_explorer;
    int m_shapes = 0;
    std::uint64_t m_drawn = 0; ///< the explorer's result generation drawn
};
