/*
 * Drives the distance button and the map tool behind it with mouse events on a shown viewer: one
 * test enters by the button and leaves by End, the other clicks and moves on the map. The fixture
 * joins a session's map, a viewer and the actions, so clicks on the viewer reach the tool the
 * button put there. No dataset is open, so the tests enable the button by hand first, as a
 * disabled action ignores a trigger.
 */
#include "tools/MeasureTool.h"
#include "tools/uToolActions.h"

#include "engine/GisLayerVector.h"
#include "enginewidgets/GisViewerWnd.h"
#include "projects/DatasetSession.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

/// A shown map of one square, with the measuring commands.
struct Measuring {
    DatasetSession session;
    gis::GisViewerWnd viewer{session.map()};
    TToolActions actions{session, viewer};

    Measuring()
    {
        auto layer = std::make_unique<gis::GisLayerVector>(QString(), "Square");
        const std::uint32_t s = layer->createShape(gis::GisShapeType::Polygon);
        for (const QPointF &p : {QPointF(0, 0), QPointF(0, 100), QPointF(100, 100), QPointF(100, 0), QPointF(0, 0)})
            layer->addPoint(s, p);
        session.map().add(std::move(layer));
        viewer.resize(300, 200);
        // A hidden widget gets its resize event only once shown, so the view is given its size by
        // hand before fullExtent uses it.
        viewer.view().setSize(viewer.size());
        viewer.fullExtent();
        viewer.show();
    }
};

} // namespace

TEST(MeasureTool, TheDistanceButtonPutsTheToolOnTheMapAndTakesItOff)
{
    Measuring m;
    EXPECT_FALSE(m.actions.aDistance->isEnabled()) << "no dataset is open";
    m.actions.aDistance->setEnabled(true);
    m.actions.aDistance->trigger();
    EXPECT_EQ(m.viewer.tool(), &m.actions.measureTool());
    EXPECT_FALSE(m.actions.aDistance->isEnabled()) << "End is the way out";
    QTest::mouseClick(m.actions.distanceWindow()->findChild<QPushButton *>("cmdEnd"), Qt::LeftButton);
    EXPECT_NE(m.viewer.tool(), &m.actions.measureTool());
    EXPECT_EQ(m.viewer.mode(), gis::GisViewerWnd::Mode::Select) << "measuring ends in select mode";
}

TEST(MeasureTool, ClicksAddPointsInMapUnitsAndTheBandFollowsThePointer)
{
    Measuring m;
    m.actions.aDistance->setEnabled(true);
    m.actions.aDistance->trigger();
    QSignalSpy points(&m.actions.measureTool(), &MeasureTool::pointAdded);
    const QPoint first(60, 50);
    QTest::mouseClick(&m.viewer, Qt::LeftButton, {}, first);
    ASSERT_EQ(points.count(), 1);
    EXPECT_EQ(points[0][0].toPointF(), m.viewer.screenToMap(first));
    EXPECT_TRUE(m.actions.measureTool().segmentStarted());

    // The band runs from the last point to the pointer, over the picture: no map draw.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.viewer.drawCount() > 0 && !m.viewer.isDrawing(); }, 5000));
    // Read after the first drawing has ended; one still under way could raise the count later.
    const int draws = m.viewer.drawCount();
    QTest::mouseMove(&m.viewer, QPoint(200, 50));
    QTest::qWait(20);
    const QImage shown = m.viewer.grab().toImage();
    int dark = 0;
    // These 120 columns lie within the band from 60 to 200; a third may suffice, as dashes leave
    // gaps.
    for (int x = 70; x < 190; ++x)
        dark += shown.pixelColor(x, 50).lightness() < 80;
    EXPECT_GT(dark, 40) << "the dashes of the band";
    EXPECT_EQ(m.viewer.drawCount(), draws);

    QTest::mouseClick(&m.viewer, Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_EQ(points.count(), 1) << "only the left button measures";
}
