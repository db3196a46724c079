// The legend filter windows, used as a user uses them: the landscape filter (ticks, the seek
// box, swatches, the selection it leaves), the category filter of a classified layer (its OK
// rules, marker sizes, Remove Legend) and the display properties of a layer of one section.
#include "legend/LegendHost.h"
#include "legend/uLegendFilterLandscapes.h"
#include "legend/ufrmDisplayProperties.h"
#include "legend/ufrmLegendFilter.h"
#include "categories/uTreeFileReader.h"
#include "sampledata/LegendTreeWriter.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace gis;
using legendtest::LegendHost;

namespace {

// -- the landscape filter on its own -----------------------------------------------------------

/// A landscape filter over the keys, each with a colour text (empty: no colour).
struct LandscapeWindow {
    // Owns the colours that the window knows only by pointer. Separate allocations keep the
    // addresses fixed while the vector grows, and being declared before the window means they are
    // destroyed after it.
    std::vector<std::unique_ptr<TColorString>> colours;
    std::unique_ptr<TLegendFilterLandscapes> window;

    LandscapeWindow(const QList<std::pair<QString, QString>> &keys, const QStringList &ticked)
    {
        std::vector<TCategoryColour> all;
        for (const auto &[key, colour] : keys) {
            colours.push_back(std::make_unique<TColorString>(colour));
            all.emplace_back(key, colours.back().get());
        }
        window = std::make_unique<TLegendFilterLandscapes>(nullptr, ticked, all, [](const QString &) { return std::nullopt; });
        window->show();
        // Key presses, clicks and the grabbed picture need a window that is really on screen, so
        // the constructor waits for it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    QTreeWidget &tree() { return *window->tree(); }
    // Reads the check marks from the rows themselves, as a check on the window's own
    // TickedCategories and TickedCount.
    QStringList ticked()
    {
        QStringList keys;
        for (int row = 0; row < tree().topLevelItemCount(); ++row) {
            if (tree().topLevelItem(row)->checkState(TLegendFilterLandscapes::kVisibleColumn) == Qt::Checked)
                keys << tree().topLevelItem(row)->text(TLegendFilterLandscapes::kCategoryColumn);
        }
        return keys;
    }
};

// The keys are out of order and mix their case on purpose: "fen" occurs in three of them in three
// spellings, and one key has no colour.
const QList<std::pair<QString, QString>> kLandscapes = {
    {"Moor", "clRed"}, {"fen", ""}, {"Fen Edge", "clLime"}, {"Carr", "clAqua"}, {"Upper FEN", "clBlue"}};

// One use of the seek box: the text typed, the ticks before, the button pressed and the ticks
// after it.
struct SeekCase {
    const char *name;
    QString seek;
    QStringList ticked;
    bool show;            ///< the Show button, else the Hide button
    QString buttonText;
    QStringList expected; ///< ticked afterwards, in row order
};

// Lets GoogleTest name the case in its messages instead of dumping the bytes of the struct.
void PrintTo(const SeekCase &c, std::ostream *os)
{
    *os << c.name;
}

class LandscapeSeek : public ::testing::TestWithParam<SeekCase> {};

TEST_P(LandscapeSeek, TheButtonsActOnTheRowsHoldingTheSeekTextInAnyCase)
{
    const SeekCase &c = GetParam();
    LandscapeWindow w(kLandscapes, c.ticked);
    // Typing comes before the button is read, because the text in the box changes the caption from
    // "All" to "Text" and limits the button to matching rows.
    QTest::keyClicks(w.window->seekBox(), c.seek);
    QPushButton *button = c.show ? w.window->showButton() : w.window->hideButton();
    EXPECT_EQ(button->text(), c.buttonText);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(w.ticked(), c.expected);
    EXPECT_EQ(w.window->TickedCount(), c.expected.size());
    EXPECT_TRUE(w.window->okButton()->isEnabled()) << "OK is always enabled in the landscape filter";
}

// Row order of the tree: sorted without regard to case, with "fen" before the longer "Fen Edge".
const QStringList kAll = {"Carr", "fen", "Fen Edge", "Moor", "Upper FEN"};

// "fEN" hits three of the five rows and leaves "Carr" and "Moor" ticked. "oO" hits only "Moor",
// and the tick that "Carr" already had stays, so the buttons do not touch rows without the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, LandscapeSeek,
    ::testing::Values(SeekCase{"HideTextMixedCase", "fEN", kAll, false, "Hide Text", {"Carr", "Moor"}},
                      SeekCase{"ShowTextMixedCase", "oO", {"Carr"}, true, "Show Text", {"Carr", "Moor"}},
                      SeekCase{"HideAll", "", kAll, false, "Hide All", {}},
                      SeekCase{"ShowAll", "", {"fen"}, true, "Show All", kAll}),
    [](const ::testing::TestParamInfo<SeekCase> &param) { return std::string(param.param.name); });

TEST(LandscapeFilter, RowsAreSortedTickedByClickAndASwatchWithoutColourIsRedCrossHatched)
{
    LandscapeWindow w(kLandscapes, {"MOOR"});
    QTreeWidget &tree = w.tree();
    EXPECT_EQ(w.ticked(), QStringList{"Moor"}) << "ticked keys match in any case";
    EXPECT_EQ(w.window->windowTitle(), "Filter the landscape legend");
    EXPECT_FALSE(w.window->markerSizeBox()->isVisible());
    EXPECT_EQ(tree.topLevelItem(0)->toolTip(TLegendFilterLandscapes::kCategoryColumn), "Legend category: Carr");

    // Row 0 is "Carr", which starts without a tick; the click adds it to "Moor".
    legendtest::clickTick(tree, tree.model()->index(0, TLegendFilterLandscapes::kVisibleColumn));
    EXPECT_EQ(w.window->TickedCategories(), QStringList({"Carr", "Moor"}));

    // The swatches as drawn: "fen" (no colour) red lines on white, "Fen Edge" lime all over.
    const QImage image = tree.viewport()->grab().toImage();
    // Collects the distinct colours inside the swatch of a row. The cell is shrunk by 5 pixels
    // left and right and 4 above and below, to stay clear of its border.
    const auto colours = [&](int row) {
        const QRect cell = tree.visualRect(tree.model()->index(row, TLegendFilterLandscapes::kColourColumn)).adjusted(5, 4, -5, -4);
        std::set<QRgb> seen;
        // The grabbed image can have more pixels than the viewport has units, so positions are
        // scaled by the ratio of the sizes. The mask removes the alpha byte, leaving 0xRRGGBB.
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                seen.insert(image.pixel(image.width() * x / tree.viewport()->width(), image.height() * y / tree.viewport()->height()) & 0xFFFFFF);
        return seen;
    };
    // These values are QRgb with red in the high byte, so red is 0xFF0000 here and not 0x0000FF as
    // in a GisColor. Comparing whole sets also rules out blended shades.
    EXPECT_EQ(colours(1), (std::set<QRgb>{0xFF0000, 0xFFFFFF})) << "red hatching on white";
    EXPECT_EQ(colours(2), std::set<QRgb>{0x00FF00});
}

// -- the landscape filter through the command ----------------------------------------------------

/// A host whose map holds "Features" with one square per landscape and whose tree lists the
/// landscapes below "Landscapes".
struct LandscapeHost : ::testing::Test {
    LegendHost host;
    GisLayerVector *features = nullptr;

