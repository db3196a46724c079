/*
 * Checks the query language that selects rows of a vector layer: which texts are understood, which
 * rows they select and how unreadable ones are reported. A small table built in memory gives the
 * tests the same five rows, and its select() turns a query into a string of row numbers that is
 * compared with the expected one. Texts are compiled against the layer's attributes and evaluated
 * in two ways that must agree. Other tests go through the layer's findShapes(), because that is
 * where a bad query turns into a warning. The helpers that build query texts from values are
 * checked by running what they produce.
 */
#include "engine/GisLayerVector.h"
#include "engine/GisQuery.h"
#include "engine/GisQueryText.h"

#include <gtest/gtest.h>

using namespace gis;

namespace {

/// Five shapes with a text, an integer, a real and a text holding numbers.
struct QueryTable {
    GisLayerVector layer;
    QueryTable()
    {
        layer.setName(QStringLiteral("t"));
        layer.addField({QStringLiteral("LANDSCAPE"), GisFieldType::String, 40, 0});
        layer.addField({QStringLiteral("Feature"), GisFieldType::Integer, 9, 0});
        layer.addField({QStringLiteral("Depth"), GisFieldType::Real, 12, 3});
        layer.addField({QStringLiteral("Code"), GisFieldType::String, 10, 0});
        // An absent optional stands for a missing number, which is something else than the empty
        // text in LANDSCAPE or Code.
        struct Row { const char *landscape; std::optional<int> feature; std::optional<double> depth; const char *code; };
        const Row rows[] = {
            {"Fen", 1, 0.5, "12"},
            {"Fen edge", 2, 1.5, "0012"},
            {"Island", 3, std::nullopt, "A1"},
            {"O'Brien's field", 4, 2.5, ""},
            {"", std::nullopt, 3.0, "7"},
        };
        for (const Row &r : rows) {
            // Shapes are created in the order of the rows, so shape i carries rows[i], and the
            // expected strings count from 0.
            const std::uint32_t i = layer.createShape(GisShapeType::Point);
            layer.addPoint(i, QPointF(i, i));
            layer.setAttribute(i, "LANDSCAPE", QString::fromUtf8(r.landscape));
            // Nothing is set for an absent value, so the number stays missing: Feature in row 4
            // and, below, Depth in row 2.
            if (r.feature)
                layer.setAttribute(i, "Feature", QString::number(*r.feature));
            if (r.depth)
                layer.setAttribute(i, "Depth", QString::number(*r.depth));
            layer.setAttribute(i, "Code", QString::fromLatin1(r.code));
        }
    }
    /// Rows selected, as a string of row numbers ("013").
    std::string select(const QString &text) const
    {
        const GisQuery q = GisQuery::compile(text, layer.attributes());
        std::vector<std::uint8_t> all;
        q.evaluate(layer.attributes(), all);
        std::string rows;
        for (std::uint32_t i = 0; i < layer.attributes().rowCount(); ++i) {
            // The row-by-row answer is held against the one computed for the whole table, so each
            // query in these tests also checks that the two ways agree.
            const bool one = q.matches(layer.attributes(), i);
            EXPECT_EQ(one, all[i] != 0) << "row " << i << " of " << text.toStdString();
            // One character for each row, which works for up to ten rows.
            if (one)
                rows += char('0' + i);
        }
        return rows;
    }
};

} // namespace

