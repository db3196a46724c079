// Counting finds and samples into features, interventions and grid squares through the
// records' links on a site small enough to count by hand, the layer and legend made of them,
// and the density surface.
#include "HandMadeSite.h"

#include "distribution/DistributionMap.h"
#include "engine/GisLayerPixel.h"
#include "engine/GisLegendModel.h"
#include "engine/GisMap.h"
#include "support/TestSupport.h"

#include <gdal_priv.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace distribution;

namespace {

class DistributionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file has to be written before openCopy can open it.
        testsite::writeDatabase(m_dir.filePath(QStringLiteral("site.sqlite")));
        m_db.openCopy(m_dir.filePath(QStringLiteral("site.sqlite")));
        m_geometry = testsite::geometry();
    }
    // Reads the database anew at each call, so no test works on records another one has selected
    // from.
    RecordTable records(RecordKind kind) { return readRecords(m_db, kind); }

    // Members are destroyed in reverse order, so the database object goes before the folder that
    // holds its file.
    testsupport::TempDir m_dir;
    data::AttributeDatabase m_db;
    UnitGeometry m_geometry;
};

// For features and interventions `number` is the unit's own number and `row` stays 0; for the grid
// they are the square's column and row. The last four fields are the expected counts of what was
// left out, empty or Null.
struct UnitCase {
    const char *name;
    RecordKind kind;
    UnitKind unit;
    Measure measure;
    QList<qint64> selection;
    std::vector<UnitValue> units; // number, row, value, records
    int withoutUnit;
    int withoutGeometry;
    int empty;
    int nulls;
};

} // namespace

TEST_F(DistributionTest, RecordsCountInTheUnitsTheirLinksReach)
{
    // By feature, finds 1 and 2 go through context 101 and group 10 to feature 1, and find 3 to
    // feature 2. Find 4 reaches feature 4, which has no shape; finds 5 and 6 reach none; feature 3
    // stays empty. Find 6 also has a Null weight, but it is in no unit, so only find 2 counts as
    // Null. In 5 m squares, x = 21 falls in column 4 and (60, 60) in (12, 12).
    const std::vector<UnitCase> cases = {
        {"finds by feature", RecordKind::Find, UnitKind::Feature, Measure::Count, {}, {{1, 0, 2, 2}, {2, 0, 1, 1}}, 2, 1, 1, 0},
        {"objects by feature, a Null is 0", RecordKind::Find, UnitKind::Feature, Measure::Objects, {}, {{1, 0, 2, 2}, {2, 0, 5, 1}}, 2, 1, 1, 1},
        {"weight by feature", RecordKind::Find, UnitKind::Feature, Measure::Weight, {}, {{1, 0, 10, 2}, {2, 0, 7.5, 1}}, 2, 1, 1, 1},
        {"finds by intervention", RecordKind::Find, UnitKind::Intervention, Measure::Count, {}, {{100, 0, 2, 2}, {200, 0, 1, 1}}, 2, 1, 0, 0},
        // Find 2 has no position: its intervention's centre (2.5, 2.5) places it.
        {"finds by 5 m square", RecordKind::Find, UnitKind::Grid, Measure::Count, {}, {{0, 0, 3, 3}, {4, 0, 1, 1}, {12, 12, 1, 1}}, 1, 0, 0, 0},
        {"a selection", RecordKind::Find, UnitKind::Feature, Measure::Count, {3, 1, 77}, {{1, 0, 1, 1}, {2, 0, 1, 1}}, 0, 0, 1, 0},
        {"samples by feature", RecordKind::Sample, UnitKind::Feature, Measure::Count, {}, {{1, 0, 1, 1}, {2, 0, 1, 1}}, 0, 0, 1, 0},
    };
    for (const UnitCase &c : cases) {
        SCOPED_TRACE(c.name);
        DistributionRequest request;
        request.records = c.kind;
        request.unit = c.unit;
        request.measure = c.measure;
        int missing = 0;
        // An empty selection means all records. In the case with a selection, 77 is no find's
        // number, so it is reported as missing and the other two are still counted.
        const RecordTable chosen = selectRecords(records(c.kind), c.selection, &missing);
        const DistributionSummary s = measure(request, chosen, m_geometry);
        ASSERT_EQ(s.units.size(), c.units.size());
        for (std::size_t i = 0; i < c.units.size(); ++i) {
            EXPECT_EQ(s.units[i].number, c.units[i].number);
            EXPECT_EQ(s.units[i].row, c.units[i].row);
            EXPECT_DOUBLE_EQ(s.units[i].value, c.units[i].value);
            EXPECT_EQ(s.units[i].records, c.units[i].records);
        }
        EXPECT_EQ(s.recordsWithoutUnit, c.withoutUnit);
        EXPECT_EQ(s.unitsWithoutGeometry, c.withoutGeometry);
        EXPECT_EQ(s.emptyUnits, c.empty);
        EXPECT_EQ(s.nullValues, c.nulls);
        EXPECT_EQ(missing, c.selection.isEmpty() ? 0 : 1);
    }
}

