// The open formats a layer is read from: GeoPackage (vector layers and raster tables, a layer
// chosen as FILE.gpkg|LAYER), GeoJSON, FlatGeobuf and Cloud-Optimized GeoTIFF.
#include "engine/GisError.h"
#include "engine/GisLayerFactory.h"
#include "engine/GisLayerPixel.h"
#include "engine/GisLayerSource.h"
#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gdal_priv.h>
#include <gdal_utils.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

using namespace gis;
using testsupport::TempDir;

namespace {

// Plain literals in, file content out: the name is UTF-8 text from this source file, handed to OGR
// as it stands.
struct Point {
    double x, y;
    const char *name;
};

/// Adds a point layer `layer` with a text field "Name" to `ds`, in British National Grid.
void addPointLayer(GDALDataset &ds, const char *layer, const std::vector<Point> &points)
{
    OGRSpatialReference bng;
    // The opening test expects 27700 back from epsg() for each format, so this code has to survive
    // the writing and the reading, in GeoJSON as well.
    bng.importFromEPSG(27700);
    OGRLayer *out = ds.CreateLayer(layer, &bng, wkbPoint);
    // A failed ASSERT returns from this helper only, not from the test that called it, and needs a
    // void function. The caller goes on and fails later, when it opens what was written.
    ASSERT_NE(out, nullptr);
    OGRFieldDefn name("Name", OFTString);
    ASSERT_EQ(out->CreateField(&name), OGRERR_NONE);
    for (const Point &p : points) {
        // The feature takes its fields from the layer's definition, so "Name" has to be created
        // before the first feature is built.
        OGRFeature feature(out->GetLayerDefn());
        feature.SetField("Name", p.name);
        // The feature takes ownership of the point, which is why it is not deleted here.
        feature.SetGeometryDirectly(new OGRPoint(p.x, p.y));
        ASSERT_EQ(out->CreateFeature(&feature), OGRERR_NONE);
    }
}

/// A file of `driver` with the point layers given.
void writeVectorFile(const QString &path, const char *driver, const std::vector<std::pair<const char *, std::vector<Point>>> &layers)
{
    // Drivers can be looked up by name only after registration. Repeating the call for each file
    // does no harm.
    GDALAllRegister();
    GDALDriver *d = GetGDALDriverManager()->GetDriverByName(driver);
    ASSERT_NE(d, nullptr) << driver;
    // No width, height or bands and an unknown pixel type ask the driver for a vector dataset. The
    // file is complete once the pointer closes the dataset at the end of this function, so a
    // reader may open it only after the return.
    GDALDatasetUniquePtr ds(d->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
    ASSERT_TRUE(ds) << path.toStdString();
    for (const auto &[name, points] : layers)
        addPointLayer(*ds, name, points);
}

/// A 20 x 10 one-band raster over (1000, 2000)-(1200, 2100), written by `driver` (a raster
/// table `table` of a GeoPackage when given, added to the file).
void writeRasterFile(const QString &path, const char *driver, const char *table = nullptr)
{
    GDALAllRegister();
    // The pixels are first put together in memory because CreateCopy, used below, needs a finished
    // dataset as its source. The COG driver can write in no other way.
    GDALDatasetUniquePtr mem(GetGDALDriverManager()->GetDriverByName("MEM")->Create("", 20, 10, 1, GDT_Byte, nullptr));
    // Top left corner at (1000, 2100), pixels 10 units wide and, with rows running down, -10 high.
    // So 20 columns reach x = 1000 + 200 = 1200 and 10 rows reach y = 2100 - 100 = 2000.
    double transform[6] = {1000, 10, 0, 2100, 0, -10};
    mem->SetGeoTransform(transform);
    OGRSpatialReference bng;
    bng.importFromEPSG(27700);
    mem->SetSpatialRef(&bng);
    // One byte for each of the 20 x 10 pixels. The value itself is not checked by the tests.
    std::vector<unsigned char> pixels(200, 7);
    ASSERT_EQ(mem->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, 20, 10, pixels.data(), 20, 10, GDT_Byte, 0, 0), CE_None);
    CPLStringList options;
    if (table) {
        options.SetNameValue("RASTER_TABLE", table);
        // Without this option the copy would replace the GeoPackage. With it the raster table
        // joins the vector layers written before, so the vector layers have to be written first.
        options.SetNameValue("APPEND_SUBDATASET", "YES");
    }
    // The FALSE asks for a copy that need not be strict: a driver may adapt what it cannot store
    // exactly.
    GDALDatasetUniquePtr out(GetGDALDriverManager()->GetDriverByName(driver)->CreateCopy(
        path.toUtf8().constData(), mem.get(), FALSE, options.List(), nullptr, nullptr));
    ASSERT_TRUE(out) << path.toStdString();
}

// The two lists differ in length, so a shape count of 3 or 1 tells which layer was opened. The
// accented name at index 1 shows whether texts pass through as UTF-8.
const std::vector<Point> kSites = {{100, 200, "Fen Edge"}, {300, 400, "Wendlow Mère"}, {500, 600, "Island"}};
const std::vector<Point> kFinds = {{110, 210, "Sherd"}};

} // namespace

