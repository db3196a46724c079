// Recordsets: navigation, sorting, the filter language, locating, display texts.
#include "data/uAttributeDatabase.h"
#include "data/uDataError.h"
#include "data/uMemoPreview.h"
#include "data/uRecordsetFilter.h"
#include "data/uRecordsetXml.h"

#include "DataFixtures.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QSet>
#include <QThreadPool>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <atomic>

using namespace data;

namespace {

// Tests of the recordset layer: each fixture test opens its own copy of the excavation database
// and reads seven finds, whose contents are the fixed data behind the literal expectations. The
// tests drive one recordset through its cursor, sort, filter, key subset and locate calls, and
// mostly judge the outcome by the Object Numbers it then shows. As those calls change shared state
// in the recordset, the steps within a test build on one another and can't be reordered freely.
// The tests outside the fixture create tables of their own, for exact decimals, filter length
// limits, and large results read on several threads.
class RecordsetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = dir.filePath(QStringLiteral("site.sqlite"));
        // A fatal failure here leaves SetUp at once, and GoogleTest then skips the test body, so
        // no test runs with `finds` still null.
        ASSERT_TRUE(datatest::makeExcavationCopy(path));
        db.openCopy(path);
        finds = db.openRecordset(datatest::allFindsSql());
    }

    /// The Object Number column under the current sort and filter.
    QStringList objects() const
    {
        QStringList out;
        const int f = finds->fieldIndex(QStringLiteral("Object Number"));
        // The count and the row numbers are those of the rows shown, not of all rows read, so a
        // filter shortens this list and a sort reorders it.
        for (int r = 0; r < finds->recordCount(); ++r)
            out << finds->text(r, f);
        return out;
    }

    // The order of declaration matters: members are destroyed in reverse, so the recordset goes
    // first, then the database, and last the directory that holds its file.
    testsupport::TempDir dir;
    AttributeDatabase db;
    std::unique_ptr<Recordset> finds;
};

TEST_F(RecordsetTest, Navigation)
{
    EXPECT_EQ(finds->currentRow(), 0);
    EXPECT_FALSE(finds->isBof());
    int seen = 0;
    // This loop is the standard walk: next() from the last row, 6, must move past it to Eof, or
    // the loop would not end.
    for (finds->first(); !finds->isEof(); finds->next())
        ++seen;
    EXPECT_EQ(seen, 7);
    EXPECT_TRUE(finds->isEof());
    // Past the last row there is no current cell; reading a field gives an invalid QVariant and
    // doesn't throw, unlike an unknown field name below.
    EXPECT_FALSE(finds->fieldValue(0).isValid());
    finds->last();
    EXPECT_EQ(finds->currentRow(), 6);
    finds->prior();
    EXPECT_EQ(finds->currentRow(), 5);
    // Starting at row 5, five steps reach row 0 and the sixth passes it. The remaining four check
    // that prior() at Bof stays there.
    for (int i = 0; i < 10; ++i)
        finds->prior();
    EXPECT_TRUE(finds->isBof());
    EXPECT_THROW(finds->fieldValue(QStringLiteral("Nope")), DataError);
}

