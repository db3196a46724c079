// The check's window used as the user uses it: the command opens it and the check runs, the
// problems are listed by kind, a double-click leads to the record, the list is saved, and
// Cancel, Esc or closing the dataset stop a check under way.
#include "CheckFixture.h"

#include "checks/CheckKinds.h"
#include "projects/DatasetSession.h"
#include "projects/uADOModule.h"
#include "records/uCheckProblemModel.h"
#include "records/uDatasetCheckCommand.h"
#include "records/ufrmCheckDataset.h"

#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "engine/GisViewport.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace checktest;
namespace kinds = checks::kinds;

namespace {

// Every test gets its own broken copy of the sample, a session opened on it and the command that
// opens the window. The window belongs to the command, so tests reach it through open() and read
// its results from problems() after waitForEnd().
class CheckWindow : public ::testing::Test {
protected:
    // Puts in four faults, each of another kind: an intervention without its shape, shape 777002
    // without a feature, a missing photograph and an image file nobody lists. The tests count on
    // exactly these four, so a further fault here changes their numbers.
    void SetUp() override
    {
        // A row that names itself in [Fill of] is an intervention; the other rows are deposits.
        intervention = copy.number("SELECT MIN([Context Number]) FROM ContextData WHERE [Context Number] = [Fill of]");
        // The way from the intervention to its feature goes through its group. The first test
        // expects this feature when the intervention has no shape to show.
        feature = copy.number(QStringLiteral("SELECT g.Feature FROM ContextData c JOIN StratigraphicGroups g ON g.[SG Number] = c.[SG Number] "
                                             "WHERE c.[Context Number] = %1").arg(intervention));
        photo = copy.number("SELECT MIN([View Number]) FROM ContextsPhotos");
        copy.removeShapes(QStringLiteral("mapping/BaseMapping.shp"), QStringLiteral("Context_ID"), intervention);
        copy.addShape(QStringLiteral("Features.shp"), QStringLiteral("Feature"), 777002);
        // One picture gives two faults: its copy 99999.jpg is listed nowhere, and removing the
        // original leaves the photograph without a file. The copy has to come first, as there is
        // nothing to copy afterwards.
        ASSERT_TRUE(QFile::copy(copy.file(QStringLiteral("Photos/%1.jpg").arg(photo)), copy.file(QStringLiteral("Photos/99999.jpg"))));
        copy.remove(QStringLiteral("Photos/%1.jpg").arg(photo));
        ASSERT_TRUE(session.open(copy.root(), kName, QStringLiteral("A broken copy")));
        viewport.setSize(QSize(800, 600));
        viewport.showWhole(session.map().extent());
        module.setViewport(&viewport);
    }

    /// Holds every check the command starts at its start until held->release() (or Cancel).
    void holdChecks()
    {
        // The runner holds its own share of the semaphore, so the gate stays valid even if a check
        // outlives the fixture. It waits in steps of 5 ms, because a plain acquire() would never
        // get to ask whether the check is cancelled.
        command.setCheckRunner([gate = held](const checks::CheckSource &source, const checks::CheckHooks &hooks) {
            while (!gate->tryAcquire(1, 5)) {
                if (hooks.cancelled())
                    throw concurrency::JobCancelled();
            }
            // One permit is used up by now, so release(1) lets a single check through. The real
            // check gets the same hooks and can still be cancelled.
            return checks::runDatasetCheck(source, hooks);
        });
    }

