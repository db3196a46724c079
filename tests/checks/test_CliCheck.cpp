// delvescope-cli check: its exit status, its report formats, and that it changes no file of
// the dataset it reads.
#include "CheckFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace checktest;

namespace {

// Trims the whole text first, since the closing line break would otherwise make the last line
// empty: "a\nb\n" gives "b". The second trim takes off the carriage return of Windows line ends.
// Empty text gives an empty string.
QString lastLine(const QString &text)
{
    const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

} // namespace

// Status 0 means no problems, 1 means problems were found and 2 means the dataset could not be
// read. The program runs as a process of its own, so this is what a calling script sees.
TEST(CliCheck, ExitStatusAndSummarySayWhatWasFound)
{
    struct Case {
        const char *what;
        std::function<void(DatasetCopy &)> change;
        int code;
        QString summary; ///< the last line of the output; empty: not looked at
    };
    // The cases with one and with two faults also hold the wording to singular and plural. Where
    // the database cannot be read the summary is left empty, and the error output is looked at
    // instead.
    const Case cases[] = {
        {"as made", [](DatasetCopy &) {}, 0, "No problems found in WendlowFen."},
        {"a photograph gone", [](DatasetCopy &d) { d.remove("Photos/1000.jpg"); }, 1, "1 problem of 1 kind found in WendlowFen."},
        {"two kinds", [](DatasetCopy &d) {
             d.remove("Photos/1000.jpg");
             d.remove("spatialdata/Palaeochannels.shp");
         }, 1, "2 problems of 2 kinds found in WendlowFen."},
        {"no database", [](DatasetCopy &d) { d.remove("AttributeData/WendlowFen.mdb"); }, 2, {}},
        {"a database that is no database", [](DatasetCopy &d) { d.overwrite("AttributeData/WendlowFen.mdb", QByteArray(4096, 'x')); }, 2, {}},
    };
    for (const Case &c : cases) {
        // A new copy for each case, so that faults do not add up from one to the next.
        DatasetCopy d;
        c.change(d);
        const auto run = testsupport::runBuiltProgram("delvescope-cli", {"check", d.projectFile()});
        EXPECT_EQ(run.code, c.code) << c.what << "\n" << run.err.toStdString();
        if (!c.summary.isEmpty()) {
            EXPECT_EQ(lastLine(run.out), c.summary) << c.what;
        }
        if (c.code == 2) {
            EXPECT_TRUE(run.err.contains("cannot be read")) << c.what << ": " << run.err.toStdString();
        }
    }
}

// Runs the same check on one dataset with a single fault, changing only the output options, then
// goes through the requests that have to be refused.
TEST(CliCheck, WritesEachFormat)
{
    DatasetCopy d;
    d.remove("Photos/1000.jpg");
    testsupport::TempDir out;
    struct Case {
        QStringList args;
        QString file;      ///< written; empty: the standard output
        QString starts;    ///< how the report begins
        QString contains;
    };
    // Without options the report is plain text on standard output. With --out the file's ending
    // picks the format; --format names it outright, as the r.txt case shows, whose ending does not
    // ask for HTML.
    const Case cases[] = {
        {{}, {}, "Photographs without a file [photograph-file-missing]: 1", "  Photograph 1000: Photos/1000.jpg is missing"},
        {{"--format", "csv"}, {}, "Kind,Record,Problem", "photograph-file-missing,Photograph 1000,Photos/1000.jpg is missing"},
        {{"--out", out.filePath("r.csv")}, out.filePath("r.csv"), "Kind,Record,Problem", "Photograph 1000"},
        {{"--out", out.filePath("r.html")}, out.filePath("r.html"), "<!DOCTYPE html>", "<h2 id=\"photograph-file-missing\">Photographs without a file (1)</h2>"},
        {{"--format", "html", "--out", out.filePath("r.txt")}, out.filePath("r.txt"), "<!DOCTYPE html>", "<td>Photograph 1000</td>"},
    };
    for (const Case &c : cases) {
        const auto run = testsupport::runBuiltProgram("delvescope-cli", QStringList{"check", d.projectFile()} + c.args);
        // Status 1 comes from the missing photograph; writing the report to a file does not turn
        // it into 0.
        EXPECT_EQ(run.code, 1) << c.args.join(' ').toStdString() << run.err.toStdString();
        const QString report = c.file.isEmpty() ? run.out : QString::fromUtf8(testsupport::readFile(c.file));
        EXPECT_TRUE(report.startsWith(c.starts)) << report.left(200).toStdString();
        EXPECT_TRUE(report.contains(c.contains)) << report.toStdString();
        // When the report goes to a file, standard output still ends with the summary.
        if (!c.file.isEmpty()) {
            EXPECT_EQ(lastLine(run.out), "1 problem of 1 kind found in WendlowFen.");
        }
    }
    // Never into the dataset: not over its files, not beside them, in any letter case.
    for (const QString &inside : {d.file("WendlowFen.dat"), d.file("report.csv"), d.root().toUpper() + "x.html"}) {
        // Compares contents before and after, so a refusal that came only after the file had been
        // emptied or partly written would show.
        const QByteArray before = testsupport::readFile(inside);
        const auto refused = testsupport::runBuiltProgram("delvescope-cli", {"check", d.projectFile(), "--out", inside});
        // A refused target gives 2, although the dataset also has a problem that would give 1.
        EXPECT_EQ(refused.code, 2) << inside.toStdString();
        EXPECT_TRUE(refused.err.contains("not written into the dataset's folder")) << refused.err.toStdString();
        EXPECT_EQ(testsupport::readFile(inside), before) << inside.toStdString();
    }
    // The loop compares contents only; that no new file has appeared is asked here.
    EXPECT_FALSE(QFile::exists(d.file("report.csv")));
    // The argument has to be the project file; its folder is not accepted in its place.
    const auto folder = testsupport::runBuiltProgram("delvescope-cli", {"check", d.root()});
    EXPECT_EQ(folder.code, 2);
    EXPECT_TRUE(folder.err.contains("is no project file")) << folder.err.toStdString();
    const auto wrong = testsupport::runBuiltProgram("delvescope-cli", {"check", d.projectFile(), "--format", "pdf"});
    EXPECT_EQ(wrong.code, 2);
    const auto unwritable = testsupport::runBuiltProgram("delvescope-cli", {"check", d.projectFile(), "--out", out.filePath("no/such/folder/r.csv")});
    EXPECT_EQ(unwritable.code, 2);
    EXPECT_TRUE(unwritable.err.contains("cannot be written")) << unwritable.err.toStdString();
}

TEST(CliCheck, NoFileOfTheDatasetChanges)
{
    DatasetCopy d;
    // Faults of the kinds whose checks read the most: a damaged picture, a damaged layer, a missing table row.
    d.overwrite("Photos/1001.jpg", "broken");
    d.overwrite("spatialdata/Elevation.asc", "broken");
    // Takes the first drawing by name. The sample must have at least one, as first() may not be
    // called on an empty list.
    d.remove("Sections/" + QDir(d.file("Sections")).entryList({"*.jpg"}).first());
    // Taken after the faults are in, so that only changes made by the program count.
    const auto before = checksums(d.root());
    // Two empty results would be equal too and would prove nothing.
    ASSERT_FALSE(before.isEmpty());
    const auto run = testsupport::runBuiltProgram("delvescope-cli", {"check", d.projectFile()});
    // Status 1 shows that the check ran to its end and found the faults; a run that gave up early
    // would change no file either.
    EXPECT_EQ(run.code, 1) << run.err.toStdString();
    EXPECT_EQ(checksums(d.root()), before);
}
