// Writes databases with the .mdb writer and reads every value back with mdbtools.

#include "MdbReadBack.h"

#include "mdb/MdbWriter.h"
#include "support/TestSupport.h"

#include <glib.h>
#include <mdbtools.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace mdbwriter;
using mdbtest::ReadCell;
using mdbtest::readTable;

namespace {

// Turns the stored bytes of a whole number, 1 to 8 of them in little-endian order, into a signed
// value. The Integer -32768 is stored as 00 80 and copied as 32768; bit 15 is set, so 65536 is
// taken off and -32768 results.
std::int64_t rawInteger(const QByteArray &raw)
{
    std::int64_t v = 0;
    std::memcpy(&v, raw.constData(), std::size_t(raw.size()));
    // sign-extend from the stored width
    const int bits = int(raw.size()) * 8;
    // Eight bytes already fill the variable, sign included, and a shift by 64 would be undefined.
    if (bits < 64 && (v >> (bits - 1)) & 1) {
        v -= std::int64_t(1) << bits;
    }
    return v;
}

// Needs the full eight bytes. Taking the stored bits avoids the rounding of libmdb's text form, so
// doubles can be compared for equality.
double rawDouble(const QByteArray &raw)
{
    double d = 0;
    std::memcpy(&d, raw.constData(), sizeof d);
    return d;
}

/// Checks one cell read back against the value written into a column of `type`.
void expectCell(const ReadCell &cell, const Value &value, ColumnType type, const QString &where)
{
    SCOPED_TRACE(where.toStdString());
    // Comes before the NULL check because a Yes/No column cannot hold NULL: a missing value is
    // expected to read as 0, the same as false.
    if (type == ColumnType::Boolean) {
        const bool expected = std::holds_alternative<bool>(value) && std::get<bool>(value);
        EXPECT_EQ(cell.text, expected ? QStringLiteral("1") : QStringLiteral("0"));
        return;
    }
    if (std::holds_alternative<std::monostate>(value)) {
        EXPECT_TRUE(cell.isNull);
        return;
    }
    // Leaves the function before raw is decoded, since readTable fills raw just for cells that are
    // not NULL.
    ASSERT_FALSE(cell.isNull);
    switch (type) {
    case ColumnType::Integer:
    case ColumnType::Long:
        // The stored bytes and libmdb's text are checked separately, so a wrong width or sign
        // shows even if one of them happens to look right.
        EXPECT_EQ(rawInteger(cell.raw), std::get<std::int64_t>(value));
        EXPECT_EQ(cell.text, QString::number(std::get<std::int64_t>(value)));
        break;
    case ColumnType::Double:
        EXPECT_EQ(rawDouble(cell.raw), std::get<double>(value));
        break;
    case ColumnType::Currency:
        // Currency is a whole number of ten-thousandths: 62300 stands for 6.23. Comparing the
        // integers leaves no room for rounding.
        EXPECT_EQ(rawInteger(cell.raw), std::get<Currency>(value).tenThousandths);
        break;
    case ColumnType::DateTime:
        // Compared as text to the millisecond, because most times of day have no exact binary
        // fraction of a day.
        EXPECT_EQ(mdbtest::jetDateText(cell.raw),
                  std::get<QDateTime>(value).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
        break;
    case ColumnType::Text:
    case ColumnType::Memo:
        // The lengths are compared first to give a readable message. The texts go through
        // EXPECT_TRUE, which keeps a memo of 300,000 characters out of the failure output.
        EXPECT_EQ(cell.text.size(), std::get<QString>(value).size());
        EXPECT_TRUE(cell.text == std::get<QString>(value));
        break;
    case ColumnType::Boolean:
        break;
    }
}

/// Reads `table` back and compares every type, size and value with what was written.
void expectTableReadsBack(const QString &path, const Table &table)
{
    // Names this table in the messages of the checks below, including those made in expectCell.
    SCOPED_TRACE(table.name.toStdString());
    const mdbtest::ReadTable read = readTable(path, table.name);
    // The ASSERTs here and on the column and row counts return early, which keeps the indexing
    // below within bounds.
    ASSERT_TRUE(read.found);
    ASSERT_EQ(read.columns.size(), table.columns.size());
    // Columns are matched by position and name. libmdb's type codes are compared in the test that
    // writes one column of each type.
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        EXPECT_EQ(read.columns[c].name, table.columns[c].name);
    }
    ASSERT_EQ(std::int64_t(read.rows.size()), table.rowCount);
    std::vector<Value> values(table.columns.size());
    for (std::int64_t r = 0; r < table.rowCount; ++r) {
        // Resets each cell to NULL, so that a row callback which leaves a cell alone does not
        // inherit the previous row's value.
        values.assign(table.columns.size(), Value());
        // The expected values are generated again instead of being kept from the write, so the
        // callback must give the same row for the same index.
        table.row(r, values);
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            expectCell(read.rows[std::size_t(r)][c], values[c], table.columns[c].type,
                       QStringLiteral("row %1 column %2").arg(r).arg(table.columns[c].name));
        }
        // HasFailure covers the whole test so far, so an earlier failure also ends this loop after
        // its first row.
        if (::testing::Test::HasFailure()) {
            return; // one broken row says enough
        }
    }
}

