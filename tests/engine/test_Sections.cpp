/*
 * Checks which section of a vector layer draws each shape, how sections are copied and filled from
 * configuration keys, and how settings made on one shape stand apart from them. The drawing tests
 * build the same four points, change queries, ranges, scope or shape state, and compare the result
 * of drawSections(). That result holds one number per shape: the index of the section that draws
 * it, or -1 when the shape is not drawn. Each test has its own layer or list, while the steps
 * inside a test build on one another.
 */
#include "common/IniDocument.h"
#include "engine/GisLayerVector.h"

#include <gtest/gtest.h>

using namespace gis;

namespace {

/// Points 0..3 with landscapes Fen, Island, Marsh, Fen.
std::unique_ptr<GisLayerVector> makeLayerPtr()
{
    auto owned = std::make_unique<GisLayerVector>();
    GisLayerVector &layer = *owned;
    layer.setName("Features");
    layer.addField({"LANDSCAPE", GisFieldType::String, 20, 0});
    const char *values[] = {"Fen", "Island", "Marsh", "Fen"};
    for (int i = 0; i < 4; ++i) {
        // The points lie on the x axis at 0, 10, 20 and 30, so the extent and locate() checks can
        // tell them apart by x alone.
        const auto s = layer.createShape(GisShapeType::Point);
        layer.addPoint(s, QPointF(10 * i, 0));
        layer.setAttribute(s, "LANDSCAPE", values[i]);
    }
    return owned;
}

// Widens the 16-bit section numbers to int so that expectations can be plain int vectors. Called
// without arguments, drawSections() ignores zoom and scale ranges, so only queries, visibility,
// scope and shape state count here.
std::vector<int> drawn(const GisLayerVector &layer)
{
    const auto &d = layer.drawSections();
    return std::vector<int>(d.begin(), d.end());
}

} // namespace

// A new list already holds section 0, and add() makes its copy current, so current() means a
// different section before and after that call.
TEST(Sections, ClearAndAddWorkOnCopiesOfSectionZero)
{
    GisSectionList list;
    EXPECT_EQ(list.count(), 1);
    list.current().area.color = 0x123456;
    GisSection &added = list.add();
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.currentIndex(), 1);
    EXPECT_EQ(added.area.color, 0x123456u);
    // Writes to section 1. Section 0 keeping 0x123456 shows that the two share no data.
    list.current().area.color = 0xFF;
    EXPECT_EQ(list[0].area.color, 0x123456u);
    list.clear();
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.currentIndex(), 0);
    EXPECT_EQ(list[0].marker.size, 100); // the engine's default marker size
}

// The matching section with the highest index takes a shape, and section 0 takes what is left.
// Visibility is applied after that choice, so hiding a section does not hand its shapes to a lower
// one.
TEST(Sections, HighestMatchingSectionDrawsElseSectionZeroOnlyWhenVisible)
{
    auto owned = makeLayerPtr();
    GisLayerVector &layer = *owned;
    GisSectionList &s = layer.sections();
    s.add().query = "LANDSCAPE = 'Fen'";
    s.add().query = "LANDSCAPE In ('Fen','Island')";
    s.add().query = "Landscape = Anything"; // legend only
    // Fen matches sections 1 and 2 and takes 2, Island matches only 2, and Marsh falls to section
    // 0. Section 3 matches no shape, so its higher index changes nothing.
    EXPECT_EQ(drawn(layer), (std::vector<int>{2, 2, 0, 2}));
    EXPECT_EQ(layer.chooseSection(0), 2);

    // The highest match is used even when it is invisible: the shape is then not drawn.
    s[2].visible = false;
    EXPECT_EQ(drawn(layer), (std::vector<int>{-1, -1, 0, -1}));
    s[0].visible = false;
    EXPECT_EQ(drawn(layer), (std::vector<int>{-1, -1, -1, -1}));
    s[0].visible = s[2].visible = true;

    // A changed query is picked up on the next draw.
    s[1].query = "LANDSCAPE = 'Marsh'";
    EXPECT_EQ(drawn(layer), (std::vector<int>{2, 2, 1, 2}));

    // A query that cannot be parsed selects nothing; the layer still draws.
    s[2].query = "LANDSCAPE In ('Fen'";
    // Section 1 now asks for Marsh and section 2 matches nothing, so Fen and Island fall back to
    // section 0.
    EXPECT_EQ(drawn(layer), (std::vector<int>{0, 0, 1, 0}));
}

