// The "Distribution" command as a user reaches it: the map's popup menu or the Explore panel,
// its window, the layer in the layer legend with its classes while the legend is clicked, then
// removed.
#include "app/uTrenchmap.h"
#include "common/uPlatformFolders.h"
#include "distributionview/uDistributionMaps.h"
#include "distributionview/ufrmDistribution.h"
#include "engine/GisLayer.h"
#include "engine/GisLegendModel.h"
#include "enginewidgets/GisControlLegend.h"
#include "enginewidgets/GisViewerWnd.h"
#include "projects/DatasetSession.h"
#include "projects/uADOModule.h"
#include "records/uExplorePanel.h"
#include "records/uFindExplorer.h"
#include "sampledata/SampleDataset.h"
#include "support/TestSupport.h"

#include "tools/uToolActions.h"

#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Gives the tests a main window with the sample dataset open, plus helpers that click as a user
// does. The dataset is written once for the whole suite, while session, window and message list
// are new for every test.
class DistributionWindow : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        s_dir = new testsupport::TempDir;
        sample::SampleOptions options;
        options.outputDir = s_dir->path();
        // The dataset is entered in the user's registry file, so the window's ordinary open
        // command can reach it without being told a path.
        options.registryFile = platform::UserRegistryFile();
        sample::SampleResult dataset;
        QString error;
        ASSERT_TRUE(sample::generateSampleDataset(options, &dataset, &error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        // The registry file lies outside the temporary folder, so deleting that folder would leave
        // behind an entry for a dataset that is gone.
        QFile::remove(platform::UserRegistryFile());
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        window = std::make_unique<TfrmMainForm>(session, database);
        // Messages are collected in a list instead of being shown, since a message box would wait
        // for an answer. Errors get a prefix, so a failed check prints which of them were errors.
        window->setMessageSink([this](const QString &text, bool isError) { messages << (isError ? "error: " : "") + text; });
        window->FormCreate({}, false);
        window->resize(1100, 750);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->aOpenExecute();
        ASSERT_TRUE(session.isOpen()) << messages.join('\n').toStdString();
        // What opening the dataset reported is dropped, so a test can take an empty list to mean
        // that its own steps told nothing.
        messages.clear();
        // Counts starts instead of asking whether the job runs: a short run could begin and end
        // between two looks at isRunning, but the count keeps it.
        QObject::connect(&window->distributionMaps().job(), &concurrency::Job::runningChanged, window.get(), [this](bool running) {
            if (running)
                ++runsStarted;
        });
    }
    // The window goes first, while the list and the counter its callbacks write to are still
    // alive. Left to the destructor, those members would be destroyed before it, as they are
    // declared after it.
    void TearDown() override { window.reset(); }

    /// Calls `answer` with the window of type T once it is the modal window (from a timer, so
    /// that the click that opens it can wait in its own loop).
    template <typename T>
    void whenModal(std::function<void(T *)> answer)
    {
        // Has to be armed before the click that opens the window, because that click may not
        // return until the window is answered. Owned by the main window, the timer dies with it if
        // the awaited window never comes.
        auto *timer = new QTimer(window.get());
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, window.get(), [timer, answer] {
            // The cast gives null when nothing is modal or when the modal window is of another
            // type, and the timer then simply tries again 10 ms later.
            if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
                // Stopped before the answer runs, since its clicks process events and another tick
                // could answer the same window twice. The deletion is deferred because the timer
                // is still sending its signal.
                timer->stop();
                timer->deleteLater();
                answer(w);
            }
        });
        timer->start();
    }
    /// Right-clicks the map and clicks "Distribution" in its menu.
    void chooseDistributionFromTheMap()
    {
        // Scheduled ahead of the right click for the same reason as above: an open menu can hold
        // up the click in a loop of its own, so its answer must already be waiting.
        QTimer::singleShot(50, [] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction *a : menu->actions()) {
                if (a->text() == QLatin1String("Distribution")) {
                    ASSERT_TRUE(a->isEnabled());
                    // Clicks the place where the entry is drawn instead of triggering the action,
                    // so the menu has to be laid out and the entry has to be reachable with the
                    // mouse.
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    return;
                }
            }
            ADD_FAILURE() << "no Distribution in the map's menu";
            // Closes the menu when the entry is absent, so that a loop waiting on it ends and the
            // failure gets reported.
            menu->close();
        });
        // Taken before the click, so a run that starts during it is counted. Callers arm whenModal
        // first: the run begins after the window's OK, and with nobody to press it the wait below
        // runs out after ten seconds.
        const int runs = runsStarted;
        QTest::mouseClick(window->GIS, Qt::RightButton, {}, window->GIS->rect().center());
        // The menu, then the window, then the job started by its OK.
        ASSERT_TRUE(QTest::qWaitFor([this, runs] { return runsStarted > runs; }, 10000));
    }
    QPoint tickOf(const QModelIndex &row)
    {
        // Asks the style where it draws the check box within the row, as this differs between
        // styles. The indicator feature has to be set, or the style reserves no room for a box.
        QStyleOptionViewItem option;
        option.initFrom(window->GIS_Legend);
        option.rect = window->GIS_Legend->visualRect(row);
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return window->GIS_Legend->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, window->GIS_Legend).center();
    }
    QModelIndex legendRow(const QString &layer)
    {
        // An unknown layer gives an invalid index, which the tests use to tell that a layer has
        // left the legend.
        return window->GIS_Legend->legendModel().indexOf(session.map().find(layer));
    }
    QAction *action(const QString &name) const
    {
        // Goes by object name, not by the text on the button, and gives null when no action has
        // that name.
        for (QAction *a : window->ActionList1())
            if (a->objectName() == name)
                return a;
        return nullptr;
    }

    static testsupport::TempDir *s_dir;
    DatasetSession session;
    TADOModule database{session};
    std::unique_ptr<TfrmMainForm> window;
    QStringList messages;
    int runsStarted = 0;
    // A folder for exported files that lasts for one test, apart from the shared dataset folder,
    // so exports never land among the sample data.
    testsupport::TempDir m_out;
};

