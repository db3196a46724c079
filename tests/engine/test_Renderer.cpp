/*
 * Draws small maps into images and checks single pixels, so every expectation rests on a known
 * mapping from map units to pixels, mostly one to one. Vector layers are built in memory and
 * handed to a map. Their look comes from sections, from settings on single shapes and from paint
 * hooks, which are passed with each render request. Rasters are written with GDAL first and then
 * opened by path. The last tests draw on two threads, once with a shared raster and once with a
 * layer split in halves, and compare or simply survive.
 */
#include "engine/GisLabelAllocator.h"
#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "engine/GisRenderer.h"
#include "support/TestSupport.h"

#include "common/ThreadPools.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

#include <gdal_priv.h>

#include <gtest/gtest.h>

using namespace gis;

namespace {

// The engine's colours keep red in the lowest byte, the reverse of the usual RRGGBB reading.
constexpr GisColor kRed = 0x0000FF;
constexpr GisColor kBlue = 0xFF0000;
constexpr GisColor kGreen = 0x00FF00;
const QColor kBackground(Qt::white);

/// A 100 x 100 map unit square at (x, y) with a Kind attribute.
void addSquare(GisLayerVector &layer, double x, double y, const QString &kind)
{
    // The layer needs its Kind field before this is called, because the attribute is set by name.
    const std::uint32_t s = layer.createShape(GisShapeType::Polygon);
    // The first corner is repeated at the end to close the ring.
    for (const QPointF &p : {QPointF(x, y), QPointF(x, y + 100), QPointF(x + 100, y + 100), QPointF(x + 100, y), QPointF(x, y)})
        layer.addPoint(s, p);
    layer.setAttribute(s, "Kind", kind);
}

/// Draws `map` for `extent` into an image of `size` on the background colour.
QImage drawMap(const GisMap &map, const GisExtent &extent, QSize size, const GisPaintHookTable *hooks = nullptr)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(kBackground);
    QPainter painter(&image);
    GisRenderRequest request;
    request.extent = extent;
    request.size = size;
    // May be null, in which case the map is drawn without hooks.
    request.hooks = hooks;
    GisRenderer::draw(painter, map, request);
    return image;
}

// Squares A (x 0..100, shape 0) and B (x 200..300, shape 1) in plain green. A test changes the
// layer or the hooks first and calls draw() afterwards.
struct Scene {
    GisMap map;
    // Owned by map, so it is valid exactly as long as the scene.
    GisLayerVector *layer = nullptr;
    // Passed along on every draw, even while no hook is installed.
    GisPaintHookTable hooks;

    Scene()
    {
        // The empty path makes this a layer that exists in memory only.
        auto owned = std::make_unique<GisLayerVector>(QString(), "Squares");
        owned->addField({"Kind", GisFieldType::String, 10, 0});
        addSquare(*owned, 0, 0, "A");
        addSquare(*owned, 200, 0, "B");
        // Moving the unique_ptr leaves the object where it is, so the cast pointer refers to the
        // very layer built above.
        layer = static_cast<GisLayerVector *>(map.add(std::move(owned)));
        GisSection &base = layer->sections().defaultSection();
        base.area.color = kGreen;
        // No outline, so a square shows its fill colour and nothing else.
        base.area.outlineWidth = 0;
    }

    /// Draws extent 0..300 x 0..100 into a 300 x 100 image (one pixel per map unit).
    QImage draw()
    {
        // One pixel per map unit in both directions, with map y upwards and image y downwards. Row
        // 50 is the middle either way.
        return drawMap(map, {0, 0, 300, 100}, QSize(300, 100), &hooks);
    }
};

/// The colour at the middle of square A (x 50) or square B (x 250).
QColor at(const QImage &image, int x) { return image.pixelColor(x, 50); }

} // namespace