TEST_F(DistributionTest, AStoppedBuildMakesNoLayer)
{
    DistributionRequest request;
    const DistributionSummary s = measure(request, records(RecordKind::Find), m_geometry);
    // The callback answers whether to stop, so true ends the build with a null layer and false
    // lets it finish.
    EXPECT_EQ(buildLayer(request, s, m_geometry, QStringLiteral("Distribution 1"), [] { return true; }), nullptr);
    EXPECT_NE(buildLayer(request, s, m_geometry, QStringLiteral("Distribution 1"), [] { return false; }), nullptr);
}

TEST_F(DistributionTest, SamplesHaveOnlyACount)
{
    DistributionRequest request;
    request.records = RecordKind::Sample;
    request.measure = Measure::Weight;
    // A sample has no weight to add up, so the request is refused with an exception and not
    // answered with zeros.
    EXPECT_THROW(measure(request, records(RecordKind::Sample), m_geometry), std::exception);
}

TEST_F(DistributionTest, TheLayerTheLegendAndTheAttributesShowTheSameClasses)
{
    DistributionRequest request;
    request.measure = Measure::Weight;
    request.method = ClassMethod::EqualInterval;
    request.classes = 3;
    // Feature 1 weighs 10 and feature 2 weighs 7.5, so three equal steps of 0.83 end at 8.33, 9.17
    // and 10. The empty feature 3 takes no part in the classes, or they would start at 0; the
    // middle class is kept though nothing falls in it.
    const DistributionSummary s = measure(request, records(RecordKind::Find), m_geometry);
    EXPECT_EQ(s.legendLines(request),
              QStringList({QStringLiteral("7.5 \u2013 8.33 (1 feature)"), QStringLiteral("8.33 \u2013 9.17 (0 features)"),
                           QStringLiteral("9.17 \u2013 10 (1 feature)"), QStringLiteral("No finds (1 feature)"),
                           QStringLiteral("Weight Null in 1 find, counted as 0")}));
    EXPECT_EQ(s.report(request), QStringLiteral("4 finds in 2 features mapped. 2 finds belong to no feature and are left out. "
                                                "1 feature has no shape on the map and is not drawn. "
                                                "Weight Null in 1 find, counted as 0."));

    const auto layer = buildLayer(request, s, m_geometry, QStringLiteral("Distribution 1"));
    // The caption is made from the request and not from the layer name passed in.
    EXPECT_EQ(layer->caption(), QStringLiteral("All finds (weight by feature)"));
    ASSERT_EQ(layer->liveShapeCount(), 3u);
    // Class 0 and an empty range mark a unit without records. It is drawn with section 4, the one
    // after the three classes.
    struct { QString feature, measure, cls, range; int section; } rows[] = {
        {"1", "10", "3", QStringLiteral("9.17 \u2013 10"), 3},
        {"2", "7.5", "1", QStringLiteral("7.5 \u2013 8.33"), 1},
        {"3", "0", "0", QString(), 4},
    };
    for (std::uint32_t shape = 0; shape < 3; ++shape) {
        EXPECT_EQ(layer->attributeText(shape, QStringLiteral("Feature")), rows[shape].feature);
        // Compared as numbers, so the way the attribute writes its decimals does not matter.
        EXPECT_EQ(layer->attributeText(shape, QStringLiteral("Measure")).toDouble(), rows[shape].measure.toDouble());
        EXPECT_EQ(layer->attributeText(shape, QStringLiteral("Class")), rows[shape].cls);
        EXPECT_EQ(layer->attributeText(shape, QStringLiteral("Range")), rows[shape].range);
        EXPECT_EQ(layer->chooseSection(shape), rows[shape].section);
        // The range attribute begins the legend line of the class it is drawn with.
        if (!rows[shape].range.isEmpty()) {
            EXPECT_TRUE(layer->sections()[rows[shape].section].legend.startsWith(rows[shape].range));
        }
    }
    QStringList legends;
    for (const gis::GisSection &section : layer->sections())
        legends << section.legend;
    // Section 0 comes before the classes and has no legend line of its own, so it is skipped. The
    // rest must match line by line, the note about Nulls included.
    EXPECT_EQ(legends.mid(1), s.legendLines(request));
}

