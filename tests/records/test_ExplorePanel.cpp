// The Explore panel on the sample dataset, used as a user uses it: ticking facet values,
// typing queries, clicking a bar, picking grid rows; the session's selection, the map overlay
// and the command line following the same query.
#include "RecordsFixture.h"

#include "data/uRecordset.h"
#include "enginewidgets/GisViewerWnd.h"
#include "engine/GisLayerVector.h"
#include "engine/GisViewport.h"
#include "projects/FixedLayerNames.h"
#include "engine/GisMap.h"
#include "explore/FindSearch.h"
#include "records/uExploreCharts.h"
#include "records/uExploreOverlay.h"
#include "records/uExplorePanel.h"
#include "records/uFindExplorer.h"
#include "records/ufrmDBbase.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using recordstest::SampleSession;
using explore::Facet;

namespace {

// Gives each test a panel over the sample session, shown at a fixed size so that clicks land on
// laid-out widgets. The tests drive it through mouse and key events, find its widgets by object
// name and then call settle() before reading anything, because a change to the query is answered
// later, through the event loop. expected() gives the result to compare with, worked out straight
// from a query text.
class ExplorePanel : public SampleSession {
protected:
    // The base sets up session and module first, since the panel is built on both. A fatal failure
    // here keeps the test body from running, so the tests may use the index without checking it
    // for null.
    void SetUp() override
    {
        SampleSession::SetUp();
        panel = std::make_unique<TExplorePanel>(session, module);
        panel->resize(700, 900);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        ASSERT_TRUE(settle());
        ASSERT_NE(panel->explorer().index(), nullptr);
    }
    // The panel goes first, while the session and module it was given still exist.
    void TearDown() override { panel.reset(); }

    /// Waits until the result of the latest query has arrived and been shown (the map, the
    /// charts and the grid take it on the following turns of the event loop).
    bool settle()
    {
        // The condition is tried before any waiting, so the change under test must already have
        // set the explorer counting when this is called; otherwise the old result passes for the
        // new one. Without an index the condition cannot hold, and the wait then runs its full 20
        // seconds and gives false.
        const bool arrived = QTest::qWaitFor([this]() { return panel->explorer().index() && !panel->explorer().isCounting(); }, 20000);
        QTest::qWait(20);
        return arrived;
    }
    QString countText() { return panel->findChild<QLabel *>(QStringLiteral("lblCount"))->text(); }
    QLineEdit *edit(const char *name) { return panel->findChild<QLineEdit *>(QString::fromLatin1(name)); }

    /// Ticks (or unticks) a value of a facet list: a click on the item, then Space.
    void toggle(Facet facet, const QString &value)
    {
        // Values are matched by the item's UserRole data and not by its text, because the text
        // also carries the count.
        QListWidget *list = panel->facetList(facet);
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            if (item->data(Qt::UserRole).toString() == value) {
                // visualItemRect() is relative to the viewport, so an item scrolled out of sight
                // would be clicked outside the list. Scrolling has to come first.
                list->scrollToItem(item);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
                // The click makes the item current and Space flips its tick, so a second call for
                // the same value takes it out of the query again.
                QTest::keyClick(list, Qt::Key_Space);
                return;
            }
        }
        ADD_FAILURE() << "no value " << value.toStdString() << " in " << explore::facetKey(facet).toStdString();
    }
    /// The query's result as the library gives it.
    explore::SearchResult expected(const char *text)
    {
        // Runs on the panel's own index but at once, without the explorer, so a difference points
        // to how the panel handles the query. The parsed query is dereferenced unchecked: the text
        // must be one that parseQuery() accepts.
        return explore::runQuery(*panel->explorer().index(), *explore::parseQuery(QString::fromUtf8(text)).query);
    }

    std::unique_ptr<TExplorePanel> panel;
};

