/*
 * Checks how a map view's layer commands react to the current layer and to files being added or
 * removed. A table of cases makes one layer current with RefreshCurrentLayer and compares the
 * state and captions of the actions with the expected row. The fixture tests after it mostly
 * trigger the actions themselves; answers for the file, choice and yes/no prompts are placed in
 * host.log beforehand, and the messages, questions and errors are read back from it. Each test
 * builds its own host, so no map state passes from one to the next.
 */
#include "MapViewFixture.h"
#include "support/TestSupport.h"

#include "engine/GisLayerFactory.h"
#include "sampledata/ShapeWriter.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

namespace {

// Put into the captions before the refresh, so a caption that still reads this afterwards was not
// touched.
const char *const kSentinel = "(unchanged)";

/// One row of the current layer table: the layer made current and what the commands show.
struct RefreshCase {
    const char *title;
    QString name;               ///< the layer made current
    // Missing adds nothing to the map: the name is made current without a layer behind it.
    enum Kind { Vector, Raster, Missing } kind = Vector;
    int sections = 1;           ///< display sections of that layer
    bool projectLayer = false;  ///< it came with the project
    bool labelsApply = false;   ///< the label-state check's answer
    int featureSections = 1;    ///< sections of "Features" (decides Reset)
    bool withFeatures = true;   ///< the map holds "Features" too
    // Expected:
    bool deleteOn = false;
    // Left at the sentinel, a row demands that the refresh does not change the caption at all.
    QString filterCaption = kSentinel;
    bool filterOn = true;       ///< kept as it was when the caption is unchanged and this is true
    // The test enables the actions beforehand, so true here accepts "left on" as well as "switched
    // on"; false proves that the refresh switched the action off.
    bool colorOn = true;
    bool clearOn = true;
    bool captionsOn = false;
    QString captionsText = "No labels to toggle";
};

// The directory outlives the host, which is local to the test body, so a raster file is still
// there while the map holds its layer.
class CurrentLayerTable : public ::testing::TestWithParam<RefreshCase> {
protected:
    testsupport::TempDir dir;
};

TEST_P(CurrentLayerTable, ActionsFollowTheCurrentLayer)
{
    const RefreshCase &c = GetParam();
    mvtest::Host host;
    host.labelsApply = c.labelsApply;
    if (c.withFeatures)
        host.add(mvtest::squareLayer("Features", {0, 0, 10, 10}, c.featureSections));
    // "Features" was added above with its own section count, so the sections field has no effect
    // on a row that names it. An empty name stands for no layer.
    if (c.kind == RefreshCase::Vector && c.name != "Features" && !c.name.isEmpty())
        host.add(mvtest::squareLayer(c.name, {0, 0, 10, 10}, c.sections));
    if (c.kind == RefreshCase::Raster)
        host.add(gis::GisLayerFactory::create(mvtest::writeRaster(dir.filePath("r.tif"), {0, 0, 10, 10}), c.name));
    // Only the name is recorded. It is what separates a project layer, which cannot be deleted,
    // from an added one.
    if (c.projectLayer)
        host.session.projectLayers().add(c.name);
    // Every command enabled with a caption that shows whether it was changed.
    for (const QString &name : mvtest::actionNames()) {
        host.action(name)->setEnabled(true);
        host.action(name)->setText(kSentinel);
    }

    // The whole state has to be in place by now: label answer, layers, project names and the
    // marked actions. Nothing refreshes the commands again before the checks.
    host.mapView->Layers().RefreshCurrentLayer(c.name);

    const auto on = [&](const char *name) { return host.action(name)->isEnabled(); };
    const auto text = [&](const char *name) { return host.action(name)->text(); };
    SCOPED_TRACE(c.title);
    EXPECT_EQ(host.mapView->Layers().CurrentLayerName(), c.name);
    // Reset depends on section counts rather than on a field of the row. Two sections of
    // "Features" turn it on even with no current layer; "Detailed Entities" with four turns it on
    // by itself; base mapping with two sections leaves it off.
    EXPECT_EQ(on("aReset"), c.featureSections > 1 || (c.name == "Detailed Entities" && c.sections > 1));
    EXPECT_EQ(on("aDeleteLayer"), c.deleteOn);
    EXPECT_EQ(text("aLegendFilter"), c.filterCaption);
    EXPECT_EQ(on("aLegendFilter"), c.filterOn);
    EXPECT_EQ(on("aColorChange"), c.colorOn);
    EXPECT_EQ(on("aClearLegend"), c.clearOn);
    EXPECT_EQ(on("aCaptions"), c.captionsOn);
    EXPECT_EQ(text("aCaptions"), c.captionsText);
    if (c.name.isEmpty()) {
        // Without a current layer the zoom command is off, the status panel says so and the legend
        // loses its selection.
        EXPECT_FALSE(on("aZoomLayer"));
        EXPECT_EQ(host.status->panelText(0), "No Current layer selected");
        EXPECT_EQ(host.legend->selectedLayer(), nullptr);
    } else {
        EXPECT_TRUE(on("aZoomLayer"));
        EXPECT_EQ(text("aZoomLayer"), "Zoom to active layer " + c.name);
        EXPECT_EQ(host.status->panelText(0), "Current layer: " + c.name);
        // A name the map does not hold still gets the zoom caption and the status text; there is
        // just no legend entry to compare.
        if (c.kind != RefreshCase::Missing) {
            ASSERT_NE(host.legend->selectedLayer(), nullptr);
            EXPECT_EQ(host.legend->selectedLayer()->name(), c.name);
        }
    }
    // Commands of other parts are left alone.
    EXPECT_EQ(text("aPrint"), kSentinel);
}

// Starts from the defaults of RefreshCase. Assigning the result replaces the whole struct, so a
// setting from the previous row cannot leak into the next one.
RefreshCase row(const char *title, const QString &name)
{
    RefreshCase c;
    c.title = title;
    c.name = name;
    return c;
}

// A row sets only what differs from the defaults. Tests are named by position, so a row inserted
// in the middle renumbers those after it.
std::vector<RefreshCase> tableCases()
{
    std::vector<RefreshCase> cases;
    auto c = row("no current layer", "");
    c.featureSections = 2;
    // The filter command goes off while its caption stays at the sentinel: disabling does not
    // imply a new caption.
    c.filterOn = c.colorOn = c.clearOn = false;
    cases.push_back(c);

    c = row("Features", "Features");
    c.featureSections = 3;
    c.filterCaption = "Legend Filter...";
    c.colorOn = c.clearOn = false;
    cases.push_back(c);

    // The label check says yes here, yet the captions command is expected off, so that answer
    // alone is not enough.
    c = row("Detailed Entities, even with sections", "Detailed Entities");
    c.sections = 4;
    c.labelsApply = true;
    c.filterCaption = "Legend Filter...";
    c.colorOn = c.clearOn = false;
    cases.push_back(c);

    c = row("base mapping with one section", "Archaeological base mapping");
    c.filterCaption = "Display Properties...";
    c.colorOn = c.clearOn = false;
    cases.push_back(c);

    c = row("base mapping with categories", "Archaeological base mapping");
    // A second section is the only difference from the row above: the caption changes to the
    // filter and the colour and clear commands stay on.
    c.sections = 2;
    c.filterCaption = "Legend Filter...";
    cases.push_back(c);

    // Expected like the one-section case, not like an unknown name: compare "Gone" below, where
    // the filter command is off and its caption untouched.
    c = row("base mapping not in the map", "Archaeological base mapping");
    c.kind = RefreshCase::Missing;
    c.filterCaption = "Display Properties...";
    c.colorOn = c.clearOn = false;
    cases.push_back(c);

    // Not among the project layers, so it can be deleted. With three sections the colour command
    // stays on, but clearing goes off, unlike for base mapping.
    c = row("added vector layer with categories", "allfinds.shp");
    c.sections = 3;
    c.deleteOn = true;
    c.filterCaption = "Legend Filter...";
    c.clearOn = false;
    cases.push_back(c);

    // The one row where the captions command is on. Being a project layer, it keeps deletion off.
    c = row("project vector layer with categories and labels", "Trenches");
    c.sections = 3;
    c.projectLayer = true;
    c.labelsApply = true;
    c.filterCaption = "Legend Filter...";
    c.clearOn = false;
    c.captionsOn = true;
    c.captionsText = "Toggle labels off";
    cases.push_back(c);

    c = row("added vector layer with one section", "plan.shp");
    c.deleteOn = true;
    c.filterCaption = "Display Properties...";
    c.colorOn = c.clearOn = false;
    cases.push_back(c);

    // Layer names are compared with case. "features" gets the treatment of an added layer,
    // including deletion, which the "Features" row does not.
    c = row("\"features\" in another case is any other layer", "features");
    c.withFeatures = false;
    c.deleteOn = true;
    c.filterCaption = "Display Properties...";
    c.colorOn = c.clearOn = false;
    cases.push_back(c);

    // The label check answers yes again, but a raster still gets no captions command, and its
    // filter caption is not rewritten.
    c = row("added raster", "photo.tif");
    c.kind = RefreshCase::Raster;
    c.labelsApply = true;
    c.deleteOn = true;
    c.filterOn = c.colorOn = c.clearOn = false;
    cases.push_back(c);

    c = row("project raster", "Background");
    c.kind = RefreshCase::Raster;
    c.projectLayer = true;
    c.filterOn = c.colorOn = c.clearOn = false;
    cases.push_back(c);

    // It is not a project layer either, yet deletion is off: the layer has to be in the map as
    // well.
    c = row("a name the map does not hold", "Gone");
    c.kind = RefreshCase::Missing;
    c.filterOn = c.colorOn = c.clearOn = false;
    cases.push_back(c);
    return cases;
}

// The titles hold spaces and quotes, which test names may not contain, so the index is used and
// SCOPED_TRACE shows the title on a failure.
INSTANTIATE_TEST_SUITE_P(MapView, CurrentLayerTable, ::testing::ValuesIn(tableCases()),
                         [](const ::testing::TestParamInfo<RefreshCase> &p) { return std::to_string(p.index); });

/// A polygon shapefile of one square, with or without its ".prj".
QString writeShapefile(const QString &path, const QRectF &square, bool withPrj)
{
    {
        // The inner block ends the writer before the ".prj" is removed, so the set of files is
        // complete by then.
        sample::ShapeWriter writer(path, sample::ShapeKind::Polygon, {{"Id", QMetaType::Int}});
        writer.addPolygon(QPolygonF(square), {1});
        writer.close();
    }
    // Dropping four characters turns "plan.shp" into "plan.prj", so the path must end in ".shp".
    if (!withPrj)
        QFile::remove(path.chopped(4) + ".prj");
    return path;
}

// Starts with one project layer and a view smaller than the map, so that a command which moves the
// view is noticed.
class AddLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.add(mvtest::squareLayer("Features", {0, 0, 1000, 1000}));
        host.session.projectLayers().add("Features");
        host.viewer->fullExtent();
        host.viewer->setVisibleExtent({100, 100, 300, 300});
        // Read back from the viewer instead of reusing the requested numbers, so later comparisons
        // are with what it really shows.
        shown = host.viewer->visibleExtent();
    }
    // Queues the answer of the file prompt, then triggers the command. Triggering with nothing
    // queued counts as cancelling. The results can be checked as soon as this returns.
    void addFile(const QString &path)
    {
        host.log.nextFiles << path;
        host.action("aAddLayer")->trigger();
    }
    /// The view is where it was (to rounding).
    void expectShown()
    {
        const gis::GisExtent now = host.viewer->visibleExtent();
        EXPECT_NEAR(now.XMin, shown.XMin, 1e-6);
        EXPECT_NEAR(now.YMin, shown.YMin, 1e-6);
        EXPECT_NEAR(now.XMax, shown.XMax, 1e-6);
        EXPECT_NEAR(now.YMax, shown.YMax, 1e-6);
    }
    // Holds after success and failure alike: the map lock is released and no override cursor is
    // left, since overrideCursor() returns null once each one set has been restored.
    void expectSettled()
    {
        EXPECT_FALSE(host.map().isLocked());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    // Declared before the host and therefore destroyed after it, so the files outlast the layers
    // that were opened from them.
    testsupport::TempDir dir;
    mvtest::Host host;
    gis::GisExtent shown;
};

