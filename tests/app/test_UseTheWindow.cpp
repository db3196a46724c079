// The main window on the sample dataset, used the way a user uses it: clicks, drags, wheel
// turns and keys on its controls.
#include "app/uScreenshotScenes.h"
#include "app/uTrenchmap.h"
#include "archive/uArchiveActions.h"
#include "common/uPlatformFolders.h"
#include "engine/GisLayerVector.h"
#include "engine/GisLegendModel.h"
#include "enginewidgets/GisControlLegend.h"
#include "enginewidgets/GisViewerWnd.h"
#include "legend/uLegendTreeModel.h"
#include "legend/uThematicDisplay.h"
#include "projects/DatasetSession.h"
#include "projects/uADOModule.h"
#include "records/uDBText.h"
#include "records/uExplorePanel.h"
#include "records/uFindExplorer.h"
#include "records/uFeatureRecordWindows.h"
#include "records/uRecordActions.h"
#include "records/ufrmDBbase.h"
#include "records/uImageWindows.h"
#include "records/ufrmImageWrapper.h"
#include "sampledata/SampleDataset.h"
#include "support/TestSupport.h"
#include "tools/MeasureTool.h"
#include "tools/uDistance.h"
#include "tools/uToolActions.h"
#include "uikit/uAppIcons.h"
#include "uikit/uStatusPanels.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QMenuBar>
#include <QLineEdit>
#include <QFileDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QTimer>
#include <QTreeWidget>
#include <QHash>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QPushButton>
#include <QTest>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Opens the sample dataset in a fresh main window for each test and gives the tests helpers that
// turn a command, layer or tree caption into a click at the right place. The dataset's files are
// made once and shared by the whole suite, while the session, database, window and message list
// are new each time. Whatever a test leaves on disk is therefore still there for the next one. The
// window reports into `messages`, and many tests end by requiring that list to be empty.
class UseTheWindow : public ::testing::Test {
public:
    // Runs once before the first test of the suite. The registry file it fills is the one the open
    // command reads, so each later window finds this dataset without a path.
    static void SetUpTestSuite()
    {
        s_dir = new testsupport::TempDir;
        sample::SampleOptions options;
        options.outputDir = s_dir->path();
        options.registryFile = platform::UserRegistryFile();
        sample::SampleResult dataset;
        QString error;
        ASSERT_TRUE(sample::generateSampleDataset(options, &dataset, &error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        // The registry entry points into the temporary folder, so it goes together with the
        // folder. Otherwise it would name a dataset that no longer exists.
        QFile::remove(platform::UserRegistryFile());
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override { openWindow(); }
    /// A new main window on the sample dataset, drawn.
    void openWindow()
    {
        // Replaces any earlier window. A caller that still has one open must first reset it and
        // close the session, as the test of the help pictures does, because the new window opens
        // the dataset in the same session.
        window = std::make_unique<TfrmMainForm>(session, database);
        window->setMessageSink([this](const QString &text, bool) { messages << text; });
        window->FormCreate({}, false);
        window->resize(1100, 750);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->aOpenExecute();
        // A failed assertion here only leaves this function. Called from SetUp it still keeps the
        // test body from running, because the framework skips the body after a fatal failure in
        // SetUp.
        ASSERT_TRUE(session.isOpen()) << messages.join('\n').toStdString();
        ASSERT_TRUE(drawn());
    }
    // The window has to go here and not with the fixture's fields. `messages` is declared after
    // `window` and would be destroyed before it, while the window's sink still writes to that
    // list.
    void TearDown() override { window.reset(); }

    gis::GisViewerWnd &viewer() { return *window->GIS; }
    /// Waits until the map has no draw running and none waiting.
    bool drawn()
    {
        // A draw that was just asked for may not have started yet. Without this short pause the
        // condition below could already hold because of an earlier draw, and the caller would read
        // the old picture.
        QTest::qWait(5);
        return QTest::qWaitFor([this] { return viewer().drawCount() > 0 && !viewer().isDrawing(); }, 10000);
    }
    QAction *action(const QString &name) const
    {
        for (QAction *a : window->ActionList1())
            if (a->objectName() == name)
                return a;
        return nullptr;
    }
    /// Clicks the main toolbar's button of a command.
    void clickToolButton(const QString &name)
    {
        // Clicks the real button, so a disabled command stays without effect, which triggering the
        // action's handler directly would not show. The assertion leaves only this helper, so the
        // calling test goes on after a failure.
        QWidget *button = window->tbarmain->widgetForAction(action(name));
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    /// The row of a layer in the layer legend, and its tick box's centre.
    QModelIndex legendRow(const QString &layer)
    {
        const gis::GisLegendModel &model = window->GIS_Legend->legendModel();
        // Looks the row up anew at each call. Tests ask again after a change to the layers and do
        // not keep an index that the model may have made invalid.
        return model.indexOf(session.map().find(layer));
    }
    QPoint tickOf(const QModelIndex &row)
    {
        // The tick box is not a widget of its own, so its place has to be asked from the style.
        // The option describes the row as the view would paint it, and the check indicator flag is
        // set so that the style reserves room for the box.
        QStyleOptionViewItem option;
        option.initFrom(window->GIS_Legend);
        option.rect = window->GIS_Legend->visualRect(row);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return window->GIS_Legend->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, window->GIS_Legend).center();
    }
    QPoint mapCentre() { return viewer().rect().center(); }
    /// Clicks the category tree's node captioned `caption`, at its own rectangle.
    void clickTreeNode(const QString &caption)
    {
        QTreeView *tree = window->VST1;
        // Starts at the first top-level row and goes down through all branches. At most one match
        // is asked for, so if a caption occurs twice the first one in the search is clicked, and
        // the size check below only tells found from not found.
        const QModelIndexList found = window->treeModel().match(window->treeModel().index(0, 0), Qt::DisplayRole, caption, 1,
                                                                Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << caption.toStdString();
        // Scrolling to a node also opens its closed parents. The rectangle must be read after
        // this, since a hidden or scrolled-out node has none that can be clicked.
        tree->scrollTo(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.first()).center());
    }
    // The layer must exist, because the result of the search is used without a check.
    int sectionCount(const QString &layer) { return session.map().find(layer)->sections().count(); }

    static testsupport::TempDir *s_dir;
    DatasetSession session;
    TADOModule database{session};
    std::unique_ptr<TfrmMainForm> window;
    QStringList messages;
};

testsupport::TempDir *UseTheWindow::s_dir = nullptr;

/// An icon as a window's title bar shows it.
QImage iconImage(const QIcon &icon)
{
    // One fixed size for all icons, so that two of them can be compared as images.
    return icon.pixmap(QSize(32, 32)).toImage();
}

} // namespace

TEST_F(UseTheWindow, ToolbarButtonsNavigateAndChooseWhatTheMouseDoes)
{
    using Mode = gis::GisViewerWnd::Mode;
    // A button and what must hold after its click. The check gets the fixture and the zoom read
    // just before the click, so it can compare with the state that the earlier cases left behind.
    struct Case {
        const char *button;
        std::function<void(UseTheWindow &, double zoomBefore)> check;
    };
    // The cases run in this order on one window, each starting where the one before ended. The
    // measuring case has to end its own mode, or the click on "aZoomExtents" after it would meet a
    // disabled button.
    const Case cases[] = {
        {"aZoomIn", [](UseTheWindow &t, double before) { EXPECT_NEAR(t.viewer().zoom(), before * 2, before * 1e-9); }},
        {"aZoomOut", [](UseTheWindow &t, double before) { EXPECT_NEAR(t.viewer().zoom(), before / 2, before * 1e-9); }},
        {"aPan", [](UseTheWindow &t, double) { EXPECT_EQ(t.viewer().mode(), Mode::Drag); }},
        {"aSelect", [](UseTheWindow &t, double) { EXPECT_EQ(t.viewer().mode(), Mode::Select); }},
        {"aZoomWindow", [](UseTheWindow &t, double) { EXPECT_EQ(t.viewer().mode(), Mode::Zoom); }},
        {"aDistance", [](UseTheWindow &t, double) {
             EXPECT_TRUE(t.action("aDistance")->isChecked());
             EXPECT_FALSE(qobject_cast<gis::GisZoomTool *>(t.viewer().tool())) << "the measuring tool is on the map";
             EXPECT_FALSE(t.action("aZoomIn")->isEnabled()) << "the commands are off while measuring";
             // The measuring window's End is the way out: the map goes back to selecting.
             ASSERT_NE(t.window->toolActions().distanceWindow(), nullptr);
             QTest::mouseClick(t.window->toolActions().distanceWindow()->findChild<QPushButton *>("cmdEnd"), Qt::LeftButton);
             EXPECT_TRUE(qobject_cast<gis::GisSelectTool *>(t.viewer().tool()));
             EXPECT_TRUE(t.action("aZoomIn")->isEnabled());
             EXPECT_FALSE(t.action("aDistance")->isChecked());
         }},
        {"aZoomExtents", [](UseTheWindow &t, double) {
             // The view has the shape of the window and the map its own, so the shown extent may
             // be larger on one axis. The check is therefore that it encloses the full extent, not
             // that the two are equal.
             const gis::GisExtent shown = t.viewer().visibleExtent();
             const gis::GisExtent full = t.session.map().extent();
             EXPECT_TRUE(shown.XMin <= full.XMin && shown.XMax >= full.XMax && shown.YMin <= full.YMin && shown.YMax >= full.YMax);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        const double before = viewer().zoom();
        clickToolButton(c.button);
        c.check(*this, before);
        ASSERT_TRUE(drawn());
    }
}

TEST_F(UseTheWindow, TheMouseOnTheMapZoomsAndPans)
{
    // A rectangle dragged with the zoom tool shows what it framed.
    const gis::GisExtent before = viewer().visibleExtent();
    // Relies on the zoom tool being active when a dataset has just opened. The frame is 100 by 80
    // pixels; on a map 800 wide that is an eighth of the width, so the limit of one third leaves
    // ample room for fitting the frame to the shape of the view.
    QTest::mousePress(&viewer(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&viewer(), QPoint(200, 180));
    QTest::mouseRelease(&viewer(), Qt::LeftButton, {}, QPoint(200, 180));
    EXPECT_LT(viewer().visibleExtent().width(), before.width() / 3);
    ASSERT_TRUE(drawn());

    // A middle click toggles pan; a drag then moves the map with the pointer.
    QTest::mouseClick(&viewer(), Qt::MiddleButton, {}, mapCentre());
    EXPECT_EQ(viewer().mode(), gis::GisViewerWnd::Mode::Drag);
    // The map position under the pointer before the drag. After moving by 60 and 40 pixels the
    // same position must lie under the new pointer place, which tests direction and distance in
    // one step.
    const QPointF grabbed = viewer().screenToMap(QPointF(mapCentre()));
    QTest::mousePress(&viewer(), Qt::LeftButton, {}, mapCentre());
    QTest::mouseMove(&viewer(), mapCentre() + QPoint(60, 40));
    QTest::mouseRelease(&viewer(), Qt::LeftButton, {}, mapCentre() + QPoint(60, 40));
    const QPointF nowThere = viewer().screenToMap(QPointF(mapCentre() + QPoint(60, 40)));
    EXPECT_NEAR(nowThere.x(), grabbed.x(), 1e-6);
    EXPECT_NEAR(nowThere.y(), grabbed.y(), 1e-6);
    QTest::mouseClick(&viewer(), Qt::MiddleButton, {}, mapCentre());
    EXPECT_EQ(viewer().mode(), gis::GisViewerWnd::Mode::Zoom) << "back to the mode before";

    // The wheel zooms about the pointer: towards the user in, away out.
    const QPoint at(150, 120);
    const QPointF under = viewer().screenToMap(QPointF(at));
    const double zoom = viewer().zoom();
    // The vertical angle of -120 is one notch of a common wheel, turned towards the user. One
    // notch multiplies the zoom by 1.2, so 0.5 becomes 0.6, and the map position under the pointer
    // has to stay where it was.
    QWheelEvent towards(at, viewer().mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&viewer(), &towards);
    EXPECT_NEAR(viewer().zoom(), zoom * 1.2, zoom * 1e-9);
    EXPECT_NEAR(viewer().screenToMap(QPointF(at)).x(), under.x(), 1e-6);
    ASSERT_TRUE(drawn());
    EXPECT_TRUE(QFileInfo::exists(session.projectFile()));
}

TEST_F(UseTheWindow, TheLayerLegendsTicksMenuAndCurrentLayer)
{
    // A click on a layer's name makes it current.
    const QModelIndex features = legendRow("Features");
    ASSERT_TRUE(features.isValid());
    QTest::mouseClick(window->GIS_Legend->viewport(), Qt::LeftButton, {}, window->GIS_Legend->visualRect(features).center());
    EXPECT_EQ(window->StatusBar1->panelText(0), "Current layer: Features");
    EXPECT_TRUE(action("aLegendFilter")->isEnabled());
    EXPECT_TRUE(action("aZoomLayer")->isEnabled());

    // Its tick box hides it and the map is drawn again without it; Space shows it again.
    const QImage shown = viewer().mapImage();
    QTest::mouseClick(window->GIS_Legend->viewport(), Qt::LeftButton, {}, tickOf(legendRow("Features")));
    EXPECT_FALSE(session.map().find("Features")->active());
    ASSERT_TRUE(drawn());
    // Only a difference is required, so the picture before has to come from the same view and
    // size. Nothing but the tick may change between the two.
    EXPECT_FALSE(viewer().mapImage() == shown);
    window->GIS_Legend->setFocus();
    QTest::keyClick(window->GIS_Legend, Qt::Key_Space);
    EXPECT_TRUE(session.map().find("Features")->active());
    ASSERT_TRUE(drawn());

    // A right click opens the legend's menu, which Esc closes.
    QTimer::singleShot(50, [this] {
        // Set up before the right click, because the click may not return until the menu has
        // closed. The timer then runs inside the menu's own event loop, and without the Esc key
        // the test would hang there.
        QWidget *popup = QApplication::activePopupWidget();
        EXPECT_EQ(popup, window->pmnuLegend);
        if (popup)
            QTest::keyClick(popup, Qt::Key_Escape);
    });
    QTest::mouseClick(window->GIS_Legend->viewport(), Qt::RightButton, {}, window->GIS_Legend->visualRect(legendRow("Features")).center());
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000));
}

TEST_F(UseTheWindow, TheCategoryTreeOpensAndClosesItsBranches)
{
    QTreeView *tree = window->VST1;
    const QModelIndex heading = window->treeModel().index(0, 0);
    ASSERT_TRUE(heading.isValid());
    // The branch sign left of a heading opens and closes it; so do the arrow keys.
    const bool expanded = tree->isExpanded(heading);
    const QRect rect = tree->visualRect(heading);
    // The rectangle of a node begins at its text, and the branch sign lies in the indentation to
    // its left. With a left edge of 20 and an indentation of 20 the click goes to x = 10.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() - tree->indentation() / 2, rect.center().y()));
    EXPECT_NE(tree->isExpanded(heading), expanded);
    // The click makes the heading the current node, so that the arrow keys act on it. Left then
    // closes it, or leaves it closed if the click on the sign had just done so, and the test need
    // not know which state it began in.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(heading).center());
    QTest::keyClick(tree, Qt::Key_Left);
    EXPECT_FALSE(tree->isExpanded(heading));
    QTest::keyClick(tree, Qt::Key_Right);
    EXPECT_TRUE(tree->isExpanded(heading));
    // Clicks on nodes of every kind leave the program as it was.
    for (int row = 0; row < window->treeModel().rowCount(); ++row) {
        const QModelIndex index = window->treeModel().index(row, 0);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
    }
    EXPECT_TRUE(session.isOpen());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(UseTheWindow, TheNoLabelsOptionChoosesNoLabelsAtEachOpening)
{
    // Reads the field that the layer's default section takes its labels from. An empty name means
    // that the layer draws no labels.
    const auto labelField = [this](const char *layer) {
        return session.map().find(layer)->sections().defaultSection().label.field;
    };
    EXPECT_EQ(window->cboCaptions->currentText(), "Label Detailed Entities");
    EXPECT_EQ(labelField("Detailed Entities"), "Entity");
    EXPECT_TRUE(labelField("Features").isEmpty());
    // The window goes before the session is closed, and both before the next window is made. That
    // one is built by hand, because `openWindow` passes no parameters to `FormCreate`.
    window.reset();
    session.close();
    window = std::make_unique<TfrmMainForm>(session, database);
    window->setMessageSink([this](const QString &text, bool) { messages << text; });
    window->FormCreate({"/nl"}, false);
    window->show();
    window->aOpenExecute();
    ASSERT_TRUE(session.isOpen());
    EXPECT_EQ(window->cboCaptions->currentText(), "No Labels");
    for (const char *layer : {"Detailed Entities", "Features", "Archaeological base mapping"})
        EXPECT_TRUE(labelField(layer).isEmpty()) << layer;
}

TEST_F(UseTheWindow, TheCaptionToolbarRelabelsTheMap)
{
    ASSERT_TRUE(drawn());
    const QImage before = viewer().mapImage();
    // "Label Features" chosen with the keyboard: the map is drawn again with the features'
    // numbers instead of the entities'.
    window->cboCaptions->setFocus();
    // One step down from the entry chosen at opening, "Label Detailed Entities", which makes this
    // depend on the order of the list. The text check after it shows that the expected entry was
    // reached.
    QTest::keyClick(window->cboCaptions, Qt::Key_Down);
    EXPECT_EQ(window->cboCaptions->currentText(), "Label Features");
    EXPECT_EQ(session.map().find("Features")->sections().defaultSection().label.field, "Feature");
    EXPECT_TRUE(session.map().find("Detailed Entities")->sections().defaultSection().label.field.isEmpty());
    // The box hands the focus on to the map once a choice is made, so the next key or wheel turn
    // does not change the captions by accident.
    EXPECT_TRUE(window->GIS->hasFocus());
    ASSERT_TRUE(drawn());
    EXPECT_FALSE(viewer().mapImage() == before);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(UseTheWindow, CategoryTreeClicksShowLandscapesAndClassifyLayers)
{
    TDisplayController &display = window->thematicDisplay().controller();
    const QImage before = viewer().mapImage();
    // Taken before any click, so the check after the headings tells "unchanged" without fixing a
    // number here.
    const int sectionsAtOpening = sectionCount("Features");

    // Headings and groups do nothing.
    for (const char *caption : {"Landscape", "Landscapes", "Classify all finds by"})
        clickTreeNode(caption);
    EXPECT_FALSE(display.HasCategories());
    EXPECT_EQ(sectionCount("Features"), sectionsAtOpening);

    // A landscape: shown in its colour, named in the layer legend, and Reset is offered.
    const TLegendNode *landscapes = session.categoryTree().FindCaption("Landscapes");
    // Two landscapes are needed: the first is chosen on its own, and the second is added later
    // while the finds are already classified.
    ASSERT_TRUE(landscapes && landscapes->ChildCount() > 1);
    const TMyRec first = *landscapes->Child(0)->Record;
    clickTreeNode(first.Caption);
    EXPECT_TRUE(display.IsSelectedValue(first.CategoryValue));
    EXPECT_EQ(display.CategoryField(), first.FieldName);
    // One landscape gives two sections. Number 0 is the layer's default section, and number 1
    // carries the landscape's value as its legend.
    EXPECT_EQ(sectionCount("Features"), 2);
    EXPECT_EQ(session.map().find("Features")->sections()[1].legend, first.CategoryValue);
    EXPECT_TRUE(action("aReset")->isEnabled());
    ASSERT_TRUE(drawn());
    EXPECT_FALSE(viewer().mapImage() == before);

    // The finds by material: loaded from "spatialdata", limited to the landscape, current.
    clickTreeNode("Material");
    gis::GisLayer *finds = session.map().find("allfinds.shp");
    ASSERT_NE(finds, nullptr);
    EXPECT_GT(finds->sections().count(), 2);
    // Each class is limited to the chosen landscapes, so its query is the landscape selection
    // joined with one material. The last section takes everything outside the selection, which is
    // why it holds the same selection negated.
    EXPECT_TRUE(finds->sections()[1].query.startsWith(display.SelectionQuery() + " AND Material = "));
    EXPECT_EQ(finds->sections()[finds->sections().count() - 1].query, "Not " + display.SelectionQuery());
    EXPECT_EQ(session.currentLayer(), "allfinds.shp");
    EXPECT_EQ(window->StatusBar1->panelText(0), "Current layer: allfinds.shp");
    EXPECT_EQ(window->cboCaptions->currentText(), "No Labels");
    EXPECT_TRUE(session.map().find("Features")->active()) << "the finds keep the entity layers shown";

    // A second landscape re-classifies the finds with both.
    const TMyRec second = *landscapes->Child(1)->Record;
    clickTreeNode(second.Caption);
    // Section 1 is looked at again through the same layer pointer. The value has to appear in
    // quoted form, as the controller writes it into its queries.
    EXPECT_TRUE(finds->sections()[1].query.contains(TDisplayController::Quoted(second.CategoryValue)));

    // The same field again recolours the classes instead of building them anew.
    QStringList queries;
    // Queries and colours are kept apart because the second click on the same field must leave the
    // first list as it is and change the other.
    QList<quint32> colours;
    for (const gis::GisSection &section : finds->sections()) {
        queries << section.query;
        colours << section.marker.color;
    }
    clickTreeNode("Material");
    QStringList queriesAfter;
    QList<quint32> coloursAfter;
    for (const gis::GisSection &section : finds->sections()) {
        queriesAfter << section.query;
        coloursAfter << section.marker.color;
    }
    EXPECT_EQ(queriesAfter, queries);
    // The lists are compared as a whole, so one class with a new colour is enough. It need not be
    // so for every class, since the colours are drawn at random.
    EXPECT_NE(coloursAfter, colours);

    // Another shapefile hides the entity layers.
    clickTreeNode("Palaeochannels");
    ASSERT_NE(session.map().find("Palaeochannels.shp"), nullptr);
    EXPECT_FALSE(session.map().find("Features")->active());
    EXPECT_FALSE(session.map().find("Detailed Entities")->active());

    // Reset gives the entity layers back their one section and shows them.
    clickToolButton("aReset");
    EXPECT_FALSE(display.HasCategories());
    // The count falls from 2 to 1: the landscape's section is gone and the default one stays.
    EXPECT_EQ(sectionCount("Features"), 1);
    EXPECT_TRUE(session.map().find("Features")->active());
    EXPECT_FALSE(action("aReset")->isEnabled());
    ASSERT_TRUE(drawn());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

namespace {

/// What the command line draws of the window's map, at the window's size and extent.
QImage commandLinePicture(const QString &project, const gis::GisViewerWnd &viewer, const QStringList &clicks)
{
    testsupport::TempDir dir;
    const QString file = dir.filePath("map.png");
    const gis::GisExtent e = viewer.visibleExtent();
    // Seventeen significant digits bring a double back exactly when it is read again. Fewer could
    // shift the extent slightly and with it the edges of the shapes.
    const QString extent = QStringList{QString::number(e.XMin, 'g', 17), QString::number(e.YMin, 'g', 17),
                                       QString::number(e.XMax, 'g', 17), QString::number(e.YMax, 'g', 17)}
                               .join(',');
    const testsupport::ProgramRun run = testsupport::runBuiltProgram(
        "delvescope-cli", QStringList{"render", project, "--out", file, "--size",
                                      QStringLiteral("%1x%2").arg(viewer.width()).arg(viewer.height()), "--extent", extent} +
                              clicks);
    // A failed run does not end the function, and the picture returned is then empty. The callers
    // therefore compare sizes first, before any pixel is read.
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    // The image is read into memory here, before the temporary folder and its file go. Both sides
    // of a comparison are brought to this format, so that neither carries transparency.
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

/// Whether two pixels are one colour but for the rounding of a raster drawn at another scale.
bool sameColour(QRgb a, QRgb b)
{
    // The limit holds for each channel alone. A red of 100 against 112 is still the same colour,
    // and against 113 it is not, even if green and blue agree.
    constexpr int kRounding = 12;
    return std::abs(qRed(a) - qRed(b)) <= kRounding && std::abs(qGreen(a) - qGreen(b)) <= kRounding &&
           std::abs(qBlue(a) - qBlue(b)) <= kRounding;
}

/// The share of pixels that are not the same colour in `a` and `b`.
double differingShare(const QImage &a, const QImage &b)
{
    // Both images must have the same size and not be empty, because the loops follow the first one
    // and the result is divided by its area.
    qint64 differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += sameColour(a.pixel(x, y), b.pixel(x, y)) ? 0 : 1;
    return double(differing) / double(a.width() * a.height());
}

/// The share of pixels whose colour in `b` is not the one most pixels of their colour in `a`
/// take there (a colour kept counting as itself): 0 when `b` is `a` with some colours each
/// replaced by one other, more when a shape is missing or added.
double recolouringMismatch(const QImage &a, const QImage &b)
{
    QHash<QRgb, QHash<QRgb, int>> counts;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb from = a.pixel(x, y);
            const QRgb to = b.pixel(x, y);
            // For each colour in `a`, counts which colours stand at the same places in `b`. A
            // nearly equal colour is booked as the old one, so that the rounding of rasters does
            // not split one colour into many.
            ++counts[from][sameColour(from, to) ? from : to];
        }
    }
    qint64 mismatched = 0;
    for (const QHash<QRgb, int> &to : std::as_const(counts)) {
        int total = 0, most = 0;
        for (const int n : to) {
            total += n;
            most = std::max(most, n);
        }
        // If 100 pixels of one colour become 97 blue and 3 green, `total` is 100 and `most` is 97,
        // so 3 count as mismatched. A colour that changes as a whole adds nothing.
        mismatched += total - most;
    }
    return double(mismatched) / double(a.width() * a.height());
}

} // namespace

// The command line's category rules are the window's: the same clicks in the category tree, given
// as --category and --classify, draw the same picture.
TEST_F(UseTheWindow, TheCommandLineDrawsTheCategoryTreesClicksAsTheWindowDoes)
{
    window->cboCaptions->setFocus();
    QTest::keyClick(window->cboCaptions, Qt::Key_End); // "No Labels": the command line draws none of the look's
    ASSERT_EQ(window->cboCaptions->currentText(), "No Labels");
    const TLegendNode *landscapes = session.categoryTree().FindCaption("Landscapes");
    ASSERT_TRUE(landscapes && landscapes->ChildCount() > 1);
    QStringList clicks;
    // Each landscape is clicked in the tree, and the same record is turned into an argument of the
    // form field=value, with :colour added only if the record has one. The arguments add up, as
    // the clicks do in the window.
    for (int i : {0, 1}) {
        const TMyRec rec = *landscapes->Child(i)->Record;
        clickTreeNode(rec.Caption);
        clicks << "--category"
               << rec.FieldName + '=' + rec.CategoryValue + (rec.ColorText.isEmpty() ? QString() : ':' + rec.ColorText);
    }
    ASSERT_TRUE(drawn());
    const QImage shown = viewer().mapImage().convertToFormat(QImage::Format_RGB32);
    const QImage drawnByCli = commandLinePicture(session.projectFile(), viewer(), clicks);
    ASSERT_EQ(drawnByCli.size(), shown.size());
    // On a map of 800 by 600 this allows fewer than 240 differing pixels out of 480000.
    EXPECT_LT(differingShare(drawnByCli, shown), 0.0005) << "the landscapes chosen are drawn alike";

    // A classification: its classes take random colours, so the pictures agree up to them.
    const QModelIndexList material = window->treeModel().match(window->treeModel().index(0, 0), Qt::DisplayRole, "Material",
                                                               1, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(material.size(), 1);
    // The record behind the clicked node gives the layer and field for the command line, so both
    // sides classify by the same data. The search is the one `clickTreeNode` makes, and so ends at
    // the same node.
    const TLegendNode *node = window->treeModel().NodeOf(material.first());
    ASSERT_TRUE(node && node->Record);
    clickTreeNode("Material");
    clicks << "--classify" << node->Record->LayerRef + ':' + node->Record->FieldName;
    ASSERT_TRUE(drawn());
    const QImage classified = viewer().mapImage().convertToFormat(QImage::Format_RGB32);
    // Makes sure that the click changed the picture at all. Without it, two unclassified pictures
    // would pass the comparison that follows.
    EXPECT_FALSE(classified == shown);
    const QImage classifiedByCli = commandLinePicture(session.projectFile(), viewer(), clicks);
    ASSERT_EQ(classifiedByCli.size(), classified.size());
    // Compared in both directions, because one alone misses merged colours. If two classes of the
    // first picture shared one colour in the second, this direction would give 0, and only the
    // other would show that one colour splits into two.
    EXPECT_LT(recolouringMismatch(classified, classifiedByCli), 0.002);
    EXPECT_LT(recolouringMismatch(classifiedByCli, classified), 0.002);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

namespace {

TEST_F(UseTheWindow, ALandscapeColourChangedInTheFilterIsKeptWhenTheWindowCloses)
{
    // The layer legend's "Features" row makes the landscape filter the toolbar's filter.
    QTest::mouseClick(window->GIS_Legend->viewport(), Qt::LeftButton, {}, window->GIS_Legend->visualRect(legendRow("Features")).center());
    ASSERT_EQ(session.currentLayer(), "Features");
    QString key;
    const auto whenModal = [](std::function<void(QWidget &)> act) {
        // Looks once after 50 milliseconds, without trying again. It must therefore be called just
        // before the step that opens the dialog. The action is copied into the timer, since this
        // call has returned by the time it runs.
        QTimer::singleShot(50, [act]() {
            if (QWidget *modal = QApplication::activeModalWidget())
                act(*modal);
        });
    };
    whenModal([&](QWidget &filter) {
        auto *tree = filter.findChild<QTreeWidget *>();
        ASSERT_NE(tree, nullptr);
        // The third column holds the name under which the colour is stored. It is read from the
        // dialog, so the test does not depend on which landscape comes first.
        key = tree->topLevelItem(0)->text(2);
        const QRect swatch = tree->visualRect(tree->model()->index(0, 1));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, swatch.center());
        // The colour dialog, opened by a double click on the swatch.
        whenModal([&](QWidget &dialog) {
            auto *colours = qobject_cast<QColorDialog *>(&dialog);
            ASSERT_NE(colours, nullptr);
            colours->setCurrentColor(QColor(0, 0, 255));
            QTest::keyClick(colours, Qt::Key_Return);
        });
        // The colour dialog is answered by the timer set just above, while this double click is
        // still being handled. Return can go to the filter only afterwards, so the order of these
        // steps matters.
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, swatch.center());
        QTest::keyClick(&filter, Qt::Key_Return);
    });
    clickToolButton("aLegendFilter");
    // Stays empty if the timer found no modal window, so this also proves that the answer above
    // was carried out.
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    window->close();
    const QByteArray stored = testsupport::readFile(QDir(platform::UserDataFolder()).filePath("WendlowFen/UserSettings.ini"));
    // The colour set in the dialog was pure blue, which the settings file holds by its name. The
    // line is looked for only after closing, since that is when the change has to be on disk.
    EXPECT_TRUE(stored.contains(key.toUtf8() + "=clBlue")) << stored.toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

} // namespace
namespace {

/// Runs `answer` on the next modal window of type `Modal` (polling until one is up).
template <typename Modal>
void whenModal(std::function<void(Modal &)> answer)
{
    // Lives on the heap because it has to outlast this call. The answer is also run later, so
    // whatever it refers to must still exist when the modal window comes up, and the caller has to
    // wait for it.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer]() {
        auto *modal = qobject_cast<Modal *>(QApplication::activeModalWidget());
        if (!modal)
            return;
        // Stopped before the answer runs. An answer may open a further window with its own event
        // loop, in which a running timer would fire again and give the same answer twice.
        timer->stop();
        timer->deleteLater();
        answer(*modal);
    });
    timer->start();
}

} // namespace

// What a window tells is shown over that window, under its title: the finds browser's export to
// a file of no known kind is refused over the browser, which stays in front.
TEST_F(UseTheWindow, ABrowsersMessageIsShownOverTheBrowser)
{
    // Takes away the fixture's sink, so that messages appear as real message boxes. Only then is
    // there a parent window and a title to look at.
    window->setMessageSink({});
    QMenuBar *bar = window->menuBar();
    QMenu *browse = nullptr;
    for (QAction *a : bar->actions())
        if (a->text() == "&Browse Data")
            browse = a->menu();
    ASSERT_TRUE(browse);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(browse->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browse));
    QTest::mouseClick(browse, Qt::LeftButton, {}, browse->actionGeometry(action("aFinds")).center());
    TfrmDBBase *browser = window->recordActions().findsBrowser();
    ASSERT_TRUE(browser);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));

    testsupport::TempDir dir;
    QWidget *over = nullptr;
    QString title;
    whenModal<QFileDialog>([&](QFileDialog &dialog) {
        // The watch for the message box is set before Save is pressed, because the refusal appears
        // as a result of that click and waits for an answer.
        whenModal<QMessageBox>([&](QMessageBox &box) {
            over = box.parentWidget() ? box.parentWidget()->window() : nullptr;
            title = box.windowTitle();
            QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
        });
        // This is the object name inside Qt's own file dialog, so the test needs that dialog and
        // not the one of the platform.
        auto *name = dialog.findChild<QLineEdit *>("fileNameEdit");
        ASSERT_TRUE(name);
        name->setText(dir.filePath("rows.abc"));
        QTest::mouseClick(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Save), Qt::LeftButton);
    });
    QWidget *exportButton = browser->findChild<QToolBar *>("tbarMain")->widgetForAction(browser->aExport);
    ASSERT_TRUE(exportButton);
    QTest::mouseClick(exportButton, Qt::LeftButton);
    // The title is filled in when the box is answered, so waiting for it means waiting for the
    // whole exchange. If no box comes within five seconds, the checks below fail and the test does
    // not hang.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !title.isEmpty(); }, 5000));
    EXPECT_EQ(over, browser);
    EXPECT_EQ(title, "Browsing Finds");
    browser->close();
}

