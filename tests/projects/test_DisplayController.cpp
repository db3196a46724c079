// The display controller's rules, without a window: categories, classifications, labels and
// the drawing hooks on a small map.
#include "DisplayScene.h"

#include "common/ErrorMessage.h"
#include "support/TestSupport.h"

using namespace gis;
using displaytest::DisplayScene;
using displaytest::addPoint;
using displaytest::addSquare;
using displaytest::kBackground;
using displaytest::kGrey;

namespace {


// Query text and look-ups ignore case but keep the spelling that was added first. The sort ignores
// case too: "field" comes before "O'Brien's" and "Yard", although a plain character sort would put
// the capitals first. An apostrophe inside a value is doubled, so O'Brien's becomes 'O''Brien''s'
// and cannot end the quoted text early.
TEST_F(DisplayScene, SelectionKeepsValuesSortedQuotedAndOnce)
{
    EXPECT_FALSE(controller->HasCategories());
    EXPECT_EQ(controller->SelectionQuery(), QString());
    EXPECT_TRUE(controller->AddCategory("Yard", "clLime"));
    EXPECT_TRUE(controller->AddCategory("O'Brien's", ""));
    EXPECT_TRUE(controller->AddCategory("field", "$000000FF"));
    EXPECT_FALSE(controller->AddCategory("FIELD", "clBlue")) << "a value already selected is refused";
    EXPECT_EQ(controller->SelectionQuery(), "LANDSCAPE In ('field','O''Brien''s','Yard')");

    // An empty colour text and a value that was never selected both give kNoColor, so
    // CategoryColor alone cannot tell them apart; IsSelectedValue has to be asked as well.
    // "$000000FF" is read as hexadecimal and gives 0x0000FF.
    const struct {
        const char *value;
        bool selected;
        quint32 colour;
    } cases[] = {
        {"Field", true, 0x0000FF},   // its first colour stays
        {"yard", true, 0x00FF00},
        {"O'Brien's", true, colortext::kNoColor},
        {"Pond", false, colortext::kNoColor},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(controller->IsSelectedValue(c.value), c.selected);
        EXPECT_EQ(controller->CategoryColor(c.value), c.colour);
    }

    // Clearing drops the category field along with the values.
    controller->ClearSelection();
    EXPECT_FALSE(controller->HasCategories());
    EXPECT_EQ(controller->CategoryField(), QString());
    EXPECT_FALSE(controller->IsSelectedValue("Yard"));
}

TEST_F(DisplayScene, ColourTextThatIsNoColourFailsNamingTheText)
{
    // AddCategory takes the colour as plain text and accepts it unread. The text is parsed only
    // when the categories are applied, so that is where the error appears.
    ASSERT_TRUE(controller->AddCategory("Field", "clNotAColour"));
    try {
        controller->ApplyCategories(true);
        FAIL() << "no error";
    } catch (const ProgramError &error) {
        EXPECT_TRUE(error.message().contains("clNotAColour")) << error.message().toStdString();
    }
    // ApplyCategories throws part way through its work, so the map's lock has to be released on
    // the error path as well as on the normal one.
    EXPECT_FALSE(session.map().isLocked()) << "the drawing lock is released";
}

TEST_F(DisplayScene, FindLayerByNameExactlyThenByFileNameInAnyCase)
{
    // The layer's name differs from its file name, so the last case can match only through the
    // path. It also shows that the layer's name is returned, not the file name that was matched.
    add("Trench outlines", {"Id"})->setPath("/data/spatialdata/Trenches.shp");

    // Only the last part of a reference counts in the file name comparison, with the backslash
    // taken as a separator: "sub\TRENCHES.SHP" is reduced to TRENCHES.SHP and matches
    // Trenches.shp, although the folders differ.
    const struct {
        const char *reference;
        std::optional<QString> found;
    } cases[] = {
        {"Features", QString("Features")},
        {"spatialdata\\allfinds.shp", QString("allfinds.shp")},
        {"features", std::nullopt}, // names compare exactly; no file is called so
        {"allsamples.shp", std::nullopt},
        {"sub\\TRENCHES.SHP", QString("Trench outlines")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reference);
        EXPECT_EQ(controller->FindLayer(c.reference), c.found);
    }

    // A session without layers answers nullopt as well; it is not an error.
    DatasetSession empty;
    EXPECT_EQ(empty.display().FindLayer("Features"), std::nullopt);
}

TEST_F(DisplayScene, SelectedCategoriesAreDrawnInTheirColoursAndTheRestLeftOut)
{
    // Nothing selected: every feature in the layer's colour.
    QImage image = draw();
    for (int x : {0, 200, 400})
        EXPECT_EQ(featureAt(image, x), QColor(0xC0, 0xC0, 0xC0)) << x;

    controller->AddCategory("Field", "clLime");
    controller->AddCategory("Yard", "");        // no colour: red cross hatch, black outline
    controller->AddCategory("Road", "clWhite"); // white shapes, red hatched legend entry
    controller->ApplyCategories(false);

    // Shape 1 is the yard, selected with an empty colour text. Colours hold red in the low byte,
    // so 0x0000FF is red here, which the pixel count further down confirms.
    const GisShapeOverride yard = features->shapeOverride(1);
    EXPECT_EQ(yard.areaColor, 0x0000FFu);
    EXPECT_EQ(yard.pattern, GisPattern::Cross);
    EXPECT_EQ(yard.outlineColor, 0u);
    // A selected shape with a colour of its own has its outline set to that colour too, not only
    // its area.
    EXPECT_EQ(features->shapeOverride(0).outlineColor, 0x00FF00u);
    EXPECT_EQ(features->shapeOverride(2).areaColor, kGrey) << "an unselected shape keeps its colours as its own";

    // Legend-only sections name the selection, on both entity layers.
    for (const GisLayerVector *layer : {features, entities}) {
        // The default section comes first with an empty caption, then the values in sorted order
        // rather than in the order added: Yard went in before Road but comes out last.
        EXPECT_EQ(captions(*layer), (QStringList{"", "Field", "Road", "Yard"})) << layer->name().toStdString();
        // All three category sections carry the same query, so the query does not tell them apart.
        // The colours on the map are held by the shape overrides checked above.
        EXPECT_EQ(queries(*layer).mid(1), QStringList(3, "Landscape = Anything"));
    }
    // Index 2 is Road, after the default section and Field. White would not show up in the legend,
    // so the entry gets a red cross hatch and a black outline, while the shape on the map stays
    // white, as the pixel at 600 shows.
    const GisSection &road = features->sections()[2];
    EXPECT_EQ(road.area.color, 0x0000FFu);
    EXPECT_EQ(road.area.pattern, GisPattern::Cross);
    EXPECT_EQ(road.area.outlineColor, 0u);
    EXPECT_TRUE(road.area.showLegend);
    EXPECT_TRUE(controller->HasCategorySections());

    image = draw();
    EXPECT_EQ(featureAt(image, 0), QColor(0, 255, 0));
    EXPECT_EQ(featureAt(image, 400), kBackground) << "an unselected landscape is not drawn";
    EXPECT_EQ(featureAt(image, 600), QColor(Qt::white));
    // The scan covers 90 by 90 pixels, 205 to 294 both ways, and so stays clear of the outline. A
    // solid red fill would leave almost nothing in the other count and an undrawn hatch nothing in
    // red, so both must pass 100.
    int red = 0, other = 0;
    for (int y = 300 - 95; y < 300 - 5; ++y) {
        for (int x = 205; x < 295; ++x)
            (image.pixelColor(x, y) == QColor(255, 0, 0) ? red : other) += 1;
    }
    EXPECT_GT(red, 100) << "hatched in red";
    EXPECT_GT(other, 100) << "hatched, not filled";

    // Reset: one default section captioned with the layer's name, shapes back to the layer's look.
    controller->ResetCategories(false);
    // Resetting forgets the selected values as well as the sections and the shape overrides. Flags
    // of 0 mean that shape 0, green a moment ago, no longer overrides anything.
    EXPECT_FALSE(controller->HasCategories());
    EXPECT_FALSE(controller->HasCategorySections());
    EXPECT_EQ(captions(*features), QStringList{"Features"});
    EXPECT_TRUE(features->sections().defaultSection().area.showLegend);
    EXPECT_EQ(features->shapeOverride(0).flags, 0);
    image = draw();
    for (int x : {0, 200, 400})
        EXPECT_EQ(featureAt(image, x), QColor(0xC0, 0xC0, 0xC0)) << x;
}

TEST_F(DisplayScene, ClassificationOfPointsFollowsTheLayerAndTheSelection)
{
    // A second point layer of the same finds under another name: no "Other Finds".
    GisLayerVector *other = add("otherfinds.shp", {"Material"});
    // "bone" and "Bone" differ only in case and end up in one class, captioned with the spelling
    // added first.
    for (const char *material : {"Flint", "", "bone", "Bone"})
        other->setAttribute(addPoint(*other, 5, 5), "Material", material);

    // The fixture's layer is named by a member pointer and the local one by an ordinary pointer; a
    // null member pointer makes the loop take otherLayer. Only allfinds.shp gets the caption
    // "Other Finds" for its empty values; the other layer leaves that caption blank.
    const struct {
        GisLayerVector *DisplayScene::*layer;
        GisLayerVector *otherLayer;
        QStringList captions;
    } cases[] = {
        {&DisplayScene::finds, nullptr, {"", "Other Finds", "Bone", "Flint", "Iron"}},
        {nullptr, other, {"", "", "bone", "Flint"}},
    };
    for (const auto &c : cases) {
        GisLayerVector &layer = c.layer ? *(this->*c.layer) : *c.otherLayer;
        SCOPED_TRACE(layer.name().toStdString());
        controller->ClassifyLayer(layer, "Material", false);
        EXPECT_EQ(captions(layer), c.captions);
        // Section 0 is the default one, so the class of empty values is at index 1. It gets a
        // small grey marker of 20, against 120 for the classes with a value.
        const GisSection &empty = layer.sections()[1];
        EXPECT_EQ(empty.query, "Material = ''");
        EXPECT_EQ(empty.marker.size, 20);
        EXPECT_EQ(empty.marker.color, 0x808080u);
        // Marker styles run 2, 3, 4, 1, ...; every class shows in the legend.
        const GisMarkerStyle cycle[] = {GisMarkerStyle::Cross, GisMarkerStyle::DiagCross, GisMarkerStyle::TriangleUp, GisMarkerStyle::Circle};
        // The loop starts after the default section, so class i takes cycle[i - 1]. The finds have
        // four classes and use up the table; a scene with more classes would need a longer one or
        // a wrapping index.
        for (int i = 1; i < layer.sections().count(); ++i) {
            EXPECT_EQ(layer.sections()[i].marker.style, cycle[i - 1]) << i;
            EXPECT_TRUE(layer.sections()[i].marker.showLegend);
            EXPECT_EQ(layer.sections()[i].marker.outlineColor, 0x010101u);
        }
        EXPECT_EQ(layer.sections()[2].marker.size, 120) << "a layer of one section gets markers of 120";
        EXPECT_EQ(controller->CurrentLayerName(), layer.name()) << "the classified layer becomes current";
    }
}

TEST_F(DisplayScene, VisibleSectionCaptionsOfTheCurrentLayer)
{
    controller->ClassifyLayer(*finds, "Material", false); // makes it current
    // Hiding a section must come after ClassifyLayer, which builds the sections. The hidden class
    // stays in the full list and is missing only from the visible one.
    finds->sections()[2].visible = false;                  // "Bone" filtered out
    QStringList all, visible;
    controller->VisibleSectionCaptions(all, visible);
    EXPECT_EQ(all, (QStringList{"", "Other Finds", "Bone", "Flint", "Iron"}));
    EXPECT_EQ(visible, (QStringList{"", "Other Finds", "Flint", "Iron"}));
    // The two lists are treated differently. The first is filled only when it arrives empty, while
    // the second is added to: its own "x" plus the four visible captions makes 5.
    QStringList kept{"given"}, more{"x"};
    controller->VisibleSectionCaptions(kept, more);
    EXPECT_EQ(kept, QStringList{"given"}) << "a list already filled is kept";
    EXPECT_EQ(more.size(), 5);
}

// With the limit on, classes are gathered only from finds in the selected landscapes. The bone
// find lies in the yard, which is not selected, so there is no "Bone" class.
TEST_F(DisplayScene, FindsLimitedToTheSelectedLandscapesHideTheOthers)
{
    controller->AddCategory("Field", "clLime");
    controller->AddCategory("Pond", "clAqua");
    fields.SetCurrentField("allfinds.shp", "Material");
    controller->ClassifyLayer(*finds, "Material", true);

    const QString prefix = "LANDSCAPE In ('Field','Pond')";
    EXPECT_EQ(captions(*finds), (QStringList{"", "Other Finds", "Flint", "Iron", ""}));
    // Each class query starts with the landscape condition, and a last section with that condition
    // negated takes the remaining finds. That section is at index 4, after the default, the empty
    // class, Flint and Iron.
    EXPECT_EQ(queries(*finds), (QStringList{"", prefix + " AND Material = ''", prefix + " AND Material = 'Flint'",
                                            prefix + " AND Material = 'Iron'", "Not " + prefix}));
    const GisSection &others = finds->sections()[4];
    // Pattern, size and outline are all switched off, so a find that falls into this section
    // leaves no mark on the map.
    EXPECT_EQ(others.marker.pattern, GisPattern::Transparent);
    EXPECT_EQ(others.marker.size, 0);
    EXPECT_EQ(others.marker.outlineStyle, GisPenStyle::Clear);
    EXPECT_EQ(finds->chooseSection(2), 4) << "the find in the yard is drawn with the invisible section";
    EXPECT_EQ(finds->chooseSection(0), 2);

    // A category click re-classifies the finds with the new landscape query.
    controller->AddCategory("Yard", "clRed");
    fields.SetCurrentField("allfinds.shp", "Material"); // current and previous now the same: recolour
    // The saved queries still name only Field and Pond although Yard is selected by now. They must
    // stay that way, because recolouring leaves the queries alone.
    const QStringList before = queries(*finds);
    controller->ApplyCategories(false);
    EXPECT_EQ(queries(*finds), before) << "the same field twice recolours the classes instead of rebuilding them";
}

TEST_F(DisplayScene, CategoryClickReclassifiesFindsWithTheNewLandscapes)
{
    // The field is set just once here, so the current and previous fields differ and
    // ApplyCategories rebuilds the classes. Only bone is found in the yard, which leaves the
    // default section, "Bone" and the invisible section for the other landscapes.
    fields.SetCurrentField("allfinds.shp", "Material");
    controller->AddCategory("Yard", "clRed");
    controller->ApplyCategories(false);
    EXPECT_EQ(captions(*finds), (QStringList{"", "Bone", ""}));
    EXPECT_EQ(controller->CurrentLayerName(), "allfinds.shp");
}

TEST_F(DisplayScene, UnexcavatedBaseMappingMovesAboveTheEntitiesAndClearingMovesItBack)
{
    GisMap &map = session.map();
    // A larger z order lies further down, so the base mapping starts beneath the features.
    ASSERT_GT(map.zOrder(baseMapping), map.zOrder(features));
    controller->ClassifyLayer(*baseMapping, "Phase", false);
    // "Unexcavated" takes the place straight after the default section, ahead of the phases in
    // alphabetical order.
    EXPECT_EQ(captions(*baseMapping), (QStringList{"", "Unexcavated", "Roman", "Saxon"}));
    EXPECT_TRUE(baseMapping->sections()[2].area.showLegend);
    EXPECT_EQ(baseMapping->sections()[2].area.outlineColor, 0u);
    EXPECT_LT(map.zOrder(baseMapping), map.zOrder(features));
    EXPECT_LT(map.zOrder(baseMapping), map.zOrder(entities));

    // ClearLegend finds the layer by its name, cuts it back to the default section and undoes the
    // move above both entity layers.
    controller->ClearLegend("Archaeological base mapping");
    EXPECT_EQ(baseMapping->sections().count(), 1);
    EXPECT_GT(map.zOrder(baseMapping), map.zOrder(features));
    EXPECT_GT(map.zOrder(baseMapping), map.zOrder(entities));
}

// The hook needs no map: it gets a section and the visible width and may change only the outline
// colour. Above 100 units 0x808080 becomes 0xD4D4D4, and at 100 or below it changes back, so
// exactly 100.0 counts as near. Other outline colours, such as black, pass through unchanged at
// either width.
TEST(DisplayHooks, BaseMappingOutlinesSwitchAtOneHundredMapUnits)
{
    const struct {
        double width;
        GisColor before, after;
    } cases[] = {
        {100.5, 0x808080, 0xD4D4D4}, {100.0, 0x808080, 0x808080}, {100.0, 0xD4D4D4, 0x808080},
        {5000, 0xD4D4D4, 0xD4D4D4},  {5000, 0x000000, 0x000000},  {10, 0x123456, 0x123456},
    };
    for (const auto &c : cases) {
        GisSection section;
        section.area.outlineColor = c.before;
        TDisplayController::BaseMappingLayerPaint(section, c.width);
        EXPECT_EQ(section.area.outlineColor, c.after) << c.width << " " << std::hex << c.before;
    }
}

TEST_F(DisplayScene, LabelsFollowTheSelection)
{
    // Builds a fresh paint request for each call, so an earlier answer cannot carry over, and
    // returns the draw flag as the hook left it.
    const auto label = [&](GisLayerVector &layer, std::uint32_t shape, bool base) {
        GisLabelPaint paint{layer, shape, "text", GisParamsLabel{}};
        base ? controller->BaseMappingLabelPaint(paint) : controller->EntityLabelPaint(paint);
        return paint.draw;
    };
    // Base mapping: shape 0 has Context_ID 0 and never gets a label.
    EXPECT_FALSE(label(*baseMapping, 0, true));
    // With nothing selected, labels are not limited by landscape.
    EXPECT_TRUE(label(*baseMapping, 1, true));
    EXPECT_TRUE(label(*features, 2, false));

    controller->AddCategory("Yard", "clRed");
    controller->ApplyCategories(true);
    // Once Yard is selected, shape 1 keeps its label in both layers and shape 2 loses it. Base
    // mapping shape 0 stays without one, since its Context_ID of 0 rules it out whatever the
    // selection.
    const struct {
        GisLayerVector *DisplayScene::*layer;
        std::uint32_t shape;
        bool base, drawn;
    } cases[] = {
        {&DisplayScene::baseMapping, 0, true, false}, {&DisplayScene::baseMapping, 1, true, true},
        {&DisplayScene::baseMapping, 2, true, false}, {&DisplayScene::features, 1, false, true},
        {&DisplayScene::features, 2, false, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(label(*(this->*c.layer), c.shape, c.base), c.drawn) << (this->*c.layer)->name().toStdString() << c.shape;
}


} // namespace