TEST_F(AddLayer, OffersTheFormatsOfTheProgramAndCancelAddsNothing)
{
    // No file is queued, so this is a cancelled prompt; the filter offered is logged all the same.
    host.action("aAddLayer")->trigger();
    EXPECT_EQ(host.map().layerCount(), 1);
    ASSERT_EQ(host.log.fileFilters.size(), 1);
    const QString qtFilter = host.log.fileFilters[0];
    // Each mask appears in upper and lower case, "*.ADF *.adf", while AddLayerFilter() lists it
    // once, in upper case and separated by bars.
    EXPECT_TRUE(qtFilter.startsWith("All supported file formats (*.ADF *.adf *.BIL *.bil "));
    EXPECT_TRUE(qtFilter.contains(";;ArcView Shape Files (*.shp) (*.SHP *.shp);;"));
    EXPECT_TRUE(qtFilter.endsWith(";;TatukGIS PixelStore2 (*ttkps) (*.ttkps)"));
    EXPECT_TRUE(qtFilter.contains(";;GeoPackage (*.gpkg) (*.GPKG *.gpkg);;GeoJSON (*.geojson, *.json) (*.GEOJSON *.geojson *.JSON *.json);;"
                                  "FlatGeobuf (*.fgb) (*.FGB *.fgb);;"));
    EXPECT_EQ(qtFilter.count(";;"), 22); // 23 entries
    EXPECT_TRUE(TLayerCommands::AddLayerFilter().startsWith(
        "All supported file formats|*.ADF;*.BIL;*.BMP;*.DGN;*.DXF;*.DWG;*.E00;*.FGB;*.GEOJSON;*.GPKG;*.GRD;*.GML;*.IMG;*.JPG;"
        "*.JSON;*.MIF;*.RT1;*.SHP;*.TAB;*.TIF;*.TIFF|"));
    EXPECT_TRUE(host.log.messages.isEmpty());
}

