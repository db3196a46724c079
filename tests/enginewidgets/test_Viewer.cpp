#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "enginewidgets/GisControlScale.h"
#include "enginewidgets/GisViewerWnd.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

using namespace gis;

namespace {

/// A 100 x 100 map unit square at (x, y).
void addSquare(GisLayerVector &layer, double x, double y)
{
    // The ring is closed: the fifth point repeats the first.
    const std::uint32_t s = layer.createShape(GisShapeType::Polygon);
    for (const QPointF &p : {QPointF(x, y), QPointF(x, y + 100), QPointF(x + 100, y + 100), QPointF(x + 100, y), QPointF(x, y)})
        layer.addPoint(s, p);
}

/// A map of 64 squares in a shown viewer at full extent.
struct Shown {
    // Declared before the viewer, which is built on it; members are destroyed in reverse order, so
    // the viewer goes first.
    GisMap map;
    GisViewerWnd viewer{map};
    // Owned by the map, so valid only while the layer stays in it.
    GisLayerVector *layer = nullptr;

    Shown()
    {
        viewer.resize(400, 300);
        auto owned = std::make_unique<GisLayerVector>(QString(), "Squares");
        // Eight columns and eight rows, 120 units apart, which leaves gaps of 20: i = 9 is column
        // 1, row 1, at (120, 120).
        for (int i = 0; i < 64; ++i)
            addSquare(*owned, (i % 8) * 120, (i / 8) * 120);
        layer = static_cast<GisLayerVector *>(map.add(std::move(owned)));
        // Red is the low byte: the tests below set 0x0000FF and expect red, 0xFF0000 and expect
        // blue.
        layer->sections().defaultSection().area.color = 0x00FF00;
        // Qt holds back the resize event of a hidden window until it is shown, so the view gets
        // its size by hand before fullExtent() needs it.
        viewer.view().setSize(viewer.size());
        viewer.fullExtent();
        viewer.show();
    }

    /// Installs `hooks` on the squares and asks for a redraw, as the program does.
    void hook(const GisPaintHooks &hooks)
    {
        const GisMapLock locked(map);
        map.hooks().install(layer, hooks);
        map.update();
    }

    /// Makes every shape of the next draws take `ms` (and count the shapes drawn): a draw
    /// slow enough to be stopped midway.
    void slowDown(std::atomic<int> &drawnShapes, int ms, GisColor recolour = 0)
    {
        GisPaintHooks hooks;
        hooks.shape = [&drawnShapes, ms, recolour](GisShapePaint &paint) {
            // 0 means keep the colour, so black cannot be asked for.
            if (recolour)
                paint.section.area.color = recolour;
            // Counted before the sleep, so a test sees the number rise while the draw is still
            // busy; atomic because the draw runs on another thread.
            ++drawnShapes;
            QThread::msleep(ms);
        };
        hook(hooks);
    }

    /// Waits until `count` draws have finished.
    bool drawn(int count) { return QTest::qWaitFor([&] { return viewer.drawCount() >= count && !viewer.isDrawing(); }, 5000); }
};

} // namespace

TEST(Viewer, ZoomAboutAPointKeepsItAndRepaintsDrawNoLayer)
{
    Shown s;
    const QPointF pixel(120, 80);
    const QPointF before = s.viewer.screenToMap(pixel);
    s.viewer.zoomBy(1.2, pixel);
    const QPointF after = s.viewer.screenToMap(pixel);
    EXPECT_NEAR(before.x(), after.x(), 1e-6);
    EXPECT_NEAR(before.y(), after.y(), 1e-6);
    s.viewer.zoomBy(1 / 1.2, pixel);

    // The zooms above may have asked for draws of their own; the count is read only after this
    // one, as the starting point for the comparison below.
    s.viewer.redrawNow();
    const int draws = s.viewer.drawCount();
    s.viewer.setOverlayPainter([](QPainter &p) { p.drawLine(0, 0, 10, 10); });
    s.viewer.updateOverlay();
    s.viewer.repaint();
    // A pan of a few pixels stays inside the image drawn around the view.
    const QPointF c = s.viewer.view().center();
    // Three pixels turned into map units: at a zoom of 0.3 pixels per unit the centre moves by 10
    // units.
    s.viewer.view().setCenter(QPointF(c.x() + 3 / s.viewer.zoom(), c.y()));
    // Gives a draw queued by the steps above the chance to start; without it the count could not
    // change yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(s.viewer.drawCount(), draws);
}

