/*
 * Each test builds a small dataset in a temporary directory, writes a project text beside it and
 * opens that with a GisMap, then compares layers, sections, extents and warnings with what the
 * text says. The fixture lays down the shapefiles, the raster and two configuration files before
 * each test, and tests overwrite or damage some of them before calling open. A layer that fails
 * surfaces in a GisError thrown by open, while unreadable keys and unknown formats end up in
 * warnings(). Both paths leave the layers that did load in the map.
 */
#include "EngineFixtures.h"

#include "engine/GisError.h"
#include "engine/GisLayerPixel.h"
#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "engine/GisViewport.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace gis;
using fixtures::writeText;
using testsupport::TempDir;

namespace {

/// Writes three small polygon shapefiles and a raster under `root`/spatialdata.
void writeLayers(const QString &root)
{
    using fixtures::Feature;
    // ASSERT_TRUE leaves the function with a plain return, so this helper has to return void.
    const std::vector<fixtures::FieldSpec> fields = {{"Feature", 'i'}, {"LANDSCAPE", 's'}};
    // Three squares of side 10 with gaps of 10, so x runs over 0..10, 20..30 and 40..50. Their
    // order fixes the shape numbers 0, 1 and 2 that drawSections() is indexed by in the tests.
    ASSERT_TRUE(fixtures::writeVector(root + "/spatialdata/features.shp", fields,
                                      {{fixtures::square(0, 0, 10), {1, "Fen"}},
                                       {fixtures::square(20, 0, 10), {2, "Island"}},
                                       {fixtures::square(40, 0, 10), {3, "Marsh"}}}));
    ASSERT_TRUE(fixtures::writeVector(root + "/spatialdata/entities.shp", fields,
                                      {{fixtures::square(1, 1, 2), {10, "Fen"}}}));
    // Lies far outside the other layers on purpose: were it loaded, the full extent would reach to
    // 501 instead of ending at 90.
    ASSERT_TRUE(fixtures::writeVector(root + "/spatialdata/ghost.shp", fields, {{fixtures::square(500, 500, 1), {9, "x"}}}));
    // 100 x 50 pixels of one map unit from (-10, -10), which gives the extent -10..90 by -10..40.
    // It encloses both polygon layers, so it alone decides the map's full extent.
    ASSERT_TRUE(fixtures::writeRaster(root + "/spatialdata/back.tif", 100, 50, -10, -10, 1));
}

// In the file itself the Features path holds two backslashes in a row and the entities path four,
// as each is doubled once more in the C++ literal. Layer 4 has an empty path and ends the list, so
// Ghost after it must not load although its shapefile exists. Only the X keys of the visible
// extent are given.
const char *const kProject =
    "[TatukGIS]\r\n"
    "BackgroundColor=SILVER\r\n"
    "CS.EPSG=27700\r\n"
    "CodePage=1252\r\n"
    "VisibleExtent.XMin=0\r\n"
    "VisibleExtent.XMax=50\r\n"
    "[TatukGIS Layer1]\r\n"
    "Name=Background\r\n"
    "Path=spatialdata\\back.tif\r\n"
    "[TatukGIS Layer2]\r\n"
    "Name=Features\r\n"
    "Path=SpatialData\\\\Features.SHP\r\n"
    "[TatukGIS Layer3]\r\n"
    "Name=Detailed Entities\r\n"
    "Path=spatialdata\\\\\\\\entities.shp\r\n"
    "Config=config\\Entities\r\n"
    "[TatukGIS Layer4]\r\n"
    "Name=Nothing\r\n"
    "Path=\r\n"
    "[TatukGIS Layer5]\r\n"
    "Name=Ghost\r\n"
    "Path=spatialdata\\ghost.shp\r\n"
    "[TatukGIS Hierarchy]\r\n"
    "Group1=Features\r\n"
    "Group2=Detailed Entities\r\n";

// Section 0 is the plain [TatukGIS Layer] block, and the numbered blocks build on it. With the
// three shapes of features.shp, Fen falls to section 1, Island to the invisible section 2, and
// Marsh is shut out by the scope. The jump from 2 to 4 checks that reading stops at the first gap.
const char *const kFeaturesConfig =
    "[TatukGIS Layer]\n"
    "Caption=Feature outlines\n"
    "Active=NO\n"
    "Scope=LANDSCAPE <> 'Marsh'\n"
    "Legend=Features\n"
    "Area.Color=0:128:255\n"
    "Area.OutlineColor=NAVY\n"
    "Label.Field=Feature\n"
    "Comments=kept as written\n"
    "[TatukGIS Layer 1]\n"
    "Legend=Fen\n"
    "Query=LANDSCAPE = 'Fen'\n"
    "Area.Color=RED\n"
    "[TatukGIS Layer 2]\n"
    "Legend=Island\n"
    "Query=LANDSCAPE IN('Island')\n"
    "Visible=NO\n"
    "[TatukGIS Layer 4]\n"
    "Legend=never read: section 3 is missing\n";

// Gives every test a fresh dataset and an empty map. No project file is written here, since its
// text is what differs from test to test.
class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeLayers(dir.path());
        // Layer 2 of the project has no Config key, so this file can be found only through the
        // name of the shapefile.
        ASSERT_TRUE(writeText(dir.filePath("spatialdata/features.shp.ini"), kFeaturesConfig));
        // Kept in another directory and in lower case, so that the Config keys "config\Entities"
        // and "config\ENTITIES.INI" both have to be resolved to it.
        ASSERT_TRUE(writeText(dir.filePath("config/entities.ini"), "[TatukGIS Layer]\nArea.Color=LIME\n"));
    }
    TempDir dir;
    // Declared after dir and therefore destroyed before it, so the map lets go of its layers while
    // the directory object still exists.
    GisMap map;
};

} // namespace