TEST_F(RecordsetTest, SortIsStableAndSkipsMemos)
{
    // The query's own order isn't by number: 9006 stands before 9004. This order is what ties fall
    // back on and what an empty sort restores.
    EXPECT_EQ(objects(), (QStringList{"9001", "9002", "9003", "9006", "9004", "9005", "9007"}));
    // Ties keep the query's order; "bone" and "Bone" are equal; Null first ascending.
    ASSERT_TRUE(finds->setSort(QStringLiteral("[Material] ASC")));
    EXPECT_EQ(objects(), (QStringList{"9005", "9002", "9003", "9007", "9004", "9001", "9006"}));
    ASSERT_TRUE(finds->setSort(QStringLiteral("[Material] DESC")));
    // Descending is not the ascending list reversed: 9001 still precedes 9006 and 9002 still
    // precedes 9003, because equal values keep the query's order in both directions.
    EXPECT_EQ(objects(), (QStringList{"9001", "9006", "9004", "9007", "9002", "9003", "9005"}));
    ASSERT_TRUE(finds->setSort(QStringLiteral("[Weight] DESC")));
    EXPECT_EQ(objects().last(), QStringLiteral("9002")); // Null last descending
    ASSERT_TRUE(finds->setSort(QStringLiteral("[XCoord] ASC, [Object Number] DESC")));
    // 9002, 9004 and 9007 have no XCoord and so come first as a tie; the second key, descending,
    // then puts 9007 on top.
    EXPECT_EQ(objects().first(), QStringLiteral("9007"));
    // Memo fields are never sorted.
    const QStringList before = objects();
    // A memo column is a refusal reported by false, with the former sort left in force; an unknown
    // column is an error and throws. Callers have to handle the two differently.
    EXPECT_FALSE(finds->setSort(QStringLiteral("[FindDescription] ASC")));
    EXPECT_EQ(objects(), before);
    EXPECT_THROW(finds->setSort(QStringLiteral("[Colour] ASC")), DataError);
    // An empty sort text is valid and returns true: it drops the sort and brings back the query's
    // order.
    ASSERT_TRUE(finds->setSort(QString()));
    EXPECT_EQ(objects().first(), QStringLiteral("9001"));
}

// A snapshot keeps the rows, order and current row of its making: sorting or filtering the
// recordset afterwards, or destroying it, leaves the snapshot's rows as they were.
TEST_F(RecordsetTest, ASnapshotKeepsTheRowsOfItsMaking)
{
    ASSERT_TRUE(finds->setSort(QStringLiteral("[Material] ASC")));
    finds->setFilter(QStringLiteral("(([Material]<>Null))"));
    // Set after the sort and filter, so that the row number refers to the final order: 9002, 9003,
    // 9007, 9004, 9001, 9006, where row 2 is 9007. A row other than 0 shows that the position is
    // really carried over.
    finds->setCurrentRow(2);
    const QStringList before = objects();
    std::unique_ptr<const Recordset> snapshot = finds->snapshot();
    // The fixture's objects() reads only `finds`; this does the same for any recordset, and still
    // works once `finds` is gone.
    const auto objectsOf = [](const Recordset &rows) {
        QStringList out;
        const int f = rows.fieldIndex(QStringLiteral("Object Number"));
        for (int r = 0; r < rows.recordCount(); ++r)
            out << rows.text(r, f);
        return out;
    };
    EXPECT_EQ(objectsOf(*snapshot), before);
    EXPECT_EQ(snapshot->currentRow(), 2);
    EXPECT_EQ(snapshot->sort(), finds->sort());

    // Both changes would show in a snapshot that shared its row list: the first would bring 9005
    // back, the second would put 9007 on top.
    finds->clearFilter();
    ASSERT_TRUE(finds->setSort(QStringLiteral("[Object Number] DESC")));
    EXPECT_EQ(objectsOf(*snapshot), before);
    // Read before the source is destroyed, to have something to compare the long text with
    // afterwards.
    const QString memo = snapshot->text(0, snapshot->fieldIndex(QStringLiteral("FindDescription")));
    finds.reset();
    EXPECT_EQ(objectsOf(*snapshot), before) << "the values outlive the recordset";
    EXPECT_EQ(snapshot->text(0, snapshot->fieldIndex(QStringLiteral("FindDescription"))), memo);
}