TEST_F(ExplorePanel, TickingValuesNarrowsTheSelectionTheGridAndTheMap)
{
    const std::uint32_t all = panel->explorer().index()->size();
    EXPECT_EQ(countText(), QStringLiteral("%1 of %1 finds").arg(all));
    EXPECT_TRUE(session.selection().selected(SelectionModel::Kind::Find).isEmpty()) << "nothing narrowed selects nothing";

    struct Step {
        Facet facet;
        const char *value;
        const char *query; ///< the query text the panel shows after the click
    };
    // Each step builds on the one before. Values of one facet are joined by | in the order they
    // were ticked, and another facet follows after a semicolon. The last step clicks Pottery a
    // second time, which unticks it and leaves Flint beside the landscape.
    const Step steps[] = {
        {Facet::Material, "Pottery", "Material=Pottery"},
        {Facet::Material, "Flint", "Material=Pottery|Flint"},
        {Facet::Landscape, "Fen edge", "Material=Pottery|Flint; landscape=Fen edge"},
        {Facet::Material, "Pottery", "Material=Flint; landscape=Fen edge"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.query);
        toggle(step.facet, QString::fromUtf8(step.value));
        ASSERT_TRUE(settle());
        EXPECT_EQ(edit("edtQuery")->text(), QString::fromUtf8(step.query));
        const explore::SearchResult want = expected(step.query);
        EXPECT_EQ(countText(), QStringLiteral("%1 of %2 finds").arg(want.rows.size()).arg(all));
        // The selection, the grid and the overlay show the same finds.
        const QList<qint64> numbers = explore::objectNumbers(*panel->explorer().index(), want);
        // Lists compare in order too, so the selection must hold the numbers in the order
        // objectNumbers() gives them.
        EXPECT_EQ(session.selection().selected(SelectionModel::Kind::Find), numbers);
        EXPECT_EQ(session.selection().selected(SelectionModel::Kind::Intervention), explore::interventionsOf(want));
        data::Recordset *rows = panel->grid().recordset();
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows->recordCount(), numbers.size());
        // The grid shows the module's finds through a view of its own: the finds browser's rows
        // stay all of them.
        ASSERT_TRUE(module.ADOAllFinds.isOpen());
        EXPECT_NE(rows, &module.ADOAllFinds.recordset());
        EXPECT_EQ(module.ADOAllFinds.recordset().recordCount(), int(all));
        EXPECT_GT(panel->overlay().shapeCount(), 0);
        EXPECT_NE(session.map().find(TExploreOverlay::layerName()), nullptr);
        EXPECT_EQ(highlighted(), 0) << "the grid's own cursor picks nothing";
    }
    // A chip removes its part; Clear all leaves nothing narrowed and no overlay.
    auto *chip = panel->findChild<QToolButton *>(QStringLiteral("chiplandscape"));
    // The chip is named "chip" plus the facet's key as the query text spells it. It is looked up
    // after the steps, the last of which still has a landscape part.
    ASSERT_NE(chip, nullptr);
    QTest::mouseClick(chip, Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_EQ(edit("edtQuery")->text(), QStringLiteral("Material=Flint"));
    QTest::mouseClick(panel->findChild<QToolButton *>(QStringLiteral("btnClearAll")), Qt::LeftButton);
    ASSERT_TRUE(settle());
    // An empty query treats the parts differently: the label and the grid go back to all finds,
    // while the overlay's layer leaves the map altogether and does not stay there empty.
    EXPECT_EQ(countText(), QStringLiteral("%1 of %1 finds").arg(all));
    EXPECT_EQ(session.map().find(TExploreOverlay::layerName()), nullptr);
    EXPECT_EQ(panel->grid().recordset()->recordCount(), int(all));
}