// Each case changes one thing in a fresh scene and states the colour expected in the middle of
// either square. The cases with sections rest on one order: the section is chosen first, then its
// visibility decides, and a hook has the last word.
TEST(Renderer, ShapesTakeTheirSectionOverrideAndHookLooks)
{
    const struct Case {
        const char *what;
        // Runs after the layer has joined the map, so the changes have to take effect without
        // adding it again.
        std::function<void(Scene &)> setUp;
        QColor a;
        QColor b;
    } cases[] = {
        {"default section", [](Scene &) {}, Qt::green, Qt::green},
        {"transparent pattern", [](Scene &s) { s.layer->sections().defaultSection().area.pattern = GisPattern::Transparent; },
         kBackground, kBackground},
        {"highest matching section",
         [](Scene &s) {
             // The reference is used up before the next add(), so it does not matter whether
             // adding moves the sections.
             GisSection &red = s.layer->sections().add();
             red.query = "Kind = 'A'";
             red.area.color = kRed;
             // A matches both sections and takes the later one. B matches only this one, so both
             // squares turn blue.
             GisSection &blue = s.layer->sections().add();
             blue.query = "Kind IN ('A','B')";
             blue.area.color = kBlue;
         },
         Qt::blue, Qt::blue},
        {"section that is not visible",
         [](Scene &s) {
             // The hidden section still claims square A, which then is not drawn at all. It does
             // not fall back to the green default.
             GisSection &red = s.layer->sections().add();
             red.query = "Kind = 'A'";
             red.visible = false;
         },
         kBackground, Qt::green},
        {"query naming no field selects none",
         [](Scene &s) {
             // Landscape and Anything are no fields of this layer, so the comparison is never true
             // and the red section stays unused.
             GisSection &red = s.layer->sections().add();
             red.query = "Landscape = Anything";
             red.area.color = kRed;
         },
         Qt::green, Qt::green},
        {"own colour of a shape", [](Scene &s) { s.layer->setShapeAreaColor(0, kRed); }, Qt::red, Qt::green},
        {"hidden shape", [](Scene &s) { s.layer->setShapeHidden(1, true); }, Qt::green, kBackground},
        {"shape hook recolours and skips",
         [](Scene &s) {
             // The three entries are the shape, label and layer hooks in that order, and an empty
             // one is not called. The hook changes the look of the one shape being painted, not
             // the layer's section.
             s.hooks.install(s.layer, {[](GisShapePaint &p) {
                                           if (p.shape == 0)
                                               p.section.area.color = kBlue;
                                           else
                                               p.draw = false;
                                       },
                                       {}, {}});
         },
         Qt::blue, kBackground},
        {"layer hook leaves the layer out",
         [](Scene &s) { s.hooks.install(s.layer, {{}, {}, [](GisLayerPaint &p) { p.draw = false; }}); }, kBackground,
         kBackground},
        {"inactive layer", [](Scene &s) { s.layer->setActive(false); }, kBackground, kBackground},
        {"out of zoom range", [](Scene &s) { s.layer->sections().defaultSection().minZoom = 5; }, kBackground, kBackground},
    };
    for (const Case &c : cases) {
        // Built anew for each case, so nothing set by an earlier one can carry over.
        Scene scene;
        c.setUp(scene);
        const QImage image = scene.draw();
        // The samples lie 50 pixels from every edge, where smoothing of edges cannot touch the
        // colour.
        EXPECT_EQ(at(image, 50), c.a) << c.what;
        EXPECT_EQ(at(image, 250), c.b) << c.what;
    }
}

TEST(Renderer, HatchedPatternsLeaveGapsAndOutlinesDrawAtTheirWidth)
{
    Scene scene;
    GisSection &base = scene.layer->sections().defaultSection();
    base.area.pattern = GisPattern::Cross;
    base.area.color = kRed;
    base.area.outlineColor = kBlue;
    // A negative width counts in screen pixels. Centred on the edge at x = 0, six pixels reach 3
    // pixels into the square, so pixel 2 is blue and pixel 8 is not.
    base.area.outlineWidth = -6;
    const QImage image = scene.draw();
    int red = 0, white = 0;
    // Stays 20 pixels clear of both edges, so the blue outline cannot enter the counts.
    for (int x = 20; x < 80; ++x) {
        const QColor c = image.pixelColor(x, 50);
        // Only full colours are counted. A blended pixel at the rim of a hatch line adds to
        // neither number.
        red += c == Qt::red;
        white += c == kBackground;
    }
    EXPECT_GT(red, 0);
    EXPECT_GT(white, red) << "a hatch covers less than its gaps";
    EXPECT_EQ(image.pixelColor(2, 50), Qt::blue) << "outline of six pixels";
    EXPECT_NE(image.pixelColor(8, 50), Qt::blue);
}