TEST_F(ProjectTest, LoadsLayersUpToTheFirstEmptyPathInDrawingOrder)
{
    ASSERT_TRUE(writeText(dir.filePath("Site.ttkgp"), kProject));
    map.open(dir.filePath("Site.ttkgp"));
    ASSERT_EQ(map.layerCount(), 3);
    EXPECT_EQ(map.layer(0)->name(), "Background"); // layer 1 at the bottom
    EXPECT_EQ(map.layer(1)->name(), "Features");
    EXPECT_EQ(map.layer(2)->name(), "Detailed Entities");
    // Names are looked up without regard to case, so this would find "Ghost" had the reading gone
    // on past layer 4.
    EXPECT_EQ(map.find("ghost"), nullptr);
    EXPECT_EQ(map.projectPath(), dir.filePath("Site.ttkgp"));
    EXPECT_EQ(map.epsg(), 27700);
    EXPECT_EQ(map.backgroundColor(), 0xC0C0C0u);
    // A list of pairs rather than a lookup table: the groups keep the order of the file, and
    // second holds the layer name.
    ASSERT_EQ(map.hierarchy().size(), 2u);
    EXPECT_EQ(map.hierarchy()[1].second, "Detailed Entities");

    // Paths with doubled or longer runs of backslashes and another letter case are found.
    EXPECT_EQ(map.layer(1)->path(), dir.filePath("spatialdata/features.shp"));
    EXPECT_EQ(map.layer(2)->path(), dir.filePath("spatialdata/entities.shp"));
    EXPECT_TRUE(map.layer(0)->isRaster());
    EXPECT_EQ(static_cast<GisLayerPixel *>(map.layer(0))->pixelWidth(), 100);

    // The extent shown first: the two keys given, the full extent for the others, shown whole
    // and centred in a viewport.
    const GisExtent full = map.extent();
    EXPECT_EQ(full, (GisExtent{-10, -10, 90, 40}));
    GisViewport view;
    // X comes from the keys as 0..50 and Y from the full extent as -10..40, so the centre is (25,
    // 15). The viewport may show more than was asked for, hence the comparisons by <= and >= below
    // instead of equality.
    view.setVisibleExtent(map.initialExtent());
    const GisExtent visible = view.visibleExtent();
    EXPECT_NEAR(visible.center().x(), 25, 1e-6);
    EXPECT_NEAR(visible.center().y(), full.center().y(), 1e-6);
    EXPECT_LE(visible.XMin, 0);
    EXPECT_GE(visible.XMax, 50);
    EXPECT_LE(visible.YMin, full.YMin);
    EXPECT_GE(visible.YMax, full.YMax);
}

