// The export command, driven as a user does: the layer-choice dialog by keys and clicks, the
// save dialog answered by a file name, then what was written read back.
#include "tools/uToolActions.h"
#include "tools/ufrmExportLayer.h"

#include "common/ProgramSettings.h"
#include "common/uPlatformFolders.h"
#include "engine/GisGdal.h"
#include "engine/GisLayerFactory.h"
#include "engine/GisLayerVector.h"
#include "engine/GisLayerWriter.h"
#include "engine/GisMap.h"
#include "enginewidgets/GisViewerWnd.h"
#include "projects/DatasetSession.h"
#include "projects/uDisplayController.h"
#include "projects/uLayerExport.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gdal_priv.h>

#include <gtest/gtest.h>

#include <map>

using testsupport::TempDir;

namespace {

/// A polygon layer of squares in a row, one per value of `field`, with one display section
/// per category given (legend text, visible).
std::unique_ptr<gis::GisLayerVector> squares(const QString &name, const QString &field, const QStringList &values,
                                             const std::vector<std::pair<QString, bool>> &categories)
{
    auto layer = std::make_unique<gis::GisLayerVector>(QString(), name);
    layer->setEpsg(27700);
    layer->addField({field, gis::GisFieldType::String, 20, 0});
    layer->addField({"Number", gis::GisFieldType::Integer, 9, 0});
    for (int i = 0; i < values.size(); ++i) {
        const std::uint32_t s = layer->createShape(gis::GisShapeType::Polygon);
        // Squares are 10 wide and start 20 apart, so they never touch: the third runs from 40 to
        // 50. The first point is repeated at the end to close the ring.
        const double x = i * 20;
        for (const QPointF &p : {QPointF(x, 0), QPointF(x, 10), QPointF(x + 10, 10), QPointF(x + 10, 0), QPointF(x, 0)})
            layer->addPoint(s, p);
        layer->setAttribute(s, field, values[i]);
        // Numbers follow the order of `values` from 1, which lets a test tell from a written file
        // which shapes came out and in what order.
        layer->setAttribute(s, "Number", QString::number(i + 1));
    }
    for (const auto &[legend, visible] : categories) {
        // Added after the section a layer already has at index 0, so the first category given is
        // sections()[1].
        gis::GisSection &section = layer->sections().add();
        section.legend = legend;
        // The same text for every category and true of none of the shapes, so a test that gets the
        // right shapes by category shows that the legend was used and not this query.
        section.query = QStringLiteral("Landscape = Anything");
        section.visible = visible;
    }
    return layer;
}

/// The attribute `field` of every shape of a written file, in file order.
QStringList valuesIn(const QString &file, const QString &field)
{
    // Opened anew from disk, so the values are those of the file and not of the layer still held
    // in the map.
    gis::GisLayerVector layer(file, "back");
    layer.open();
    QStringList values;
    for (std::uint32_t i = 0; i < layer.shapeCount(); ++i)
        values << layer.attributeText(i, field);
    return values;
}

// Everything one export needs, with what the session reports collected on the side. The order of
// the members matters: the viewer is built on the session's map and the actions on both, so the
// session has to come first.
struct Exporting {
    DatasetSession session;
    gis::GisViewerWnd viewer{session.map()};
    TToolActions actions{session, viewer};
    TempDir dir;
    /// The field memory of the session, as the window keeps it.
    TCurrentFields &fields = session.layerFields();
    QString status;                      ///< the session's status text, as status panel 1 shows it
    QStringList messages;
    QString filterOffered;

    Exporting()
    {
        // The handlers keep a pointer to this object, so it has to stay where it was built.
        QObject::connect(&session, &DatasetSession::statusTextChanged, [this](const QString &text) { status = text; });
        QObject::connect(&session, &DatasetSession::message, [this](const QString &text, bool) { messages << text; });
        // A known text to start from, so that a test can tell whether it returns after an export
        // that was stopped.
        session.setStatusText("Current layer");
        actions.aExportLayer->setEnabled(true);
    }