TEST(Renderer, MarkersAndLabelsOfPoints)
{
    GisMap map;
    auto owned = std::make_unique<GisLayerVector>(QString(), "Points");
    owned->addField({"Name", GisFieldType::String, 10, 0});
    for (int i = 0; i < 5; ++i) {
        const std::uint32_t s = owned->createShape(GisShapeType::Point);
        owned->addPoint(s, QPointF(50, 50)); // all in one place
        owned->setAttribute(s, "Name", QStringLiteral("P%1").arg(i));
    }
    GisLayerVector *layer = static_cast<GisLayerVector *>(map.add(std::move(owned)));
    GisSection &base = layer->sections().defaultSection();
    base.marker.style = GisMarkerStyle::Box;
    // Ten screen pixels around (50, 50) cover 45 to 55, so pixel 56 checked below is already free.
    base.marker.size = -10;
    base.marker.color = kRed;
    base.marker.outlineWidth = 0;
    base.label.field = "Name";
    base.label.position = GisLabelPosition::UpRight;
    // A solid green panel without an outline makes the label countable by colour, whatever font is
    // in use.
    base.label.pattern = GisPattern::Solid;
    base.label.color = kGreen;
    base.label.outlineWidth = 0;

    const QImage image = drawMap(map, {0, 0, 100, 100}, QSize(100, 100));
    EXPECT_EQ(image.pixelColor(50, 50), Qt::red);
    EXPECT_EQ(image.pixelColor(50 + 6, 50), kBackground) << "a box of ten pixels";
    // One label panel above right of the point; the four others would overlap it.
    int panel = 0;
    // Searches above the point and right of the marker, where UpRight puts the label. Image rows
    // grow downwards, so above means y < 50.
    for (int y = 0; y < 50; ++y)
        for (int x = 56; x < 100; ++x)
            panel += image.pixelColor(x, y) == Qt::green;
    // A loose lower bound, because the size of the panel depends on the font and the text covers
    // part of it.
    EXPECT_GT(panel, 20);
    EXPECT_EQ(image.pixelColor(53, 70), kBackground) << "no label below the point";
}

TEST(Renderer, ALabelHookGivesShapesOfEverySectionTheLayersLabels)
{
    // Square A is drawn by a section whose labels are hidden and name no field, square B by
    // the default section. The hook hands both the default section's labels, as the program's
    // entity layers do; without the hook only B is labelled.
    for (const bool hooked : {false, true}) {
        // Both rounds start from the same look and differ only in the hook.
        Scene scene;
        GisSection &base = scene.layer->sections().defaultSection();
        base.label.field = "Kind";
        base.label.position = GisLabelPosition::MiddleCenter;
        base.label.pattern = GisPattern::Solid;
        base.label.color = kBlue;
        base.label.outlineWidth = 0;
        GisSection &hidden = scene.layer->sections().add();
        hidden.query = "Kind = 'A'";
        hidden.label.visible = false;
        hidden.label.field.clear();
        if (hooked) {
            GisPaintHooks hooks;
            // Replaces the whole label part, including the visible flag and the field that the
            // hidden section had switched off. It reads the default section at the time of
            // drawing, so later changes to that section pass through.
            hooks.label = [](GisLabelPaint &paint) { paint.label = paint.layer.sections().defaultSection().label; };
            scene.hooks.install(scene.layer, std::move(hooks));
        }
        // Whether a label panel is drawn over the square from x to x + 100.
        const auto labelled = [](const QImage &image, int x) {
            // The whole square is searched rather than its middle, since the text may cover the
            // centre of the panel.
            for (int y = 0; y < image.height(); ++y)
                for (int dx = 0; dx < 100; ++dx)
                    if (image.pixelColor(x + dx, y) == QColor(Qt::blue))
                        return true;
            return false;
        };
        const QImage image = scene.draw();
        EXPECT_EQ(labelled(image, 0), hooked) << "square A, hooked " << hooked;
        EXPECT_TRUE(labelled(image, 200)) << "square B, hooked " << hooked;

        // A hook that clears the field leaves the shape without a label.
        scene.layer->sections().defaultSection().label.field.clear();
        // In the hooked round the empty field arrives through the hook, in the other straight from
        // the default section.
        EXPECT_FALSE(labelled(scene.draw(), 200)) << "hooked " << hooked;
    }
}

