#include "projects/uOpenDataset.h"
#include "projects/uProjectMessages.h"
#include "sampledata/LegendTreeWriter.h"
#include "sampledata/SampleDataset.h"
#include "sampledata/ShapeWriter.h"
#include "support/TestSupport.h"

#include "common/uPlatformFolders.h"
#include "enginewidgets/GisViewerWnd.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using testsupport::TempDir;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

/// A small dataset: a project with a "Features" layer (its path written with one
/// backslash) and a tree file, registered in the per-user registry.
void makeDataset(const QString &parent, const QString &name, const QString &description)
{
    const QString root = parent + "/" + name + "/";
    QDir().mkpath(root + "mapping");
    {
        sample::ShapeWriter shapes(root + "mapping/Features.shp", sample::ShapeKind::Polygon, {{"Feature", QMetaType::Int}});
        shapes.addPolygon(QPolygonF({{0, 0}, {10, 0}, {10, 10}, {0, 0}}), {1});
    }
    writeFile(root + name + ".ini", "[TatukGIS]\r\nCS.EPSG=27700\r\n[TatukGIS Layer1]\r\nName=Features\r\nPath=mapping\\Features.shp\r\n");
    QString error;
    sample::TreeNode node;
    node.record.caption = "Landscape";
    sample::writeLegendTree(root + name + ".dat", {node}, &error);
    sample::addRegistryEntry(platform::UserRegistryFile(), name, root, description, &error);
}

struct Recorder {
    QStringList messages;
    QStringList offered;
    QString choose;
    int openEnabled = -1;
    QString caption;
    int enabled = 0;
    QString tree;

    TDatasetOpenerHooks hooks()
    {
        TDatasetOpenerHooks h;
        h.showMessage = [this](const QString &text, bool) { messages << text; };
        h.chooseDataset = [this](const QStringList &names, const QStringList &descriptions, QString *name, QString *details) {
            offered = names;
            *name = choose;
            *details = descriptions.value(names.indexOf(choose));
            return !choose.isEmpty();
        };
        h.setOpenEnabled = [this](bool on) { openEnabled = on; };
        h.setCaption = [this](const QString &c) { caption = c; };
        h.enableProjectActions = [this]() { ++enabled; };
        h.loadTree = [this](const QString &file) {
            tree = file;
            return QString();
        };
        return h;
    }
};

class OpenDataset : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(platform::UserRegistryFile());
        QFile::remove(QDir(platform::WindowsFolder()).filePath("plotwright.ini"));
    }
    void TearDown() override { QFile::remove(platform::UserRegistryFile()); }

    TempDir dir;
    gis::GisViewerWnd viewer;
    TProjectState state;
    Recorder recorder;
};

} // namespace

TEST_F(OpenDataset, TheOnlyDatasetOpensByItself)
{
    makeDataset(dir.path(), "Fen", "key=A fen = with an equals sign");
    TDatasetOpener opener(viewer, state, recorder.hooks());
    opener.aOpenExecute();

    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join("\n").toStdString();
    EXPECT_TRUE(recorder.offered.isEmpty()) << "no dialog";
    EXPECT_EQ(recorder.openEnabled, 0);
    EXPECT_EQ(state.FProjectName, "Fen");
    EXPECT_EQ(recorder.caption, "A fen = with an equals sign") << "the description after the first \"=\"";
    EXPECT_EQ(recorder.enabled, 1);
    EXPECT_EQ(state.FProjectLayers.names(), QStringList{"Features"});
    EXPECT_EQ(recorder.tree, dir.filePath("Fen/Fen.dat"));
    EXPECT_EQ(viewer.map().epsg(), 27700);

    // The project file carries its open name, with its paths in engine form.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Fen/Fen.ini")));
    EXPECT_TRUE(readFile(dir.filePath("Fen/Fen.ttkgp")).contains("Path=mapping\\\\Features.shp"));
    EXPECT_EQ(state.FProjectFilePath, dir.filePath("Fen/Fen.ttkgp"));
}