TEST_F(ExplorePanel, TypedQueriesAndSearchAsYouType)
{
    QLineEdit *query = edit("edtQuery");
    auto *message = panel->findChild<QLabel *>(QStringLiteral("lblQueryMessage"));
    struct Typed {
        const char *text;
        const char *shown;   ///< the query afterwards
        const char *message; ///< part of the message; empty when taken
    };
    // The rows run in order on one panel. The second and third are refused, so the query must
    // still be the first row's; the fourth is taken and replaces it. A taken row put in between
    // would change what the refused rows expect.
    const Typed cases[] = {
        {"Material=Pottery; date=43..410", "Material=Pottery; date=43..410", ""},
        {"Material=Pottery; colour=red", "Material=Pottery; date=43..410", "\"colour=red\""},
        {"", "Material=Pottery; date=43..410", "empty"},
        {"date=..-800|none; text=flake", "date=..-800|none; text=flake", ""},
    };
    for (const Typed &c : cases) {
        SCOPED_TRACE(c.text);
        query->setFocus();
        QTest::keyClick(query, Qt::Key_A, Qt::ControlModifier);
        // Clears what the row before left in the box. In the third row keyClicks() has nothing to
        // type, so this Delete is what makes the box empty when Return is pressed.
        QTest::keyClick(query, Qt::Key_Delete);
        QTest::keyClicks(query, QString::fromUtf8(c.text));
        QTest::keyClick(query, Qt::Key_Return);
        ASSERT_TRUE(settle());
        // Read from the explorer and not from the box, so the check is on the query in force,
        // whatever the box shows after a refusal.
        EXPECT_EQ(explore::printQuery(panel->explorer().query()), QString::fromUtf8(c.shown));
        // A taken query must also clear the label: the fourth row follows a refusal, whose message
        // would otherwise still be there.
        if (*c.message)
            EXPECT_TRUE(message->text().contains(QString::fromUtf8(c.message))) << message->text().toStdString();
        else
            EXPECT_TRUE(message->text().isEmpty()) << message->text().toStdString();
    }
    // Search as you type: every word must match; the words join the query.
    QLineEdit *search = edit("edtSearch");
    search->setFocus();
    // Selecting all makes the typed words replace whatever the box holds. No Return follows, as
    // the typing itself must start the search.
    QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(search, QStringLiteral("rim sherd"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(explore::printQuery(panel->explorer().query()), QStringLiteral("date=..-800|none; text=rim sherd"));
    EXPECT_EQ(countText().section(QLatin1Char(' '), 0, 0).toULongLong(), expected("date=..-800|none; text=rim sherd").rows.size());
}

TEST_F(ExplorePanel, ABarClickNarrowsAndGridRowsAreMarked)
{
    // The bars of Material: click the second.
    TExploreCharts &charts = panel->charts();
    QChartView *view = charts.barView();
    panel->findChild<QTabWidget *>(QStringLiteral("tabResult"))->setCurrentIndex(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    ASSERT_GE(charts.barValues().size(), 2);
    const QString second = charts.barValues()[1];
    auto *series = qobject_cast<QBarSeries *>(view->chart()->series().first());
    ASSERT_NE(series, nullptr);
    // A bar series puts the second category at x = 1, and half its value is a height inside the
    // bar: a bar of 40 finds is aimed at (1, 20). The point then goes from chart to scene to
    // viewport pixels, which is what the mouse click needs.
    const QPointF onBar = view->chart()->mapToPosition(QPointF(1, series->barSets().first()->at(1) / 2), series);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->mapFromScene(view->chart()->mapToScene(onBar)));
    ASSERT_TRUE(settle());
    EXPECT_EQ(panel->explorer().query().valuesOf(Facet::Material), QStringList{second});

    // Rows picked in the grid highlight their interventions.
    panel->findChild<QTabWidget *>(QStringLiteral("tabResult"))->setCurrentIndex(0);
    auto *table = panel->grid().findChild<QTableView *>(QStringLiteral("dbgMain"));
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return table->model() && table->model()->rowCount() > 0; }, 5000));
    module.ClearHighlight();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 2)).center());
    EXPECT_GT(highlighted(), 0) << "the picked find's intervention is highlighted";
    // The keys pick too: the next row's intervention takes the highlight's place.
    const auto interventionOfRow = [&](int row) {
        // The row's Object Number links the grid to the index, which is searched from its start
        // for that number. kNoNumber comes back when the index lacks it.
        const qint64 number = panel->grid().recordset()->value(row, panel->grid().recordset()->fieldIndex("Object Number")).toLongLong();
        const explore::FindIndex &index = *panel->explorer().index();
        for (std::uint32_t r = 0; r < index.size(); ++r) {
            if (index.objectNumber[r] == number)
                return index.intervention[r];
        }
        return explore::FindIndex::kNoNumber;
    };
    // Tells whether the row's find has a place on the map; without one there might be no outline
    // to compare the highlight with. A number the index lacks counts as not placed.
    const auto placed = [&](int row) {
        const qint64 number = panel->grid().recordset()->value(row, panel->grid().recordset()->fieldIndex("Object Number")).toLongLong();
        const explore::FindIndex &index = *panel->explorer().index();
        for (std::uint32_t r = 0; r < index.size(); ++r) {
            if (index.objectNumber[r] == number)
                return index.placement[r] == explore::Placement::Placed;
        }
        return false;
    };
    // Finds the first row that is placed and lies in another intervention than row 0: the same
    // intervention would leave the highlight unchanged and prove nothing. If rows 0 to 3 have
    // interventions 7, 7, 9 and 12 and the find in 9 is not placed, next becomes 3.
    int next = 1;
    while (next < table->model()->rowCount() && (interventionOfRow(next) == interventionOfRow(0) || !placed(next)))
        ++next;
    ASSERT_LT(next, table->model()->rowCount());
    // The click left the table on row 0, so one Down for each row ends on row next, and the
    // highlight must end with that row's intervention.
    table->setFocus();
    for (int i = 0; i < next; ++i)
        QTest::keyClick(table, Qt::Key_Down);
    // The highlight covers that intervention's outline (its copies carry no attributes).
    gis::GisLayerVector *marked = highlight();
    ASSERT_NE(marked, nullptr);
    gis::GisLayerVector &base = layer(layernames::BaseMapping);
    gis::GisExtent want, got;
    for (std::uint32_t s = 0; s < base.shapeCount(); ++s) {
        if (base.attributeText(s, QStringLiteral("Context_ID")).toInt() == interventionOfRow(next))
            want = want.united(base.shapeExtent(s));
    }
    for (std::uint32_t s = 0; s < marked->shapeCount(); ++s) {
        // Shapes marked deleted still count in shapeCount(). Left in, the outlines of rows passed
        // on the way could widen the extent.
        if (!marked->isDeleted(s))
            got = got.united(marked->shapeExtent(s));
    }
    EXPECT_DOUBLE_EQ(got.XMin, want.XMin) << "row " << next << "'s intervention is highlighted; the grid is on row " << table->currentIndex().row();
    EXPECT_DOUBLE_EQ(got.YMax, want.YMax);
}