TEST_F(UseTheWindow, ASelectClickOnAFeatureOpensItsRecordWindow)
{
    clickToolButton("aSelect");
    ASSERT_TRUE(drawn());
    const auto &features = dynamic_cast<const gis::GisLayerVector &>(*session.map().find("Features"));
    const QPointF corner = features.geometry().part(0, 0)[0];
    // Asks the viewer which shape it finds at the corner, since neighbouring features may share
    // it. The record windows are compared with this shape, not simply with number 0, whose corner
    // was taken.
    const std::optional<std::uint32_t> shape = viewer().locate(features, viewer().mapToScreen(corner), 5);
    ASSERT_TRUE(shape.has_value());
    const QPoint at = viewer().mapToScreen(corner).toPoint();
    // One window per click.
    QTest::mouseClick(&viewer(), Qt::LeftButton, {}, at);
    QTest::mouseClick(&viewer(), Qt::LeftButton, {}, at);
    const QList<TfrmDBText *> open = window->featureRecords().windows();
    ASSERT_EQ(open.size(), 2) << messages.join('\n').toStdString();
    for (TfrmDBText *record : open) {
        EXPECT_TRUE(record->isVisible());
        EXPECT_EQ(QString::number(record->feature()), features.attributeText(*shape, "Feature"));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // The windows read the open dataset: they close with it.
    session.close();
    EXPECT_TRUE(window->featureRecords().windows().isEmpty());
}

TEST_F(UseTheWindow, ARecordWindowsPhotographsButtonOpensTheImageWindow)
{
    // A feature with photographs, clicked on the map where no other feature is nearer.
    data::DataQuery withPhotos(session.database());
    withPhotos.setSql("SELECT Feature FROM Features WHERE HasPhotos = True ORDER BY Feature");
    QSet<QString> photographed;
    for (data::Recordset &rows = withPhotos.open(); !rows.isEof(); rows.next())
        photographed.insert(rows.fieldValue(0).toString());
    ASSERT_FALSE(photographed.isEmpty());
    clickToolButton("aSelect");
    ASSERT_TRUE(drawn());
    const auto &features = dynamic_cast<const gis::GisLayerVector &>(*session.map().find("Features"));
    std::optional<QPoint> at;
    // Looks for a photographed feature whose first corner can be clicked: it has to lie inside the
    // view, and the viewer must find this very shape there. Otherwise the click would open the
    // record of a neighbour, perhaps one without photographs. The loop ends at the first place
    // that fits.
    for (std::uint32_t shape = 0; shape < features.shapeCount() && !at; ++shape) {
        if (!photographed.contains(features.attributeText(shape, "Feature")))
            continue;
        const QPoint corner = viewer().mapToScreen(features.geometry().part(shape, 0)[0]).toPoint();
        if (viewer().rect().contains(corner) && viewer().locate(features, corner, 5) == shape)
            at = corner;
    }
    ASSERT_TRUE(at.has_value());
    QTest::mouseClick(&viewer(), Qt::LeftButton, {}, *at);
    ASSERT_EQ(window->featureRecords().windows().size(), 1) << messages.join('\n').toStdString();
    TfrmDBText *record = window->featureRecords().windows().front();
    ASSERT_TRUE(record->aPhotos->isEnabled());
    QToolButton *button = nullptr;
    // The button may be on any of the record window's toolbars. A bar that does not hold the
    // action gives a null pointer, which the cast passes on, so only the right bar sets `button`.
    for (QToolBar *bar : record->findChildren<QToolBar *>())
        if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(record->aPhotos)))
            button = b;
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(window->imageWindows().windows().size(), 1);
    EXPECT_TRUE(window->imageWindows().windows().front()->isVisible());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    session.close();
    // The image window was opened from a record window, but it too has to close with the dataset.
    EXPECT_TRUE(window->imageWindows().windows().isEmpty());
}