TEST_F(DistributionTest, EqualValuesGiveOneClassAndEmptyUnitsMayBeLeftOut)
{
    DistributionRequest request;
    request.records = RecordKind::Sample;
    // Feature 3 has no sample, so it is neither drawn nor given a legend line, and two shapes are
    // left.
    request.showEmpty = false;
    const DistributionSummary s = measure(request, records(RecordKind::Sample), m_geometry);
    // Both features hold one sample; equal values cannot be divided, so there is one class, shown
    // as "1".
    EXPECT_EQ(s.classes.count(), 1);
    EXPECT_EQ(s.legendLines(request), QStringList{QStringLiteral("1 (2 features)")});
    const auto layer = buildLayer(request, s, m_geometry, QStringLiteral("Distribution 1"));
    EXPECT_EQ(layer->liveShapeCount(), 2u);
}

TEST_F(DistributionTest, ProportionalCirclesHaveAreasInProportion)
{
    DistributionRequest request;
    request.style = MapStyle::Proportional;
    request.unit = UnitKind::Grid;
    // With 10 m squares the finds at (1, 1) and (2, 2), and find 2 placed at (2.5, 2.5), share the
    // first square.
    request.cellSize = 10;
    const DistributionSummary s = measure(request, records(RecordKind::Find), m_geometry);
    ASSERT_EQ(s.units.size(), 3u); // (0,0) holds 3, (2,0) 1, (6,6) 1
    const auto layer = buildLayer(request, s, m_geometry, QStringLiteral("Distribution 1"));
    ASSERT_EQ(layer->liveShapeCount(), 3u);
    // The value sets the area and not the diameter: three finds against one give three times the
    // area but a circle only about 1.73 times as wide.
    EXPECT_NEAR(layer->shapeArea(0) / layer->shapeArea(1), 3.0, 0.01);
    // The largest circle fills half a square each way.
    EXPECT_NEAR(layer->shapeExtent(0).width(), 10.0, 0.05);
    EXPECT_EQ(s.legendLines(request).first(), QStringLiteral("3 (a circle 10 m across)"));
}

