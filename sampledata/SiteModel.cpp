#include "SiteModel.h"

#include "SampleRandom.h"

#include <QLineF>
#include <QtMath>

#include <algorithm>
#include <unordered_map>
#include <cmath>

namespace sample {
namespace {

struct SizePlan {
    QRectF extent;
    int zoneColumns, zoneRows;     ///< landscape zones
    int featureColumns, featureRows; ///< features in each zone
    int finds, samples, photographs, sections;
};

SizePlan planFor(DatasetSize size)
{
    if (size == DatasetSize::Large)
        return {QRectF(530000, 250000, 20000, 15000), 10, 8, 35, 36, 200000, 20000, 1000, 400};
    return {QRectF(541200, 262400, 1200, 800), 4, 3, 2, 2, 1500, 160, 40, 20};
}

std::vector<Landscape> landscapes()
{
    // Colour texts in every form the category tree allows: names, "$" hexadecimal,
    // decimal, and one category without a colour.
    return {
        {"FEN", "Peat fen", "clSkyBlue", "Deep peat of the open fen"},
        {"RODDON", "Roddon", "$0080FF", "Silt ridges of extinct tidal creeks"},
        {"ISLAND", "Fen island", "clOlive", "Higher ground of clay and gravel within the fen"},
        {"FENEDGE", "Fen edge", "16744448", "The margin between the fen and the dry land"},
        {"CHANNEL", "Palaeochannel", "clBlue", "Infilled courses of former rivers"},
        {"TERRACE", "Gravel terrace", "clMoneyGreen", "River gravels above the floodplain"},
        {"MARSH", "Salt marsh", "", "Former salt marsh; no colour is given to it"},
        {"UPLAND", "Clay upland", "$408040", "Boulder clay of the higher ground"},
    };
}

std::vector<DateTerm> dateTerms()
{
    return {
        {"Mesolithic", -10000, -4000},     {"Early Neolithic", -4000, -3300},
        {"Late Neolithic", -2900, -2200},  {"Early Bronze Age", -2200, -1500},
        {"Middle Bronze Age", -1500, -1150}, {"Late Bronze Age", -1150, -800},
        {"Early Iron Age", -800, -400},    {"Middle Iron Age", -400, -100},
        {"Late Iron Age", -100, 43},       {"Early Roman", 43, 150},
        {"Roman", 43, 410},                {"Late Roman", 250, 410},
        {"Early Saxon", 410, 650},         {"Middle Saxon", 650, 850},
        {"Late Saxon", 850, 1066},         {"Medieval", 1066, 1540},
        {"Post-medieval", 1540, 1900},
    };
}

struct MaterialKind {
    QString material;
    QString specialism;
    std::vector<QString> objects;
};

const std::vector<MaterialKind> &materials()
{
    static const std::vector<MaterialKind> kinds = {
        {"Pottery", "Prehistoric pottery", {"Sherd", "Rim sherd", "Base sherd", "Vessel"}},
        {"Pottery", "Roman pottery", {"Sherd", "Rim sherd", "Amphora sherd"}},
        {"Animal bone", "Zooarchaeology", {"Bone", "Tooth", "Horn core", "Antler"}},
        {"Flint", "Lithics", {"Flake", "Blade", "Scraper", "Core", "Arrowhead"}},
        {"Copper alloy", "Metalwork", {"Pin", "Brooch", "Ring", "Fragment"}},
        {"Iron", "Metalwork", {"Nail", "Knife", "Fragment"}},
        {"Glass", "Glass", {"Bead", "Vessel fragment"}},
        {"Ceramic building material", "CBM", {"Tile", "Brick"}},
        {"Wood", "Waterlogged wood", {"Stake", "Worked timber", "Roundwood"}},
        {"Shell", "Malacology", {"Oyster shell", "Mussel shell"}},
        {"Stone", "Worked stone", {"Quern", "Whetstone", "Hammerstone"}},
        {"Slag", "Metallurgical residues", {"Smithing slag", "Hearth bottom"}},
    };
    return kinds;
}

const std::vector<QString> kPhrases = {
    "The object is in good condition with little abrasion.",
    "Surfaces are worn and the edges rounded, suggesting it lay exposed for some time.",
    "Found close to the base of the deposit, sealed by the overlying fill.",
    "A small fragment; the break is old.",
    "Traces of soot survive on the outer surface.",
    "The fabric is coarse, with abundant shell and occasional flint inclusions.",
    "It was recovered from the sieved residue of a bulk sample.",
    "Similar pieces are known from the nearby fen-edge settlements.",
    "Cut marks are visible near one end.",
    "Its position suggests deliberate placement rather than casual loss.",
    "Conservation stabilised the corroded surface before recording.",
    "The piece joins another fragment from the same context.",
};

QString sentences(SampleRandom &random, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << random.pick(kPhrases);
    return parts.join(QLatin1Char(' '));
}

/// An irregular closed outline of `vertices` points around `centre`.
QPolygonF blob(SampleRandom &random, QPointF centre, double radius, int vertices)
{
    QPolygonF outline;
    const double phase = random.uniform(0, 2 * M_PI);
    const double wobble = random.uniform(0.05, 0.15);
    const double squash = random.uniform(0.75, 1.0);
    const double turn = random.uniform(0, M_PI);
    for (int i = 0; i < vertices; ++i) {
        const double angle = 2 * M_PI * i / vertices;
        const double r = radius * (1.0 - wobble + wobble * std::sin(3 * angle + phase));
        const double x = r * std::cos(angle);
        const double y = r * squash * std::sin(angle);
        outline << centre + QPointF(x * std::cos(turn) - y * std::sin(turn), x * std::sin(turn) + y * std::cos(turn));
    }
    outline << outline.first();
    return outline;
}

/// A rotated rectangle, as trenches and cuts are drawn.
QPolygonF cut(SampleRandom &random, QPointF centre, double halfWidth, double halfHeight)
{
    const double turn = random.uniform(0, M_PI);
    const QPointF corners[] = {{-halfWidth, -halfHeight}, {halfWidth, -halfHeight},
                               {halfWidth, halfHeight}, {-halfWidth, halfHeight}};
    QPolygonF outline;
    for (const QPointF &c : corners)
        outline << centre + QPointF(c.x() * std::cos(turn) - c.y() * std::sin(turn),
                                    c.x() * std::sin(turn) + c.y() * std::cos(turn));
    outline << outline.first();
    return outline;
}

QPointF pointInside(SampleRandom &random, const QPolygonF &outline)
{
    const QRectF box = outline.boundingRect();
    for (int attempt = 0; attempt < 30; ++attempt) {
        const QPointF p(random.uniform(box.left(), box.right()), random.uniform(box.top(), box.bottom()));
        if (outline.containsPoint(p, Qt::OddEvenFill))
            return p;
    }
    return box.center();
}

QString isoDate(SampleRandom &random)
{
    const int year = random.integer(1994, 2012);
    const int month = random.integer(1, 12);
    const int day = random.integer(1, 28);
    return QStringLiteral("%1-%2-%3").arg(year).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
}

/// "rank.group" as the dating chart's axis shows it: rank 3 and group 1045 give 3.1045.
double rankLabel(int rank, int group)
{
    double fraction = group;
    while (fraction >= 1.0)
        fraction /= 10.0;
    return rank + fraction;
}

class Builder {
public:
    Builder(std::uint64_t seed, DatasetSize size) : m_random(seed), m_plan(planFor(size)) {}

