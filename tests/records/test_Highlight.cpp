// The map highlight: locating records on the sample dataset's map, marking interventions,
// clearing.
#include "RecordsFixture.h"

#include "engine/GisLegendModel.h"
#include "engine/GisMap.h"

#include <set>

using recordstest::SampleSession;

namespace {

/// The shape of `layer` whose `field` is `value`.
std::uint32_t shapeOf(gis::GisLayerVector &layer, const QString &field, int value)
{
    // The layer's whole extent is searched, so the attribute alone decides: "Feature" with 7 gives
    // the query "Feature In (7)".
    const auto shapes = layer.findShapes(layer.extent(), QStringLiteral("%1 In (%2)").arg(field).arg(value));
    // None and several both count as a broken premise. The exception fails the running test, which
    // an ASSERT cannot do from a function that returns a value.
    if (shapes.size() != 1)
        throw std::runtime_error("not one shape");
    return shapes.front();
}

// The checks do not stop at the first failure, so every edge that moved is reported.
void expectSameView(const gis::GisExtent &a, const gis::GisExtent &b)
{
    EXPECT_DOUBLE_EQ(a.XMin, b.XMin);
    EXPECT_DOUBLE_EQ(a.YMin, b.YMin);
    EXPECT_DOUBLE_EQ(a.XMax, b.XMax);
    EXPECT_DOUBLE_EQ(a.YMax, b.YMax);
}

} // namespace

TEST_F(SampleSession, NumbersBelowOneTouchNothing)
{
    const gis::GisExtent before = viewport.visibleExtent();
    int changes = 0;
    QObject::connect(&session.map(), &gis::GisMap::changed, [&changes]() { ++changes; });
    // 0 is the largest number that must be refused, -5 stands for the negatives.
    for (int n : {0, -5}) {
        EXPECT_FALSE(module.LocateFeature(n));
        EXPECT_FALSE(module.LocateIntervention(n));
        EXPECT_FALSE(module.LocateSGDeposit(n));
        module.MarkIntervention(n);
        module.MarkSectionInterventions(n);
    }
    EXPECT_EQ(highlight(), nullptr);
    // Compared before the HighlightShapes calls below, so it covers the five calls taking a
    // number.
    EXPECT_EQ(changes, 0);
    expectSameView(viewport.visibleExtent(), before);
    // Each call has one bad argument only: first an empty query on a real layer, then a valid
    // query on an unknown layer.
    EXPECT_FALSE(module.HighlightShapes("", "Features", true));
    EXPECT_FALSE(module.HighlightShapes("Feature In (1)", "No such layer", true));
    EXPECT_EQ(highlight(), nullptr);
}

TEST_F(SampleSession, LocatingAFeatureHighlightsItOnTopAndZoomsToTwiceItsExtent)
{
    const int feature = 7;
    const gis::GisExtent shape = layer("Features").shapeExtent(shapeOf(layer("Features"), "Feature", feature));
    gis::GisLegendModel legend;
    // The legend is attached before the highlight exists, so finding its row below shows that the
    // model follows layers added later.
    legend.setMap(&session.map());
    ASSERT_TRUE(module.LocateFeature(feature));

    gis::GisLayerVector *h = highlight();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(session.map().position(h), session.map().layerCount() - 1) << "above every layer";
    EXPECT_EQ(h->epsg(), 27700);
    const QModelIndex row = legend.indexOf(h);
    ASSERT_TRUE(row.isValid()) << "the layer legend lists it";
    EXPECT_EQ(legend.data(row).toString(), "Highlighted");
    const gis::GisParamsArea &area = h->sections().defaultSection().area;
    EXPECT_EQ(area.color, gis::GisColor(255));
    EXPECT_EQ(area.outlineColor, gis::GisColor(0x6B3CC4));
    EXPECT_EQ(area.pattern, gis::GisPattern::Solid);
    EXPECT_TRUE(area.showLegend);
    ASSERT_EQ(h->liveShapeCount(), 1u);
    // The copied shape carries the same two colours itself as the layer's default section, so both
    // places must be changed together.
    const gis::GisShapeOverride own = h->shapeOverride(0);
    EXPECT_EQ(own.areaColor, gis::GisColor(255));
    EXPECT_EQ(own.outlineColor, gis::GisColor(0x6B3CC4));
    EXPECT_EQ(h->shapeExtent(0), shape);

    // Twice the shape's width and height, centred on it (the window's shape widens one of them).
    const gis::GisExtent view = viewport.visibleExtent();
    EXPECT_NEAR(view.center().x(), shape.center().x(), 1e-6);
    EXPECT_NEAR(view.center().y(), shape.center().y(), 1e-6);
    EXPECT_GE(view.width(), 2 * shape.width() - 1e-6);
    EXPECT_GE(view.height(), 2 * shape.height() - 1e-6);
    // One direction fits exactly. A shape of 10 by 20 in a square window gives a view of 40 by 40:
    // the height is exactly twice, the width more.
    EXPECT_TRUE(std::abs(view.width() - 2 * shape.width()) < 1e-6 || std::abs(view.height() - 2 * shape.height()) < 1e-6);
}