testsupport::TempDir *DistributionWindow::s_dir = nullptr;

} // namespace

// Takes three styles through the same life: chosen from the map, made while the legend is in use,
// exported, then removed. All three run in one window, so a layer or message left by one pass
// would disturb the next.
TEST_F(DistributionWindow, ChosenFromTheMapTheLayerIsInTheLegendWithItsClassesUntilRemoved)
{
    struct Case {
        const char *name;
        int styleSteps;   ///< Down presses on the style box from graduated colours
        int unitSteps;    ///< Down presses on the unit box from feature
        const char *caption;
    };
    // The steps count from the first entry of each box. For the circles, one Down on the style and
    // none on the unit gives circles by feature; for the surface, two Downs on the style, and its
    // caption names no unit.
    const Case cases[] = {
        {"graduated colours by intervention", 0, 1, "All finds (number of finds by intervention)"},
        {"a density surface", 2, 0, "All finds (density of number of finds)"},
        {"proportional circles by feature", 1, 0, "All finds (number of finds by feature)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int classes = 0;
        whenModal<TfrmDistribution>([&](TfrmDistribution *form) {
            auto *style = form->findChild<QComboBox *>("cboStyle");
            auto *unit = form->findChild<QComboBox *>("cboUnit");
            // Both boxes are put on their first entry, so the number of key presses leads to the
            // same choice whatever the window proposed on opening.
            style->setCurrentIndex(0);
            unit->setCurrentIndex(0);
            for (int i = 0; i < c.unitSteps; ++i)
                QTest::keyClick(unit, Qt::Key_Down);
            for (int i = 0; i < c.styleSteps; ++i)
                QTest::keyClick(style, Qt::Key_Down);
            // Read before OK is clicked, while the window is sure to exist. The number is compared
            // with the legend's entries once the layer is there.
            classes = form->request().classes;
            auto *buttons = form->findChild<QDialogButtonBox *>("buttons");
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        chooseDistributionFromTheMap();
        // The legend is clicked while the map is being made: a layer switched off and on again
        // changes the map, which the job gives way to.
        const QModelIndex features = legendRow("Features");
        // The first click picks the row and must leave the layer on. The next two hit the check
        // box, and the layer's state after each shows that the legend answers while the job is
        // busy.
        QTest::mouseClick(window->GIS_Legend->viewport(), Qt::LeftButton, {}, window->GIS_Legend->visualRect(features).center());
        QTest::mouseClick(window->GIS_Legend->viewport(), Qt::LeftButton, {}, tickOf(features));
        EXPECT_FALSE(session.map().find("Features")->active());
        QTest::mouseClick(window->GIS_Legend->viewport(), Qt::LeftButton, {}, tickOf(features));
        EXPECT_TRUE(session.map().find("Features")->active());
        // The job has given way to the redraws and still has to finish by itself; nothing starts
        // it again here.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->distributionMaps().job().isRunning(); }, 30000));
        // Everything counted: the legend says it all, nothing else is told.
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        messages.clear();

        // On top of the map, named as the next distribution.
        gis::GisLayer *layer = session.map().layer(session.map().layerCount() - 1);
        ASSERT_NE(layer, nullptr);
        const QString name = layer->name();
        // The case's place in the table comes from its address: the first gives Distribution 1,
        // the third Distribution 3. The earlier layers have been removed by then, so the numbering
        // goes on and does not reuse a name.
        EXPECT_EQ(name, QStringLiteral("Distribution %1").arg(&c - cases + 1));
        EXPECT_TRUE(layer->isOverlay());
        const QModelIndex row = legendRow(name);
        ASSERT_TRUE(row.isValid());
        EXPECT_EQ(row.data(Qt::DisplayRole).toString(), QString::fromLatin1(c.caption));
        const int entries = window->GIS_Legend->legendModel().rowCount(row);
        // The styles fill the legend differently: circles need at least one size entry, graduated
        // colours at least two classes, and the surface at least as many entries as the classes
        // asked for in the window.
        if (c.styleSteps == 1)
            EXPECT_GE(entries, 1) << "the circles' sizes";
        else
            EXPECT_GE(entries, c.styleSteps == 2 ? classes : 2) << "the classes";
        // Kept now because the layer will be deleted further down. It stays empty for a vector
        // layer, which skips the check on the memory file.
        const QString memoryFile = layer->isRaster() ? layer->path() : QString();

        // Exported as any layer: the units with their attributes, the surface as a TIFF picture.
        const QString file = m_out.filePath(QStringLiteral("%1.%2").arg(&c - cases).arg(layer->isRaster() ? "tif" : "gpkg"));
        // Answers the file question with a fixed path, so no file dialog opens. The case's index
        // is in the name, so the passes write separate files.
        window->toolActions().setSaveFileChooser([file](const QString &) { return file; });
        whenModal<QDialog>([name](QDialog *dialog) {
            auto *combo = dialog->findChild<QComboBox *>("cboLayersList");
            ASSERT_NE(combo, nullptr);
            // Starts at the top and steps down until the layer's name shows. The count bounds the
            // steps, so a missing name ends in the check below and not in an endless loop.
            QTest::keyClick(combo, Qt::Key_Home);
            for (int i = 0; i < combo->count() && combo->currentText() != name; ++i)
                QTest::keyClick(combo, Qt::Key_Down);
            ASSERT_EQ(combo->currentText(), name);
            QTest::mouseClick(dialog->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
        });
        // The export dialog is answered by the timer armed above. The file itself is written by a
        // job, so it must not be opened before that job has ended.
        action("aExportLayer")->trigger();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->toolActions().exportJob().isRunning(); }, 30000));
        if (layer->isRaster()) {
            GDALDatasetUniquePtr tiff(GDALDataset::Open(file.toUtf8().constData(), GDAL_OF_RASTER));
            ASSERT_TRUE(tiff) << messages.join('\n').toStdString();
            // At least three bands, as a colour picture has, so the surface is exported as it
            // looks and not as one band of densities.
            EXPECT_GE(tiff->GetRasterCount(), 3);
        } else {
            GDALDatasetUniquePtr gpkg(GDALDataset::Open(file.toUtf8().constData(), GDAL_OF_VECTOR));
            ASSERT_TRUE(gpkg) << messages.join('\n').toStdString();
            OGRFeatureDefn *fields = gpkg->GetLayer(0)->GetLayerDefn();
            // GetFieldIndex gives -1 for a missing field, so 0 or more means that the attribute
            // was written.
            for (const char *field : {"Measure", "Class", "Range"})
                EXPECT_GE(fields->GetFieldIndex(field), 0) << field;
            EXPECT_GT(gpkg->GetLayer(0)->GetFeatureCount(), 0);
        }
        // Takes out the export's own reports and leaves anything else, so an unexpected message
        // still fails the check for an empty list in the next pass.
        messages.removeIf([](const QString &m) { return m.startsWith("Exported") || m.contains("written"); });

        // Removed as any added layer: chosen in the legend, then Remove Layer, confirmed.
        QTest::mouseClick(window->GIS_Legend->viewport(), Qt::LeftButton, {}, window->GIS_Legend->visualRect(row).center());
        ASSERT_EQ(session.currentLayer(), name);
        ASSERT_TRUE(action("aDeleteLayer")->isEnabled());
        whenModal<QMessageBox>([](QMessageBox *box) { QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton); });
        // Clicks the tool button that stands for the action, and the confirmation is answered by
        // the timer armed before it. The layer pointer must not be used after this line.
        QTest::mouseClick(window->tbarmain->widgetForAction(action("aDeleteLayer")), Qt::LeftButton);
        EXPECT_EQ(session.map().find(name), nullptr);
        EXPECT_FALSE(legendRow(name).isValid());
        if (!memoryFile.isEmpty()) {
            VSIStatBufL stat;
            // VSIStatL returns 0 for a file that exists, so anything else means the in-memory
            // raster was released together with its layer.
            EXPECT_NE(VSIStatL(memoryFile.toUtf8().constData(), &stat), 0) << "the surface's memory file went with it";
        }
    }
}