TEST_F(AddLayer, AGeoPackageOfSeveralLayersOffersThemAndAddsTheOneChosen)
{
    const QString gpkg = dir.filePath("site.gpkg");
    {
        // Drivers must be registered before "GPKG" can be looked up.
        GDALAllRegister();
        // The pointer closes the dataset at the end of the block, which writes the file out before
        // the command opens it.
        GDALDatasetUniquePtr ds(GetGDALDriverManager()->GetDriverByName("GPKG")->Create(gpkg.toUtf8().constData(), 0, 0, 0,
                                                                                        GDT_Unknown, nullptr));
        ASSERT_TRUE(ds);
        for (const char *name : {"ditches", "pits"}) {
            OGRLayer *layer = ds->CreateLayer(name, nullptr, wkbPoint);
            ASSERT_NE(layer, nullptr);
            // Two points for "pits" and one for "ditches", so the shape count below tells which
            // layer was loaded.
            for (int i = 0; i < (name[0] == 'p' ? 2 : 1); ++i) {
                OGRFeature feature(layer->GetLayerDefn());
                // The feature takes ownership of the point, so it must not be deleted here.
                feature.SetGeometryDirectly(new OGRPoint(150 + i, 150));
                ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
            }
        }
    }
    // Cancelling the choice adds nothing.
    addFile(gpkg);
    ASSERT_EQ(host.log.choices.size(), 1);
    EXPECT_EQ(host.log.choices[0], QStringList({"ditches", "pits"}));
    EXPECT_EQ(host.map().layerCount(), 1);

    // Until now the answer was empty, which counted as cancelling the choice.
    host.log.choiceAnswer = "pits";
    addFile(gpkg);
    ASSERT_EQ(host.map().layerCount(), 2);
    const auto *pits = dynamic_cast<const gis::GisLayerVector *>(host.map().layer(1));
    ASSERT_NE(pits, nullptr);
    EXPECT_EQ(pits->name(), "pits (site.gpkg)");
    // The chosen layer follows the file name after a bar; the display name puts the layer first
    // and the file in brackets.
    EXPECT_EQ(pits->path(), gpkg + "|pits");
    EXPECT_EQ(pits->shapeCount(), 2u);
    EXPECT_TRUE(host.log.messages.isEmpty()) << host.log.messages.join("\n").toStdString();
    expectShown();
    expectSettled();

    // A damaged GeoPackage is told, and nothing is asked.
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("broken.gpkg"), "not a database"));
    addFile(dir.filePath("broken.gpkg"));
    // Still the two choices from before: the file fails to open before there is anything to choose
    // from.
    EXPECT_EQ(host.log.choices.size(), 2);
    ASSERT_EQ(host.log.messages.size(), 1);
    EXPECT_TRUE(host.log.messages[0].startsWith("An error occurred: unable to open file broken.gpkg\n"));
    EXPECT_EQ(host.map().layerCount(), 2);
}