TEST_F(UseTheWindow, EveryHelpPictureSceneOpensItsWindow)
{
    // The scenes of the help's pictures reach their windows through the main window's commands
    // and controls by name: one that no longer can shows here, not only when the pictures are
    // made again. A modal window is pictured and closed while it waits for the user.
    const QMap<QString, QString> modalWindows = {{"legend-filter", "TfrmLegendFilter"},
                                                 {"landscapes-filter", "TLegendFilterLandscapes"},
                                                 {"display-properties", "TfrmDisplayProperties"},
                                                 {"export", "TfrmExportLayer"},
                                                 {"distribution", "TfrmDistribution"},
                                                 {"about", "TfrmAbout"}};
    for (const TScreenshotScene &scene : ScreenshotScenes()) {
        const QString name = QString::fromLatin1(scene.name);
        // Its Open Project dialog needs a second dataset installed.
        if (name == "open-project")
            continue;
        SCOPED_TRACE(scene.name);
        QString modal;
        QImage picture;
        QStringList withoutIcon; ///< the windows shown without the program's icon
        // Lists every visible top-level window whose icon is not the program's. Menus and tooltips
        // are left out, as they have no title bar to show one.
        const auto checkIcons = [&]() {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && !w->windowFlags().testFlag(Qt::Popup) && !w->windowFlags().testFlag(Qt::ToolTip) &&
                    iconImage(w->windowIcon()) != iconImage(appIcon("app")))
                    withoutIcon << QString::fromLatin1(w->metaObject()->className()) + " \"" + w->windowTitle() + "\"";
            }
        };
        // Declared after the values its handler writes, so it is destroyed before them at the end
        // of each round. For a modal scene the handler runs while `prepare` is still waiting for
        // the dialog.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&]() {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            modal = QString::fromLatin1(dialog->metaObject()->className());
            // The picture has to be taken now, while the dialog is still open. Rejecting it
            // afterwards lets `prepare` return, so nothing in the dialog is accepted.
            picture = scene.picture(*window);
            checkIcons();
            dialog->reject();
        });
        watch.start(20);
        ASSERT_TRUE(scene.prepare(*window)) << messages.join('\n').toStdString();
        ASSERT_TRUE(drawn());
        // Gives the watch about two more ticks, at 20 and 40 milliseconds, to catch a dialog that
        // opens late. It is stopped before the ordinary picture is taken, so it cannot interfere
        // with that.
        QTest::qWait(50);
        watch.stop();
        if (modalWindows.contains(name)) {
            EXPECT_EQ(modal, modalWindows.value(name));
        } else {
            // An unexpected dialog shows up here by its class name, since the watch has closed it
            // and noted it. For these scenes the picture is taken only now, from the window that
            // stayed open.
            EXPECT_TRUE(modal.isEmpty()) << modal.toStdString();
            picture = scene.picture(*window);
            checkIcons();
        }
        EXPECT_FALSE(picture.isNull());
        EXPECT_TRUE(withoutIcon.isEmpty()) << withoutIcon.join(", ").toStdString();
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        // The next scene starts from the window as the dataset opened.
        window.reset();
        session.close();
        openWindow();
    }
}