TEST_F(ExplorePanel, ARubberBandOnTheMapNarrowsToItsInterventions)
{
    gis::GisViewerWnd viewer(session.map());
    viewer.resize(800, 600);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    panel->setViewer(&viewer);
    // The view round an intervention that holds finds.
    const explore::SearchResult all = expected("Material=Pottery|Flint|Wood|Animal bone");
    ASSERT_FALSE(all.interventionCounts.empty());
    // The four materials serve to reach interventions that hold finds. Each entry pairs an
    // intervention with its number of finds, and the middle one is taken: of 9 entries, the one at
    // index 4.
    const std::int32_t chosen = all.interventionCounts[all.interventionCounts.size() / 2].first;
    gis::GisLayerVector &base = layer(layernames::BaseMapping);
    gis::GisExtent extent;
    for (std::uint32_t s = 0; s < base.shapeCount(); ++s) {
        if (base.attributeText(s, QStringLiteral("Context_ID")).toInt() == chosen)
            extent = extent.united(base.shapeExtent(s));
    }
    // Twenty map units of margin keep the drag's corners inside the viewer. The view has to be set
    // before the corners are turned into pixels, as that conversion depends on it.
    viewer.setVisibleExtent({extent.XMin - 20, extent.YMin - 20, extent.XMax + 20, extent.YMax + 20});

    auto *select = panel->findChild<QToolButton *>(QStringLiteral("btnSelectArea"));
    QTest::mouseClick(select, Qt::LeftButton);
    ASSERT_TRUE(select->isChecked());
    // A drag over the intervention's own extent.
    const QPoint a = viewer.view().mapToPixel({extent.XMin, extent.YMax}).toPoint() - QPoint(2, 2);
    // Pixels count downwards, so YMax belongs to the top corner and YMin to this bottom one. Two
    // pixels beyond the outline on each side make up for rounding.
    const QPoint b = viewer.view().mapToPixel({extent.XMax, extent.YMin}).toPoint() + QPoint(2, 2);
    QTest::mousePress(&viewer, Qt::LeftButton, {}, a);
    QTest::mouseMove(&viewer, (a + b) / 2);
    QTest::mouseMove(&viewer, b);
    QTest::mouseRelease(&viewer, Qt::LeftButton, {}, b);
    ASSERT_TRUE(settle());
    const QList<qint64> &interventions = panel->explorer().query().interventions;
    // The band is a rectangle and may touch neighbouring interventions, so the chosen one is
    // looked for among the results and not expected alone.
    EXPECT_TRUE(interventions.contains(chosen));
    ASSERT_FALSE(panel->explorer().result().rows.empty());
    for (std::uint32_t row : panel->explorer().result().rows)
        EXPECT_TRUE(interventions.contains(panel->explorer().index()->intervention[row]));
    EXPECT_NE(panel->findChild<QToolButton *>(QStringLiteral("chipintervention")), nullptr);
    // Off again: the viewer's own tool comes back.
    QTest::mouseClick(select, Qt::LeftButton);
    EXPECT_NE(viewer.tool(), nullptr);
    EXPECT_FALSE(select->isChecked());
}

