// The query's text form: what is read, what is written, and the messages for what cannot be read.
#include "explore/FindQuery.h"

#include <gtest/gtest.h>

using namespace explore;

namespace {

// One query text and its expected normal form, which may differ from it in order, spacing and
// names.
struct TextCase {
    const char *text;
    const char *printed; ///< what the query read is written as
};

class QueryTextRead : public ::testing::TestWithParam<TextCase> {};

TEST_P(QueryTextRead, ReadsAndWritesBack)
{
    const TextCase &c = GetParam();
    const ParsedQuery parsed = parseQuery(QString::fromUtf8(c.text));
    // Fatal, because the next line dereferences the parsed query.
    ASSERT_TRUE(parsed.query) << parsed.error.toStdString();
    const QString printed = printQuery(*parsed.query);
    EXPECT_EQ(printed.toStdString(), c.printed);
    // What is written reads back as the same query.
    const ParsedQuery again = parseQuery(printed);
    // Guards the dereference below. Comparing the queries, and not just the texts, shows that
    // printing lost nothing, even where the printed text differs from the input.
    ASSERT_TRUE(again.query) << again.error.toStdString();
    EXPECT_EQ(*again.query, *parsed.query);
}

// The cases fix the normal form: facets come out in a set order whatever order they were typed in
// (count before weight is written weight first), spaces around names and values go, a repeated
// value is kept once (10|12|10 becomes 10|12), and "none" follows the date range. A backslash
// keeps a semicolon or bar inside a value, so "Rim\; sherd|A\|B" holds two values, not four. Names
// are read in longer forms too, such as "Object Count" for count.
INSTANTIATE_TEST_SUITE_P(
    Texts, QueryTextRead,
    ::testing::Values(
        TextCase{"Material=Pottery; date=43..410; landscape=Fen edge; text=rim", "Material=Pottery; date=43..410; landscape=Fen edge; text=rim"},
        TextCase{" material = Pottery|Flint ;text= rim   jar ;", "Material=Pottery|Flint; text=rim jar"},
        TextCase{"date=none|..-100", "date=..-100|none"},
        TextCase{"date=43", "date=43"},
        TextCase{"date=-800..-400", "date=-800..-400"},
        TextCase{"count=..3; weight=10..", "weight=10..; count=..3"},
        TextCase{"Object=Rim\\; sherd|A\\|B", "Object=Rim\\; sherd|A\\|B"},
        TextCase{"Context interpretation=Pit fill; Group=Ditch", "context=Pit fill; group=Ditch"},
        TextCase{"feature=5; intervention=10|12|10", "intervention=10|12; feature=5"},
        TextCase{"Completeness=(blank)|Fragment", "Completeness=(blank)|Fragment"},
        TextCase{"Object Count=2", "count=2"}));

// A text that must be refused, with a fragment its message must contain.
struct ErrorCase {
    const char *text;
    const char *named; ///< the part the message must name
};

class QueryTextRefused : public ::testing::TestWithParam<ErrorCase> {};

// The message is searched for the fragment, not compared whole, so its wording can change as long
// as the fragment stays. Where the fragment includes quotation marks, the message must quote
// exactly that part.
TEST_P(QueryTextRefused, NamesThePartThatCannotBeRead)
{
    const ErrorCase &c = GetParam();
    const ParsedQuery parsed = parseQuery(QString::fromUtf8(c.text));
    EXPECT_FALSE(parsed.query);
    EXPECT_TRUE(parsed.error.contains(QString::fromUtf8(c.named))) << parsed.error.toStdString();
}

// A bad range is quoted with its facet name, as in "date=410..43", but a bad number in a list is
// quoted alone: "intervention=10|x" names just "x". Material and material count as the same facet,
// hence "twice". An empty value between bars is refused with a mention of (blank), the written
// form for finds without a value.
INSTANTIATE_TEST_SUITE_P(Errors, QueryTextRefused,
                         ::testing::Values(ErrorCase{"", "empty"}, ErrorCase{" ; ", "empty"},
                                           ErrorCase{"Material=Pottery; rim", "\"rim\""},
                                           ErrorCase{"Colour=red", "\"Colour\""},
                                           ErrorCase{"date=410..43", "\"date=410..43\""},
                                           ErrorCase{"date=Roman", "\"date=Roman\""},
                                           ErrorCase{"weight=a..b", "\"weight=a..b\""},
                                           ErrorCase{"weight=..", "\"weight=..\""},
                                           ErrorCase{"Material=Pottery; material=Flint", "twice"},
                                           ErrorCase{"Material=", "no value"},
                                           ErrorCase{"Material=Pottery||Flint", "(blank)"},
                                           ErrorCase{"intervention=10|x", "\"x\""},
                                           ErrorCase{"a=b=c", "\"a=b=c\""}));

// Clearing Date must drop the range and "none" together.
TEST(FindQuery, ClearingAFacetLeavesTheOthers)
{
    FindQuery query = *parseQuery(QStringLiteral("Material=Pottery; date=43..410|none; weight=1..5; text=rim")).query;
    query.clear(Facet::Date);
    EXPECT_EQ(printQuery(query), QStringLiteral("Material=Pottery; weight=1..5; text=rim"));
    query.clear(Facet::Material);
    query.clear(Facet::Weight);
    // The words are still there, and they alone keep the query from being empty. They are cleared
    // through their own member, not through a facet.
    EXPECT_FALSE(query.isEmpty());
    query.text.clear();
    EXPECT_TRUE(query.isEmpty());
    // An empty query prints as an empty text, which parseQuery refuses, so this one does not read
    // back.
    EXPECT_EQ(printQuery(query), QString());
}

} // namespace