TEST_F(ProjectTest, LayerConfigurationFilesGiveKeysAndSections)
{
    ASSERT_TRUE(writeText(dir.filePath("Site.ttkgp"), kProject));
    map.open(dir.filePath("Site.ttkgp"));
    // The cast gives null both when no layer has the name and when it is a raster, so the one
    // assertion below covers either case.
    auto *features = dynamic_cast<GisLayerVector *>(map.find("FEATURES"));
    ASSERT_NE(features, nullptr);
    // Config absent: the layer file's full name plus ".ini", beside it.
    EXPECT_EQ(features->caption(), "Feature outlines");
    EXPECT_FALSE(features->active());
    EXPECT_EQ(features->scope(), "LANDSCAPE <> 'Marsh'");
    // A key without a meaning to the engine is not dropped but stays readable with its text
    // unchanged.
    EXPECT_EQ(features->keptKeys().at("Comments"), "kept as written");
    const GisSectionList &s = features->sections();
    ASSERT_EQ(s.count(), 3); // sections 1 and 2; section 4 follows a gap
    EXPECT_EQ(s[0].legend, "Features");
    // "0:128:255" is red, green, blue, stored with red in the lowest byte: 0 + 128 * 256 + 255 *
    // 65536 = 16744448.
    EXPECT_EQ(s[0].area.color, 16744448u);
    EXPECT_EQ(s[0].label.field, "Feature");
    EXPECT_EQ(s[1].query, "LANDSCAPE = 'Fen'");
    // Red sits in the low byte, so RED is 0x0000FF and NAVY below is 0x800000.
    EXPECT_EQ(s[1].area.color, 0x0000FFu);
    EXPECT_EQ(s[1].area.outlineColor, 0x800000u); // the look of section 0 where not given
    EXPECT_FALSE(s[2].visible);
    // One entry per shape, -1 meaning not drawn. Fen matches section 1. Island matches section 2,
    // whose Visible=NO hides it instead of letting it fall back to section 0. Marsh fails the
    // scope before any section counts.
    EXPECT_EQ(features->drawSections(), (std::vector<std::int16_t>{1, -1, -1}));

    // Config given: its file, ".ini" appended, any letter case.
    EXPECT_EQ(map.find("Detailed Entities")->sections()[0].area.color, 0x00FF00u);
    // No configuration file: the engine's defaults.
    EXPECT_EQ(map.find("Background")->sections().count(), 1);
    // Even without a configuration file a layer has its section 0, so sections()[0] can be read
    // for it.
    EXPECT_TRUE(map.find("Background")->active());
}

TEST_F(ProjectTest, ConfigWithIniExtensionAndTheUseConfigurationFlag)
{
    // The project itself may end in .ini. Its Config value already carries the extension, so
    // nothing may be appended to it, and the upper case still has to match entities.ini.
    ASSERT_TRUE(writeText(dir.filePath("p.ini"),
                          "[TatukGIS Layer1]\nName=F\nPath=spatialdata/features.shp\nConfig=config\\ENTITIES.INI\n"));
    map.open(dir.filePath("p.ini"));
    ASSERT_EQ(map.layerCount(), 1);
    EXPECT_EQ(map.layer(0)->sections()[0].area.color, 0x00FF00u);

    auto layer = std::make_unique<GisLayerVector>(dir.filePath("spatialdata/features.shp"), "Plain");
    // Set before add(). features.shp.ini lies beside the shapefile and would otherwise bring
    // sections 1 and 2 and its own area colour.
    layer->setUseConfig(false);
    // The map takes ownership, and the returned pointer is only for looking at the layer it now
    // holds.
    GisLayer *added = map.add(std::move(layer));
    EXPECT_EQ(added->sections().count(), 1);
    EXPECT_EQ(added->sections()[0].area.color, GisSection().area.color);
    EXPECT_EQ(map.position(added), 1); // added on top
}

TEST_F(ProjectTest, FailingLayersAreCollectedWhileTheOthersLoad)
{
    // A truncated shapefile, a missing file and a drawing format that cannot be read.
    QFile shp(dir.filePath("spatialdata/entities.shp"));
    ASSERT_TRUE(shp.open(QIODevice::ReadWrite));
    // A shapefile header takes 100 bytes, so at 60 the file breaks off inside it. It exists and
    // has the right extension, which makes this a reading failure and not a missing file.
    ASSERT_TRUE(shp.resize(60));
    shp.close();
    ASSERT_TRUE(writeText(dir.filePath("spatialdata/plan.dwg"), "AC1015"));
    // The failing layers stand between two good ones, which shows that loading goes on after each
    // failure. notes.txt is never written, yet it must give a warning and no error, unlike
    // gone.shp.
    ASSERT_TRUE(writeText(dir.filePath("Site.ttkgp"),
                          "[TatukGIS Layer1]\nName=Features\nPath=spatialdata\\features.shp\n"
                          "[TatukGIS Layer2]\nName=Broken\nPath=spatialdata\\entities.shp\n"
                          "[TatukGIS Layer3]\nName=Gone\nPath=spatialdata\\gone.shp\n"
                          "[TatukGIS Layer4]\nName=Plan\nPath=spatialdata\\plan.dwg\n"
                          "[TatukGIS Layer5]\nName=Notes\nPath=spatialdata\\notes.txt\n"
                          "[TatukGIS Layer6]\nName=Back\nPath=spatialdata\\back.tif\n"));
    try {
        map.open(dir.filePath("Site.ttkgp"));
        // Reached only if open() returns normally, which would mean the three failures were
        // swallowed.
        FAIL() << "no error reported";
    } catch (const GisError &e) {
        // The one exception carries a line for each failed layer in project order, naming the
        // layer and its file or format.
        const QStringList lines = e.message().split('\n');
        ASSERT_EQ(lines.size(), 3) << e.message().toStdString();
        EXPECT_TRUE(lines[0].contains("Broken") && lines[0].contains("entities.shp")) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].contains("Gone") && lines[1].contains("gone.shp"));
        EXPECT_TRUE(lines[2].contains("Plan") && lines[2].contains("DWG"));
    }
    // The map stays usable after the exception. The layers that loaded move together, so Back is
    // at position 1 and not at 5.
    ASSERT_EQ(map.layerCount(), 2);
    EXPECT_EQ(map.layer(0)->name(), "Features");
    EXPECT_EQ(map.layer(1)->name(), "Back");
    // The throw must not leave the map locked.
    EXPECT_FALSE(map.isLocked());
    EXPECT_TRUE(map.warnings().join('\n').contains("notes.txt")); // no format: skipped
}

