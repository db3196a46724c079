// "Change Colours" on a classified layer: one shared colour becomes one new colour, each run
// of colours a new colour of its own, outlines follow the fill.
#include "legend/LegendHost.h"
#include "projects/uColourChanger.h"
#include "support/TestSupport.h"

#include <QAction>

#include <gtest/gtest.h>

using namespace gis;
using legendtest::LegendHost;

namespace {

// Colours are written 0x00BBGGRR, so red sits in the lowest byte.
constexpr GisColor kRed = 0x0000FF;
constexpr GisColor kBlue = 0xFF0000;
// Lies above 0xFFFFFF, so the real-colour check below would reject it.
constexpr GisColor kNone = 0x1FFFFFFF;

struct RecolourCase {
    const char *name;
    GisShapeType type;
    std::vector<GisColor> before; ///< each section's colour, section 0 first
    std::vector<int> groups;      ///< sections of one number share a new colour; empty: no change
};

// Returns a reference, so one choice of marker, line or area serves both to set the colours before
// the command and to read them after it. Whatever is neither a point nor an arc layer is judged by
// its area.
GisColor &judged(GisLayerVector &layer, GisSection &section)
{
    if (layer.isPointLayer())
        return section.marker.color;
    if (layer.defaultShapeType() == GisShapeType::Arc)
        return section.line.color;
    return section.area.color;
}

void PrintTo(const RecolourCase &c, std::ostream *os)
{
    *os << c.name;
}

class Recolour : public ::testing::TestWithParam<RecolourCase> {};

TEST_P(Recolour, ThroughChangeColours)
{
    const RecolourCase &c = GetParam();
    LegendHost host;
    GisLayerVector &layer = host.addLayer("classes", c.type, int(c.before.size()));
    for (int i = 0; i < layer.sections().count(); ++i) {
        GisSection &section = layer.sections()[i];
        judged(layer, section) = c.before[std::size_t(i)];
        section.marker.outlineColor = section.marker.color; // a marker outline in the marker's colour follows it
        // Differs from each fill used in the cases, so an outline equal to its fill afterwards
        // must have been written by the command.
        section.area.outlineColor = 0x010101;
    }
    host.session.setCurrentLayer("classes");
    // A disabled action ignores trigger(), which would look like a command that changes nothing.
    ASSERT_TRUE(host.actions.aColorChange->isEnabled());
    host.actions.aColorChange->trigger();

    std::vector<GisColor> after;
    for (int i = 0; i < layer.sections().count(); ++i)
        after.push_back(judged(layer, layer.sections()[i]));
    // Layers without a real colour must come back untouched; the checks further down would fail on
    // kNone.
    if (c.groups.empty()) {
        EXPECT_EQ(after, c.before);
        return;
    }
    std::map<int, GisColor> colourOf;
    for (std::size_t i = 0; i < after.size(); ++i) {
        // The first section of a group stores its colour and later ones are compared with it. With
        // groups {0, 0, 1, 2}, section 1 is held against section 0, while section 3 starts a group
        // of its own although it was red like section 0.
        const auto [known, inserted] = colourOf.emplace(c.groups[i], after[i]);
        EXPECT_EQ(known->second, after[i]) << "section " << i << " shares its run's colour";
        EXPECT_LE(after[i], 0xFFFFFFu) << "a real colour";
        const GisSection &section = layer.sections()[int(i)];
        EXPECT_EQ(section.marker.outlineColor, section.marker.color) << "section " << i;
        if (c.type == GisShapeType::Polygon) {
            EXPECT_EQ(section.area.outlineColor, section.area.color) << "the outline equals the fill, section " << i;
        }
        if (c.type == GisShapeType::Arc) {
            EXPECT_EQ(section.line.outlineColor, section.line.color) << "section " << i;
        }
    }
    std::set<GisColor> distinct;
    for (const auto &entry : colourOf)
        distinct.insert(entry.second);
    // Two runs given the same colour would collapse in the set: three groups would then leave 2
    // distinct colours against 3 entries.
    EXPECT_EQ(distinct.size(), colourOf.size()) << "every run has a colour of its own";
    EXPECT_NE(after, c.before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Recolour,
    ::testing::Values(RecolourCase{"AllBlue", GisShapeType::Polygon, {kBlue, kBlue, kBlue, kBlue}, {0, 0, 0, 0}},
                      RecolourCase{"RedRedBlueRedAreas", GisShapeType::Polygon, {kRed, kRed, kBlue, kRed}, {0, 0, 1, 2}},
                      RecolourCase{"RedRedBlueRedMarkers", GisShapeType::Point, {kRed, kRed, kBlue, kRed}, {0, 0, 1, 2}},
                      RecolourCase{"AllDifferentLines", GisShapeType::Arc, {kRed, kBlue, 0x00FF00}, {0, 1, 2}},
                      RecolourCase{"NoColourAnywhere", GisShapeType::Polygon, {kNone, kNone, kNone}, {}}),
    [](const ::testing::TestParamInfo<RecolourCase> &param) { return std::string(param.param.name); });

TEST(Recolour, ALayerOfOneSectionKeepsItsColour)
{
    LegendHost host;
    GisLayerVector &layer = host.addLayer("single", GisShapeType::Polygon, 1);
    layer.sections().defaultSection().area.color = kBlue;
    // Called on the controller directly, so the outcome does not depend on whether the command is
    // enabled for such a layer.
    host.display->controller().ChangeColours(layer);
    EXPECT_EQ(layer.sections().defaultSection().area.color, kBlue);
}

} // namespace