    /// Opens the window through its command and waits until it is on screen and active.
    TfrmCheckDataset *open()
    {
        command.aCheckDataset->trigger();
        TfrmCheckDataset *window = command.window();
        if (window) {
            // The window is the context of the connection, which therefore ends with it. A test
            // that opens several windows gets no message twice.
            QObject::connect(&session, &DatasetSession::message, window,
                             [this](const QString &text, bool isError) { messages << (isError ? "error: " : "") + text; });
            // The lambda reads saveTo at each call, so a test sets the path just before it clicks
            // Save.
            window->setSaveFileChooser([this]() { return saveTo; });
            // EXPECT and not ASSERT, since a fatal assertion can only return from a void function.
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        return window;
    }
    // Asks isChecking() before waiting: after a check that has already ended, no further signal
    // would come and the wait would fail after its 20 seconds. False means the check was still
    // running then.
    static bool waitForEnd(TfrmCheckDataset *window)
    {
        QSignalSpy ended(window, &TfrmCheckDataset::checkEnded);
        return !window->isChecking() || ended.wait(20000);
    }
    // Searches the whole tree below the window by Qt object name and type; nullptr if there is no
    // match.
    template <typename T> static T *child(QWidget *window, const char *name) { return window->findChild<T *>(QString::fromLatin1(name)); }
    // Sends real mouse events, to which a disabled button does not react. Save and Check again are
    // disabled during a check, so wait for its end before clicking them.
    static void click(QWidget *window, const char *button) { QTest::mouseClick(child<QPushButton>(window, button), Qt::LeftButton); }
    /// Double-clicks the first problem of `kind` in the list.
    static void doubleClickFirst(TfrmCheckDataset *window, const QString &kind)
    {
        auto *view = child<QTreeView>(window, "tvProblems");
        // Kinds are the top rows of the model and problems their children. A kind without problems
        // has no valid index.
        const QModelIndex kindRow = window->problems().kindIndex(kind);
        ASSERT_TRUE(kindRow.isValid()) << kind.toStdString();
        // A row under a collapsed parent has no rectangle, and one scrolled out of view cannot be
        // hit, so the order is expand, scroll, then measure.
        view->expand(kindRow);
        const QModelIndex row = window->problems().index(0, 0, kindRow);
        view->scrollTo(row);
        const QRect rect = view->visualRect(row);
        // A failed ASSERT leaves only this helper; the calling test goes on and fails at its own
        // expectations.
        ASSERT_TRUE(rect.isValid());
        // A real double click: press and release, then the second press as a double click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Gives 0 both when the highlight layer does not exist and when it is empty; the cast passes a
    // null pointer through.
    int highlighted()
    {
        auto *layer = dynamic_cast<gis::GisLayerVector *>(session.map().find(TADOModule::highlightLayerName()));
        return layer ? int(layer->liveShapeCount()) : 0;
    }

    // Members are built from top to bottom and destroyed in reverse, so their order matters:
    // module needs session, and command needs session, module and owner.
    DatasetCopy copy;
    qint64 intervention = 0;
    qint64 feature = 0;
    qint64 photo = 0;
    DatasetSession session;
    TADOModule module{session};
    gis::GisViewport viewport;
    QWidget owner;
    TDatasetCheckCommand command{session, module, &owner};
    // What the session reported while a window was open, errors marked with "error: ".
    QStringList messages;
    QString saveTo;
    // Starts without permits, so a held check waits until a test releases one.
    std::shared_ptr<QSemaphore> held = std::make_shared<QSemaphore>(0);
};

} // namespace

TEST_F(CheckWindow, ListsTheProblemsByKindAndLeadsToEach)
{
    TfrmCheckDataset *window = open();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitForEnd(window));
    EXPECT_EQ(child<QLabel>(window, "lblStatus")->text(), "4 problems of 4 kinds found.");
    const TCheckProblemModel &model = window->problems();
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Interventions not on the plan (1)");
    EXPECT_EQ(model.data(model.index(0, 0, model.index(0, 0))).toString(), QStringLiteral("Intervention %1").arg(intervention));

    // A record that has no shape opens its feature's record window.
    QList<qint64> chosen;
    QObject::connect(&session.selection(), &SelectionModel::chosen, window, [&chosen](SelectionModel::Kind kind, qint64 number) {
        if (kind == SelectionModel::Kind::Feature)
            chosen << number;
    });
    doubleClickFirst(window, kinds::InterventionWithoutShape);
    // Exactly one, although a single click came before the double click.
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first(), feature);

    // Shapes are located on the map.
    struct Case {
        QString kind;
    };
    for (const Case &c : {Case{kinds::ShapeWithoutFeature}, Case{kinds::PhotographFileMissing}}) {
        // Without this, the highlight of the case before could make the next one pass.
        module.ClearHighlight();
        doubleClickFirst(window, c.kind);
        EXPECT_GT(highlighted(), 0) << c.kind.toStdString();
    }
    // A file on no map says so.
    doubleClickFirst(window, kinds::ImageFileUnlisted);
    EXPECT_TRUE(child<QLabel>(window, "lblLocated")->text().contains("cannot be shown on the map"));
    // Locating shapes and the unlisted file have opened no further feature.
    EXPECT_EQ(chosen.size(), 1);
    window->close();
}

TEST_F(CheckWindow, ThousandsOfProblemsAreListedAndTheLastLeadsToItsRecord)
{
    // Every feature shape renumbered: no feature has a shape, no shape a feature.
    copy.shiftShapes(QStringLiteral("Features.shp"), QStringLiteral("Feature"), 1000000);
    // The shapes were renumbered after SetUp opened the session, so the counts below hold only if
    // the check reads the file as it is now.
    const qint64 features = copy.number("SELECT COUNT(DISTINCT Feature) FROM Features");
    ASSERT_GT(features, 1000);
    TfrmCheckDataset *window = open();
    ASSERT_TRUE(waitForEnd(window));
    const TCheckProblemModel &model = window->problems();
    const QModelIndex withoutShape = model.kindIndex(kinds::FeatureWithoutShape);
    ASSERT_TRUE(withoutShape.isValid());
    EXPECT_EQ(model.rowCount(withoutShape), features);
    EXPECT_EQ(model.data(withoutShape).toString(), QStringLiteral("Features not on the plan (%1)").arg(features));
    // At least, not equal: shape 777002 from SetUp has no feature either and comes on top.
    EXPECT_GE(model.rowCount(model.kindIndex(kinds::ShapeWithoutFeature)), features);

    auto *view = child<QTreeView>(window, "tvProblems");
    view->expand(withoutShape);
    const QModelIndex last = model.index(model.rowCount(withoutShape) - 1, 0, withoutShape);
    view->scrollTo(last);
    const QRect rect = view->visualRect(last);
    QList<qint64> chosen;
    QObject::connect(&session.selection(), &SelectionModel::chosen, window, [&chosen](SelectionModel::Kind, qint64 number) { chosen << number; });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    ASSERT_EQ(chosen.size(), 1);
    // The text of the clicked row names the number that was chosen, so a row far down the list
    // still leads to its own record.
    EXPECT_EQ(QStringLiteral("Feature %1").arg(chosen.first()), model.data(last).toString());
    window->close();
}

