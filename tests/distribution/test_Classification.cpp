// Classes of values: the three methods on tables of values, with ties, one value, two values
// and Nulls; natural breaks against a division worked out by hand.
#include "distribution/Classification.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace distribution;

namespace {

// `classes` is the number asked for; the size of `upper` is the number expected, which may be
// smaller. `upper` holds each class's highest value, in rising order.
struct ClassCase {
    const char *name;
    std::vector<std::optional<double>> values;
    ClassMethod method;
    int classes;
    std::vector<double> upper;
    int nulls;
};

std::vector<std::optional<double>> v(std::initializer_list<double> list)
{
    return {list.begin(), list.end()};
}

} // namespace

TEST(Classification, TableOfValues)
{
    const std::optional<double> null;
    // Equal intervals divide the span: 0 to 10 in five is steps of 2, even where a class stays
    // empty. Quantiles take equal shares of the sorted values: eight values in four classes end at
    // the 2nd, 4th, 6th and 8th, here 1, 1, 1 and 3, and equal ends merge into {1, 3}. A request
    // for 20 classes is brought down to 9.
    const std::vector<ClassCase> cases = {
        {"no value", {}, ClassMethod::NaturalBreaks, 5, {}, 0},
        {"only Nulls", {null, null}, ClassMethod::Quantile, 5, {}, 2},
        {"one value", v({7}), ClassMethod::EqualInterval, 5, {7}, 0},
        {"all the same, equal", v({4, 4, 4, 4}), ClassMethod::EqualInterval, 5, {4}, 0},
        {"all the same, quantile", v({4, 4, 4, 4}), ClassMethod::Quantile, 5, {4}, 0},
        {"all the same, breaks", v({4, 4, 4, 4}), ClassMethod::NaturalBreaks, 9, {4}, 0},
        {"two values, breaks", v({1, 9, 1, 9}), ClassMethod::NaturalBreaks, 5, {1, 9}, 0},
        {"two values, quantile", v({1, 9}), ClassMethod::Quantile, 3, {1, 9}, 0},
        {"equal intervals keep empty classes", v({0, 1, 10}), ClassMethod::EqualInterval, 5, {2, 4, 6, 8, 10}, 0},
        {"quantiles of ten", v({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), ClassMethod::Quantile, 5, {2, 4, 6, 8, 10}, 0},
        {"quantiles with ties merge", v({1, 1, 1, 1, 1, 1, 2, 3}), ClassMethod::Quantile, 4, {1, 3}, 0},
        {"Nulls are left out and counted", {1.0, null, 2.0, 3.0, null}, ClassMethod::EqualInterval, 3, {5.0 / 3, 7.0 / 3, 3}, 2},
        {"classes brought into 3 .. 9", v({0, 10}), ClassMethod::EqualInterval, 20, {10.0 / 9, 20.0 / 9, 30.0 / 9, 40.0 / 9, 50.0 / 9, 60.0 / 9, 70.0 / 9, 80.0 / 9, 10}, 0},
        // By hand: {1,2,3} {10,11,12} {20} has squared deviations 2 + 2 + 0 = 4, and every other
        // division into three runs has more ({1,2,3,10} alone already has 60.75).
        {"natural breaks by hand", v({12, 1, 20, 3, 11, 2, 10}), ClassMethod::NaturalBreaks, 3, {3, 12, 20}, 0},
        // {0,0,1} {5,6} {9,10,10}: the ties keep together.
        {"natural breaks with ties", v({0, 0, 1, 5, 6, 9, 10, 10}), ClassMethod::NaturalBreaks, 3, {1, 6, 10}, 0},
    };
    for (const ClassCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Classes classes = classify(c.values, c.method, c.classes);
        // Fatal, because the loop below reads both lists by the expected size.
        ASSERT_EQ(classes.upper.size(), c.upper.size());
        // Bounds such as 5/3 are not exact in binary, so they are compared within a small
        // tolerance.
        for (std::size_t i = 0; i < c.upper.size(); ++i)
            EXPECT_NEAR(classes.upper[i], c.upper[i], 1e-9);
        EXPECT_EQ(classes.nullCount, c.nulls);
    }
}

TEST(Classification, EveryValueFallsInTheClassItsRangeShows)
{
    const Classes classes = classify(std::vector<double>{1, 2, 3, 10, 11, 12, 20}, ClassMethod::NaturalBreaks, 3);
    // Classes count from 1. A value between two classes belongs to the upper one, so 3.5 goes with
    // 4 to 12, and a value above the last bound, such as 25, stays in the last class.
    struct { double value; int k; } rows[] = {{1, 1}, {3, 1}, {3.5, 2}, {12, 2}, {13, 3}, {20, 3}, {25, 3}};
    for (const auto &r : rows)
        EXPECT_EQ(classes.classOf(r.value), r.k) << r.value;
    EXPECT_EQ(classes.rangeText(1), QStringLiteral("1 \u2013 3"));
    // Whole numbers: each class starts after the one below.
    EXPECT_EQ(classes.rangeText(2), QStringLiteral("4 \u2013 12"));
    EXPECT_EQ(classes.rangeText(3), QStringLiteral("13 \u2013 20"));
    // With a fraction among the values, "one more than the class below" no longer holds, so the
    // second class's text starts at the bound below it: 1 and not 2.
    const Classes parts = classify(std::vector<double>{0.5, 1, 2, 10}, ClassMethod::NaturalBreaks, 3);
    EXPECT_EQ(parts.rangeText(2), QStringLiteral("1 \u2013 2"));
    // A class with a single value shows that number alone and not a range from it to itself.
    const Classes one = classify(std::vector<double>{2.5, 2.5}, ClassMethod::Quantile, 5);
    EXPECT_EQ(one.rangeText(1), QStringLiteral("2.5"));
    EXPECT_EQ(one.classOf(2.5), 1);
}

TEST(Classification, NaturalBreaksOfManyDistinctValuesStayOrdered)
{
    std::vector<double> values;
    // The remainders spread over 0 to 10006 without order, and every third value is lifted by
    // 50000, which gives two clusters with a wide gap between them.
    for (int i = 0; i < 20000; ++i)
        values.push_back(std::fmod(i * 7919.0, 10007.0) + (i % 3 == 0 ? 50000 : 0));
    // naturalBreaks is called directly here, without classify, so the test hands it sorted values;
    // back() is also the largest value only after this.
    std::sort(values.begin(), values.end());
    const std::vector<double> upper = naturalBreaks(values, 5);
    ASSERT_EQ(upper.size(), 5u);
    EXPECT_TRUE(std::is_sorted(upper.begin(), upper.end()));
    EXPECT_EQ(upper.back(), values.back());
    // The gap between the two clusters is a break.
    EXPECT_TRUE(std::find_if(upper.begin(), upper.end(), [](double u) { return u > 10000 && u < 50000; }) != upper.end());
}

TEST(Classification, NumberTexts)
{
    // At most two decimals, no trailing zeros, and no exponent for large numbers.
    struct { double value; const char *text; } rows[] = {{0, "0"}, {12, "12"}, {2.5, "2.5"}, {1.0 / 3, "0.33"}, {-4, "-4"}, {1234567, "1234567"}};
    for (const auto &r : rows)
        EXPECT_EQ(numberText(r.value), QString::fromLatin1(r.text));
}
