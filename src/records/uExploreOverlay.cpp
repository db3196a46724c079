/*
 * Builds the map layers that show a find query and swaps them on the map. The two make functions
 * are static and work only on their arguments, so they can run away from the interface thread;
 * redraw() later takes the finished layers from the explorer and puts them in place of the earlier
 * ones. The explorer's result generation tells redraw() whether a result has been handled already,
 * so repeated signals for one result cost nothing.
 */
#include "records/uExploreOverlay.h"

#include "engine/GisLayerVector.h"
#include "explore/FindIndex.h"
#include "engine/GisMap.h"
#include "projects/DatasetSession.h"
#include "projects/FixedLayerNames.h"
#include "records/uFindExplorer.h"

#include <QHash>

#include <cmath>

const std::array<TExploreOverlay::Shade, 4> &TExploreOverlay::shades()
{
    // Must stay in rising order of the fewest finds, as shadeOf() searches from the end.
    static const std::array<Shade, 4> list = {{
        {1, 0xA0EDFF, "1 find"},
        {2, 0x4CB2FE, "2 to 4 finds"},
        {5, 0x203BF0, "5 to 9 finds"},
        {10, 0x260080, "10 finds or more"},
    }};
    return list;
}

const TExploreOverlay::Shade &TExploreOverlay::shadeOf(std::uint32_t count)
{
    // The last shade whose lower bound is reached wins: 7 finds fail the bound of 10 and take the
    // shade from 5. A count of 0 falls through to the first shade.
    const auto &list = shades();
    for (std::size_t i = list.size(); i-- > 0;) {
        if (count >= list[i].from)
            return list[i];
    }
    return list.front();
}

const QString &TExploreOverlay::layerName()
{
    static const QString name = QStringLiteral("Explored finds");
    return name;
}

TExploreOverlay::TExploreOverlay(DatasetSession &session, TFindExplorer &explorer, QObject *parent)
    : QObject(parent), m_session(session), m_explorer(explorer)
{
    // On the next turn of the event loop: the interface takes the result in small pieces.
    connect(&explorer, &TFindExplorer::resultChanged, this, &TExploreOverlay::redraw, Qt::QueuedConnection);
}

std::unique_ptr<gis::GisLayerVector> TExploreOverlay::makeLayer(const gis::GisLayerVector &base,
                                                                const std::vector<std::pair<std::int32_t, std::uint32_t>> &counts,
                                                                const std::function<void()> &stop)
{
    // Returns null when the base has no Context_ID field or nothing was counted; redraw() then
    // places no layer.
    const int id = base.attributes().fieldIndex(QStringLiteral("Context_ID"));
    if (id < 0 || counts.empty())
        return nullptr;
    // A hash, because each shape of the base is looked up in it once.
    QHash<std::int32_t, std::uint32_t> held;
    held.reserve(qsizetype(counts.size()));
    for (const auto &[intervention, count] : counts)
        held.insert(intervention, count);

    auto layer = std::make_unique<gis::GisLayerVector>(QString(), layerName());
    layer->setEpsg(kBritishNationalGrid);
    layer->copyFieldStructure(base);
    gis::GisSectionList &sections = layer->sections();
    sections.defaultSection().area.pattern = gis::GisPattern::Solid;
    sections.defaultSection().area.showLegend = false;
    // Legend-only sections say what the shades mean; the shapes carry their own colour.
    for (const Shade &shade : shades()) {
        gis::GisSection section;
        section.query = QStringLiteral("Landscape = Anything");
        section.legend = tr(shade.caption);
        section.area.pattern = gis::GisPattern::Solid;
        section.area.color = shade.color;
        section.area.showLegend = true;
        sections.append(std::move(section));
    }
    const auto &table = base.attributes();
    for (std::uint32_t s = 0; s < base.shapeCount(); ++s) {
        // Called at the first shape and then every 16384. Its return value is void, so it can end
        // the loop only by throwing; the half-made layer is then freed by its unique_ptr.
        if ((s & 0x3FFF) == 0 && stop)
            stop();
        if (base.isDeleted(s))
            continue;
        // The number may be stored as a numeric or as a text field. Text that is no number becomes
        // 0.
        const auto number = std::int32_t(table.isNumeric(id) ? std::lround(table.number(s, id)) : table.text(s, id).toInt());
        const auto found = held.constFind(number);
        if (found == held.constEnd())
            continue;
        // Several shapes with the same number are each copied and get the shade of the
        // intervention's whole count.
        const std::uint32_t copy = layer->addShapeCopy(base, s);
        layer->setShapeAreaColor(copy, shadeOf(*found).color);
        layer->setShapePattern(copy, gis::GisPattern::Solid);
    }
    layer->setOverlay(true);
    return layer;
}

const QString &TExploreOverlay::pointLayerName()
{
    static const QString name = QStringLiteral("Explored find points");
    return name;
}

std::unique_ptr<gis::GisLayerVector> TExploreOverlay::makePointLayer(const explore::FindIndex &index,
                                                                     const std::vector<std::uint32_t> &rows,
                                                                     const std::function<void()> &stop)
{
    auto layer = std::make_unique<gis::GisLayerVector>(QString(), pointLayerName());
    layer->setEpsg(kBritishNationalGrid);
    gis::GisParamsMarker &marker = layer->sections().defaultSection().marker;
    marker.style = gis::GisMarkerStyle::Circle;
    marker.size = 60;
    marker.color = 0x2020C0;
    marker.outlineColor = 0xFFFFFF;
    marker.showLegend = true;
    layer->sections().defaultSection().legend = tr("Finds of the query");
    std::size_t done = 0;
    for (std::uint32_t row : rows) {
        // Rows without coordinates count too, so the interval between calls does not depend on how
        // many points are made.
        if ((++done & 0x3FFF) == 0 && stop)
            stop();
        if (!index.hasCoordinates(row))
            continue;
        layer->appendShape(gis::GisShapeType::Point, {{QPointF(index.x(row), index.y(row))}});
    }
    layer->setOverlay(true);
    return layer;
}

void TExploreOverlay::redraw()
{
    if (m_drawn == m_explorer.resultGeneration())
        return;
    // Noted before anything can return, so a result that draws nothing is also done with.
    m_drawn = m_explorer.resultGeneration();
    gis::GisMap &map = m_session.map();
    const gis::GisMapLock locked(map);
    for (const QString &name : {layerName(), pointLayerName()}) {
        if (map.find(name))
            map.remove(name);
    }
    m_shapes = 0;
    // Both layers are taken out of the explorer even when the checks below drop them, so neither
    // is left there for a later redraw.
    std::unique_ptr<gis::GisLayerVector> points = m_explorer.takePointLayer();
    // Made on the recount's thread: placed here, above every layer, while the base mapping is there.
    std::unique_ptr<gis::GisLayerVector> layer = m_explorer.takeOverlayLayer();
    if (!layer || m_explorer.query().isEmpty() || !map.find(layernames::BaseMapping))
        return;
    m_shapes = int(layer->liveShapeCount());
    map.add(std::move(layer));
    // Added after the interventions, which puts the points above them.
    if (points && points->liveShapeCount() > 0)
        map.add(std::move(points));
}
