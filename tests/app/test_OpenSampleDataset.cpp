/*
 * Generates a sample dataset in a temporary folder, registers it for the current user and lets a
 * real main window open it, without any dialog being answered. The first test compares what the
 * window shows with the dataset, then closes it and looks at the files left on disk. The second
 * goes on from the open window to the locate window and follows one search until the map has
 * zoomed. Both must install the dataset before opening, because the open command is given no path
 * and finds it through the registry file.
 */
#include "app/uSplash.h"
#include "app/uTrenchmap.h"
#include "projects/DatasetSession.h"
#include "common/uPlatformFolders.h"
#include "enginewidgets/GisControlLegend.h"
#include "enginewidgets/GisViewerWnd.h"
#include "legend/uLegendTreeModel.h"
#include "projects/uADOModule.h"
#include "records/uRecordActions.h"
#include "records/ufrmLocate.h"
#include "sampledata/SampleDataset.h"
#include "support/TestSupport.h"
#include "uikit/uStatusPanels.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

/// The sample dataset made in `dir` and installed in the per-user registry, as a new user has it.
::testing::AssertionResult installSample(const testsupport::TempDir &dir, sample::SampleResult *dataset)
{
    // Both paths are set before generating: the files go into the caller's temporary folder, while
    // the registration goes into the user's registry file. The caller's folder has to outlive
    // every window that has the dataset open.
    sample::SampleOptions options;
    options.outputDir = dir.path();
    options.registryFile = platform::UserRegistryFile();
    QString error;
    if (!sample::generateSampleDataset(options, dataset, &error))
        return ::testing::AssertionFailure() << error.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace

// The way a new user meets the program: one sample dataset installed, the window opens it.
TEST(OpenSampleDataset, TheWindowShowsTheMapTheLayersAndTheTree)
{
    testsupport::TempDir dir;
    sample::SampleResult dataset;
    ASSERT_TRUE(installSample(dir, &dataset));

    // Declared outside the inner block because the window's message sink refers to it, so it must
    // be destroyed after the window.
    QStringList messages;
    {
        DatasetSession session;
        TADOModule database(session);
        TfrmMainForm window(session, database);
        window.setMessageSink([&messages](const QString &text, bool) { messages << text; });
        window.FormCreate({}, false);
        window.resize(1000, 700);
        window.show();
        window.aOpenExecute();

        EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
        EXPECT_EQ(window.session().name(), "WendlowFen");
        EXPECT_EQ(window.windowTitle(), dataset.description);
        // The splash names the site as the title does.
        {
            // The place name is cut out of the splash's own label, as the text after " excavated
            // at ", and not written here a second time. A change to only one of the two texts
            // therefore fails the test.
            TfrmSplash splash;
            QString place;
            for (const QLabel *label : splash.findChildren<QLabel *>())
                if (label->text().contains(" excavated at "))
                    place = label->text().section(" excavated at ", 1);
            ASSERT_FALSE(place.isEmpty());
            EXPECT_TRUE(window.windowTitle().startsWith(place + " excavations")) << window.windowTitle().toStdString();
        }
        // The commands of an open dataset with no current layer.
        QStringList enabled;
        for (QAction *a : window.ActionList1())
            if (a->isEnabled())
                enabled << a->objectName();
        // The list is compared as a whole, so an action that is wrongly enabled fails just as a
        // missing one does. The order is that of the window's action list.
        EXPECT_EQ(enabled, QStringList({"aZoomExtents", "aZoomWindow", "aZoomOut", "aZoomIn", "aPan", "aAddLayer", "aSelect",
                                        "aAbout", "aFont", "aReset", "aFinds", "aSamples", "aPrint", "aExportLayer", "aDistance",
                                        "aMapLocate", "aShowScaleBar", "aExplore", "aExportArchive"}))
            << "the only dataset is open: no Open; Reset for its categories; nothing of a current layer";
        EXPECT_TRUE(window.cboFontList->isEnabled());
        EXPECT_EQ(database.version(), 1);
        EXPECT_EQ(window.GIS->map().layerCount(), 4);
        // The project's two groups, the excavation's layers first, top of the drawing order first.
        const QAbstractItemModel &legend = *window.GIS_Legend->model();
        ASSERT_EQ(legend.rowCount(), 2);
        EXPECT_EQ(legend.index(0, 0).data().toString(), "Excavation");
        EXPECT_EQ(legend.index(0, 0, legend.index(0, 0)).data().toString(), "Archaeological base mapping");
        EXPECT_EQ(legend.index(1, 0).data().toString(), "Background");
        EXPECT_EQ(window.treeModel().rowCount(), 4) << "four headings";
        EXPECT_EQ(window.StatusBar1->panelText(1), "Scale bar visible: right click the map to hide it");
        EXPECT_TRUE(QFileInfo::exists(dataset.root + "WendlowFen.ttkgp"));
        // The four backslashes in the literal are two in the file, where the path's single
        // backslash is written escaped.
        EXPECT_TRUE(testsupport::readFile(dataset.root + "WendlowFen.ttkgp").contains("Path=mapping\\\\BaseMapping.shp"));

        window.GIS->redrawNow();
        const QImage map = window.GIS->mapImage();
        ASSERT_FALSE(map.isNull());
        int coloured = 0;
        // Every seventh pixel in both directions is looked at, about one in 49. For a map of 700
        // by 490 that is 100 times 70, or 7000 samples, and more than 343000 / 49 / 4 = 1750 of
        // them must not be white.
        for (int y = 0; y < map.height(); y += 7)
            for (int x = 0; x < map.width(); x += 7)
                coloured += map.pixelColor(x, y) != Qt::white;
        EXPECT_GT(coloured, map.width() * map.height() / 49 / 4) << "the map shows the dataset";
        window.close();
        // The list is used a second time and would otherwise still hold the names found while the
        // dataset was open.
        enabled.clear();
        for (QAction *a : window.ActionList1())
            if (a->isEnabled())
                enabled << a->objectName();
        EXPECT_EQ(enabled, QStringList{"aAbout"}) << "closed: only About works";
    }
    EXPECT_TRUE(QFileInfo::exists(dataset.root + "WendlowFen.ini")) << "closing gives the project file its name back";
    EXPECT_FALSE(QFileInfo::exists(dataset.root + "WendlowFen.ttkgp"));
}

// The locate button of the main toolbar opens one locate window, whose Locate zooms the
// window's map to the record.
TEST(OpenSampleDataset, LocatingANumberZoomsTheWindowsMap)
{
    testsupport::TempDir dir;
    sample::SampleResult dataset;
    ASSERT_TRUE(installSample(dir, &dataset));

    DatasetSession session;
    TADOModule database(session);
    TfrmMainForm window(session, database);
    // Swallows the messages, so that none of them can stop the test by waiting for an answer.
    window.setMessageSink([](const QString &, bool) {});
    window.FormCreate({}, false);
    window.resize(1000, 700);
    window.show();
    window.aOpenExecute();
    ASSERT_TRUE(session.isOpen());

    QWidget *button = window.tbarmain->widgetForAction(window.recordActions().aMapLocate);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    TfrmLocate *locate = window.recordActions().locateWindow();
    ASSERT_NE(locate, nullptr);
    // The second click must bring back the window of the first one. The search among the window's
    // children would find two if another had been made.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(window.findChildren<TfrmLocate *>().size(), 1);

    // 7 is a feature (and maybe more): choose its Feature line.
    QTest::keyClicks(locate->findChild<QLineEdit *>("txtSearchTerm"), "7");
    QTest::mouseClick(locate->findChild<QPushButton *>("cmdSearch"), Qt::LeftButton);
    auto *results = locate->findChild<QListWidget *>("lstResults");
    // The number may match records of several kinds, so the line is picked by its exact text.
    // Exactly one such line is required before it is clicked.
    const QList<QListWidgetItem *> feature = results->findItems("Feature", Qt::MatchExactly);
    ASSERT_EQ(feature.size(), 1);
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(feature.front()).center());
    // Taken just before OK is pressed, so the comparison after it measures the zoom of this one
    // step.
    const gis::GisExtent before = window.GIS->visibleExtent();
    QTest::mouseClick(locate->findChild<QPushButton *>("cmdOk"), Qt::LeftButton);
    EXPECT_LT(window.GIS->visibleExtent().width(), before.width() / 4) << "zoomed in to the feature";
    ASSERT_NE(window.GIS->map().find("Highlighted"), nullptr);
    // Positions count from 0, so the last one is the layer count less one: with five layers,
    // position 4. The highlight has to stand there, after every other layer.
    EXPECT_EQ(window.GIS->map().position(window.GIS->map().find("Highlighted")), window.GIS->map().layerCount() - 1);
    window.close();
}
