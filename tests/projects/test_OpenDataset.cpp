/*
 * Opens and closes small generated datasets and checks both the session and the files left on
 * disk. makeDataset writes a dataset and registers it, a TDatasetOpener or the session itself
 * opens it, and Recorder logs the signals and messages that result. The rule behind most of the
 * tests is that the project file is called .ini while the dataset is closed and .ttkgp while it is
 * open. It must get the .ini name back after a close, a failed open or an exception. The per-user
 * registry is shared between tests, so the fixture removes it before and after each one.
 */
#include "projects/DatasetSession.h"
#include "projects/uOpenDataset.h"
#include "projects/uProjectMessages.h"
#include "sampledata/LegendTreeWriter.h"
#include "sampledata/SampleDataset.h"
#include "sampledata/mdb/MdbWriter.h"
#include "sampledata/ShapeWriter.h"
#include "support/TestSupport.h"

#include "common/uPlatformFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

using testsupport::TempDir;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

/// A small dataset: a project with a "Features" layer (its path written with one
/// backslash), a tree file and a database, registered in the per-user registry.
void makeDataset(const QString &parent, const QString &name, const QString &description)
{
    const QString root = parent + "/" + name + "/";
    QDir().mkpath(root + "mapping");
    QDir().mkpath(root + "AttributeData");
    mdbwriter::Database db;
    // One table with one row is enough; the progress test expects exactly this table and row count
    // in its report.
    db.tables.push_back(mdbwriter::Table::fromRows("Features", {{"Feature", mdbwriter::ColumnType::Long, 0}}, {{std::int64_t(1)}}));
    QString written;
    EXPECT_TRUE(mdbwriter::writeDatabase(db, root + "AttributeData/" + name + ".mdb", &written)) << written.toStdString();
    {
        // The block destroys the writer before anything opens the shapefile.
        sample::ShapeWriter shapes(root + "mapping/Features.shp", sample::ShapeKind::Polygon, {{"Feature", QMetaType::Int}});
        shapes.addPolygon(QPolygonF({{0, 0}, {10, 0}, {10, 10}, {0, 0}}), {1});
    }
    // The path holds a single backslash on disk. Opening the dataset doubles it, which the first
    // test checks, and the EPSG code is read back from the map there too.
    writeFile(root + name + ".ini", "[TatukGIS]\r\nCS.EPSG=27700\r\n[TatukGIS Layer1]\r\nName=Features\r\nPath=mapping\\Features.shp\r\n");
    QString error;
    sample::TreeNode node;
    node.record.caption = "Landscape";
    sample::writeLegendTree(root + name + ".dat", {node}, &error);
    // The description is stored as given. Callers may pass "key=text" to see how the part before
    // the equals sign is treated.
    sample::addRegistryEntry(platform::UserRegistryFile(), name, root, description, &error);
}

/// What the session said, in order.
struct Recorder {
    // Messages are kept apart from the signals, so a test can compare the exact order of events
    // whether or not the user was told something.
    QStringList events;
    QStringList messages;

    // The handlers capture this, so a Recorder must stay where it was built: a copy would receive
    // nothing. They have no receiver object and therefore run directly inside the emit, which
    // makes the logged order the order of emission.
    explicit Recorder(DatasetSession &session)
    {
        QObject::connect(&session, &DatasetSession::opening, [this] { events << "opening"; });
        QObject::connect(&session, &DatasetSession::opened, [this] { events << "opened"; });
        QObject::connect(&session, &DatasetSession::closing, [this] { events << "closing"; });
        QObject::connect(&session, &DatasetSession::closed, [this] { events << "closed"; });
        QObject::connect(&session, &DatasetSession::message, [this](const QString &text, bool) { messages << text; });
    }
};

class OpenDataset : public ::testing::Test {
protected:
    // A registry left over from another run would add datasets to the choice or hide the case
    // where there is none. Both the per-user file and the one in the Windows folder are removed
    // for that reason.
    void SetUp() override
    {
        QFile::remove(platform::UserRegistryFile());
        QFile::remove(QDir(platform::WindowsFolder()).filePath("plotwright.ini"));
    }
    void TearDown() override { QFile::remove(platform::UserRegistryFile()); }