TEST_F(AddLayer, ShapefileGetsTheAddedLookBritishGridAndKeepsTheView)
{
    // Neither the map nor the file, written without a ".prj", names a coordinate system, so the
    // 27700 expected on both below comes from adding the layer.
    host.map().setEpsg(0);
    addFile(writeShapefile(dir.filePath("plan.shp"), {0, 0, 5000, 5000}, false));
    ASSERT_EQ(host.map().layerCount(), 2);
    gis::GisLayer *layer = host.map().layer(1);
    EXPECT_EQ(layer->name(), "plan.shp");
    EXPECT_EQ(layer->path(), dir.filePath("plan.shp"));
    EXPECT_FALSE(layer->useConfig());
    EXPECT_EQ(layer->epsg(), 27700);
    EXPECT_EQ(host.map().epsg(), 27700);
    const gis::GisSection &look = layer->sections().defaultSection();
    EXPECT_EQ(look.area.color, 0xC0C0C0u);
    EXPECT_EQ(look.line.color, 0x808080u);
    EXPECT_EQ(look.area.outlineColor, 0x808080u);
    EXPECT_EQ(look.marker.color, 0x0000FFu);
    EXPECT_EQ(look.marker.size, 100);
    EXPECT_EQ(look.marker.smartSize, 0);
    // Adding must not leave a settings file beside the user's data.
    EXPECT_FALSE(QFile::exists(dir.filePath("plan.shp.ini")));
    // The new square is 5000 units wide, far more than the view shows, so a zoom to it would be
    // caught here.
    expectShown();
    EXPECT_EQ(host.mapView->Layers().CurrentLayerName(), "plan.shp");
    EXPECT_EQ(host.status->panelText(0), "Current layer: plan.shp");
    EXPECT_TRUE(host.action("aDeleteLayer")->isEnabled());
    EXPECT_EQ(host.action("aLegendFilter")->text(), "Display Properties...");
    // "Features" is not listed because it was put into the map directly, not through the command.
    EXPECT_EQ(host.mapView->CurrentFields().Layers(), QStringList({"plan.shp"}));
    expectSettled();
}