TEST_F(DistributionWindow, TheSelectedFindsAreMappedAndClosingTheDatasetDropsARun)
{
    // Three finds selected (as a query would): the layer is captioned with them.
    const distribution::RecordTable finds = distribution::readRecords(session.database(), distribution::RecordKind::Find);
    // Guards the three rows read by index on the next line.
    ASSERT_GE(finds.rows.size(), 3u);
    session.selection().setSelected(SelectionModel::Kind::Find, {finds.rows[0].number, finds.rows[1].number, finds.rows[2].number});
    // Accepts the window as it opens, so the selection alone decides which finds are mapped.
    whenModal<TfrmDistribution>([](TfrmDistribution *form) {
        QTest::mouseClick(form->findChild<QDialogButtonBox *>("buttons")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    chooseDistributionFromTheMap();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->distributionMaps().job().isRunning(); }, 30000));
    const QModelIndex row = legendRow("Distribution 1");
    ASSERT_TRUE(row.isValid()) << messages.join('\n').toStdString();
    // Checks just the start of the caption: the number comes from the three finds selected, and
    // the rest depends on what the window proposes.
    EXPECT_TRUE(row.data(Qt::DisplayRole).toString().startsWith("3 selected finds")) << row.data().toString().toStdString();

    // A run under way when the dataset closes ends with it, without a layer or a message.
    messages.clear();
    // Started directly, without menu or window, so no event loop runs between the start and the
    // closing and the run is still under way when the session closes.
    ASSERT_TRUE(window->distributionMaps().start({}));
    session.close();
    // Asked straight after close returns, with no waiting: closing has to end the run itself and
    // not leave it to finish against a closed database.
    EXPECT_FALSE(window->distributionMaps().job().isRunning());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(session.map().layerCount(), 0);
}

