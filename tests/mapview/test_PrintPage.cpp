/*
 * Checks the printed map page in three ways: as computed rectangles, as pixels of a page painted
 * onto an image, and as the text boxes recorded while a page is painted. The page is 11 x 8.5
 * inches at 100 pixels an inch, so the expected coordinates can be worked out by hand. The pixel
 * tests paint a viewer and its legend through GISPrintPage() and probe both sides of each edge,
 * which catches a shift of a single pixel.
 */
#include "MapViewFixture.h"
#include "mapview/uPrintPage.h"
#include "support/TestSupport.h"
#include "support/TextRecorder.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

TEST(PrintPage, InchesRoundHalvesToEven)
{
    struct Case {
        double inches, ppi;
        int pixels;
    };
    // Products that end in .5 go to the even neighbour: 0.5 * 75 = 37.5 gives 38, but 0.5 * 25 =
    // 12.5 gives 12 and 0.1 * 105 = 10.5 gives 10. Others round as usual, 0.1 * 96 = 9.6 to 10.
    for (const Case &c : {Case{0.5, 96, 48}, Case{0.1, 96, 10}, Case{0.2, 96, 19}, Case{0.5, 75, 38}, Case{0.1, 75, 8},
                          Case{0.5, 25, 12}, Case{0.1, 25, 2}, Case{0.1, 105, 10}, Case{1.0, 96, 96}})
        EXPECT_EQ(InchesToPixels(c.inches, c.ppi), c.pixels) << c.inches << " in at " << c.ppi;
}

TEST(PrintPage, LayoutMeasuresThePageAsDesigned)
{
    // W = 1101: the left quarter takes the remainder, s = 1101 - 3 * 275 = 276.
    const TPrintPageLayout l = PrintPageLayout(QSize(1101, 850), 100);
    // A QRect made of two points includes both, so right and bottom are one less than the edge:
    // 276 - 10 - 1 = 265 and 850 - 50 - 1 = 799.
    EXPECT_EQ(l.LegendFrame, QRect(QPoint(50, 50), QPoint(265, 799)));
    EXPECT_EQ(l.MapFrame, QRect(QPoint(286, 50), QPoint(1050, 799)));
    // Set in from the map frame by 20 at the left and top and by 10 at the right. It ends at 699,
    // so the band for the scale bar takes the last 100 pixels, 700 to 799, with no gap or overlap.
    EXPECT_EQ(l.MapArea, QRect(QPoint(306, 70), QPoint(1040, 699)));
    EXPECT_EQ(l.ScaleBarArea, QRect(QPoint(306, 700), QPoint(1040, 799)));
}

/// The page of a map with one large red area and a legend, printed onto an image filled blue.
class PrintedPage : public ::testing::Test {
protected:
    QImage print(bool scaleBarVisible)
    {
        // Reaches from -1000 to 2000, far past the extent printed. That extent, 1000 x 700, is
        // flatter than the map area of 735 x 630, so filling the area takes more map than was
        // asked for, and the layer must cover that as well.
        auto layer = mvtest::squareLayer("Area", {-1000, -1000, 3000, 3000});
        // The low byte holds red here, so this value is the pure red that isRed() looks for.
        layer->sections().defaultSection().area.color = 0x0000FF;
        host.add(std::move(layer));
        QImage page(1100, 850, QImage::Format_RGB32);
        // Blue appears nowhere in what is printed, so a pixel still blue was not painted, while
        // white is background the page painted itself.
        page.fill(Qt::blue);
        QPainter painter(&page);
        TPrintPageSources sources;
        sources.viewer = host.viewer;
        sources.legend = host.legend;
        sources.extent = {0, 0, 1000, 700};
        sources.scaleBarVisible = scaleBarVisible;
        scale = GISPrintPage(painter, page.size(), 100, sources);
        return page;
    }
    // Black and red allow some deviation, as smoothed edges may blend; white and blue must match
    // exactly.
    static bool isBlack(QRgb c) { return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60; }
    static bool isWhite(QRgb c) { return c == qRgb(255, 255, 255); }
    static bool isBlue(QRgb c) { return c == qRgb(0, 0, 255); }
    static bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60; }

    mvtest::Host host;
    double scale = 0;
};

