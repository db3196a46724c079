// delvescope-cli grid: what the record browser exports, on the command line, byte for byte.
#include "RecordsFixture.h"

#include "records/uBrowserRows.h"
#include "records/ufrmDBbase.h"

#include "data/uRecordset.h"
#include "data/uRecordsetXml.h"

using recordstest::SampleSession;

namespace {

// Arguments go to the built program as a list, so filters with spaces, quotes and brackets need no
// shell quoting.
testsupport::ProgramRun grid(const QStringList &args)
{
    return testsupport::runBuiltProgram("delvescope-cli", QStringList{"grid"} + args);
}

} // namespace

// Runs the same export twice, once by the command and once by the browser window, and compares the
// files byte for byte. The session's own project file is what the command opens, so both read the
// same dataset.
TEST_F(SampleSession, CommandLineGridWritesWhatTheBrowserExports)
{
    testsupport::TempDir dir;
    const QString filter = QStringLiteral("(([Material]='Pottery'))");
    for (const char *name : {"finds.csv", "finds.xml"}) {
        SCOPED_TRACE(name);
        const QString cliFile = dir.filePath(QStringLiteral("cli-") + QString::fromLatin1(name));
        const testsupport::ProgramRun run = grid({session.projectFile(), "finds", "--filter", filter, "--sort", "Object Number:desc", "--out", cliFile});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();

        // The browser with the same filter and sort.
        module.openAllFinds();
        data::Recordset &rows = module.ADOAllFinds.recordset();
        // The same order as the command's "Object Number:desc", written in the recordset's own
        // form.
        rows.setSort(QStringLiteral("[Object Number] DESC"));
        rows.setFilter(filter);
        // Guards the comparison: with no Pottery rows, two files holding just headers would match
        // and prove nothing.
        ASSERT_GT(rows.recordCount(), 0);
        TfrmDBBase browser(session);
        QStringList told;
        // Connected before the export starts, so that its closing message cannot be missed.
        const QMetaObject::Connection telling =
            QObject::connect(&session, &DatasetSession::message, [&told](const QString &text, bool) { told << text; });
        browser.setDataSource(module.ADOAllFinds);
        const QString windowFile = dir.filePath(QStringLiteral("window-") + QString::fromLatin1(name));
        browser.exportTo(windowFile);
        // The export may still be running when exportTo returns; the message and the file are
        // complete only after this wait.
        browser.waitForExport();
        ASSERT_EQ(told, QStringList{QStringLiteral("Finished export to ") + windowFile});
        EXPECT_EQ(testsupport::readFile(cliFile), testsupport::readFile(windowFile));
        // The recordset is still filtered here, so its count is the number of rows exported, not
        // of all finds.
        EXPECT_EQ(run.out, QStringLiteral("%1 records written to %2\n").arg(rows.recordCount()).arg(cliFile));
        // The session outlives this pass of the loop, but `told` does not; a connection left in
        // place would write to a destroyed list at the next message.
        QObject::disconnect(telling);
        module.ADOAllFinds.close();
    }
    const QByteArray csv = testsupport::readFile(dir.filePath(QStringLiteral("cli-finds.csv")));
    EXPECT_TRUE(csv.startsWith("SourceRecID,Sourcetable,Object Number,Deposit,Material,Specialism,Fabric Group,Fabric Type,"));

    // What the browser refuses, the command refuses.
    const QString txt = dir.filePath(QStringLiteral("finds.txt"));
    const testsupport::ProgramRun refused = grid({session.projectFile(), "finds", "--out", txt});
    // A refusal ends with code 2 and the browser's own text, and leaves no output file.
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Unrecognized file extension: unable to carry out the requested export")));
    EXPECT_FALSE(QFile::exists(txt));
    // Sorting on a memo field is refused as well, with the reason in the error output.
    const testsupport::ProgramRun memo = grid({session.projectFile(), "finds", "--sort", "FindDescription", "--out", dir.filePath("m.csv")});
    EXPECT_EQ(memo.code, 2);
    EXPECT_TRUE(memo.err.contains(QStringLiteral("memo")));
    // A sort without a direction is accepted, and another table than the finds works the same way.
    const testsupport::ProgramRun samples = grid({session.projectFile(), "samples", "--sort", "Sample Number", "--out", dir.filePath("s.csv")});
    EXPECT_EQ(samples.code, 0) << samples.err.toStdString();
    EXPECT_TRUE(testsupport::readFile(dir.filePath("s.csv")).startsWith("Sample Number,Parent Sample,Context Number,"));
}