// Gives exactly `length` UTF-16 units by appending whole units and cutting the surplus: 9000 from
// a unit of 16 takes 563 copies, 9008 characters, of which 8 are cut. The unit must not be empty,
// or the loop would not end.
QString repeated(const QString &unit, int length)
{
    QString s;
    s.reserve(length + unit.size());
    while (s.size() < length) {
        s += unit;
    }
    s.truncate(length);
    return s;
}

// The order is relied on elsewhere: the rows of everyTypeTable and the list of expected libmdb
// types follow it, and the Label column is looked up as index 6.
const std::vector<Column> kEveryType = {
    {QStringLiteral("Flag"), ColumnType::Boolean},
    {QStringLiteral("Small"), ColumnType::Integer},
    {QStringLiteral("Number"), ColumnType::Long},
    {QStringLiteral("Measure"), ColumnType::Double},
    {QStringLiteral("Price"), ColumnType::Currency},
    {QStringLiteral("Found on"), ColumnType::DateTime},
    {QStringLiteral("Label"), ColumnType::Text, 50},
    {QStringLiteral("Notes"), ColumnType::Memo},
};

QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// Builds eleven rows, a number the export test depends on when it counts lines. A row added here
// changes that count, and so would a line break inside a value.
Table everyTypeTable()
{
    std::vector<std::vector<Value>> rows;
    // Typical values.
    rows.push_back({true, std::int64_t(12), std::int64_t(100234), 12.5, Currency {62300}, at(2015, 6, 24, 13, 45, 10),
                    QStringLiteral("Pottery"), QStringLiteral("Short note")});
    // A NULL in each type (a Boolean reads as No).
    rows.push_back({Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value()});
    // Extremes, empty values (not NULL), dates before 1899-12-30.
    rows.push_back({false, std::int64_t(-32768), std::int64_t(-2147483647 - 1), -1.0e-300, Currency {-922337203685477},
                    at(1760, 6, 5, 6, 0), QString(""), QString("")});
    // The date lies before day zero with a time of day, so it is stored as a negative number with
    // a fraction. Currency {1} is the smallest step, 0.0001.
    rows.push_back({true, std::int64_t(32767), std::int64_t(2147483647), 6.02214076e23, Currency {1},
                    at(1899, 12, 29, 18, 30), QStringLiteral("Ωμέγα café"), QString(60, u'x')});
    // Accented Latin and Greek in texts and memos of every storage: inline, one long-value
    // page, a chain of long-value pages (300 KB).
    rows.push_back({true, std::int64_t(1), std::int64_t(2), 0.1, Currency {0}, at(1899, 12, 30),
                    QStringLiteral("Éléphant à côté"), repeated(QStringLiteral("Ceramic sherd, abraded. "), 3000)});
    // The memo is almost wholly Greek, two bytes a character, so 150,000 characters come to about
    // 300 KB.
    rows.push_back({false, std::int64_t(2), std::int64_t(3), 0.2, Currency {5}, at(9999, 12, 31, 23, 59, 59),
                    QStringLiteral("ἀρχαιολογία"), repeated(QStringLiteral("Λίθινο εργαλείο με αποκρούσεις. "), 150000)});
    // The label fills its 50 characters exactly. The memo of 307,200 characters takes twice as
    // many bytes when stored uncompressed.
    rows.push_back({false, std::int64_t(3), std::int64_t(4), 0.3, Currency {5}, at(2001, 1, 1),
                    QString(50, QChar(0xe9)), repeated(QStringLiteral("x"), 300 * 1024)});
    // Memos at the storage boundaries: 64 bytes stay in the row, 65 do not; 4076 bytes fill
    // one long-value row, 4078 need a chain (texts over 1024 characters are not compressed).
    for (const QString &memo : {QString(62, u'a'), QString(63, u'b'), QString(2038, u'c'), QString(2039, u'd')}) {
        rows.push_back({true, Value(), Value(), Value(), Value(), Value(), Value(), memo});
    }
    return Table::fromRows(QStringLiteral("Every type"), kEveryType, std::move(rows));
}

