/*
 * Builds seeded sample sites and checks that their records agree with one another in geometry,
 * numbering, dating and pictures. Most tests read one shared model of seed 7, while the tests of
 * repeatability and of pictures build their own. Records refer to each other by number, so the
 * tests first index contexts and groups, then follow the links: a find names its deposit, the
 * deposit names the intervention it fills and its group, and the group names its feature. Lookups
 * that must succeed use at(), which throws on an unknown number and so fails the test.
 */
#include "sampledata/SiteModel.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <unordered_map>

using namespace sample;

namespace {

// Built on the first call and kept for the rest of the program, so the tests share the cost of one
// build. It is handed out as const because a change made by one test would reach the others.
const SiteModel &smallSite()
{
    static const SiteModel site = buildSiteModel(7, DatasetSize::Small);
    return site;
}

} // namespace

TEST(SiteModel, IsTheSameForTheSameSeedOnly)
{
    // A second, separate build with the seed of the shared model, so equality shows that the build
    // repeats itself and not merely that one object equals itself.
    const SiteModel again = buildSiteModel(7, DatasetSize::Small);
    const SiteModel other = buildSiteModel(8, DatasetSize::Small);
    // Asserted, not expected: with differing counts the comparisons by position below would mean
    // nothing.
    ASSERT_EQ(again.features.size(), smallSite().features.size());
    EXPECT_EQ(again.features[5].outline, smallSite().features[5].outline);
    EXPECT_EQ(again.finds.back().position, smallSite().finds.back().position);
    EXPECT_NE(other.features[5].outline, smallSite().features[5].outline);
}

TEST(SiteModel, EverythingLiesInsideWhatHoldsIt)
{
    const SiteModel &site = smallSite();
    std::unordered_map<int, const Context *> contexts;
    for (const Context &c : site.contexts)
        contexts[c.number] = &c;
    // Contexts know only their group's number; this map takes the second step, from the group to
    // its feature's number.
    std::unordered_map<int, int> featureOfGroup;
    for (const StratGroup &g : site.groups)
        featureOfGroup[g.number] = g.feature;

    for (const Feature &f : site.features) {
        EXPECT_TRUE(site.extent.contains(f.outline.boundingRect())) << "feature " << f.number;
        // The odd-even rule matters for ring-shaped outlines: a point in the open centre counts as
        // outside, so an entity drawn there fails.
        for (const Entity &e : f.entities)
            for (const QPointF &p : e.outline)
                EXPECT_TRUE(f.outline.containsPoint(p, Qt::OddEvenFill)) << "entity " << e.number << " of a feature of kind " << int(f.kind);
    }
    for (const Context &c : site.contexts) {
        if (!c.isIntervention())
            continue;
        // Feature numbers start at 1 and follow the order of the vector, so feature 1 is at index
        // 0. A gap or a reordering in the numbering would make this pick the wrong feature.
        const Feature &f = site.features[std::size_t(featureOfGroup.at(c.sgNumber) - 1)];
        for (const QPointF &p : c.outline)
            EXPECT_TRUE(f.outline.containsPoint(p, Qt::OddEvenFill)) << "intervention " << c.number << " of a feature of kind " << int(f.kind);
    }
    for (const Find &find : site.finds) {
        // A find is recorded against a deposit, but the outline tested is that of the intervention
        // the deposit fills, hence two lookups.
        const Context *c = contexts.at(find.deposit);
        const Context *intervention = contexts.at(c->fillOf);
        EXPECT_TRUE(intervention->outline.containsPoint(find.position, Qt::OddEvenFill)) << "find " << find.objectNumber;
    }
}

