// The measuring window, driven as a user does: the distance button, clicks on the map, the
// "Calculate Area" box and End.
#include "tools/MeasureTool.h"
#include "tools/uDistance.h"
#include "tools/uToolActions.h"

#include "engine/GisLayerVector.h"
#include "enginewidgets/GisViewerWnd.h"
#include "projects/DatasetSession.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

/// A map 40 x 30 units shown at 10 pixels a unit, so that clicks land on exact map points.
struct Measuring {
    // The order of these members matters: the viewer is built on the session's map and the actions
    // on both, and they are destroyed in reverse.
    DatasetSession session;
    gis::GisViewerWnd viewer{session.map()};
    TToolActions actions{session, viewer};

    // With the default code lengths are plain plane distances, (1,1) to (4,5) being 5; a test
    // passes another code to measure in degrees. Measuring is already on when the constructor
    // returns.
    explicit Measuring(int epsg = 27700)
    {
        session.map().setEpsg(epsg);
        addGround();
        viewer.resize(400, 300);
        viewer.show();
        viewer.view().setSize(viewer.size());
        viewer.setVisibleExtent({0, 0, 40, 30});

        actions.aDistance->setEnabled(true);
        actions.aDistance->trigger();
    }

    void addGround()
    {
        auto layer = std::make_unique<gis::GisLayerVector>(QString(), "Ground");
        const std::uint32_t s = layer->createShape(gis::GisShapeType::Polygon);
        for (const QPointF &p : {QPointF(0, 0), QPointF(0, 30), QPointF(40, 30), QPointF(40, 0), QPointF(0, 0)})
            layer->addPoint(s, p);
        session.map().add(std::move(layer));
    }

    TfrmDistance &window() { return *actions.distanceWindow(); }
    // Searches the measuring window by type and object name, so it is usable only while measuring:
    // after End distanceWindow() is null.
    template <typename T>
    T *control(const char *name) { return window().findChild<T *>(name); }

    // Takes points on the 0.1 unit grid only, as a pixel is a tenth of a unit: 2.3 is 23 pixels
    // across, while 2.35 would round to a neighbour and fail the check. A failed ASSERT leaves
    // this helper alone; the calling test goes on without the click.
    void click(QPointF mapPoint)
    {
        const QPoint pixel = viewer.mapToScreen(mapPoint).toPoint();
        ASSERT_EQ(viewer.screenToMap(pixel), mapPoint) << "the click lands on the map point";
        QTest::mouseClick(&viewer, Qt::LeftButton, {}, pixel);
    }

    // Looked up afresh at each call, since the layer comes and goes during a test; null when the
    // map has none of that name.
    gis::GisLayerVector *drafting() { return dynamic_cast<gis::GisLayerVector *>(session.map().find("Drafting")); }
};

// Deleted shapes keep their index and still count in shapeCount(), so they are skipped here.
int liveShapes(const gis::GisLayerVector &layer, gis::GisShapeType type)
{
    int n = 0;
    for (std::uint32_t i = 0; i < layer.shapeCount(); ++i)
        n += !layer.isDeleted(i) && layer.shapeType(i) == type;
    return n;
}

} // namespace

TEST(Measuring, LengthsAreRoundedToTwoPlacesInTheShortestForm)
{
    // 152.3749 is rounded once, from the full value; going through 152.375 would give 152.38.
    // 1000000.125 is exact in binary, so it shows that a half goes up and that large values get no
    // exponent.
    const struct {
        double value;
        const char *text;
    } cases[] = {{2.345678, "2.35"}, {12.5, "12.5"}, {3, "3"}, {7.25, "7.25"}, {0.004, "0"}, {152.3749, "152.37"}, {1e6 + 0.125, "1000000.13"}};
    for (const auto &c : cases)
        EXPECT_EQ(TfrmDistance::FormatMeasure(c.value), c.text) << c.value;
}

TEST(Measuring, ClicksListEachSegmentAndTheTotalOfTheListedTexts)
{
    const struct {
        std::vector<QPointF> clicks;
        QStringList lines;
        const char *total;
    } cases[] = {
        {{{1, 1}, {4, 5}}, {"5"}, "5 metres"},
        {{{1, 1}, {4, 5}, {4, 7}}, {"5", "2"}, "7 metres"},
        {{{1, 1}, {2.3, 2.1}, {2.3, 3.1}}, {"1.7", "1"}, "2.7 metres"}, // sqrt(2.9) = 1.70293... listed as 1.7
        {{{1, 1}}, {}, "0 metres"},
    };
    for (const auto &c : cases) {
        Measuring m;
        EXPECT_EQ(m.control<QLabel>("Label1")->text(), "Segment length in metres");
        for (const QPointF &p : c.clicks)
            m.click(p);
        EXPECT_EQ(m.window().Lines(), c.lines);
        EXPECT_EQ(m.control<QLabel>("lblTotal")->text(), c.total);
        EXPECT_EQ(liveShapes(*m.drafting(), gis::GisShapeType::Arc), int(c.lines.size())) << "one arc per segment";
    }
}