TEST(Renderer, RastersAreDrawnWhereTheyLie)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath("two.tif");
    {
        // May be called more than once. It has to precede the driver lookup, which finds nothing
        // before registration.
        GDALAllRegister();
        GDALDriver *driver = GetGDALDriverManager()->GetDriverByName("GTiff");
        // Closed at the end of this block, which writes the file out in full before the map opens
        // it.
        GDALDatasetUniquePtr ds(driver->Create(path.toUtf8().constData(), 2, 1, 3, GDT_Byte, nullptr));
        // Origin (0, 100) at the upper left, pixels 50 wide and 100 high with rows going down. The
        // red pixel covers x 0..50 and the blue one 50..100.
        double gt[6] = {0, 50, 0, 100, 0, -100};
        ds->SetGeoTransform(gt);
        const std::uint8_t red[2] = {255, 0}, green[2] = {0, 0}, blue[2] = {0, 255};
        const std::uint8_t *bands[] = {red, green, blue};
        // GDAL numbers bands from 1. The const_cast is needed because RasterIO takes one pointer
        // type for reading and writing, and with GF_Write it only reads the buffer.
        for (int b = 0; b < 3; ++b)
            ASSERT_EQ(ds->GetRasterBand(b + 1)->RasterIO(GF_Write, 0, 0, 2, 1, const_cast<std::uint8_t *>(bands[b]), 2, 1, GDT_Byte, 0, 0), CE_None);
    }
    GisMap map;
    // A raster can be opened directly, without a project around it.
    map.open(path);
    const QImage image = drawMap(map, {0, 0, 200, 100}, QSize(200, 100));
    EXPECT_EQ(image.pixelColor(25, 50), Qt::red);
    EXPECT_EQ(image.pixelColor(75, 50), Qt::blue);
    EXPECT_EQ(image.pixelColor(150, 50), kBackground) << "beyond the raster";

    // Zoomed in so far that a pixel of the raster spans billions of screen pixels.
    const QImage close = drawMap(map, {25, 50, 25 + 1e-7, 50 + 0.5e-7}, QSize(200, 100));
    // 1e-7 map units over 200 pixels make 5e-10 per pixel, so a raster pixel of 50 units is 1e11
    // screen pixels wide. That is beyond 32-bit integers, and the target rectangle has to be cut
    // down before drawing.
    EXPECT_EQ(close.pixelColor(100, 50), Qt::red);
}

TEST(LabelAllocator, RefusesOverlapsOnly)
{
    GisLabelAllocator allocator;
    allocator.take(QRectF(0, 0, 50, 10));
    // Overlaps the taken box in x 40..50 and y 5..10. The next box begins at 51, just past its
    // right edge.
    EXPECT_FALSE(allocator.isFree(QRectF(40, 5, 50, 10)));
    EXPECT_TRUE(allocator.isFree(QRectF(51, 0, 50, 10)));
    // Positions left of and above the image are legal, as labels may hang over the border.
    EXPECT_TRUE(allocator.isFree(QRectF(-500, -500, 10, 10)));
    allocator.take(QRectF(200, 200, 300, 300));
    // The box taken last runs from 200 to 500 in both directions, and this one sits in its far
    // corner. Marking only the cell where a box begins would miss it.
    EXPECT_FALSE(allocator.isFree(QRectF(490, 490, 5, 5))) << "a large box spans many cells";
}