TEST_F(PrintedPage, FramesMapAreaAndScaleBandLieWhereTheyAreMeasured)
{
    const QImage page = print(true);
    // s = 1100 - 3 * 275 = 275; m = 50, g = 10.
    // Legend frame (50, 50, 265, 800): black frame on its inner edge, page colour outside.
    EXPECT_TRUE(isBlue(page.pixel(49, 790)));
    EXPECT_TRUE(isBlack(page.pixel(50, 790)));
    EXPECT_TRUE(isWhite(page.pixel(51, 790)));
    EXPECT_TRUE(isBlack(page.pixel(264, 790)));
    EXPECT_TRUE(isBlue(page.pixel(265, 790)));
    EXPECT_TRUE(isBlue(page.pixel(150, 49)));
    EXPECT_TRUE(isBlack(page.pixel(150, 50)));
    EXPECT_TRUE(isBlack(page.pixel(150, 799)));
    EXPECT_TRUE(isBlue(page.pixel(150, 800)));
    // The legend names the layer inside its frame.
    bool legendText = false;
    // Starts at 52 and stops at 261 to keep clear of the frame lines at 50 and 264, which would
    // otherwise pass for text.
    for (int y = 52; y < 120 && !legendText; ++y)
        for (int x = 52; x < 262 && !legendText; ++x)
            legendText = isBlack(page.pixel(x, y));
    EXPECT_TRUE(legendText);

    // Map frame (285, 50, 1050, 800).
    EXPECT_TRUE(isBlue(page.pixel(284, 400)));
    EXPECT_TRUE(isBlack(page.pixel(285, 400)));
    EXPECT_TRUE(isWhite(page.pixel(286, 400)));
    EXPECT_TRUE(isBlack(page.pixel(1049, 400)));
    EXPECT_TRUE(isBlue(page.pixel(1050, 400)));
    EXPECT_TRUE(isBlack(page.pixel(600, 50)));
    EXPECT_TRUE(isBlack(page.pixel(600, 799)));

    // Map area (305, 70, 1040, 700): the red area fills it exactly.
    EXPECT_TRUE(isWhite(page.pixel(304, 400)));
    EXPECT_TRUE(isRed(page.pixel(305, 400)));
    EXPECT_TRUE(isRed(page.pixel(1039, 400)));
    EXPECT_TRUE(isWhite(page.pixel(1040, 400)));
    EXPECT_TRUE(isWhite(page.pixel(600, 69)));
    EXPECT_TRUE(isRed(page.pixel(600, 70)));
    EXPECT_TRUE(isRed(page.pixel(600, 699)));
    EXPECT_TRUE(isWhite(page.pixel(600, 700)));

    // The scale bar is drawn in the band below the map.
    int dark = 0;
    // Stops at row 798 because the frame's bottom line at 799 is black and would be counted.
    for (int y = 700; y < 799; ++y)
        for (int x = 305; x < 1040; ++x)
            dark += isBlack(page.pixel(x, y));
    EXPECT_GT(dark, 50);
    EXPECT_GT(scale, 0);
}

TEST_F(PrintedPage, HiddenScaleBarLeavesTheBandBelowTheMapEmpty)
{
    const QImage page = print(false);
    // Uses ASSERT so that the first stray pixel ends the test instead of reporting up to 99 * 735
    // failures.
    for (int y = 700; y < 799; ++y)
        for (int x = 305; x < 1040; ++x)
            ASSERT_TRUE(isWhite(page.pixel(x, y))) << x << "," << y;
}

TEST(PrintedLegend, ShowsEveryCaptionWholeInsideItsFrame)
{
    // The finds classified by material, as printed on a page 11 x 8.5 in at 100 pixels an inch.
    mvtest::Host host;
    auto finds = mvtest::squareLayer("allfinds.shp", {0, 0, 100, 100});
    const QStringList materials = {"Animal bone", "Ceramic building material", "Copper alloy", "Worked flint",
                                   "Post-medieval glass and clay tobacco pipe"};
    for (const QString &material : materials) {
        gis::GisSection &section = finds->sections().add();
        section.legend = material;
        section.area.showLegend = true;
    }
    host.add(std::move(finds));
    testsupport::TextRecorder page(QSize(1100, 850), 100);
    QPainter painter(&page);
    TPrintPageSources sources;
    sources.viewer = host.viewer;
    sources.legend = host.legend;
    sources.extent = {0, 0, 100, 100};
    GISPrintPage(painter, QSize(1100, 850), 100, sources);
    // Painting is finished before the recorded texts are read.
    painter.end();

    // The legend frame spans x 50 to 264; its texts keep inside it, each caption whole (a long
    // one may take two lines).
    const QRectF frame(51, 51, 213, 748);
    QStringList lines;
    for (const testsupport::DrawnText &t : page.texts()) {
        // Text that begins left of the frame's right edge belongs to the legend; the map's own
        // text lies further right and is passed over.
        if (t.box.left() < frame.right()) {
            lines << t.text;
            EXPECT_TRUE(frame.contains(t.box)) << t.text.toStdString() << " at " << t.box.left() << ".." << t.box.right();
        }
    }
    // Joins wrapped lines with a space and collapses repeated blanks, so a caption split over two
    // lines can be found again as one string.
    const QString shown = lines.join(' ').simplified();
    for (const QString &caption : QStringList{"allfinds.shp"} + materials)
        EXPECT_TRUE(shown.contains(caption)) << caption.toStdString() << " in: " << shown.toStdString();
}

} // namespace