TEST_F(ExplorePanel, CtrlClickOnFeaturesNarrowsToTheirFinds)
{
    gis::GisViewerWnd viewer(session.map());
    viewer.resize(800, 600);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    viewer.selectTool().setTarget(layernames::Features, 5);
    viewer.setMode(gis::GisViewerWnd::Mode::Select);
    panel->setViewer(&viewer);

    // Two features holding finds, each drawn on its own in view.
    const explore::FindIndex &index = *panel->explorer().index();
    gis::GisLayerVector &features = layer(layernames::Features);
    QList<qint64> holding;
    for (std::uint32_t r = 0; r < index.size() && holding.size() < 2; ++r) {
        if (index.feature[r] > 0 && !holding.contains(index.feature[r]))
            holding << index.feature[r];
    }
    ASSERT_EQ(holding.size(), 2);
    // Moves the view as well as giving a pixel: the pixel belongs to the view set here, so it must
    // be clicked before the next call. If no pixel fits, the failure is recorded and the viewer's
    // corner is returned.
    const auto pointOn = [&](qint64 feature) {
        gis::GisExtent extent;
        for (std::uint32_t s = 0; s < features.shapeCount(); ++s) {
            if (SelectionModel::numberOf(features.attributeText(s, QStringLiteral("Feature"))) == feature)
                extent = extent.united(features.shapeExtent(s));
        }
        viewer.setVisibleExtent({extent.XMin - 5, extent.YMin - 5, extent.XMax + 5, extent.YMax + 5});
        // A point inside the feature that the select tool finds as this feature.
        for (int y = 0; y < viewer.height(); y += 4) {
            for (int x = 0; x < viewer.width(); x += 4) {
                // Tries every fourth pixel, row by row from the top left. The hit is compared by
                // number because another feature may overlap this one and be found in its place.
                const auto shape = viewer.locate(features, QPointF(x, y), 0);
                if (shape && SelectionModel::numberOf(features.attributeText(*shape, QStringLiteral("Feature"))) == feature)
                    return QPoint(x, y);
            }
        }
        ADD_FAILURE() << "feature " << feature << " cannot be clicked";
        return QPoint();
    };
    const auto findsOf = [&](const QList<qint64> &chosen) {
        QList<qint64> numbers;
        for (std::uint32_t r = 0; r < index.size(); ++r) {
            if (chosen.contains(index.feature[r]))
                numbers << index.objectNumber[r];
        }
        return numbers;
    };
    // The order of the selected finds is not part of this test, so both sides are sorted before
    // comparing.
    const auto selectedSorted = [&]() {
        QList<qint64> numbers = session.selection().selected(SelectionModel::Kind::Find);
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    };
    struct Click {
        int feature;               ///< of holding
        QList<int> narrowedTo;     ///< of holding, after the click
    };
    // Both members are indexes into holding. The first two clicks add a feature each; the third,
    // on the first feature again, takes it out and leaves the second. The features are listed in
    // the order they were clicked, and the comparison below minds that order.
    const Click clicks[] = {{0, {0}}, {1, {0, 1}}, {0, {1}}};
    for (const Click &click : clicks) {
        SCOPED_TRACE(click.feature);
        const QPoint at = pointOn(holding[click.feature]);
        QTest::mouseClick(&viewer, Qt::LeftButton, Qt::ControlModifier, at);
        ASSERT_TRUE(settle());
        QList<qint64> want;
        for (int i : click.narrowedTo)
            want << holding[i];
        EXPECT_EQ(panel->explorer().query().features, want);
        QList<qint64> finds = findsOf(want);
        std::sort(finds.begin(), finds.end());
        EXPECT_EQ(selectedSorted(), finds);
        EXPECT_NE(panel->findChild<QToolButton *>(QStringLiteral("chipfeature")), nullptr);
    }
    // A plain click leaves the query as it is.
    QTest::mouseClick(&viewer, Qt::LeftButton, {}, pointOn(holding[0]));
    ASSERT_TRUE(settle());
    // The plain click was on the feature that is no longer in the query, so adding it or narrowing
    // to it would show here.
    EXPECT_EQ(panel->explorer().query().features, QList<qint64>{holding[1]});
    // The chip takes the features out again.
    QTest::mouseClick(panel->findChild<QToolButton *>(QStringLiteral("chipfeature")), Qt::LeftButton);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(panel->explorer().query().features.isEmpty());
    EXPECT_TRUE(session.selection().selected(SelectionModel::Kind::Find).isEmpty());
}