class MdbWriterTest : public ::testing::Test {
protected:
    // Uses EXPECT and not ASSERT because it has to return a path; after a failed write the
    // caller's own read reports the table as missing.
    QString write(const Database &db, const QString &name = QStringLiteral("test.mdb"))
    {
        const QString path = m_dir.filePath(name);
        QString error;
        EXPECT_TRUE(writeDatabase(db, path, &error)) << error.toStdString();
        return path;
    }
    // Belongs to the fixture object, so each test starts with a folder of its own.
    testsupport::TempDir m_dir;
};

TEST_F(MdbWriterTest, EveryTypeNullsUnicodeAndMemosReadBackWithLibmdb)
{
    Database db;
    db.tables.push_back(everyTypeTable());
    const QString path = write(db);
    expectTableReadsBack(path, db.tables[0]);

    const mdbtest::ReadTable read = readTable(path, QStringLiteral("Every type"));
    // Guards the fixed indexes 0 to 7 used below.
    ASSERT_EQ(read.columns.size(), 8u);
    const int expectedTypes[] = {MDB_BOOL, MDB_INT, MDB_LONGINT, MDB_DOUBLE, MDB_MONEY, MDB_DATETIME, MDB_TEXT, MDB_MEMO};
    for (std::size_t c = 0; c < 8; ++c) {
        EXPECT_EQ(read.columns[c].type, expectedTypes[c]) << c;
    }
    EXPECT_EQ(read.columns[6].size, 100); // Text(50): two bytes a character
}