TEST_F(ProjectTest, GarbageKeysAndValuesGiveDefaultsAndNameTheFileAndKey)
{
    // Each line is wrong in its own way: no equals sign, an empty key, an unknown colour, a size
    // beyond 32 bits, a word that is no yes or no, a percentage above 100, an unknown position, an
    // unknown key, an unclosed header and a query without a right-hand side.
    ASSERT_TRUE(writeText(dir.filePath("spatialdata/features.shp.ini"),
                          "garbage line without equals\n"
                          "=no key\n"
                          "[TatukGIS Layer]\n"
                          "Area.Color=PINKISH\n"
                          "Marker.Size=99999999999999\n"
                          "Visible=maybe\n"
                          "Transparency=250\n"
                          "Label.Position=SIDEWAYS\n"
                          "Wibble=1\n"
                          "[TatukGIS Layer 1\n"
                          "Query=LANDSCAPE = \n"));
    ASSERT_TRUE(writeText(dir.filePath("Site.ttkgp"),
                          "[TatukGIS]\nBackgroundColor=NOTACOLOUR\nVisibleExtent.XMin=left\n"
                          "[TatukGIS Layer1]\nName=Features\nPath=spatialdata\\features.shp\n"));
    map.open(dir.filePath("Site.ttkgp"));
    ASSERT_EQ(map.layerCount(), 1);
    const GisLayer *layer = map.layer(0);
    const GisSection defaults;
    EXPECT_EQ(layer->sections()[0].area.color, defaults.area.color);
    EXPECT_EQ(layer->sections()[0].marker.size, 100);
    EXPECT_TRUE(layer->sections()[0].visible);
    EXPECT_EQ(layer->transparency(), 100);
    EXPECT_EQ(layer->keptKeys().at("Wibble"), "1");
    // The unclosed section header still names section 1; its query cannot be parsed.
    ASSERT_EQ(layer->sections().count(), 2);
    // A query that cannot be parsed selects nothing, so all three shapes keep section 0. The layer
    // is still drawn, only without the look of section 1.
    const auto &drawn = static_cast<const GisLayerVector *>(layer)->drawSections();
    EXPECT_EQ(drawn, (std::vector<std::int16_t>{0, 0, 0}));

    const QString warnings = map.warnings().join('\n');
    for (const char *key : {"Area.Color", "Marker.Size", "Visible", "Transparency", "Label.Position",
                            "BackgroundColor", "VisibleExtent.XMin"})
        EXPECT_TRUE(warnings.contains(key)) << key;
    EXPECT_TRUE(warnings.contains("features.shp.ini"));
    EXPECT_TRUE(warnings.contains("Site.ttkgp"));
    // Counted in the joined text of all warnings, so a repeat for every shape or every use would
    // show.
    EXPECT_EQ(warnings.count("LANDSCAPE ="), 1); // the query, reported once
    EXPECT_EQ(map.backgroundColor(), 0xFFFFFFu);
}

TEST_F(ProjectTest, MissingOrEmptyProjects)
{
    // A file that is not there is an error, while the empty file below is a valid project. The
    // same map object is used again after the throw.
    EXPECT_THROW(map.open(dir.filePath("none.ttkgp")), GisError);
    ASSERT_TRUE(writeText(dir.filePath("empty.ttkgp"), ""));
    map.open(dir.filePath("empty.ttkgp"));
    EXPECT_EQ(map.layerCount(), 0);
    EXPECT_TRUE(map.extent().isEmpty());
    EXPECT_TRUE(map.isEmpty());
    // Binary garbage reads as a project without layers.
    QByteArray junk(4096, '\0');
    // 7919 is odd, so any 256 consecutive values of i give each byte value once. The 4096 bytes
    // therefore hold zeros, line ends, brackets and equals signs 16 times each.
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 7919) % 256);
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("junk.ttkgp"), junk));
    map.open(dir.filePath("junk.ttkgp"));
    EXPECT_EQ(map.layerCount(), 0);
}
