// Registering a dataset folder: the outcomes, the registry's lines kept and paired, and the
// Open Project dialog's "Add dataset folder..." button clicked as a user does.
#include "common/IniDocument.h"
#include "projects/uOpenProjectSequence.h"
#include "projects/uRegisterDataset.h"
#include "opening/ufrmOpenProject.h"
#include "support/TestSupport.h"

#include <QListView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

/// A dataset folder `name` under `parent` with the files given by their extensions.
QString makeFolder(const testsupport::TempDir &parent, const QString &name, const QStringList &extensions)
{
    // Files take the folder's name plus the extension, so "Site" with ".dat" gives Site/Site.dat.
    const QString folder = parent.filePath(name);
    // Made explicitly because an empty list of extensions writes no file, and the case of an empty
    // folder still needs the folder to exist.
    QDir().mkpath(folder);
    for (const QString &extension : extensions)
        EXPECT_TRUE(testsupport::writeFile(folder + "/" + name + extension, "x"));
    return folder;
}

} // namespace

TEST(RegisterDataset, OutcomesByTheFilesTheFolderHolds)
{
    struct Case {
        QStringList files;
        TRegisterResult::Outcome outcome;
        // A piece of text the message has to contain. Without a tree file the message speaks of
        // the general NAME.dat; with Site.dat present it can name the missing Site.ini.
        const char *told;
    };
    const Case cases[] = {
        {{".dat", ".ini"}, TRegisterResult::Registered, "is registered"},
        {{".dat", ".ttkgp"}, TRegisterResult::Registered, "is registered"}, // left open by an earlier run
        {{".ini"}, TRegisterResult::NoTreeFile, "NAME.dat"},
        {{}, TRegisterResult::NoTreeFile, "NAME.dat"},
        {{".dat"}, TRegisterResult::NoProjectFile, "Site.ini"},
    };
    for (const Case &c : cases) {
        // A fresh folder for each case, since a registry left by an earlier, successful case would
        // spoil the existence check below.
        testsupport::TempDir dir;
        const QString folder = makeFolder(dir, "Site", c.files);
        const QString registry = dir.filePath("user/plotwright.ini");
        const TRegisterResult result = RegisterDatasetFolder(folder, registry);
        EXPECT_EQ(result.outcome, c.outcome) << c.files.join(",").toStdString();
        EXPECT_TRUE(result.message.contains(c.told)) << result.message.toStdString();
        // The registry file exists exactly when the outcome is Registered, so a refused folder
        // must not leave even an empty registry behind.
        EXPECT_EQ(QFileInfo::exists(registry), c.outcome == TRegisterResult::Registered);
    }
    testsupport::TempDir dir;
    // A folder that does not exist is reported like one that holds no tree file; there is no
    // outcome of its own for it.
    EXPECT_EQ(RegisterDatasetFolder(dir.filePath("nowhere"), dir.filePath("r.ini")).outcome, TRegisterResult::NoTreeFile);
}