TEST_F(AddLayer, SameFileTwiceAddsTwoLayersAndRemovingTakesOneAway)
{
    const QString path = writeShapefile(dir.filePath("trench.shp"), {0, 0, 50, 50}, true);
    addFile(path);
    addFile(path);
    EXPECT_EQ(host.map().layerCount(), 3);
    EXPECT_EQ(host.mapView->CurrentFields().Layers(), QStringList({"trench.shp", "trench.shp"}));
    // With two entries of the same name this marks the first, which lets the check after the
    // removal tell which one went.
    host.mapView->CurrentFields().SetCurrentField("trench.shp", "Id");

    host.log.answerYes = false;
    host.action("aDeleteLayer")->trigger();
    EXPECT_EQ(host.log.questions, QStringList({"Do you want to remove trench.shp from the project?"}));
    EXPECT_EQ(host.map().layerCount(), 3);

    host.log.answerYes = true;
    host.action("aDeleteLayer")->trigger();
    EXPECT_EQ(host.map().layerCount(), 2);
    // The first entry, the one classified by "Id", went with it.
    EXPECT_EQ(host.mapView->CurrentFields().Layers(), QStringList({"trench.shp"}));
    EXPECT_EQ(host.mapView->CurrentFields().CurrentField("trench.shp"), "");
    // The base mapping becomes current after a removal even though this map holds no such layer.
    EXPECT_EQ(host.mapView->Layers().CurrentLayerName(), "Archaeological base mapping");
    expectShown();
    expectSettled();

    // The base mapping is now current while the command is still enabled: it removes nothing.
    host.action("aDeleteLayer")->trigger();
    // One question for the refusal and one for the acceptance; the third trigger asked nothing.
    EXPECT_EQ(host.log.questions.size(), 2);
}