// A view shares the values but sorts, filters and narrows on its own: neither it nor the
// recordset it was made of sees the other's order, filter or kept keys, and its values outlive
// that recordset.
TEST_F(RecordsetTest, AViewSortsFiltersAndNarrowsOnItsOwn)
{
    // Taken before the sort and filter below, as the view must start from this order and not from
    // the one its source has at the time.
    const QStringList queryOrder = objects();
    ASSERT_TRUE(finds->setSort(QStringLiteral("[Material] ASC")));
    finds->setFilter(QStringLiteral("(([Material]<>Null))"));
    const QStringList sourceRows = objects();
    std::unique_ptr<Recordset> view = finds->view();
    const auto objectsOf = [](const Recordset &rows) {
        QStringList out;
        const int f = rows.fieldIndex(QStringLiteral("Object Number"));
        for (int r = 0; r < rows.recordCount(); ++r)
            out << rows.text(r, f);
        return out;
    };
    EXPECT_EQ(objectsOf(*view), queryOrder) << "the query's rows and order, without the source's sort and filter";
    EXPECT_EQ(view->currentRow(), 0);

    // One state of the view, all three settings together. They are applied to the same view in
    // turn, so a setting left over from the step before would spoil the expected rows.
    struct Step {
        const char *sort;
        const char *filter;
        QSet<qint64> keys; ///< none: no subset
        QStringList rows;
    };
    // The third step shows that filter and key subset must both hold: of the keys 9002, 9004 and
    // 9007, the filter `<9005` drops 9007. The last one has neither sort nor filter, so the subset
    // alone decides and the query's order returns.
    const Step steps[] = {
        {"[Object Number] DESC", "", {}, {"9007", "9006", "9005", "9004", "9003", "9002", "9001"}},
        {"[Object Number] DESC", "(([Object Number]<9005))", {}, {"9004", "9003", "9002", "9001"}},
        {"[Object Number] ASC", "(([Object Number]<9005))", {9002, 9004, 9007}, {"9002", "9004"}},
        {"", "", {9001, 9006}, {"9001", "9006"}},
    };
    const int number = view->fieldIndex(QStringLiteral("Object Number"));
    for (const Step &step : steps) {
        SCOPED_TRACE(step.sort + std::string(" / ") + step.filter);
        ASSERT_TRUE(view->setSort(QString::fromLatin1(step.sort)));
        view->setFilter(QString::fromLatin1(step.filter));
        // An empty set in the table is turned into nullopt, which lifts the subset. The table
        // therefore can't describe a subset without keys.
        view->setKeySubset(number, step.keys.isEmpty() ? std::nullopt : std::optional<QSet<qint64>>(step.keys));
        EXPECT_EQ(objectsOf(*view), step.rows);
        EXPECT_EQ(objects(), sourceRows) << "the source keeps its own rows";
    }
    // The source's changes reach no view.
    finds->clearFilter();
    finds->setKeySubset(number, QSet<qint64>{9003});
    // The view is still in the state of the last step. Had the source's subset reached it, 9003
    // would have taken part.
    EXPECT_EQ(objectsOf(*view), (QStringList{"9001", "9006"}));
    const QString memo = view->text(0, view->fieldIndex(QStringLiteral("FindDescription")));
    finds.reset();
    EXPECT_EQ(objectsOf(*view), (QStringList{"9001", "9006"})) << "the values outlive the recordset";
    EXPECT_EQ(view->text(0, view->fieldIndex(QStringLiteral("FindDescription"))), memo);
}

TEST_F(RecordsetTest, FilterLanguage)
{
    struct Case {
        const char *filter;
        QStringList objects;
    };
    // Unquoted Null asks for empty cells (9005), while quoted 'Null' is the plain text in 9007. A
    // doubled quote stands for one quote, text is compared without regard to case, both * and %
    // are wildcards in Like, and a quoted number still matches a numeric column. Memo fields can
    // be filtered although they can't be sorted. The expected rows are in the query's order, as no
    // sort is set.
    const QList<Case> cases = {
        {"(([Material]='Bone'))", {"9002", "9003"}},
        {"((([Material]='Bone'))) And (([Deposit]<>103))", {"9002"}},
        {"(([Weight]=Null))", {"9002"}},
        {"(([Material]=Null))", {"9005"}},
        {"(([Material]='Null'))", {"9007"}},
        {"(([Material]<>Null))", {"9001", "9002", "9003", "9006", "9004", "9007"}},
        {"(([Material]='O''Brien''s metal'))", {"9004"}},
        {"[Deposit] = 202 Or [Deposit]=5000", {"9004", "9005", "9007"}},
        {"(([Weight]>=12))", {"9001", "9005"}},
        {"(([XCoord]=2.5))", {"9003"}},
        {"(([Object]='SHERD'))", {"9001"}},
        {"[Object] Like 'R*'", {"9002", "9006"}},
        {"[Object] LIKE '%i%'", {"9002", "9006", "9004"}},
        {"(([FindDescription]='Pot, rim'))", {"9006"}},
        {"(([Deposit]='102'))", {"9001", "9002"}},
        // An empty cell is not the value excluded; it is no value to order by either.
        {"(([Material]<>'Bone'))", {"9001", "9006", "9004", "9005", "9007"}},
        {"(([XCoord]<>1.5))", {"9002", "9003", "9006", "9004", "9005", "9007"}},
        {"(([XCoord]>1))", {"9001", "9003", "9006"}},
        {"(([XCoord]<3))", {"9001", "9003", "9005"}},
        {"[Material] Like '*'", {"9001", "9002", "9003", "9006", "9004", "9007"}},
    };
    for (const Case &c : cases) {
        // Each call replaces the filter before it and searches all seven rows again: [Weight]=Null
        // leaves only 9002, yet the next filter must find 9005.
        finds->setFilter(QString::fromLatin1(c.filter));
        EXPECT_TRUE(finds->isFiltered());
        EXPECT_EQ(objects(), c.objects) << c.filter;
        EXPECT_EQ(finds->recordCount(), c.objects.size());
        EXPECT_EQ(finds->totalRecordCount(), 7);
    }
    finds->clearFilter();
    EXPECT_FALSE(finds->isFiltered());
    EXPECT_EQ(finds->recordCount(), 7);
}