TEST(Viewer, TheMapIsDrawnOnAnotherThreadWhileTheWindowAnswers)
{
    Shown s;
    ASSERT_TRUE(s.drawn(1));
    // Starts true and is only ever cleared, so a single shape painted on the window's thread fails
    // the test.
    std::atomic<bool> offThread{true};
    GisPaintHooks hooks;
    const Qt::HANDLE gui = QThread::currentThreadId();
    hooks.shape = [&](GisShapePaint &) {
        if (QThread::currentThreadId() == gui)
            offThread = false;
        QThread::msleep(5);
    };
    s.hook(hooks);
    QSignalSpy busy(&s.viewer, &GisViewerWnd::busy);
    // While the slow draw runs, the event loop keeps turning.
    int turns = 0;
    QTimer ticker;
    // isDrawing() adds 1 or 0, so ticks outside a draw do not count. 64 shapes at 5 ms take about
    // 320 ms, some 32 ticks of 10 ms; asking for 10 leaves room for a slow machine.
    QObject::connect(&ticker, &QTimer::timeout, [&] { turns += s.viewer.isDrawing(); });
    ticker.start(10);
    ASSERT_TRUE(s.drawn(2));
    EXPECT_TRUE(offThread.load());
    EXPECT_GE(turns, 10) << "64 shapes at 5 ms each: the window answered during the draw";
    ASSERT_GE(busy.count(), 2);
    EXPECT_EQ(busy.first(), (QList<QVariant>{0, 0}));
    EXPECT_EQ(busy.last(), (QList<QVariant>{-1, -1}));
}

TEST(Viewer, AStoppedDrawLeavesThePictureBeforeIt)
{
    struct Case {
        const char *what;
        bool escape;
    };
    for (const Case &c : {Case{"interrupt()", false}, Case{"Esc", true}}) {
        SCOPED_TRACE(c.what);
        Shown s;
        ASSERT_TRUE(s.drawn(1));
        const QImage before = s.viewer.mapImage();
        // Recolour with a slow hook, and stop the draw a little way in.
        std::atomic<int> drawnShapes{0};
        // Red instead of green, so any pixel taken from the stopped draw would make the images
        // differ. At 10 ms a shape the draw needs about 640 ms, long enough to be stopped after
        // the third.
        s.slowDown(drawnShapes, 10, 0x0000FF);
        ASSERT_TRUE(QTest::qWaitFor([&] { return drawnShapes > 2; }, 5000));
        if (c.escape)
            QTest::keyClick(&s.viewer, Qt::Key_Escape);
        else
            s.viewer.interrupt();
        // A stopped draw counts as finished too, so the total reaches 2.
        ASSERT_TRUE(s.drawn(2));
        EXPECT_LT(drawnShapes.load(), 64) << "the draw stopped early";
        EXPECT_TRUE(s.viewer.mapImage() == before) << "nothing of the stopped draw is shown";
        // Keeps the event loop running for a while, so that a restarted draw would show up in the
        // count.
        QTest::qWait(50);
        EXPECT_EQ(s.viewer.drawCount(), 2) << "a stopped draw is not started again by itself";
    }
}

