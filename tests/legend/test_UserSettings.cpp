// The user's landscape colours of a dataset: changed in the landscape filter, stored when the
// dataset closes, given back when it opens again; the older file taken over; what else the
// file holds kept.
#include "legend/LegendHost.h"
#include "legend/uLegendFilterLandscapes.h"
#include "legend/uUserSettings.h"
#include "sampledata/LegendTreeWriter.h"
#include "sampledata/ShapeWriter.h"
#include "sampledata/mdb/MdbWriter.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using legendtest::LegendHost;
using testsupport::TempDir;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The value serves both as caption and as category value, so the tests can use one name to find
// the node in the tree and the row in the filter.
sample::TreeNode landscape(const QString &value, const QString &colour)
{
    sample::TreeNode node;
    node.record = {value, "", "", colour, "LANDSCAPE", value, ""};
    return node;
}

/// A dataset NAME in `parent`: "Features", a database, and a tree whose "Landscapes" lists
/// Fen (aqua), Carr (no colour) and Moor (red).
void makeDataset(const QString &parent, const QString &name)
{
    const QString root = parent + "/" + name + "/";
    QDir().mkpath(root + "mapping");
    QDir().mkpath(root + "AttributeData");
    mdbwriter::Database db;
    db.tables.push_back(mdbwriter::Table::fromRows("Features", {{"Feature", mdbwriter::ColumnType::Long, 0}}, {{std::int64_t(1)}}));
    QString error;
    ASSERT_TRUE(mdbwriter::writeDatabase(db, root + "AttributeData/" + name + ".mdb", &error)) << error.toStdString();
    {
        // The writer lives in its own block so that it is destroyed, and done with its files,
        // before the rest of the dataset is written.
        sample::ShapeWriter shapes(root + "mapping/Features.shp", sample::ShapeKind::Polygon, {{"LANDSCAPE", QMetaType::QString}});
        shapes.addPolygon(QPolygonF({{0, 0}, {10, 0}, {10, 10}, {0, 0}}), {QStringLiteral("Fen")});
    }
    writeFile(root + name + ".ini", "[TatukGIS]\r\nCS.EPSG=27700\r\n[TatukGIS Layer1]\r\nName=Features\r\nPath=mapping\\Features.shp\r\n");
    sample::TreeNode top;
    top.record.caption = "Landscapes";
    top.children = {landscape("Fen", "clAqua"), landscape("Carr", ""), landscape("Moor", "clRed")};
    ASSERT_TRUE(sample::writeLegendTree(root + name + ".dat", {top}, &error)) << error.toStdString();
}

class UserColours : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(settings);
        makeDataset(dir.path(), "Fen");
        makeDataset(dir.path(), "Moor");
    }
    // The dataset's name doubles as the name of its folder below the settings folder, which is
    // where settingsFile() looks.
    bool open(const QString &name) { return host.session.open(dir.path() + "/" + name, name, name); }
    /// The colour text the open tree gives `value`.
    QString colourOf(const QString &value)
    {
        // The search keeps the first non-empty colour text among the nodes with this value. An
        // empty result therefore means either that no node has the value or that none of them has
        // a colour text.
        QString found;
        TLegendTree::Walk(host.session.categoryTree().Root(), [&](const TLegendNode &node) {
            if (node.Record && node.Record->CategoryValue == value)
                found = node.Record->ColorText;
            return found.isEmpty();
        });
        return found;
    }
    QString settingsFile(const QString &name, const char *file = TUserSettings::kSettingsFileName)
    {
        return settings + "/" + name + "/" + file;
    }
    /// Opens the landscape filter on the open dataset and runs `act` in it before OK.
    void inLandscapeFilter(const std::function<void(TLegendFilterLandscapes &, QTreeWidget &)> &act)
    {
        host.session.setCurrentLayer("Features");
        bool seen = false;
        // The handler must be in place before the action is triggered, because the filter runs as
        // a modal dialog and the trigger returns only when it is closed. The flag shows that a
        // dialog did open, since the checks inside the handler prove nothing if it is not called.
        legendtest::whenModal([&](QWidget &modal) {
            auto *filter = qobject_cast<TLegendFilterLandscapes *>(&modal);
            ASSERT_NE(filter, nullptr);
            seen = true;
            act(*filter, *filter->tree());
            QTest::mouseClick(filter->okButton(), Qt::LeftButton);
            // If OK did not close the dialog, it is rejected here; otherwise its modal loop would
            // go on and the test would hang.
            if (filter->isVisible())
                filter->reject();
        });
        host.actions.aLegendFilter->trigger();
        EXPECT_TRUE(seen);
    }
    static QModelIndex rowOf(QTreeWidget &tree, const QString &key, int column)
    {
        // Without the recursive flag findItems looks at top-level rows only, which is what
        // indexOfTopLevelItem needs. A key that is not listed gives an invalid index.
        const QList<QTreeWidgetItem *> items = tree.findItems(key, Qt::MatchExactly, TLegendFilterLandscapes::kCategoryColumn);
        return items.isEmpty() ? QModelIndex() : tree.model()->index(tree.indexOfTopLevelItem(items.first()), column);
    }

    // The order of these members matters: the settings path is built from the folder, and the host
    // from the path. Destruction runs the other way, so the host is gone before the folder is
    // removed.
    TempDir dir;
    QString settings = dir.filePath("settings");
    LegendHost host{settings};
};