TEST_F(RecordsetTest, BadFiltersAreRefusedAndKeepTheOldOne)
{
    // A valid filter with two rows, 9002 and 9003, is put in place first, so that a failed call
    // has something to damage.
    finds->setFilter(QStringLiteral("(([Material]='Bone'))"));
    // The kinds of error covered are unclosed brackets and quotes, an unknown field, text compared
    // with a number, a missing value or operator, a dangling And, and text left over after a
    // complete term.
    const char *bad[] = {
        "(([Material]='Bone')", "(([Material]='Bone))", "[Nope]=1", "[Weight]='heavy'", "[Weight]=", "[Weight] 5",
        "And", "[Material]='a' And", "(((((((((", "[Weight]=1 xyz",
    };
    for (const char *text : bad) {
        EXPECT_THROW(finds->setFilter(QString::fromLatin1(text)), DataError) << text;
        // Both the text and the rows must survive, so a filter has to be parsed and checked in
        // full before anything of the old one is replaced.
        EXPECT_EQ(finds->filter(), QStringLiteral("(([Material]='Bone'))"));
        EXPECT_EQ(finds->recordCount(), 2);
    }
    // Called without a recordset: nesting 400 deep has to end in a DataError from the parser
    // itself.
    EXPECT_THROW(parseFilter(QString(400, QLatin1Char('('))), DataError);
}

TEST_F(RecordsetTest, FilterTermsAreBuiltBalanced)
{
    const Field &material = finds->field(finds->fieldIndex(QStringLiteral("Material")));
    const Field &context = finds->field(finds->fieldIndex(QStringLiteral("Deposit")));
    // The field's type decides the quoting: Material is text and gets quotes, Deposit below is a
    // number and gets none. Appending to an empty filter returns the term unchanged.
    QString filter = appendFilterTerm(QString(), filterTerm(material, QStringLiteral("="), false, QStringLiteral("Bone")));
    EXPECT_EQ(filter, QStringLiteral("(([Material]='Bone'))"));
    filter = appendFilterTerm(filter, filterTerm(context, QStringLiteral("<>"), false, QStringLiteral("1234")));
    // The old filter is wrapped in one more pair of brackets before And is added, so an Or inside
    // it would stay grouped.
    EXPECT_EQ(filter, QStringLiteral("((([Material]='Bone'))) And (([Deposit]<>1234))"));
    const Field &weight = finds->field(finds->fieldIndex(QStringLiteral("Weight")));
    // With the null flag set, the value text is ignored and the unquoted word Null is written,
    // even for a numeric field.
    EXPECT_EQ(filterTerm(weight, QStringLiteral("="), true, QString()), QStringLiteral("(([Weight]=Null))"));
    // A quote in the value stays inside the term, and the filter finds the row.
    const QString quoted = filterTerm(material, QStringLiteral("="), false, QStringLiteral("O'Brien's metal"));
    EXPECT_EQ(quoted, QStringLiteral("(([Material]='O''Brien''s metal'))"));
    finds->setFilter(quoted);
    EXPECT_EQ(objects(), QStringList{"9004"});
    // A Null text cell filters on the empty cells.
    finds->setFilter(filterTerm(material, QStringLiteral("="), true, QString()));
    EXPECT_EQ(objects(), QStringList{"9005"});
}