// A bar counts as the separator only if no path separator follows it and a file name stands before
// it. In "/d/a|b/site.gpkg" the bar is followed by "b/site.gpkg", which holds a slash, so the bar
// belongs to a folder name and the layer stays empty. In "|x" nothing stands before the bar, so
// the whole text is the file.
TEST(LayerSource, FileAndLayerSplitAtTheLastBarBeforeNoPath)
{
    struct Case {
        const char *text, *file, *layer;
    } cases[] = {
        {"/d/site.gpkg|Roads", "/d/site.gpkg", "Roads"},
        {"/d/site.gpkg", "/d/site.gpkg", ""},
        {"/d/a|b/site.gpkg", "/d/a|b/site.gpkg", ""},
        {"/d/site.gpkg|Finds by area", "/d/site.gpkg", "Finds by area"},
        {"|x", "|x", ""},
    };
    for (const Case &c : cases) {
        const GisLayerSource s = GisLayerSource::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(s.file, QString::fromUtf8(c.file)) << c.text;
        EXPECT_EQ(s.layer, QString::fromUtf8(c.layer)) << c.text;
        // Joining the parts has to give the text back unchanged, with no bar added when the layer
        // is empty.
        EXPECT_EQ(s.text(), QString::fromUtf8(c.text)) << c.text;
    }
}