// Projects and Details lines are paired by position, not by key, so adding a dataset must keep
// both sections in step. The registry starts with two Projects lines and one Details line and has
// to end with three of each.
TEST(RegisterDataset, KeepsOtherLinesPairsDetailsAndReplacesARepeat)
{
    testsupport::TempDir dir;
    const QString registry = dir.filePath("plotwright.ini");
    // Another dataset with its description; one Projects line without a Details line.
    ASSERT_TRUE(testsupport::writeFile(registry, "; publisher's comment\r\n[Projects]\r\nOld=C:\\Data\\Old\\\r\n"
                                                 "Bare=/data/bare/\r\n[Details]\r\nOld=The old dig\r\n"));
    const QString folder = makeFolder(dir, "Site", {".dat", ".ini"});
    // Registered twice with different descriptions: the second call has to replace the Site line
    // made by the first, not add a fourth one.
    ASSERT_EQ(RegisterDatasetFolder(folder, registry, "My site").outcome, TRegisterResult::Registered);
    ASSERT_EQ(RegisterDatasetFolder(folder, registry, "My site, again").outcome, TRegisterResult::Registered);

    const QByteArray bytes = testsupport::readFile(registry);
    // Compared as bytes, because reading through IniDocument would not show a lost comment,
    // changed line ends or an altered final backslash in the Old line.
    EXPECT_TRUE(bytes.startsWith("; publisher's comment\r\n[Projects]\r\nOld=C:\\Data\\Old\\\r\n")) << bytes.toStdString();
    const IniDocument ini(bytes);
    const auto projects = ini.entries("Projects");
    const auto details = ini.entries("Details");
    ASSERT_EQ(projects.size(), 3u);
    // Old, Bare and Site make three Projects lines. Bare had no Details line, so an empty one must
    // be put in at position 1; without it the description of Site would land there and be shown
    // for Bare.
    ASSERT_EQ(details.size(), 3u);
    EXPECT_EQ(projects[2].key, "Site");
    // The folder was passed without a final separator; the registry holds the absolute path with
    // one added.
    EXPECT_EQ(projects[2].value, QFileInfo(folder).absoluteFilePath() + "/");
    EXPECT_EQ(details[1].value, ""); // the bare line keeps its (empty) description
    EXPECT_EQ(details[2].value, "My site, again");
    // Another folder of the same name replaces the line, and says so.
    testsupport::TempDir elsewhere;
    const QString moved = makeFolder(elsewhere, "Site", {".dat", ".ini"});
    const TRegisterResult again = RegisterDatasetFolder(moved, registry);
    EXPECT_EQ(again.outcome, TRegisterResult::Registered);
    // The message names the folder that was replaced, not the new one, and writes it with the
    // platform's own separators.
    EXPECT_TRUE(again.message.contains("replaces the dataset of that name registered in " +
                                       QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath() + "/")))
        << again.message.toStdString();
    // Still Old, Bare and Site: a name is registered once, whichever folder it points to.
    EXPECT_EQ(IniDocument(testsupport::readFile(registry)).entries("Projects").size(), 3u);
    // No temporary file is left beside the registry.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"plotwright.ini"});
}

TEST(RegisterDataset, AddDatasetFolderButtonListsAndChoosesTheDataset)
{
    testsupport::TempDir dir;
    const QString registry = dir.filePath("user/plotwright.ini");
    const QString good = makeFolder(dir, "Fen", {".dat", ".ini"});
    const QString bad = makeFolder(dir, "Broken", {".dat"});

    // The dialog starts with one dataset and shows two rows for it, so the row counts below go up
    // in steps of two: 2 before the new dataset and 4 after it.
    TOpenProjectDialog dialog(nullptr, {"Alpha"}, {"First"});
    QString chosen;
    QStringList errors;
    // The chooser stands in for the folder dialog and reads `chosen` by reference, so each step
    // sets the variable and then clicks. An empty string counts as a cancelled choice.
    dialog.setFolderChooser([&chosen]() { return chosen; });
    // Only errors are collected, so the message of a successful registration does not change the
    // count checked after it.
    dialog.setMessageHandler([&errors](const QString &text, bool isError) {
        if (isError)
            errors << text;
    });
    // Points the dialog at a registry in the test's folder; it has to be set before the first
    // click that registers something.
    dialog.setRegistryFile(registry);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QPushButton *add = dialog.AddFolderButton();
    EXPECT_EQ(add->text(), "Add dataset folder...");

    // Cancelled choice: nothing happens.
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(dialog.List()->model()->rowCount(), 2);

    // A folder without its project file: refused with the reason; the list stays.
    chosen = bad;
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains("Broken.ini")) << errors.first().toStdString();
    EXPECT_EQ(dialog.List()->model()->rowCount(), 2);
    // Neither the cancelled choice nor the refused folder may have created the registry.
    EXPECT_FALSE(QFileInfo::exists(registry));
    EXPECT_FALSE(dialog.OpenButton()->isEnabled());

    // A dataset's folder: registered, listed, chosen, ready to open.
    chosen = good;
    QTest::mouseClick(add, Qt::LeftButton, {}, add->rect().center());
    // Still the one error from the refused folder, so the good folder raised none.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(dialog.List()->model()->rowCount(), 4);
    EXPECT_EQ(dialog.SelectedProject(), "Fen");
    EXPECT_TRUE(dialog.OpenButton()->isEnabled());
    // Rows 0 and 1 belong to Alpha, so the name of the new dataset is at row 2.
    EXPECT_EQ(dialog.List()->model()->index(2, 0).data().toString(), "Fen");
    const auto ini = IniDocument::load(registry);
    ASSERT_TRUE(ini);
    EXPECT_EQ(ini->value("Projects", "Fen"), QFileInfo(good).absoluteFilePath() + "/");

    // Open confirms it.
    QTest::mouseClick(dialog.OpenButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