// "Filter on the selected value" on every cell of decimal and date columns finds the cell's
// row, and excluding it keeps the other rows, the empty cells among them.
TEST(RecordsetFilterOnACell, DecimalAndDateCellsFindTheirOwnRow)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("cells.sqlite"));
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        const char *sql =
            "CREATE TABLE Cells (Id INTEGER, X DOUBLE, Z REAL, Level FLOAT, Found DATETIME, Period VARCHAR(30));"
            // Two neighbouring doubles that read the same at 15 digits, a sum that is no short
            // decimal, a whole number, single-precision values, a tiny and a huge value, and
            // empty cells.
            "INSERT INTO Cells VALUES (1, 452345.12345678912, 0.1 + 0.2, 1.100000023841858, '2020-05-01 10:15:30', 'Early Roman');"
            "INSERT INTO Cells VALUES (2, 452345.1234567892, 12.5, 2.0, '2020-05-01', NULL);"
            "INSERT INTO Cells VALUES (3, 452345.12345678912, 100000, NULL, NULL, 'Late Roman');"
            "INSERT INTO Cells VALUES (4, NULL, 1.2345678901234567e-7, 3.3, '1899-12-30 23:59:59', 'Early Roman');"
            "INSERT INTO Cells VALUES (5, 1.0e21, NULL, 0.30000001192092896, '2021-02-03 04:05:06', NULL);";
        char *error = nullptr;
        // A non-fatal check, so that the message is freed and the connection closed even when the
        // script fails.
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    AttributeDatabase db;
    db.openCopy(path);
    std::unique_ptr<Recordset> rows = db.openRecordset(QStringLiteral("SELECT * FROM Cells"));
    ASSERT_EQ(rows->recordCount(), 5);
    const int id = rows->fieldIndex(QStringLiteral("Id"));
    // The ids of the rows whose cell in `field` holds the value of row `row` (read as values,
    // not through a filter).
    const auto sameAs = [&](int row, int field) {
        // Compares the stored values directly, which gives an expectation that doesn't depend on
        // the filter code under test. Empty cells are left out, since they equal no value. For X
        // in row 0 the result is ids 1 and 3, which hold the same double; id 2 differs only in the
        // last digits.
        QSet<int> out;
        for (int r = 0; r < rows->recordCount(); ++r)
            if (!rows->isNull(r, field) && rows->value(r, field) == rows->value(row, field))
                out << rows->value(r, id).toInt();
        return out;
    };
    const auto shownIds = [&]() {
        QSet<int> out;
        for (int r = 0; r < rows->recordCount(); ++r)
            out << rows->value(r, id).toInt();
        return out;
    };
    const QSet<int> all{1, 2, 3, 4, 5};
    for (const char *name : {"X", "Z", "Level", "Found", "Period"}) {
        const int field = rows->fieldIndex(QString::fromLatin1(name));
        ASSERT_GE(field, 0) << name;
        for (int row = 0; row < 5; ++row) {
            // `row` counts in the unfiltered order, so the filter of the round before has to go
            // before any cell is read. For the same reason the text and the expected ids are taken
            // before the next setFilter.
            rows->clearFilter();
            if (rows->isNull(row, field))
                continue;
            const QString text = rows->text(row, field);
            SCOPED_TRACE(std::string(name) + " = " + text.toStdString());
            const QSet<int> same = sameAs(row, field);
            rows->setFilter(filterTerm(rows->field(field), QStringLiteral("="), false, text));
            EXPECT_EQ(shownIds(), same) << rows->filter().toStdString();
            rows->setFilter(filterTerm(rows->field(field), QStringLiteral("<>"), false, text));
            // For X in row 0, `=` shows ids 1 and 3, and `<>` must show 2, 4 and 5; id 4 is there
            // because its X is empty.
            EXPECT_EQ(shownIds(), all - same) << rows->filter().toStdString();
        }
    }
    // Texts that were right at 15 digits stay as they were.
    rows->clearFilter();
    EXPECT_EQ(rows->text(1, rows->fieldIndex(QStringLiteral("Z"))), QStringLiteral("12.5"));
    EXPECT_EQ(rows->text(2, rows->fieldIndex(QStringLiteral("Z"))), QStringLiteral("100000"));
    EXPECT_EQ(rows->text(4, rows->fieldIndex(QStringLiteral("X"))), QStringLiteral("1e+21"));
    // These two X values are the same at 15 digits, 452345.123456789, so the text must carry a
    // sixteenth digit to tell them apart. Values that 15 digits render exactly, such as 12.5, get
    // no extra digits.
    EXPECT_EQ(rows->text(0, rows->fieldIndex(QStringLiteral("X"))), QStringLiteral("452345.1234567891"));
    EXPECT_EQ(rows->text(1, rows->fieldIndex(QStringLiteral("X"))), QStringLiteral("452345.1234567892"));
    // The XML export keeps the value as well.
    const QString xml = dir.filePath(QStringLiteral("cells.xml"));
    saveRecordsetAsAdoXml(*rows, xml);
    const QByteArray written = testsupport::readFile(xml);
    EXPECT_TRUE(written.contains("X='452345.1234567892'")) << written.toStdString();
    // The sum 0.1 + 0.2 needs 17 digits; shortened to 15 it would be written as 0.3, which is
    // another double.
    EXPECT_TRUE(written.contains("Z='0.30000000000000004'")) << written.toStdString();
}

