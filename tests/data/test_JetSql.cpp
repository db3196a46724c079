// Jet SQL translation: a table of texts and what SQLite must see, then the meaning checked
// by running translated texts against a small database.
#include "data/uAttributeDatabase.h"
#include "data/uDataError.h"
#include "data/uJetFunctions.h"
#include "data/uJetSql.h"

#include "DataFixtures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace data;

namespace {

// The Jet text given and the exact SQLite text expected, spacing included.
struct TranslationCase {
    const char *jet;
    const char *sqlite;
};

class JetTranslation : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(JetTranslation, GivesSqliteText)
{
    const TranslationCase c = GetParam();
    // Compared character by character: DISTINCTROW is removed without its surrounding spaces, so
    // its case expects two spaces after SELECT.
    EXPECT_EQ(translateJetSql(QString::fromUtf8(c.jet)).sql, QString::fromUtf8(c.sqlite)) << c.jet;
}

// Each case is a separate test. The & cases wrap every operand in ifnull because SQLite's || gives
// NULL as soon as one side is NULL. Parameters are numbered by first appearance and matched
// without regard to case, so :aFeature, :Other, :afeature become ?1, ?2, ?1. In 5--3 a space is
// put between the minus signs, since SQLite would read the pair as the start of a comment. &H1F is
// 1*16 + 15 = 31.
INSTANTIATE_TEST_SUITE_P(
    Cases, JetTranslation,
    ::testing::Values(
        // Double-quoted texts are string literals, quotes inside them kept.
        TranslationCase{R"(SELECT "Feature" AS Status FROM Features)", R"(SELECT 'Feature' AS Status FROM Features)"},
        TranslationCase{R"(SELECT "" AS Description)", R"(SELECT '' AS Description)"},
        TranslationCase{R"(SELECT "it's ""so""")", R"(SELECT 'it''s "so"')"},
        TranslationCase{R"(SELECT 'a;b' FROM t)", R"(SELECT 'a;b' FROM t)"},
        // Bracketed names become SQLite identifiers; text inside them is never touched.
        TranslationCase{"SELECT [Fill of], [True] FROM [Context Data]", R"(SELECT "Fill of", "True" FROM "Context Data")"},
        TranslationCase{"SELECT t.[a\"b] FROM t", R"(SELECT t."a""b" FROM t)"},
        // Semicolons: dropped inside the text and at the end.
        TranslationCase{"SELECT a FROM t WHERE a In (SELECT b FROM u;);", "SELECT a FROM t WHERE a In (SELECT b FROM u)"},
        TranslationCase{"SELECT 1;;  ", "SELECT 1"},
        // Yes/No constants, Mod, DISTINCTROW.
        TranslationCase{"SELECT * FROM f WHERE HasPhotos = True AND x<>False", "SELECT * FROM f WHERE HasPhotos = (-1) AND x<>0"},
        TranslationCase{"SELECT f.True FROM f", "SELECT f.True FROM f"},
        TranslationCase{"SELECT a Mod 3 FROM t", "SELECT a % 3 FROM t"},
        TranslationCase{"SELECT DISTINCTROW a FROM t", "SELECT  a FROM t"},
        // Jet functions.
        TranslationCase{"SELECT IIf(a>1,\"y\",\"n\"), Nz(b,0), Left(c,2), Mid(c,2,1), Len(c) FROM t",
                        "SELECT iif(a>1,'y','n'), jet_nz(b,0), jet_left(c,2), substr(c,2,1), length(c) FROM t"},
        TranslationCase{"SELECT a FROM t LEFT JOIN u ON t.a=u.a", "SELECT a FROM t LEFT JOIN u ON t.a=u.a"},
        // & concatenates, Null counting as empty.
        TranslationCase{"SELECT a & \" \" & b AS ab FROM t", "SELECT (ifnull(a,'') || ifnull(' ','') || ifnull(b,'')) AS ab FROM t"},
        TranslationCase{"SELECT x FROM t WHERE a & b = \"xy\"", "SELECT x FROM t WHERE (ifnull(a,'') || ifnull(b,'')) = 'xy'"},
        TranslationCase{"SELECT f(a & b, c) FROM t", "SELECT f((ifnull(a,'') || ifnull(b,'')), c) FROM t"},
        TranslationCase{"SELECT &H1F", "SELECT 31"},
        // Dates, TOP, parameters.
        TranslationCase{"SELECT * FROM t WHERE d > #6/24/2015#", "SELECT * FROM t WHERE d > '2015-06-24 00:00:00'"},
        TranslationCase{"SELECT * FROM t WHERE d = #1760-06-05 13:05#", "SELECT * FROM t WHERE d = '1760-06-05 13:05:00'"},
        TranslationCase{"SELECT TOP 5 a FROM t ORDER BY a", "SELECT a FROM t ORDER BY a LIMIT 5"},
        TranslationCase{"SELECT a FROM t WHERE a=:aFeature AND b=:Other AND c=:afeature",
                        "SELECT a FROM t WHERE a=?1 AND b=?2 AND c=?1"},
        TranslationCase{"SELECT a FROM t WHERE a=? OR b=?", "SELECT a FROM t WHERE a=?1 OR b=?2"},
        TranslationCase{"SELECT a-[b], 5 - -3, 6/ *", "SELECT a-\"b\", 5 - -3, 6/ *"},
        TranslationCase{"SELECT 5--3", "SELECT 5- -3"},
        TranslationCase{"SELECT 'x' ':notAParam' FROM t", "SELECT 'x' ':notAParam' FROM t"}));

// Unclosed quotes, brackets and dates, an & without a right side and TOP with PERCENT must all be
// refused by the translator itself, before SQLite sees them. Anything but blanks or semicolons
// after a closing semicolon counts as a second statement, even a lone 5.
TEST(JetSql, RefusesBrokenTextAndSecondStatements)
{
    const char *bad[] = {
        "SELECT 'open", "SELECT \"open", "SELECT [open FROM t", "SELECT #1/2/2003", "SELECT #not a date#",
        "SELECT 1; DROP TABLE t", "SELECT 1; SELECT 2", "SELECT 1; 5", "SELECT a & FROM t", "SELECT TOP 5 PERCENT a FROM t",
    };
    for (const char *text : bad) {
        try {
            translateJetSql(QString::fromUtf8(text));
            // Reached only when nothing was thrown; it records the failure and lets the loop go on
            // to the remaining texts.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const DataError &error) {
            EXPECT_EQ(error.kind(), DataErrorKind::SqlError) << text;
            EXPECT_FALSE(error.message().isEmpty());
        }
    }
}

TEST(JetSql, RefusesTextNestedTooDeeply)
{
    // A hundred thousand open parentheses must end in a DataError and not exhaust the stack. The
    // balanced text below has to pass, so a limit on nesting may not go under 100 levels.
    EXPECT_THROW(translateJetSql(QStringLiteral("SELECT ") + QString(100000, QLatin1Char('('))), DataError);
    EXPECT_NO_THROW(translateJetSql(QStringLiteral("SELECT ") + QString(100, QLatin1Char('(')) + QLatin1Char('1')
                                    + QString(100, QLatin1Char(')'))));
}

TEST(JetSql, ParameterSlotsByNameAndPosition)
{
    // Four markers make three slots: :B shares the slot of :b, which keeps its first spelling, and
    // ? takes a slot of its own with an empty name.
    const TranslatedSql t = translateJetSql(QStringLiteral("SELECT :b, :a, ?, :B"));
    EXPECT_EQ(t.parameters, (QStringList{QStringLiteral("b"), QStringLiteral("a"), QString()}));
}

TEST(JetLike, WildcardsOfJet)
{
    struct Case {
        const char *value;
        const char *pattern;
        bool match;
    };
    // Matching ignores case, so [a-c] accepts the B of Bone. The question mark stands for exactly
    // one character and # for one digit, [!...] negates a set, [*] is a plain star, and % has no
    // special meaning. The long run of a's can never match a pattern ending in c; a matcher that
    // retries every split of its nine stars would take very long to find that out.
    const Case cases[] = {
        {"Pottery", "pot*", true},  {"Pottery", "*TERY", true}, {"Pottery", "P?ttery", true}, {"Pottery", "P?tery", false},
        {"Ab12", "Ab##", true},     {"Abx2", "Ab##", false},    {"Bone", "[a-c]one", true},   {"Done", "[a-c]one", false},
        {"Done", "[!a-c]one", true}, {"50%", "50%", true},      {"a*b", "a[*]b", true},       {"", "*", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jetLike(QString::fromUtf8(c.value), QString::fromUtf8(c.pattern)), c.match) << c.value << " " << c.pattern;
}

// When the closing ORDER BY names only plain columns, the translation also offers the sort keys
// and the same statement without its order, so the caller can sort the rows. In all other cases
// both stay empty, and the caller has to run the full text.
TEST(JetSql, ClosingOrderOfColumnNamesIsHandedToTheCaller)
{
    struct Case {
        const char *jet;
        const char *keys; ///< table.column and direction, joined by commas; "" for none
        const char *without;
    };
    // A column written without its table gives an empty table part, hence ".a asc". Brackets are
    // gone from the key, so [b c] appears as "b c", and a missing direction means ascending. After
    // a UNION the order belongs to the combined rows and is still handed over.
    const Case cases[] = {
        {"SELECT a FROM T ORDER BY a", ".a asc", "SELECT a FROM T"},
        {"SELECT T.a, [b c] FROM T WHERE a = :p ORDER BY T.a DESC, [b c];", "T.a desc,.b c asc",
         "SELECT T.a, \"b c\" FROM T WHERE a = ?1"},
        {"SELECT a FROM T UNION SELECT a FROM U ORDER BY a", ".a asc", "SELECT a FROM T UNION SELECT a FROM U"},
        // Left to SQLite: the rows kept depend on the order, expressions, collations, an
        // ORDER BY inside, or none at all.
        {"SELECT TOP 5 a FROM T ORDER BY a", "", ""},
        {"SELECT a FROM T ORDER BY a + 1", "", ""},
        {"SELECT a FROM T ORDER BY a COLLATE NOCASE", "", ""},
        {"SELECT a FROM (SELECT a FROM T ORDER BY a)", "", ""},
        {"SELECT a FROM T WHERE b = 'x ORDER BY a'", "", ""},
        {"SELECT a FROM T ORDER BY 1", "", ""},
    };
    for (const Case &c : cases) {
        const TranslatedSql t = translateJetSql(QString::fromUtf8(c.jet));
        QStringList keys;
        // Flattens the keys into one string, so that their number, sequence and direction are
        // checked by a single comparison.
        for (const OrderKey &k : t.order)
            keys << k.table + QLatin1Char('.') + k.column + (k.descending ? QStringLiteral(" desc") : QStringLiteral(" asc"));
        EXPECT_EQ(keys.join(QLatin1Char(',')), QString::fromUtf8(c.keys)) << c.jet;
        EXPECT_EQ(t.sqlWithoutOrder, QString::fromUtf8(c.without)) << c.jet;
    }
}

// Runs translated texts through AttributeDatabase on a three-row table, checking what the queries
// return where the tests above check how they are written.
class JetSemantics : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("t.sqlite"));
        // Name is declared NOCASE, which lets SQLite compare it without regard to case, and Flag
        // stores Yes as -1, the value True is translated to. The file must be complete before
        // openCopy opens it; a failed assertion leaves SetUp and the test body is not run.
        ASSERT_TRUE(datatest::execSql(
            path, {QStringLiteral("CREATE TABLE Features (Feature INTEGER, Name VARCHAR(20) COLLATE NOCASE, Flag BOOLEAN)"),
                   QStringLiteral("INSERT INTO Features VALUES (1,'Ditch',-1),(2,NULL,0),(3,'pit',0)")}));
        db.openCopy(path);
    }