// The filters the browser makes of a cell, given to the command line: a coordinate to more places
// than 15 digits finds its rows, and excluding a text keeps the rows where it is empty.
TEST_F(SampleSession, CommandLineGridFiltersOnTheBrowsersTermsOfACell)
{
    data::Recordset &rows = module.openAllFinds();
    // The rows have to be loaded and unfiltered before the total is taken, since all row numbers
    // and counts below refer to the whole table.
    rows.waitUntilLoaded();
    rows.clearFilter();
    const int total = rows.recordCount();
    // Rows whose cell in `field` holds the value of row `row`, counted from the values.
    const auto countSame = [&](int row, int field) {
        // The row counts itself, so the result is at least 1 when its cell is filled. Empty cells
        // are skipped, and texts are compared without regard to case, so "Bone" and "bone" count
        // as the same, while other types need equal values.
        int n = 0;
        for (int r = 0; r < total; ++r) {
            if (rows.isNull(r, field))
                continue;
            const QVariant a = rows.value(r, field);
            const QVariant b = rows.value(row, field);
            n += a.typeId() == QMetaType::QString ? a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0 : a == b;
        }
        return n;
    };
    struct Case {
        QString field;
        int row = -1;
    };
    QList<Case> cases;
    // A coordinate that 15 digits do not tell from its neighbours.
    for (const char *name : {"XCoord", "YCoord", "ZCoord"}) {
        const int field = rows.fieldIndex(QString::fromLatin1(name));
        ASSERT_GE(field, 0) << name;
        for (int r = 0; r < total; ++r) {
            if (rows.isNull(r, field))
                continue;
            const double v = rows.value(r, field).toDouble();
            // Keeps a value that does not survive being written with 15 digits. For example,
            // 0.30000000000000004 is written as 0.3, which reads back as another number, so a
            // filter made that way would miss its own row.
            if (QString::number(v, 'g', 15).toDouble() != v) {
                cases << Case{QString::fromLatin1(name), r};
                break;
            }
        }
    }
    ASSERT_FALSE(cases.isEmpty()) << "the sample has no coordinate beyond 15 digits";
    // A text field with empty cells.
    for (int f = 0; f < rows.fieldCount() && cases.size() < 4; ++f) {
        if (rows.field(f).type() != data::FieldType::Text)
            continue;
        int filled = -1;
        int empty = 0;
        for (int r = 0; r < total; ++r) {
            if (rows.isNull(r, f))
                ++empty;
            else if (filled < 0)
                filled = r;
        }
        // Both are needed: a filled cell to build the filter from, and an empty one to show
        // whether "<>" keeps it.
        if (filled >= 0 && empty > 0)
            cases << Case{rows.field(f).name(), filled};
    }
    ASSERT_GE(cases.size(), 2);

    testsupport::TempDir dir;
    for (const Case &c : cases) {
        const int field = rows.fieldIndex(c.field);
        const int same = countSame(c.row, field);
        for (const char *op : {"=", "<>"}) {
            SCOPED_TRACE(c.field.toStdString() + " " + op + " " + rows.text(c.row, field).toStdString());
            ASSERT_TRUE(browserrows::filterOnCell(rows, c.row, field, QString::fromLatin1(op)));
            // The filter is taken as text for the command and cleared at once, because c.row is a
            // row number of the unfiltered table and the next pass uses it again.
            const QString filter = rows.filter();
            rows.clearFilter();
            const QString out = dir.filePath(QStringLiteral("rows.csv"));
            const testsupport::ProgramRun run = grid({session.projectFile(), "finds", "--filter", filter, "--out", out});
            ASSERT_EQ(run.code, 0) << run.err.toStdString();
            // Everything that is not the same is expected for "<>", empty cells included. Of 10
            // rows with 4 the same and 3 empty, "=" gives 4 and "<>" gives 6; a plain SQL
            // comparison would drop the empty ones and give 3.
            const int expected = QLatin1String(op) == QLatin1String("=") ? same : total - same;
            EXPECT_EQ(run.out, QStringLiteral("%1 records written to %2\n").arg(expected).arg(out)) << filter.toStdString();
            // Neither operator may be tested on an empty result, so the chosen value must not fill
            // the whole column.
            EXPECT_GT(expected, 0);
        }
    }
}