namespace {

/// The commands of the window's action list and the caption toolbar's controls that are on.
QStringList commandsOn(TfrmMainForm &window)
{
    QStringList on;
    for (QAction *a : window.ActionList1())
        if (a->isEnabled())
            on << a->objectName();
    // The caption controls are widgets and not part of the action list, so they are asked
    // separately and come last in the result.
    for (QWidget *control : std::initializer_list<QWidget *>{window.cboCaptions, window.cboFontList, window.cboFontSize,
                                                             window.tbTransparent})
        if (control->isEnabled())
            on << control->objectName();
    return on;
}

/// A layer of `count` small squares in a row.
std::unique_ptr<gis::GisLayerVector> manySquares(const QString &name, int count, QPointF origin)
{
    auto layer = std::make_unique<gis::GisLayerVector>(QString(), name);
    layer->setEpsg(27700);
    layer->addField({"Number", gis::GisFieldType::Integer, 9, 0});
    for (int i = 0; i < count; ++i) {
        const std::uint32_t s = layer->createShape(gis::GisShapeType::Polygon);
        // Squares of side 1 are set 2 apart in rows of 400. Number 401 (`i` = 400) starts the
        // second row, at the origin's x and 2 above its y. The gaps keep neighbours from touching.
        const double x = origin.x() + (i % 400) * 2;
        const double y = origin.y() + (i / 400) * 2;
        // The first corner is given again as the fifth point, which closes the ring.
        for (const QPointF &p : {QPointF(x, y), QPointF(x, y + 1), QPointF(x + 1, y + 1), QPointF(x + 1, y), QPointF(x, y)})
            layer->addPoint(s, p);
        layer->setAttribute(s, "Number", QString::number(i + 1));
    }
    return layer;
}

} // namespace