TEST(Viewer, AChangeOfTheMapStopsTheDrawAndDrawsAgain)
{
    Shown s;
    ASSERT_TRUE(s.drawn(1));
    std::atomic<int> drawnShapes{0};
    s.slowDown(drawnShapes, 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawnShapes > 2; }, 5000));
    {
        // Locking waits until the draw has let go of the map.
        const GisMapLock locked(s.map);
        const int atLock = drawnShapes.load();
        EXPECT_LT(atLock, 64);
        // Four times the 10 ms one shape takes: a draw still going would raise the count in this
        // time.
        QThread::msleep(40);
        EXPECT_EQ(drawnShapes.load(), atLock) << "no draw reads the map while it is locked";
        // The hook goes before the redraw is asked for, so the next draw is neither slowed nor
        // counted.
        s.map.hooks().clear();
        s.layer->sections().defaultSection().area.color = 0x0000FF;
        s.map.update();
    }
    // The first draw, the stopped one and the one after the change.
    ASSERT_TRUE(s.drawn(3));
    const QImage after = s.viewer.mapImage();
    // The middle of the first square, which covers 0 to 100 both ways.
    const QPointF middle = s.viewer.mapToScreen({50, 50});
    EXPECT_EQ(after.pixelColor(middle.toPoint()), QColor(Qt::red)) << "the changed map is drawn";
}

TEST(Viewer, ALayerAddedWhileTheViewIsKeptIsDrawnAtOnce)
{
    // Adding a layer keeps the view where it was; the picture must not be taken for one of
    // the same map.
    Shown s;
    ASSERT_TRUE(s.drawn(1));
    const QPointF middle = s.viewer.mapToScreen({50, 50});
    EXPECT_EQ(s.viewer.mapImage().pixelColor(middle.toPoint()), QColor(Qt::green));
    {
        const GisMapLock locked(s.map);
        const GisExtent view = s.viewer.visibleExtent();
        auto over = std::make_unique<GisLayerVector>(QString(), "Over");
        addSquare(*over, 0, 0);
        over->sections().defaultSection().area.color = 0xFF0000;
        s.map.add(std::move(over));
        // Puts back the view saved before the add, so the pixel worked out earlier still lies on
        // the same square.
        s.viewer.setVisibleExtent(view);
    }
    ASSERT_TRUE(s.drawn(2));
    EXPECT_EQ(s.viewer.mapImage().pixelColor(middle.toPoint()), QColor(Qt::blue));
}

TEST(Viewer, AnOpenedProjectIsShownWhole)
{
    testsupport::TempDir dir;
    GisMap map;
    GisViewerWnd viewer(map);
    viewer.resize(400, 300);
    viewer.show();
    {
        auto layer = std::make_unique<GisLayerVector>(QString(), "Squares");
        addSquare(*layer, 1000, 2000);
        map.add(std::move(layer));
    }
    const GisExtent shown = viewer.visibleExtent();
    // The square covers 1000 to 1100 by 2000 to 2100; the view must reach past it on all four
    // sides.
    EXPECT_TRUE(shown.XMin < 1000 && shown.XMax > 1100 && shown.YMin < 2000 && shown.YMax > 2100)
        << "the first layer of an empty map is shown whole";
    // (200, 150) is the middle of the 400 x 300 window. The zoom makes the view differ from a full
    // extent, so a refit by the next layer would be noticed.
    viewer.zoomBy(4, {200, 150});
    const GisExtent zoomed = viewer.visibleExtent();
    {
        auto other = std::make_unique<GisLayerVector>(QString(), "Far");
        addSquare(*other, 5000, 5000);
        map.add(std::move(other));
    }
    EXPECT_EQ(viewer.visibleExtent(), zoomed) << "later layers leave the view as it is";
}

