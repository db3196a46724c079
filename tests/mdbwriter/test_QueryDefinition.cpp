// How SELECT statements are split into the rows Access keeps for a saved query.

#include "mdb/QueryDefinition.h"

#include <QStringList>

#include <gtest/gtest.h>

using mdbwriter::jet::parseSelectQuery;
using mdbwriter::jet::QueryRow;

namespace {

/// A row as "attribute|flag|Name1|Name2|Expression", "~" for NULL.
QString describe(const QueryRow &r)
{
    // NULL and an empty string are kept apart here: a default QString prints as "~", while a
    // non-null empty one prints as nothing between two bars, so a row holding the wrong kind fails
    // the comparison.
    auto text = [](const QString &s) { return s.isNull() ? QStringLiteral("~") : s; };
    return QStringList {QString::number(r.attribute), r.flag ? QString::number(*r.flag) : QStringLiteral("~"),
                        text(r.name1), text(r.name2), text(r.expression)}
        .join(u'|');
}

struct QueryCase {
    const char *title;
    const char *sql;
    // Order counts: the list is compared as a whole, so the rows must stand in the sequence the
    // parser writes them.
    QStringList rows; ///< without the 0, 1 and 255 rows every query has
};

class QueryDefinitionTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(QueryDefinitionTest, SplitsIntoAttributeRows)
{
    std::vector<QueryRow> rows;
    QString error;
    // A refused statement ends the case here, because its rows would mean nothing; the parser's
    // error text becomes the failure message.
    ASSERT_TRUE(parseSelectQuery(QString::fromUtf8(GetParam().sql), rows, &error)) << error.toStdString();
    QStringList got;
    for (const QueryRow &r : rows) {
        got << describe(r);
    }
    // The three takes below need at least these rows, since taking from an empty list is not
    // allowed in Qt. Each take also shortens the list, so after the third one only the statement's
    // own rows are left.
    ASSERT_GE(got.size(), 3);
    EXPECT_EQ(got.takeFirst(), QStringLiteral("0|0|~|~|~"));
    EXPECT_EQ(got.takeFirst(), QStringLiteral("1|1|~|~|~"));
    EXPECT_EQ(got.takeLast(), QStringLiteral("255|~|~|~|~"));
    EXPECT_EQ(got, GetParam().rows);
}

// In the join rows the flag follows the kind of join: INNER gives 1, LEFT 2, RIGHT 3. The two
// names are aliases where the tables have them, so "Features AS f INNER JOIN [SG Data] s" becomes
// "7|1|f|s|...". The titles become test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Statements, QueryDefinitionTest,
    ::testing::Values(
        QueryCase {"AllFields", "SELECT * FROM FindsSummaries ORDER BY FindsSummaries.Deposit;",
                   {"3|1|~|~|~", "5|~|FindsSummaries|~|~", "11|~|~|~|FindsSummaries.Deposit"}},
        QueryCase {"LeftJoin",
                   "SELECT RegisteredSamples.[Sample Number], SampleResults.EcofactResult\n"
                   "FROM RegisteredSamples \nLEFT JOIN SampleResults \n"
                   "ON RegisteredSamples.[Sample Number] = SampleResults.[Sample Number];",
                   {"3|0|~|~|~", "5|~|RegisteredSamples|~|~", "5|~|SampleResults|~|~",
                    "6|0|~|~|RegisteredSamples.[Sample Number]", "6|0|~|~|SampleResults.EcofactResult",
                    "7|2|RegisteredSamples|SampleResults|RegisteredSamples.[Sample Number] = SampleResults.[Sample Number]"}},
        QueryCase {"NestedJoinsAliasesAndGrouping",
                   "SELECT TOP 10 PERCENT f.Feature, Count(c.[Context Number]) AS [Contexts] "
                   "FROM (Features AS f INNER JOIN [SG Data] s ON f.Feature = s.Feature) "
                   "RIGHT OUTER JOIN ContextData AS c ON (c.[SG Number] = s.[SG Number]) "
                   "WHERE f.Feature In (1, 2) GROUP BY f.Feature, s.[SG Number] HAVING Count(*) > 1 "
                   "ORDER BY f.Feature DESC, 2",
                   {"3|48|10|~|~", "5|~|Features|f|~", "5|~|SG Data|s|~", "5|~|ContextData|c|~",
                    "6|0|~|~|f.Feature", "6|0|Contexts|~|Count(c.[Context Number])",
                    "7|1|f|s|f.Feature = s.Feature", "7|3|s|c|(c.[SG Number] = s.[SG Number])",
                    "8|~|~|~|f.Feature In (1, 2)", "9|0|~|~|f.Feature", "9|0|~|~|s.[SG Number]",
                    "10|~|~|~|Count(*) > 1", "11|~|D|~|f.Feature", "11|~|~|~|2"}},
        QueryCase {"WordsInsideStringsAndBrackets",
                   "SELECT DISTINCTROW [From], 'a FROM b' AS [Where] FROM [Order] WHERE [Group] = \"x, ORDER BY\"",
                   {"3|8|~|~|~", "5|~|Order|~|~", "6|0|~|~|[From]", "6|0|Where|~|'a FROM b'",
                    "8|~|~|~|[Group] = \"x, ORDER BY\""}}),
    [](const ::testing::TestParamInfo<QueryCase> &p) { return std::string(p.param.title); });

TEST(QueryDefinition, RefusesWhatItCannotStore)
{
    // Each statement fails for its own reason: another verb, UNION, INTO, no FROM, an open
    // parenthesis, a join without ON, an empty field, an open bracket.
    for (const char *sql : {"DELETE FROM Features", "SELECT a FROM x UNION SELECT a FROM y", "SELECT a INTO b FROM c",
                            "SELECT a", "SELECT a FROM (x INNER JOIN y ON x.a = y.a", "SELECT a FROM x INNER JOIN y",
                            "SELECT , FROM x", "SELECT [a FROM x"}) {
        std::vector<QueryRow> rows;
        // Declared inside the loop so that text from an earlier statement cannot satisfy the check
        // that this one gave a reason.
        QString error;
        EXPECT_FALSE(parseSelectQuery(QString::fromUtf8(sql), rows, &error)) << sql;
        EXPECT_FALSE(error.isEmpty()) << sql;
    }
}

} // namespace
