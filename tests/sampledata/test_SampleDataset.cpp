/*
 * Generates a sample dataset in a temporary folder and checks the files it leaves there by reading
 * them back with GDAL, Qt, mdb-tables and the project's own readers. The fixture runs the
 * generator once and its tests share that output, so they read it and must not change it. Some
 * tests also rebuild the site model in memory from the same seed and compare the files with it,
 * which works only while equal seeds give equal sites. The last test stands apart and generates
 * the second layout in a folder of its own.
 */
#include "categories/uColorText.h"
#include "categories/uLegendTree.h"
#include "categories/uTreeFileReader.h"
#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "engine/GisProjectReader.h"
#include "sampledata/SampleDataset.h"
#include "sampledata/SiteModel.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace testsupport;

namespace {

// A GDALDataset has to be released through GDALClose, not by the default deleter. unique_ptr skips
// this call when it holds null, so a failed open needs no special case.
struct GdalCloser {
    void operator()(GDALDataset *d) const { GDALClose(d); }
};
using Dataset = std::unique_ptr<GDALDataset, GdalCloser>;

// Gives an empty pointer when the file cannot be opened, so callers assert on the result before
// using it. The flags say whether vector or raster drivers are tried.
Dataset openWithGdal(const QString &path, unsigned flags)
{
    // Opening finds no driver until they are registered. Repeating the call for each file is
    // harmless.
    GDALAllRegister();
    return Dataset(static_cast<GDALDataset *>(GDALOpenEx(path.toUtf8().constData(), flags | GDAL_OF_READONLY, nullptr, nullptr, nullptr)));
}

/// Key/value pairs of one section of an INI file, read the way Windows does (no escapes).
QMap<QString, QString> iniSection(const QString &path, const QString &section)
{
    // Stays empty when the section does not exist, which the tests use to show that a numbered
    // section is absent. A key that occurs twice keeps its last value.
    QMap<QString, QString> values;
    // Splitting at CR LF only makes the line ends part of the check: a file with bare LF would
    // come back as one long line and its sections would not be found.
    const QStringList lines = QString::fromLatin1(readFile(path)).split(QStringLiteral("\r\n"));
    bool inside = false;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('['))) {
            // The whole header must match, so asking for "TatukGIS Layer" does not also collect
            // the keys of "TatukGIS Layer 1".
            inside = line == QLatin1Char('[') + section + QLatin1Char(']');
            continue;
        }
        // Only the first equals sign separates key from value. "Query=LANDSCAPE = 'Peat fen'"
        // gives the key "Query" and the value "LANDSCAPE = 'Peat fen'", with the later sign
        // intact.
        if (inside && line.contains(QLatin1Char('=')))
            values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return values;
}

class SampleDataset : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, since generating a dataset for each test would
    // repeat the same work. The registry has to be written before the generator runs, because one
    // test checks that its old entries survive.
    static void SetUpTestSuite()
    {
        s_dir = new TempDir;
        s_registry = s_dir->filePath("registry/plotwright.ini");
        // A registry that already lists another dataset, with a comment.
        ASSERT_TRUE(writeFile(s_registry, "; installed datasets\r\n[Projects]\r\nOther=C:\\Data\\Other\\\r\n"
                                          "[Details]\r\nOther=Another dataset\r\n"));
        sample::SampleOptions options;
        options.outputDir = s_dir->path();
        // Tests that call buildSiteModel(3, Small) depend on this seed. Change it here and there
        // together, or files and model will describe different sites. The size is left at its
        // default, which those tests expect to match Small.
        options.seed = 3;
        options.registryFile = s_registry;
        QString error;
        s_result = new sample::SampleResult;
        ASSERT_TRUE(sample::generateSampleDataset(options, s_result, &error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete s_result;
        delete s_dir;
    }
    // Ends in a slash, so the tests append relative names to it directly. Usable only after
    // generation has filled s_result.
    static QString root() { return s_result->root; }

    // Held by pointer so that the objects are made in SetUpTestSuite and destroyed in
    // TearDownTestSuite, not during static initialisation and program exit.
    static TempDir *s_dir;
    static QString s_registry;
    static sample::SampleResult *s_result;
};

TempDir *SampleDataset::s_dir = nullptr;
QString SampleDataset::s_registry;
sample::SampleResult *SampleDataset::s_result = nullptr;

} // namespace