TEST(Viewer, AnOverlayOnTopIsDrawnWithoutDrawingTheOtherLayersAgain)
{
    Shown s;
    ASSERT_TRUE(s.drawn(1));
    std::atomic<int> drawnShapes{0};
    // No delay here, the hook only counts. It is installed on the squares layer alone, so shapes
    // of the highlight do not add to the number.
    s.slowDown(drawnShapes, 0);
    ASSERT_TRUE(s.drawn(2));
    const int baseShapes = drawnShapes.load();
    ASSERT_EQ(baseShapes, 64);
    const QPointF middle = s.viewer.mapToScreen({50, 50});
    // 170 lies in the second square, which runs from 120 to 220, clear of the highlight.
    const QPointF other = s.viewer.mapToScreen({170, 50});

    // A highlight of one square, put on top and then changed: the squares are not drawn again.
    auto owned = std::make_unique<GisLayerVector>(QString(), "Highlighted");
    owned->setOverlay(true);
    owned->sections().defaultSection().area.color = 0x0000FF;
    GisLayerVector *highlight = static_cast<GisLayerVector *>(s.map.add(std::move(owned)));
    ASSERT_TRUE(s.drawn(3));
    {
        const GisMapLock locked(s.map);
        addSquare(*highlight, 0, 0);
        // Names the changed layer, so that the redraw can be limited to the overlay.
        s.map.notifyLayerChanged(highlight);
    }
    ASSERT_TRUE(s.drawn(4));
    EXPECT_EQ(drawnShapes.load(), baseShapes) << "no square of the layer below was drawn again";
    EXPECT_EQ(s.viewer.mapImage().pixelColor(middle.toPoint()), QColor(Qt::red));
    EXPECT_EQ(s.viewer.mapImage().pixelColor(other.toPoint()), QColor(Qt::green));

    // Taken away, the highlight leaves the map as it was, again without drawing the squares.
    s.map.remove("Highlighted");
    ASSERT_TRUE(s.drawn(5));
    EXPECT_EQ(drawnShapes.load(), baseShapes);
    EXPECT_EQ(s.viewer.mapImage().pixelColor(middle.toPoint()), QColor(Qt::green));

    // An overlay with a layer above it is an ordinary layer.
    owned = std::make_unique<GisLayerVector>(QString(), "Highlighted");
    owned->setOverlay(true);
    s.map.add(std::move(owned));
    ASSERT_TRUE(s.drawn(6));
    s.map.add(std::make_unique<GisLayerVector>(QString(), "Above"));
    ASSERT_TRUE(s.drawn(7));
    // No overlay is left at the top of the stack: the first overlay index equals the number of
    // layers.
    EXPECT_EQ(s.map.overlayStart(), s.map.layerCount());
    EXPECT_GT(drawnShapes.load(), baseShapes) << "a layer added on top draws the map again";
}

TEST(ScaleBar, RoundLengths)
{
    // The result is the largest 1, 2 or 5 times a power of ten that is not above the maximum: 19
    // gives 10, 250 gives 200. An exact value stays, and 0 gives 0.
    const struct { double max; double round; } cases[] = {{1, 1}, {7.5, 5}, {19, 10}, {250, 200}, {0.03, 0.02}, {0, 0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(GisControlScale::roundLength(c.max), c.round) << c.max;
}

TEST(Viewer, WhatADrawCannotReadIsToldOnce)
{
    Shown s;
    ASSERT_TRUE(s.drawn(1));
    QSignalSpy warned(&s.viewer, &GisViewerWnd::warned);
    {
        // A section whose query cannot be read: its shapes are drawn with the default section.
        const GisMapLock locked(s.map);
        GisSection &section = s.layer->sections().add();
        section.query = QStringLiteral("Material = 'Fen's edge'");
        s.map.notifyLayerChanged(s.layer);
    }
    ASSERT_TRUE(s.drawn(2));
    ASSERT_EQ(warned.count(), 1);
    const QStringList told = warned.takeFirst().at(0).toStringList();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("Squares") && told[0].contains("Material = 'Fen's edge'")) << told[0].toStdString();

    // Drawn again: nothing new to tell.
    s.viewer.fullExtent();
    s.map.update();
    ASSERT_TRUE(s.drawn(3));
    EXPECT_EQ(warned.count(), 0);
}