TEST_F(RecordsetTest, LocateWholeOrStartIgnoringCase)
{
    // 9002 and 9003 both match when case is ignored; the one that comes first in the current order
    // is chosen.
    ASSERT_TRUE(finds->locate(QStringLiteral("Material"), QStringLiteral("bone"), LocateMode::WholeField));
    EXPECT_EQ(finds->fieldValue(QStringLiteral("Object Number")).toInt(), 9002);
    // "bon" is only the start of "bone", so WholeField refuses it. A failed search returns false
    // and must leave the current row alone.
    EXPECT_FALSE(finds->locate(QStringLiteral("Material"), QStringLiteral("bon"), LocateMode::WholeField));
    EXPECT_EQ(finds->fieldValue(QStringLiteral("Object Number")).toInt(), 9002); // unchanged
    ASSERT_TRUE(finds->locate(QStringLiteral("Material"), QStringLiteral("o'b"), LocateMode::StartOfField));
    EXPECT_EQ(finds->fieldValue(QStringLiteral("Object Number")).toInt(), 9004);
    // A number is matched by its text, so "4" finds a weight that begins with that digit.
    ASSERT_TRUE(finds->locate(QStringLiteral("Weight"), QStringLiteral("4"), LocateMode::StartOfField));
    EXPECT_EQ(finds->fieldValue(QStringLiteral("Object Number")).toInt(), 9005);
    // The current row is 9005, below the match, so the search can't be limited to the rows that
    // follow the current one.
    ASSERT_TRUE(finds->locate(QStringLiteral("FindDescription"), QStringLiteral("THIRTY"), LocateMode::AnyPart));
    EXPECT_EQ(finds->fieldValue(QStringLiteral("Object Number")).toInt(), 9002);
    // Under a filter and a sort, the first match in that order.
    finds->setFilter(QStringLiteral("[Deposit]<>102"));
    finds->setSort(QStringLiteral("[Object Number] DESC"));
    // 9001 would match as well, but its deposit is 102 and the filter hides it; hidden rows are
    // not searched.
    ASSERT_TRUE(finds->locate(QStringLiteral("Material"), QStringLiteral("pot"), LocateMode::StartOfField));
    EXPECT_EQ(finds->fieldValue(QStringLiteral("Object Number")).toInt(), 9006);
    EXPECT_THROW(finds->locate(QStringLiteral("Nope"), QStringLiteral("x"), LocateMode::WholeField), DataError);
}