    SiteModel build()
    {
        m_site.siteName = QStringLiteral("Wendlow Fen");
        m_site.extent = m_plan.extent;
        m_site.landscapes = landscapes();
        m_site.dates = dateTerms();
        m_site.siteCodes = {"WF94", "WF99", "WF05", "WF11"};
        makeZones();
        makeFeatures();
        makeFinds();
        makeSamples();
        makeImages(m_plan.photographs, m_site.photographs, true);
        makeImages(m_plan.sections, m_site.sections, false);
        makeChannels();
        return std::move(m_site);
    }

private:
    void makeZones()
    {
        const double w = m_plan.extent.width() / m_plan.zoneColumns;
        const double h = m_plan.extent.height() / m_plan.zoneRows;
        const int count = m_plan.zoneColumns * m_plan.zoneRows;
        const int kinds = int(m_site.landscapes.size());
        for (int i = 0; i < count; ++i) {
            const int col = i % m_plan.zoneColumns;
            const int row = i / m_plan.zoneColumns;
            // Every landscape appears; the rest follow broad bands across the fen.
            const int landscape = i < kinds ? (i * 5) % kinds : (col / 2 + row + m_random.integer(0, 2)) % kinds;
            m_site.zones.push_back({QRectF(m_plan.extent.left() + col * w, m_plan.extent.top() + row * h, w, h), landscape});
        }
    }