TEST_F(MdbWriterTest, ToolsListSchemaAndExport)
{
    Database db;
    db.tables.push_back(everyTypeTable());
    // The comma and the quotes in the value test the CSV output: the field has to be quoted and
    // its inner quotes doubled.
    db.tables.push_back(Table::fromRows(QStringLiteral("SG Data"),
                                        {{QStringLiteral("SG Number"), ColumnType::Long},
                                         {QStringLiteral("Formation Category"), ColumnType::Text, 50}},
                                        {{std::int64_t(7), QStringLiteral("Fill, \"upper\"")}}));
    const QString path = write(db);

    const auto tables = mdbtest::runTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), path});
    EXPECT_EQ(tables.exitCode, 0) << tables.err.toStdString();
    // The exact match also shows that system tables are not listed as user tables, and that the
    // tables come in the order they were added.
    EXPECT_EQ(tables.out, QStringLiteral("Every type\nSG Data\n"));

    const auto schema = mdbtest::runTool(QStringLiteral("mdb-schema"), {path, QStringLiteral("access")});
    EXPECT_EQ(schema.exitCode, 0) << schema.err.toStdString();
    EXPECT_TRUE(schema.out.contains(QStringLiteral("[SG Number]\t\t\tLong Integer")));
    EXPECT_TRUE(schema.out.contains(QStringLiteral("[Formation Category]\t\t\tText (50)")));
    EXPECT_TRUE(schema.out.contains(QStringLiteral("[Price]\t\t\tCurrency")));

    const auto csv = mdbtest::runTool(QStringLiteral("mdb-export"), {path, QStringLiteral("SG Data")});
    EXPECT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    EXPECT_EQ(csv.out, QStringLiteral("SG Number,Formation Category\n7,\"Fill, \"\"upper\"\"\"\n"));

    const auto all = mdbtest::runTool(QStringLiteral("mdb-export"), {path, QStringLiteral("Every type")});
    EXPECT_EQ(all.exitCode, 0);
    // One header line and eleven rows.
    EXPECT_EQ(all.out.count(u'\n'), 12);
    EXPECT_TRUE(all.out.contains(QStringLiteral("Ωμέγα café")));
    EXPECT_TRUE(all.err.isEmpty()) << all.err.toStdString();
}

// Two writes of one description must agree byte for byte, so nothing that differs between runs,
// such as the current time, may get into the file.
TEST_F(MdbWriterTest, SameDescriptionGivesTheSameFile)
{
    Database db;
    db.tables.push_back(everyTypeTable());
    db.queries.push_back({QStringLiteral("All"), QStringLiteral("SELECT * FROM [Every type]")});
    const QByteArray first = testsupport::readFile(write(db, QStringLiteral("a.mdb")));
    // The file consists of whole pages of 4096 bytes.
    EXPECT_EQ(first.size() % 4096, 0);
    EXPECT_EQ(testsupport::readFile(write(db, QStringLiteral("b.mdb"))), first);
}

TEST_F(MdbWriterTest, OneRowAndEmptyTables)
{
    Database db;
    db.tables.push_back(Table::fromRows(QStringLiteral("tblDLV_Version"),
                                        {{QStringLiteral("DatabaseVersion"), ColumnType::Long}},
                                        {{std::int64_t(2)}}));
    // Without rows the value loop does not run; what is checked is that the table is found with
    // its eight column names and a row count of 0.
    db.tables.push_back(Table::fromRows(QStringLiteral("Empty"), kEveryType, {}));
    const QString path = write(db);
    expectTableReadsBack(path, db.tables[0]);
    expectTableReadsBack(path, db.tables[1]);
}


