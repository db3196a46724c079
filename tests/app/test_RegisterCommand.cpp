// `delvescope --register FOLDER`: the program's three outcomes, run as a user runs it.
#include "support/TestSupport.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct RunResult {
    int exitCode;
    QString output;
};

RunResult runRegister(const QString &dataHome, const QString &folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", dataHome);
    // No display is needed to register.
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("DISPLAY");
    const testsupport::ProgramRun run = testsupport::runBuiltProgram("delvescope", {"--register", folder}, environment);
    return {run.code, run.out + run.err};
}

} // namespace

TEST(RegisterCommand, RegistersAValidFolderAndRefusesIncompleteOnes)
{
    testsupport::TempDir home;
    const QString registry = home.filePath("QuarnbyArchaeology/plotwright.ini");
    testsupport::TempDir datasets;

    // No NAME.dat: refused, nothing written.
    ASSERT_TRUE(testsupport::writeFile(datasets.filePath("Empty/readme.txt"), "x"));
    RunResult run = runRegister(home.path(), datasets.filePath("Empty"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("NAME.dat")) << run.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(registry));

    // NAME.dat without its project file: refused, nothing written.
    ASSERT_TRUE(testsupport::writeFile(datasets.filePath("Half/Half.dat"), "tree"));
    run = runRegister(home.path(), datasets.filePath("Half"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains("Half.ini")) << run.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(registry));

    // Both files: registered in the per-user registry, the folder ending in a delimiter.
    ASSERT_TRUE(testsupport::writeFile(datasets.filePath("Whole/Whole.dat"), "tree"));
    ASSERT_TRUE(testsupport::writeFile(datasets.filePath("Whole/Whole.ini"), "[TatukGIS]\r\n"));
    run = runRegister(home.path(), datasets.filePath("Whole"));
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("Whole")) << run.output.toStdString();
    const QString text = QString::fromUtf8(testsupport::readFile(registry));
    EXPECT_TRUE(text.contains("Whole=" + QFileInfo(datasets.filePath("Whole")).absoluteFilePath() + "/")) << text.toStdString();
}