    void makeFeatures()
    {
        const int zoneCount = int(m_site.zones.size());
        const int perZone = m_plan.featureColumns * m_plan.featureRows;
        const int featureCount = zoneCount * perZone;
        int nextGroup = featureCount + 1;
        int nextContext = 1000;
        while (nextContext < featureCount * 10)
            nextContext *= 10;
        int nextEntity = 1;

        for (int z = 0; z < zoneCount; ++z) {
            const LandscapeZone &zone = m_site.zones[std::size_t(z)];
            const double cw = zone.area.width() / m_plan.featureColumns;
            const double ch = zone.area.height() / m_plan.featureRows;
            const QString siteCode = m_site.siteCodes[z % m_site.siteCodes.size()];
            for (int k = 0; k < perZone; ++k) {
                const int col = k % m_plan.featureColumns;
                const int row = k / m_plan.featureColumns;
                const double radius = 0.32 * std::min(cw, ch) * m_random.uniform(0.6, 1.0);
                const QPointF cellCentre(zone.area.left() + (col + 0.5) * cw, zone.area.top() + (row + 0.5) * ch);
                const double slackX = 0.5 * cw - 1.05 * radius;
                const double slackY = 0.5 * ch - 1.05 * radius;
                const QPointF centre = cellCentre + QPointF(m_random.uniform(-slackX, slackX), m_random.uniform(-slackY, slackY));

                Feature feature;
                feature.number = int(m_site.features.size()) + 1;
                feature.landscape = zone.landscape;
                feature.outline = blob(m_random, centre, radius, 24);
                const int entities = m_random.integer(1, 2);
                for (int e = 0; e < entities; ++e) {
                    const QPointF offset(m_random.uniform(-0.12, 0.12) * radius, m_random.uniform(-0.12, 0.12) * radius);
                    feature.entities.push_back({nextEntity++, blob(m_random, centre + offset, radius * 0.3, 12)});
                }
                feature.hasPlans = m_random.chance(0.3);

                const int groups = m_random.integer(1, 3);
                for (int g = 0; g < groups; ++g) {
                    StratGroup group;
                    // The first group of a feature carries the feature's own number.
                    group.number = g == 0 ? feature.number : nextGroup++;
                    group.feature = feature.number;
                    const int rank = groups - g;
                    const double roll = m_random.unit();
                    if (roll < 0.08) {
                        group.rank = std::nullopt;
                    } else if (roll < 0.14) {
                        group.rank = -1;
                    } else {
                        group.rank = rank;
                        group.rankLabel = rankLabel(rank, group.number);
                    }
                    if (!m_random.chance(0.1))
                        group.interpretation = m_random.pick(std::vector<QString>{"Pit", "Ditch", "Posthole", "Gully", "Hearth", "Layer", "Burial", "Waterhole"});
                    if (!m_random.chance(0.15))
                        group.depositDate = m_random.pick(m_site.dates).term;
                    group.whereDateFrom = m_random.pick(std::vector<QString>{"Pottery", "Stratigraphy", "Radiocarbon", "Flint"});
                    group.datingProbability = m_random.pick(std::vector<QString>{"Certain", "Probable", "Possible"});
                    group.formationCategory = m_random.pick(std::vector<QString>{"Natural silting", "Deliberate backfill", "Dumping", "Occupation"});
                    const int paragraphs = m_random.chance(0.1) ? 0 : m_random.integer(1, 3);
                    const std::vector<QString> themes = {"Description", "Interpretation", "Dating", "Finds"};
                    for (int p = 0; p < paragraphs; ++p)
                        group.narrative.push_back({themes[std::size_t(p) % themes.size()],
                                                   QStringLiteral("Group %1: ").arg(group.number) + sentences(m_random, m_random.integer(2, 6))});

                    Context intervention;
                    intervention.number = nextContext++;
                    intervention.sgNumber = group.number;
                    intervention.fillOf = intervention.number;
                    intervention.interpretation = QStringLiteral("Cut of ") + (group.interpretation ? group.interpretation->toLower() : QStringLiteral("feature"));
                    intervention.siteCode = siteCode;
                    const QPointF where = centre + QPointF(m_random.uniform(-0.12, 0.12) * radius, m_random.uniform(-0.12, 0.12) * radius);
                    intervention.outline = cut(m_random, where, radius * m_random.uniform(0.1, 0.2), radius * m_random.uniform(0.06, 0.12));
                    intervention.startDate = isoDate(m_random);
                    m_site.contexts.push_back(intervention);
                    const int deposits = m_random.integer(0, 2);
                    for (int d = 0; d < deposits; ++d) {
                        Context deposit;
                        deposit.number = nextContext++;
                        deposit.sgNumber = group.number;
                        deposit.fillOf = intervention.number;
                        deposit.interpretation = m_random.pick(std::vector<QString>{"Primary fill", "Secondary fill", "Upper fill", "Slump"});
                        deposit.siteCode = siteCode;
                        m_site.contexts.push_back(deposit);
                    }
                    m_site.groups.push_back(std::move(group));
                }
                m_site.features.push_back(std::move(feature));
            }
        }
    }