TEST_F(UseTheWindow, MeasuringHoldsEveryCommandWhileTheLegendsTheTreeAndTheMiddleButtonAreUsed)
{
    clickToolButton("aDistance");
    // The pointer turns null when the measuring window is deleted, which the test later uses to
    // see that End has really removed it.
    const QPointer<TfrmDistance> measuring = window->toolActions().distanceWindow();
    ASSERT_FALSE(measuring.isNull());
    // Nothing at all may be on, not even "aDistance" itself. The same check is repeated after each
    // of the following steps, because making a layer current or showing a landscape works out the
    // commands anew and could switch some on.
    EXPECT_EQ(commandsOn(*window), QStringList());

    // The measured path's own layer offers no command in the legend's menu: it cannot be removed.
    const QModelIndex drafting = legendRow("Drafting");
    ASSERT_TRUE(drafting.isValid());
    QStringList offered;
    QTimer::singleShot(50, [&] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            for (QAction *a : popup->actions())
                if (a->isEnabled() && !a->isSeparator())
                    offered << a->text();
            QTest::keyClick(popup, Qt::Key_Escape);
        }
    });
    QTest::mouseClick(window->GIS_Legend->viewport(), Qt::RightButton, {}, window->GIS_Legend->visualRect(drafting).center());
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 2000));
    EXPECT_EQ(offered, QStringList());
    EXPECT_EQ(commandsOn(*window), QStringList());

    // A layer made current in the layer legend, a landscape shown from the category tree.
    QTest::mouseClick(window->GIS_Legend->viewport(), Qt::LeftButton, {}, window->GIS_Legend->visualRect(legendRow("Features")).center());
    ASSERT_EQ(session.currentLayer(), "Features");
    EXPECT_EQ(commandsOn(*window), QStringList());
    const TLegendNode *landscapes = session.categoryTree().FindCaption("Landscapes");
    ASSERT_TRUE(landscapes && landscapes->ChildCount() > 0);
    clickTreeNode(landscapes->Child(0)->Record->Caption);
    EXPECT_EQ(commandsOn(*window), QStringList());

    // Two middle clicks pan and come back to measuring: the clicks after them still measure.
    QTest::mouseClick(&viewer(), Qt::LeftButton, {}, mapCentre());
    // A single point has been set at this moment. The middle clicks must not add another or drop
    // it, so that the next left click completes exactly one line.
    QTest::mouseClick(&viewer(), Qt::MiddleButton, {}, mapCentre());
    EXPECT_EQ(viewer().mode(), gis::GisViewerWnd::Mode::Drag);
    QTest::mouseClick(&viewer(), Qt::MiddleButton, {}, mapCentre());
    EXPECT_EQ(viewer().tool(), &window->toolActions().measureTool());
    QTest::mouseClick(&viewer(), Qt::LeftButton, {}, mapCentre() + QPoint(60, 0));
    ASSERT_FALSE(measuring.isNull());
    EXPECT_EQ(measuring->Lines().size(), 1);

    // End: the commands are as the window stands now, a layer current and a landscape shown.
    QTest::mouseClick(measuring->findChild<QPushButton *>("cmdEnd"), Qt::LeftButton);
    // The window may be deleted a little after the click, so the commands are read only once it is
    // gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return measuring.isNull(); }, 2000));
    const QStringList on = commandsOn(*window);
    // "aLegendFilter" and "aZoomLayer" need a current layer and "aReset" a shown landscape, and
    // both came about while measuring. The state must therefore be worked out from the window as
    // it is now, not put back as it was before.
    for (const char *command : {"aLegendFilter", "aReset", "aZoomIn", "aPan", "aDistance", "aExportLayer", "aZoomLayer", "cboCaptions"})
        EXPECT_TRUE(on.contains(command)) << command;
    EXPECT_EQ(session.map().find("Drafting"), nullptr);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// The Explore panel's area tool and Distribution wait while measuring: a click on the map goes on