    /// Runs the export command: picks `layer` in the dialog by the arrow keys, ticks the
    /// selection option when asked, clicks OK, and saves as `file`. `beforeSave` runs as the
    /// save dialog closes, `whileWritten` once the file is being written.
    void exportLayer(const QString &layer, bool selection, const QString &file, std::function<void()> beforeSave = {},
                     std::function<void()> whileWritten = {})
    {
        // Stays false when an assertion in the handler below fails, since ASSERT leaves only the
        // handler. The check after the trigger then reports it here too.
        bool answered = false;
        // Queued before the command is triggered, because the trigger does not return while the
        // dialog is open. The dialog's own event loop runs this handler.
        QTimer::singleShot(0, [&]() {
            auto *dialog = qobject_cast<TfrmExportLayer *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto *combo = dialog->findChild<QComboBox *>("cboLayersList");
            QTest::keyClick(combo, Qt::Key_Home);
            // The number of steps is bounded by the number of entries, so a name that is not in
            // the list ends the loop and fails the assertion below instead of looping for ever.
            for (int i = 0; i < combo->count() && combo->currentText() != layer; ++i)
                QTest::keyClick(combo, Qt::Key_Down);
            ASSERT_EQ(combo->currentText(), layer);
            // The click is aimed near the left edge, at the button's mark. Without a point QTest
            // clicks the middle of the widget, which can lie beyond the label and miss.
            if (selection)
                QTest::mouseClick(dialog->findChild<QRadioButton *>("rbSelection"), Qt::LeftButton, {}, QPoint(6, 6));
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
            answered = true;
        });
        // Stands in for the save dialog. It refers to `file` and to this call's other locals, so
        // it is good for this call only and each call sets a new one before triggering.
        actions.setSaveFileChooser([&, beforeSave](const QString &filter) {
            filterOffered = filter;
            if (beforeSave)
                beforeSave();
            return file;
        });
        // No dataset is open here: the command is offered by hand, and the layers of the map
        // have their entries in the field memory as an opened dataset's have.
        for (const auto &shown : session.map().layers())
            if (!fields.Layers().contains(shown->name(), Qt::CaseInsensitive))
                fields.Add(shown->name(), QString());
        actions.aExportLayer->setEnabled(true);
        // Returns once the dialogs have closed, with the writing possibly still under way.
        actions.aExportLayer->trigger();
        EXPECT_TRUE(answered);
        // Has to run before the wait below: afterwards the job is over and there is nothing left
        // to interrupt.
        if (whileWritten)
            whileWritten();
        // The file is written beside the window: its end arrives through the event loop.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !actions.exportJob().isRunning(); }, 60000));
    }

    /// Files in the export folder (no temporary ones left behind).
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot); }
};

} // namespace

TEST(Export, TheDefaultExtensionIsThePatternOfTheChosenFileType)
{
    // The index counts from 1, as file dialogs count their filters: 1 gives the first type and 4
    // the fourth. Index 7 of the vector filter is expected to give an empty extension.
    const struct {
        const QString &filter;
        int index;
        const char *extension;
    } cases[] = {{kVectorFilter, 1, "SHP"}, {kVectorFilter, 2, "DXF"}, {kVectorFilter, 4, "MIF"},
                 {kVectorFilter, 6, "GEOJSON"}, {kVectorFilter, 7, ""}, {kRasterFilter, 1, "TIF"}};
    for (const auto &c : cases)
        EXPECT_EQ(dlgSaveTypeChange(c.filter, c.index), c.extension) << c.index;
    EXPECT_EQ(SaveDialogFilters(kVectorFilter).mid(0, 4),
              (QStringList{"ESRI Shape Files (*.shp *.SHP)", "AutoCAD dxf (*.dxf *.DXF)", "OpenGIS GML2 (*.gml *.GML)",
                           "MapInfo Interchange (*.mif *.MIF)"}))
        << "the four published formats first";
}

TEST(Export, TheSelectionOfFeaturesWritesEachShapeOfTheChosenLandscapesOnce)
{
    Exporting e;
    // Several landscapes shown, two chosen in the category tree.
    e.session.map().add(squares("Features", "LANDSCAPE", {"Fen", "Island", "Fen", "Bank", "Island"},
                                {{"Fen", true}, {"Island", true}, {"Bank", true}}));
    e.session.setCurrentLayer("Features");
    e.session.display().AddCategory("Fen", QString());
    e.session.display().AddCategory("Island", QString());
    // Checked before the export, so that a wrong selection is told apart from a wrong export of a
    // right one.
    ASSERT_EQ(e.session.display().SelectionQuery(), "LANDSCAPE In ('Fen','Island')");
    const QString file = e.dir.filePath("chosen.shp");
    e.exportLayer("Features", true, file);
    EXPECT_TRUE(e.messages.isEmpty()) << e.messages.join('\n').toStdString();
    QStringList written = valuesIn(file, "LANDSCAPE");
    // Sorted because the order in the file is not what is tested here. Two of each are expected: a
    // shape written twice would show as a third, and Bank, visible but not chosen, must be
    // missing.
    written.sort();
    EXPECT_EQ(written, (QStringList{"Fen", "Fen", "Island", "Island"}));
    EXPECT_EQ(e.fields.CurrentField("Features"), "LANDSCAPE") << "classified by landscape from now on";
    EXPECT_EQ(e.status, ExportFinishedText("Features", file)) << "the status bar tells the export is done";
    EXPECT_EQ(e.session.map().layerCount(), 1) << "the map holds no temporary layer";
}