/// A table shaped like the finds of a large dataset: numbers, short texts, coordinates and
/// a description that is NULL, short (kept in the row), a few hundred characters (one
/// long-value page) or, now and then, several pages long.
Table largeFindsTable(std::int64_t rows)
{
    Table t;
    t.name = QStringLiteral("FindsSummaries");
    t.columns = {{QStringLiteral("SourceRecID"), ColumnType::Long},
                 {QStringLiteral("Object Number"), ColumnType::Long},
                 {QStringLiteral("Material"), ColumnType::Text, 25},
                 {QStringLiteral("Object"), ColumnType::Text, 100},
                 {QStringLiteral("ObjectCount"), ColumnType::Integer},
                 {QStringLiteral("FindDescription"), ColumnType::Memo},
                 {QStringLiteral("XCoord"), ColumnType::Double}};
    t.rowCount = rows;
    // Rows are computed from the index alone and not stored. That keeps a large table cheap and
    // lets expectTableReadsBack call the function again for the expected values. The vector
    // already has one element per column.
    t.row = [](std::int64_t i, std::vector<Value> &v) {
        static const QString materials[] = {QStringLiteral("Pottery"), QStringLiteral("Animal bone"),
                                            QStringLiteral("Flint"), QStringLiteral("Métal")};
        v[0] = i;
        v[1] = 100000 + i;
        v[2] = materials[i % 4];
        v[3] = i % 7 == 0 ? Value() : Value(QStringLiteral("Object %1").arg(i));
        v[4] = std::int64_t(i % 300);
        // The remainder by 5 picks the kind of description: 0 NULL, 1 short, 2 and 3 between 80
        // and 279 characters, 4 between 120 and 419.
        switch (i % 5) {
        case 0: v[5] = Value(); break;
        case 1: v[5] = QStringLiteral("Rim sherd %1").arg(i); break;
        // 20000 is a multiple of 5, so these indexes do reach case 4: 4, 20004 and so on up to
        // 180004, ten long memos in 200,000 rows.
        case 4: v[5] = i % 20000 == 4 ? repeated(QStringLiteral("Long narrative. "), 9000)
                                      : repeated(QStringLiteral("Body sherd with incised decoration; "), 120 + int(i % 300));
                break;
        default: v[5] = repeated(QStringLiteral("Fragment, «orange» fabric. "), 80 + int(i % 200)); break;
        }
        // Each row gets its own coordinate, for example 512000.625 for index 3, so a swapped or
        // repeated row is noticed.
        v[6] = 512000.25 + double(i) / 8;
    };
    return t;
}

TEST_F(MdbWriterTest, TwoHundredThousandRowsReadBackCompletely)
{
    Database db;
    db.tables.push_back(largeFindsTable(200000));
    const QString path = write(db);
    expectTableReadsBack(path, db.tables[0]);
    // A second count made by another program, beside the rows fetched through libmdb.
    const auto count = mdbtest::runTool(QStringLiteral("mdb-count"), {path, QStringLiteral("FindsSummaries")});
    EXPECT_EQ(count.out.trimmed(), QStringLiteral("200000"));
}