    QString first(const QString &sql, const QueryParameters &p = {})
    {
        auto rs = db.openRecordset(sql, p);
        return rs->recordCount() > 0 ? rs->text(0, 0) : QStringLiteral("<none>");
    }

    // Declared before db and so destroyed after it: the database object is gone before the folder
    // holding its file.
    testsupport::TempDir dir;
    QString path;
    AttributeDatabase db;
};

TEST_F(JetSemantics, TextsKeepTheirJetMeaning)
{
    // A double-quoted word naming a column is still the word.
    EXPECT_EQ(first(QStringLiteral("SELECT \"Feature\" AS Status FROM Features")), QStringLiteral("Feature"));
    // Name is Null in row 2 and counts as empty, leaving "/2". Plain SQLite concatenation would
    // make the whole result NULL.
    EXPECT_EQ(first(QStringLiteral("SELECT Name & \"/\" & Feature FROM Features WHERE Feature=2")), QStringLiteral("/2"));
    // Flag=True becomes Flag = (-1), which matches the -1 stored in row 1; a stored 1 would not
    // match.
    EXPECT_EQ(first(QStringLiteral("SELECT IIf(Flag=True,\"yes\",\"no\") FROM Features WHERE Feature=1")), QStringLiteral("yes"));
    EXPECT_EQ(first(QStringLiteral("SELECT Nz(Name,\"(none)\") FROM Features WHERE Feature=2")), QStringLiteral("(none)"));
    // Only 'pit' fits: the capital P matches it regardless of case, and the Null name matches no
    // pattern.
    EXPECT_EQ(first(QStringLiteral("SELECT Count(*) FROM Features WHERE Name Like \"P*\"")), QStringLiteral("1"));
    // Texts compare without regard to case, as in Jet.
    EXPECT_EQ(first(QStringLiteral("SELECT Feature FROM Features WHERE Name = 'DITCH'")), QStringLiteral("1"));
    // The semicolon inside the parentheses has to be dropped, or SQLite would end the statement in
    // the middle of the subquery.
    EXPECT_EQ(first(QStringLiteral("SELECT Feature FROM Features WHERE Feature In (SELECT Feature FROM Features WHERE Feature=3;);")),
              QStringLiteral("3"));
}