TEST_F(ExplorePanel, FindsWithCoordinatesShowAsPointsOnTop)
{
    toggle(Facet::Material, QStringLiteral("Flint"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(session.map().find(TExploreOverlay::pointLayerName()), nullptr) << "no points until asked";
    auto *showPoints = panel->findChild<QCheckBox *>(QStringLiteral("chkPoints"));
    ASSERT_TRUE(showPoints->isVisible());
    // On its box, as a user clicks it.
    QTest::mouseClick(showPoints, Qt::LeftButton, {}, QPoint(8, showPoints->height() / 2));
    ASSERT_TRUE(settle());
    auto *points = dynamic_cast<gis::GisLayerVector *>(session.map().find(TExploreOverlay::pointLayerName()));
    ASSERT_NE(points, nullptr);
    std::uint32_t placed = 0;
    for (std::uint32_t row : panel->explorer().result().rows)
        placed += panel->explorer().index()->hasCoordinates(row) ? 1 : 0;
    // Finds without coordinates get no point: if 3 of 10 rows have them, 3 live shapes are
    // expected.
    EXPECT_EQ(points->liveShapeCount(), placed);
    EXPECT_EQ(session.map().layers().back()->name(), TExploreOverlay::pointLayerName()) << "on top of the shaded interventions";
}

TEST_F(ExplorePanel, AKeptQueryComesBackFromTheList)
{
    // Supplies the name that keeping a query asks for, so the click on the Keep button needs no
    // dialog.
    panel->setNameChooser([](const QString &) { return QStringLiteral("Pottery of the fen edge"); });
    QLineEdit *query = edit("edtQuery");
    query->setFocus();
    QTest::keyClicks(query, QStringLiteral("Material=Pottery; landscape=Fen edge"));
    QTest::keyClick(query, Qt::Key_Return);
    ASSERT_TRUE(settle());
    QTest::mouseClick(panel->findChild<QToolButton *>(QStringLiteral("btnKeep")), Qt::LeftButton);
    QTest::mouseClick(panel->findChild<QToolButton *>(QStringLiteral("btnClearAll")), Qt::LeftButton);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(panel->explorer().query().isEmpty());
    auto *kept = panel->findChild<QComboBox *>(QStringLiteral("cboKept"));
    const int found = kept->findText(QStringLiteral("Pottery of the fen edge"));
    ASSERT_GT(found, 0);
    // Chosen from the list by the keyboard (the first line only names the list).
    ASSERT_EQ(found, 1);
    kept->setFocus();
    QTest::keyClick(kept, Qt::Key_Down);
    ASSERT_TRUE(settle());
    EXPECT_EQ(kept->currentIndex(), 0) << "the list goes back to its title";
    EXPECT_EQ(explore::printQuery(panel->explorer().query()), QStringLiteral("Material=Pottery; landscape=Fen edge"));
}

TEST_F(ExplorePanel, ClosingOrChangingMidCountLeavesOnlyTheLatestResult)
{
    // Two changes in quick succession: only the second's result arrives.
    toggle(Facet::Material, QStringLiteral("Pottery"));
    toggle(Facet::Material, QStringLiteral("Flint"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(explore::printQuery(panel->explorer().query()), QStringLiteral("Material=Pottery|Flint"));
    // The query text alone would not show that a late result of the first count had taken the
    // second's place; the rows do.
    EXPECT_EQ(panel->explorer().result().rows, expected("Material=Pottery|Flint").rows);

    // Closing the dataset while a count runs: nothing of it arrives afterwards.
    toggle(Facet::Material, QStringLiteral("Wood"));
    session.close();
    // A plain wait, because settle() needs an index: after closing there is none, and it would
    // wait its full 20 seconds.
    QTest::qWait(50);
    EXPECT_EQ(panel->explorer().index(), nullptr);
    EXPECT_TRUE(panel->explorer().result().rows.empty());
    EXPECT_TRUE(session.selection().selected(SelectionModel::Kind::Find).isEmpty());
    EXPECT_EQ(session.map().find(TExploreOverlay::layerName()), nullptr);
    EXPECT_FALSE(panel->isVisible()) << "the panel closes with the dataset";
}

TEST_F(ExplorePanel, TheCommandLineWritesThePanelsResult)
{
    toggle(Facet::Material, QStringLiteral("Pottery"));
    ASSERT_TRUE(settle());
    testsupport::TempDir dir;
    const QString text = explore::printQuery(panel->explorer().query());
    // The finds: the grid's own export of the panel's rows, byte for byte.
    const QString gridFile = dir.filePath(QStringLiteral("grid.csv"));
    panel->grid().exportTo(gridFile);
    panel->grid().waitForExport();
    ASSERT_TRUE(QFile::exists(gridFile));
    const QString cliFile = dir.filePath(QStringLiteral("cli.csv"));
    const auto run = testsupport::runBuiltProgram("delvescope-cli", {"query", session.projectFile(), text, "--out", cliFile});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(testsupport::readFile(cliFile), testsupport::readFile(gridFile));
    // The counts beside a facet's values, as the panel lists them.
    const QString counts = dir.filePath(QStringLiteral("counts.csv"));
    const auto countRun = testsupport::runBuiltProgram("delvescope-cli", {"query", session.projectFile(), text, "--counts", "Specialism", "--out", counts});
    ASSERT_EQ(countRun.code, 0) << countRun.err.toStdString();
    QStringList lines{QStringLiteral("Value,Count")};
    QListWidget *list = panel->facetList(Facet::Specialism);
    for (int i = 0; i < list->count(); ++i) {
        const QString shown = list->item(i)->text();
        // Takes the count out of the shown text: "Bone (12)" gives "12)" after the last bracket,
        // and 12 once its end is cut off. Starting from the last bracket also suits a value with
        // brackets of its own, as in "Worked (bone) (3)".
        lines << list->item(i)->data(Qt::UserRole).toString() + QLatin1Char(',') + shown.section(QLatin1Char('('), -1).chopped(1);
    }
    // Every line ends in CR LF, the last one too, which join() alone would leave out.
    EXPECT_EQ(QString::fromLatin1(testsupport::readFile(counts)), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // The profile: one line per bin of the panel's profile.
    const QString profile = dir.filePath(QStringLiteral("profile.csv"));
    const auto profileRun = testsupport::runBuiltProgram("delvescope-cli", {"query", session.projectFile(), text, "--profile", "--out", profile});
    ASSERT_EQ(profileRun.code, 0) << profileRun.err.toStdString();
    // Counts line ends: 24 bins need 25, one line more than the bins.
    EXPECT_EQ(testsupport::readFile(profile).count("\r\n"), qsizetype(panel->explorer().profile().size() + 1));
    // The interventions as GeoJSON: those the overlay shades, each with its count.
    const QString shapes = dir.filePath(QStringLiteral("interventions.geojson"));
    const auto shapeRun = testsupport::runBuiltProgram("delvescope-cli", {"query", session.projectFile(), text, "--interventions", "--out", shapes});
    ASSERT_EQ(shapeRun.code, 0) << shapeRun.err.toStdString();
    const QJsonArray features = QJsonDocument::fromJson(testsupport::readFile(shapes)).object().value("features").toArray();
    EXPECT_EQ(features.size(), panel->overlay().shapeCount());
    std::map<qint64, qint64> held;
    for (const auto &[intervention, count] : panel->explorer().result().interventionCounts)
        held[intervention] = count;
    for (const QJsonValue &feature : features) {
        const QJsonObject properties = feature.toObject().value("properties").toObject();
        // Looked up by intervention number. An intervention the result does not count reads as 0
        // from the map, so it could only match a Finds value of 0.
        EXPECT_EQ(properties.value("Finds").toInteger(), held[properties.value("Intervention").toInteger()]);
    }
    // A query the panel would refuse, the command refuses, writing nothing.
    const QString bad = dir.filePath(QStringLiteral("bad.csv"));
    const auto refused = testsupport::runBuiltProgram("delvescope-cli", {"query", session.projectFile(), "Material=Pottery; colour=red", "--out", bad});
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("\"colour=red\""))) << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(bad));
}

} // namespace