TEST_F(SampleDataset, HasTheLayoutOfAnInstalledDataset)
{
    for (const char *file : {"WendlowFen.ini", "WendlowFen.dat", "AttributeData/WendlowFen.mdb", "Features.shp",
                             "Features.shp.ini", "mapping/DetailedEntities.shp.ini", "mapping/styles/BaseMapping.ini",
                             "mapping/Background.tif", "mapping/Background.tfw", "spatialdata/allfinds.shp",
                             "spatialdata/allsamples.shp", "spatialdata/Palaeochannels.shp", "spatialdata/Elevation.asc",
                             "spatialdata/Boreholes/Boreholes.shp", "Photos/1000.jpg", "Sections/1.jpg"})
        EXPECT_TRUE(QFileInfo::exists(root() + file)) << file;
    // Nothing is left of the staging folder, and GDAL wrote no side files.
    EXPECT_EQ(QDir(s_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase),
              QStringList({"registry", "WendlowFen"}));
    // GDAL puts .aux.xml files beside the raster they belong to, so subfolders are searched too.
    QDirIterator it(root(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        EXPECT_FALSE(it.next().endsWith(".aux.xml")) << it.filePath().toStdString();
}

TEST_F(SampleDataset, ProjectFileNamesItsLayersAsPublishedOnWindows)
{
    const QString project = s_result->projectFile;
    EXPECT_EQ(iniSection(project, "TatukGIS").value("CS.EPSG"), "27700");
    // Names and paths are compared exactly, including the backslashes and the capital in
    // "Mapping\DetailedEntities.shp", although the folder on disk is "mapping".
    const struct { int n; const char *name; const char *path; } layers[] = {
        {1, "Background", "mapping\\Background.tif"},
        {2, "Features", "Features.shp"},
        {3, "Detailed Entities", "Mapping\\DetailedEntities.shp"},
        {4, "Archaeological base mapping", "mapping\\BaseMapping.shp"},
    };
    for (const auto &layer : layers) {
        // The project file numbers its layers without a space, "TatukGIS Layer1", while the
        // sections of a layer's own configuration have one, "TatukGIS Layer 1".
        const auto keys = iniSection(project, QStringLiteral("TatukGIS Layer%1").arg(layer.n));
        EXPECT_EQ(keys.value("Name"), layer.name);
        EXPECT_EQ(keys.value("Path"), layer.path);
    }
    // The numbering stops at four, so the table above covers the whole run of layers.
    EXPECT_TRUE(iniSection(project, "TatukGIS Layer5").isEmpty());

    // The features' configuration: a default section and one section per landscape.
    const QString features = root() + "Features.shp.ini";
    EXPECT_EQ(iniSection(features, "TatukGIS Layer").value("Legend"), "Features");
    const auto fen = iniSection(features, "TatukGIS Layer 1");
    EXPECT_EQ(fen.value("Legend"), "Peat fen");
    EXPECT_EQ(fen.value("Query"), "LANDSCAPE = 'Peat fen'");
    EXPECT_EQ(fen.value("Area.Color"), "166:202:240");
    // A query may use IN as well as an equals sign. In both forms the value stands in single
    // quotes, which the legend test relies on to find the section of a category.
    EXPECT_EQ(iniSection(features, "TatukGIS Layer 2").value("Query"), "LANDSCAPE IN ('Roddon')");
    EXPECT_EQ(iniSection(features, "TatukGIS Layer 8").value("Legend"), "Clay upland");
    EXPECT_TRUE(iniSection(features, "TatukGIS Layer 9").isEmpty());
}

TEST_F(SampleDataset, LayersOpenWithGdalInTheBritishNationalGrid)
{
    // The field names are joined in file order, so a missing, extra or moved field fails the
    // comparison. The dBase table of a shapefile allows at most ten characters in a name, which
    // "Context_ID" and "SampleType" just fill.
    const struct { const char *file; const char *fields; } vectors[] = {
        {"Features.shp", "Feature,LANDSCAPE"},
        {"mapping/DetailedEntities.shp", "Entity,Feature,LANDSCAPE"},
        {"mapping/BaseMapping.shp", "Context_ID,START_DATE,SG_Number,Excavated"},
        {"spatialdata/allfinds.shp", "Object_No,Deposit,Material,Specialism,Object,Period,LANDSCAPE"},
        {"spatialdata/allsamples.shp", "Sample_No,Context,SampleType,Collected,LANDSCAPE"},
        {"spatialdata/Palaeochannels.shp", "Name,Period"},
    };
    for (const auto &v : vectors) {
        Dataset ds = openWithGdal(root() + v.file, GDAL_OF_VECTOR);
        ASSERT_TRUE(ds) << v.file;
        // The layer belongs to the dataset and is valid only while ds is open, here until the end
        // of this pass.
        OGRLayer *layer = ds->GetLayer(0);
        EXPECT_GT(layer->GetFeatureCount(), 0) << v.file;
        QStringList fields;
        for (int i = 0; i < layer->GetLayerDefn()->GetFieldCount(); ++i)
            fields << layer->GetLayerDefn()->GetFieldDefn(i)->GetNameRef();
        EXPECT_EQ(fields.join(','), v.fields) << v.file;
        ASSERT_TRUE(layer->GetSpatialRef()) << v.file;
        EXPECT_STREQ(layer->GetSpatialRef()->GetAuthorityCode(nullptr), "27700") << v.file;
    }
    Dataset finds = openWithGdal(root() + "spatialdata/allfinds.shp", GDAL_OF_VECTOR);
    EXPECT_EQ(finds->GetLayer(0)->GetFeatureCount(), 1500);

    for (const char *raster : {"mapping/Background.tif", "spatialdata/Elevation.asc"}) {
        Dataset ds = openWithGdal(root() + raster, GDAL_OF_RASTER);
        ASSERT_TRUE(ds) << raster;
        // GDAL fills in six numbers: [0] and [3] are the x and y of the top left corner, [1] is
        // the cell width and [5] the row step, negative when north is up.
        double transform[6];
        EXPECT_EQ(ds->GetGeoTransform(transform), CE_None) << raster;
        // Without georeferencing the origin would be 0, so a large easting shows that the position
        // was really read.
        EXPECT_GT(transform[0], 500000) << raster;
        EXPECT_GT(ds->GetRasterXSize(), 10) << raster;
    }
}

TEST_F(SampleDataset, PicturesAreNamedByTheirNumbers)
{
    const QStringList photos = QDir(root() + "Photos").entryList({"*.jpg"}, QDir::Files);
    EXPECT_EQ(photos.size(), 40);
    QImageReader reader(root() + "Photos/" + photos.first());
    EXPECT_EQ(reader.size(), QSize(800, 600));
    EXPECT_EQ(QDir(root() + "Sections").entryList({"*.jpg"}, QDir::Files).size(), 20);
}

TEST_F(SampleDataset, EveryPictureRowHasItsFileAndTheFeaturesSayWhichHavePictures)
{
    // Same seed and size as the generated files, so picture numbers and feature flags can be
    // compared one by one.
    const sample::SiteModel site = sample::buildSiteModel(3, sample::DatasetSize::Small);
    // Pictures list interventions while the flags sit on features. The link takes two steps, from
    // context to its group and from group to its feature, so the group map must be filled first. A
    // context naming an unknown group makes at() throw and fails the test.
    std::map<int, int> featureOfIntervention;
    std::map<int, int> featureOfGroup;
    for (const sample::StratGroup &g : site.groups)
        featureOfGroup[g.number] = g.feature;
    for (const sample::Context &c : site.contexts)
        if (c.isIntervention())
            featureOfIntervention[c.number] = featureOfGroup.at(c.sgNumber);
    const struct { const std::vector<sample::Image> *images; const char *folder; bool photos; } kinds[] = {
        {&site.photographs, "Photos", true}, {&site.sections, "Sections", false}};
    for (const auto &kind : kinds) {
        // A set, because several pictures may show the same feature and only its presence matters.
        std::set<int> pictured;
        for (const sample::Image &image : *kind.images) {
            const QString file = root() + kind.folder + "/" + QString::number(image.number) + ".jpg";
            QImageReader reader(file);
            // The size of a missing or unreadable file is invalid, so this check also proves that
            // the picture exists. The file size check below could not, as a missing file counts as
            // 0 bytes.
            EXPECT_EQ(reader.size(), QSize(800, 600)) << file.toStdString();
            EXPECT_LT(QFileInfo(file).size(), 200 * 1024) << "small files in the small size: " << file.toStdString();
            for (int intervention : image.interventions)
                pictured.insert(featureOfIntervention.at(intervention));
        }
        // Compared for equality, so both errors are caught: a flag without a picture and a picture
        // without a flag.
        for (const sample::Feature &f : site.features)
            EXPECT_EQ(kind.photos ? f.hasPhotos : f.hasSections, pictured.count(f.number) > 0) << kind.folder << " of feature " << f.number;
    }
}

TEST_F(SampleDataset, TheBackgroundHasOverviewsAndTheGroundHeightAgreesWithIt)
{
    Dataset background = openWithGdal(root() + "mapping/Background.tif", GDAL_OF_RASTER);
    ASSERT_TRUE(background);
    EXPECT_EQ(background->GetRasterCount(), 3);
    EXPECT_GE(background->GetRasterBand(1)->GetOverviewCount(), 2);
    // Not a flat or checkered picture: the shading varies smoothly, with many grey levels.
    const int width = background->GetRasterXSize();
    std::vector<GByte> row(static_cast<std::size_t>(width));
    // Reads one full row from the middle of the picture. The two zeros at the end tell GDAL that
    // the buffer is packed without gaps.
    ASSERT_EQ(background->GetRasterBand(1)->RasterIO(GF_Read, 0, background->GetRasterYSize() / 2, width, 1, row.data(), width, 1,
                                                     GDT_Byte, 0, 0), CE_None);
    EXPECT_GT(std::set<GByte>(row.begin(), row.end()).size(), 30u);

    // The elevation grid is the terrain the landscapes come from: the fen lies low, the upland high.
    const sample::SiteModel site = sample::buildSiteModel(3, sample::DatasetSize::Small);
    Dataset grid = openWithGdal(root() + "spatialdata/Elevation.asc", GDAL_OF_RASTER);
    ASSERT_TRUE(grid);
    double transform[6];
    ASSERT_EQ(grid->GetGeoTransform(transform), CE_None);
    const int columns = grid->GetRasterXSize(), rows = grid->GetRasterYSize();
    // Each factor is widened before multiplying, so the cell count is not computed in int.
    std::vector<float> heights(std::size_t(columns) * std::size_t(rows));
    ASSERT_EQ(grid->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, columns, rows, heights.data(), columns, rows, GDT_Float32, 0, 0), CE_None);
    std::map<int, std::pair<double, int>> byLandscape;
    // Every second row and column from the fourth on is enough, about a quarter of the grid.
    for (int r = 3; r < rows; r += 2) {
        for (int c = 3; c < columns; c += 2) {
            // Half a cell is added to reach the cell's centre. Column 3 lies 3.5 cell widths from
            // the left edge; without the half, the height would be compared with the terrain at
            // the cell's corner.
            const QPointF at(transform[0] + (c + 0.5) * transform[1], transform[3] + (r + 0.5) * transform[5]);
            const float h = heights[std::size_t(r * columns + c)];
            // The tolerance leaves room for rounding in the grid's decimal text and in float.
            EXPECT_NEAR(h, site.terrain.heightAt(at), 0.02);
            // A landscape met for the first time starts at sum 0 and count 0. The names are
            // references, so the additions below go into the map.
            auto &[sum, count] = byLandscape[site.terrain.landscapeAt(at)];
            sum += h;
            ++count;
        }
    }
    // Dividing by at least 1 gives 0 for a landscape without samples instead of dividing by zero.
    // Heights 2, 3 and 4 give 9 / 3 = 3.
    const auto mean = [&](int landscape) { return byLandscape[landscape].first / std::max(1, byLandscape[landscape].second); };
    EXPECT_LT(mean(0), mean(3)) << "fen below fen edge";
    EXPECT_LT(mean(3), mean(5)) << "fen edge below the terrace";
    EXPECT_LT(mean(5), mean(7)) << "terrace below the upland";
}

TEST_F(SampleDataset, RegistryKeepsWhatItHeldAndPairsTheNewEntry)
{
    const QString text = QString::fromLatin1(readFile(s_registry));
    // The old text must come first and unchanged, comment included, with the new entry directly
    // after the old one in its section.
    EXPECT_TRUE(text.startsWith("; installed datasets\r\n[Projects]\r\nOther=C:\\Data\\Other\\\r\nWendlowFen=")) << text.toStdString();
    EXPECT_TRUE(text.contains("[Details]\r\nOther=Another dataset\r\nWendlowFen=Wendlowfen excavations")) << text.toStdString();
    EXPECT_EQ(iniSection(s_registry, "Projects").value("WendlowFen"), root());
}

TEST_F(SampleDataset, TheFeaturesLegendNamesAndColoursTheLandscapesAsTheCategoryTree)
{
    TLegendTree tree;
    ASSERT_TRUE(treefile::LoadFromFile(root() + "WendlowFen.dat", tree).ok);
    const TLegendNode *landscapes = tree.FindCaption("Landscapes");
    ASSERT_NE(landscapes, nullptr);
    gis::GisMap map;
    gis::GisProjectReader::open(map, root() + "WendlowFen.ini");
    const gis::GisLayer *features = map.find("Features");
    ASSERT_NE(features, nullptr);

    // With no children the loop would check nothing and the test would pass.
    ASSERT_GT(landscapes->ChildCount(), 0);
    for (const auto &node : landscapes->Children()) {
        const TMyRec &category = *node->Record;
        SCOPED_TRACE(category.Caption.toStdString());
        // The viewer names a chosen landscape's legend entry by its value.
        EXPECT_EQ(category.CategoryValue, category.Caption);
        // The section that draws the category's value.
        const gis::GisSection *drawn = nullptr;
        // The quotes belong to the search: a value "fen" must not match the query for 'Peat fen'.
        // If several sections match, the last one is compared.
        for (const gis::GisSection &section : features->sections())
            if (section.query.contains("'" + category.CategoryValue + "'"))
                drawn = &section;
        ASSERT_NE(drawn, nullptr) << category.CategoryValue.toStdString();
        EXPECT_EQ(drawn->legend, category.Caption);
        // Two outcomes are kept apart: no value means the text could not be read as a colour,
        // which is a failure, while kNoColor is a valid answer handled below.
        const std::optional<quint32> colour = TColorString(category.ColorText).Color();
        ASSERT_TRUE(colour.has_value()) << category.ColorText.toStdString();
        if (*colour != colortext::kNoColor) {
            EXPECT_EQ(drawn->area.color, *colour) << category.ColorText.toStdString();
            EXPECT_EQ(drawn->area.pattern, gis::GisPattern::Solid);
        } else {
            // No colour: drawn as the viewer draws such a category, red and cross hatched.
            EXPECT_EQ(drawn->area.color, 0x0000FFu);
            EXPECT_EQ(drawn->area.pattern, gis::GisPattern::Cross);
        }
    }
}

TEST_F(SampleDataset, RefusesToOverwriteADataset)
{
    // Only the folder is set, so the default name has to be that of the fixture's dataset for the
    // two to collide. The result pointer may be null here because generation is expected to fail.
    sample::SampleOptions options;
    options.outputDir = s_dir->path();
    QString error;
    EXPECT_FALSE(sample::generateSampleDataset(options, nullptr, &error));
    EXPECT_TRUE(error.contains("already exists")) << error.toStdString();
}

TEST_F(SampleDataset, AttributeDatabaseHoldsEveryTable)
{
    QProcess tables;
    // Needs the mdb-tables program from mdbtools on the path. The option -1 prints one table name
    // per line.
    tables.start("mdb-tables", {"-1", root() + "AttributeData/WendlowFen.mdb"});
    // False when the program cannot be started as well as when it takes longer than 30 seconds.
    ASSERT_TRUE(tables.waitForFinished(30000));
    // The names become a list, so contains() below compares whole names: "SGData" is not satisfied
    // by a longer name that includes it.
    const QStringList names = QString::fromUtf8(tables.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    for (const char *table : {"Features", "StratigraphicGroups", "SGData", "SGText", "ContextData", "ContextsPhotos",
                              "Photographs", "ContextSections", "FindsSummaries", "PermittedDating", "RegisteredSamples",
                              "SampleResults"})
        EXPECT_TRUE(names.contains(table)) << table;
    EXPECT_FALSE(names.contains("tblDLV_Version")) << "layout 1 has no version table";
}

// Does not use the fixture, whose dataset has the default layout, and so needs its own folder and
// options.
TEST(SampleDatasetLayout, SecondLayoutHasVersionTableAndSiteFolders)
{
    TempDir dir;
    sample::SampleOptions options;
    options.outputDir = dir.path();
    // The name also becomes that of the database file, opened below as Layout2.mdb.
    options.name = "Layout2";
    options.layout = 2;
    sample::SampleResult result;
    QString error;
    ASSERT_TRUE(sample::generateSampleDataset(options, &result, &error)) << error.toStdString();
    const QStringList siteFolders = QDir(result.root + "Photos").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(siteFolders.isEmpty());
    EXPECT_TRUE(siteFolders.first().startsWith("WF"));
    // Looks only at the top of Photos, without descending: in this layout no picture may lie
    // beside the site folders.
    EXPECT_TRUE(QDir(result.root + "Photos").entryList({"*.jpg"}, QDir::Files).isEmpty());

    QProcess tables;
    tables.start("mdb-tables", {"-1", result.root + "AttributeData/Layout2.mdb"});
    ASSERT_TRUE(tables.waitForFinished(30000));
    // Kept as one string, so these checks look for the name anywhere in the output, not for a
    // whole line.
    const QString names = QString::fromUtf8(tables.readAllStandardOutput());
    EXPECT_TRUE(names.contains("tblDLV_Version"));
    EXPECT_TRUE(names.contains("ContextRegister"));
}