// measuring and leaves the query as it was; End gives them back.
TEST_F(UseTheWindow, TheExplorePanelsMapToolWaitsWhileMeasuring)
{
    clickToolButton("aExplore");
    TExplorePanel &panel = window->explorePanel();
    auto *area = panel.findChild<QToolButton *>("btnSelectArea");
    auto *distribution = panel.findChild<QToolButton *>("btnDistribution");
    ASSERT_TRUE(area && distribution);
    // The Distribution button comes on only when the finds have been read, which goes on in the
    // background. The test waits for it, so that a disabled button later can be put down to
    // measuring.
    ASSERT_TRUE(QTest::qWaitFor([&] { return distribution->isEnabled(); }, 20000)) << "the finds index is read";
    // The area tool is chosen first, so that starting to measure has to take the map from it and
    // not merely find it unused.
    QTest::mouseClick(area, Qt::LeftButton);
    ASSERT_TRUE(area->isChecked());

    clickToolButton("aDistance");
    const QPointer<TfrmDistance> measuring = window->toolActions().distanceWindow();
    ASSERT_FALSE(measuring.isNull());
    EXPECT_FALSE(area->isChecked());
    EXPECT_FALSE(area->isEnabled());
    EXPECT_FALSE(distribution->isEnabled());
    // The click goes to a button that is off. It must neither check the button nor put the area
    // tool back on the map, so the measuring tool is looked for right after it.
    QTest::mouseClick(area, Qt::LeftButton);
    EXPECT_EQ(viewer().tool(), &window->toolActions().measureTool());
    QTest::mouseClick(&viewer(), Qt::LeftButton, {}, mapCentre());
    QTest::mouseClick(&viewer(), Qt::LeftButton, {}, mapCentre() + QPoint(60, 0));
    EXPECT_EQ(measuring->Lines().size(), 1);
    // The two clicks on the map made one measured line. Had the area tool still been listening,
    // they could have set an area in the query.
    EXPECT_TRUE(panel.explorer().query().isEmpty());

    QTest::mouseClick(measuring->findChild<QPushButton *>("cmdEnd"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return measuring.isNull(); }, 2000));
    EXPECT_TRUE(area->isEnabled());
    EXPECT_TRUE(distribution->isEnabled());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