TEST_F(AddLayer, ProjectLayersAreNeverRemoved)
{
    host.mapView->Layers().RefreshCurrentLayer("Features");
    // A disabled action ignores trigger(), so it is enabled by force to reach the command's own
    // check.
    host.action("aDeleteLayer")->setEnabled(true);
    host.action("aDeleteLayer")->trigger();
    EXPECT_TRUE(host.log.questions.isEmpty());
    EXPECT_EQ(host.map().layerCount(), 1);

    // A project layer of any other name too.
    host.add(mvtest::squareLayer("Trenches", {0, 0, 10, 10}));
    host.session.projectLayers().add("Trenches");
    host.mapView->Layers().RefreshCurrentLayer("Trenches");
    EXPECT_FALSE(host.action("aDeleteLayer")->isEnabled());
    // Called directly because the action is disabled and would not pass the trigger on.
    host.mapView->Layers().aDeleteLayerExecute();
    EXPECT_EQ(host.map().layerCount(), 2);
}

TEST_F(AddLayer, RemovingALayerTheMapDoesNotHoldIsReportedAndChangesNothing)
{
    host.mapView->Layers().RefreshCurrentLayer("Gone");
    // Guarded turns the failure into one entry of the error log. The lock and the cursor must be
    // restored on this path too.
    host.mapView->Guarded([&]() { host.mapView->Layers().aDeleteLayerExecute(); });
    EXPECT_EQ(host.log.errors.size(), 1);
    EXPECT_EQ(host.map().layerCount(), 1);
    EXPECT_EQ(host.mapView->Layers().CurrentLayerName(), "Gone");
    expectSettled();
}

TEST_F(AddLayer, UnreadableFilesGiveTheMessageWithTheReason)
{
    struct Case {
        QString file;
        QByteArray bytes;
        // Text the message must contain, in any case. The value "broken" is a marker: it is not
        // searched for.
        QString reason;
    };
    const std::vector<Case> cases = {
        {"plan.dwg", "AC1015", "AutoCAD DWG"},
        {"store.ttkps", "x", "PixelStore"},
        {"broken.shp", "not a shapefile at all", "cannot be read"},
        {"notes.xyz", "x", "xyz"},
        {"missing.tif", {}, "broken"},
    };
    for (const Case &c : cases) {
        // Cleared for each file, so the count of one below belongs to this case alone.
        host.log.messages.clear();
        const QString path = dir.filePath(c.file);
        // "missing.tif" has no bytes and is never written, which makes it the case of a file that
        // does not exist.
        if (!c.bytes.isEmpty())
            testsupport::writeFile(path, c.bytes);
        addFile(path);
        SCOPED_TRACE(c.file.toStdString());
        ASSERT_EQ(host.log.messages.size(), 1);
        const QString message = host.log.messages[0];
        EXPECT_TRUE(message.startsWith("An error occurred: unable to open file " + c.file + "\n")) << message.toStdString();
        if (c.reason != "broken") {
            EXPECT_TRUE(message.contains(c.reason, Qt::CaseInsensitive)) << message.toStdString();
        }
        // Some reason must follow the first line; for the case marked "broken" this is the only
        // check of it.
        EXPECT_GT(message.size(), QString("An error occurred: unable to open file " + c.file + "\n").size());
        EXPECT_EQ(host.map().layerCount(), 1);
        EXPECT_TRUE(host.mapView->CurrentFields().Layers().isEmpty());
        expectSettled();
    }
}