TEST(KernelDensity, APointSpreadsItsWeightAsAGaussian)
{
    const double sigma = 10;
    const DensityGrid grid = kernelDensity({{QPointF(100, 200), 4}}, sigma, 1);
    ASSERT_GT(grid.width, 0);
    // The peak of a Gaussian in the plane is weight / (2 pi sigma squared), here 4 / 628.3 =
    // 0.0064. The tolerance leaves room for the centre of the nearest cell lying off the point.
    EXPECT_NEAR(grid.valueAt(QPointF(100, 200)), 4 / (2 * std::numbers::pi * sigma * sigma), 0.0007);
    // One bandwidth away the height falls to exp(-0.5), about 0.61 of the peak.
    EXPECT_NEAR(grid.valueAt(QPointF(100 + sigma, 200)) / grid.valueAt(QPointF(100, 200)), std::exp(-0.5), 0.05);
    // Density times cell area, summed over the grid, must give the weight back. A grid cut too
    // close around the point would lose its tails and fall short of 4.
    double total = 0;
    for (float v : grid.values)
        total += v * grid.cellSize * grid.cellSize;
    EXPECT_NEAR(total, 4, 0.05);
}

TEST(KernelDensity, BandwidthFromTheData)
{
    // No points, or points all in one place, have no spread, so a fixed 0.5 is used; a bandwidth
    // of 0 could not be divided by.
    EXPECT_EQ(defaultBandwidth({}), 0.5);
    EXPECT_EQ(defaultBandwidth({{QPointF(1, 1), 1}, {QPointF(1, 1), 1}}), 0.5);
    // An 8 by 8 lattice 10 m apart; i / 8 is a whole-number division, so it gives the row and the
    // coordinates run from 0 to 70.
    std::vector<DensityPoint> points;
    for (int i = 0; i < 64; ++i)
        points.push_back({QPointF(i % 8 * 10.0, i / 8 * 10.0), 1});
    // Spread ~ 23 m, 64^(-1/6) = 0.5.
    EXPECT_NEAR(defaultBandwidth(points), 11.5, 1.0);
}

TEST_F(DistributionTest, DensitySurfaceIsALayerWithItsClassesInTheLegend)
{
    // GDAL has no drivers until they are registered, and the surface is written and read as a
    // TIFF.
    GDALAllRegister();
    DistributionRequest request;
    request.style = MapStyle::Density;
    request.bandwidth = 3;
    request.densityCell = 0.5;
    request.classes = 4;
    const DistributionSummary s = measure(request, records(RecordKind::Find), m_geometry);
    // Unlike the grid count, the surface does not place find 2 at its intervention's centre; only
    // recorded coordinates are used.
    EXPECT_EQ(s.recordsWithoutUnit, 2); // finds 2 and 6 have no coordinates
    EXPECT_EQ(s.classes.count(), 4);
    // GDAL's in-memory file system, so the test leaves nothing on disk.
    const QString path = QStringLiteral("/vsimem/test_density.tif");
    auto layer = buildDensityLayer(request, s, path, QStringLiteral("Distribution 1"));
    // The bands and sections checked next are read from the opened layer.
    layer->open();
    EXPECT_EQ(layer->bandCount(), 4);
    // One section before the classes and one for each of the four classes, which is why the legend
    // lists 1 to 4.
    EXPECT_EQ(layer->sections().count(), 5);
    EXPECT_TRUE(layer->sections()[4].legend.endsWith(QStringLiteral("per m\u00B2")));
    // The layer legend (and so the print) lists the surface's classes with their colours.
    EXPECT_EQ(gis::GisLegendModel::legendSections(*layer), QList<int>({1, 2, 3, 4}));
    const QImage symbol = gis::GisLegendModel::sectionSymbol(*layer, 4, QSize(20, 14)).toImage();
    // The middle of the 20 by 14 symbol, clear of any frame at its edge.
    EXPECT_EQ(symbol.pixelColor(10, 7), s.colours.last());
    // The layer is let go before its file is unlinked, so nothing still reads from it; an
    // in-memory file otherwise stays until the process ends.
    layer.reset();
    VSIUnlink(path.toUtf8().constData());
}
