// The program's file dialogs, used as a user uses them: the dialog opens, a name is typed into
// it and Enter pressed; then where the next one opens.
#include "uikit/uFileDialogs.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

/// Runs `act` on the modal dialog as soon as it is shown.
void whenShown(std::function<void(QWidget *dialog)> act)
{
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act]() {
        QWidget *shown = QApplication::activeModalWidget();
        if (!shown || !shown->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(shown);
    });
    poll->start();
}

struct Answer {
    QString startedIn; ///< the folder the dialog showed first
    bool answered = false;
};

/// Runs a save dialog for `kind` through the program's helper, typing `typed` into it.
QString saveAs(const QString &kind, const QString &typed, Answer &answer, const QString &defaultSuffix = {})
{
    QFileDialog dialog(nullptr, QStringLiteral("Save"), QString(), QStringLiteral("Tables (*.csv *.CSV)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix(defaultSuffix);
    whenShown([&answer, typed](QWidget *modal) {
        auto *shown = qobject_cast<QFileDialog *>(modal);
        auto *name = shown ? shown->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name) {
            modal->close();
            return;
        }
        answer.startedIn = shown->directory().absolutePath();
        // The list of names the dialog proposes while one types opens as the folder is read,
        // which on a busy machine can be any time: it would take the click for itself.
        name->setCompleter(nullptr);
        QTest::keyClicks(name, typed);
        auto *buttons = shown->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QPushButton *save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
        if (save)
            QTest::mouseClick(save, Qt::LeftButton);
        else
            QTest::keyClick(name, Qt::Key_Return);
        answer.answered = true;
        // Whatever the dialog still waits for, it does not wait for ever.
        QTimer::singleShot(2000, shown, [shown]() {
            if (shown->isVisible())
                shown->close();
        });
    });
    return filedialogs::exec(dialog, kind);
}

} // namespace

TEST(FileDialogs, OpenInTheFolderLastUsedForTheKindElseInTheHomeFolder)
{
    testsupport::TempDir dir;
    QDir().mkpath(dir.filePath("tables"));
    QDir().mkpath(dir.filePath("gone"));
    EXPECT_EQ(filedialogs::lastFolder("TestTables"), QDir::homePath()) << "nothing used yet";

    Answer first;
    const QString saved = saveAs("TestTables", dir.filePath("tables/finds"), first, "CSV");
    ASSERT_TRUE(first.answered);
    EXPECT_EQ(first.startedIn, QDir::homePath()) << "never the program's working folder";
    EXPECT_EQ(saved, dir.filePath("tables/finds.csv")) << "the extension added is in lower case";

    Answer second;
    EXPECT_EQ(saveAs("TestTables", dir.filePath("tables/Samples.CSV"), second), dir.filePath("tables/Samples.csv"));
    ASSERT_TRUE(second.answered);
    EXPECT_EQ(second.startedIn, dir.filePath("tables")) << "where the last table was saved";
    EXPECT_EQ(filedialogs::lastFolder("TestCharts"), QDir::homePath()) << "each kind of file apart";

    // A folder that is gone is no place to start.
    filedialogs::rememberFolder("TestTables", dir.filePath("gone"));
    EXPECT_EQ(filedialogs::lastFolder("TestTables"), dir.filePath("gone"));
    QDir().rmdir(dir.filePath("gone"));
    EXPECT_EQ(filedialogs::lastFolder("TestTables"), QDir::homePath());

    // Cancel remembers nothing.
    QFileDialog cancelled(nullptr, QStringLiteral("Save"));
    cancelled.setOption(QFileDialog::DontUseNativeDialog);
    cancelled.setAcceptMode(QFileDialog::AcceptSave);
    whenShown([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_EQ(filedialogs::exec(cancelled, "TestTables"), QString());
    EXPECT_EQ(filedialogs::lastFolder("TestTables"), QDir::homePath());
}

TEST(FileDialogs, ASavedFileTakesItsExtensionInLowerCase)
{
    const struct {
        const char *chosen;
        const char *written;
    } cases[] = {{"/d/Plan.TIF", "/d/Plan.tif"}, {"/d/finds.csv", "/d/finds.csv"}, {"/D.X/Notes", "/D.X/Notes"},
                 {"/d/Site.v2.SHP", "/d/Site.v2.shp"}};
    for (const auto &c : cases)
        EXPECT_EQ(filedialogs::withLowerCaseExtension(c.chosen), c.written);
}
