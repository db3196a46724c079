#include "app/uCrashReporter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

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

TEST(CrashReporter, TellsTheUserWhereTheReportIs)
{
    testsupport::TempDir dir;
    crashreport::install(dir.path());
    // The message box is answered as soon as it shows.
    QTimer::singleShot(0, []() {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w))
                box->accept();
        }
    });
    crashreport::reportUnexpected("boom");
    EXPECT_EQ(QDir(dir.path()).entryList({"error-*.txt"}).size(), 1);
}
