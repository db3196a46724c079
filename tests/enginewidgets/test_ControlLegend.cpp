// The layer legend as a user works it: clicks on tick boxes, keys, drops onto rows, and the
// printed legend.

#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "enginewidgets/GisControlLegend.h"
#include "enginewidgets/GisViewerWnd.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace gis;

namespace {

// Shows a real legend window bound to a viewer and its map, and drives it with synthetic input
// events. Tests change layers through map() and look up rows by layer name, since a row number
// shifts when layers move.
class ControlLegendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        legend.setViewer(&viewer);
        legend.resize(260, 300);
        legend.show();
        // Row rectangles are reliable only once the window is laid out and shown. A failure here
        // also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&legend));
    }

    // The map takes ownership; the returned pointer is for looking at the layer while the map
    // holds it.
    GisLayer *add(const QString &name) { return map().add(std::make_unique<GisLayerVector>(QString(), name)); }
    GisMap &map() { return viewer.map(); }
    const GisLegendModel &model() const { return legend.legendModel(); }
    QModelIndex row(const QString &name) { return model().indexOf(map().find(name)); }

    /// The middle of the tick box of a row, where the user clicks it.
    QPoint tickBox(const QModelIndex &index) const
    {
        // Asks the style where it would draw the box instead of assuming an offset, so the click
        // lands under any style. The option must describe the row as the view paints it, with its
        // rectangle, text and check state, because the style lays out the box from these.
        QStyleOptionViewItem option;
        option.initFrom(legend.viewport());
        option.rect = legend.visualRect(index);
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = index.data().toString();
        option.checkState = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
        return legend.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &legend).center();
    }
    void clickTick(const QModelIndex &index)
    {
        ASSERT_TRUE(index.isValid());
        // visualRect() gives viewport coordinates, so the click must go to the viewport and not to
        // the legend. The assertion above leaves only this helper when it fails; the test itself
        // runs on.
        QTest::mouseClick(legend.viewport(), Qt::LeftButton, {}, tickBox(index));
    }
    /// Layer names in drawing order, bottom first.
    QString order() const
    {
        QStringList names;
        for (const auto &layer : viewer.map().layers())
            names << layer->name();
        return names.join(' ');
    }
    /// Drops the mime data of the selected row at `point` of the legend, as a drag ends.
    bool dropAt(const QMimeData &data, QPoint point)
    {
        // Enter, move and drop are sent in the order of a real drag. Item views work out during
        // the move whether the point lies on, above or below a row, and the drop relies on that,
        // so the move cannot be left out.
        QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(legend.viewport(), &enter);
        QDragMoveEvent move(point, Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(legend.viewport(), &move);
        QDropEvent drop(point, Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(legend.viewport(), &drop);
        return drop.isAccepted();
    }

    // Declaration order matters: members are destroyed in reverse, so the legend goes before the
    // viewer it watches, and the viewer before the map it refers to.
    GisMap m_map;
    GisViewerWnd viewer{m_map};
    GisControlLegend legend;
};

// A tick on the box must change the layer, cause a single redraw and still report the click. The
// second click restores the layer, and the row count shows that hiding does not remove a row.
TEST_F(ControlLegendTest, ClickingATickBoxSwitchesTheLayer)
{
    GisLayer *plan = add("Plan");
    add("Features");
    QSignalSpy clicked(&legend, &GisControlLegend::layerClicked);
    QSignalSpy redraws(&map(), &GisMap::changed);

    clickTick(row("Plan"));
    EXPECT_FALSE(plan->active()) << "the click on the box hides the layer";
    EXPECT_EQ(redraws.count(), 1);
    ASSERT_EQ(clicked.count(), 1) << "and reaches the program as a click on the layer";
    EXPECT_EQ(clicked[0][0].toString(), "Plan");
    EXPECT_EQ(row("Plan").data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

    clickTick(row("Plan"));
    EXPECT_TRUE(plan->active());
    EXPECT_EQ(model().rowCount(), 2);

    // A click on the caption selects the layer and leaves its tick alone.
    QTest::mouseClick(legend.viewport(), Qt::LeftButton, {}, legend.visualRect(row("Features")).center());
    ASSERT_NE(legend.selectedLayer(), nullptr);
    EXPECT_EQ(legend.selectedLayer()->name(), "Features");
    EXPECT_TRUE(map().find("Features")->active());
}

TEST_F(ControlLegendTest, SpaceSwitchesTheSelectedLayer)
{
    GisLayer *plan = add("Plan");
    add("Features");
    // The name is matched regardless of case: "plan" finds Plan.
    legend.setSelectedLayer("plan");
    ASSERT_EQ(legend.selectedLayer(), plan);
    legend.setFocus();
    QTest::keyClick(&legend, Qt::Key_Space);
    EXPECT_FALSE(plan->active());
    QTest::keyClick(&legend, Qt::Key_Space);
    EXPECT_TRUE(plan->active());
    EXPECT_EQ(legend.selectedLayer(), plan);

    // An unknown name clears the selection instead of keeping the old one.
    legend.setSelectedLayer("nothing of that name");
    EXPECT_EQ(legend.selectedLayer(), nullptr);
}

// A group's tick sums up its layers: all on is checked, all off is unchecked, anything else is
// partial. Clicking a partial group turns all of its layers on, and the next click turns them off.
TEST_F(ControlLegendTest, AGroupsTickSwitchesItsLayers)
{
    map().setHierarchy({{"Group1", "Excavation"}, {"Group1.Layers", "Features,Entities"}});
    GisLayer *features = add("Features");
    GisLayer *entities = add("Entities");
    add("Plan");
    // Plan belongs to no group and was added last, so it takes row 0 and the group row 1. The
    // index is kept through the clicks below, which works because they change ticks but neither
    // add nor move rows.
    const QModelIndex group = model().index(1, 0);
    ASSERT_EQ(group.data().toString(), "Excavation");
    EXPECT_TRUE(legend.isExpanded(group)) << "a group shows its layers";

    // A row inside a collapsed group has no rectangle to click, so this step depends on the group
    // being expanded.
    clickTick(row("Features"));
    EXPECT_FALSE(features->active());
    EXPECT_EQ(group.data(Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);

    clickTick(group);
    EXPECT_TRUE(features->active() && entities->active()) << "a mixed group is ticked whole";
    clickTick(group);
    EXPECT_FALSE(features->active() || entities->active());
    // Plan lies outside the group and must not follow its tick.
    EXPECT_TRUE(map().find("Plan")->active());
    EXPECT_EQ(group.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

// The legend lists the topmost layer first, so its rows read D, C, B, A, while order() reads from
// the bottom up: "A B C D".
TEST_F(ControlLegendTest, DroppingALayerRowChangesTheDrawingOrder)
{
    // The offscreen platform runs no drag of its own: the drop events a drag ends with are sent
    // to the view at the target row, with what the view itself gives a drag of the row.
    for (const char *name : {"A", "B", "C", "D"})
        add(name);
    legend.setSelectedLayer("A");
    // mimeData() hands over a new object that the caller must delete.
    std::unique_ptr<QMimeData> data(model().mimeData({row("A")}));
    ASSERT_NE(data, nullptr);

    EXPECT_TRUE(dropAt(*data, legend.visualRect(row("C")).center()));
    // With A taken out, B C D remain; A is put at C's old index 2, giving B C A D.
    EXPECT_EQ(order(), "B C A D") << "dropped on C, A takes C's place";
    EXPECT_EQ(legend.selectedLayer(), map().find("A")) << "the selection stays with the layer";

    // The layers have moved, so both the drag data and the target rectangle are taken afresh.
    data.reset(model().mimeData({row("A")}));
    const QRect d = legend.visualRect(row("D"));
    // One pixel below the top edge counts as the gap above the row, not as the row itself. Above D
    // in the legend means drawn after D.
    EXPECT_TRUE(dropAt(*data, QPoint(d.center().x(), d.top() + 1)));
    EXPECT_EQ(order(), "B C D A") << "dropped above D's row, A goes above D";

    // Plain text is refused even though it spells a layer's name; only data from the model moves a
    // row.
    QMimeData text;
    text.setText("A");
    EXPECT_FALSE(dropAt(text, legend.visualRect(row("B")).center()));
    EXPECT_EQ(order(), "B C D A");
}

TEST_F(ControlLegendTest, RightClickSelectsTheLayerAndAsksForItsMenu)
{
    add("Plan");
    add("Features");
    QSignalSpy rightClicked(&legend, &GisControlLegend::layerRightClicked);
    QTest::mouseClick(legend.viewport(), Qt::RightButton, {}, legend.visualRect(row("Plan")).center());
    ASSERT_EQ(rightClicked.count(), 1);
    EXPECT_EQ(rightClicked[0][0].toString(), "Plan");
    EXPECT_EQ(legend.selectedLayer(), map().find("Plan"));
}

// Renders the legend into an image and counts horizontal runs of inked pixel rows, so the check
// does not depend on fonts or exact positions. It does need blank rows between the printed lines,
// or two lines would count as one.
TEST_F(ControlLegendTest, PrintShowsGroupsAndActiveLayersInsideAMargin)
{
    map().setHierarchy({{"Group1", "Excavation"}, {"Group1.Layers", "Features,Entities"}});
    add("Features");
    add("Entities");
    add("Plan");
    const QRect frame(10, 10, 200, 400);
    // The printed lines of text, counted as bands of ink from the top.
    const auto print = [&](int *margin) {
        // Each call starts from a fresh white page, so ink from an earlier print cannot be
        // counted.
        QImage page(240, 440, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        painter.setPen(Qt::black);
        // The border is drawn one pixel outside the frame, at x = 9 and 210 and y = 9 and 410, and
        // so stays out of the scan below.
        painter.drawRect(frame.adjusted(-1, -1, 0, 0));
        legend.print(painter, QRectF(frame));
        // The painter must be finished before the image's pixels are read.
        painter.end();
        int bands = 0;
        bool inBand = false;
        *margin = frame.width();
        for (int y = frame.top(); y <= frame.bottom(); ++y) {
            bool ink = false;
            for (int x = frame.left(); x <= frame.right(); ++x) {
                // A threshold just below white also catches the pale edge pixels of smoothed text.
                if (qGray(page.pixel(x, y)) < 250) {
                    ink = true;
                    *margin = std::min({*margin, x - frame.left(), y - frame.top(), frame.right() - x});
                }
            }
            // A band is counted on its first inked row only: ink in rows 20 to 29 adds 1 at row 20
            // and nothing until a blank row has ended the band.
            bands += ink && !inBand;
            inBand = ink;
        }
        return bands;
    };
    int margin = 0;
    // Plan and its entry; the group; Entities, Features and their entries.
    EXPECT_EQ(print(&margin), 1 + 1 + 1 + 2 + 2);
    // The margin is the smallest distance from any ink to the left, top or right edge; the bottom
    // is not measured.
    EXPECT_GE(margin, 3) << "nothing touches the frame";

    map().find("Plan")->setActive(false);
    // Plan and its entry take 2 of the 7 bands with them, which leaves 5.
    EXPECT_EQ(print(&margin), 1 + 2 + 2) << "hidden layers are not printed";
    map().find("Features")->setActive(false);
    map().find("Entities")->setActive(false);
    EXPECT_EQ(print(&margin), 0) << "nor a group whose layers are all hidden";
}

} // namespace