TEST(Query, FormsTheProgramWritesAndOthersDatasetsHold)
{
    QueryTable t;
    // Unknown results decide several of these cases. In "NOT (Anything = 1 AND Feature = 1)" the
    // first half is unknown for each row. Row 0 gives unknown and true, which stays unknown, and
    // so does row 4, whose Feature is missing. Rows 1 to 3 give unknown and false, which is false,
    // and NOT makes it true: "123". AND binds tighter than OR, so "Feature = 1 OR Feature = 2 AND
    // ..." keeps row 0, while the bracketed form drops it. Compared with the number 12, both "12"
    // and "0012" match.
    struct Case { const char *query; const char *rows; } cases[] = {
        // The program's own forms.
        {"LANDSCAPE In ('Fen','Island')", "02"},
        {"LANDSCAPE IN('Fen','Island')", "02"},
        {"Feature In (1234)", ""},
        {"Feature In (1,3)", "02"},
        {"Feature IN(4)", "3"},
        {"LANDSCAPE = 'Fen'", "0"},
        {"LANDSCAPE = 'O''Brien''s field'", "3"},
        {"LANDSCAPE In ('Fen') AND Feature = '1'", "0"},
        {"Not LANDSCAPE In ('Fen','Island')", "134"},
        {"Landscape = Anything", ""},
        {"LANDSCAPE In ('Fen') AND Code = ''", ""},
        {"Code = ''", "3"},
        // Case of names, keywords and texts.
        {"landscape in ('fen')", "0"},
        {"LANDSCAPE = 'FEN EDGE'", "1"},
        {"feature In (2) or FEATURE in (3)", "12"},
        // Other operators.
        {"Feature <> 2", "023"},
        {"Feature != 2", "023"},
        {"Feature < 3", "01"},
        {"Feature > 3", "3"},
        {"Feature <= 3", "012"},
        {"Feature >= 3", "23"},
        {"3 < Feature", "3"},
        {"Depth = 1.5", "1"},
        {"Depth > 2", "34"},
        {"LANDSCAPE LIKE 'Fen%'", "01"},
        {"LANDSCAPE LIKE '%EDGE'", "1"},
        {"LANDSCAPE LIKE 'Isl_nd'", "2"},
        {"LANDSCAPE NOT LIKE 'Fen%'", "234"},
        {"LANDSCAPE NOT IN ('Fen')", "1234"},
        {"(Feature = 1 OR Feature = 2) AND LANDSCAPE LIKE '%edge'", "1"},
        {"Feature = 1 OR Feature = 2 AND LANDSCAPE LIKE '%edge'", "01"},
        {"NOT (Feature = 1 OR Feature = 4)", "12"},
        {"Feature BETWEEN 2 AND 3", "12"},
        {"Depth IS NULL", "2"},
        {"Feature IS NOT NULL", "0123"},
        {"[LANDSCAPE] = 'Island'", "2"},
        {"\"Feature\" = 3", "2"},
        // Numbers against texts and texts against numbers.
        {"Code = 12", "01"},
        {"Code In (7, 12)", "014"},
        {"Feature = '2'", "1"},
        {"Code > 10", "01"},
        // Missing numbers and unknown names: neither true nor false.
        {"Depth <> 1.5", "034"},
        {"NOT Depth = 1.5", "034"},
        {"Anything = 1", ""},
        {"NOT Anything = 1", ""},
        {"Anything = 1 OR Feature = 1", "0"},
        {"NOT (Anything = 1 AND Feature = 1)", "123"},
        {"Anything In (1)", ""},
        {"1 = 1", "01234"},
        {"", "01234"},
        {"   ", "01234"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(t.select(QString::fromUtf8(c.query)), c.rows) << c.query;
}

// An unreadable text must select no row, whereas an empty text selects all of them. The two must
// not be confused, or a typing error would show the whole layer.
TEST(Query, TextsThatCannotBeParsedSelectNothingAndSayWhy)
{
    QueryTable t;
    for (const char *bad : {"LANDSCAPE In ('Fen'", "LANDSCAPE = 'open", "Feature = = 2", "AND", "Feature In ()",
                            "(((Feature = 1)", "Feature = 1 )", "LANDSCAPE # 'x'", "[Feature = 1", "Feature IS 3",
                            "Feature BETWEEN 1", "Feature 1"}) {
        const GisQuery q = GisQuery::compile(QString::fromLatin1(bad), t.layer.attributes());
        EXPECT_FALSE(q.isValid()) << bad;
        EXPECT_FALSE(q.error().isEmpty()) << bad;
        EXPECT_EQ(t.select(QString::fromLatin1(bad)), "") << bad;
    }
    // Deep nesting is refused rather than overflowing the stack.
    const QString deep = QString(100000, QLatin1Char('(')) + "Feature = 1" + QString(100000, QLatin1Char(')'));
    // The brackets are balanced and the comparison inside is a good one, so the depth alone can
    // make this text invalid.
    EXPECT_FALSE(GisQuery::compile(deep, t.layer.attributes()).isValid());
}

TEST(Query, ABadQueryIsReportedOncePerLayer)
{
    QueryTable t;
    // The same text is searched for three times. Each search comes back empty, but only the first
    // may add a warning.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(t.layer.findShapes(GisExtent::world(), "LANDSCAPE In ('Fen'").empty());
    EXPECT_EQ(t.layer.warnings().size(), 1);
    // The warning quotes the query, so the user can tell which text is meant.
    EXPECT_TRUE(t.layer.warnings().front().contains("LANDSCAPE In ('Fen'"));
}

TEST(Query, TextsBuiltFromValuesSelectExactlyThoseValues)
{
    QueryTable t;
    // Each value, quotes and all, selects its own row and no other.
    const struct {
        QString value;
        const char *rows;
    } values[] = {{"Fen", "0"}, {"Fen edge", "1"}, {"O'Brien's field", "3"}, {"", "4"}, {"'", ""}, {"Fen' OR 'x' = 'x", ""}};
    // Quotes inside a value are doubled, so the last value becomes 'Fen'' OR ''x'' = ''x', one
    // long text that matches no row. Left single, the quotes would end the text after Fen and turn
    // the rest into a condition of its own.
    for (const auto &v : values) {
        EXPECT_EQ(t.select(queryEquals("LANDSCAPE", v.value)), v.rows) << queryEquals("LANDSCAPE", v.value).toStdString();
        EXPECT_EQ(t.select(queryIn("LANDSCAPE", QStringList{v.value})), v.rows) << v.value.toStdString();
    }
    EXPECT_EQ(queryEquals("Material", "Fen's edge"), "Material = 'Fen''s edge'");
    EXPECT_EQ(t.select(queryIn("LANDSCAPE", QStringList{"O'Brien's field", "Island"})), "23");
    // Rows 0 and 3 are excluded and the rest remain, row 4 among them, because an empty text is a
    // value and not a missing one.
    EXPECT_EQ(t.select("Not " + queryIn("LANDSCAPE", QStringList{"O'Brien's field", "Fen"})), "124");
    // Numbers go bare, in the spelling asked for.
    EXPECT_EQ(queryIn("Context_ID", std::vector<std::int64_t>{101, 102}, " In("), "Context_ID In(101,102)");
    EXPECT_EQ(t.select(queryIn("Feature", std::vector<std::int64_t>{2, 4}, " IN(")), "13");
    EXPECT_TRUE(t.layer.warnings().isEmpty()) << t.layer.warnings().join('\n').toStdString();
}

TEST(Query, EachWarningIsHandedOutOnce)
{
    QueryTable t;
    // The quote after Fen ends the text early, and what follows it cannot be parsed.
    t.layer.findShapes(GisExtent::world(), "LANDSCAPE = 'Fen's edge'");
    const QStringList first = t.layer.takeNewWarnings();
    ASSERT_EQ(first.size(), 1);
    EXPECT_TRUE(first[0].contains("LANDSCAPE = 'Fen's edge'")) << first[0].toStdString();
    // The same bad text again leaves nothing new to take, although the first warning has already
    // been handed out.
    t.layer.findShapes(GisExtent::world(), "LANDSCAPE = 'Fen's edge'");
    EXPECT_TRUE(t.layer.takeNewWarnings().isEmpty()) << "told already";
    t.layer.findShapes(GisExtent::world(), "Feature = = 2");
    EXPECT_EQ(t.layer.takeNewWarnings().size(), 1);
    // Taking warnings marks them as told without removing them from the full list.
    EXPECT_EQ(t.layer.warnings().size(), 2) << "all of them stay";
}

// The same query text is run before and after row 2 changes from "Island" to "Marsh". A result
// remembered by its text alone would still be empty the second time.
TEST(Query, CompiledQueriesFollowChangedData)
{
    QueryTable t;
    EXPECT_EQ(t.layer.findShapes(GisExtent::world(), "LANDSCAPE = 'Marsh'").size(), 0u);
    t.layer.setAttribute(2, "LANDSCAPE", "Marsh");
    EXPECT_EQ(t.layer.findShapes(GisExtent::world(), "LANDSCAPE = 'Marsh'"), std::vector<std::uint32_t>{2});
}