TEST(Export, AnAddedLayerClassifiedByAFieldIsWrittenCategoryByCategory)
{
    Exporting e;
    // Shown: Flint, then Bone, then Fen's edge; Iron is hidden; Glass has no category.
    e.session.map().add(squares("pottery.shp", "Material", {"Bone", "Flint", "Iron", "Glass", "Flint", "Bone", "Fen's edge"},
                                {{"Flint", true}, {"Iron", false}, {"Bone", true}, {"Fen's edge", true}}));
    // The layer's field is set before the export, and exportLayer() leaves an existing entry
    // alone. This is what makes the export go by Material.
    e.fields.Add("pottery.shp", "Material");
    const QString file = e.dir.filePath("classes.mif");
    e.exportLayer("pottery.shp", true, file);
    EXPECT_TRUE(e.messages.isEmpty()) << e.messages.join('\n').toStdString();
    // The order is that of the categories and not of the shapes. The apostrophe in the last legend
    // also has to survive being turned into a condition.
    EXPECT_EQ(valuesIn(file, "Material"), (QStringList{"Flint", "Flint", "Bone", "Bone", "Fen's edge"}));
    // Within a category the shapes keep their order: Flint is 2 and 5, Bone 1 and 6, Fen's edge 7.
    // Number 3 is hidden and 4 has no category.
    EXPECT_EQ(valuesIn(file, "Number"), (QStringList{"2", "5", "1", "6", "7"}));
}

TEST(Export, TheWholeLayerIsWrittenInEveryFormatAndNothingElseIsLeft)
{
    for (const char *name : {"all.shp", "all.mif", "all.gml", "all.dxf", "all.gpkg", "all.geojson"}) {
        // A new session and folder for each format, so the check for leftovers sees the files of
        // this format alone.
        Exporting e;
        e.session.map().add(squares("Features", "LANDSCAPE", {"Fen", "Island", "Bank"}, {{"Fen", true}}));
        e.exportLayer("Features", false, e.dir.filePath(name));
        EXPECT_TRUE(e.messages.isEmpty()) << name << e.messages.join('\n').toStdString();
        EXPECT_EQ(e.filterOffered, kVectorFilter);
        // All three shapes are expected although only Fen has a category: without the selection
        // option the categories do not limit what is written.
        EXPECT_EQ(valuesIn(e.dir.filePath(name), "Number").size(), 3) << name;
        // Some formats write several files, as a shapefile does with its .shx and .dbf, so any
        // file with the export's own base name is accepted.
        for (const QString &f : e.files())
            EXPECT_TRUE(f.startsWith("all.")) << name << " left " << f.toStdString();
    }
}

TEST(Export, WhatCannotBeWrittenIsSaidAndLeavesNoFile)
{
    // One case for each reason to refuse: an unknown extension, the base mapping as GML, a folder
    // that does not exist and an image format for a layer of shapes. The messages are only the
    // beginnings, since the rest varies.
    const struct {
        const char *layer;
        QString file;
        const char *message;
    } cases[] = {
        {"Features", "out.txt", "Unrecognized file extension"},
        {"Archaeological base mapping", "base.gml", "We are sorry but the functionality that you are trying to use has a known "
                                                    "issue that we were unable to resolve before releasing this version\n\r"},
        {"Features", "missing/out.shp", "An error occurred: unable to export file \n\rThe folder of"},
        {"Features", "out.tif", "A map layer of shapes cannot be exported as a TIFF image"},
    };
    for (const auto &c : cases) {
        Exporting e;
        e.session.map().add(squares("Features", "LANDSCAPE", {"Fen"}, {{"Fen", true}}));
        // Both layers are in the map in every case, so the dialog has to pick the right one by
        // name.
        e.session.map().add(squares("Archaeological base mapping", "Context_ID", {"1"}, {}));
        e.exportLayer(c.layer, false, e.dir.filePath(c.file));
        ASSERT_EQ(e.messages.size(), 1) << c.file.toStdString();
        EXPECT_TRUE(e.messages[0].startsWith(c.message)) << e.messages[0].toStdString();
        // The list includes folders, so creating the absent folder `missing` would fail this too.
        EXPECT_TRUE(e.files().isEmpty()) << c.file.toStdString() << ": " << e.files().join(' ').toStdString();
    }
}