TEST(SiteModel, FeaturesTakeTheLandscapeOfWhereTheyLieAndFindsTheirPeriod)
{
    const SiteModel &site = smallSite();
    std::unordered_map<int, int> featureOfGroup;
    for (const StratGroup &g : site.groups)
        featureOfGroup[g.number] = g.feature;
    std::unordered_map<int, const Context *> contexts;
    for (const Context &c : site.contexts)
        contexts[c.number] = &c;

    int agreeing = 0;
    for (const Feature &f : site.features) {
        // A feature lies in its landscape: at least part of its outline is on ground of that kind.
        bool touches = false;
        for (const QPointF &p : f.outline)
            touches |= site.terrain.landscapeAt(p) == f.landscape;
        EXPECT_TRUE(touches) << "feature " << f.number;
        // The centre of the bounding box may fall on neighbouring ground even when the feature
        // touches its own landscape, so agreement is counted here and held to a share below.
        agreeing += site.terrain.landscapeAt(f.outline.boundingRect().center()) == f.landscape;
    }
    // Whole-number arithmetic rounds the limit down: 57 features give 456 / 10 = 45, so at least
    // 46 must agree.
    EXPECT_GT(agreeing, int(site.features.size()) * 8 / 10);

    // Landscapes are irregular regions, not blocks: the fen meets several others.
    std::set<int> besideFen;
    const TerrainGrid &t = site.terrain;
    // Cells are stored row by row. Columns start at 1 so that the left neighbour is in the same
    // row; without that, the last cell of one row would be paired with the first of the next.
    for (int r = 0; r < t.rows; ++r)
        for (int c = 1; c < t.columns; ++c)
            if (t.landscapes[std::size_t(r * t.columns + c - 1)] == 0)
                besideFen.insert(t.landscapes[std::size_t(r * t.columns + c)]);
    // The fen's own value 0 is in the set as soon as two fen cells lie side by side, so 4 values
    // then mean three other landscapes.
    EXPECT_GE(besideFen.size(), 4u);

    // Most finds date within two periods of their feature, and burials hold human bone.
    std::unordered_map<QString, int> termIndex;
    // A feature's period is a position in this same list, so turning a find's term into its
    // position lets the two be subtracted.
    for (std::size_t i = 0; i < site.dates.size(); ++i)
        termIndex[site.dates[i].term] = int(i);
    int near = 0, humanInBurials = 0, humanElsewhere = 0;
    std::unordered_map<int, int> findsPerContext;
    for (const Find &find : site.finds) {
        const Feature &f = site.features[std::size_t(featureOfGroup.at(contexts.at(find.deposit)->sgNumber) - 1)];
        // The distance counts steps in the list of dates: a feature of period 5 accepts finds of
        // positions 3 to 7.
        near += std::abs(termIndex.at(find.period) - f.period) <= 2;
        if (find.material == "Human bone")
            (f.kind == FeatureKind::Burial ? humanInBurials : humanElsewhere)++;
        // Tallied under the intervention and not the deposit, so the finds of several fills of one
        // cut add up and can be looked up by the cut's number below.
        ++findsPerContext[contexts.at(find.deposit)->fillOf];
    }
    EXPECT_GT(near, int(site.finds.size()) * 85 / 100);
    EXPECT_GT(humanInBurials, 0);
    EXPECT_EQ(humanElsewhere, 0);

    // Pits and ditch terminals hold more finds per intervention than postholes and ditch slots.
    const auto mean = [&](auto matches) {
        // Gives the average number of finds over the interventions that `matches` accepts, judged
        // by both the feature and the context.
        int interventions = 0, finds = 0;
        for (const Context &c : site.contexts) {
            if (!c.isIntervention())
                continue;
            const Feature &f = site.features[std::size_t(featureOfGroup.at(c.sgNumber) - 1)];
            if (matches(f, c)) {
                ++interventions;
                // An intervention without finds gets a zero entry here and still counts in the
                // divisor, which keeps the average from covering only the productive ones.
                finds += findsPerContext[c.number];
            }
        }
        // No matching intervention gives 0 instead of a division by zero. The strict comparisons
        // below then fail if pits or terminals are absent.
        return interventions ? double(finds) / interventions : 0.0;
    };
    const double pits = mean([](const Feature &f, const Context &) { return f.kind == FeatureKind::Pit; });
    const double postholes = mean([](const Feature &f, const Context &) { return f.kind == FeatureKind::Posthole; });
    const auto linear = [](const Feature &f) {
        return f.kind == FeatureKind::Ditch || f.kind == FeatureKind::Gully || f.kind == FeatureKind::RingDitch;
    };
    const double terminals = mean([&](const Feature &f, const Context &c) { return linear(f) && c.terminal; });
    const double ditchSlots = mean([&](const Feature &f, const Context &c) { return linear(f) && !c.terminal; });
    EXPECT_GT(pits, 3 * postholes);
    EXPECT_GT(terminals, 2 * ditchSlots);
}