// Range is tested before the choice, unlike visibility: a section out of range lets a lower match
// take the shape. The arguments of drawSections() are zoom, then scale.
TEST(Sections, SectionsOutOfTheirZoomOrScaleRangeArePassedOver)
{
    auto owned = makeLayerPtr();
    GisLayerVector &layer = *owned;
    GisSection &fen = layer.sections().add();
    fen.query = "LANDSCAPE = 'Fen'";
    fen.minZoom = 10; // only when zoomed in
    GisSection &all = layer.sections().add();
    all.query = "LANDSCAPE <> 'Marsh'";
    all.maxScale = 0.001; // only at 1:1000 and smaller scales
    using V = std::vector<std::int16_t>;
    EXPECT_EQ(layer.drawSections(20, 0.0005), (V{2, 2, 0, 2}));
    // Scale 0.01 is above section 2's limit of 0.001. Fen goes to section 1, because zoom 20
    // reaches its minimum of 10, and Island goes to section 0.
    EXPECT_EQ(layer.drawSections(20, 0.01), (V{1, 0, 0, 1}));
    EXPECT_EQ(layer.drawSections(5, 0.01), (V{0, 0, 0, 0}));
    layer.sections()[0].maxZoom = 4; // section 0 out of range: shapes no section takes are not drawn
    EXPECT_EQ(layer.drawSections(5, 0.01), (V{-1, -1, -1, -1}));
    // Section 2 is back in range and takes Fen and Island; Marsh has only section 0, whose maximum
    // zoom of 4 is below 5.
    EXPECT_EQ(layer.drawSections(5, 0.0005), (V{2, 2, -1, 2}));
    EXPECT_EQ(layer.drawSections(), (V{2, 2, 0, 2})); // every section counted
}

TEST(Sections, ScopeHiddenShapesAndDeletedShapesAreNotDrawn)
{
    auto owned = makeLayerPtr();
    GisLayerVector &layer = *owned;
    layer.setScope("LANDSCAPE <> 'Marsh'");
    EXPECT_EQ(drawn(layer), (std::vector<int>{0, 0, -1, 0}));
    layer.setShapeHidden(1, true);
    EXPECT_EQ(drawn(layer), (std::vector<int>{0, -1, -1, 0}));
    layer.setShapeHidden(1, false);
    // Deleting leaves a gap: the result still has four entries, and the other shapes keep their
    // indexes.
    layer.deleteShape(3);
    EXPECT_EQ(drawn(layer), (std::vector<int>{0, 0, -1, -1}));
    layer.setScope({});
    layer.setScopeExtent({-1, -1, 5, 5});
    EXPECT_EQ(drawn(layer), (std::vector<int>{0, -1, -1, -1}));
    // Only deletion lowers this count; shapes outside the scope extent are still live.
    EXPECT_EQ(layer.liveShapeCount(), 3u);
    // Locate finds only drawn shapes.
    EXPECT_EQ(layer.locate(QPointF(9, 0), 2), std::nullopt);
    layer.setScopeExtent(GisExtent::empty());
    // Point 1 at x = 10 is 1 unit away, within the tolerance of 2. An empty extent lifts the limit
    // that kept it from being found above.
    EXPECT_EQ(layer.locate(QPointF(9, 0), 2), 1u);
    EXPECT_EQ(layer.locate(QPointF(29, 0), 2), std::nullopt); // deleted
}