// Esc in the map's window stops an export of shapes and one of a raster alike.
TEST(Export, EscInTheMapsWindowStopsTheExportAndLeavesNoFile)
{
    for (const char *file : {"stopped.gml", "stopped.tif"}) {
        SCOPED_TRACE(file);
        Exporting e;
        const bool raster = QString::fromLatin1(file).endsWith(".tif");
        // Enough shapes, or pixels, that the export is still being written when Esc arrives.
        if (raster) {
            // The drivers have to be registered before one can be asked for by name.
            gis::ensureGdal();
            TempDir sourceDir;
            const QString source = sourceDir.filePath("big.tif");
            {
                // The inner block ends the dataset's life, which writes out and closes the file
                // before the layer opens it.
                GDALDatasetUniquePtr ds(GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
                    source.toUtf8().constData(), 3000, 3000, 3, GDT_Byte, nullptr));
                // Top left corner, then pixel size; the height is negative because rows run
                // southwards. 3000 pixels of 0.5 cover 1500 units each way, from 530000 to 531500
                // and from 180400 down to 178900.
                double transform[6] = {530000, 0.5, 0, 180400, 0, -0.5};
                ds->SetGeoTransform(transform);
            }
            e.session.map().add(gis::GisLayerFactory::create(source, "Plan"));
            e.session.map().add(squares("Features", "LANDSCAPE", {"Fen"}, {{"Fen", true}}));
        } else {
            QStringList values;
            for (int i = 0; i < 40000; ++i)
                values << (i % 2 ? "Fen" : "Island");
            e.session.map().add(squares("Features", "LANDSCAPE", values, {{"Fen", true}}));
        }
        e.viewer.show();
        // Esc is pressed in the map's window, active again once the dialogs have gone.
        e.exportLayer(raster ? "Plan" : "Features", false, e.dir.filePath(file), {}, [&e]() {
            QApplication::setActiveWindow(&e.viewer);
            QTest::keyClick(&e.viewer, Qt::Key_Escape);
        });
        // Exactly this one message: a further error caused by the stop would fail the comparison.
        EXPECT_EQ(e.messages, QStringList{"The export was cancelled: no file was written"});
        EXPECT_TRUE(e.files().isEmpty()) << e.files().join(' ').toStdString();
        EXPECT_EQ(e.status, "Current layer") << "the status text comes back";
    }
}

TEST(Export, TheLayerMayChangeOrGoWhileItsCopyIsWritten)
{
    Exporting e;
    QStringList values;
    for (int i = 0; i < 20000; ++i)
        values << "Fen";
    e.session.map().add(squares("Features", "LANDSCAPE", values, {{"Fen", true}}));
    const QString file = e.dir.filePath("all.shp");
    // As soon as the export runs, the layer leaves the map.
    e.exportLayer("Features", false, file, {}, [&e]() { e.session.map().remove("Features"); });
    EXPECT_TRUE(e.messages.isEmpty()) << e.messages.join('\n').toStdString();
    // The full count shows that nothing was cut short when the layer went.
    EXPECT_EQ(valuesIn(file, "Number").size(), 20000);
    EXPECT_EQ(e.status, ExportFinishedText("Features", file));
}