TEST(Measuring, TheAreaOfTheClickedPathIsShownFromTheSecondSegmentAndReplacedByEachNext)
{
    Measuring m;
    QCheckBox *area = m.control<QCheckBox>("EnableArea");
    QLabel *lblArea = m.control<QLabel>("lblArea");
    // Aimed at the box's indicator near the left edge, as the middle of a wide check box may lie
    // beyond its label, where a click does nothing.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(8, area->height() / 2));
    ASSERT_TRUE(area->isChecked());

    m.click({1, 1});
    m.click({4, 5});
    EXPECT_TRUE(lblArea->isHidden()) << "one segment encloses nothing";
    m.click({4, 7});
    EXPECT_FALSE(lblArea->isHidden());
    EXPECT_EQ(lblArea->text(), "3 metres2") << "the triangle (1,1) (4,5) (4,7)";
    m.click({1, 7});
    // Parallel sides of 6 (x = 1) and 2 (x = 4), 3 apart: (6 + 2) / 2 * 3 = 12.
    EXPECT_EQ(lblArea->text(), "12 metres2") << "the path closed back to its first point";
    EXPECT_EQ(liveShapes(*m.drafting(), gis::GisShapeType::Polygon), 1) << "the new area replaces the previous";
}

TEST(Measuring, AGeographicMapIsMeasuredInMetresOnTheEllipsoid)
{
    Measuring m(4326);
    m.click({10, 1});
    m.click({11, 1});
    // One degree of longitude at latitude 1 on WGS 84: about 111 302 m (never "1").
    ASSERT_EQ(m.window().Lines().size(), 1);
    // The listed text must read as a bare number, without unit or digit grouping. The bounds are
    // tight enough to rule out a sphere of mean radius 6371 km, which gives about 111 178 m.
    const double metres = m.window().Lines().constFirst().toDouble();
    EXPECT_GT(metres, 111300);
    EXPECT_LT(metres, 111305);
}

TEST(Measuring, MeasuringHoldsTheWindowUntilEndWhichTakesThePathOffTheMap)
{
    Measuring m;
    EXPECT_TRUE(m.session.modalState().measuring()) << "every command reads it and is off";
    EXPECT_FALSE(m.actions.aDistance->isEnabled());
    EXPECT_NE(m.drafting(), nullptr);
    m.click({1, 1});
    m.click({4, 5});

    QPushButton *end = m.control<QPushButton>("cmdEnd");
    QTest::mouseClick(end, Qt::LeftButton);
    // One turn of the event loop, so that events posted by the click are handled before the state
    // is read.
    QTest::qWait(0);
    EXPECT_EQ(m.actions.distanceWindow(), nullptr);
    EXPECT_FALSE(m.session.modalState().measuring());
    EXPECT_EQ(m.drafting(), nullptr);
    EXPECT_FALSE(m.actions.aDistance->isChecked()) << "the distance button comes up";
    EXPECT_EQ(m.viewer.mode(), gis::GisViewerWnd::Mode::Select);
    EXPECT_NE(m.viewer.tool(), &m.actions.measureTool());

    // Measuring again starts afresh.
    m.actions.aDistance->setEnabled(true);
    m.actions.aDistance->trigger();
    ASSERT_NE(m.actions.distanceWindow(), nullptr);
    // The same point that ended the last path: had any of it been kept, this click would make a
    // segment instead of a first point.
    m.click({4, 5});
    EXPECT_TRUE(m.window().Lines().isEmpty());
}

TEST(Measuring, ThePathsLayerTakenOffTheMapMeanwhileIsPutBackAtTheNextSegment)
{
    for (const bool wholeMap : {false, true}) {
        Measuring m;
        m.click({1, 1});
        m.click({4, 5});
        if (wholeMap) {
            m.session.map().close();
            m.addGround();
            // Closing took the ground away too; the extent is set again so that click() still
            // finds its exact pixels.
            m.viewer.setVisibleExtent({0, 0, 40, 30});
        } else {
            m.session.map().remove("Drafting");
        }
        ASSERT_EQ(m.drafting(), nullptr);
        m.click({4, 7});
        ASSERT_NE(m.drafting(), nullptr);
        // The first arc went with the old layer and is not redrawn, yet the window keeps its
        // length, and the new segment still starts at (4,5): hence one arc but two lines.
        EXPECT_EQ(liveShapes(*m.drafting(), gis::GisShapeType::Arc), 1);
        EXPECT_EQ(m.window().Lines(), (QStringList{"5", "2"}));
        QTest::mouseClick(m.control<QPushButton>("cmdEnd"), Qt::LeftButton);
        EXPECT_EQ(m.drafting(), nullptr);
    }
}

TEST(Measuring, ThePathIsDrawnBlackAndOpaqueWithOrWithoutTheArea)
{
    Measuring m;
    QCheckBox *area = m.control<QCheckBox>("EnableArea");
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(8, area->height() / 2));
    m.click({1, 1});
    m.click({39, 1});
    EXPECT_EQ(m.drafting()->transparency(), 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.viewer.drawCount() > 0 && !m.viewer.isDrawing(); }, 5000));
    QTest::qWait(20);
    const QImage shown = m.viewer.grab().toImage();
    const QPoint middle = m.viewer.mapToScreen({20, 1}).toPoint();
    // Five rows around the line's middle are sampled, because rounding decides which of them its
    // two pixels fall on.
    int black = 0;
    for (int dy = -2; dy <= 2; ++dy)
        black += shown.pixelColor(middle + QPoint(0, dy)).lightness() < 40;
    EXPECT_GE(black, 2) << "a line two pixels wide, black";
}