// The flags tell which values a shape sets for itself, so a value of 0 can be a real setting.
// Without a flag the shape follows its section.
TEST(Sections, ShapeOverridesStayWithTheShape)
{
    auto owned = makeLayerPtr();
    GisLayerVector &layer = *owned;
    EXPECT_EQ(layer.shapeOverride(0).flags, 0);
    layer.setShapeAreaColor(1, 0x0000FF);
    layer.setShapePattern(1, GisPattern::Cross);
    // Colour 0 is black, yet it must raise the OutlineColor flag like any other colour.
    layer.setShapeOutlineColor(1, 0);
    const GisShapeOverride o = layer.shapeOverride(1);
    EXPECT_EQ(o.areaColor, 0x0000FFu);
    EXPECT_EQ(o.pattern, GisPattern::Cross);
    EXPECT_EQ(o.flags, GisShapeOverride::AreaColor | GisShapeOverride::Pattern | GisShapeOverride::OutlineColor);
    EXPECT_EQ(layer.shapeOverride(0).flags, 0);
    // Sections may change; the override does not.
    layer.sections().clear();
    layer.sections().add().area.color = 0x00FF00;
    EXPECT_EQ(layer.shapeOverride(1).areaColor, 0x0000FFu);

    layer.sections().defaultSection().label.field = "LANDSCAPE";
    EXPECT_EQ(layer.shapeLabelField(2), "LANDSCAPE");
    // An empty field name is an override too: it blanks the label field for this shape instead of
    // falling back to LANDSCAPE.
    layer.setShapeLabelField(2, {});
    EXPECT_EQ(layer.shapeLabelField(2), "");
    ASSERT_NE(layer.ownSection(2), nullptr);
    layer.clearShapeOverrides(2);
    layer.clearShapeOverrides(1);
    EXPECT_EQ(layer.ownSection(2), nullptr);
    EXPECT_EQ(layer.shapeOverride(1).flags, 0);
}

TEST(Sections, KeysAreTypedRangesNormalisedAndTheRestKept)
{
    const IniDocument ini(QByteArray("[TatukGIS Layer]\n"
                                     "MinZoom=10\nMaxZoom=2\nMinScale=-0.5\nMaxScale=1e31\n"
                                     "Area.Color=0:128:255\nArea.Pattern=BDIAGONAL\nArea.OutlineWidth=-2\n"
                                     "Label.Position=UPLEFT:FLOW\nLabel.Font.Style=BOLD:UNDERLINE\nLabel.Bitmap=pic.bmp\n"
                                     "Chart.Style=PIE\nRender.Zones=4\nMarker.SizeEx=Size\n"),
                          IniDocument::RepeatedSections::Joined);
    GisLayerVector layer;
    layer.readConfig(ini);
    const GisSection &s = layer.sections()[0];
    // The zoom limits 10 and 2 arrive in the wrong order and are swapped, which is why zoom 5 is
    // in range below and 11 is not.
    EXPECT_EQ(s.minZoom, 2);
    EXPECT_EQ(s.maxZoom, 10);
    EXPECT_EQ(s.minScale, -0.5);
    EXPECT_EQ(s.maxScale, kMaxRange);
    EXPECT_TRUE(s.inRange(5, 0.001));
    EXPECT_FALSE(s.inRange(11, 0.001));
    EXPECT_EQ(s.area.color, 16744448u);
    EXPECT_EQ(s.area.pattern, GisPattern::BDiagonal);
    EXPECT_EQ(s.area.outlineWidth, -2);
    EXPECT_EQ(s.label.position, std::uint32_t(UpLeft | Flow));
    EXPECT_EQ(s.label.fontStyle, std::uint32_t(Bold | Underline));
    // Keys without a typed member are kept as text and found regardless of case.
    EXPECT_EQ(s.extraValue("chart.style"), "PIE");
    EXPECT_EQ(s.extraValue("Render.Zones"), "4");
    EXPECT_EQ(s.extraValue("Marker.SizeEx"), "Size");

    // A minimum below its maximum in absolute value stays; the written keys read back the same.
    GisSection round;
    // Writing the section out and applying each key to a fresh one must lose nothing, including
    // the keys kept as text.
    for (const auto &[key, value] : s.keys())
        EXPECT_TRUE(round.applyKey(key, value)) << key.toStdString();
    EXPECT_EQ(round.area, s.area);
    EXPECT_EQ(round.label, s.label);
    EXPECT_EQ(round.extra, s.extra);

    GisSection other;
    other.label.field = "Feature";
    other.label.fontSize = 14;
    other.area.color = 1;
    // Copying the label also brings along the kept Label.Bitmap text, but leaves the area colour
    // at 1.
    other.copyLabelFrom(s);
    EXPECT_EQ(other.label, s.label);
    EXPECT_EQ(other.extraValue("Label.Bitmap"), "pic.bmp");
    EXPECT_EQ(other.area.color, 1u);
}