namespace {

/// Chooses `layer` in the export window when it opens, and OK.
void answerExportWindow(const QString &layer)
{
    // Must be called before the export starts. The timer fires as soon as events are handled
    // again, which is when the export window is up and waiting. The layer name is copied, since
    // the call has returned by then.
    QTimer::singleShot(0, [layer]() {
        QWidget *dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto *combo = dialog->findChild<QComboBox *>("cboLayersList");
        ASSERT_NE(combo, nullptr);
        QTest::keyClick(combo, Qt::Key_Home);
        // Goes down from the first entry until the name matches. The count limits the steps, so a
        // layer that is not in the list ends in the failed check below and not in an endless loop.
        for (int i = 0; i < combo->count() && combo->currentText() != layer; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentText(), layer);
        QTest::mouseClick(dialog->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    });
}

} // namespace

TEST_F(UseTheWindow, AnExportHoldsWhatWouldTakeItsLayerAndEscOrClosingTheWindowCancelsIt)
{
    // A layer large enough to be still written while the user goes on.
    session.map().add(manySquares("Many squares", 120000, session.map().extent().center()));
    testsupport::TempDir out;
    // Stands in for the file dialog and is kept for both rounds. It refers to `out`, which has to
    // live as long as an export can be started.
    window->toolActions().setSaveFileChooser([&](const QString &) { return out.filePath("squares.gml"); });
    const auto filesLeft = [&out]() {
        // Hidden files and folders are listed too, so a partly written file left under another
        // name would be noticed.
        return QDir(out.path()).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot);
    };