TEST_F(OpenDataset, TwoDatasetsAreOfferedAndTheOpenOneIsLeftOut)
{
    makeDataset(dir.path(), "Fen", "Fen dataset");
    makeDataset(dir.path(), "Moor", "Moor dataset");
    recorder.choose = "Moor";
    TDatasetOpener opener(viewer, state, recorder.hooks());
    opener.aOpenExecute();
    EXPECT_EQ(recorder.offered, QStringList({"Fen", "Moor"}));
    EXPECT_EQ(recorder.openEnabled, 1);
    EXPECT_EQ(state.FProjectName, "Moor");
    EXPECT_EQ(recorder.caption, "Moor dataset") << "chosen from the dialog, the description is used whole";

    recorder.choose.clear();
    opener.aOpenExecute();
    EXPECT_EQ(recorder.offered, QStringList{"Fen"});
    EXPECT_EQ(state.FProjectName, "Moor") << "cancelled: the open dataset stays";
}

TEST_F(OpenDataset, ProjectFileStatesGiveTheirMessages)
{
    makeDataset(dir.path(), "Fen", "Fen dataset");
    const QString root = dir.filePath("Fen/");
    TDatasetOpener opener(viewer, state, recorder.hooks());

    // Both names present: the rename is refused and nothing opens.
    writeFile(root + "Fen.ttkgp", readFile(root + "Fen.ini"));
    opener.OpenDataset(root, "Fen", "Fen dataset");
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0], RenameFailedMessage(root + "Fen", root + "Fen.ttkgp"));
    EXPECT_TRUE(state.FProjectName.isEmpty());

    // Only the open name, left from an earlier run: it opens.
    QFile::remove(root + "Fen.ini");
    opener.OpenDataset(root, "Fen", "Fen dataset");
    EXPECT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(state.FProjectName, "Fen");

    // Neither: not installed.
    QFile::remove(root + "Fen.ttkgp");
    opener.OpenDataset(root, "Fen", "Fen dataset");
    ASSERT_EQ(recorder.messages.size(), 2);
    EXPECT_EQ(recorder.messages[1], NotInstalledMessage());
}

TEST_F(OpenDataset, BrokenAndEmptyProjectsAndNoDataset)
{
    TDatasetOpener opener(viewer, state, recorder.hooks());
    opener.aOpenExecute();
    ASSERT_EQ(recorder.messages.size(), 1);
    EXPECT_EQ(recorder.messages[0], NotInstalledWithInstallHintMessage()) << "no registry in the system folder";

    const QString empty = dir.filePath("Empty.ttkgp");
    writeFile(empty, "[TatukGIS]\r\nCS.EPSG=27700\r\n");
    EXPECT_FALSE(opener.OpenMapProject(empty));
    EXPECT_EQ(recorder.messages.last(), NotInstalledMessage());

    const QString broken = dir.filePath("Broken.ttkgp");
    writeFile(broken, "[TatukGIS Layer1]\r\nName=Features\r\nPath=missing.shp\r\n");
    EXPECT_FALSE(opener.OpenMapProject(broken));
    EXPECT_TRUE(recorder.messages.last().startsWith("The Delvescope is unable to open the GIS file " + broken));
    EXPECT_TRUE(recorder.messages.last().contains("missing.shp"));
}

TEST_F(OpenDataset, AMapWithoutExtentGetsOne)
{
    const QString project = dir.filePath("NoExtent.ttkgp");
    {
        sample::ShapeWriter shapes(dir.filePath("empty.shp"), sample::ShapeKind::Polygon, {{"Feature", QMetaType::Int}});
    }
    writeFile(project, "[TatukGIS Layer1]\r\nName=Features\r\nPath=empty.shp\r\n[TatukGIS Layer2]\r\nName=Other\r\nPath=empty.shp\r\n");
    TDatasetOpener opener(viewer, state, recorder.hooks());
    ASSERT_TRUE(opener.OpenMapProject(project)) << recorder.messages.join("\n").toStdString();
    EXPECT_EQ(viewer.map().layer(0)->extent(), (gis::GisExtent{100, 100, 500, 500}));
    const gis::GisExtent shown = viewer.map().visibleExtent();
    EXPECT_TRUE(shown.XMin < 100 && shown.XMax > 500);
}