    const Context &interventionOf(const Context &context) const
    {
        if (context.isIntervention())
            return context;
        return m_site.contexts[m_contextIndex.at(context.fillOf)];
    }

    int featureOfGroup(int group) const { return m_groupFeature.at(group); }

    void indexContexts()
    {
        for (std::size_t i = 0; i < m_site.contexts.size(); ++i)
            m_contextIndex[m_site.contexts[i].number] = i;
        for (const StratGroup &g : m_site.groups)
            m_groupFeature[g.number] = g.feature;
    }

    /// Contexts that receive finds or samples; a share gets none, as on a real site.
    std::vector<std::size_t> productiveContexts(double share)
    {
        std::vector<std::size_t> chosen;
        for (std::size_t i = 0; i < m_site.contexts.size(); ++i) {
            if (m_random.chance(share))
                chosen.push_back(i);
        }
        if (chosen.empty())
            chosen.push_back(0);
        return chosen;
    }

    void makeFinds()
    {
        indexContexts();
        const std::vector<std::size_t> productive = productiveContexts(0.85);
        // Each feature has a period its dated finds cluster around, so that the dating chart
        // shows several arrows near each other.
        const int termCount = int(m_site.dates.size());
        for (int i = 0; i < m_plan.finds; ++i) {
            const Context &context = m_site.contexts[m_random.pick(productive)];
            const Context &intervention = interventionOf(context);
            const int featureNumber = featureOfGroup(context.sgNumber);
            const Feature &feature = m_site.features[std::size_t(featureNumber - 1)];
            const MaterialKind &kind = m_random.pick(materials());

            Find find;
            find.recordId = i + 1;
            find.objectNumber = 1 + i;
            find.deposit = context.number;
            find.landscape = feature.landscape;
            find.position = pointInside(m_random, intervention.outline);
            find.z = m_random.uniform(1.2, 4.5);
            find.material = kind.material;
            find.specialism = kind.specialism;
            find.object = m_random.pick(kind.objects);
            const int centre = (featureNumber * 7) % termCount;
            const int term = std::clamp(centre + m_random.integer(-2, 2), 0, termCount - 1);
            find.period = m_site.dates[std::size_t(term)].term;
            if (!m_random.chance(0.2))
                find.typeDate = find.period;
            find.objectCount = m_random.chance(0.8) ? 1 : m_random.integer(2, 40);
            find.weight = m_random.integer(1, 900);
            find.completeness = m_random.pick(std::vector<QString>{"Complete", "Fragment", "Incomplete"});
            find.condition = m_random.pick(std::vector<QString>{"Good", "Fair", "Poor", "Corroded"});
            const double roll = m_random.unit();
            if (roll < 0.05) {
                find.description = std::nullopt;
            } else if (roll < 0.08) {
                find.description = QString();
            } else if (roll < 0.11) {
                find.description = sentences(m_random, 40); // a long description
            } else {
                find.description = find.object + QStringLiteral(" of ") + find.material.toLower() + QStringLiteral(". ") +
                                   sentences(m_random, m_random.integer(1, 3));
            }
            m_site.finds.push_back(std::move(find));
        }
    }