    // Esc comes first because the window and the dataset stay open after it. Closing ends the
    // session, so nothing could be exported in a round after that.
    for (const bool byClosing : {false, true}) {
        SCOPED_TRACE(byClosing ? "closing the window" : "Esc");
        QTest::mouseClick(window->GIS_Legend->viewport(), Qt::LeftButton, {},
                          window->GIS_Legend->visualRect(legendRow("Many squares")).center());
        ASSERT_TRUE(action("aDeleteLayer")->isEnabled()) << "a layer the user added can be removed";
        answerExportWindow("Many squares");
        action("aExportLayer")->trigger();
        ASSERT_TRUE(window->toolActions().exportJob().isRunning());
        // Nothing may remove the layer, open another dataset or start a second export meanwhile.
        QTest::mouseClick(window->GIS_Legend->viewport(), Qt::LeftButton, {},
                          window->GIS_Legend->visualRect(legendRow("Many squares")).center());
        // Read after the layer was clicked again. That click makes the layer current and would
        // normally offer its removal, which must stay off while the export still reads it.
        const QStringList on = commandsOn(*window);
        for (const char *command : {"aDeleteLayer", "aOpen", "aExportLayer"})
            EXPECT_FALSE(on.contains(command)) << command;
        EXPECT_TRUE(on.contains("aZoomIn")) << "the map is still there to use";

        if (!byClosing) {
            // Esc in the window, active again once the export's dialogs have gone.
            QApplication::setActiveWindow(window.get());
            QTest::keyClick(window.get(), Qt::Key_Escape);
            // The export does not end at the key press but some time later, so the test waits
            // before it reads the message and the commands.
            ASSERT_TRUE(QTest::qWaitFor([this] { return !window->toolActions().exportJob().isRunning(); }, 20000));
            EXPECT_EQ(messages, QStringList{"The export was cancelled: no file was written"});
            EXPECT_TRUE(action("aDeleteLayer")->isEnabled());
            // The list is emptied for the next round, where closing the window must not report
            // anything.
            messages.clear();
        } else {
            QString asked;
            QTimer::singleShot(0, [&asked] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                asked = box->text();
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            });
            window->close();
            EXPECT_TRUE(asked.startsWith("A map layer is being exported")) << asked.toStdString();
            // Closing returns only after the export has ended, so no waiting is needed here,
            // unlike after Esc. The dataset is closed as well, which must not happen while a layer
            // is still being written.
            EXPECT_FALSE(window->toolActions().exportJob().isRunning());
            EXPECT_FALSE(session.isOpen());
            EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        }
        EXPECT_EQ(filesLeft(), QStringList());
    }
}

TEST_F(UseTheWindow, AnArchiveHoldsTheDatasetAndClosingTheWindowCancelsIt)
{
    testsupport::TempDir out;
    // A folder that does not exist yet, inside one that does. At the end `out` has to be empty, so
    // a cancelled archive must also take away the folder it made.
    const QString target = out.filePath("archive");
    window->archiveActions().setFolderChooser([&target]() { return target; });
    QStringList told;
    // The archive commands report through a messenger of their own, not through the window's sink.
    // Both have to be replaced to catch what is told.
    window->archiveActions().setMessenger([&told](const QString &text, bool) { told << text; });
    ASSERT_TRUE(action("aExportArchive")->isEnabled());
    action("aExportArchive")->trigger();
    ASSERT_TRUE(window->archiveActions().job().isRunning());
    const QStringList on = commandsOn(*window);
    for (const char *command : {"aOpen", "aExportLayer", "aExportArchive"})
        EXPECT_FALSE(on.contains(command)) << command;

    QString asked;
    // The question comes up while `close` is running, so its answer is set up beforehand. Yes
    // gives up the archive and lets the window close.
    QTimer::singleShot(0, [&asked] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        asked = box->text();
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    window->close();
    EXPECT_TRUE(asked.startsWith("The dataset is being written as an open archive")) << asked.toStdString();
    EXPECT_FALSE(window->archiveActions().job().isRunning());
    EXPECT_FALSE(session.isOpen());
    // The user has just agreed to stop, so no further message about it may follow.
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}
