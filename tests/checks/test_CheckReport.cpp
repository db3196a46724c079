// The list of problems as the window holds it and as reports write it: kinds in report order
// whatever order the problems come in, counts, and texts that need quoting or escaping.
#include "checks/CheckKinds.h"
#include "checks/CheckReport.h"
#include "records/uCheckProblemModel.h"

#include <gtest/gtest.h>

namespace kinds = checks::kinds;

namespace {

// Target::None with 0 gives the problem nothing to point at, so the tests depend only on kind and
// texts.
checks::CheckProblem problem(const QString &kind, const QString &record, const QString &detail = QStringLiteral("wrong"))
{
    return {kind, record, detail, checks::Target::None, 0};
}

} // namespace

TEST(CheckProblemModel, KindsStandInReportOrderWhateverOrderTheProblemsCome)
{
    TCheckProblemModel model;
    // Batches as a check hands them over: a later kind first, an earlier one in between.
    model.append({problem(kinds::ImageFileUnlisted, "File a.jpg"), problem(kinds::ImageFileUnlisted, "File b.jpg")});
    model.append({problem(kinds::FindWithoutContext, "Find 1"), problem(kinds::LayerFileMissing, "Layer \"x\"")});
    // Both kinds already exist by now, so this batch has to join their groups instead of opening
    // new ones.
    model.append({problem(kinds::ImageFileUnlisted, "File c.jpg"), problem(kinds::FindWithoutContext, "Find 2")});

    struct Row {
        QString title;
        QStringList records;
    };
    // Kinds follow report order, but records within a kind keep arrival order: a.jpg and b.jpg
    // come from the first batch, c.jpg from the third. The number in each title counts its
    // records.
    const Row expected[] = {
        {"Finds from unknown contexts (2)", {"Find 1", "Find 2"}},
        {"Image files no record lists (3)", {"File a.jpg", "File b.jpg", "File c.jpg"}},
        {"Layers without a file (1)", {"Layer \"x\""}},
    };
    // Must stop the test on a mismatch, since the loop uses the row number to index expected.
    ASSERT_EQ(model.rowCount(), int(std::size(expected)));
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex kind = model.index(row, 0);
        EXPECT_EQ(model.data(kind).toString(), expected[row].title);
        QStringList records;
        for (int i = 0; i < model.rowCount(kind); ++i)
            records << model.data(model.index(i, 0, kind)).toString();
        EXPECT_EQ(records, expected[row].records);
        // A heading row is not a problem, so it yields null.
        EXPECT_EQ(model.problemAt(kind), nullptr);
    }
    // Counts problems without the three headings: 2 + 3 + 1 = 6.
    EXPECT_EQ(model.problemCount(), 6);
    // Saved as listed.
    QStringList saved;
    for (const checks::CheckProblem &p : model.problems())
        saved << p.record;
    EXPECT_EQ(saved, (QStringList{"Find 1", "Find 2", "File a.jpg", "File b.jpg", "File c.jpg", "Layer \"x\""}));
}

TEST(CheckReport, TextsAreQuotedOrEscapedAsTheFormatNeeds)
{
    // The first record holds quotes and a comma to exercise CSV; the second holds angle brackets,
    // an ampersand and quotes to exercise HTML.
    const checks::CheckProblems problems = {
        problem(kinds::DateRangeReversed, "Date \"Roman, late\"", "lower year 400 is above upper year 300"),
        problem(kinds::CategoryValueUnused, "Category \"<b>Fen & marsh</b>\"", "no shape carries it"),
    };
    struct Case {
        checks::ReportFormat format;
        QString contains;
    };
    // In CSV the record is wrapped in quotes and each inner quote doubled, while the detail,
    // having neither comma nor quote, stays bare; the row ends in CRLF. Plain text leaves the same
    // record unaltered.
    const Case cases[] = {
        {checks::ReportFormat::Csv, "date-range-reversed,\"Date \"\"Roman, late\"\"\",lower year 400 is above upper year 300\r\n"},
        {checks::ReportFormat::Html, "<td>Category &quot;&lt;b&gt;Fen &amp; marsh&lt;/b&gt;&quot;</td>"},
        {checks::ReportFormat::Text, "  Date \"Roman, late\": lower year 400 is above upper year 300\n"},
        {checks::ReportFormat::Text, "2 problems of 2 kinds found in Fen.\n"},
    };
    for (const Case &c : cases) {
        const QString report = QString::fromUtf8(checks::reportBytes(problems, c.format, "Fen"));
        EXPECT_TRUE(report.contains(c.contains)) << report.toStdString();
    }
    // The table only proves that the summary occurs somewhere; this pins it to the end of the
    // report.
    EXPECT_TRUE(QString::fromUtf8(checks::reportBytes(problems, checks::ReportFormat::Text, "Fen")).endsWith("2 problems of 2 kinds found in Fen.\n"));
    // Compares the entire output, so an empty list must produce this one sentence and no headings.
    EXPECT_EQ(QString::fromUtf8(checks::reportBytes({}, checks::ReportFormat::Text, "Fen")), "No problems found in Fen.\n");
}