    // The callback takes the place of the dialog. It notes what was offered, hands back the chosen
    // name with the description at the same index, and reports a cancel when the choice is empty.
    // Since only the callback fills offered, an empty list proves that no dialog was asked for.
    TDatasetOpener opener(const QString &choose = {})
    {
        return TDatasetOpener(session, [this, choose](const QStringList &names, const QStringList &descriptions, QString *name, QString *details) {
            offered = names;
            *name = choose;
            *details = descriptions.value(names.indexOf(choose));
            return !choose.isEmpty();
        });
    }

    TempDir dir;
    DatasetSession session;
    // Members are built in the order declared, so session has to stand above recorder, which
    // connects to it. For the same reason dir outlives session on the way out.
    Recorder recorder{session};
    QStringList offered;
};

} // namespace

TEST_F(OpenDataset, TheOnlyDatasetOpensByItself)
{
    // The text is cut at the first equals sign only: "key" is dropped, and the later " = " stays
    // part of the description.
    makeDataset(dir.path(), "Fen", "key=A fen = with an equals sign");
    auto open = opener();
    open.aOpenExecute();

    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("\n").toStdString();
    EXPECT_TRUE(offered.isEmpty()) << "no dialog";
    EXPECT_FALSE(open.offersChoice());
    EXPECT_EQ(session.name(), "Fen");
    EXPECT_EQ(session.description(), "A fen = with an equals sign") << "the description after the first \"=\"";
    EXPECT_EQ(recorder.events, QStringList({"opening", "opened"}));
    EXPECT_EQ(session.projectLayers().names(), QStringList{"Features"});
    EXPECT_EQ(session.categoryTree().Root().ChildCount(), 1);
    EXPECT_EQ(session.map().epsg(), 27700);

    // The project file carries its open name, with its paths in engine form.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Fen/Fen.ini")));
    // The C++ literal stands for two backslashes, where makeDataset wrote one.
    EXPECT_TRUE(readFile(dir.filePath("Fen/Fen.ttkgp")).contains("Path=mapping\\\\Features.shp"));
    EXPECT_EQ(session.projectFile(), dir.filePath("Fen/Fen.ttkgp"));

    session.close();
    EXPECT_EQ(recorder.events, QStringList({"opening", "opened", "closing", "closed"}));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Fen/Fen.ini"))) << "closing gives the file its installed name back";
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Fen/Fen.ttkgp")));
    // Closing also empties the map and the category tree, so nothing of the old dataset is left
    // for the next one.
    EXPECT_EQ(session.map().layerCount(), 0);
    EXPECT_TRUE(session.categoryTree().IsEmpty());
}

TEST_F(OpenDataset, TwoDatasetsAreOfferedAndTheOpenOneIsLeftOut)
{
    makeDataset(dir.path(), "Fen", "Fen dataset");
    makeDataset(dir.path(), "Moor", "Moor dataset");
    auto moor = opener("Moor");
    moor.aOpenExecute();
    EXPECT_EQ(offered, QStringList({"Fen", "Moor"}));
    EXPECT_TRUE(moor.offersChoice());
    EXPECT_EQ(session.name(), "Moor");
    EXPECT_EQ(session.description(), "Moor dataset") << "chosen from the dialog, the description is used whole";

    // An empty choice acts as a cancel. With Moor open only Fen is left, yet it is offered in the
    // dialog instead of opening by itself as a sole dataset does.
    auto none = opener();
    none.aOpenExecute();
    EXPECT_EQ(offered, QStringList{"Fen"});
    EXPECT_EQ(session.name(), "Moor") << "cancelled: the open dataset stays";

    // Opening the other gives the first its file back.
    auto fen = opener("Fen");
    fen.aOpenExecute();
    EXPECT_EQ(session.name(), "Fen");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Moor/Moor.ini")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Fen/Fen.ttkgp")));
    // The first dataset is closed completely before the second announces itself, so the two never
    // overlap.
    EXPECT_EQ(recorder.events, QStringList({"opening", "opened", "closing", "closed", "opening", "opened"}));
}