// Index 0 is the bottom of the drawing order. The list grows from small, Features to large, small,
// Features and then to large, medium, small, Features: a raster goes above larger ones and below
// smaller ones, whatever the order of adding.
TEST_F(AddLayer, RasterGoesUnderTheVectorsAndNextToALargerRaster)
{
    addFile(mvtest::writeRaster(dir.filePath("small.tif"), {100, 100, 50, 50}));
    ASSERT_EQ(host.map().layerCount(), 2);
    EXPECT_EQ(host.map().layer(0)->name(), "small.tif");
    expectShown();

    addFile(mvtest::writeRaster(dir.filePath("large.tif"), {0, 0, 1000, 1000}));
    addFile(mvtest::writeRaster(dir.filePath("medium.tif"), {0, 0, 200, 200}));
    QStringList names;
    for (const auto &layer : host.map().layers())
        names << layer->name();
    EXPECT_EQ(names, QStringList({"large.tif", "medium.tif", "small.tif", "Features"}));
    EXPECT_EQ(host.mapView->Layers().CurrentLayerName(), "medium.tif");
    EXPECT_FALSE(host.action("aLegendFilter")->isEnabled());
    expectSettled();
}

TEST_F(AddLayer, ZoomLayerShowsTheSelectedLayerAndMakesItActive)
{
    gis::GisLayer *plan = host.add(mvtest::squareLayer("Plan", {500, 500, 100, 100}));
    // Switched off first so that the zoom command can be seen to switch it on again.
    plan->setActive(false);
    host.action("aZoomLayer")->trigger(); // no layer selected: nothing
    expectShown();

    // A click on the layer in the legend makes it current.
    const QRect row = host.legend->visualRect(host.legend->legendModel().indexOf(plan));
    QTest::mouseClick(host.legend->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_EQ(host.mapView->Layers().CurrentLayerName(), "Plan");
    host.action("aZoomLayer")->trigger();
    const gis::GisExtent now = host.viewer->visibleExtent();
    EXPECT_TRUE(plan->active());
    // The layer spans 500 to 600 both ways; the small tolerance allows for rounding.
    EXPECT_LE(now.XMin, 500.001);
    EXPECT_GE(now.XMax, 599.999);
    EXPECT_LE(now.YMin, 500.001);
    EXPECT_GE(now.YMax, 599.999);
    // The limit is 160000, sixteen times the layer's own area of 10000. That leaves room for
    // margins and the window's shape but rejects a view of the whole map, about 1000000.
    EXPECT_LT(now.width() * now.height(), 4 * 100 * 100 * 4);
    expectSettled();
}

TEST_F(AddLayer, LegendMenuRefreshesOnlyWithLayers)
{
    // Selecting in the legend is not yet checked as a change of current layer; the popup handler
    // takes the selection from the legend and refreshes the commands.
    host.legend->setSelectedLayer("Features");
    host.mapView->Layers().pmnuLegendPopup();
    EXPECT_EQ(host.status->panelText(0), "Current layer: Features");
    host.legend->clearSelection();
    Q_EMIT host.pmnuLegend->aboutToShow(); // the menu opening
    EXPECT_EQ(host.status->panelText(0), "No Current layer selected");

    // With no layers in the map the handler does nothing, so the text and the enabled state set
    // here must survive.
    mvtest::Host empty;
    empty.status->setPanelText(0, "before");
    empty.action("aDeleteLayer")->setEnabled(true);
    empty.mapView->Layers().pmnuLegendPopup();
    EXPECT_EQ(empty.status->panelText(0), "before");
    EXPECT_TRUE(empty.action("aDeleteLayer")->isEnabled());
}

} // namespace
