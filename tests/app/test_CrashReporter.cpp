/*
 * Exercises the crash reporter directly and through real fatal signals. Each reporter test first
 * installs it on a temporary folder, which is where the reports then appear, and reads the result
 * back from there. The signal tests crash in the child process of a death test, and the parent
 * examines the files the child left behind. The last test checks the application's name and
 * display name.
 */
#include "app/uCrashReporter.h"
#include "projects/ProjectFileRename.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

// Functions a report must name. They are kept out of line, and each does something after its
// call so that the call is not turned into a jump that leaves no frame of its own.
namespace crashtest {

[[gnu::noinline]] QString writeFromKnownFunction(const QString &what)
{
    QString path = crashreport::writeReport(what);
    asm volatile("" ::: "memory");
    return path;
}

[[gnu::noinline]] void crashInKnownFunction(int signal)
{
    std::raise(signal);
    asm volatile("" ::: "memory");
}

} // namespace crashtest

TEST(CrashReporter, WritesAReportWithTheErrorAndAStack)
{
    testsupport::TempDir dir;
    crashreport::install(dir.path());
    const QString path = crashreport::writeReport("The thing that went wrong");
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.startsWith(dir.path()));
    const QString text = QString::fromUtf8(testsupport::readFile(path));
    EXPECT_TRUE(text.contains("The thing that went wrong"));
    EXPECT_TRUE(text.contains("Stack:"));
}

TEST(CrashReporter, AReportNamesTheFunctionsOnTheStackDemangled)
{
    testsupport::TempDir dir;
    crashreport::install(dir.path());
    const QString path = crashtest::writeFromKnownFunction("An error");
    const QString text = QString::fromUtf8(testsupport::readFile(path));
    EXPECT_TRUE(text.contains("crashtest::writeFromKnownFunction(QString const&)")) << text.toStdString();
    // "_ZN9crashtest" is how the mangled name of anything in this namespace begins: _ZN opens a
    // nested name and 9 is the length of "crashtest".
    EXPECT_FALSE(text.contains("_ZN9crashtest")) << "names are demangled";
}

TEST(CrashReporter, AFatalSignalLeavesAReportNamingTheFunction)
{
    testsupport::TempDir dir;
    const QString report = dir.filePath("crash-report.txt");
    for (int signal : {SIGSEGV, SIGABRT}) {
        // Both signals write to the same file name, so the SIGSEGV report has to go before the
        // SIGABRT round; otherwise a leftover could hide that none was written.
        QFile::remove(report);
        // The block runs in a child process, so the signal does not end the test program. The
        // parent checks which signal killed the child and matches the last argument against its
        // error output.
        EXPECT_EXIT(
            {
                crashreport::install(dir.path());
                crashtest::crashInKnownFunction(signal);
            },
            ::testing::KilledBySignal(signal), "A report was written to");
        const QString text = QString::fromUtf8(testsupport::readFile(report));
        EXPECT_TRUE(text.contains(signal == SIGSEGV ? "SIGSEGV" : "SIGABRT")) << text.toStdString();
        EXPECT_TRUE(text.contains("crashtest::crashInKnownFunction(int)")) << text.toStdString();
    }
}

TEST(CrashReporter, ACrashGivesTheOpenProjectFileItsNameBack)
{
    testsupport::TempDir dir;
    const QString open = dir.filePath("Site.ttkgp");
    ASSERT_TRUE(testsupport::writeFile(open, "[TatukGIS]\r\n"));
    // A signal ends the child without running destructors, so held cannot undo its rename on the
    // way out. The function registered as last words has to do it, and Site.ttkgp must be Site.ini
    // again when the parent looks.
    EXPECT_EXIT(
        {
            crashreport::install(dir.path());
            crashreport::setLastWords(&ProjectFileRename::renameBackAfterCrash);
            ProjectFileRename held(open);
            crashtest::crashInKnownFunction(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Site.ini")));
    EXPECT_FALSE(QFileInfo::exists(open));
}

TEST(CrashReporter, TellsTheUserWhereTheReportIs)
{
    testsupport::TempDir dir;
    crashreport::install(dir.path());
    // The message box is answered as soon as it shows.
    QTimer::singleShot(0, []() {
        // This runs inside the message box's own event loop, because it is queued before
        // reportUnexpected, which waits there for an answer.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w))
                box->accept();
        }
    });
    crashreport::reportUnexpected("boom");
    // An unexpected error gets a file named error-*.txt, apart from the crash-report.txt that a
    // signal leaves.
    EXPECT_EQ(QDir(dir.path()).entryList({"error-*.txt"}).size(), 1);
}

TEST(Application, NamesItselfWithoutAddingItsNameToCaptions)
{
    // The name is global to the process, so it is kept here and put back at the end for the tests
    // that follow.
    const QString before = QCoreApplication::applicationName();
    TDelvescopeApplication::setIdentity();
    EXPECT_EQ(QCoreApplication::applicationName(), "Delvescope");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Delvescope") << "the name stands in as the display name";
    // Qt adds a display name that was set to every window's caption on X11; one that merely
    // follows the name was not set.
    QCoreApplication::setApplicationName("Renamed");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Renamed") << "no display name is set";
    QCoreApplication::setApplicationName(before);
}