TEST_F(JetSemantics, ParametersAreBoundNeverWritten)
{
    QueryParameters p;
    p.set(QStringLiteral("aFeature"), 3);
    EXPECT_EQ(first(QStringLiteral("SELECT Name FROM Features WHERE Feature=:aFeature"), p), QStringLiteral("pit"));
    QueryParameters byPosition;
    byPosition.set(0, 1);
    // A value set by position fills the slot with that index, counted from 0, whatever name the
    // text gives it.
    EXPECT_EQ(first(QStringLiteral("SELECT Name FROM Features WHERE Feature=:whatever"), byPosition), QStringLiteral("Ditch"));
    try {
        // With no value given the query must fail and name the parameter. Running it with NULL
        // bound instead would return no rows and look like an honest empty result.
        db.openRecordset(QStringLiteral("SELECT Name FROM Features WHERE Feature=:aFeature"));
        ADD_FAILURE() << "ran without a parameter value";
    } catch (const DataError &error) {
        EXPECT_EQ(error.kind(), DataErrorKind::MissingParameter);
        EXPECT_TRUE(error.message().contains(QStringLiteral("aFeature")));
    }
}

// A missing table must stay distinguishable from other SQL errors, because callers can take it as
// an answer in itself, such as a database without a version table. A missing column in an existing
// table is an ordinary SqlError.
TEST_F(JetSemantics, MissingTableIsItsOwnKindAndNothingWrites)
{
    try {
        db.openRecordset(QStringLiteral("SELECT tblDLV_Version.DatabaseVersion From tblDLV_Version;"));
        ADD_FAILURE();
    } catch (const DataError &error) {
        EXPECT_EQ(error.kind(), DataErrorKind::MissingTable);
        EXPECT_TRUE(error.message().contains(QStringLiteral("tblDLV_Version")));
        EXPECT_EQ(oleErrorCode(error.kind()), -2147217865);
    }
    try {
        db.openRecordset(QStringLiteral("SELECT Nothing FROM Features"));
        ADD_FAILURE();
    } catch (const DataError &error) {
        EXPECT_EQ(error.kind(), DataErrorKind::SqlError);
    }
    // Statements that change data must throw through openRecordset. The count afterwards shows
    // that the table and its three rows survived the DELETE and the DROP.
    for (const char *change : {"DELETE FROM Features", "UPDATE Features SET Name='x'", "DROP TABLE Features"}) {
        EXPECT_THROW(db.openRecordset(QString::fromUtf8(change)), DataError) << change;
    }
    EXPECT_EQ(first(QStringLiteral("SELECT Count(*) FROM Features")), QStringLiteral("3"));
}

} // namespace

