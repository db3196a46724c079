#include "sampledata/SiteModel.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_map>

using namespace sample;

namespace {

const SiteModel &smallSite()
{
    static const SiteModel site = buildSiteModel(7, DatasetSize::Small);
    return site;
}

} // namespace

TEST(SiteModel, IsTheSameForTheSameSeedOnly)
{
    const SiteModel again = buildSiteModel(7, DatasetSize::Small);
    const SiteModel other = buildSiteModel(8, DatasetSize::Small);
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
    std::unordered_map<int, int> featureOfGroup;
    for (const StratGroup &g : site.groups)
        featureOfGroup[g.number] = g.feature;

    for (const Feature &f : site.features) {
        bool inZone = false;
        for (const LandscapeZone &z : site.zones)
            inZone |= z.landscape == f.landscape && z.area.contains(f.outline.boundingRect());
        EXPECT_TRUE(inZone) << "feature " << f.number;
        for (const Entity &e : f.entities)
            for (const QPointF &p : e.outline)
                EXPECT_TRUE(f.outline.containsPoint(p, Qt::OddEvenFill)) << "entity " << e.number;
    }
    for (const Context &c : site.contexts) {
        if (!c.isIntervention())
            continue;
        const Feature &f = site.features[std::size_t(featureOfGroup.at(c.sgNumber) - 1)];
        for (const QPointF &p : c.outline)
            EXPECT_TRUE(f.outline.containsPoint(p, Qt::OddEvenFill)) << "intervention " << c.number;
    }
    for (const Find &find : site.finds) {
        const Context *c = contexts.at(find.deposit);
        const Context *intervention = contexts.at(c->fillOf);
        EXPECT_TRUE(intervention->outline.containsPoint(find.position, Qt::OddEvenFill)) << "find " << find.objectNumber;
    }
}

TEST(SiteModel, HoldsTheAwkwardCasesOfRealRecords)
{
    const SiteModel &site = smallSite();
    bool nullRank = false, leftOut = false, nullInterpretation = false, nullDate = false, severalParagraphs = false;
    for (const StratGroup &g : site.groups) {
        nullRank |= !g.rank.has_value();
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
    EXPECT_LT(used.size(), site.contexts.size()) << "some contexts have neither finds nor samples";

    std::set<int> features;
    for (const Feature &f : site.features)
        features.insert(f.number);
    bool shared = false;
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
    EXPECT_LT(withPhotos, int(site.features.size()));
}