TEST_F(SampleSession, LocatesAccumulateAndMarkingReplaces)
{
    // Relies on the sample holding at least one intervention.
    const sample::Context &intervention = *std::find_if(site().contexts.begin(), site().contexts.end(),
                                                        [](const auto &c) { return c.isIntervention(); });
    ASSERT_TRUE(module.LocateFeature(1));
    ASSERT_TRUE(module.LocateIntervention(intervention.number));
    EXPECT_EQ(highlighted(), 2);
    ASSERT_TRUE(module.LocateFeature(2));
    EXPECT_EQ(highlighted(), 3);

    // Taken after the locates, which move the view, so that it shows whether marking leaves the
    // view alone.
    const gis::GisExtent before = viewport.visibleExtent();
    module.MarkIntervention(intervention.number);
    EXPECT_EQ(highlighted(), 1) << "only the marked intervention";
    expectSameView(viewport.visibleExtent(), before);

    const sample::Image &section = site().sections.front();
    module.MarkSectionInterventions(section.number);
    // A section may list an intervention twice, but it is highlighted once: 4, 4, 9 would count as
    // 2.
    EXPECT_EQ(highlighted(), int(std::set<int>(section.interventions.begin(), section.interventions.end()).size()));
    expectSameView(viewport.visibleExtent(), before);

    module.ClearHighlight();
    EXPECT_EQ(highlight(), nullptr);
    module.ClearHighlight(); // nothing to clear
    EXPECT_EQ(highlight(), nullptr);
}

TEST_F(SampleSession, AGroupIsLocatedThroughTheInterventionsItsContextsFill)
{
    // In a group whose number equals its feature's, a lookup that confused the two would go
    // unnoticed.
    const sample::StratGroup &group = *std::find_if(site().groups.begin(), site().groups.end(),
                                                    [](const auto &g) { return g.number != g.feature; });
    // Several contexts can fill the same intervention, so the set counts it once.
    std::set<int> interventions;
    for (const auto &c : site().contexts)
        if (c.sgNumber == group.number)
            interventions.insert(c.fillOf);
    ASSERT_TRUE(module.LocateSGDeposit(group.number));
    EXPECT_EQ(highlighted(), int(interventions.size()));
    EXPECT_FALSE(module.ADOSGInterventions.isOpen());
    EXPECT_FALSE(module.LocateSGDeposit(99999999)) << "a group without contexts";
    // The failed lookup leaves the earlier highlight as it was.
    EXPECT_EQ(highlighted(), int(interventions.size()));
}

TEST_F(SampleSession, AFeatureWithoutShapeIsNotFoundAndTheViewStays)
{
    const int feature = 5;
    {
        // The lock has a block of its own so that it is released before the feature is located.
        const gis::GisMapLock locked(session.map());
        layer("Features").deleteShape(shapeOf(layer("Features"), "Feature", feature));
    }
    const gis::GisExtent before = viewport.visibleExtent();
    EXPECT_FALSE(module.LocateFeature(feature));
    expectSameView(viewport.visibleExtent(), before);
    EXPECT_EQ(highlighted(), 0);
}
