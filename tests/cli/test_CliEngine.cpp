/*
 * Runs the info, export, export-image and render commands inside the test process, on small
 * projects built in temporary folders and once on the generated sample dataset. Most tests start
 * from writeProject, so their expected counts, extents, pixels and exit codes follow from its two
 * squares, its hidden section and its lost layer. Arguments go through run, which returns the exit
 * code and both texts; the written file is then opened again with the engine, GDAL or QImage to
 * check its content. Where a command must leave its input alone, file bytes are taken before the
 * call and compared after it.
 */
#include "cli/CliCommands.h"
#include "engine/GisGdal.h"
#include "engine/GisLayerFactory.h"
#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <map>
#include <tuple>

using testsupport::TempDir;

namespace {

// The exit code and the two output texts of one command, with errors separate from the report.
struct CliResult {
    int code = 0;
    QString out;
    QString err;
};

// Takes the command as a function pointer, as the commands tested here share one signature. The
// streams write into r's strings and are flushed before r is returned.
CliResult run(int (*command)(const QStringList &, QTextStream &, QTextStream &), const QStringList &args)
{
    CliResult r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.code = command(args, out, err);
    out.flush();
    err.flush();
    return r;
}

/// A project with a polygon shapefile (with two display sections) and a missing layer.
QString writeProject(const TempDir &dir)
{
    // GDAL has to be set up before a driver is asked for by name below.
    gis::ensureGdal();
    const QString shp = dir.filePath("spatialdata/features.shp");
    QDir().mkpath(dir.filePath("spatialdata"));
    {
        // The dataset lives in a block of its own because closing it is what completes the
        // shapefile on disk; the commands open the file later by its path.
        GDALDatasetUniquePtr ds(GetGDALDriverManager()->GetDriverByName("ESRI Shapefile")
                                    ->Create(shp.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
        OGRSpatialReference bng;
        bng.importFromEPSG(27700);
        OGRLayer *layer = ds->CreateLayer("features", &bng, wkbPolygon, nullptr);
        OGRFieldDefn feature("Feature", OFTInteger);
        OGRFieldDefn landscape("LANDSCAPE", OFTString);
        layer->CreateField(&feature);
        layer->CreateField(&landscape);
        const char *values[] = {"Fen", "Island"};
        // Feature 1 is "Fen" with x from 0 to 10, feature 2 is "Island" with x from 20 to 30, and
        // both have y from 0 to 10. The gap between them lets the render test tell the squares
        // apart.
        for (int i = 0; i < 2; ++i) {
            OGRFeature f(layer->GetLayerDefn());
            f.SetField(0, i + 1);
            f.SetField(1, values[i]);
            OGRGeometry *g = nullptr;
            const QByteArray wkt = QStringLiteral("POLYGON ((%1 0,%1 10,%2 10,%2 0,%1 0))").arg(i * 20).arg(i * 20 + 10).toUtf8();
            OGRGeometryFactory::createFromWkt(wkt.constData(), nullptr, &g);
            // The feature takes ownership of g, so g must not be destroyed here.
            f.SetGeometryDirectly(g);
            if (layer->CreateFeature(&f) != OGRERR_NONE)
                return {};
        }
    }
    // The layer's configuration sits beside it as "features.shp.ini". Its first section has no
    // query and its second selects Fen but is hidden, which the info, render and category export
    // tests build on.
    testsupport::writeFile(shp + ".ini", "[TatukGIS Layer]\nLegend=Features\n"
                                         "[TatukGIS Layer 1]\nLegend=Fen\nQuery=LANDSCAPE = 'Fen'\nVisible=NO\n");
    const QString project = dir.filePath("Site.ini");
    // The first path uses a backslash and other letter case than the file on disk, so the layer
    // opens only if both are resolved. The second names a file that is never created, so every
    // load of this project has one failed layer.
    testsupport::writeFile(project, "[TatukGIS]\r\nCS.EPSG=27700\r\n"
                                    "[TatukGIS Layer1]\r\nName=Features\r\nPath=SpatialData\\Features.shp\r\n"
                                    "[TatukGIS Layer2]\r\nName=Lost\r\nPath=spatialdata\\lost.shp\r\n");
    return project;
}

/// Every file under `folder` with its bytes.
std::map<QString, QByteArray> filesUnder(const QString &folder)
{
    std::map<QString, QByteArray> files;
    // Hidden files are included so that a leftover of that kind also counts as a change when two
    // of these maps are compared.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = testsupport::readFile(path);
    }
    return files;
}

/// A point shapefile of finds at `shp` with a text field "Material" holding `materials`.
void writeFinds(const QString &shp, const QStringList &materials)
{
    // The points lie at x 0, 10, 20 and so on with y 5, in the order of the list, so file order
    // equals list order. A failed ASSERT leaves only this function, not the calling test.
    gis::ensureGdal();
    GDALDatasetUniquePtr ds(
        GetGDALDriverManager()->GetDriverByName("ESRI Shapefile")->Create(shp.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
    ASSERT_TRUE(ds);
    OGRSpatialReference bng;
    bng.importFromEPSG(27700);
    OGRLayer *layer = ds->CreateLayer("finds", &bng, wkbPoint, nullptr);
    OGRFieldDefn material("Material", OFTString);
    layer->CreateField(&material);
    for (int i = 0; i < materials.size(); ++i) {
        OGRFeature f(layer->GetLayerDefn());
        f.SetField(0, materials[i].toUtf8().constData());
        f.SetGeometryDirectly(new OGRPoint(i * 10, 5));
        ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
    }
}

} // namespace

TEST(CliEngine, InfoListsLayersFieldsAndSectionsWithoutTouchingTheProject)
{
    TempDir dir;
    const QString project = writeProject(dir);
    // Bytes and modification time are both kept: rewriting the project with the same content would
    // pass the first check but not the second.
    const QByteArray bytes = testsupport::readFile(project);
    const QDateTime modified = QFileInfo(project).lastModified();

    const CliResult r = run(cli::runInfo, {project});
    EXPECT_EQ(r.code, 1); // one layer failed; the rest is shown
    EXPECT_TRUE(r.err.contains("Lost")) << r.err.toStdString();
    // The expected texts follow from writeProject: two squares, two fields, two sections, and an
    // extent from the left edge of Fen at 0 to the right edge of Island at 30.
    for (const char *text : {"Layer 1: \"Features\"", "Kind: vector, polygons, 2 shapes", "EPSG:27700",
                             "Feature (integer), LANDSCAPE (text)", "Display sections: 2",
                             "0: legend \"Features\", query \"\", visible yes",
                             "1: legend \"Fen\", query \"LANDSCAPE = 'Fen'\", visible no",
                             "Extent: 0.000, 0.000 - 30.000, 10.000"})
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(text))) << text << "\n" << r.out.toStdString();

    // Missing arguments give 2, a project file that does not exist gives 1.
    EXPECT_EQ(run(cli::runInfo, {}).code, 2);
    EXPECT_EQ(run(cli::runInfo, {dir.filePath("none.ini")}).code, 1);
    EXPECT_EQ(testsupport::readFile(project), bytes);
    EXPECT_EQ(QFileInfo(project).lastModified(), modified);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Site.ttkgp")));
}

TEST(CliEngine, ExportWritesTheWholeLayerInTheFormatOfTheExtension)
{
    TempDir dir;
    // The exports go to a second folder, so no target can collide with a file of the dataset.
    TempDir exports;
    const QString project = writeProject(dir);
    for (const char *name : {"out.shp", "out.mif", "out.dxf", "out.gml", "out.gpkg", "out.geojson"}) {
        const QString file = exports.filePath(name);
        // The project calls the layer "Features"; asking for "features" shows that letter case
        // does not matter in the look-up.
        const CliResult r = run(cli::runExport, {project, "features", file});
        ASSERT_EQ(r.code, 0) << name << r.err.toStdString();
        EXPECT_TRUE(r.out.contains("Wrote 2 shapes")) << r.out.toStdString();
        // Reading the file back through the engine proves more than the printed message: each
        // format has to be readable again with both shapes in it.
        gis::GisLayerVector back(file, "back");
        back.open();
        EXPECT_EQ(back.shapeCount(), 2u) << name;
    }
    // An extension without a format is a usage error, code 2, and leaves no file; a layer name the
    // project lacks is code 1.
    const CliResult badExtension = run(cli::runExport, {project, "Features", exports.filePath("out.txt")});
    EXPECT_EQ(badExtension.code, 2);
    EXPECT_TRUE(badExtension.err.contains("Unrecognized file extension"));
    EXPECT_FALSE(QFileInfo::exists(exports.filePath("out.txt")));
    const CliResult noLayer = run(cli::runExport, {project, "Nowhere", exports.filePath("x.shp")});
    EXPECT_EQ(noLayer.code, 1);
    EXPECT_TRUE(noLayer.err.contains("Nowhere"));
    EXPECT_EQ(run(cli::runExport, {project}).code, 2);
}

TEST(CliEngine, TheSampleDatasetLoadsWithEveryLayerSectionAndQuery)
{
    // The generator is a separate program that may not have been built, and then the test is
    // skipped instead of failing.
    const QString generator = testsupport::builtProgram("delvescope-sample");
    if (!QFileInfo(generator).isExecutable())
        GTEST_SKIP() << "delvescope-sample is not built";
    TempDir dir;
    QProcess sample;
    sample.start(generator, {dir.filePath("data"), "--registry", dir.filePath("reg.ini")});
    ASSERT_TRUE(sample.waitForFinished(120000));
    ASSERT_EQ(sample.exitCode(), 0) << sample.readAllStandardError().toStdString();

    // The project file is the ".ini" beside the legend tree file.
    QString project;
    QDirIterator it(dir.filePath("data"), {"*.dat"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString dat = it.next();
        // Cuts the four characters of ".dat" and adds ".ini" to get the project's path.
        project = dat.left(dat.size() - 4) + ".ini";
    }
    ASSERT_TRUE(QFileInfo::exists(project));
    const QByteArray before = testsupport::readFile(project);

    const CliResult r = run(cli::runInfo, {project});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    for (const char *layer : {"\"Features\"", "\"Detailed Entities\"", "\"Archaeological base mapping\""})
        EXPECT_TRUE(r.out.contains(layer)) << layer;
    EXPECT_FALSE(r.out.contains("Warnings:")) << r.out.toStdString(); // every value and query read
    EXPECT_EQ(testsupport::readFile(project), before);

    // Every layer file of the dataset, with its configuration file, reads without a warning.
    gis::GisMap map;
    map.open(project);
    ASSERT_NE(map.find("Features"), nullptr);
    EXPECT_GT(map.find("Features")->sections().count(), 1);
    QDirIterator layers(QFileInfo(project).absolutePath(), {"*.shp", "*.asc", "*.tif"}, QDir::Files,
                        QDirIterator::Subdirectories);
    while (layers.hasNext()) {
        const QString file = layers.next();
        // Layers the project already loaded are passed over, so only the remaining files are
        // added. The comparison is by file name without the folder.
        if (map.findByFileName(QFileInfo(file).fileName()))
            continue;
        auto layer = gis::GisLayerFactory::create(file);
        ASSERT_NE(layer, nullptr) << file.toStdString();
        // The layer moves into the map, so the single check of the map's warnings after the loop
        // covers the project's layers and the added ones together.
        map.add(std::move(layer));
    }
    EXPECT_TRUE(map.warnings().isEmpty()) << map.warnings().join('\n').toStdString();
}

TEST(CliEngine, RenderDrawsTheCategoriesAndClassificationsAUserClicks)
{
    TempDir dir;
    const QString project = writeProject(dir);
    const QString png = dir.filePath("map.png");
    // 300 x 100 pixels for an extent of 30 x 10 gives ten pixels per map unit, with no margin to
    // allow for.
    const QStringList common{project, "--out", png, "--size", "300x100", "--extent", "0,0,30,10"};
    // Squares: Fen at x 0..10 (pixels 0..100), Island at x 20..30 (pixels 200..300).
    const auto centres = [&] {
        const QImage image(png);
        return std::pair{image.pixelColor(50, 50), image.pixelColor(250, 50)};
    };

    // Fen's own section is hidden in the configuration file, so its colour here can come only from
    // the category given on the command line.
    CliResult r = run(cli::runRender, common + QStringList{"--category", "LANDSCAPE=Fen:clLime"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    auto [fen, island] = centres();
    EXPECT_EQ(fen, QColor(0, 255, 0)) << "the category in its colour";
    EXPECT_EQ(island, QColor(Qt::white)) << "the other landscapes left out";

    r = run(cli::runRender, common + QStringList{"--classify", "spatialdata\\features.shp:LANDSCAPE"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Only a difference is asked for, as the colours of the classes are chosen by the command.
    std::tie(fen, island) = centres();
    EXPECT_NE(fen, island) << "each class in a colour of its own";

    // A well-formed argument whose colour or layer is not found gives 1; one without its "=" or
    // ":" gives 2 and a message showing the expected form.
    const struct {
        QStringList args;
        int code;
        const char *message;
    } failures[] = {
        {{"--category", "LANDSCAPE=Fen:notacolour"}, 1, "notacolour"},
        {{"--classify", "nowhere.shp:Feature"}, 1, "nowhere.shp"},
        {{"--classify", "../Site.ini:Feature"}, 1, "Site.ini"},
        {{"--category", "LANDSCAPE"}, 2, "FIELD=VALUE"},
        {{"--classify", "features.shp"}, 2, "LAYER:FIELD"},
    };
    for (const auto &f : failures) {
        // The picture of the earlier render has to go first, or the check that a failure writes
        // nothing would find the old file.
        QFile::remove(png);
        r = run(cli::runRender, common + f.args);
        EXPECT_EQ(r.code, f.code) << f.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(f.message)) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(png));
    }
}

TEST(CliEngine, ExportOfTheShownCategoriesWritesWhatTheClicksShow)
{
    TempDir dir;
    const QString project = writeProject(dir);
    // Fen is the layer's one shown section; a landscape chosen limits the export to it.
    const struct {
        QStringList extra;
        QStringList landscapes;
    } cases[] = {
        {{"--categories"}, {}},                                   // Fen's section is hidden: nothing shown
        {{"--categories", "--category", "LANDSCAPE=Island"}, {"Island"}},
        {{"--category", "LANDSCAPE=Island"}, {"Fen", "Island"}}, // without --categories: the whole layer
    };
    for (const auto &c : cases) {
        const QString file = dir.filePath("sel.geojson");
        QFile::remove(file);
        const CliResult r = run(cli::runExport, QStringList{project, "Features", file} + c.extra);
        // An export that selects nothing still ends with 0 and leaves a file that can be opened,
        // as the first case shows with its empty list.
        ASSERT_EQ(r.code, 0) << c.extra.join(' ').toStdString() << r.err.toStdString();
        gis::GisLayerVector back(file, "back");
        back.open();
        QStringList landscapes;
        // The values are collected in shape order, so the comparison checks the order as well as
        // the selection.
        for (std::uint32_t i = 0; i < back.shapeCount(); ++i)
            landscapes << back.attributeText(i, "LANDSCAPE");
        EXPECT_EQ(landscapes, c.landscapes) << c.extra.join(' ').toStdString();
    }
}

TEST(CliEngine, ExportImageWritesTheRasterAtItsOwnSizeWithAWorldFile)
{
    TempDir dir;
    gis::ensureGdal();
    const QString source = dir.filePath("grid.tif");
    {
        GDALDatasetUniquePtr ds(GetGDALDriverManager()->GetDriverByName("GTiff")->Create(source.toUtf8().constData(), 300, 200,
                                                                                            1, GDT_Byte, nullptr));
        // Cells of 2 units from the top left corner at 1000, 5000: the 300 x 200 raster covers x
        // 1000 to 1600 and y 4600 to 5000. The negative last value makes rows run downwards.
        double transform[6] = {1000, 2, 0, 5000, 0, -2};
        ds->SetGeoTransform(transform);
    }
    const QString project = dir.filePath("Raster.ini");
    testsupport::writeFile(project, "[TatukGIS]\r\n[TatukGIS Layer1]\r\nName=Grid\r\nPath=grid.tif\r\n");
    const QString out = dir.filePath("copy.tif");
    const CliResult r = run(cli::runExportImage, {project, "Grid", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    GDALDatasetUniquePtr written(GDALDataset::Open(out.toUtf8().constData(), GDAL_OF_RASTER));
    ASSERT_TRUE(written);
    // No size is passed to the command, so these numbers can come only from the source raster.
    EXPECT_EQ(written->GetRasterXSize(), 300);
    EXPECT_EQ(written->GetRasterYSize(), 200);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("copy.tfw")));
    // A ".png" target is refused as a usage error and no file is left behind.
    EXPECT_EQ(run(cli::runExportImage, {project, "Grid", dir.filePath("copy.png")}).code, 2);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("copy.png")));
}

TEST(CliEngine, AnExportOntoTheDatasetsOwnFilesIsRefusedAndChangesNothing)
{
    TempDir dir;
    const QString project = writeProject(dir);
    gis::ensureGdal();
    {
        // A raster in the same folder as the shapefile, so that image exports can be aimed both at
        // their own source and at the files of another layer.
        GDALDatasetUniquePtr ds(GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
            dir.filePath("spatialdata/plan.tif").toUtf8().constData(), 40, 20, 1, GDT_Byte, nullptr));
        double transform[6] = {0, 1, 0, 20, 0, -1};
        ds->SetGeoTransform(transform);
    }
    const QString rasterProject = dir.filePath("Plan.ini");
    testsupport::writeFile(rasterProject, "[TatukGIS]\r\n[TatukGIS Layer1]\r\nName=Plan\r\nPath=spatialdata\\plan.tif\r\n");
    // Taken after both projects and the raster are written, so that the comparison covers every
    // file of the dataset.
    const auto before = filesUnder(dir.path());

    // The targets go from the very file being read to names that only share their base name with a
    // dataset file, such as "Site.gml" beside "Site.ini". Each is refused, since a format may
    // write companion files under that base name.
    const struct {
        int (*command)(const QStringList &, QTextStream &, QTextStream &);
        QStringList args;
        const char *named; ///< the dataset's file the message names
    } cases[] = {
        {cli::runExport, {project, "Features", dir.filePath("spatialdata/features.shp")}, "features."},
        {cli::runExport, {project, "Features", dir.filePath("spatialdata/features.shp"), "--categories"}, "features."},
        // Another letter case, another format of the same name (its ".prj" would be replaced).
        {cli::runExport, {project, "Features", dir.filePath("spatialdata/FEATURES.SHP")}, "features."},
        {cli::runExport, {project, "Features", dir.filePath("spatialdata/features.mif")}, "features."},
        {cli::runExport, {project, "Features", dir.filePath("Site.gml")}, "Site.ini"},
        {cli::runExportImage, {rasterProject, "Plan", dir.filePath("spatialdata/plan.tif")}, "plan.tif"},
        {cli::runExportImage, {rasterProject, "Plan", dir.filePath("spatialdata/features.tif")}, "features."},
    };
    for (const auto &c : cases) {
        const CliResult r = run(c.command, c.args);
        EXPECT_EQ(r.code, 1) << c.args.join(' ').toStdString() << "\n" << r.out.toStdString();
        EXPECT_TRUE(r.err.contains("was not written") && r.err.contains(c.named))
            << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        // Compares all names and bytes, so a new file, a missing one and a changed one each fail.
        // Putting the comparison inside EXPECT_TRUE means a failure prints the arguments and not
        // the content of the files.
        EXPECT_TRUE(filesUnder(dir.path()) == before) << c.args.join(' ').toStdString() << ": the dataset changed";
    }

    // A new file of a name of its own, in the dataset's folder or elsewhere, is written.
    const CliResult fresh = run(cli::runExport, {project, "Features", dir.filePath("spatialdata/fen-features.shp")});
    EXPECT_EQ(fresh.code, 0) << fresh.err.toStdString();
}

TEST(CliEngine, AClassWhoseValueHoldsAnApostropheIsExported)
{
    TempDir dir;
    QDir().mkpath(dir.filePath("spatialdata"));
    // One value repeats, so it must form one class with two finds. The last value has a pair of
    // apostrophes of its own, so any quoting used to select it has to be undone exactly, or that
    // find is lost or altered.
    writeFinds(dir.filePath("spatialdata/finds.shp"), {"Fen's edge", "Flint", "Fen's edge", "O'Neill''s"});
    const QString project = dir.filePath("Finds.ini");
    testsupport::writeFile(project, "[TatukGIS]\r\nCS.EPSG=27700\r\n"
                                    "[TatukGIS Layer1]\r\nName=Finds\r\nPath=spatialdata\\finds.shp\r\n");
    TempDir exports;
    const QString file = exports.filePath("classes.geojson");
    // --classify makes a class of each material and --categories limits the export to the shown
    // classes, so a class whose value could not be matched would be absent from the file.
    const CliResult r = run(cli::runExport, {project, "Finds", file, "--classify", "finds.shp:Material", "--categories"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("cannot be read")) << r.err.toStdString();
    gis::GisLayerVector back(file, "back");
    back.open();
    QStringList materials;
    for (std::uint32_t i = 0; i < back.shapeCount(); ++i)
        materials << back.attributeText(i, "Material");
    // Class by class, in the order of the classes.
    EXPECT_EQ(materials, (QStringList{"Fen's edge", "Fen's edge", "Flint", "O'Neill''s"}));
}