    // The same names go into the shapes' LANDSCAPE attribute and into the tree, since the filter
    // takes its rows and colours from the tree and the display takes its shapes from the layer.
    void SetUp() override
    {
        features = &host.addLayer("Features", GisShapeType::Polygon);
        features->addField({"LANDSCAPE", GisFieldType::String, 20, 0});
        int x = 0;
        sample::TreeNode top;
        top.record.caption = "Landscapes";
        for (const auto &[key, colour] : kLandscapes) {
            const std::uint32_t s = features->createShape(GisShapeType::Polygon);
            for (const QPointF &p : {QPointF(x, 0), QPointF(x, 10), QPointF(x + 10, 10), QPointF(x, 0)})
                features->addPoint(s, p);
            features->setAttribute(s, "LANDSCAPE", key);
            // Keeps the shapes apart, each being 10 units wide.
            x += 20;
            sample::TreeNode node;
            node.record = {key, "", "", colour, "LANDSCAPE", key, ""};
            top.children.push_back(node);
        }
        // The tree is loaded between BeginChange and EndChange, so the model is told of the change
        // as a whole.
        host.model.BeginChange();
        ASSERT_TRUE(treefile::LoadFromBytes(sample::legendTreeBytes({top}), host.session.categoryTree()).ok);
        host.model.EndChange();
        host.session.setCurrentLayer("Features");
    }
    // Runs the command with `act` as the user. The handler must be set up before the trigger,
    // because the command opens a modal window and does not return until it closes.
    void filter(const std::function<void(TLegendFilterLandscapes &)> &act)
    {
        legendtest::whenModal([&](QWidget &modal) {
            auto *window = qobject_cast<TLegendFilterLandscapes *>(&modal);
            ASSERT_NE(window, nullptr);
            act(*window);
            // A window left open by `act` would keep the command waiting for good, so it is closed
            // here and the test marked as failed.
            if (window->isVisible()) {
                ADD_FAILURE() << "the window is still open";
                window->reject();
            }
        });
        host.actions.aLegendFilter->trigger();
    }
    // The captions of the layer's sections show what the command applied, since they name the
    // landscapes on display.
    QStringList sectionCaptions() const
    {
        QStringList captions;
        for (const GisSection &section : features->sections())
            captions << section.legend;
        return captions;
    }
};

// Both halves use one host, because the second window must take its ticks from the selection that
// the first one applied.
TEST_F(LandscapeHost, OKShowsTheTickedLandscapesAndUntickingAllResetsTheDisplay)
{
    filter([](TLegendFilterLandscapes &w) {
        QTest::keyClicks(w.seekBox(), "fen");
        QTest::mouseClick(w.showButton(), Qt::LeftButton);
        QTest::keyClick(&w, Qt::Key_Return);
    });
    EXPECT_EQ(sectionCaptions(), QStringList({"Features", "fen", "Fen Edge", "Upper FEN"}));
    EXPECT_TRUE(host.actions.aReset->isEnabled());

    filter([](TLegendFilterLandscapes &w) {
        EXPECT_EQ(w.TickedCategories(), QStringList({"fen", "Fen Edge", "Upper FEN"})) << "the shown landscapes start ticked";
        // The seek box is empty in this new window, so the button unticks all rows. OK with no
        // ticks then acts as a reset: one section named after the layer, and the Reset action
        // disabled.
        QTest::mouseClick(w.hideButton(), Qt::LeftButton);
        EXPECT_TRUE(w.okButton()->isEnabled());
        // Enter is OK, also on the button just used.
        w.hideButton()->setFocus();
        QTest::keyClick(w.hideButton(), Qt::Key_Return);
    });
    EXPECT_EQ(sectionCaptions(), QStringList{"Features"});
    EXPECT_FALSE(host.actions.aReset->isEnabled());
}

// A colour changed in the window must stay there until OK; Esc has to leave both the tree's
// records and the layer as they were.
TEST_F(LandscapeHost, CancelKeepsTheTreesColoursAndTheDisplay)
{
    // The colour that the host answers with when the window asks for one, in place of a real
    // colour dialog.
    host.colourAnswer = QColor(0, 0, 255);
    filter([](TLegendFilterLandscapes &w) {
        QTreeWidget &tree = *w.tree();
        // Row 3 is "Moor" in sorted order, and clicking its name makes it the row that the colour
        // command works on.
        legendtest::clickCell(tree, tree.model()->index(3, TLegendFilterLandscapes::kCategoryColumn));
        w.changeColoursAction()->trigger(); // the pop-up menu's command
        QTest::mouseClick(w.showButton(), Qt::LeftButton);
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    // Records the colour each request started from. One entry, red, shows that the command asked
    // once and offered the present colour of "Moor".
    EXPECT_EQ(host.colourInitials, QList<QColor>{QColor(255, 0, 0)});
    EXPECT_EQ(host.session.categoryTree().FindCaption("Moor")->Record->ColorText, "clRed");
    // The section still has its first, empty caption. An applied filter, even with nothing ticked,
    // would have captioned it "Features".
    EXPECT_EQ(sectionCaptions(), QStringList{""}) << "nothing applied";
}

// -- the category filter ---------------------------------------------------------------------------

/// Runs the legend filter command on `layer` and `act` in the category filter it opens.
void categoryFilter(LegendHost &host, const QString &layer, const std::function<void(TfrmLegendFilter &)> &act)
{
    host.session.setCurrentLayer(layer);
    // Without this flag a command that opened no window would pass, because the checks inside
    // `act` would simply not run.
    bool seen = false;
    legendtest::whenModal([&](QWidget &modal) {
        auto *window = qobject_cast<TfrmLegendFilter *>(&modal);
        ASSERT_NE(window, nullptr);
        seen = true;
        act(*window);
        // Closes a window that `act` left open, so that the command can return.
        if (window->isVisible())
            window->reject();
    });
    host.actions.aLegendFilter->trigger();
    EXPECT_TRUE(seen);
}

// The list leaves out the default section, so row 0 is section 1 and row 2 is section 3.
QModelIndex item(TfrmLegendFilter &w, int row)
{
    return w.list()->model()->index(row, 0);
}

TEST(CategoryFilter, OKFollowsTheTicksAndUntickedAreasStayAsOutlines)
{
    LegendHost host;
    GisLayerVector &layer = host.addLayer("classes", GisShapeType::Polygon, 4);
    layer.sections()[3].area.showLegend = true;
    // Gives each section a marker colour of its own, 0x00AA01 to 0x00AA03, because hidden areas
    // are outlined in their marker colour and a mix-up between sections would show.
    for (int i = 1; i < 4; ++i)
        layer.sections()[i].marker.color = 0x00AA00 + GisColor(i);
    categoryFilter(host, "classes", [](TfrmLegendFilter &w) {
        EXPECT_TRUE(w.okButton()->isEnabled()) << "OK starts enabled";
        EXPECT_FALSE(w.markerSizeBox()->isEnabled());
        EXPECT_TRUE(w.removeLegendButton()->isEnabled());
        // Walks OK through its rule: it is enabled while at least one row is ticked. Ticking and
        // unticking row 1 by hand must switch it just as the buttons do.
        QTest::mouseClick(w.unselectButton(), Qt::LeftButton);
        EXPECT_FALSE(w.okButton()->isEnabled());
        QTest::keyClick(&w, Qt::Key_Return);
        EXPECT_TRUE(w.isVisible()) << "Enter does nothing while OK is disabled";
        legendtest::clickTick(*w.list(), item(w, 1));
        EXPECT_TRUE(w.okButton()->isEnabled());
        legendtest::clickTick(*w.list(), item(w, 1));
        EXPECT_FALSE(w.okButton()->isEnabled());

        // With text in the box, both buttons act on the matching row alone. The others were
        // unticked before, so removing this one tick disables OK again.
        QTest::keyClicks(w.seekBox(), "S 1");
        EXPECT_EQ(w.selectButton()->text(), "Select Text");
        QTest::mouseClick(w.selectButton(), Qt::LeftButton);
        EXPECT_TRUE(w.okButton()->isEnabled());
        QTest::mouseClick(w.unselectButton(), Qt::LeftButton); // "Unselect Text"
        EXPECT_FALSE(w.okButton()->isEnabled());
        // Ticks section 3, the one expected to be shown below. Enter is then sent to a button that
        // is not OK, and must still accept the window instead of pressing that button.
        legendtest::clickTick(*w.list(), item(w, 2));
        QTest::keyClick(w.unselectButton(), Qt::Key_Return);
    });
    const GisSection &shown = layer.sections()[3];
    EXPECT_TRUE(shown.area.showLegend);
    EXPECT_EQ(shown.area.pattern, GisPattern::Solid);
    EXPECT_EQ(shown.area.outlineColor, 0u);
    // Hidden areas do not vanish: they lose their fill and legend entry but keep an outline, so
    // the shapes stay visible on the map.
    for (int i : {1, 2}) {
        const GisSection &hidden = layer.sections()[i];
        EXPECT_FALSE(hidden.area.showLegend) << i;
        EXPECT_EQ(hidden.area.pattern, GisPattern::Transparent) << i;
        EXPECT_EQ(hidden.area.outlineColor, hidden.marker.color) << "drawn as outlines, section " << i;
    }
}

TEST(CategoryFilter, LargestDoublesTheMarkersOfAConfiguredPointLayerEachTime)
{
    LegendHost host;
    GisLayerVector &layer = host.addLayer("finds", GisShapeType::Point, 3);
    layer.setUseConfig(true);
    layer.sections()[1].marker.size = 100;
    layer.sections()[2].marker.size = 35;
    // The factor applies to the present size each time the window is used: 100 becomes 200 and
    // then 400, 35 becomes 70 and then 140.
    for (int time = 0; time < 2; ++time) {
        categoryFilter(host, "finds", [](TfrmLegendFilter &w) {
            EXPECT_TRUE(w.markerSizeBox()->isEnabled());
            EXPECT_FALSE(w.removeLegendButton()->isEnabled());
            // The box starts at "Normal" in the second round too, so the last choice is not
            // remembered and an untouched box does not scale again.
            EXPECT_EQ(w.markerSizeBox()->currentText(), "Normal");
            w.markerSizeBox()->setFocus();
            // Home picks the first entry of the box. Enter is then sent to the box itself and must
            // still work as OK.
            QTest::keyClick(w.markerSizeBox(), Qt::Key_Home);
            EXPECT_EQ(w.markerSizeBox()->currentText(), "Largest");
            QTest::keyClick(w.markerSizeBox(), Qt::Key_Return);
        });
    }
    EXPECT_EQ(layer.sections()[1].marker.size, 400);
    EXPECT_EQ(layer.sections()[2].marker.size, 140);
    EXPECT_TRUE(layer.sections()[2].visible);
}

TEST(CategoryFilter, RemoveLegendLeavesTheDefaultSectionAloneAndAppliesNothingElse)
{
    LegendHost host;
    GisLayerVector &layer = host.addLayer("classes", GisShapeType::Polygon, 3);
    layer.sections().defaultSection().area.color = 0x123456;
    categoryFilter(host, "classes", [](TfrmLegendFilter &w) {
        // Unticks everything first. If the window applied its ticks as well, the area pattern
        // would turn transparent and the last check would fail.
        QTest::mouseClick(w.unselectButton(), Qt::LeftButton);
        QTest::mouseClick(w.removeLegendButton(), Qt::LeftButton);
        // The window closes as rejected although the legend is gone, because the button does its
        // work at once and does not go through OK.
        EXPECT_EQ(w.result(), QDialog::Rejected);
    });
    EXPECT_EQ(layer.sections().count(), 1);
    EXPECT_EQ(layer.sections().defaultSection().area.color, 0x123456u);
    EXPECT_TRUE(layer.sections().defaultSection().area.pattern == GisPattern::Solid);
}

// -- display properties ----------------------------------------------------------------------------

struct PanelCase {
    const char *name;
    GisShapeType type;
    bool transparent;
    std::vector<bool> enabled; ///< Polygons, Lines, Points, Labels, the size box
};

void PrintTo(const PanelCase &c, std::ostream *os)
{
    *os << c.name;
}

class DisplayPanels : public ::testing::TestWithParam<PanelCase> {};

// Works only on a layer of one section, for which the same action changes its text and opens the
// properties window instead of the filter. The text is checked after the layer is made current,
// since it follows that choice.
void displayProperties(LegendHost &host, const QString &layer, const std::function<void(TfrmDisplayProperties &)> &act)
{
    host.session.setCurrentLayer(layer);
    EXPECT_EQ(host.actions.aLegendFilter->text(), "Display Properties...");
    bool seen = false;
    legendtest::whenModal([&](QWidget &modal) {
        auto *window = qobject_cast<TfrmDisplayProperties *>(&modal);
        ASSERT_NE(window, nullptr);
        seen = true;
        act(*window);
        if (window->isVisible())
            window->reject();
    });
    host.actions.aLegendFilter->trigger();
    EXPECT_TRUE(seen);
}

// The panels follow the layer's shape type. The enabled states are gathered in one list, so that a
// failure shows all five together.
TEST_P(DisplayPanels, OnlyThePanelsOfTheLayersShapesAreEnabled)
{
    const PanelCase &c = GetParam();
    LegendHost host;
    GisLayerVector &layer = host.addLayer("one", c.type);
    GisSection &section = layer.sections().defaultSection();
    // Four different colours, so a panel that reads the wrong part of the section is noticed.
    section.area.color = 0x0000FF;
    section.area.outlineColor = 0x00FF00;
    section.line.color = 0xFF0000;
    section.marker.color = 0xFFFF00;
    section.marker.size = 120;
    if (c.transparent)
        section.area.pattern = GisPattern::Transparent;
    displayProperties(host, "one", [&](TfrmDisplayProperties &w) {
        // The last entry is true only if both the size box and its up-down buttons are enabled.
        const std::vector<bool> enabled = {w.PolygonPanel()->isEnabled(), w.LinePanel()->isEnabled(), w.PointPanel()->isEnabled(),
                                           w.LabelsPanel()->isEnabled(), w.PointSizeBox()->isEnabled() && w.PointSizeUpDown()->isEnabled()};
        EXPECT_EQ(enabled, c.enabled);
        // A disabled polygon panel shows the window's background instead of the section's colour;
        // the test of OK below depends on the same idea.
        if (!w.PolygonPanel()->isEnabled()) {
            EXPECT_EQ(w.PolygonPanel()->Colour(), w.BackgroundColour());
        }
        if (c.type == GisShapeType::Polygon) {
            EXPECT_EQ(w.LinePanel()->Colour(), 0x00FF00u) << "Lines shows the outline colour";
        }
        if (c.type == GisShapeType::Point) {
            EXPECT_EQ(w.PointSizeBox()->text(), "120");
        }
    });
}

// A transparent fill switches off Polygons but leaves Lines, which edits the outline. A layer of
// unknown shape type might hold anything, so all panels are enabled.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayPanels,
    ::testing::Values(PanelCase{"Points", GisShapeType::Point, false, {false, false, true, false, true}},
                      PanelCase{"MultiPoints", GisShapeType::MultiPoint, false, {false, false, true, false, true}},
                      PanelCase{"Lines", GisShapeType::Arc, false, {false, true, false, false, false}},
                      PanelCase{"Polygons", GisShapeType::Polygon, false, {true, true, false, false, false}},
                      PanelCase{"TransparentPolygons", GisShapeType::Polygon, true, {false, true, false, false, false}},
                      PanelCase{"UnknownShapes", GisShapeType::Unknown, false, {true, true, true, true, true}}),
    [](const ::testing::TestParamInfo<PanelCase> &param) { return std::string(param.param.name); });

TEST(DisplayProperties, TheSizeBoxStepsToItsLimitAndALetterIsRefused)
{
    LegendHost host;
    GisLayerVector &layer = host.addLayer("points", GisShapeType::Point);
    layer.sections().defaultSection().marker.size = 120;
    displayProperties(host, "points", [&](TfrmDisplayProperties &w) {
        // Each click adds 10, so 120 reaches 200 after eight clicks, and the last two must have no
        // effect.
        for (int i = 0; i < 10; ++i)
            QTest::mouseClick(w.PointSizeUpDown()->upButton(), Qt::LeftButton);
        EXPECT_EQ(w.PointSizeBox()->text(), "200");
        QTest::mouseClick(w.PointSizeUpDown()->downButton(), Qt::LeftButton);
        EXPECT_EQ(w.PointSizeBox()->text(), "190");
        EXPECT_TRUE(host.messages.isEmpty());
        w.PointSizeBox()->setFocus();
        // A letter is reported by a message but not removed, so the box can hold text that is no
        // number; Esc must still close the window.
        QTest::keyClick(w.PointSizeBox(), Qt::Key_X);
        EXPECT_EQ(host.messages, QStringList{"The value that you eneter must be a number"});
        EXPECT_EQ(w.PointSizeBox()->text(), "190x") << "the text stays as typed";
        QTest::keyClick(w.PointSizeBox(), Qt::Key_Escape);
    });
    EXPECT_EQ(layer.sections().defaultSection().marker.size, 120) << "Esc cancels";
}

TEST(DisplayProperties, OKWritesEveryPanelAndCancelNothing)
{
    LegendHost host;
    GisLayerVector &layer = host.addLayer("areas", GisShapeType::Polygon);
    GisSection &section = layer.sections().defaultSection();
    section.marker.size = 120;
    section.label.color = 0x0000FF;
    // A copy, while `section` refers to the layer's own data, so the two can be compared after
    // each run.
    const GisSection before = section;
    host.colourAnswer = QColor(0, 255, 0);
    displayProperties(host, "areas", [](TfrmDisplayProperties &w) {
        QTest::mouseClick(w.PointPanel(), Qt::LeftButton); // disabled: no dialog
        QTest::mouseClick(w.PolygonPanel(), Qt::LeftButton);
        QTest::mouseClick(w.CancelButton(), Qt::LeftButton);
    });
    // Two panels were clicked but only one colour was asked for, so the disabled one did nothing.
    // The green chosen for Polygons must be gone after Cancel.
    EXPECT_EQ(host.colourInitials.size(), 1);
    EXPECT_TRUE(section.area == before.area && section.marker == before.marker && section.label == before.label);

    quint32 background = 0;
    displayProperties(host, "areas", [&](TfrmDisplayProperties &w) {
        // Kept for the checks after the window has closed, since the colour comes from the window
        // and is not a fixed value.
        background = w.BackgroundColour();
        QTest::mouseClick(w.PolygonPanel(), Qt::LeftButton);
        QTest::keyClick(&w, Qt::Key_Return);
    });
    // OK writes all panels, also the disabled ones. Those hold the background colour, so the
    // label's 0x0000FF is replaced by it, and so is the marker colour.
    EXPECT_EQ(section.area.color, 0x00FF00u);
    EXPECT_EQ(section.area.outlineColor, before.area.outlineColor);
    EXPECT_EQ(section.line.color, before.area.outlineColor) << "Lines is written to the line colour too";
    EXPECT_EQ(section.marker.color, background);
    EXPECT_EQ(section.label.color, background);
    EXPECT_EQ(section.marker.size, 0) << "the up-down position of a layer without points";
}

// -- every window at a large font ------------------------------------------------------------

TEST(LegendWindows, FitTheirControlsAtALargeFont)
{
    // The font belongs to the whole application and is put back at the end; otherwise later tests
    // would run with the large one.
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPointSize(22);
    // Set before the windows are made, so that they are laid out with this font from the start.
    QApplication::setFont(large);
    LegendHost host;
    GisLayerVector &layer = host.addLayer("classes", GisShapeType::Point, 3);
    std::vector<std::unique_ptr<QDialog>> windows;
    LandscapeWindow landscapes(kLandscapes, {});
    windows.push_back(std::make_unique<TfrmLegendFilter>(nullptr, host.session.map(), layer, std::function<void()>{}));
    windows.push_back(std::make_unique<TfrmDisplayProperties>());
    // Plain pointers to windows that are owned elsewhere, which lets one loop cover all three.
    for (QDialog *w : {static_cast<QDialog *>(landscapes.window.get()), windows[0].get(), windows[1].get()}) {
        w->show();
        // Lets the pending layout work finish before the sizes are read.
        QApplication::processEvents();
        for (const QWidget *child : w->findChildren<QWidget *>()) {
            // Measures the push buttons only, and leaves out hidden ones, whose position says
            // nothing about the layout.
            if (!child->isVisibleTo(w) || !qobject_cast<const QPushButton *>(child))
                continue;
            // A button's position is relative to its parent, so it is mapped to the window before
            // it is compared with the window's area. The minimum size hint then checks that the
            // caption is not cut off.
            const QRect inWindow(child->mapTo(w, QPoint(0, 0)), child->size());
            EXPECT_TRUE(w->rect().contains(inWindow)) << w->windowTitle().toStdString() << ": " << child->objectName().toStdString();
            EXPECT_GE(child->width(), child->minimumSizeHint().width()) << child->objectName().toStdString();
        }
    }
    QApplication::setFont(before);
}

} // namespace