TEST_F(RecordsetTest, DisplayTextsLabelsAndMemoPreview)
{
    EXPECT_EQ(MemoPreview(QString()), QString());
    EXPECT_EQ(MemoPreview(QString(29, QLatin1Char('a'))), QString(29, QLatin1Char('a')));
    // The limit is reached at 30 characters, not passed: a text of exactly 30 gets the suffix
    // although nothing is cut off, and one of 35 is cut to 30 first.
    EXPECT_EQ(MemoPreview(QString(30, QLatin1Char('a'))), QString(30, QLatin1Char('a')) + QStringLiteral(".... Double-click to read more"));
    EXPECT_EQ(MemoPreview(QString(35, QLatin1Char('a'))), QString(30, QLatin1Char('a')) + QStringLiteral(".... Double-click to read more"));

    const int memo = finds->fieldIndex(QStringLiteral("FindDescription"));
    EXPECT_EQ(finds->displayText(0, memo), QStringLiteral("Twenty-nine characters long.."));
    EXPECT_EQ(finds->displayText(1, memo), QStringLiteral("Exactly thirty characters long.... Double-click to read more"));
    // text() gives the whole memo; only displayText() shortens it.
    EXPECT_EQ(finds->text(2, memo), QStringLiteral("A description of more than thirty characters."));

    // A reference to the recordset's own field, so the label, width and hook set through it take
    // effect in `finds` itself.
    Field &material = finds->fieldByName(QStringLiteral("Material"));
    EXPECT_EQ(material.displayLabel(), QStringLiteral("Material"));
    material.setDisplayLabel(QStringLiteral("Stuff"));
    material.setDisplayWidth(25);
    EXPECT_EQ(material.displayLabel(), QStringLiteral("Stuff"));
    EXPECT_EQ(material.displayWidth(), 25);
    material.setDisplayTextHook([](const QVariant &v) {
        return v.isValid() && !v.toString().isEmpty() ? v.toString() : QStringLiteral("No finds from this context");
    });
    const int m = finds->fieldIndex(QStringLiteral("Material"));
    finds->setFilter(QStringLiteral("[Material]=Null"));
    // The filter works on the stored value and not on the hook's wording, so row 0 is 9005 with
    // its empty cell. The hook changes displayText() alone; text() stays empty.
    EXPECT_EQ(finds->displayText(0, m), QStringLiteral("No finds from this context"));
    EXPECT_EQ(finds->text(0, m), QString());
}

} // namespace

TEST(RecordsetFilterParser, RefusesFiltersTooLongToWalk)
{
    // A flat chain without any brackets: the parser has to limit the number of terms as well as
    // the nesting. 500 terms must still pass, 5000 must not.
    QStringList terms;
    for (int i = 0; i < 5000; ++i)
        terms << QStringLiteral("[n]=1");
    EXPECT_THROW(parseFilter(terms.join(QStringLiteral(" And "))), DataError);
    EXPECT_NO_THROW(parseFilter(terms.mid(0, 500).join(QStringLiteral(" Or "))));
}