TEST_F(OpenDataset, ProjectFileStatesGiveTheirMessages)
{
    makeDataset(dir.path(), "Fen", "Fen dataset");
    const QString root = dir.filePath("Fen/");

    // Both names present: the rename is refused and nothing opens.
    writeFile(root + "Fen.ttkgp", readFile(root + "Fen.ini"));
    // The rename is tried before the opening signal goes out, which is why a refusal leaves the
    // event list empty.
    EXPECT_FALSE(session.open(root, "Fen", "Fen dataset"));
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0], RenameFailedMessage(root + "Fen", root + "Fen.ttkgp"));
    EXPECT_FALSE(session.isOpen());
    EXPECT_TRUE(recorder.events.isEmpty());

    // Only the open name, left from an earlier run: it opens, and gets its installed name back.
    QFile::remove(root + "Fen.ini");
    // The count of messages stays at 1, so starting from the open name is accepted without a word.
    // Closing then renames to .ini even though this open never had to rename from it.
    EXPECT_TRUE(session.open(root, "Fen", "Fen dataset"));
    EXPECT_EQ(recorder.messages.size(), 1);
    session.close();
    EXPECT_TRUE(QFileInfo::exists(root + "Fen.ini"));

    // Neither: not installed.
    QFile::remove(root + "Fen.ini");
    EXPECT_FALSE(session.open(root, "Fen", "Fen dataset"));
    ASSERT_EQ(recorder.messages.size(), 2);
    EXPECT_EQ(recorder.messages[1], NotInstalledMessage());
}

TEST_F(OpenDataset, AFailedOpenLeavesTheDatasetAsInstalled)
{
    struct Case {
        const char *what;
        // Left empty, this keeps the valid project file that makeDataset wrote.
        QByteArray project;
        bool removeTree;
    };
    // The garbage text is given with its length because it begins with a zero byte. Without the
    // length the array would come out empty, and the case would quietly run with the valid project
    // file.
    const Case cases[] = {
        {"a missing shapefile", "[TatukGIS Layer1]\r\nName=Features\r\nPath=missing.shp\r\n", false},
        {"a garbage project file", QByteArray("\x00\x01garbage\xff", 11), false},
        {"a missing tree file", {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder, so files left by one failure cannot affect the next. The
        // session is shared on purpose: it has to be usable again after every failed open.
        TempDir here;
        makeDataset(here.path(), "Fen", "Fen dataset");
        const QString root = here.filePath("Fen/");
        if (!c.project.isEmpty())
            writeFile(root + "Fen.ini", c.project);
        if (c.removeTree)
            QFile::remove(root + "Fen.dat");
        recorder.messages.clear();
        EXPECT_FALSE(session.open(root, "Fen", "Fen dataset"));
        EXPECT_FALSE(recorder.messages.isEmpty()) << "the user is told";
        EXPECT_FALSE(session.isOpen());
        EXPECT_TRUE(QFileInfo::exists(root + "Fen.ini"));
        EXPECT_FALSE(QFileInfo::exists(root + "Fen.ttkgp"));
        // Only the missing shapefile case has a project text that starts with a bracket. For it
        // the content is checked as well as the name, since the path must still be there after the
        // file is renamed back.
        if (!c.removeTree && c.project.startsWith('[')) {
            EXPECT_TRUE(readFile(root + "Fen.ini").contains("Path=missing.shp"));
        }
    }
}

TEST_F(OpenDataset, AnExceptionInAReceiverStillGivesTheFileBack)
{
    makeDataset(dir.path(), "Fen", "Fen dataset");
    const QString root = dir.filePath("Fen/");
    // The slot runs inside the emit, so its exception travels out through open to the caller. By
    // then the file already has its open name, and the rename has to be undone while the exception
    // passes.
    const QMetaObject::Connection throwing =
        QObject::connect(&session, &DatasetSession::opening, [] { throw std::runtime_error("a subsystem failed"); });
    EXPECT_THROW(session.open(root, "Fen", "Fen dataset"), std::runtime_error);
    // Without the disconnect every later open of this session would throw too.
    QObject::disconnect(throwing);
    EXPECT_TRUE(QFileInfo::exists(root + "Fen.ini"));
    EXPECT_FALSE(QFileInfo::exists(root + "Fen.ttkgp"));
    EXPECT_FALSE(session.isOpen());
}

TEST_F(OpenDataset, NoDatasetAndEmptyProjects)
{
    // SetUp has removed both registry files, so there is no dataset to find.
    opener().aOpenExecute();
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0], NotInstalledWithInstallHintMessage()) << "no registry in the system folder";

    const QString empty = dir.filePath("Empty.ttkgp");
    writeFile(empty, "[TatukGIS]\r\nCS.EPSG=27700\r\n");
    // A project file that can be read but lists no layers is reported as not installed.
    EXPECT_FALSE(session.openMapProject(empty));
    EXPECT_EQ(recorder.messages.last(), NotInstalledMessage());

    const QString broken = dir.filePath("Broken.ttkgp");
    writeFile(broken, "[TatukGIS Layer1]\r\nName=Features\r\nPath=missing.shp\r\n");
    // A listed layer whose file is missing gives a different message, naming both the project and
    // the missing file.
    EXPECT_FALSE(session.openMapProject(broken));
    EXPECT_TRUE(recorder.messages.last().startsWith("The Delvescope is unable to open the GIS file " + broken));
    EXPECT_TRUE(recorder.messages.last().contains("missing.shp"));
}