TEST(Export, ARasterIsWrittenAtItsOwnSizeWithItsWorldFile)
{
    Exporting e;
    gis::ensureGdal();
    // Kept in a folder of its own, away from where the copy and its world file are written.
    const QString source = e.dir.filePath("source/plan.tif");
    QDir().mkpath(e.dir.filePath("source"));
    {
        // Closed at the end of the block, so that the file is complete when the layer is created
        // from it.
        GDALDatasetUniquePtr ds(GetGDALDriverManager()->GetDriverByName("GTiff")->Create(source.toUtf8().constData(), 1000, 800,
                                                                                            3, GDT_Byte, nullptr));
        double transform[6] = {530000, 0.5, 0, 180400, 0, -0.5};
        ds->SetGeoTransform(transform);
    }
    e.session.map().add(gis::GisLayerFactory::create(source, "Plan"));
    e.session.map().add(squares("Features", "LANDSCAPE", {"Fen"}, {{"Fen", true}}));
    const QString out = e.dir.filePath("plan-copy.tif");
    e.exportLayer("Plan", false, out);
    EXPECT_TRUE(e.messages.isEmpty()) << e.messages.join('\n').toStdString();
    EXPECT_EQ(e.filterOffered, kRasterFilter);
    GDALDatasetUniquePtr written(GDALDataset::Open(out.toUtf8().constData(), GDAL_OF_RASTER));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->GetRasterXSize(), 1000);
    EXPECT_EQ(written->GetRasterYSize(), 800);
    // GDAL gives no such item for an uncompressed file, so a null pointer is as good an answer as
    // NONE.
    const char *compression = written->GetMetadataItem("COMPRESSION", "IMAGE_STRUCTURE");
    EXPECT_TRUE(compression == nullptr || std::string(compression) == "NONE") << "offered as TIFF Uncompressed: " << compression;
    // A world file has one number per line: pixel width, two rotation terms, pixel height, then
    // the easting and northing of the first pixel's centre.
    const QStringList world = QString::fromLatin1(testsupport::readFile(e.dir.filePath("plan-copy.tfw"))).split('\n');
    ASSERT_GE(world.size(), 6);
    EXPECT_DOUBLE_EQ(world[0].toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(world[3].toDouble(), -0.5);
    // Half a pixel in from the corner given above: 530000 + 0.25 eastwards, and 180400 - 0.25
    // southwards on the next line.
    EXPECT_DOUBLE_EQ(world[4].toDouble(), 530000.25) << "the centre of the top left pixel";
    EXPECT_DOUBLE_EQ(world[5].toDouble(), 180399.75);

    // The raster's file gone: the message names it, and nothing is written.
    ASSERT_TRUE(QFile::remove(source));
    e.exportLayer("Plan", false, e.dir.filePath("again.tif"));
    // The same session served the first export, which left no message, so the one counted here
    // belongs to the second.
    ASSERT_EQ(e.messages.size(), 1);
    EXPECT_TRUE(e.messages[0].startsWith("An error occurred: unable to export file " + source + "\n\r")) << e.messages[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(e.dir.filePath("again.tif")));
    // The world file is checked apart from the image, since it is a file of its own that could be
    // left behind alone.
    EXPECT_FALSE(QFileInfo::exists(e.dir.filePath("again.tfw")));
}

TEST(Export, WhatALayerCannotReadIsToldInTheWindow)
{
    Exporting e;
    // A category of the dataset's own whose query cannot be read.
    auto layer = squares("pottery.shp", "Material", {"Flint", "Fen's edge"}, {{"Flint", true}, {"Fen's edge", true}});
    // Index 0 is the layer's general section, so 1 and 2 are the two categories. Their own queries
    // replace the common one that squares() gives.
    layer->sections()[1].query = "Material = 'Flint'";
    // The apostrophe ends the quoted value after Fen, and what follows cannot be read as part of a
    // condition.
    layer->sections()[2].query = "Material = 'Fen's edge'";
    e.session.map().add(std::move(layer));
    const QString file = e.dir.filePath("classes.shp");
    e.exportLayer("pottery.shp", true, file);
    ASSERT_EQ(e.messages.size(), 1) << e.messages.join('\n').toStdString();
    EXPECT_TRUE(e.messages[0].startsWith("Some of \"pottery.shp\" could not be read")) << e.messages[0].toStdString();
    EXPECT_TRUE(e.messages[0].contains("Material = 'Fen's edge'")) << e.messages[0].toStdString();
    // The category that can be read is still written: one bad query costs its own shapes and not
    // the whole export.
    EXPECT_EQ(valuesIn(file, "Material"), QStringList{"Flint"});
}