TEST_F(MdbWriterTest, SavedQueriesAreListedAndStoredAsAccessDoes)
{
    Database db;
    db.tables.push_back(Table::fromRows(QStringLiteral("Finds Table"),
                                        {{QStringLiteral("Deposit"), ColumnType::Long},
                                         {QStringLiteral("Object Number"), ColumnType::Long}},
                                        {{std::int64_t(1), std::int64_t(10)}}));
    // Covers DISTINCT, a name with a space in brackets, an alias, a condition, a descending order
    // and a closing semicolon. Each part except the semicolon has to turn up in the MSysQueries
    // rows expected below.
    db.queries.push_back({QStringLiteral("FindsSummaries"),
                          QStringLiteral("SELECT DISTINCT [Finds Table].Deposit, [Finds Table].[Object Number] AS ObjNo "
                                         "FROM [Finds Table] WHERE ([Finds Table].Deposit > 0) "
                                         "ORDER BY [Finds Table].Deposit DESC;")});
    // Reads from the first query and not from a table, so a query must be accepted as a source.
    db.queries.push_back({QStringLiteral("Second query"), QStringLiteral("SELECT * FROM FindsSummaries")});
    const QString path = write(db);

    const auto list = mdbtest::runTool(QStringLiteral("mdb-queries"), {QStringLiteral("-L"), QStringLiteral("-1"), path});
    EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
    EXPECT_EQ(list.out, QStringLiteral("FindsSummaries\nSecond query\n"));
    const auto sql = mdbtest::runTool(QStringLiteral("mdb-queries"), {path, QStringLiteral("FindsSummaries")});
    // mdb-queries puts the SQL together again from the stored rows, so its wording differs from
    // the input: the alias is not shown and DESC becomes DESCENDING. simplified() evens out the
    // white space.
    EXPECT_EQ(sql.out.simplified(),
              QStringLiteral("SELECT DISTINCT [Finds Table].Deposit,[Finds Table].[Object Number] FROM [Finds Table] "
                             "WHERE ([Finds Table].Deposit > 0) ORDER BY [Finds Table].Deposit DESCENDING"));
    // Saved queries are not tables.
    EXPECT_EQ(mdbtest::runTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), path}).out,
              QStringLiteral("Finds Table\n"));
    EXPECT_EQ(mdbtest::catalogNames(path, MDB_QUERY), (QStringList {QStringLiteral("FindsSummaries"), QStringLiteral("Second query")}));

    // Every row of MSysQueries: object, attribute, Name1, Name2, Expression, Flag.
    const mdbtest::ReadTable rows = readTable(path, QStringLiteral("MSysQueries"));
    ASSERT_TRUE(rows.found);
    QStringList got;
    for (const auto &r : rows.rows) {
        QStringList cells;
        // Column 2 is passed over. A NULL becomes ~ so that it stays distinct from an empty text
        // and from 0.
        for (int c : {0, 1, 3, 4, 5, 6}) {
            cells << (r[std::size_t(c)].isNull ? QStringLiteral("~") : r[std::size_t(c)].text);
        }
        got << cells.join(u'|');
    }
    // Each query has its own object number, the second one higher than the first. In these rows
    // attribute 3 carries 2 for DISTINCT and 1 for SELECT *, 5 names the source, 6 is one output
    // column with its alias, 8 the condition, 11 the sort order with D for descending, and 255
    // closes the query. SELECT * has no row of attribute 6.
    const QStringList expected = {
        QStringLiteral("-2147483647|0|~|~|~|0"),
        QStringLiteral("-2147483647|1|~|~|~|1"),
        QStringLiteral("-2147483647|3|~|~|~|2"),
        QStringLiteral("-2147483647|5|Finds Table|~|~|~"),
        QStringLiteral("-2147483647|6|~|~|[Finds Table].Deposit|0"),
        QStringLiteral("-2147483647|6|ObjNo|~|[Finds Table].[Object Number]|0"),
        QStringLiteral("-2147483647|8|~|~|([Finds Table].Deposit > 0)|~"),
        QStringLiteral("-2147483647|11|D|~|[Finds Table].Deposit|~"),
        QStringLiteral("-2147483647|255|~|~|~|~"),
        QStringLiteral("-2147483646|0|~|~|~|0"),
        QStringLiteral("-2147483646|1|~|~|~|1"),
        QStringLiteral("-2147483646|3|~|~|~|1"),
        QStringLiteral("-2147483646|5|FindsSummaries|~|~|~"),
        QStringLiteral("-2147483646|255|~|~|~|~"),
    };
    EXPECT_EQ(got, expected);
}

TEST_F(MdbWriterTest, WriteReplacesTheTargetOnlyWhenComplete)
{
    const QString path = m_dir.filePath(QStringLiteral("data.mdb"));
    ASSERT_TRUE(testsupport::writeFile(path, "previous content"));

    Database bad;
    // A valid table comes first, so the failure arises in the second table and not at the very
    // start.
    bad.tables.push_back(everyTypeTable());
    bad.tables.push_back(Table::fromRows(QStringLiteral("Broken"), {{QStringLiteral("N"), ColumnType::Long}},
                                         {{std::int64_t(1)}, {QStringLiteral("not a number")}}));
    QString error;
    EXPECT_FALSE(writeDatabase(bad, path, &error));
    // Rows are counted from 0 in messages, so row 1 is the second one, which holds the text.
    EXPECT_TRUE(error.contains(QStringLiteral("\"Broken\", row 1, column \"N\""))) << error.toStdString();
    EXPECT_EQ(testsupport::readFile(path), QByteArray("previous content"));
    // The old file must be the single entry left: a failed write may not leave a partial or
    // temporary file beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("data.mdb")});

    Database good;
    good.tables.push_back(everyTypeTable());
    // The same path is now overwritten, which shows that the existing file was no obstacle in the
    // failed attempt.
    EXPECT_TRUE(writeDatabase(good, path, &error)) << error.toStdString();
    expectTableReadsBack(path, good.tables[0]);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("data.mdb")});
}