TEST_F(OpenDataset, AMapWithoutExtentGetsOne)
{
    const QString project = dir.filePath("NoExtent.ttkgp");
    {
        // No shape is added, so the file is valid but has no extent of its own to offer.
        sample::ShapeWriter shapes(dir.filePath("empty.shp"), sample::ShapeKind::Polygon, {{"Feature", QMetaType::Int}});
    }
    writeFile(project, "[TatukGIS Layer1]\r\nName=Features\r\nPath=empty.shp\r\n[TatukGIS Layer2]\r\nName=Other\r\nPath=empty.shp\r\n");
    ASSERT_TRUE(session.openMapProject(project)) << recorder.messages.join("\n").toStdString();
    // The fallback is a square from 100 to 500 both ways, given to the layer and visible as the
    // extent of the whole map.
    EXPECT_EQ(session.map().layer(0)->extent(), (gis::GisExtent{100, 100, 500, 500}));
    EXPECT_EQ(session.map().extent(), (gis::GisExtent{100, 100, 500, 500}));
}

// The copy of the database is made beside the interface thread: its reports reach the session's
// progress (cleared at the end) and the thread's timers run while it is made.
TEST_F(OpenDataset, TheDatabaseCopyReportsProgressWhileTheEventsRun)
{
    makeDataset(dir.path(), "Marsh", "key=A marsh");
    QStringList reports;
    QObject::connect(&session, &DatasetSession::progress, [&reports](const QString &text) { reports << text; });
    int ticks = 0;
    QTimer ticking;
    // A timer with interval 0 fires whenever events are processed. The test runs no event loop
    // itself, so a tick can come only from events handled while aOpenExecute is still at work.
    ticking.setInterval(0);
    QObject::connect(&ticking, &QTimer::timeout, [&ticks]() { ++ticks; });
    ticking.start();
    auto open = opener();
    open.aOpenExecute();
    ticking.stop();
    ASSERT_EQ(session.name(), "Marsh") << recorder.messages.join("\n").toStdString();
    EXPECT_TRUE(reports.contains("Reading Features (1 rows)")) << reports.join("|").toStdString();
    // The last report is empty text, which clears the progress display.
    EXPECT_EQ(reports.last(), QString());
    EXPECT_GT(ticks, 0);
    EXPECT_TRUE(session.database().isOpen());
}
