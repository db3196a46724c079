/*
 * Drives a map window with its actions, synthetic mouse and wheel events and direct calls on its
 * navigation, printing and status objects, then checks the viewer's mode and zoom, the status
 * panels and the features handed to the selection. One group of tests shares a sample dataset
 * generated once for the suite and opens it in a new host for each test. The other builds its own
 * host, left empty or given a small square layer. Where a click may choose a feature, a recorder
 * is connected to the session first, so its lists hold exactly what the simulated input caused.
 */
#include "MapViewFixture.h"
#include "support/TestSupport.h"

#include "mapview/uStatusProgressBar.h"
#include "sampledata/SampleDataset.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

using Mode = gis::GisViewerWnd::Mode;

namespace {

/// Records the features chosen on their own in `session`'s selection (what opens record
/// windows), as text, and the messages told.
struct Chosen {
    // Holds one entry for each signal received, repeats included, so a size of 1 also proves that
    // a click was not reported twice.
    QStringList features;
    QStringList messages;
    explicit Chosen(DatasetSession &session)
    {
        // The slots capture `this` and have no receiver object, so they keep writing to the object
        // constructed here: a copy of the recorder would stay empty.
        QObject::connect(&session.selection(), &SelectionModel::chosen, [this](SelectionModel::Kind kind, qint64 number) {
            if (kind == SelectionModel::Kind::Feature)
                features << QString::number(number);
        });
        QObject::connect(&session, &DatasetSession::message, [this](const QString &text, bool) { messages << text; });
    }
};

/// A host whose map holds the sample dataset's project, shown whole.
class SampleMap : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, because generating the dataset for each test
    // would repeat the same work.
    static void SetUpTestSuite()
    {
        // Held by a static pointer because the directory must outlast the fixture object, which is
        // created anew for each test.
        s_dir = new testsupport::TempDir;
        sample::SampleOptions options;
        options.outputDir = s_dir->path();
        sample::SampleResult result;
        QString error;
        // A failed assertion returns from this function at once, so `s_project` stays empty and
        // SetUp() can tell that there is no dataset.
        ASSERT_TRUE(sample::generateSampleDataset(options, &result, &error)) << error.toStdString();
        s_project = result.projectFile;
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        ASSERT_FALSE(s_project.isEmpty());
        try {
            host.map().open(s_project);
        } catch (const std::exception &) {
            // Layers that fail are reported; the rest are open.
        }
        // Since a failure to open is swallowed above, this check decides whether the map is
        // usable: the tests need only the "Features" layer.
        ASSERT_NE(host.map().find("Features"), nullptr);
        host.viewer->fullExtent();
    }
    // Relies on SetUp() having found the layer. The cast is to a reference, so a layer of another
    // type throws std::bad_cast instead of giving null.
    gis::GisLayerVector &features() { return dynamic_cast<gis::GisLayerVector &>(*host.map().find("Features")); }
    /// A window point on the outline of the first shape of "Features", and that shape.
    QPoint onFeature(std::uint32_t *shape)
    {
        // The first vertex is certain to lie on the outline, while a centre could fall outside a
        // concave shape. The tolerance of 5 window pixels is divided by the zoom to get map units:
        // at a zoom of 2 it is 2.5.
        const QPointF corner = features().geometry().part(0, 0)[0];
        *shape = *features().locate(corner, 5 / host.viewer->zoom());
        return host.viewer->mapToScreen(corner).toPoint();
    }
    /// A window point 40 pixels away from every shape of "Features", if there is one.
    std::optional<QPoint> emptySpot()
    {
        // Tries a grid of points 10 pixels apart, (5,5), (15,5) and so on, row by row, and takes
        // the first that has no shape within 40 pixels.
        for (int y = 5; y < host.viewer->height(); y += 10)
            for (int x = 5; x < host.viewer->width(); x += 10)
                if (!host.viewer->locate(features(), QPointF(x, y), 40))
                    return QPoint(x, y);
        // Only grid points were tried, and a map full of shapes has none to offer, so callers must
        // test the result before using it.
        return std::nullopt;
    }