// Goes through the panel with a query that finds nothing, a query for one material and no query at
// all, checking what gets mapped and how the layer is captioned.
TEST_F(DistributionWindow, ChosenInTheExplorePanelTheQueryCaptionsTheLayer)
{
    TExplorePanel &panel = window->explorePanel();
    panel.show();
    TFindExplorer &explorer = panel.explorer();
    // Waits for both conditions, because before the index exists nothing is being counted either,
    // and the second alone would count as settled too early.
    const auto settled = [&] { return QTest::qWaitFor([&] { return explorer.index() && !explorer.isCounting(); }, 20000); };
    ASSERT_TRUE(settled());
    auto *button = panel.findChild<QToolButton *>(QStringLiteral("btnDistribution"));
    ASSERT_NE(button, nullptr);

    // A query no find matches maps nothing: no window, a message in the panel.
    auto *search = panel.findChild<QLineEdit *>(QStringLiteral("edtSearch"));
    QTest::keyClicks(search, QStringLiteral("qqzzxx"));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(explorer.result().rows.empty());
    QTest::mouseClick(button, Qt::LeftButton);
    // Checked right after the click, with no timer armed to answer a window, so a window left open
    // would show up here.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(panel.findChild<QLabel *>(QStringLiteral("lblQueryMessage"))->text(),
              QStringLiteral("No find matches the query: there is nothing to map."));
    // Empties the search again, as its text would otherwise combine with the facet chosen next.
    QTest::mouseClick(panel.findChild<QToolButton *>(QStringLiteral("btnClearAll")), Qt::LeftButton);
    ASSERT_TRUE(settled());

    // A facet value ticked (a click on it, then Space), then Distribution in the panel.
    QListWidget *materials = panel.facetList(explore::Facet::Material);
    QListWidgetItem *pottery = nullptr;
    // Compares the value stored with the row and not the text shown, so the search does not depend
    // on how the list words its rows.
    for (int i = 0; i < materials->count(); ++i)
        if (materials->item(i)->data(Qt::UserRole).toString() == QLatin1String("Pottery"))
            pottery = materials->item(i);
    ASSERT_NE(pottery, nullptr);
    // The row has to be scrolled into view first, or its rectangle may lie outside the viewport
    // and the click would miss it.
    materials->scrollToItem(pottery);
    QTest::mouseClick(materials->viewport(), Qt::LeftButton, {}, materials->visualItemRect(pottery).center());
    QTest::keyClick(materials, Qt::Key_Space);
    ASSERT_TRUE(settled());
    ASSERT_EQ(explore::printQuery(explorer.query()), QStringLiteral("Material=Pottery"));
    // The query also sets the session's selection of finds. It must not be empty, or the run below
    // would have nothing particular to map.
    const qsizetype chosen = session.selection().selected(SelectionModel::Kind::Find).size();
    ASSERT_GT(chosen, 0);
    ASSERT_TRUE(button->isEnabled());
    whenModal<TfrmDistribution>([](TfrmDistribution *form) {
        QTest::mouseClick(form->findChild<QDialogButtonBox *>("buttons")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    // The count is taken before the click and waited on after it, so the query is cleared once the
    // run has begun and not before.
    const int runs = runsStarted;
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this, runs] { return runsStarted > runs; }, 10000));
    // The query changes while the map is made: the run maps the finds chosen when it began.
    QTest::mouseClick(panel.findChild<QToolButton *>(QStringLiteral("btnClearAll")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->distributionMaps().job().isRunning(); }, 30000));
    const QModelIndex row = legendRow("Distribution 1");
    ASSERT_TRUE(row.isValid()) << messages.join('\n').toStdString();
    // The caption still names the material although the query has been cleared meanwhile, so the
    // run kept the query it started with.
    EXPECT_EQ(row.data(Qt::DisplayRole).toString(), QStringLiteral("Material=Pottery (number of finds by feature)"));
    ASSERT_TRUE(settled());
    // Clearing the query has emptied the selection too, which the last part relies on to map all
    // the finds.
    EXPECT_TRUE(session.selection().selected(SelectionModel::Kind::Find).isEmpty());

    // Nothing narrowed: all the finds, captioned so.
    whenModal<TfrmDistribution>([](TfrmDistribution *form) {
        QTest::mouseClick(form->findChild<QDialogButtonBox *>("buttons")->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QTest::mouseClick(button, Qt::LeftButton);
    // Waits for the layer as well as for the job's end: just after the click the job may not have
    // started, and "not running" alone would be true at once.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->distributionMaps().job().isRunning() && legendRow("Distribution 2").isValid(); }, 30000));
    EXPECT_TRUE(legendRow("Distribution 2").data(Qt::DisplayRole).toString().startsWith("All finds"));
}