TEST_F(MdbWriterTest, UnwritableFolderIsReported)
{
    ASSERT_TRUE(testsupport::writeFile(m_dir.filePath(QStringLiteral("plain-file")), "x"));
    Database db;
    db.tables.push_back(everyTypeTable());
    // Two ways for the parent folder to be unusable: it is an ordinary file, or it does not exist.
    for (const QString &path : {m_dir.filePath(QStringLiteral("plain-file/data.mdb")),
                                m_dir.filePath(QStringLiteral("missing/data.mdb"))}) {
        QString error;
        EXPECT_FALSE(writeDatabase(db, path, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("data.mdb"))) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    // Also shows that the writer did not create the missing folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {QStringLiteral("plain-file")});
}

struct BadDescription {
    // Becomes part of the test's name, so it may hold just letters, digits and underscores.
    const char *title;
    // Receives a valid database and breaks one thing in it.
    std::function<void(Database &)> spoil;
    const char *message; ///< part of the error expected
};

// Takes the temporary folder from the fixture and adds the parameter to it.
class MdbWriterRejects : public MdbWriterTest, public ::testing::WithParamInterface<BadDescription> {};

TEST_P(MdbWriterRejects, WithAMessageAndNoFile)
{
    Database db;
    // Valid as it stands, so the refusal can be put down to the change that spoil makes next.
    db.tables.push_back(Table::fromRows(QStringLiteral("Features"),
                                        {{QStringLiteral("Feature"), ColumnType::Long},
                                         {QStringLiteral("Code"), ColumnType::Text, 5},
                                         {QStringLiteral("Small"), ColumnType::Integer}},
                                        {{std::int64_t(1), QStringLiteral("ab"), std::int64_t(3)}}));
    GetParam().spoil(db);
    const QString path = m_dir.filePath(QStringLiteral("x.mdb"));
    QString error;
    EXPECT_FALSE(writeDatabase(db, path, &error));
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().message))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Rebuilds the Features table of the test above with one value exchanged; `column` is 0 to 2. The
// columns must stay the same as there, because the expected messages mention the limit of 5
// characters and the types.
Table withValue(int column, Value value)
{
    std::vector<Value> row {std::int64_t(1), QStringLiteral("ab"), std::int64_t(3)};
    row[std::size_t(column)] = std::move(value);
    return Table::fromRows(QStringLiteral("Features"),
                           {{QStringLiteral("Feature"), ColumnType::Long},
                            {QStringLiteral("Code"), ColumnType::Text, 5},
                            {QStringLiteral("Small"), ColumnType::Integer}},
                           {row});
}

