// The finds a query matches, the counts beside the facets' values, where the finds lie, and the
// date profile, on the small hand-made database of ExploreFixture.h.
#include "ExploreFixture.h"

#include "explore/DateProfile.h"
#include "explore/FindSearch.h"

#include <gtest/gtest.h>

using namespace explore;

namespace {

FindQuery queryOf(const char *text)
{
    if (!*text)
        return {};
    const ParsedQuery parsed = parseQuery(QString::fromUtf8(text));
    EXPECT_TRUE(parsed.query) << parsed.error.toStdString();
    return parsed.query.value_or(FindQuery{});
}

/// "1 2 5": the object numbers of the result, in order.
std::string numbersText(const FindIndex &index, const SearchResult &result)
{
    QList<qint64> numbers = objectNumbers(index, result);
    std::sort(numbers.begin(), numbers.end());
    QStringList parts;
    for (qint64 n : numbers)
        parts << QString::number(n);
    return parts.join(QLatin1Char(' ')).toStdString();
}

/// "Pottery=3 Bone=1": a facet's values and counts as the panel lists them.
std::string countsText(const FindIndex &index, const SearchResult &result, Facet facet)
{
    QStringList parts;
    for (const FacetValue &v : facetValues(index, result, facet))
        parts << v.value + QLatin1Char('=') + QString::number(v.count);
    return parts.join(QLatin1Char(' ')).toStdString();
}

struct SearchCase {
    const char *query;
    const char *finds;
    Facet facet;
    const char *counts;
};

class FacetSearch : public ::testing::TestWithParam<SearchCase> {
protected:
    static void SetUpTestSuite() { s_index = exploretest::smallIndex(); }
    static void TearDownTestSuite() { s_index.reset(); }
    static std::shared_ptr<const FindIndex> s_index;
};
std::shared_ptr<const FindIndex> FacetSearch::s_index;

TEST_P(FacetSearch, MatchesAndCounts)
{
    const SearchCase &c = GetParam();
    SCOPED_TRACE(c.query);
    const SearchResult result = runQuery(*s_index, queryOf(c.query));
    EXPECT_EQ(numbersText(*s_index, result), c.finds);
    EXPECT_EQ(countsText(*s_index, result, c.facet), c.counts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FacetSearch,
    ::testing::Values(
        SearchCase{"", "1 2 3 4 5", Facet::Material, "Pottery=3 Bone=1 Flint=1"},
        // A facet's own ticks do not narrow its counts; the others' do.
        SearchCase{"Material=Pottery", "1 2 5", Facet::Material, "Pottery=3 Bone=1 Flint=1"},
        SearchCase{"Material=Pottery", "1 2 5", Facet::Condition, "Good=2 Poor=1"},
        SearchCase{"Material=Pottery|Flint; Condition=Good", "1 3 5", Facet::Material, "Pottery=2 Flint=1"},
        SearchCase{"Material=Pottery|Flint; Condition=Good", "1 3 5", Facet::Condition, "Good=3 Poor=1"},
        SearchCase{"Completeness=(blank)", "4", Facet::Completeness, "Complete=2 Fragment=2 (blank)=1"},
        // From the map and the record.
        SearchCase{"landscape=Fen edge", "1 2 5", Facet::Landscape, "Fen edge=3 (blank)=1 Roddon=1"},
        SearchCase{"context=Pit fill", "1 2", Facet::GroupInterpretation, "Pit=2"},
        SearchCase{"group=Ditch", "3", Facet::ContextInterpretation, "Ditch cut=1"},
        SearchCase{"intervention=10", "1 2 5", Facet::Material, "Pottery=3"},
        SearchCase{"feature=200", "3", Facet::Material, "Flint=1"},
        // Dates: a range shares a year with the term's; none is a find without a known term.
        SearchCase{"date=30..40", "1 2 3", Facet::Date, "(blank)=1 AD1-400=1 late iron age=1 One bin=1 Unknown term=1"},
        SearchCase{"date=51..400", "1", Facet::Material, "Pottery=1"},
        SearchCase{"date=-200..-150", "", Facet::Material, ""},
        SearchCase{"date=none", "4 5", Facet::Material, "Bone=1 Pottery=1"},
        SearchCase{"date=..0|none", "3 4 5", Facet::Condition, "Good=2 Poor=1"},
        // Ranges of whole numbers leave the empty ones out.
        SearchCase{"weight=10..20", "1 2", Facet::Weight, "(blank)=1 5=1 10=1 20=1 40=1"},
        SearchCase{"count=2..", "2 4", Facet::ObjectCount, "1=3 2=1 3=1"},
        // Words: each must be in the Object, Subgroup, Type or Description, any case.
        SearchCase{"text=RIM", "1 5", Facet::Material, "Pottery=2"},
        SearchCase{"text=rim jar", "1", Facet::Material, "Pottery=1"},
        SearchCase{"text=burnt", "2", Facet::Material, "Pottery=1"},
        SearchCase{"text=rim flint", "", Facet::Material, ""},
        // Punctuation separates words, in the query as in the description.
        SearchCase{"text=jar.", "1", Facet::Material, "Pottery=1"},
        SearchCase{"text=worked-flint", "3", Facet::Material, "Flint=1"}));

TEST(FindPlaces, UnplacedFindsAreCountedButNotMapped)
{
    const auto index = exploretest::smallIndex();
    const SearchResult all = runQuery(*index, {});
    ASSERT_EQ(all.rows.size(), 5u);
    EXPECT_EQ(all.noContext, 1u);  // find 4
    EXPECT_EQ(all.noShape, 1u);    // find 3: intervention 20 has no shape
    EXPECT_EQ(all.undated, 2u);    // finds 4 and 5
    ASSERT_EQ(all.interventionCounts.size(), 1u);
    EXPECT_EQ(all.interventionCounts[0], (std::pair<std::int32_t, std::uint32_t>(10, 3)));
    EXPECT_EQ(interventionsOf(all), QList<qint64>{10});
}

TEST(FindPlaces, ADatasetWithoutContextsVocabularyOrMapStillExplores)
{
    const auto index = exploretest::smallIndex({QStringLiteral("ContextData"), QStringLiteral("PermittedDating"), QStringLiteral("map")});
    EXPECT_FALSE(index->offers(Facet::Date));
    EXPECT_FALSE(index->offers(Facet::Landscape));
    EXPECT_TRUE(index->offers(Facet::Material));
    const SearchResult result = runQuery(*index, queryOf("Material=Pottery; text=rim"));
    EXPECT_EQ(numbersText(*index, result), "1 5");
    EXPECT_EQ(result.noContext, 2u);
    EXPECT_EQ(result.undated, 2u);
    EXPECT_TRUE(result.interventionCounts.empty());
    EXPECT_TRUE(dateProfile(*index, result.rows).empty());
}

TEST(FindSearch, AStopEndsTheWork)
{
    const auto index = exploretest::smallIndex();
    struct Stopped {};
    EXPECT_THROW(runQuery(*index, {}, [] { throw Stopped{}; }), Stopped);
}

struct ProfileCase {
    const char *name;
    std::vector<std::int32_t> finds;
    /// first, last and sum × 144 × 16 (a whole number for every case here) of each bin
    std::vector<std::tuple<int, int, double>> bins;
};

class AoristicProfile : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(AoristicProfile, SpreadsEachFindOverItsYears)
{
    const ProfileCase &c = GetParam();
    const auto index = exploretest::smallIndex();
    std::vector<std::uint32_t> rows;
    for (std::uint32_t r = 0; r < index->size(); ++r) {
        if (std::find(c.finds.begin(), c.finds.end(), index->objectNumber[r]) != c.finds.end())
            rows.push_back(r);
    }
    const std::vector<ProfileBin> bins = dateProfile(*index, rows);
    ASSERT_EQ(bins.size(), c.bins.size());
    for (std::size_t b = 0; b < bins.size(); ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(bins[b].first, std::get<0>(c.bins[b]));
        EXPECT_EQ(bins[b].last, std::get<1>(c.bins[b]));
        EXPECT_NEAR(bins[b].sum * 144 * 16, std::get<2>(c.bins[b]), 1e-6);
    }
}

std::vector<std::tuple<int, int, double>> sixteenBins(double extraIn26to50)
{
    std::vector<std::tuple<int, int, double>> bins;
    for (int k = 0; k < 16; ++k)
        bins.emplace_back(1 + 25 * k, 25 + 25 * k, 144.0 + (k == 1 ? extraIn26to50 : 0));
    return bins;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AoristicProfile,
    ::testing::Values(
        ProfileCase{"OneBin", {2}, {{26, 50, 144 * 16}}},
        ProfileCase{"SixteenBins", {1}, sixteenBins(0)},
        ProfileCase{"Together", {1, 2}, sixteenBins(144 * 16)},
        // -100..43 is 144 years: 1 in the bin -124..-100, 25 in each whole bin, 18 in 26..50.
        ProfileCase{"BcToAd", {3},
                    {{-124, -100, 16}, {-99, -75, 400}, {-74, -50, 400}, {-49, -25, 400}, {-24, 0, 400}, {1, 25, 400}, {26, 50, 288}}},
        ProfileCase{"NoDate", {4, 5}, {}}),
    [](const ::testing::TestParamInfo<ProfileCase> &param) { return std::string(param.param.name); });

TEST(DateProfile, YearsAreWrittenBcAndAd)
{
    EXPECT_EQ(yearText(-410), QStringLiteral("410 BC"));
    EXPECT_EQ(yearText(43), QStringLiteral("AD 43"));
}

} // namespace