TEST(SiteModel, HasTheFeaturesOfAnExcavation)
{
    const SiteModel &site = smallSite();
    // Reading a kind that never occurred gives 0, so the expectations below need no separate check
    // for presence.
    std::map<FeatureKind, int> kinds;
    for (const Feature &f : site.features)
        ++kinds[f.kind];
    for (FeatureKind kind : {FeatureKind::Pit, FeatureKind::Posthole, FeatureKind::Ditch, FeatureKind::RingDitch, FeatureKind::Burial})
        EXPECT_GT(kinds[kind], 0) << int(kind);
    EXPECT_GT(kinds[FeatureKind::Pit] + kinds[FeatureKind::Posthole], kinds[FeatureKind::Ditch]) << "small cuts are the most common";

    // Ring ditches are rings with many surveyed vertices round an open centre (an area's edge or
    // an unexcavated strip may leave only arcs of some).
    int rings = 0;
    for (const Feature &f : site.features) {
        // Short outlines are passed over because an arc's bounding box can have its centre
        // anywhere, inside the cut or not.
        if (f.kind != FeatureKind::RingDitch || f.outline.size() <= 60)
            continue;
        ++rings;
        EXPECT_FALSE(f.outline.containsPoint(f.outline.boundingRect().center(), Qt::OddEvenFill)) << f.number;
    }
    // Without this the loop could pass by having found no full ring to test.
    EXPECT_GT(rings, 0);
    // Excavation areas, and parts of them left unexcavated, on the base mapping.
    bool unexcavated = false, excavated = false;
    // The condition picks which of the two flags is set, so each area marks exactly one of them.
    for (const AreaOutline &a : site.areas)
        (a.excavated.isEmpty() ? unexcavated : excavated) = true;
    EXPECT_TRUE(unexcavated);
    EXPECT_TRUE(excavated);
}

TEST(SiteModel, HoldsTheAwkwardCasesOfRealRecords)
{
    const SiteModel &site = smallSite();
    bool nullRank = false, leftOut = false, nullInterpretation = false, nullDate = false, severalParagraphs = false;
    for (const StratGroup &g : site.groups) {
        nullRank |= !g.rank.has_value();
        // An empty rank does not compare equal to -1, so a group without a rank and one ranked -1
        // are told apart.
        leftOut |= g.rank == -1;
        nullInterpretation |= !g.interpretation.has_value();
        nullDate |= !g.depositDate.has_value();
        severalParagraphs |= g.narrative.size() > 1;
    }
    EXPECT_TRUE(nullRank);
    EXPECT_TRUE(leftOut);
    EXPECT_TRUE(nullInterpretation);
    EXPECT_TRUE(nullDate);
    EXPECT_TRUE(severalParagraphs);

    std::set<int> used;
    for (const Find &f : site.finds)
        used.insert(f.deposit);
    for (const Sample &s : site.samples)
        used.insert(s.context);
    // The set holds each context once however many finds or samples it has, so a smaller size
    // means that some context has neither.
    EXPECT_LT(used.size(), site.contexts.size()) << "some contexts have neither finds nor samples";

    std::set<int> features;
    for (const Feature &f : site.features)
        features.insert(f.number);
    bool shared = false;
    // Feature and sample numbers overlap, so a number alone does not identify a record without its
    // kind.
    for (const Sample &s : site.samples)
        shared |= features.count(s.number) > 0;
    EXPECT_TRUE(shared) << "a number names both a feature and a sample";

    std::set<QString> landscapes;
    for (const Landscape &l : site.landscapes)
        landscapes.insert(l.code);
    std::set<int> usedLandscapes;
    for (const Feature &f : site.features)
        usedLandscapes.insert(f.landscape);
    EXPECT_EQ(usedLandscapes.size(), site.landscapes.size()) << "every landscape has features";

    int withPhotos = 0;
    for (const Feature &f : site.features)
        withPhotos += f.hasPhotos;
    EXPECT_GT(withPhotos, 0);
    // Together with the line above, this asks for features with photographs and features without.
    EXPECT_LT(withPhotos, int(site.features.size()));
}

TEST(SiteModel, EveryPictureShowsOneFeatureAndNamesAnInterventionItIsLinkedTo)
{
    // A feature window lists the pictures linked to any of its interventions; the picture shows
    // and names (caption, description) its first intervention: that one must be of the same
    // feature as every other intervention the picture is linked to.
    for (const std::uint64_t seed : {1u, 7u, 11u}) {
        const SiteModel site = buildSiteModel(seed, DatasetSize::Small);
        std::unordered_map<int, const Context *> contexts;
        for (const Context &c : site.contexts)
            contexts[c.number] = &c;
        const struct {
            const char *kind;
            const std::vector<Image> &images;
        } kinds[] = {{"photograph", site.photographs}, {"section drawing", site.sections}};
        for (const auto &k : kinds) {
            ASSERT_FALSE(k.images.empty()) << k.kind;
            for (const Image &image : k.images) {
                // Also protects front() below, which must not be called on an empty list.
                ASSERT_FALSE(image.interventions.empty());
                // The first intervention's group is the yardstick for the rest, so the test is as
                // strict as the group and not just the feature.
                const int group = contexts.at(image.interventions.front())->sgNumber;
                for (const int intervention : image.interventions)
                    EXPECT_EQ(contexts.at(intervention)->sgNumber, group)
                        << "seed " << seed << ", " << k.kind << " " << image.number << ": intervention " << intervention
                        << " is of another feature than " << image.interventions.front();
            }
        }
    }
}