// Most limits are passed by the smallest step: a name of 65 characters, a text size of 256, six
// characters in a column of five. FEATURE beside Feature and a query called features beside the
// table Features show that names are compared without regard to case, and that tables and queries
// share one set of names.
INSTANTIATE_TEST_SUITE_P(
    BadDescriptions, MdbWriterRejects,
    ::testing::Values(
        BadDescription {"EmptyTableName", [](Database &db) { db.tables[0].name.clear(); }, "is empty"},
        BadDescription {"LongName", [](Database &db) { db.tables[0].columns[0].name = QString(65, u'a'); }, "longer than 64"},
        BadDescription {"Bracket", [](Database &db) { db.tables[0].columns[0].name = QStringLiteral("a[b]"); }, "does not allow"},
        BadDescription {"DuplicateColumn", [](Database &db) { db.tables[0].columns[1].name = QStringLiteral("FEATURE"); }, "two columns"},
        BadDescription {"DuplicateObject", [](Database &db) { db.queries.push_back({QStringLiteral("features"), QStringLiteral("SELECT * FROM Features")}); }, "used twice"},
        BadDescription {"SystemName", [](Database &db) { db.tables[0].name = QStringLiteral("MSysObjects"); }, "reserved"},
        BadDescription {"TextSize", [](Database &db) { db.tables[0].columns[1].size = 256; }, "Text sizes are 1 to 255"},
        BadDescription {"NoColumns", [](Database &db) { db.tables[0].columns.clear(); }, "1 to 255"},
        BadDescription {"UnionQuery", [](Database &db) { db.queries.push_back({QStringLiteral("U"), QStringLiteral("SELECT a FROM x UNION SELECT b FROM y")}); }, "UNION"},
        BadDescription {"UpdateQuery", [](Database &db) { db.queries.push_back({QStringLiteral("U"), QStringLiteral("UPDATE x SET a = 1")}); }, "only SELECT"},
        BadDescription {"TextTooLong", [](Database &db) { db.tables[0] = withValue(1, QStringLiteral("abcdef")); }, "longer than the column's 5"},
        BadDescription {"IntegerRange", [](Database &db) { db.tables[0] = withValue(2, std::int64_t(40000)); }, "out of the range of Integer"},
        BadDescription {"WrongType", [](Database &db) { db.tables[0] = withValue(0, 1.5); }, "does not suit a Long Integer"},
        BadDescription {"RowTooLarge", [](Database &db) {
            // Each column is within its own limit, but ten texts of 255 characters at two bytes
            // each need 5100 bytes, more than a row may take.
            std::vector<Column> columns;
            std::vector<Value> row;
            for (int i = 0; i < 10; ++i) {
                columns.push_back({QStringLiteral("T%1").arg(i), ColumnType::Text, 255});
                row.push_back(QString(255, QChar(0x3b1))); // Greek: two bytes a character
            }
            db.tables[0] = Table::fromRows(QStringLiteral("Wide"), columns, {row});
        }, "more than the 4080 a page holds"}),
    [](const ::testing::TestParamInfo<BadDescription> &p) { return std::string(p.param.title); });


TEST_F(MdbWriterTest, WideDefinitionsAndTinyRowsKeepWithinPageLimits)
{
    // 200 columns with long names: the table definition runs over several pages.
    std::vector<Column> columns;
    for (int i = 0; i < 200; ++i) {
        // Names have 53 characters, within the limit of 64. At two bytes a character, 200 of them
        // need 21,200 bytes, more than five pages for the names alone. The padded number keeps
        // them distinct and equally long.
        columns.push_back({QStringLiteral("Column number %1 with a long name for the definition").arg(i, 3, 10, QChar(u'0')),
                           i % 2 ? ColumnType::Long : ColumnType::Text, 10});
    }
    Table wide;
    wide.name = QStringLiteral("Wide");
    wide.columns = columns;
    wide.rowCount = 3;
    wide.row = [](std::int64_t r, std::vector<Value> &v) {
        for (std::size_t i = 0; i < v.size(); ++i) {
            // Must follow the same odd and even pattern as the column types above. Row 2, column 5
            // holds 2005, so a value that ends up in another row or column is noticed.
            v[i] = i % 2 ? Value(std::int64_t(r * 1000 + std::int64_t(i))) : Value(QStringLiteral("v%1").arg(r));
        }
    };
    // Rows of three bytes: more would fit on a page than a row pointer can address.
    Table flags;
    flags.name = QStringLiteral("Flags");
    flags.columns = {{QStringLiteral("On"), ColumnType::Boolean}};
    flags.rowCount = 1000;
    // True for rows 0, 3, 6 and so on. The uneven pattern shows a row lost or shifted where one
    // page ends and the next begins.
    flags.row = [](std::int64_t r, std::vector<Value> &v) { v[0] = r % 3 == 0; };
    Database db;
    db.tables = {wide, flags};
    const QString path = write(db);
    expectTableReadsBack(path, db.tables[0]);
    expectTableReadsBack(path, db.tables[1]);
}

} // namespace