namespace {

// SQLite gets a RIGHT JOIN as a LEFT JOIN with its sides swapped, and nested joins as a flat chain
// where the rows stay the same. Flattening a LEFT JOIN inside a LEFT JOIN works when the inner
// condition fails for a missing b: then b.y is NULL, b.y = c.y is not true, and c comes out NULL
// in both forms.
TEST(JetJoins, RightJoinsTurnedAndNestedJoinsUnnestedOnlyWhereSafe)
{
    // Why the later cases stay nested: an INNER JOIN moved outside would drop rows of a that have
    // no match; a condition on c.x needs c before the chain has joined it; "OR c.y IS NULL" could
    // match rows of c even when b is missing; and a bare x does not say which table it belongs to.
    // A comma join has nothing to turn.
    const struct {
        const char *jet;
        const char *sqlite;
    } cases[] = {
        {"SELECT * FROM a RIGHT JOIN b ON a.x = b.x WHERE b.x=1", "SELECT * FROM b LEFT JOIN a ON a.x = b.x WHERE b.x=1"},
        {"SELECT * FROM (a LEFT JOIN (b LEFT JOIN c ON b.y = c.y) ON a.x = b.x) ORDER BY a.x",
         "SELECT * FROM a LEFT JOIN b ON a.x = b.x LEFT JOIN c ON b.y = c.y ORDER BY a.x"},
        {"SELECT * FROM [T 1] AS p INNER JOIN (q INNER JOIN r ON q.k=r.k) ON p.k=q.k",
         "SELECT * FROM \"T 1\" AS p INNER JOIN q ON p.k=q.k INNER JOIN r ON q.k=r.k"},
        // Not the same result when unnested: kept as written.
        {"SELECT * FROM a LEFT JOIN (b INNER JOIN c ON b.y = c.y) ON a.x = b.x",
         "SELECT * FROM a LEFT JOIN (b INNER JOIN c ON b.y = c.y) ON a.x = b.x"},
        {"SELECT * FROM a LEFT JOIN (b LEFT JOIN c ON b.y = c.y) ON a.x = c.x",
         "SELECT * FROM a LEFT JOIN (b LEFT JOIN c ON b.y = c.y) ON a.x = c.x"},
        {"SELECT * FROM a LEFT JOIN (b LEFT JOIN c ON b.y = c.y OR c.y IS NULL) ON a.x = b.x",
         "SELECT * FROM a LEFT JOIN (b LEFT JOIN c ON b.y = c.y OR c.y IS NULL) ON a.x = b.x"},
        {"SELECT * FROM a LEFT JOIN (b LEFT JOIN c ON b.y = c.y) ON x = b.x",
         "SELECT * FROM a LEFT JOIN (b LEFT JOIN c ON b.y = c.y) ON x = b.x"},
        {"SELECT * FROM a, b WHERE a.x = b.x", "SELECT * FROM a, b WHERE a.x = b.x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(translateJetSql(QString::fromUtf8(c.jet)).sql, QString::fromUtf8(c.sqlite)) << c.jet;
}

} // namespace

#include "data/uJetStoredQuery.h"

namespace {

TEST(StoredQuery, RebuildsTheSelectTextFromItsRows)
{
    // The rows Access keeps for queryTestV2003.mdb's SelectQuery, in their stored order.
    const auto row = [](int attribute, const char *name1, const char *name2, const char *expression, std::optional<int> flag) {
        // An empty flag is kept apart from 0, since the stored rows contain both.
        return StoredQueryRow{attribute, QString::fromUtf8(name1), QString::fromUtf8(name2), QString::fromUtf8(expression), flag};
    };
    // The first number says which part of the query a row describes: 3 options, 5 tables, 6 output
    // columns, 7 joins, 8 the condition, 11 the order. The ORDER BY row stands before the WHERE
    // row here, so clauses must be placed by that number and not by row position.
    const QVector<StoredQueryRow> rows = {
        row(0, "", "", "", 0),
        row(255, "", "", "", std::nullopt),
        row(1, "", "", "", 1),
        row(3, "", "", "", 2),
        row(5, "Table1", "", "", std::nullopt),
        row(5, "Table2", "", "", std::nullopt),
        row(5, "Table3", "", "", std::nullopt),
        row(6, "", "", "Table1.*", 0),
        row(6, "", "", "Table2.col1", 0),
        row(6, "", "", "Table2.col2", 0),
        row(6, "", "", "Table3.col3", 0),
        row(7, "Table1", "Table3", "Table1.col1 = Table3.col1", 2),
        row(7, "Table3", "Table2", "Table3.col1 = Table2.col1", 1),
        row(7, "Table3", "Table2", "Table3.col1 = Table2.col2", 1),
        row(11, "", "", "Table2.col1", std::nullopt),
        row(8, "", "", "(((Table2.col2)=\"foo\" Or (Table2.col2) In (\"buzz\",\"bazz\")))", std::nullopt),
    };
    const StoredQuerySql sql = storedQuerySql(rows);
    EXPECT_TRUE(sql.isSelect);
    EXPECT_TRUE(sql.problem.isEmpty());
    // Join flag 2 gives LEFT JOIN and 1 gives INNER JOIN. The two rows joining Table3 to Table2
    // become one join with both conditions linked by AND, and the earlier join is put in
    // parentheses as its left side. Option flag 2 gives DISTINCT.
    EXPECT_EQ(sql.sql, QStringLiteral("SELECT DISTINCT Table1.*, Table2.col1, Table2.col2, Table3.col3\n"
                                      "FROM (Table1 LEFT JOIN Table3 ON Table1.col1 = Table3.col1) INNER JOIN Table2 ON "
                                      "(Table3.col1 = Table2.col1) AND (Table3.col1 = Table2.col2)\n"
                                      "WHERE (((Table2.col2)=\"foo\" Or (Table2.col2) In (\"buzz\",\"bazz\")))\n"
                                      "ORDER BY Table2.col1"));
    // Aliases, descending order, TOP; action queries and parameter queries are not views.
    const QVector<StoredQueryRow> top = {
        row(1, "", "", "", 1), row(3, "5", "", "", 16), row(5, "Finds Table", "f", "", std::nullopt),
        row(6, "Total", "", "f.a & f.b", 0), row(11, "D", "", "f.a", std::nullopt)};
    // Option flag 16 takes the row count from the first name, so "5" gives TOP 5. "D" in an order
    // row means descending, a table's second name is its alias, and a name containing a space is
    // put in brackets.
    EXPECT_EQ(storedQuerySql(top).sql,
              QStringLiteral("SELECT TOP 5 f.a & f.b AS Total\nFROM [Finds Table] AS f\nORDER BY f.a DESC"));
    // A type row with flag 5 instead of 1 is not a select. The query with a parameter row is
    // reported through problem instead, so a caller has to look at both fields.
    EXPECT_FALSE(storedQuerySql({row(1, "", "", "", 5)}).isSelect);
    EXPECT_FALSE(storedQuerySql({row(1, "", "", "", 1), row(2, "User Name", "", "", 10), row(6, "", "", "x", 0)}).problem.isEmpty());
}

} // namespace

TEST(JetOrder, RowsOrderedHereFollowTheQueryAsAccessWouldOrderThem)
{
    testsupport::TempDir dir;
    const QString path = dir.filePath(QStringLiteral("o.sqlite"));
    // Neither text column is declared NOCASE, so SQLite alone would sort both by byte value,
    // capitals first. That makes it visible which orders are applied by the program and which by
    // SQLite. The values of n follow the order of insertion.
    ASSERT_TRUE(datatest::execSql(
        path, {QStringLiteral("CREATE TABLE T (n INTEGER, t VARCHAR(10), m LONGTEXT)"),
               QStringLiteral("INSERT INTO T VALUES (1,'b','b'),(2,'A','A'),(3,NULL,NULL),(4,'a','a'),(5,'B','B'),(6,'a','a')")}));
    AttributeDatabase db;
    db.openCopy(path);
    // Joins the first column of all rows in recordset order, so each case compares one short
    // string.
    const auto column = [&](const QString &sql) {
        auto rs = db.openRecordset(sql);
        QStringList out;
        for (int r = 0; r < rs->recordCount(); ++r)
            out << rs->text(r, 0);
        return out.join(QLatin1Char(' '));
    };
    struct Case {
        const char *sql;
        const char *numbers;
    };
    // Sorting by t puts Null (3) first, then A, a, a (2 4 6) as equals in table order, then b, B
    // (1 5). The memo m keeps SQLite's byte order: Null, A, B, a, a, b, which is 3 2 5 4 6 1. With
    // t and n both descending, the equal texts are ordered by n and Null comes last: 5 1, 6 4 2,
    // 3.
    const Case cases[] = {
        {"SELECT n FROM T ORDER BY n DESC", "6 5 4 3 2 1"},
        // Texts without regard to case, Nulls first; equal texts keep the table's order.
        {"SELECT n, t FROM T ORDER BY t", "3 2 4 6 1 5"},
        {"SELECT n, t FROM T ORDER BY T.t DESC, n DESC", "5 1 6 4 2 3"},
        // Left to SQLite: memos, a table named by its alias, an expression.
        {"SELECT n, m FROM T ORDER BY m", "3 2 5 4 6 1"},
        {"SELECT x.n FROM T AS x ORDER BY x.n DESC", "6 5 4 3 2 1"},
        {"SELECT n FROM T ORDER BY -n", "6 5 4 3 2 1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(column(QString::fromUtf8(c.sql)), QString::fromUtf8(c.numbers)) << c.sql;

    // The order given is the query's own: removing a sort comes back to it.
    auto rs = db.openRecordset(QStringLiteral("SELECT n FROM T ORDER BY n DESC"));
    // Sorting ascending brings 1 to the top. Clearing the sort must bring back 6, the first row of
    // the query's own descending order; falling back to the table's order would leave 1 there.
    ASSERT_TRUE(rs->setSort(QStringLiteral("[n] ASC")));
    EXPECT_EQ(rs->text(0, 0), QStringLiteral("1"));
    ASSERT_TRUE(rs->setSort(QString()));
    EXPECT_EQ(rs->text(0, 0), QStringLiteral("6"));
    EXPECT_EQ(rs->sort(), QString());
}