TEST(Export, AnExportOntoAFileOfTheDatasetOrOfALayerIsRefused)
{
    gis::ensureGdal();
    Exporting e;
    // A dataset folder with a project and its layer, opened in the map.
    QDir().mkpath(e.dir.filePath("site/spatialdata"));
    const QString layerFile = e.dir.filePath("site/spatialdata/Features.shp");
    gis::GisLayerWriter::write(*squares("Features", "LANDSCAPE", {"Fen", "Island"}, {}), layerFile);
    // The settings beside the shapefile give the layer its general section and one category, which
    // is the count of 2 checked at the end.
    testsupport::writeFile(layerFile + ".ini", "[TatukGIS Layer]\nLegend=Features\n"
                                              "[TatukGIS Layer 1]\nLegend=Fen\nQuery=LANDSCAPE = 'Fen'\n");
    // The project names its layer by a path relative to itself, with a backslash, so opening it
    // also depends on such paths being resolved.
    testsupport::writeFile(e.dir.filePath("site/Site.ini"),
                           "[TatukGIS]\r\nCS.EPSG=27700\r\n[TatukGIS Layer1]\r\nName=Features\r\nPath=spatialdata\\Features.shp\r\n");
    e.session.map().open(e.dir.filePath("site/Site.ini"));
    // A layer from outside the dataset's folder.
    QDir().mkpath(e.dir.filePath("elsewhere"));
    const QString added = e.dir.filePath("elsewhere/Ditches.shp");
    gis::GisLayerWriter::write(*squares("Ditches", "LANDSCAPE", {"Fen"}, {}), added);
    e.session.map().add(gis::GisLayerFactory::create(added, "Ditches"));
    // Without both layers in the map the refusals below could come about for another reason.
    ASSERT_EQ(e.session.map().layerCount(), 2);

    // Maps the path of every file under the folder, hidden ones and subfolders included, to its
    // bytes. Comparing two such maps shows a file that was added, removed or altered.
    const auto snapshot = [&e]() {
        std::map<QString, QByteArray> files;
        QDirIterator it(e.dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files[path] = testsupport::readFile(path);
        }
        return files;
    };
    // Taken after the layers are opened, so files made by opening them are not blamed on an
    // export.
    const auto before = snapshot();
    // A target is refused when its folder and base name match those of a file in use, whatever the
    // extension or letter case: features.gml clashes with Features.shp, Site.mif with Site.ini and
    // ditches.MIF with Ditches.shp. `named` is the file the message has to mention.
    const struct {
        const char *layer;
        bool selection;
        QString file;
        QString named;
    } cases[] = {
        {"Features", true, layerFile, "Features."},
        {"Features", false, layerFile, "Features."},
        {"Ditches", false, e.dir.filePath("site/spatialdata/features.gml"), "Features."},
        {"Features", false, e.dir.filePath("site/Site.mif"), "Site.ini"},
        {"Features", false, added, "Ditches.shp"},
        {"Features", false, e.dir.filePath("elsewhere/ditches.MIF"), "Ditches.shp"},
    };
    for (const auto &c : cases) {
        // One session serves all the cases, so the messages of the case before have to go for the
        // count of 1 to hold.
        e.messages.clear();
        e.exportLayer(c.layer, c.selection, c.file);
        ASSERT_EQ(e.messages.size(), 1) << c.file.toStdString();
        EXPECT_TRUE(e.messages[0].startsWith("The file \"" + QDir::toNativeSeparators(c.file) + "\" was not written"))
            << e.messages[0].toStdString();
        EXPECT_TRUE(e.messages[0].contains(c.named)) << e.messages[0].toStdString();
        // Compared inside EXPECT_TRUE so that a failure does not print the bytes of every file.
        EXPECT_TRUE(snapshot() == before) << c.file.toStdString() << ": a file changed";
    }
    EXPECT_EQ(e.session.map().find("Features")->sections().count(), 2) << "the layer is as it was";
}

TEST(Export, TheBaseMappingNoticeNamesOnlyAnAddressThatIsSet)
{
    // Asked for first while no address has been stored, when the notice has to point to the
    // publisher instead.
    const QString notice = BaseMappingGmlNotice("/data/site/spatialdata/basemap.shp");
    EXPECT_FALSE(notice.contains("://")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("publisher of the dataset")) << notice.toStdString();
    EXPECT_TRUE(notice.endsWith("/data/site/spatialdata/basemap.shp")) << notice.toStdString();

    // Asserted because the check that follows has no meaning if the setting was not stored.
    ASSERT_TRUE(settings::setValue("DatasetDownloadAddress", "https://mirror.example/wf"));
    EXPECT_TRUE(BaseMappingGmlNotice("/data/site/spatialdata/basemap.shp")
                    .endsWith("You should be able to download the file you require from: \n\rhttps://mirror.example/wf"));
    // Settings outlast the test within the same run, so the address is emptied again for the tests
    // that come after.
    settings::setValue("DatasetDownloadAddress", QString());
}