TEST_F(CheckWindow, SavesTheListAsCsvOrHtml)
{
    TfrmCheckDataset *window = open();
    ASSERT_TRUE(waitForEnd(window));
    testsupport::TempDir out;
    struct Case {
        QString file;
        QString contains;
    };
    const Case cases[] = {
        {out.filePath("problems.csv"), "image-file-unlisted,File Photos/99999.jpg,no photograph or section drawing names it"},
        {out.filePath("problems.html"), "<td>Feature 777002 (shape)</td>"},
    };
    for (const Case &c : cases) {
        saveTo = c.file;
        click(window, "cmdSave");
        EXPECT_TRUE(QString::fromUtf8(testsupport::readFile(c.file)).contains(c.contains)) << c.file.toStdString();
    }
    // Saving that succeeds reports nothing, so the three messages below belong to the refused
    // saves, in the order of the clicks.
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // Neither CSV nor HTML; a folder that is not there.
    saveTo = out.filePath("problems.pdf");
    click(window, "cmdSave");
    saveTo = out.filePath("gone/problems.csv");
    click(window, "cmdSave");
    // Never into the dataset's folder.
    saveTo = copy.file("Photos/problems.csv");
    click(window, "cmdSave");
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[0].contains("CSV (.csv) or HTML (.html)"));
    EXPECT_TRUE(messages[1].contains("cannot be written"));
    EXPECT_TRUE(messages[2].contains("not written into the dataset's folder"));
    EXPECT_FALSE(QFile::exists(copy.file("Photos/problems.csv")));
    EXPECT_FALSE(QFile::exists(out.filePath("problems.pdf")));
    window->close();
}

TEST_F(CheckWindow, CancelStopsTheCheckAndCheckAgainRunsIt)
{
    // Before open(), because opening the window starts the check.
    holdChecks();
    TfrmCheckDataset *window = open();
    ASSERT_TRUE(window->isChecking());
    EXPECT_FALSE(child<QPushButton>(window, "cmdSave")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(window, "cmdCheck")->isEnabled());
    click(window, "cmdCancel");
    ASSERT_TRUE(waitForEnd(window));
    EXPECT_TRUE(child<QLabel>(window, "lblStatus")->text().startsWith("Check cancelled"));
    EXPECT_FALSE(child<QPushButton>(window, "cmdCancel")->isEnabled());
    // A cancelled check leaves no partial list behind.
    EXPECT_EQ(window->problems().problemCount(), 0);
    // One permit for the one check started next; it may be released before that check waits for
    // it.
    held->release(1);
    click(window, "cmdCheck");
    ASSERT_TRUE(waitForEnd(window));
    EXPECT_EQ(window->problems().problemCount(), 4);
    window->close();
}

TEST_F(CheckWindow, EscOrClosingTheDatasetEndsARunningCheck)
{
    holdChecks();
    struct Case {
        const char *what;
        std::function<void(TfrmCheckDataset *)> end;
    };
    // No permit is released in this test, so each check can end only by being cancelled. Closing
    // the dataset stands last because the final expectation needs it closed.
    const Case cases[] = {
        {"Esc", [](TfrmCheckDataset *w) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"the window's close", [](TfrmCheckDataset *w) { w->close(); }},
        {"the dataset closing", [this](TfrmCheckDataset *) { session.close(); }},
    };
    for (const Case &c : cases) {
        if (!session.isOpen()) {
            ASSERT_TRUE(session.open(copy.root(), kName, QStringLiteral("A broken copy")));
        }
        // Becomes null by itself once the window is deleted, which may take a turn of the event
        // loop; hence the wait below.
        QPointer<TfrmCheckDataset> window = open();
        ASSERT_TRUE(window && window->isChecking()) << c.what;
        c.end(window);
        EXPECT_TRUE(QTest::qWaitFor([&window]() { return window.isNull(); }, 5000)) << c.what;
    }
    EXPECT_FALSE(command.aCheckDataset->isEnabled());
}