    void makeSamples()
    {
        const std::vector<std::size_t> productive = productiveContexts(0.6);
        for (int i = 0; i < m_plan.samples; ++i) {
            const Context &context = m_site.contexts[m_random.pick(productive)];
            const Context &intervention = interventionOf(context);
            const Feature &feature = m_site.features[std::size_t(featureOfGroup(context.sgNumber) - 1)];
            Sample s;
            // Sample numbers start at 1, like feature numbers: some numbers name both.
            s.number = i + 1;
            if (i > 0 && m_random.chance(0.1))
                s.parent = m_random.integer(1, i);
            s.context = context.number;
            s.landscape = feature.landscape;
            s.position = pointInside(m_random, intervention.outline);
            if (!m_random.chance(0.1))
                s.type = m_random.pick(std::vector<QString>{"Bulk", "Monolith", "Column", "Spot", "Kubiena tin"});
            s.collectedFor = m_random.pick(std::vector<QString>{"Charred plant remains", "Pollen", "Insects", "Molluscs", "Micromorphology"});
            s.wholeOfDeposit = m_random.chance(0.25);
            s.reason = m_random.pick(std::vector<QString>{"Dark organic fill", "Possible hearth deposit", "Waterlogged", "Routine sampling"});
            s.process = m_random.pick(std::vector<QString>{"Flotation", "Wet sieving", "Sub-sampled", "Not processed"});
            s.comments = sentences(m_random, m_random.integer(0, 2));
            s.finalStatus = m_random.pick(std::vector<QString>{"Assessed", "Analysed", "Retained", "Discarded"});
            const int results = m_random.integer(0, 3);
            for (int r = 0; r < results; ++r)
                s.results.emplace_back(m_random.pick(std::vector<QString>{"Charcoal", "Cereal grain", "Seeds", "Snails", "Bone fragments"}),
                                       m_random.integer(1, 250));
            m_site.samples.push_back(std::move(s));
        }
    }

    void makeImages(int count, std::vector<Image> &images, bool photographs)
    {
        // Interventions of the groups that carry their feature's number: the feature window
        // lists the images of those.
        std::vector<std::size_t> shown;
        for (std::size_t i = 0; i < m_site.contexts.size(); ++i) {
            const Context &c = m_site.contexts[i];
            if (c.isIntervention() && c.sgNumber == featureOfGroup(c.sgNumber))
                shown.push_back(i);
        }
        // Photographs gather on a few features, as they do on a real site.
        const std::size_t pool = std::min<std::size_t>(shown.size(), std::size_t(std::max(4, count / 3)));
        const std::vector<QString> directions = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
        for (int i = 0; i < count; ++i) {
            Image image;
            image.number = (photographs ? 1000 : 1) + i;
            const int links = m_random.integer(1, 2);
            for (int l = 0; l < links; ++l) {
                const Context &c = m_site.contexts[shown[std::size_t(m_random.integer(0, int(pool) - 1))]];
                if (std::find(image.interventions.begin(), image.interventions.end(), c.number) == image.interventions.end())
                    image.interventions.push_back(c.number);
                image.siteCode = c.siteCode;
                Feature &feature = m_site.features[std::size_t(featureOfGroup(c.sgNumber) - 1)];
                (photographs ? feature.hasPhotos : feature.hasSections) = true;
            }
            if (photographs) {
                image.viewFrom = m_random.pick(directions);
                image.scale = m_random.pick(std::vector<QString>{"0.5m", "1m", "2m"});
                image.description = QStringLiteral("Intervention %1, view from the %2").arg(image.interventions.front()).arg(image.viewFrom);
            }
            images.push_back(std::move(image));
        }
    }

    void makeChannels()
    {
        const QRectF e = m_plan.extent;
        for (int c = 0; c < 3; ++c) {
            QPolygonF line;
            const double y0 = e.top() + e.height() * (0.2 + 0.3 * c);
            const double amplitude = e.height() * 0.08;
            const double phase = m_random.uniform(0, 2 * M_PI);
            for (int i = 0; i <= 60; ++i) {
                const double x = e.left() + e.width() * i / 60.0;
                line << QPointF(x, y0 + amplitude * std::sin(phase + i / 6.0));
            }
            m_site.palaeochannels.push_back(line);
        }
    }

    SampleRandom m_random;
    SizePlan m_plan;
    SiteModel m_site;
    std::unordered_map<int, std::size_t> m_contextIndex;
    std::unordered_map<int, int> m_groupFeature;
};

} // namespace

SiteModel buildSiteModel(std::uint64_t seed, DatasetSize size)
{
    return Builder(seed, size).build();
}

} // namespace sample