TEST_F(UserColours, AColourChangedInTheFilterSurvivesOpeningAnotherDatasetAndComingBack)
{
    ASSERT_TRUE(open("Fen"));
    host.colourAnswer = QColor(0, 0, 255);
    inLandscapeFilter([&](TLegendFilterLandscapes &filter, QTreeWidget &tree) {
        legendtest::clickCell(tree, rowOf(tree, "Moor", TLegendFilterLandscapes::kCategoryColumn));
        EXPECT_TRUE(filter.changeColoursAction()->isEnabled());
        const QModelIndex swatch = rowOf(tree, "Moor", TLegendFilterLandscapes::kColourColumn);
        // A real double click: a click, then the second press as a double click.
        legendtest::clickCell(tree, swatch);
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(swatch).center());
        EXPECT_TRUE(filter.defaultColoursButton()->isEnabled()) << "the colour differs from the dataset's now";
    });
    // Exactly one entry means that the dialog opened once, on the double click; the single clicks
    // before it did not open it.
    ASSERT_EQ(host.colourInitials, QList<QColor>{QColor(255, 0, 0)}) << "the dialog starts at the row's colour";
    EXPECT_EQ(colourOf("Moor"), "clBlue");

    // Opening the second dataset closes the first, and that is when its colours are stored. The
    // file can therefore be read below without an explicit close.
    ASSERT_TRUE(open("Moor"));
    EXPECT_EQ(colourOf("Moor"), "clRed") << "the other dataset has colours of its own";
    EXPECT_TRUE(readFile(settingsFile("Fen")).contains("Moor=clBlue"));
    EXPECT_EQ(QDir(settings + "/Fen").entryList(QDir::Files), QStringList{"UserSettings.ini"}) << "no temporary file left";

    ASSERT_TRUE(open("Fen"));
    EXPECT_EQ(colourOf("Moor"), "clBlue");
    EXPECT_EQ(colourOf("Fen"), "clAqua");

    // "Default Colours" gives the row the colour the dataset came with.
    inLandscapeFilter([&](TLegendFilterLandscapes &filter, QTreeWidget &tree) {
        legendtest::clickCell(tree, rowOf(tree, "Fen", TLegendFilterLandscapes::kCategoryColumn));
        EXPECT_FALSE(filter.defaultColoursButton()->isEnabled()) << "Fen has its own colour";
        legendtest::clickCell(tree, rowOf(tree, "Moor", TLegendFilterLandscapes::kCategoryColumn));
        ASSERT_TRUE(filter.defaultColoursButton()->isEnabled());
        QTest::mouseClick(filter.defaultColoursButton(), Qt::LeftButton);
        EXPECT_FALSE(filter.defaultColoursButton()->isEnabled());
    });
    EXPECT_EQ(colourOf("Moor"), "clRed");
    // The default colour is written out on closing like any other, so the earlier clBlue line does
    // not come back at the next opening.
    host.session.close();
    EXPECT_TRUE(readFile(settingsFile("Fen")).contains("Moor=clRed"));
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join("\n").toStdString();
}