TEST(Renderer, TwoThreadsDrawTheSameCompressedRasterAtOnce)
{
    // The map window's worker and a print read one raster at the same time.
    testsupport::TempDir dir;
    const QString path = dir.filePath("photo.tif");
    {
        GDALAllRegister();
        GDALDriver *driver = GetGDALDriverManager()->GetDriverByName("GTiff");
        // 512 pixels in tiles of 64 give 8 x 8 compressed tiles. Reading a window has to decode
        // them, so the two threads meet inside GDAL and not just in finished memory.
        const char *options[] = {"COMPRESS=JPEG", "TILED=YES", "BLOCKXSIZE=64", "BLOCKYSIZE=64", nullptr};
        GDALDatasetUniquePtr ds(driver->Create(path.toUtf8().constData(), 512, 512, 3, GDT_Byte, const_cast<char **>(options)));
        double gt[6] = {0, 1, 0, 512, 0, -1};
        ds->SetGeoTransform(gt);
        std::vector<std::uint8_t> pixels(512 * 512);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = std::uint8_t(i * 7 % 251);
        for (int b = 1; b <= 3; ++b)
            ASSERT_EQ(ds->GetRasterBand(b)->RasterIO(GF_Write, 0, 0, 512, 512, pixels.data(), 512, 512, GDT_Byte, 0, 0), CE_None);
    }
    GisMap map;
    map.open(path);
    // Each call works on its own images and painters, so the map and its raster are all that the
    // threads share.
    const auto drawMany = [&map](int seed) {
        for (int i = 0; i < 30; ++i) {
            // The seed shifts the windows, so the two threads read different but overlapping parts
            // of the raster.
            const double at = (seed * 37 + i * 13) % 400;
            // The image size changes with i and seed, which varies the scale from one draw to the
            // next.
            drawMap(map, {at, at, at + 100 + i, at + 60 + i}, QSize(97 + i, 61 + seed));
        }
    };
    QFuture<void> other = QtConcurrent::run(concurrency::immediatePool(), drawMany, 1);
    drawMany(2);
    // The task holds a reference to the local map, so it has to finish before the function
    // returns.
    other.waitForFinished();
    SUCCEED() << "no crash";
}

TEST(Renderer, AHookedLayerDrawsTheSameOnOneAndOnTwoThreads)
{
    // Enough shapes for the layer to be drawn in two halves at once; the hook recolours by
    // shape number, so any shape drawn with another's look or in the wrong order shows.
    GisMap map;
    auto owned = std::make_unique<GisLayerVector>(QString(), "Many");
    owned->addField({"Kind", GisFieldType::String, 10, 0});
    // A grid of 200 x 200 squares of side 100 placed 30 apart, so neighbours overlap widely and
    // the drawing order decides which colour ends on top. The last one ends below 6100, so all of
    // them lie in the extent drawn.
    for (int i = 0; i < 40000; ++i)
        addSquare(*owned, (i % 200) * 30 + (i / 200) % 3, (i / 200) * 30, "A");
    GisLayer *layer = map.add(std::move(owned));
    GisPaintHookTable hooks;
    GisPaintHooks hook;
    // Atomic because in the parallel draw the hook is called from both threads.
    std::atomic<int> calls{0};
    hook.shape = [&calls](GisShapePaint &paint) {
        ++calls;
        paint.section.area.color = (paint.shape % 3 == 0) ? kRed : (paint.shape % 3 == 1) ? kBlue : kGreen;
        // Every seventh shape is left out, yet its call has been counted already. That is why the
        // total below is the full 40000.
        paint.draw = paint.shape % 7 != 0;
    };
    hooks.install(layer, hook);
    const GisExtent extent{0, 0, 6100, 6100};
    const auto draw = [&](bool parallel) {
        QImage image(QSize(800, 800), QImage::Format_ARGB32_Premultiplied);
        image.fill(kBackground);
        QPainter painter(&image);
        GisRenderRequest request;
        request.extent = extent;
        request.size = image.size();
        request.hooks = &hooks;
        // The only thing that differs between the two draws compared below.
        request.parallel = parallel;
        GisRenderer::draw(painter, map, request);
        return image;
    };
    const QImage one = draw(false);
    // Takes the count of the first draw and resets it to zero in one step, so the second draw is
    // counted alone.
    const int callsOnOne = calls.exchange(0);
    const QImage two = draw(true);
    EXPECT_EQ(calls.load(), callsOnOne) << "every shape goes through the hook once";
    EXPECT_EQ(callsOnOne, 40000);
    // The halves drawn apart give the same picture (but for rounding where edges blend).
    int differing = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            const QColor a = one.pixelColor(x, y);
            const QColor b = two.pixelColor(x, y);
            // Differences of up to 2 of 255 per channel pass as rounding, and the flag adds at
            // most one per pixel. A shape in the wrong colour or order differs by far more.
            differing += std::abs(a.red() - b.red()) > 2 || std::abs(a.green() - b.green()) > 2 || std::abs(a.blue() - b.blue()) > 2;
        }
    EXPECT_EQ(differing, 0);
}