    static inline testsupport::TempDir *s_dir = nullptr;
    static inline QString s_project;
    // Must stay declared before `sinks`, whose initializer uses the host's session: members are
    // initialized in the order of declaration.
    mvtest::Host host;
    Chosen sinks{host.session};
};

// Sends one wheel event straight to `target`, so the widget passed in, not the real pointer
// position, decides who receives it. The angle is in eighths of a degree, 120 for one notch,
// positive when the wheel turns away from the user.
void sendWheel(QWidget *target, QPoint pos, int angle)
{
    QWheelEvent event(QPointF(pos), QPointF(target->mapToGlobal(pos)), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

TEST_F(SampleMap, WheelZoomsAboutThePointerOnlyOverTheMap)
{
    const double zoom = host.viewer->zoom();
    const QPoint at(100, 80);
    const QPointF mapPoint = host.viewer->screenToMap(at);

    // The legend gets the same wheel turn first, and the map's zoom must not react to it.
    sendWheel(host.legend->viewport(), QPoint(20, 20), -120);
    EXPECT_DOUBLE_EQ(host.viewer->zoom(), zoom);

    sendWheel(host.viewer, at, -120); // towards the user
    EXPECT_DOUBLE_EQ(host.viewer->zoom(), zoom * 1.2);
    // The map point that was under the pointer before the zoom must still be there, which fails if
    // the view zooms about its centre.
    EXPECT_NEAR(host.viewer->screenToMap(at).x(), mapPoint.x(), 1e-6);
    EXPECT_NEAR(host.viewer->screenToMap(at).y(), mapPoint.y(), 1e-6);
    sendWheel(host.viewer, at, 120); // away from the user
    // The two steps are not inverse: 1.2 * 0.8 = 0.96, so a zoom of 100 goes to 120 and then to
    // 96.
    EXPECT_DOUBLE_EQ(host.viewer->zoom(), zoom * 1.2 * 0.8);
}

TEST_F(SampleMap, ZoomInThenOutReturnsAndTheCursorIsAlwaysRestored)
{
    const double zoom = host.viewer->zoom();
    host.action("aZoomIn")->trigger();
    EXPECT_DOUBLE_EQ(host.viewer->zoom(), zoom * 2);
    host.action("aZoomOut")->trigger();
    EXPECT_DOUBLE_EQ(host.viewer->zoom(), zoom);
    host.action("aZoomExtents")->trigger();
    host.action("aZoomWindow")->trigger();
    EXPECT_EQ(host.viewer->mode(), Mode::Zoom);
    host.action("aPan")->trigger();
    EXPECT_EQ(host.viewer->mode(), Mode::Drag);
    host.action("aSelect")->trigger();
    EXPECT_EQ(host.viewer->mode(), Mode::Select);
    // Qt keeps override cursors on a stack for the whole application; null here means that no
    // action left one behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SampleMap, MiddleClickTogglesPanAndBack)
{
    host.action("aSelect")->trigger();
    QTest::mouseClick(host.viewer, Qt::MiddleButton, {}, QPoint(50, 50));
    EXPECT_EQ(host.viewer->mode(), Mode::Drag);
    QTest::mouseClick(host.viewer, Qt::MiddleButton, {}, QPoint(50, 50));
    EXPECT_EQ(host.viewer->mode(), Mode::Select);

    // From pan mode a middle click returns to the mode saved at the previous toggle.
    host.action("aZoomWindow")->trigger();
    // Saves Zoom as the mode to return to and switches to Drag. Choosing pan by its action next
    // must not overwrite the saved mode, so the following middle click gives Zoom again.
    QTest::mouseClick(host.viewer, Qt::MiddleButton, {}, QPoint(50, 50));
    host.action("aPan")->trigger();
    QTest::mouseClick(host.viewer, Qt::MiddleButton, {}, QPoint(50, 50));
    EXPECT_EQ(host.viewer->mode(), Mode::Zoom);
    EXPECT_TRUE(sinks.features.isEmpty());

    // A tool of the program's comes back after the pan, not the select tool.
    auto *tool = new gis::GisMapTool(*host.viewer);
    host.viewer->setTool(tool);
    QTest::mouseClick(host.viewer, Qt::MiddleButton, {}, QPoint(50, 50));
    EXPECT_EQ(host.viewer->mode(), Mode::Drag);
    QTest::mouseClick(host.viewer, Qt::MiddleButton, {}, QPoint(50, 50));
    // Compares addresses: the very tool object set above must be current again, not merely the
    // same mode.
    EXPECT_EQ(host.viewer->tool(), tool);
}

TEST_F(SampleMap, SelectClickHandsTheFeatureOfTheShapeOnce)
{
    host.action("aSelect")->trigger();
    std::uint32_t shape = 0;
    const QPoint at = onFeature(&shape);
    QTest::mouseClick(host.viewer, Qt::LeftButton, {}, at);
    ASSERT_EQ(sinks.features.size(), 1);
    // The recorder keeps the number as text, so it can be compared directly with the attribute of
    // the shape that was clicked.
    EXPECT_EQ(sinks.features[0], features().attributeText(shape, "Feature"));
    EXPECT_FALSE(sinks.features[0].isEmpty());
    EXPECT_EQ(host.session.selection().selected(SelectionModel::Kind::Feature),
              QList<qint64>{sinks.features[0].toLongLong()}) << "the feature is the selection";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Only the left button in select mode opens a record.
    QTimer::singleShot(50, [] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    QTest::mouseClick(host.viewer, Qt::RightButton, {}, at);
    host.action("aZoomWindow")->trigger();
    QTest::mouseClick(host.viewer, Qt::LeftButton, {}, at);
    // Still the one entry from the first left click; neither the right click nor the click in zoom
    // mode added another.
    EXPECT_EQ(sinks.features.size(), 1);
}

TEST_F(SampleMap, SelectClickOnAnEmptySpotHandsNothing)
{
    host.action("aSelect")->trigger();
    const std::optional<QPoint> spot = emptySpot();
    ASSERT_TRUE(spot);
    QTest::mouseClick(host.viewer, Qt::LeftButton, {}, *spot);
    EXPECT_TRUE(sinks.features.isEmpty());
}

TEST_F(SampleMap, AnotherToolOnTheMapTakesItsClicksItself)
{
    // A tool of the program's own (measuring, say) is current: a click opens no record.
    host.action("aSelect")->trigger();
    auto *tool = new gis::GisMapTool(*host.viewer);
    host.viewer->setTool(tool);
    std::uint32_t shape = 0;
    const QPoint at = onFeature(&shape);
    // Clicks a point known to lie on a shape, so an empty list can only mean that the tool kept
    // the click to itself.
    QTest::mouseClick(host.viewer, Qt::LeftButton, {}, at);
    EXPECT_TRUE(sinks.features.isEmpty());
    // With no tool set, the viewer falls back to the select mode chosen at the start, and the same
    // point now yields the feature.
    host.viewer->setTool(nullptr);
    QTest::mouseClick(host.viewer, Qt::LeftButton, {}, at);
    EXPECT_EQ(sinks.features.size(), 1) << "back to the select tool";
}

TEST_F(SampleMap, PointerCoordinatesInPanelsThreeAndFour)
{
    // The two coordinates differ, so exchanged axes would show in the panels.
    const QPoint at(123, 77);
    host.mapView->Navigation().GISMouseMove(at);
    const QPointF p = host.viewer->screenToMap(at);
    EXPECT_EQ(host.status->panelText(3), QString::asprintf("X: %.2f", p.x()));
    EXPECT_EQ(host.status->panelText(4), QString::asprintf("Y: %.2f", p.y()));
    EXPECT_TRUE(host.status->panelText(3).startsWith("X: "));
}

TEST_F(SampleMap, PrintsOneLandscapePageThroughThePreview)
{
    testsupport::TempDir out;
    const QString pdf = out.filePath("map.pdf");
    // Starts as portrait so that the landscape found later must have come from the printer handed
    // to the preview.
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double scale = 0;
    // Stands in for the preview dialog. It ignores the paint function it is offered, sends the
    // printer to a PDF file and calls PaintPage() itself, because that call returns the scale
    // checked below.
    host.log.preview = [&](QPrinter &printer, const std::function<void(QPrinter *)> &) {
        orientation = printer.pageLayout().orientation();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        scale = host.mapView->Printer().PaintPage(&printer);
    };
    // Taken before the action runs, since the print must cover what the window showed at that
    // moment.
    const gis::GisExtent shown = host.viewer->visibleExtent();
    host.action("aPrint")->trigger();
    EXPECT_EQ(orientation, QPageLayout::Landscape);
    EXPECT_EQ(host.mapView->Printer().PrintExtent(), shown);
    EXPECT_GT(scale, 0);
    // A rough lower bound in bytes, enough to tell a page with content from an empty file.
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(MapView, EmptyMapIgnoresPointerClicksAndWheel)
{
    mvtest::Host host;
    Chosen sinks(host.session);
    // Puts a known text in the panel so that a write by the pointer move would be noticed.
    host.status->setPanelText(3, "unchanged");
    host.action("aSelect")->trigger();
    host.mapView->Navigation().GISMouseMove({10, 10});
    QTest::mouseClick(host.viewer, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(host.viewer, Qt::MiddleButton, {}, QPoint(10, 10));
    const double zoom = host.viewer->zoom();
    sendWheel(host.viewer, {10, 10}, -120);
    EXPECT_EQ(host.status->panelText(3), "unchanged");
    // The middle click did not switch to pan either, unlike on a map that has layers.
    EXPECT_EQ(host.viewer->mode(), Mode::Select);
    EXPECT_DOUBLE_EQ(host.viewer->zoom(), zoom);
    EXPECT_TRUE(sinks.features.isEmpty());
}

TEST(MapView, AClickChoosesTheFeatureNumberOfTheLayerNamedFeaturesExactly)
{
    // Each case gives the layer name, the stored attribute text, the numbers expected in the
    // recorder and the start of the expected message, or null where nothing may be told.
    const struct {
        const char *layer;
        const char *value;
        QStringList chosen;
        const char *message;
    } cases[] = {
        {"Features", "8", {"8"}, nullptr},
        {"Features", "8.000", {"8"}, nullptr}, // a shapefile may keep it as a real number
        {"features", "7", {}, nullptr},        // another letter case is another layer
        {"Features", "4.5", {}, "The feature clicked has no feature number (4.5)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.layer + std::string(" ") + c.value);
        // A new host and recorder for each case, so the counts start from zero.
        mvtest::Host host;
        Chosen sinks(host.session);
        host.add(mvtest::squareLayer(c.layer, {0, 0, 100, 100}, 1, c.value));
        host.viewer->fullExtent();
        host.action("aSelect")->trigger();
        // Map point (0, 0) is a corner of the square, so the click lands on its outline.
        QTest::mouseClick(host.viewer, Qt::LeftButton, {}, host.viewer->mapToScreen({0, 0}).toPoint());
        EXPECT_EQ(sinks.features, c.chosen);
        if (c.message) {
            ASSERT_EQ(sinks.messages.size(), 1);
            EXPECT_TRUE(sinks.messages[0].startsWith(c.message)) << sinks.messages[0].toStdString();
        } else {
            EXPECT_TRUE(sinks.messages.isEmpty());
        }
    }
}

TEST(MapView, ScaleBarPlacementAndToggleTexts)
{
    mvtest::Host host;
    host.window.resize(1000, 700); // the bar is placed again on every resize of the map
    // Lets the pending resize and layout events run; without it the geometry read next could be
    // the old one.
    QCoreApplication::processEvents();
    const QRect map = host.viewer->geometry();
    const int W = map.width(), H = map.height();
    const QRect bar = host.scale->geometry();
    // The divisions are on integers. For a map 800 wide and 600 high, the bar starts 400 from its
    // left, is 400 - 80 = 320 wide and has its top at 600 - 50 = 550.
    EXPECT_EQ(bar.left(), map.left() + W / 2);
    EXPECT_EQ(bar.width(), W / 2 - W / 10);
    EXPECT_EQ(bar.top(), map.top() + H - H / 12);

    host.action("aShowScaleBar")->trigger();
    EXPECT_TRUE(host.scale->isHidden());
    EXPECT_FALSE(host.action("aShowScaleBar")->isChecked());
    // The text gives the present state first and then what a right click would change it to, so it
    // must be rewritten at each toggle.
    EXPECT_EQ(host.status->panelText(1), "Scale bar hidden: right click the map to show it");
    host.action("aShowScaleBar")->trigger();
    EXPECT_FALSE(host.scale->isHidden());
    EXPECT_TRUE(host.action("aShowScaleBar")->isChecked());
    EXPECT_EQ(host.status->panelText(1), "Scale bar visible: right click the map to hide it");
}

// The pair passed to GISBusy() selects the phase: (0, 0) starts, (-1, -1) ends, and other values
// are position and maximum. Progress without a start must not create a bar.
TEST(MapView, BusyReportsShowAProgressBarOverPanelZero)
{
    mvtest::Host host;
    TMapStatus &status = host.mapView->Status();
    status.GISBusy(-1, -1); // an end without a start does nothing
    status.GISBusy(3, 10);
    EXPECT_EQ(status.ProgressBar(), nullptr);

    status.GISBusy(0, 0);
    ASSERT_NE(status.ProgressBar(), nullptr);
    TQBStatusPBar *bar = status.ProgressBar();
    EXPECT_EQ(bar->ProgressBar()->geometry(), host.status->panelRect(0));
    EXPECT_TRUE(bar->ProgressBar()->isVisible());
    status.GISBusy(0, 0); // a second start keeps the bar
    // Comparing pointers shows that the second start neither replaced the bar nor stacked another
    // on it.
    EXPECT_EQ(status.ProgressBar(), bar);
    status.GISBusy(4, 10);
    EXPECT_EQ(bar->Max(), 10);
    EXPECT_EQ(bar->Position(), 4);
    status.GISBusy(-1, -1);
    EXPECT_EQ(status.ProgressBar(), nullptr);
    // The widget must be gone at once: one merely scheduled with deleteLater() would still be
    // found among the children here.
    EXPECT_TRUE(host.status->findChildren<QProgressBar *>().isEmpty());
}

TEST(MapView, HelpContextsFollowClicksAndFocus)
{
    mvtest::Host host;
    TMapNavigation &nav = host.mapView->Navigation();
    EXPECT_EQ(nav.HelpContext(), 1);
    QTest::mousePress(host.viewer, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(host.viewer, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(nav.HelpContext(), 13);
    // Sent by hand because a real focus change depends on the window being active, which a test
    // run cannot count on.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(host.viewer, &out);
    EXPECT_EQ(nav.HelpContext(), 1);

    host.add(mvtest::squareLayer("Plan", {0, 0, 10, 10}));
    const QModelIndex row = host.legend->model()->index(0, 0);
    ASSERT_TRUE(row.isValid());
    // An item view receives its mouse events on the viewport, and visualRect() is in viewport
    // coordinates too.
    QTest::mouseClick(host.legend->viewport(), Qt::LeftButton, {}, host.legend->visualRect(row).center());
    EXPECT_EQ(host.mapView->Layers().HelpContext(), 11);
    EXPECT_EQ(host.mapView->Layers().CurrentLayerName(), "Plan");
    // The event can be sent again because sendEvent() does not take ownership of it.
    QApplication::sendEvent(host.legend, &out);
    EXPECT_EQ(host.mapView->Layers().HelpContext(), 1);
}

} // namespace