TEST(RecordsetReading, LargeResultsKeepEveryValueAcrossTheirBlocks)
{
    // Large results are read in blocks on two threads; every value must land in its row,
    // including in a column whose kind is only known from its values and changes midway.
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("many.sqlite"));
    // The NULLs recur every 7, 5 and 11 rows and the lengths vary too, so a value stored in a
    // neighbouring row would be noticed. The random blobs are written to the table once, so each
    // later read sees the same bytes. In the view, `mixed` is a whole number up to row 2999, a
    // decimal up to 3999 and text from 4000 on.
    ASSERT_TRUE(datatest::execSql(path, {
        QStringLiteral("CREATE TABLE T (i INTEGER, r DOUBLE, t VARCHAR(20), m LONGTEXT, b LONGBINARY, d DATETIME)"),
        QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < 4999) "
                       "INSERT INTO T SELECT k, CASE WHEN k % 7 = 0 THEN NULL ELSE k * 0.25 END, 'text ' || (k % 13), "
                       "CASE WHEN k % 5 = 0 THEN NULL ELSE printf('%.*c', k % 300, 'm') END, "
                       "CASE WHEN k % 11 = 0 THEN NULL ELSE randomblob(k % 9) END, "
                       "printf('2020-01-%02d %02d:00:00', 1 + k % 28, k % 24) FROM n"),
        QStringLiteral("CREATE VIEW V AS SELECT *, CASE WHEN i < 3000 THEN i * 2 WHEN i < 4000 THEN i * 0.5 ELSE 'x' || i END "
                       "AS mixed FROM T"),
    }));
    data::AttributeDatabase db;
    db.openCopy(path);
    const auto all = db.openRecordset(QStringLiteral("SELECT * FROM V ORDER BY i"));
    ASSERT_EQ(all->recordCount(), 5000);
    // The rows lie at both ends, around multiples of 2048, and on either side of the points where
    // `mixed` changes its kind. Since i starts at 0 and the result is ordered by it, row number
    // and i are equal.
    for (const int row : {0, 1, 2047, 2048, 2049, 2999, 3000, 3999, 4000, 4095, 4096, 4999}) {
        SCOPED_TRACE(row);
        const auto one = db.openRecordset(QStringLiteral("SELECT * FROM V WHERE i = %1").arg(row));
        ASSERT_EQ(one->recordCount(), 1);
        ASSERT_EQ(one->fieldCount(), all->fieldCount());
        for (int f = 0; f < all->fieldCount(); ++f) {
            EXPECT_EQ(all->isNull(row, f), one->isNull(0, f)) << all->field(f).name().toStdString();
            // Texts are compared and not values: read alone, row 1 has a whole number in `mixed`,
            // whereas the column of the full result is of type Text.
            EXPECT_EQ(all->text(row, f), one->text(0, f)) << all->field(f).name().toStdString();
        }
    }
    EXPECT_EQ(all->field(all->fieldIndex(QStringLiteral("mixed"))).type(), data::FieldType::Text);
    // For i = 4500 the view yields 'x' || i, and for 3001 it yields 3001 * 0.5 = 1500.5, which
    // must keep its decimal form in a text column.
    EXPECT_EQ(all->text(4500, all->fieldIndex(QStringLiteral("mixed"))), QStringLiteral("x4500"));
    EXPECT_EQ(all->text(3001, all->fieldIndex(QStringLiteral("mixed"))), QStringLiteral("1500.5"));
}

TEST(RecordsetReading, TasksOfAFullPoolReadLargeResults)
{
    // A task of the global pool that reads a large result waits for the result's storers:
    // they must not need a thread of that pool, even when it has no other.
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("large.sqlite"));
    ASSERT_TRUE(datatest::execSql(path, {
        QStringLiteral("CREATE TABLE T (i INTEGER, t VARCHAR(20))"),
        QStringLiteral("WITH RECURSIVE n(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM n WHERE k < 99999) "
                       "INSERT INTO T SELECT k, 'row ' || (k % 1000) FROM n"),
    }));
    QThreadPool *pool = QThreadPool::globalInstance();
    // The global pool belongs to the whole process, so its size is remembered here and put back
    // for the tests that follow.
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    std::atomic<int> read{0};
    for (int task = 0; task < 3; ++task) {
        pool->start([&read, path] {
            // Each task opens a database of its own, so the tasks share nothing but the file and
            // the atomic counter.
            data::AttributeDatabase db;
            db.openCopy(path);
            read += db.openRecordset(QStringLiteral("SELECT * FROM T"))->recordCount();
        });
    }
    // The time limit, in milliseconds, turns a deadlock into a failed test instead of a run that
    // hangs.
    const bool finished = pool->waitForDone(60000);
    // Restored before the assertion, because ASSERT_TRUE returns from the test when it fails.
    pool->setMaxThreadCount(threads);
    ASSERT_TRUE(finished) << "the readers wait for threads that never come";
    // Three tasks with 100000 rows each; a smaller sum would mean that a read lost rows.
    EXPECT_EQ(read, 300000);
}