TEST_F(UserColours, TheOlderFileIsTakenOverOnceAndDeleted)
{
    // The older format has no section header. Of its four lines one is usable, one names a
    // landscape the tree lacks, one has an empty colour and one is no key and value at all.
    writeFile(settingsFile("Fen", TUserSettings::kOldSettingsFileName), "Fen=clLime\r\nGone=clRed\r\nMoor=\r\nno equals sign\r\n");
    ASSERT_TRUE(open("Fen"));
    EXPECT_EQ(colourOf("Fen"), "clLime");
    // The empty entry still counts: it replaces the dataset's clRed with $1FFFFFFF instead of
    // leaving the red in place.
    EXPECT_EQ(colourOf("Moor"), "$1FFFFFFF") << "an empty colour is no colour";
    EXPECT_FALSE(QFileInfo::exists(settingsFile("Fen", TUserSettings::kOldSettingsFileName)));
    // The dataset is still open here, so the new file is written while the old one is taken over,
    // not at closing. It lists the tree's three landscapes, including Carr, which the old file did
    // not mention.
    const QByteArray stored = readFile(settingsFile("Fen"));
    EXPECT_TRUE(stored.startsWith("[LandscapeColors]\r\n")) << stored.toStdString();
    for (const char *line : {"Fen=clLime\r\n", "Carr=$1FFFFFFF\r\n", "Moor=$1FFFFFFF\r\n"})
        EXPECT_TRUE(stored.contains(line)) << line;
    EXPECT_FALSE(stored.contains("Gone")) << "a landscape the tree does not have";
}

TEST_F(UserColours, AForeignOrDamagedFileIsReadAsFarAsItGoesAndKeepsWhatItHeld)
{
    // Moor appears twice in different letter case with different colours, and foreign sections, a
    // comment and raw bytes surround the entries. The space after \xff ends the escape; without it
    // the b of "binary" would be read as another hex digit.
    const QByteArray held = "; kept by hand\r\n[Window]\r\nLeft=10\r\n[LandscapeColors]\r\nGone=clRed\r\nFen=not a colour\r\n"
                            "Moor=$00123456\r\nno equals sign\r\n\x01\x02\xff binary\r\nmoor=$00654321\r\n";
    writeFile(settingsFile("Fen"), held);
    ASSERT_TRUE(open("Fen"));
    EXPECT_EQ(colourOf("Fen"), "clAqua") << "a value that is no colour is passed over";
    EXPECT_EQ(colourOf("Moor"), "$00654321") << "the last line of a key wins";
    host.session.close();

    const QByteArray stored = readFile(settingsFile("Fen"));
    // Lines the program does not understand stay byte for byte, and so does "Gone", which the
    // take-over of an older file drops. The unusable Fen line is replaced by the colour in use,
    // and a line for Carr is added.
    for (const char *line : {"; kept by hand\r\n", "[Window]\r\nLeft=10\r\n", "Gone=clRed\r\n", "no equals sign\r\n",
                             "\x01\x02\xff binary\r\n", "Fen=clAqua\r\n", "Carr=$1FFFFFFF\r\n"})
        EXPECT_TRUE(stored.contains(line)) << line;
    // Keys match in any letter case. The last line gave $00654321, so the first line, which held
    // $00123456, is rewritten to the same colour and both readings of the file agree.
    EXPECT_TRUE(stored.contains("Moor=$00654321\r\n") && stored.contains("moor=$00654321\r\n"))
        << "every line of a key says the same: " << stored.toStdString();
    EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join("\n").toStdString();
}

TEST(UserColoursFolder, ASettingsFolderThatCannotBeMadeFailsOnlyTheSaving)
{
    TempDir dir;
    makeDataset(dir.path(), "Fen");
    // A plain file stands where the settings folder should be, so no folder for the dataset can be
    // made below it.
    const QString notAFolder = dir.filePath("plain-file");
    writeFile(notAFolder, "x");
    LegendHost host(notAFolder);
    ASSERT_TRUE(host.session.open(dir.path() + "/Fen", "Fen", "Fen"));
    EXPECT_TRUE(host.messages.isEmpty()) << "reading finds nothing and says nothing";
    host.session.close();
    // One message in all: the failure is reported when the dataset closes, with the path in the
    // platform's own separators, and the blocking file keeps its contents.
    EXPECT_EQ(host.messages, QStringList{"Unable to write to " + QDir::toNativeSeparators(notAFolder + "/Fen/UserSettings.ini")});
    EXPECT_EQ(readFile(notAFolder), "x");
}

} // namespace