// Writes the same points and raster in several formats, then opens each source through the factory
// and checks its kind, its coordinate system and its content.
TEST(OpenFormats, EachFormatOpensAsItsKindWithItsShapesAndTexts)
{
    TempDir dir;
    const QString gpkg = dir.filePath("site.gpkg");
    writeVectorFile(gpkg, "GPKG", {{"sites", kSites}, {"finds", kFinds}});
    writeRasterFile(gpkg, "GPKG", "relief");
    writeVectorFile(dir.filePath("sites.geojson"), "GeoJSON", {{"sites", kSites}});
    writeVectorFile(dir.filePath("sites.fgb"), "FlatGeobuf", {{"sites", kSites}});
    writeRasterFile(dir.filePath("relief.tif"), "COG");
    // This GeoPackage has a raster table and no vector layer, so its bare path has to open as a
    // raster. The bare path of the mixed file above opens its first vector layer instead.
    const QString reliefOnly = dir.filePath("relief.gpkg");
    writeRasterFile(reliefOnly, "GPKG", "relief");

    struct Case {
        QString source;
        bool raster;
        // Stays 0 for rasters, where the loop goes on to the next case before reading it.
        std::uint32_t shapes;
    } cases[] = {
        {gpkg, false, 3}, // the first layer
        {gpkg + "|finds", false, 1},
        {gpkg + "|sites", false, 3},
        {gpkg + "|relief", true, 0},
        {reliefOnly, true, 0},
        {dir.filePath("sites.geojson"), false, 3},
        {dir.filePath("sites.fgb"), false, 3},
        {dir.filePath("relief.tif"), true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        std::unique_ptr<GisLayer> layer = GisLayerFactory::create(c.source, "L");
        ASSERT_TRUE(layer);
        ASSERT_NO_THROW(layer->open());
        EXPECT_EQ(layer->isRaster(), c.raster);
        EXPECT_EQ(layer->epsg(), 27700);
        if (c.raster) {
            const auto &pixel = static_cast<const GisLayerPixel &>(*layer);
            EXPECT_EQ(pixel.bandCount(), 1);
            // The raster's origin as set in writeRasterFile: left edge 1000, top edge 2100.
            EXPECT_NEAR(layer->extent().XMin, 1000, 1e-6);
            EXPECT_NEAR(layer->extent().YMax, 2100, 1e-6);
            continue;
        }
        const auto &vector = static_cast<const GisLayerVector &>(*layer);
        ASSERT_EQ(vector.shapeCount(), c.shapes);
        // Only the "sites" layers hold three shapes, so the count also says that row 1 exists and
        // is the accented name.
        if (c.shapes == 3) {
            EXPECT_EQ(vector.attributeText(1, "Name"), QString::fromUtf8("Wendlow Mère"));
        }
    }
}

// The entries write the path with backslashes and in another case than the file on disk,
// "GIS\site.gpkg" for "gis/Site.gpkg", and both have to be resolved. The third entry names a layer
// the file does not hold.
TEST(OpenFormats, AProjectEntryNamesOneLayerOfAGeoPackageAndAMissingOneIsReported)
{
    TempDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("gis")));
    writeVectorFile(dir.filePath("gis/Site.gpkg"), "GPKG", {{"sites", kSites}, {"finds", kFinds}});
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("p.ini"),
                                       "[TatukGIS]\r\n"
                                       "[TatukGIS Layer1]\r\nName=Sites\r\nPath=GIS\\site.gpkg|sites\r\n"
                                       "[TatukGIS Layer2]\r\nName=Finds\r\nPath=gis\\Site.gpkg|finds\r\n"
                                       "[TatukGIS Layer3]\r\nName=Lost\r\nPath=gis\\Site.gpkg|nowhere\r\n"));
    GisMap map;
    try {
        map.open(dir.filePath("p.ini"));
        // Reached only if open() did not throw.
        ADD_FAILURE() << "the missing layer is not reported";
    } catch (const GisError &error) {
        EXPECT_TRUE(error.message().contains("holds no vector layer named \"nowhere\"")) << error.message().toStdString();
    }
    // The error is thrown although the other two entries could be read, and those have to be in
    // the map all the same.
    ASSERT_EQ(map.layerCount(), 2);
    // The cast gives null both for a layer that was not found and for one that is not a vector
    // layer, so one assertion covers the two.
    const auto *sites = dynamic_cast<const GisLayerVector *>(map.find("Sites"));
    const auto *finds = dynamic_cast<const GisLayerVector *>(map.find("Finds"));
    ASSERT_TRUE(sites && finds);
    EXPECT_EQ(sites->shapeCount(), 3u);
    EXPECT_EQ(finds->attributeText(0, "Name"), "Sherd");
}

TEST(OpenFormats, QgisWorldMapOffersItsLayersAndOpensTheCountries)
{
    const QString world = QStringLiteral("/usr/share/qgis/resources/data/world_map.gpkg");
    if (!QFileInfo::exists(world))
        GTEST_SKIP() << "QGIS's world_map.gpkg is not installed (Debian package qgis-common)";
    QStringList names;
    // Lists the layers without opening one. None of them may be reported as a raster.
    for (const GisSourceLayer &entry : listSourceLayers(world)) {
        EXPECT_FALSE(entry.raster);
        names << entry.name;
    }
    EXPECT_TRUE(names.contains("countries")) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains("states_provinces")) << names.join(", ").toStdString();
    std::unique_ptr<GisLayer> layer = GisLayerFactory::create(GisLayerSource{world, "countries"}.text());
    ASSERT_TRUE(layer);
    ASSERT_NO_THROW(layer->open());
    ASSERT_TRUE(layer->isVector());
    const auto &countries = static_cast<const GisLayerVector &>(*layer);
    // The bounds are loose because the data comes from the installed package and not from this
    // test.
    EXPECT_GT(countries.shapeCount(), 200u);
    EXPECT_NEAR(layer->extent().XMin, -180, 1);
    EXPECT_NEAR(layer->extent().XMax, 180, 1);
}
