/*
 * Checks where PlaceRasterLayer() moves a newly added layer in a map's stack. Each test builds a
 * map from small vector layers and GeoTIFF files written to a temporary directory, adds the layer,
 * places it and compares the layer names from bottom to top. The order before placement matters,
 * since add() puts a layer on top and only the placement call moves it.
 */
#include "MapViewFixture.h"
#include "projects/uZOrderHandler.h"
#include "support/TestSupport.h"

#include "engine/GisLayerFactory.h"
#include "engine/GisMap.h"

#include <gtest/gtest.h>

namespace {

/// A raster layer on a GeoTIFF written into `dir`.
std::unique_ptr<gis::GisLayer> raster(const testsupport::TempDir &dir, const QString &name, const QRectF &extent)
{
    const QString path = mvtest::writeRaster(dir.filePath(name + ".tif"), extent);
    return gis::GisLayerFactory::create(path, name);
}

QStringList order(const gis::GisMap &map)
{
    QStringList names;
    for (const auto &layer : map.layers())
        names << layer->name();
    return names;
}

struct PlacementCase {
    const char *title;
    /// Layers before the new one, bottom first: "V..." vectors, "R..." rasters of the named size.
    QStringList before;
    QStringList expected;
};

// Chooses the extent by name prefix, so a case can state its sizes in the layer names. Vectors
// take the last line.
QRectF extentOf(const QString &name)
{
    // Rasters: RBig covers 100 x 100, RSame the new raster's 50 x 50, RSmall 10 x 10.
    if (name.startsWith("RBig"))
        return {0, 0, 100, 100};
    if (name.startsWith("RSame"))
        return {10, 10, 50, 50};
    if (name.startsWith("RSmall"))
        return {20, 20, 10, 10};
    return {0, 0, 100, 100};
}

class RasterPlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(RasterPlacement, NewRasterGoesToItsPlace)
{
    testsupport::TempDir dir;
    gis::GisMap map;
    for (const QString &name : GetParam().before) {
        if (name.startsWith('V'))
            map.add(mvtest::squareLayer(name, extentOf(name)));
        else
            map.add(raster(dir, name, extentOf(name)));
    }
    // The map owns the layer; the pointer returned is only borrowed for the placement call.
    gis::GisLayer *added = map.add(raster(dir, "New", {0, 0, 50, 50}));
    PlaceRasterLayer(map, *added);
    EXPECT_EQ(order(map), GetParam().expected) << GetParam().title;
}

// The rule the cases describe: the new raster goes right above a raster at least as large, or to
// the bottom if there is none. With RSame and New both 50 x 50, New lands above RSame. Tests are
// named by index because the titles hold characters that GoogleTest does not allow in names.
INSTANTIATE_TEST_SUITE_P(
    ZOrder, RasterPlacement,
    ::testing::Values(
        PlacementCase{"no other raster: to the very bottom", {"V1", "V2"}, {"New", "V1", "V2"}},
        PlacementCase{"only smaller rasters: to the very bottom", {"RSmall", "V1"}, {"New", "RSmall", "V1"}},
        PlacementCase{"empty map apart from itself", {}, {"New"}},
        PlacementCase{"larger raster at the bottom: just above it, under the vectors", {"RBig", "V1", "V2"}, {"RBig", "New", "V1", "V2"}},
        PlacementCase{"larger raster between vectors: next to it, under the vector above it",
                      {"V0", "RBig", "V1"}, {"V0", "RBig", "New", "V1"}},
        PlacementCase{"a raster of the same size counts as larger", {"RSame", "V1"}, {"RSame", "New", "V1"}}),
    [](const ::testing::TestParamInfo<PlacementCase> &p) { return std::to_string(p.index); });

TEST(RasterPlacement, SameFileStaysAboveAndVectorsAreLeftAlone)
{
    testsupport::TempDir dir;
    gis::GisMap map;
    map.add(mvtest::squareLayer("V1", {0, 0, 10, 10}));
    const QString path = mvtest::writeRaster(dir.filePath("same.tif"), {0, 0, 50, 50});
    map.add(gis::GisLayerFactory::create(path, "First"));
    map.add(mvtest::squareLayer("V2", {0, 0, 10, 10}));
    gis::GisLayer *second = map.add(gis::GisLayerFactory::create(path, "Second"));
    PlaceRasterLayer(map, *second);
    // Before placement the order is V1, First, V2, Second. First is as large as Second, which
    // would normally put Second right above it, but a layer on the same file does not count, so
    // Second goes to the bottom.
    EXPECT_EQ(order(map), QStringList({"Second", "V1", "First", "V2"}));

    gis::GisLayer *vector = map.add(mvtest::squareLayer("V3", {0, 0, 10, 10}));
    PlaceRasterLayer(map, *vector);
    // A vector passed to the same function keeps the top place that add() gave it.
    EXPECT_EQ(order(map).last(), "V3");
}

} // namespace
