// delvescope-cli grid: what the record browser exports, on the command line, byte for byte.
#include "RecordsFixture.h"

#include "records/ufrmDBbase.h"

#include "data/uRecordset.h"
#include "data/uRecordsetXml.h"

using recordstest::SampleSession;

namespace {

// Runs the built command line program with "grid" put before `args`, and hands back its exit code
// and both output streams.
testsupport::ProgramRun grid(const QStringList &args)
{
    return testsupport::runBuiltProgram("delvescope-cli", QStringList{"grid"} + args);
}

} // namespace

// Exports the finds once by command and once in this process, for CSV and for XML, and compares
// the bytes. The requests that must be refused follow.
TEST_F(SampleSession, CommandLineGridWritesWhatTheBrowserExports)
{
    testsupport::TempDir dir;
    const QString filter = QStringLiteral("(([Material]='Pottery'))");
    for (const char *name : {"finds.csv", "finds.xml"}) {
        SCOPED_TRACE(name);
        const QString cliFile = dir.filePath(QStringLiteral("cli-") + QString::fromLatin1(name));
        const testsupport::ProgramRun run = grid({session.projectFile(), "finds", "--filter", filter, "--sort", "Object Number:desc", "--out", cliFile});
        // Without a successful run there is no file to compare, so the test stops here.
        ASSERT_EQ(run.code, 0) << run.err.toStdString();

        // The browser with the same filter and sort.
        module.openAllFinds();
        data::Recordset &rows = module.ADOAllFinds.recordset();
        // The command's "Object Number:desc" has to mean the same as this recordset sort, or the
        // rows would come in another order and the bytes would differ.
        rows.setSort(QStringLiteral("[Object Number] DESC"));
        rows.setFilter(filter);
        // Two empty exports could match without proving anything, so the filter must leave some
        // rows.
        ASSERT_GT(rows.recordCount(), 0);
        TfrmDBBase browser;
        browser.setDataSource(module.ADOAllFinds);
        const QString windowFile = dir.filePath(QStringLiteral("window-") + QString::fromLatin1(name));
        // CSV goes through the browser's own export, while XML is saved straight from the filtered
        // and sorted recordset.
        if (QString::fromLatin1(name).endsWith(QLatin1String(".csv")))
            ASSERT_TRUE(browser.exportCsv(windowFile));
        else
            data::saveRecordsetAsAdoXml(rows, windowFile);
        EXPECT_EQ(testsupport::readFile(cliFile), testsupport::readFile(windowFile));
        EXPECT_EQ(run.out, QStringLiteral("%1 records written to %2\n").arg(rows.recordCount()).arg(cliFile));
        // The next pass calls openAllFinds again and sets its own sort and filter.
        module.ADOAllFinds.close();
    }
    const QByteArray csv = testsupport::readFile(dir.filePath(QStringLiteral("cli-finds.csv")));
    EXPECT_TRUE(csv.startsWith("SourceRecID,Sourcetable,Object Number,Deposit,Material,Specialism,Fabric Group,Fabric Type,"));

    // What the browser refuses, the command refuses.
    const QString txt = dir.filePath(QStringLiteral("finds.txt"));
    // The format follows from the file's extension. For .txt the command ends with code 2 and
    // leaves no file behind.
    const testsupport::ProgramRun refused = grid({session.projectFile(), "finds", "--out", txt});
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Unrecognized file extension: unable to carry out the requested export")));
    EXPECT_FALSE(QFile::exists(txt));
    // A memo column cannot be sorted on, so this well-formed request also ends with code 2.
    const testsupport::ProgramRun memo = grid({session.projectFile(), "finds", "--sort", "FindDescription", "--out", dir.filePath("m.csv")});
    EXPECT_EQ(memo.code, 2);
    EXPECT_TRUE(memo.err.contains(QStringLiteral("memo")));
    // A sort without a direction is accepted, and so is a grid without a filter.
    const testsupport::ProgramRun samples = grid({session.projectFile(), "samples", "--sort", "Sample Number", "--out", dir.filePath("s.csv")});
    EXPECT_EQ(samples.code, 0) << samples.err.toStdString();
    EXPECT_TRUE(testsupport::readFile(dir.filePath("s.csv")).startsWith("Sample Number,Parent Sample,Context Number,"));
}
