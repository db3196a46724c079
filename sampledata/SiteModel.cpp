/*
 * Builds the whole content of an invented excavation from a seed and a size: terrain, dug areas,
 * features, stratigraphy, finds, samples and images. A builder chooses places on the terrain, and
 * at each one a component lays out cuts by a recipe, in metres of its own frame, until enough are
 * planned. The planned cuts are then numbered and given groups, interventions and deposits, and
 * finds, samples and images are hung on those. All stages draw from one random source, so an
 * added, removed or moved draw changes everything made after it. Period and landscape numbers are
 * positions in the lists of dates and landscapes, and several tables rely on their order.
 */
#include "SiteModel.h"

#include "SampleRandom.h"
#include "Terrain.h"

#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace sample {
namespace {

// The amounts for one dataset size. The rows in planFor fill these fields by position, so a field
// added or moved here must be added or moved in each row there.
struct SizePlan {
    QRectF extent;
    // A target tested after each finished site, so the last site usually carries the count past
    // it.
    int features;          ///< at least this many features
    int finds, samples, photographs, sections;
    int terrainColumns;
};

// Large and Huge share the ground and the features and differ in the number of finds, 200000
// against 1000000. A size that is neither gets the small plan of 900 by 600 metres.
SizePlan planFor(DatasetSize size)
{
    if (size == DatasetSize::Large)
        return {QRectF(530000, 250000, 20000, 15000), 100800, 200000, 20000, 1000, 400, 1024};
    if (size == DatasetSize::Huge)
        return {QRectF(530000, 250000, 20000, 15000), 100800, 1000000, 20000, 1000, 400, 1024};
    return {QRectF(541400, 262500, 900, 600), 1400, 1500, 160, 40, 20, 512};
}

// The position of an entry is its landscape number. The rows of the table in recipeFor follow the
// same order, and makeComponents walks these numbers from 0, so entries cannot be reordered or
// inserted here alone.
std::vector<Landscape> landscapes()
{
    // Colour texts in every form the category tree allows: names, "$" hexadecimal,
    // decimal, and one category without a colour. The values are the names the tree shows:
    // the legend captions the viewer makes of chosen categories are their values.
    return {
        {"Peat fen", "Peat fen", "clSkyBlue", "Deep peat of the open fen"},
        {"Roddon", "Roddon", "$0080FF", "Silt ridges of extinct tidal creeks"},
        {"Fen island", "Fen island", "clOlive", "Higher ground of clay and gravel within the fen"},
        {"Fen edge", "Fen edge", "16744448", "The margin between the fen and the dry land"},
        {"Palaeochannel", "Palaeochannel", "clBlue", "Infilled courses of former rivers"},
        {"Gravel terrace", "Gravel terrace", "clMoneyGreen", "River gravels above the floodplain"},
        {"Salt marsh", "Salt marsh", "", "Former salt marsh; no colour is given to it"},
        {"Clay upland", "Clay upland", "$408040", "Boulder clay of the higher ground"},
    };
}

// The position of a term is the period number used everywhere below, from 0 for Mesolithic to 16
// for Post-medieval. The limits in eraOf, the lists in periodFor and the tests against 6, 8 and 9
// in the recipes depend on it, so a term put in the middle would shift them all.
std::vector<DateTerm> dateTerms()
{
    // Years before the common era are negative. Terms may overlap: Roman, 43 to 410, contains both
    // Early Roman and Late Roman.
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

// One row of the finds vocabulary. Rows may share a material and differ in specialism, as the
// three kinds of pottery do.
struct MaterialKind {
    QString material;
    QString specialism;
    // Must not be empty, because makeFinds picks from it with a remainder by its size.
    std::vector<QString> objects;
};

// Index into both materials() and the columns of kMaterialWeights, so the three orders have to
// stay the same. MaterialCount stays last, as it sizes the weight rows.
enum Material { PrehistoricPot, RomanPot, AnimalBone, Flint, CopperAlloy, Iron, Glass, Cbm, Wood, Shell, Stone, Slag,
                LaterPot, HumanBone, FiredClay, MaterialCount };

// Built once, at the first call, and returned by reference, since it is read again for each find.
const std::vector<MaterialKind> &materials()
{
    // The rows stand in the order of the Material enum; a row in another place would give finds
    // the wrong names without any error.
    static const std::vector<MaterialKind> kinds = {
        {"Pottery", "Prehistoric pottery", {"Sherd", "Rim sherd", "Base sherd", "Vessel"}},
        {"Pottery", "Roman pottery", {"Sherd", "Rim sherd", "Amphora sherd", "Samian sherd"}},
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
        {"Pottery", "Post-Roman pottery", {"Sherd", "Rim sherd", "Base sherd"}},
        {"Human bone", "Human remains", {"Skeleton", "Skull", "Long bone"}},
        {"Fired clay", "Briquetage", {"Briquetage", "Loomweight", "Oven plate"}},
    };
    return kinds;
}

/// The broad age of a dating term, for the materials it leaves.
enum Era { Mesolithic, Neolithic, BronzeAge, IronAge, RomanEra, SaxonEra, MedievalEra, EraCount };

// Each limit is the last period number of its era: 8, Late Iron Age, still gives IronAge, and 9,
// Early Roman, gives RomanEra. Whatever lies above 14 counts as medieval, Post-medieval included.
Era eraOf(int term)
{
    if (term <= 0) return Mesolithic;
    if (term <= 2) return Neolithic;
    if (term <= 5) return BronzeAge;
    if (term <= 8) return IronAge;
    if (term <= 11) return RomanEra;
    if (term <= 14) return SaxonEra;
    return MedievalEra;
}

/// How common each material is in deposits of each era.
const std::array<std::array<double, MaterialCount>, EraCount> kMaterialWeights = {{
    //  PrePot Rom  Bone Flint Cu  Fe   Gls  CBM  Wood Shell Stone Slag Later Human Clay
    {{  0,     0,   2,   10,   0,  0,   0,   0,   0.3, 0,    1,    0,   0,    0,    0   }},
    {{  4,     0,   4,   8,    0,  0,   0,   0,   0.5, 0.2,  1,    0,   0,    0,    0.2 }},
    {{  6,     0,   5,   3,    0.6, 0,  0,   0,   1,   0.3,  1,    0,   0,    0,    1   }},
    {{  7,     0,   6,   0.5,  0.5, 1,  0.2, 0,   0.5, 0.3,  1.2,  1,   0,    0,    2.5 }},
    {{  0.5,   9,   6,   0.3,  1,  1.5, 0.8, 3,   0.4, 2,    0.6,  0.6, 0,    0,    1   }},
    {{  0,     0.5, 7,   0.2,  0.8, 1.5, 0.4, 0.3, 0.3, 0.5, 0.8,  0.5, 6,    0,    1.5 }},
    {{  0,     0.3, 5,   0.1,  0.6, 2,  0.2, 3,   0.2, 1.5,  0.5,  0.3, 8,    0,    0   }},
}};

/// The stratigraphic and finds names of each kind of feature.
struct KindText {
    const char *interpretation;
    // Deposits take their names from here at random, except in burials, which use them in order;
    // there the skeleton must stay before the grave fill.
    std::vector<QString> fills;
    double findWeight;        ///< how many finds its deposits hold, relative to a ditch slot
    double terminalWeight;    ///< the same at a ditch terminal
    // Relative pull on the samples, read by contextWeights in place of the two finds weights.
    double sampleWeight;
    // Relative chance that a feature of this kind enters the pool of pictured ones in makeImages.
    double photoWeight;
};

// Finds the row by the number of the kind, with no check of the range. A new feature kind
// therefore needs a row at the matching place.
const KindText &kindText(FeatureKind kind)
{
    // The rows follow the order of FeatureKind. The four numbers closing each row are the weights
    // for finds, for finds at a terminal, for samples and for photographs.
    static const std::vector<KindText> texts = {
        {"Pit", {"Primary fill", "Secondary fill", "Upper fill", "Slump", "Dump of burnt stone"}, 4, 4, 3, 3},
        {"Posthole", {"Post-pipe", "Packing", "Fill"}, 0.4, 0.4, 0.4, 0.4},
        {"Stakehole", {"Fill", "Stake"}, 0.15, 0.15, 0.2, 0.1},
        {"Ditch", {"Primary fill", "Secondary fill", "Upper fill", "Recut fill", "Bank slip"}, 1.2, 5, 1, 2},
        {"Gully", {"Primary fill", "Upper fill"}, 1, 3.5, 0.8, 2},
        {"Ring ditch", {"Primary fill", "Turf collapse", "Secondary fill", "Upper fill"}, 1, 3, 1, 4},
        {"Burial", {"Skeleton", "Grave fill"}, 2.5, 2.5, 3, 5},
        {"Hearth", {"Burnt deposit", "Charcoal-rich fill"}, 2, 2, 6, 2},
        {"Waterhole", {"Waterlogged fill", "Organic fill", "Upper fill"}, 4, 4, 4, 3},
        {"Sunken-featured building", {"Floor deposit", "Backfill", "Upper fill"}, 4.5, 4.5, 3, 4},
        {"Settling tank", {"Silt", "Briquetage dump"}, 1.5, 1.5, 2, 2},
    };
    return texts[std::size_t(kind)];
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

// Draws with replacement, so a phrase can come twice in one text. A count of 0 gives an empty text
// and uses up no random numbers.
QString sentences(SampleRandom &random, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << random.pick(kPhrases);
    return parts.join(QLatin1Char(' '));
}

// Tries random points of the bounding box until one falls in the outline, which spreads the points
// evenly over its area.
QPointF pointInside(SampleRandom &random, const QPolygonF &outline)
{
    const QRectF box = outline.boundingRect();
    // The limit keeps a very thin or slanting outline, which fills little of its box, from holding
    // the loop for long. After 30 misses the centre of the box is taken instead.
    for (int attempt = 0; attempt < 30; ++attempt) {
        const QPointF p(random.uniform(box.left(), box.right()), random.uniform(box.top(), box.bottom()));
        if (outline.containsPoint(p, Qt::OddEvenFill))
            return p;
    }
    return box.center();
}

/// "rank.group" as the dating chart's axis shows it: rank 3 and group 1045 give 3.1045.
double rankLabel(int rank, int group)
{
    double fraction = group;
    // Divides until the number stands wholly behind the point: 1045 becomes 104.5, 10.45, 1.045
    // and then 0.1045. The test includes 1.0 itself, so group 1 gives 0.1 and is not added to the
    // rank as a whole unit.
    while (fraction >= 1.0)
        fraction /= 10.0;
    return rank + fraction;
}

/// A series of `count` values in [-1, 1] that change smoothly from one to the next, as the
/// wobble of a surveyed edge does.
std::vector<double> wobble(SampleRandom &random, int count, bool closed)
{
    std::vector<double> raw(static_cast<std::size_t>(count));
    for (double &v : raw)
        v = random.uniform(-1, 1);
    // Holds the result of a pass while raw is still being read; smoothing in place would mix new
    // values with old ones.
    std::vector<double> out(raw.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < count; ++i) {
            // A closed series takes its neighbours across the join: with 12 values, value 0 is
            // averaged with 11 and 1, so an outline shows no step where it closes. An open series
            // uses the end value itself as the missing neighbour.
            const int a = closed ? (i + count - 1) % count : std::max(0, i - 1);
            const int b = closed ? (i + 1) % count : std::min(count - 1, i + 1);
            // Weights of 1, 2 and 1 over 4: a lone 1 between two zeros becomes 0.5 and each of
            // those zeros 0.25, if their other neighbours are 0 too.
            out[std::size_t(i)] = (raw[std::size_t(a)] + 2 * raw[std::size_t(i)] + raw[std::size_t(b)]) * 0.25;
        }
        // After each swap raw holds the newest values, so the next pass and the code after the
        // loop read the right series.
        raw.swap(out);
    }
    // Averaging has pulled the values towards 0. The factor brings back some of the swing, and the
    // clamp keeps the range of -1 to 1 that the callers use to bound their widths.
    for (double &v : raw)
        v = std::clamp(v * 1.8, -1.0, 1.0);
    return raw;
}

/// A cut that is star-shaped about its centre: pits, postholes, graves, hearths. Its outline
/// and every copy scaled towards the centre lie inside it.
struct Star {
    // In map coordinates, already converted from the frame of the component.
    QPointF centre;
    double turn = 0;
    // Ascending and within one full turn from 0, measured before `turn` is added. The method
    // half() depends on that order; radii has one entry for each angle.
    std::vector<double> angles;
    std::vector<double> radii;

    QPointF vertex(std::size_t i, double scale) const
    {
        // `turn` is added here alone, so rotating a star leaves its stored angles and their order
        // untouched.
        const double a = angles[i] + turn;
        return centre + QPointF(std::cos(a), std::sin(a)) * (radii[i] * scale);
    }
    QPolygonF outline(double scale) const
    {
        // Needs at least one vertex, since the first point is repeated at the end to close the
        // ring.
        QPolygonF out;
        out.reserve(qsizetype(angles.size() + 1));
        for (std::size_t i = 0; i < angles.size(); ++i)
            out << vertex(i, scale);
        out << out.first();
        return out;
    }
    /// The half of the cut on one side of a line through its centre, as a half-section digs it.
    QPolygonF half(double from, double scale) const
    {
        // The ring begins and ends at the centre, so its straight side is the section line across
        // the cut. `from` is measured like the stored angles, before the star's own turn.
        QPolygonF out{centre};
        const std::size_t n = angles.size();
        // Looks for the first vertex at or after the section line. When there is none, first
        // equals n and the remainder below leads back to vertex 0.
        std::size_t first = 0;
        while (first < n && angles[first] < from)
            ++first;
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = (first + k) % n;
            // The angle past the section line, brought into one turn. In degrees, with `from` at
            // 270, a vertex at 10 gives -260 and so 100, which is kept, while one at 100 gives 190
            // and ends the half.
            double a = angles[i] - from;
            if (a < 0)
                a += 2 * M_PI;
            // Stopping here is enough, because the vertices are visited in order round the centre
            // and the later ones lie further on still.
            if (a > M_PI)
                break;
            out << vertex(i, scale);
        }
        out << centre;
        return out;
    }
};

/// A rounded rectangle (squareness 2: an ellipse; higher: squarer) with a ragged edge.
Star makeStar(SampleRandom &random, QPointF centre, double halfLength, double halfWidth, double squareness,
              double ragged, double turn, int vertices)
{
    Star s;
    s.centre = centre;
    s.turn = turn;
    // Closed, since the edge runs all the way round and its last radius must agree with its first.
    const std::vector<double> w = wobble(random, vertices, true);
    // Less than one step between vertices, which varies where they fall and still keeps all the
    // angles below a full turn.
    const double phase = random.uniform(0, 2 * M_PI / vertices);
    for (int i = 0; i < vertices; ++i) {
        const double a = phase + 2 * M_PI * i / vertices;
        // The radius solves (r * c)^n + (r * d)^n = 1 for n = squareness. Along the length d is 0
        // and r is halfLength; across it r is halfWidth. On the diagonal of a 2 by 2 shape,
        // squareness 2 gives r = 2, a circle, and squareness 5 gives about 2.46, well into the
        // corner.
        const double c = std::abs(std::cos(a)) / halfLength;
        const double d = std::abs(std::sin(a)) / halfWidth;
        const double r = std::pow(std::pow(c, squareness) + std::pow(d, squareness), -1.0 / squareness);
        s.angles.push_back(a);
        // With ragged at 0.12 a radius varies between 0.88 and 1.12 of its smooth value.
        // Component::addStar counts on this bound when it reserves ground.
        s.radii.push_back(r * (1 + ragged * w[std::size_t(i)]));
    }
    return s;
}

/// A linear cut along a centre line: ditches, gullies, ring ditches. Slots across it and
/// narrower copies lie inside it as long as its bends are wide against its width.
struct Ribbon {
    // In map coordinates, in order along the line. The vectors left and right hold one entry for
    // each of these points.
    std::vector<QPointF> centre;
    std::vector<double> left, right;  ///< half widths on either side
    bool capStart = false, capEnd = false;  ///< rounded terminals; otherwise cut off square

    // The unit vector to the left of the line's direction: a line running east, (1, 0), gives (0,
    // 1), north.
    QPointF normal(std::size_t i) const
    {
        // Direction is taken from the point before to the point after, which halves the bend at a
        // corner. At the ends the point itself replaces the missing neighbour.
        const QPointF a = centre[i == 0 ? 0 : i - 1];
        const QPointF b = centre[std::min(centre.size() - 1, i + 1)];
        const QPointF t = b - a;
        // The lower limit avoids a division by zero where the neighbouring points coincide.
        const double length = std::max(1e-9, std::hypot(t.x(), t.y()));
        return QPointF(-t.y() / length, t.x() / length);
    }
    /// The outline of the stretch from centre point `from` to `to`, at `scale` of its width.
    QPolygonF outline(std::size_t from, std::size_t to, double scale) const
    {
        // The ring goes forward along the left side, round the end, back along the right side and
        // round the start, so it does not cross itself on a gentle line.
        QPolygonF out;
        // Adds the inner points of a half circle, every 30 degrees. The two points at its ends are
        // left out because the sides already supply them.
        const auto cap = [&](std::size_t i, bool atEnd) {
            const QPointF n = normal(i);
            const QPointF t(n.y(), -n.x()); // forward along the line
            // The mean of both half widths, since the wobble makes the two sides differ while a
            // round end has one radius.
            const double r = 0.5 * (left[i] + right[i]) * scale;
            const int steps = 6;
            for (int k = 1; k < steps; ++k) {
                const double a = M_PI * k / steps;
                // From the left side round the end to the right side (or back at the start).
                const QPointF dir = atEnd ? n * std::cos(a) + t * std::sin(a) : -n * std::cos(a) - t * std::sin(a);
                out << centre[i] + dir * r;
            }
        };
        for (std::size_t i = from; i <= to; ++i)
            out << centre[i] + normal(i) * (left[i] * scale);
        // Only a stretch that reaches the true end of the line gets its rounded terminal; a slot
        // from the middle of a ditch stays square.
        if (to == centre.size() - 1 && capEnd)
            cap(to, true);
        // Counts down from `to` to `from`, both included. The test comes before the decrement
        // takes effect, so the loop also ends properly when `from` is 0 and the index is unsigned.
        for (std::size_t i = to + 1; i-- > from;)
            out << centre[i] - normal(i) * (right[i] * scale);
        if (from == 0 && capStart)
            cap(from, false);
        out << out.first();
        return out;
    }
};

/// Points along `line` no further than `spacing` apart.
std::vector<QPointF> densify(const std::vector<QPointF> &line, double spacing)
{
    std::vector<QPointF> out;
    // Each segment adds its start and leaves its end to the next one, so corners are not doubled.
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const QPointF d = line[i + 1] - line[i];
        // Equal steps: a segment of 5 m with spacing 2 is cut in 3 parts of 1.67 m. At least one
        // step is taken, so two coincident points do not lead to a division by zero.
        const int steps = std::max(1, int(std::ceil(std::hypot(d.x(), d.y()) / spacing)));
        for (int k = 0; k < steps; ++k)
            out.push_back(line[i] + d * (double(k) / steps));
    }
    // The last point belongs to no segment start and is added here. An empty line gives an empty
    // result.
    if (!line.empty())
        out.push_back(line.back());
    return out;
}

/// A feature planned in a component, before it is numbered.
struct Planned {
    FeatureKind kind = FeatureKind::Pit;
    // Position in the list of dating terms.
    int period = 0;
    // Tells which of the two shapes is filled: `line` when true, `star` when false. The other
    // stays empty and must not be asked for an outline.
    bool ribbon = false;
    Star star;
    Ribbon line;
    QString siteCode;
    // The season of the dig, from which the start dates of the interventions are made.
    int year = 2005;
};

/// Where a component lies: its origin and turn on the grid, and the other way round.
struct Frame {
    QPointF origin;
    // Anticlockwise, in radians.
    double turn = 0;
    QPointF toMap(QPointF p) const
    {
        // Rotates first and then shifts: with a quarter turn, the local point (10, 0) lands 10 m
        // north of the origin.
        const double c = std::cos(turn), s = std::sin(turn);
        return origin + QPointF(p.x() * c - p.y() * s, p.x() * s + p.y() * c);
    }
};

/// One excavated site: an open area stripped by machine with the features found in it, laid
/// out in a frame of its own (x along the area, y across it, in metres).
class Component {
public:
    static constexpr double kCells = 2; ///< cells of the record of dug ground per metre

    Component(SampleRandom &random, Frame frame, double halfLength, double halfWidth, int period, QString siteCode, int year)
        : m_random(random), m_frame(frame), m_a(halfLength), m_b(halfWidth), m_period(period),
          m_siteCode(std::move(siteCode)), m_year(year),
          m_columns(int(2 * halfLength * kCells) + 1), m_rows(int(2 * halfWidth * kCells) + 1),
          m_used(std::size_t(m_columns) * std::size_t(m_rows), 0)
    {
        // The stripped area: a rectangle with corners cut where the machine turned.
        const double cut[4] = {random.uniform(0, 0.3), random.uniform(0, 0.3), random.uniform(0, 0.3), random.uniform(0, 0.3)};
        // The corners go round anticlockwise; the loop takes the neighbours before and after each
        // one to lay the cut between them.
        const QPointF corners[4] = {{-m_a, -m_b}, {m_a, -m_b}, {m_a, m_b}, {-m_a, m_b}};
        for (int k = 0; k < 4; ++k) {
            const QPointF c = corners[k];
            const QPointF prev = corners[(k + 3) % 4];
            const QPointF next = corners[(k + 1) % 4];
            // Measured along both sides from the corner: half sizes of 50 and 40 with a cut of 0.2
            // take 8 m off each side.
            const double size = cut[k] * std::min(m_a, m_b);
            // The point on the side just walked comes first, then the one on the next side, which
            // keeps the ring in order. A cut of 1 m or less adds one point, so two points do not
            // crowd together there.
            m_area << c + (prev - c) / std::hypot((prev - c).x(), (prev - c).y()) * size;
            if (size > 1)
                m_area << c + (next - c) / std::hypot((next - c).x(), (next - c).y()) * size;
        }
        m_area << m_area.first();
    }

    double halfLength() const { return m_a; }
    double halfWidth() const { return m_b; }
    int period() const { return m_period; }
    const Frame &frame() const { return m_frame; }
    bool inside(QPointF local, double margin) const
    {
        // The strip counts only when its end lies beyond its start. Both are 0 at first, which
        // means that no strip was left.
        if (m_holeTo > m_holeFrom && local.x() > m_holeFrom - margin && local.x() < m_holeTo + margin)
            return false;
        // The margin holds for the straight sides and the strip; the polygon test then takes away
        // the cut corners.
        return std::abs(local.x()) < m_a - margin && std::abs(local.y()) < m_b - margin &&
               m_area.containsPoint(local, Qt::OddEvenFill);
    }
    /// Leaves a strip across the area unexcavated (under the spoil heap); its outline.
    QPolygonF leaveUnexcavated(double from, double to)
    {
        // Must be called before any feature is added, because cuts already planned are not tested
        // again. A second call replaces the first strip for later placing.
        m_holeFrom = from;
        m_holeTo = to;
        QPolygonF strip;
        // Spans the full width of the area, with the first corner repeated to close the ring.
        for (const QPointF &p : {QPointF(from, -m_b), QPointF(to, -m_b), QPointF(to, m_b), QPointF(from, m_b), QPointF(from, -m_b)})
            strip << m_frame.toMap(p);
        return strip;
    }
    // The local ring is already closed, so converting its points is enough. The strip is not taken
    // out; makeComponent records it as an area of its own.
    QPolygonF areaOutline() const
    {
        QPolygonF out;
        for (const QPointF &p : m_area)
            out << m_frame.toMap(p);
        return out;
    }
    // Handed out for change so that makeComponent can move the cuts out instead of copying them.
    std::vector<Planned> &planned() { return m_planned; }

    /// A star-shaped cut unless it would cut another feature or leave the area.
    bool addStar(FeatureKind kind, QPointF local, double halfLength, double halfWidth, double squareness, double ragged,
                 double turn, int vertices, int period = -1)
    {
        // The radius of ground to reserve: the longer half size at its most ragged, and 15 cm to
        // spare. A pit of 0.9 by 0.7 with ragged 0.12 reserves 0.9 * 1.12 + 0.15, about 1.16 m.
        const double reach = std::max(halfLength, halfWidth) * (1 + ragged) + 0.15;
        // Both tests come before anything is marked or stored, so a refused cut leaves the
        // component unchanged and the caller may try elsewhere.
        if (!inside(local, reach) || !free(local, reach))
            return false;
        mark(local, reach);
        Planned p = start(kind, period);
        // The centre goes to the map and the frame's turn is added to the cut's own, because a
        // star is kept in map coordinates.
        p.star = makeStar(m_random, m_frame.toMap(local), halfLength, halfWidth, squareness, ragged, turn + m_frame.turn, vertices);
        m_planned.push_back(std::move(p));
        return true;
    }

    /// A linear cut along `line` (local), clipped to the area; square ends where the area cuts
    /// it, rounded terminals where it ends inside.
    void addRibbon(FeatureKind kind, const std::vector<QPointF> &line, double halfWidth, double spacing, bool terminals,
                   int period = -1)
    {
        // Clipping works point by point, so the spacing decides how closely an end follows the
        // edge of the area.
        const std::vector<QPointF> dense = densify(line, spacing);
        std::vector<QPointF> run;
        bool clippedStart = false;
        // Turns the points collected so far into one feature. Runs of fewer than 4 points are
        // dropped as too short, which also makes a call with an empty run harmless.
        const auto flush = [&](bool clippedEnd) {
            if (run.size() >= 4) {
                Planned p = start(kind, period);
                p.ribbon = true;
                // Each side gets its own series, so the ditch varies in width instead of only
                // shifting sideways.
                const std::vector<double> wl = wobble(m_random, int(run.size()), false);
                const std::vector<double> wr = wobble(m_random, int(run.size()), false);
                for (std::size_t i = 0; i < run.size(); ++i) {
                    p.line.centre.push_back(m_frame.toMap(run[i]));
                    // Terminals are a little wider, as the ditch was dug deeper there.
                    const double end = std::min(i, run.size() - 1 - i) < 2 && terminals ? 1.15 : 1.0;
                    // The widest half width is 1.15 * 1.22, about 1.4 times halfWidth, which is
                    // why the test for points inside the area below uses 1.4 with a little added.
                    p.line.left.push_back(halfWidth * end * (1 + 0.22 * wl[i]));
                    p.line.right.push_back(halfWidth * end * (1 + 0.22 * wr[i]));
                    // A linear cut does not ask whether the ground is free, so it may cross
                    // features laid earlier. Marking it keeps the pits, posts and graves that come
                    // later off its line.
                    mark(run[i], halfWidth + 0.4);
                }
                // A terminal is rounded only where the line itself begins or ends inside the area,
                // not where the edge or the strip cuts it.
                p.line.capStart = terminals && !clippedStart;
                p.line.capEnd = terminals && !clippedEnd;
                m_planned.push_back(std::move(p));
            }
            run.clear();
        };
        for (const QPointF &pt : dense) {
            // A line that leaves the area and comes back, or crosses the strip, is split in
            // several runs, and each run becomes a feature of its own.
            if (inside(pt, halfWidth * 1.4 + 0.3)) {
                if (run.empty())
                    clippedStart = &pt != &dense.front();
                // Whether the run started at the very first point is told by address, so the loop
                // has to go over references and not copies.
                run.push_back(pt);
            } else if (!run.empty()) {
                flush(true);
            }
        }
        // A run still open here has reached the end of the line, so its end is not clipped.
        flush(false);
    }

    /// A scatter of pits around `centre`.
    void pitCluster(QPointF centre, double radius, int count, int period = -1)
    {
        // Only pits that find room are counted, and six tries for each one wanted bound the
        // search. On crowded ground the cluster comes out smaller than asked.
        for (int i = 0, tries = 0; i < count && tries < count * 6; ++tries) {
            const double a = m_random.uniform(0, 2 * M_PI);
            // The square root spreads the pits evenly over the disc: half the radius holds a
            // quarter of the area, and a draw of 0.25 gives just that half. Without it they would
            // crowd in the middle.
            const double r = radius * std::sqrt(m_random.unit());
            // About one in seven is a large pit. Of those above 1.9 m, half become waterholes.
            const double size = m_random.chance(0.15) ? m_random.uniform(1.3, 2.2) : m_random.uniform(0.45, 1.2);
            const FeatureKind kind = size > 1.9 && m_random.chance(0.5) ? FeatureKind::Waterhole : FeatureKind::Pit;
            if (addStar(kind, centre + QPointF(std::cos(a), std::sin(a)) * r, size, size * m_random.uniform(0.65, 1.0),
                        m_random.uniform(2, 2.6), 0.12, m_random.uniform(0, M_PI), size > 1 ? 26 : 18, period))
                ++i;
        }
    }

    // `size` is a half length, so 0.3 makes a post of about 60 cm across.
    bool posthole(QPointF local, double size, int period = -1)
    {
        return addStar(FeatureKind::Posthole, local, size, size * m_random.uniform(0.75, 1.0), 2, 0.1, m_random.uniform(0, M_PI), 12, period);
    }

    /// A round-house: a ring of posts, a porch, and often a penannular drip gully open to the east.
    void roundhouse(QPointF centre, double radius, bool gully, int period = -1)
    {
        // The frame's turn is subtracted because toMap adds it again; the house then faces the
        // chosen direction on the map however the area is turned.
        const double entrance = m_random.uniform(-0.6, 0.1) - m_frame.turn; // facing east to south-east on the grid
        const int posts = m_random.integer(9, 14);
        for (int i = 0; i < posts; ++i) {
            // The half step places the first and the last post on either side of the entrance,
            // leaving the doorway between them.
            const double a = entrance + 2 * M_PI * (i + 0.5) / posts + m_random.uniform(-0.05, 0.05);
            posthole(centre + QPointF(std::cos(a), std::sin(a)) * radius * 0.62 * m_random.uniform(0.95, 1.05), m_random.uniform(0.18, 0.3), period);
        }
        for (int side : {-1, 1}) // the porch posts
            posthole(centre + QPointF(std::cos(entrance + side * 0.22), std::sin(entrance + side * 0.22)) * radius * 0.82, 0.28, period);
        if (gully) {
            // In radians. The arc starts half a gap after the entrance and stops half a gap before
            // it, so the opening is centred on the door.
            const double gap = m_random.uniform(0.45, 0.8);
            std::vector<QPointF> arc;
            for (int i = 0; i <= 60; ++i) {
                const double a = entrance + gap / 2 + (2 * M_PI - gap) * i / 60;
                // Three shallow lobes of 3 percent keep the ring from being a perfect circle.
                arc.push_back(centre + QPointF(std::cos(a), std::sin(a)) * radius * (1 + 0.03 * std::sin(3 * a)));
            }
            addRibbon(FeatureKind::Gully, arc, m_random.uniform(0.25, 0.4), 0.6, true, period);
        }
    }

    /// A barrow: a ring ditch with a causeway, a central grave and a few secondary burials.
    void barrow(QPointF centre, double radius, int period = -1)
    {
        // The causeway below is worked out from this. A radius of 10 m and a half width of 0.9
        // need at least (5 * 0.9 + 1.5) / 10 = 0.6 radians, a gap of 6 m for a ditch 1.8 m wide.
        const double halfWidth = radius * m_random.uniform(0.07, 0.11);
        // The causeway is always wider than the ditch, so the terminals stay apart.
        const double gap = std::max(m_random.chance(0.5) ? m_random.uniform(0.12, 0.3) : m_random.uniform(0.04, 0.08), (5 * halfWidth + 1.5) / radius);
        const double at = m_random.uniform(0, 2 * M_PI);
        std::vector<QPointF> arc;
        // One step for about each metre of the ring, to match the spacing given to addRibbon.
        const int steps = int(2 * M_PI * radius / 1.0);
        const double phase = m_random.uniform(0, 2 * M_PI);
        for (int i = 0; i <= steps; ++i) {
            const double a = at + gap / 2 + (2 * M_PI - gap) * i / steps;
            // Two lobes make the ring slightly oval, with the long axis set by the phase.
            arc.push_back(centre + QPointF(std::cos(a), std::sin(a)) * radius * (1 + 0.035 * std::sin(2 * a + phase)));
        }
        // The ditch goes first: it marks its ground, and the burials after it are refused where
        // they would touch it.
        addRibbon(FeatureKind::RingDitch, arc, halfWidth, 1.0, true, period);
        grave(centre, m_random.uniform(0, M_PI), period);
        for (int i = m_random.integer(0, 3); i > 0; --i) {
            const double a = m_random.uniform(0, 2 * M_PI);
            // Between 35 and 70 percent of the radius, clear of the middle and of the ditch in
            // most cases. A burial that meets another is dropped without a second try.
            const QPointF p = centre + QPointF(std::cos(a), std::sin(a)) * radius * m_random.uniform(0.35, 0.7);
            m_random.chance(0.6) ? grave(p, m_random.uniform(0, M_PI), period)
                                 : addStar(FeatureKind::Pit, p, 0.6, 0.5, 2, 0.12, 0, 18, period);
        }
    }

    bool grave(QPointF local, double turn, int period = -1)
    {
        // Periods below 9 end with the Late Iron Age. The value -1 means the component's own
        // period, so both have to be looked at here.
        const bool crouched = period >= 0 ? period < 9 : m_period < 9; // prehistoric burials lie crouched in oval graves
        // Later graves are longer, narrower and squarer, with squareness 3.2 against 2.2.
        return crouched ? addStar(FeatureKind::Burial, local, 0.85, 0.6, 2.2, 0.08, turn, 20, period)
                        : addStar(FeatureKind::Burial, local, 1.05, 0.42, 3.2, 0.05, turn, 22, period);
    }

    /// A rectilinear enclosure of ditch segments with entrance gaps and causeways.
    void enclosure(QPointF centre, double halfLength, double halfWidth, double turn, double ditch, int period = -1)
    {
        // The distance from a corner at which the ditch starts to bend. It grows with the ditch,
        // because a wide ditch round a tight corner would fold its inner edge.
        const double rounding = std::max(3.0, ditch * 4);
        std::vector<QPointF> loop;
        const QPointF corners[4] = {{halfLength, halfWidth}, {-halfLength, halfWidth}, {-halfLength, -halfWidth}, {halfLength, -halfWidth}};
        const double c = std::cos(turn), s = std::sin(turn);
        // From the enclosure's own axes to the local frame of the component, not to the map;
        // addRibbon does that last step.
        const auto place = [&](QPointF p) { return centre + QPointF(p.x() * c - p.y() * s, p.x() * s + p.y() * c); };
        for (int k = 0; k < 4; ++k) {
            const QPointF a = corners[k], b = corners[(k + 1) % 4];
            const QPointF d = (b - a) / std::hypot((b - a).x(), (b - a).y());
            const double length = std::hypot((b - a).x(), (b - a).y());
            // Shifts the end of the straight stretch by up to 0.6 m each way, so the sides are not
            // quite straight.
            const QPointF bend = b + QPointF(m_random.uniform(-0.6, 0.6), m_random.uniform(-0.6, 0.6));
            loop.push_back(place(a + d * rounding));
            // The middle of the side is pushed out or in by up to 1.2 m at right angles to it.
            loop.push_back(place(a + d * (length / 2) + QPointF(d.y(), -d.x()) * m_random.uniform(-1.2, 1.2)));
            loop.push_back(place(bend - d * rounding));
            // Round the corner towards the next side.
            const QPointF next = corners[(k + 2) % 4];
            const QPointF e = (next - b) / std::hypot((next - b).x(), (next - b).y());
            for (int i = 1; i < 4; ++i) {
                const double t = i / 4.0;
                // A quadratic curve with the corner as its control point. Halfway, at t = 0.5, it
                // lies a quarter of the rounding from the corner along each side: 1 m back and 1 m
                // on for a rounding of 4.
                loop.push_back(place(b - d * rounding * (1 - t) * (1 - t) + e * rounding * t * t));
            }
        }
        loop.push_back(loop.front());
        // Points about a metre apart, so the gap widths below, given in points, are close to
        // metres.
        std::vector<QPointF> dense = densify(loop, 1.0);
        // Gaps: an entrance on one side and a causeway or two elsewhere.
        const int gaps = m_random.integer(2, 4);
        // Half-open ranges of point numbers. An end may lie beyond the last point, which means
        // that the gap runs on over the start of the loop.
        std::vector<std::pair<std::size_t, std::size_t>> cuts;
        for (int g = 0; g < gaps; ++g) {
            const std::size_t at = std::size_t(m_random.integer(0, int(dense.size()) - 1));
            // The first gap is the entrance and the widest; the others are narrow causeways. Gaps
            // may fall on each other, which leaves fewer openings than drawn.
            const std::size_t width = std::size_t(g == 0 ? m_random.integer(4, 8) : m_random.integer(2, 3));
            cuts.push_back({at, at + width});
        }
        std::vector<QPointF> run;
        const auto cutAt = [&](std::size_t i) {
            // The second test finds gaps that run over the start: with 100 points and a gap from
            // 98 to 103, point 1 is also taken as 101 and is cut.
            for (const auto &[from, to] : cuts)
                if ((i >= from && i < to) || (i + dense.size() >= from && i + dense.size() < to))
                    return true;
            return false;
        };
        // Walk round from the first gap so that no segment wraps over the start.
        const std::size_t first = cuts.front().second % dense.size();
        for (std::size_t k = 0; k < dense.size(); ++k) {
            const std::size_t i = (first + k) % dense.size();
            // A gap ends the run, and each run becomes a ditch of its own with rounded terminals.
            // Further gap points find the run empty and do nothing.
            if (cutAt(i)) {
                if (!run.empty())
                    addRibbon(FeatureKind::Ditch, run, ditch, 1.0, true, period);
                run.clear();
            } else {
                run.push_back(dense[i]);
            }
        }
        // The last segment has no gap after it within the loop when the walk stops, so it is added
        // here.
        if (!run.empty())
            addRibbon(FeatureKind::Ditch, run, ditch, 1.0, true, period);
    }

    /// A long boundary ditch across the area, gently winding; two side by side make a trackway.
    void boundary(double offset, double angle, bool trackway, int period = -1)
    {
        const double width = m_random.uniform(0.6, 1.4);
        // Far longer than the area in both directions, so the line crosses it at any angle;
        // addRibbon then cuts it to the area.
        const double reach = 2 * std::hypot(m_a, m_b);
        const double phase = m_random.uniform(0, 2 * M_PI);
        const double sway = m_random.uniform(0.5, 2.5);
        const double spacing = trackway ? m_random.uniform(5, 9) : 0;
        for (int side = 0; side < (trackway ? 2 : 1); ++side) {
            std::vector<QPointF> line;
            for (int i = 0; i <= 40; ++i) {
                const double t = -reach + 2 * reach * i / 40;
                // The sway repeats about every 232 m, 37 times a full turn, so within one area it
                // shows as a gentle bend. Both ditches share the phase and stay parallel.
                const double y = offset + (side ? spacing : 0) + sway * std::sin(phase + t / 37.0);
                line.push_back(QPointF(t * std::cos(angle) - y * std::sin(angle), t * std::sin(angle) + y * std::cos(angle)));
            }
            // No terminals, as the ditch is meant to run on past the edge. The second ditch of a
            // trackway is a fifth narrower.
            addRibbon(FeatureKind::Ditch, line, width * (side ? 0.8 : 1.0), 2.0, false, period);
        }
    }

    /// A rectangular post-built building: two long walls of posts and the end walls.
    void building(QPointF centre, double halfLength, double halfWidth, double turn, int period = -1)
    {
        const double spacing = m_random.uniform(1.6, 2.4);
        // Bays between posts, so one more pair of posts than bays: 12 m at a spacing of 2 gives 6
        // bays and 7 pairs. The lower limits keep the divisions below from meeting a zero.
        const int along = std::max(2, int(2 * halfLength / spacing));
        const int across = std::max(1, int(2 * halfWidth / spacing));
        const double c = std::cos(turn), s = std::sin(turn);
        const auto place = [&](double x, double y) { return centre + QPointF(x * c - y * s, x * s + y * c); };
        // Both long walls include their corner posts, which is why the end walls start at 1 and
        // stop before the last position.
        for (int i = 0; i <= along; ++i) {
            const double x = -halfLength + 2 * halfLength * i / along;
            for (double y : {-halfWidth, halfWidth})
                posthole(place(x + m_random.uniform(-0.15, 0.15), y + m_random.uniform(-0.15, 0.15)), m_random.uniform(0.2, 0.34), period);
        }
        for (int j = 1; j < across; ++j)
            for (double x : {-halfLength, halfLength})
                posthole(place(x, -halfWidth + 2 * halfWidth * j / across), m_random.uniform(0.2, 0.3), period);
    }

    /// A line of stakes driven through the peat, in two rows.
    void stakeAlignment(double offset, double angle, int period = -1)
    {
        const double reach = 1.5 * std::hypot(m_a, m_b);
        // The step is drawn anew each time round, so the stakes stand at uneven distances. Those
        // beyond the area are refused by addStar, so the line may start and end well outside.
        for (double t = -reach; t < reach; t += m_random.uniform(0.5, 1.1)) {
            for (int row = 0; row < 2; ++row) {
                // The rows stand 2.2 m apart, each stake up to 20 cm off its row.
                const double y = offset + row * 2.2 + m_random.uniform(-0.2, 0.2);
                const QPointF p(t * std::cos(angle) - y * std::sin(angle), t * std::sin(angle) + y * std::cos(angle));
                addStar(FeatureKind::Stakehole, p, m_random.uniform(0.07, 0.12), 0.08, 2, 0.1, 0, 8, period);
            }
        }
    }

    // Looks at the sides of the rectangle only, so the point may fall in a cut corner or in the
    // strip, where placing then fails. A margin above the half size is allowed: 8 m with a half
    // width of 6.3 gives values between 1.7 and -1.7.
    QPointF randomPoint(double margin)
    {
        return QPointF(m_random.uniform(-m_a + margin, m_a - margin), m_random.uniform(-m_b + margin, m_b - margin));
    }

private:
    // Fills what both kinds of cut have in common. A negative period stands for that of the
    // component.
    Planned start(FeatureKind kind, int period) const
    {
        Planned p;
        p.kind = kind;
        p.period = period >= 0 ? period : m_period;
        p.siteCode = m_siteCode;
        p.year = m_year;
        return p;
    }
    bool free(QPointF local, double reach) const
    {
        // Local metres become cell numbers by moving the corner of the area to 0. With a half
        // length of 50, x = 0 and a reach of 1 cover columns 98 to 102. The limits keep a reach
        // over the edge within the grid.
        const int c0 = std::max(0, int((local.x() - reach + m_a) * kCells)), c1 = std::min(m_columns - 1, int((local.x() + reach + m_a) * kCells));
        const int r0 = std::max(0, int((local.y() - reach + m_b) * kCells)), r1 = std::min(m_rows - 1, int((local.y() + reach + m_b) * kCells));
        // Tests the whole square round the circle, so cuts keep a little further apart than their
        // reach demands.
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (m_used[std::size_t(r * m_columns + c)])
                    return false;
        return true;
    }
    // Uses the same conversion to cells as free(); if the two differed, cuts could be laid on
    // ground already taken.
    void mark(QPointF local, double reach)
    {
        const int c0 = std::max(0, int((local.x() - reach + m_a) * kCells)), c1 = std::min(m_columns - 1, int((local.x() + reach + m_a) * kCells));
        const int r0 = std::max(0, int((local.y() - reach + m_b) * kCells)), r1 = std::min(m_rows - 1, int((local.y() + reach + m_b) * kCells));
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                m_used[std::size_t(r * m_columns + c)] = 1;
    }

    // The builder's own source, held by reference, so that the component carries on the common
    // sequence. The builder must outlive it.
    SampleRandom &m_random;
    Frame m_frame;
    double m_a, m_b;
    int m_period;
    QString m_siteCode;
    int m_year;
    QPolygonF m_area;
    // In local metres along the area. Equal values mean there is no strip.
    double m_holeFrom = 0, m_holeTo = 0;
    // Declared before m_used on purpose: members are initialised in the order of declaration, and
    // the constructor sizes m_used from these two.
    int m_columns, m_rows;
    // One byte for each cell, row after row; 1 means taken.
    std::vector<std::uint8_t> m_used;
    std::vector<Planned> m_planned;
};

enum class Recipe { Barrows, NeolithicPits, Roundhouses, Farmstead, SaxonVillage, Cemetery, SaltWorking, FenAlignment,
                    ChannelEdge, FieldSystem };

// Chooses by weight from the row of the landscape, whose number must be a valid row.
Recipe recipeFor(SampleRandom &random, int landscape)
{
    struct Choice { Recipe recipe; double weight; };
    // Rows in the order of landscapes(). The weights count only against others in the same row and
    // need no fixed sum.
    static const std::vector<std::vector<Choice>> choices = {
        /* Fen */     {{Recipe::FenAlignment, 3}, {Recipe::NeolithicPits, 1}},
        /* Roddon */  {{Recipe::SaltWorking, 3}, {Recipe::Farmstead, 2}},
        /* Island */  {{Recipe::Barrows, 3}, {Recipe::NeolithicPits, 2}, {Recipe::Roundhouses, 1}},
        /* FenEdge */ {{Recipe::Barrows, 2}, {Recipe::NeolithicPits, 1}, {Recipe::Roundhouses, 2}, {Recipe::FieldSystem, 1}},
        /* Channel */ {{Recipe::ChannelEdge, 1}},
        /* Terrace */ {{Recipe::Roundhouses, 3}, {Recipe::Farmstead, 2}, {Recipe::SaxonVillage, 2}, {Recipe::FieldSystem, 2},
                       {Recipe::Cemetery, 1}, {Recipe::Barrows, 1}},
        /* Marsh */   {{Recipe::SaltWorking, 1}},
        /* Upland */  {{Recipe::Farmstead, 3}, {Recipe::SaxonVillage, 2}, {Recipe::Cemetery, 1}, {Recipe::FieldSystem, 2}},
    };
    const std::vector<Choice> &list = choices[std::size_t(landscape)];
    double total = 0;
    for (const Choice &c : list)
        total += c.weight;
    double roll = random.uniform(0, total);
    for (const Choice &c : list) {
        // Takes weight after weight off the roll until it falls below 0. On the terrace the sum is
        // 11: a roll of 5.5 leaves 2.5, then 0.5, then -1.5, and gives SaxonVillage.
        if ((roll -= c.weight) < 0)
            return c.recipe;
    }
    // Reached only if rounding leaves the roll at 0 or just above after the last weight.
    return list.back().recipe;
}

/// The half size of a recipe's excavation area.
QSizeF areaFor(SampleRandom &random, Recipe recipe)
{
    // Half sizes in metres, length first, so a barrow site is 90 to 160 m long. makeComponents may
    // scale them down to fit.
    switch (recipe) {
    case Recipe::Barrows: return {random.uniform(45, 80), random.uniform(35, 60)};
    case Recipe::NeolithicPits: return {random.uniform(30, 50), random.uniform(25, 40)};
    case Recipe::Roundhouses: return {random.uniform(70, 120), random.uniform(50, 90)};
    case Recipe::Farmstead: return {random.uniform(85, 130), random.uniform(65, 100)};
    case Recipe::SaxonVillage: return {random.uniform(75, 120), random.uniform(55, 90)};
    case Recipe::Cemetery: return {random.uniform(35, 60), random.uniform(28, 45)};
    case Recipe::SaltWorking: return {random.uniform(40, 65), random.uniform(28, 45)};
    case Recipe::FenAlignment: return {random.uniform(45, 80), random.uniform(14, 22)};
    case Recipe::ChannelEdge: return {random.uniform(25, 45), random.uniform(18, 28)};
    case Recipe::FieldSystem: return {random.uniform(80, 150), random.uniform(50, 100)};
    }
    return {50, 40};
}

// The numbers are positions in dateTerms(). A repeated number is more likely: three of the five
// entries for barrows are 3, so 60 percent of them are Early Bronze Age.
int periodFor(SampleRandom &random, Recipe recipe)
{
    const auto any = [&random](std::initializer_list<int> terms) { return *(terms.begin() + random.integer(0, int(terms.size()) - 1)); };
    switch (recipe) {
    case Recipe::Barrows: return any({3, 3, 3, 2, 4});
    case Recipe::NeolithicPits: return any({1, 1, 2, 0});
    case Recipe::Roundhouses: return any({4, 6, 7, 7, 8});
    case Recipe::Farmstead: return any({9, 10, 10, 11});
    case Recipe::SaxonVillage: return any({12, 12, 13, 14});
    case Recipe::Cemetery: return any({10, 11, 12});
    case Recipe::SaltWorking: return any({8, 9, 10});
    case Recipe::FenAlignment: return any({4, 5, 3});
    case Recipe::ChannelEdge: return any({3, 4, 5, 7});
    case Recipe::FieldSystem: return any({4, 10, 15, 16});
    }
    return 10;
}

// Fills the site model stage by stage. Each stage reads what earlier ones stored, so their order
// in build() is fixed, and one builder makes one model.
class Builder {
public:
    Builder(std::uint64_t seed, DatasetSize size) : m_random(seed), m_plan(planFor(size)) {}

    SiteModel build()
    {
        m_site.siteName = QStringLiteral("Wendlowfen");
        m_site.extent = m_plan.extent;
        m_site.landscapes = landscapes();
        m_site.dates = dateTerms();
        m_site.siteCodes = {"WF94", "WF99", "WF05", "WF11"};
        const QRectF e = m_plan.extent;
        // The terrain reaches 5 percent beyond the site on each side, 45 m for a width of 900. It
        // has to be ready before any site is placed, since pointOf asks it for the landscape.
        buildTerrain(m_site, e.adjusted(-e.width() * 0.05, -e.height() * 0.05, e.width() * 0.05, e.height() * 0.05),
                     m_random.integer(0, 1 << 30), m_plan.terrainColumns);
        // A common direction for the whole site; the components vary it a little, so neighbouring
        // fields and enclosures roughly line up.
        m_fieldTurn = m_random.uniform(-0.5, 0.5);
        makeComponents();
        // Uses up the planned cuts. The context list is complete after it, and so the index is
        // built next, ahead of the three stages that look contexts up.
        makeFeatures();
        indexContexts();
        makeFinds();
        makeSamples();
        makeImages(m_plan.photographs, m_site.photographs, true);
        makeImages(m_plan.sections, m_site.sections, false);
        // A member is not moved by a plain return, so the move avoids copying the whole model. The
        // builder is left without its site.
        return std::move(m_site);
    }

private:
    /// A point of the site whose landscape is `landscape` (any landscape when negative).
    std::optional<QPointF> pointOf(int landscape, double margin)
    {
        const QRectF e = m_plan.extent.adjusted(margin, margin, -margin, -margin);
        // A landscape that covers little or no ground may not be hit. The limit then ends the
        // search, and the empty result tells the caller to give up this site.
        for (int attempt = 0; attempt < 4000; ++attempt) {
            const QPointF p(m_random.uniform(e.left(), e.right()), m_random.uniform(e.top(), e.bottom()));
            const int here = m_site.terrain.landscapeAt(p);
            // Settlement kept to the dry ground: the open fen was mostly left alone.
            const bool wet = here == land::Fen || here == land::Marsh || here == land::Channel;
            // A given landscape must match exactly. With a negative number dry ground is taken at
            // once, and wet ground one time in twenty.
            if (landscape == here || (landscape < 0 && (!wet || m_random.chance(0.05))))
                return p;
        }
        return std::nullopt;
    }

    // Compares upright boxes round the turned areas, so sites keep further apart than their
    // outlines would need.
    bool overlaps(const QRectF &box) const
    {
        for (const QRectF &other : m_taken)
            if (other.intersects(box))
                return true;
        return false;
    }

    void makeComponents()
    {
        // Every landscape has a site of its own, then more sites until there are features enough.
        int landscape = 0;
        std::size_t planned = 0;
        // The first rounds go through the landscapes one by one; later rounds leave the landscape
        // open. The loop stops when both the landscapes are done and the number of cuts is
        // reached.
        while (landscape < int(m_site.landscapes.size()) || planned < std::size_t(m_plan.features)) {
            const bool seeded = landscape < int(m_site.landscapes.size());
            for (int attempt = 0; attempt < 60; ++attempt) {
                // Smaller areas where the large ones do not fit; a site of its own for every
                // landscape may at last touch another.
                const double shrink = attempt < 20 ? 1.0 : attempt < 40 ? 0.6 : 0.35;
                const std::optional<QPointF> at = pointOf(seeded ? landscape : -1, 20);
                // No ground of this landscape was found, and more attempts would search in the
                // same way, so the round ends without a site.
                if (!at)
                    break;
                // Asked again because an open round does not know which landscape the point fell
                // in.
                const int here = m_site.terrain.landscapeAt(*at);
                const Recipe recipe = recipeFor(m_random, here);
                const QSizeF half = areaFor(m_random, recipe) * shrink;
                // A small deviation from the common direction, and in three cases of ten a quarter
                // turn as well.
                const double turn = m_fieldTurn + m_random.uniform(-0.12, 0.12) + (m_random.chance(0.3) ? M_PI / 2 : 0);
                const Frame frame{*at, turn};
                // Half the diagonal, so the square round the point holds the area at whatever
                // angle it lies.
                const double reach = std::hypot(half.width(), half.height());
                // Widened by 5 m on every side, to leave room between neighbouring sites.
                const QRectF box(*at - QPointF(reach + 5, reach + 5), QSizeF(2 * reach + 10, 2 * reach + 10));
                if (!m_plan.extent.contains(QRectF(*at - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach))))
                    continue;
                // A site made for its landscape may overlap others in its last ten attempts; any
                // other site is left out rather than laid over one.
                if (overlaps(box) && !(seeded && attempt >= 50))
                    continue;
                m_taken.push_back(box);
                // Counts the cuts really placed, which is often fewer than the recipe tried.
                planned += makeComponent(recipe, frame, half);
                break;
            }
            ++landscape;
        }
    }

    std::size_t makeComponent(Recipe recipe, const Frame &frame, QSizeF half)
    {
        const int code = m_random.integer(0, int(m_site.siteCodes.size()) - 1);
        // Runs parallel to m_site.siteCodes: WF94 was dug in 1994, WF11 in 2011. A new site code
        // needs its year at the same place.
        static const int seasons[] = {1994, 1999, 2005, 2011};
        const int year = seasons[code];
        Component c(m_random, frame, half.width(), half.height(), periodFor(m_random, recipe), m_site.siteCodes[code], year);
        const double a = half.width(), b = half.height();

        // Part of the area stays unexcavated, under the spoil heap.
        QPolygonF unexcavated;
        // The two waterside recipes are left whole. The strip has to be chosen now, before the
        // recipe lays its first cut.
        if (m_random.chance(0.5) && recipe != Recipe::FenAlignment && recipe != Recipe::ChannelEdge) {
            const double width = m_random.uniform(5, 10);
            // Starts at least 35 percent of the half length away from the middle, because each
            // recipe puts its main feature at the origin.
            const double edge = m_random.uniform(0.35, 0.75) * a;
            unexcavated = m_random.chance(0.5) ? c.leaveUnexcavated(edge, edge + width) : c.leaveUnexcavated(-edge - width, -edge);
        }
        const int p = c.period();
        // Clusters of between `low` and `high` pits at random places; the last argument gives them
        // a period other than the site's.
        const auto pits = [&](int clusters, int low, int high, int period = -1) {
            for (int k = 0; k < clusters; ++k)
                c.pitCluster(c.randomPoint(8), m_random.uniform(6, 16), m_random.integer(low, high), period);
        };
        // Each recipe first lays something at the origin, while the ground is still free. That is
        // the point whose landscape was checked when the site was chosen.
        switch (recipe) {
        case Recipe::Barrows: {
            // Limited to 80 percent of the shorter half size, so the ring also fits in an area
            // that was scaled down.
            c.barrow({0, 0}, std::min(m_random.uniform(8, 15), std::min(a, b) * 0.8));
            for (int k = m_random.integer(0, 3); k > 0; --k) {
                const QPointF at = c.randomPoint(18);
                // The middle barrow has a radius of up to 15 m and the others up to 12, so 36 m
                // between the centres leaves at least about 9 m between the rings.
                if (std::hypot(at.x(), at.y()) > 36)
                    c.barrow(at, m_random.uniform(6, 12));
            }
            // Periods 1 and 2, Early and Late Neolithic: activity earlier than most of the
            // barrows.
            if (m_random.chance(0.5))
                pits(1, 4, 12, m_random.integer(1, 2));
            break;
        }
        case Recipe::NeolithicPits:
            c.addStar(FeatureKind::Pit, {0, 0}, 0.9, 0.7, 2.2, 0.12, 0, 22);
            c.pitCluster({0, 0}, 8, m_random.integer(5, 14));
            pits(m_random.integer(1, 3), 4, 12);
            for (int k = m_random.integer(2, 8); k > 0; --k)
                c.posthole(c.randomPoint(3), m_random.uniform(0.15, 0.3));
            break;
        case Recipe::Roundhouses: {
            // Drip gullies appear from the Early Iron Age on. Of the periods periodFor gives this
            // recipe, that leaves out only 4, Middle Bronze Age.
            const bool gullies = p >= 6;
            c.roundhouse({0, 0}, m_random.uniform(5, 7), gullies);
            for (int k = m_random.integer(1, 5); k > 0; --k)
                c.roundhouse(c.randomPoint(12), m_random.uniform(4.5, 7), gullies && m_random.chance(0.8));
            pits(m_random.integer(2, 4), 5, 14);
            for (int k = m_random.integer(1, 4); k > 0; --k) {
                const QPointF at = c.randomPoint(6);
                const double s = m_random.uniform(1.2, 1.7);
                // Four posts at the corners of a square with sides of 2.4 to 3.4 m.
                for (QPointF corner : {QPointF(-s, -s), QPointF(s, -s), QPointF(s, s), QPointF(-s, s)})
                    c.posthole(at + corner, m_random.uniform(0.25, 0.4));
            }
            // From the Late Iron Age on the houses always get an enclosure, before that in four
            // cases of ten.
            if (p >= 8 || m_random.chance(0.4))
                c.enclosure({m_random.uniform(-8, 8), m_random.uniform(-6, 6)}, a * 0.55, b * 0.55, m_random.uniform(-0.08, 0.08),
                            m_random.uniform(0.7, 1.3));
            if (m_random.chance(0.5))
                c.boundary(m_random.uniform(-b, b) * 0.8, m_random.uniform(-0.1, 0.1), m_random.chance(0.4), p < 6 ? 4 : p);
            break;
        }
        case Recipe::Farmstead: {
            c.addStar(FeatureKind::Waterhole, {0, 0}, 1.8, 1.5, 2.2, 0.1, 0, 28);
            // Kept for the rest of the recipe: the second enclosure and the boundary are placed by
            // the size of the first.
            const double ex = a * m_random.uniform(0.3, 0.45), ey = b * m_random.uniform(0.3, 0.45);
            c.enclosure({m_random.uniform(-5, 5), m_random.uniform(-4, 4)}, ex, ey, m_random.uniform(-0.05, 0.05), m_random.uniform(0.9, 1.6));
            // Stands to one side of the first. With ex = 40 its centre is 88 m out and its near
            // side 56 m, beyond the first one's side at 40; whatever passes the edge of the area
            // is clipped.
            if (m_random.chance(0.6))
                c.enclosure({(m_random.chance(0.5) ? 1 : -1) * (ex * 2 + 8), 0}, ex * 0.8, ey * 0.9, m_random.uniform(-0.05, 0.05),
                            m_random.uniform(0.7, 1.2));
            c.boundary(ey + m_random.uniform(8, 20), m_random.uniform(-0.05, 0.05), m_random.chance(0.6));
            pits(m_random.integer(2, 4), 6, 14);
            for (int k = m_random.integer(1, 2); k > 0; --k)
                c.building(c.randomPoint(12), m_random.uniform(5, 9), m_random.uniform(3, 4.5), m_random.uniform(-0.05, 0.05));
            // Subtracting the frame's turn lays these graves close to east and west on the map,
            // not along the area.
            for (int k = m_random.integer(2, 8); k > 0; --k)
                c.grave(c.randomPoint(4), m_random.uniform(-0.2, 0.2) - frame.turn);
            break;
        }
        case Recipe::SaxonVillage:
            c.addStar(FeatureKind::SunkenBuilding, {0, 0}, 2.1, 1.5, 5, 0.06, 0, 28);
            // Three in ten stand across the others.
            for (int k = m_random.integer(2, 4); k > 0; --k)
                c.building(c.randomPoint(10), m_random.uniform(5, 8), m_random.uniform(2.5, 3.5), m_random.uniform(-0.1, 0.1) + (m_random.chance(0.3) ? M_PI / 2 : 0));
            for (int k = m_random.integer(3, 8); k > 0; --k)
                c.addStar(FeatureKind::SunkenBuilding, c.randomPoint(4), m_random.uniform(1.6, 2.3), m_random.uniform(1.2, 1.6), 5, 0.06,
                          m_random.uniform(-0.2, 0.2), 28);
            pits(m_random.integer(2, 3), 5, 12);
            if (m_random.chance(0.5))
                c.boundary(m_random.uniform(-b, b) * 0.7, m_random.uniform(-0.1, 0.1), false);
            break;
        case Recipe::Cemetery: {
            c.grave({0, 0}, -frame.turn + m_random.uniform(-0.1, 0.1));
            const int rows = m_random.integer(3, 6);
            // Rows 3.2 m apart, counted from the lower long side. Seven in ten places are used,
            // and one that meets the first grave or the strip stays empty.
            for (int r = 0; r < rows; ++r)
                for (double x = -a + 4; x < a - 4; x += m_random.uniform(1.6, 2.6))
                    if (m_random.chance(0.7))
                        c.grave({x, -b + 4 + r * 3.2 + m_random.uniform(-0.4, 0.4)}, -frame.turn + m_random.uniform(-0.15, 0.15));
            c.boundary(b - 3, 0, false);
            break;
        }
        case Recipe::SaltWorking:
            c.addStar(FeatureKind::Hearth, {0, 0}, 0.9, 0.6, 3, 0.08, 0, 20);
            for (int k = m_random.integer(3, 8); k > 0; --k)
                c.addStar(FeatureKind::Hearth, c.randomPoint(3), m_random.uniform(0.6, 1.0), m_random.uniform(0.4, 0.6), 3, 0.08, m_random.uniform(0, M_PI), 20);
            for (int k = m_random.integer(2, 6); k > 0; --k)
                c.addStar(FeatureKind::Tank, c.randomPoint(4), m_random.uniform(1.6, 2.6), m_random.uniform(1.0, 1.5), 6, 0.05, m_random.uniform(-0.2, 0.2), 28);
            // Short curved gullies of 12 points, 1.5 m apart. The heading turns by the same angle
            // at each step: a bend of 0.08 has turned it by 0.88 radians, about 50 degrees, at the
            // last one.
            for (int k = m_random.integer(3, 6); k > 0; --k) {
                const QPointF at = c.randomPoint(10);
                const double dir = m_random.uniform(0, 2 * M_PI), bend = m_random.uniform(-0.08, 0.08);
                std::vector<QPointF> line{at};
                for (int i = 1; i < 12; ++i)
                    line.push_back(line.back() + QPointF(std::cos(dir + bend * i), std::sin(dir + bend * i)) * 1.5);
                c.addRibbon(FeatureKind::Gully, line, m_random.uniform(0.25, 0.4), 0.6, true);
            }
            pits(1, 5, 12);
            break;
        case Recipe::FenAlignment:
            c.posthole({0, 0}, 0.3);
            // The post at the origin is laid first, so stakes that would stand on it are refused.
            c.stakeAlignment(m_random.uniform(-3, 1), m_random.uniform(-0.05, 0.05));
            pits(1, 1, 4);
            break;
        case Recipe::ChannelEdge:
            c.addStar(FeatureKind::Waterhole, {0, 0}, 2.4, 1.9, 2.2, 0.1, 0, 30);
            c.stakeAlignment(m_random.uniform(4, 8), m_random.uniform(-0.3, 0.3));
            pits(1, 2, 6);
            break;
        case Recipe::FieldSystem: {
            c.addStar(FeatureKind::Pit, {0, 0}, 1.0, 0.8, 2.2, 0.12, 0, 22);
            // Lines run by turns along the area and across it, which makes the grid of fields.
            // Only the first of them may be a trackway.
            const int lines = m_random.integer(2, 5);
            for (int k = 0; k < lines; ++k)
                c.boundary(m_random.uniform(-b, b), (k % 2 ? M_PI / 2 : 0) + m_random.uniform(-0.04, 0.04), k == 0 && m_random.chance(0.5));
            pits(m_random.integer(0, 2), 3, 8);
            break;
        }
        }

        // The base mapping: the area, its unexcavated strip and the evaluation trenches before it.
        const int landscape = m_site.terrain.landscapeAt(frame.origin);
        // Year, month and day with leading zeros, as in 2005-04-07. Days stop at 28, so the date
        // is valid in any month.
        const auto date = [&](int y) {
            return QStringLiteral("%1-%2-%3").arg(y).arg(m_random.integer(3, 9), 2, 10, QLatin1Char('0')).arg(m_random.integer(1, 28), 2, 10, QLatin1Char('0'));
        };
        m_site.areas.push_back({c.areaOutline(), landscape, date(year)});
        // The unexcavated strip has no date, as it was not dug.
        if (!unexcavated.isEmpty())
            m_site.areas.push_back({unexcavated, landscape, QString()});
        for (int k = m_random.integer(0, 3); k > 0; --k) {
            const double t = m_random.uniform(-1, 1);
            const bool side = m_random.chance(0.5);
            // The centre lies 12 to 30 m beyond one of the four sides, at a random place along it.
            const QPointF centre = side ? QPointF(t * a, (m_random.chance(0.5) ? 1 : -1) * (b + m_random.uniform(12, 30)))
                                        : QPointF((m_random.chance(0.5) ? 1 : -1) * (a + m_random.uniform(12, 30)), t * b);
            // Half sizes: the trench is 30 to 50 m long and 1.8 m wide.
            const double length = m_random.uniform(15, 25), width = 0.9;
            const double turn = m_random.chance(0.5) ? 0 : M_PI / 2;
            QPolygonF trench;
            for (const QPointF &corner : {QPointF(-length, -width), QPointF(length, -width), QPointF(length, width), QPointF(-length, width), QPointF(-length, -width)})
                trench << frame.toMap(centre + QPointF(corner.x() * std::cos(turn) - corner.y() * std::sin(turn),
                                                       corner.x() * std::sin(turn) + corner.y() * std::cos(turn)));
            // A trench that would leave the site is dropped and not replaced.
            if (!m_plan.extent.contains(trench.boundingRect()))
                continue;
            // One to three years before the main dig.
            m_site.areas.push_back({trench, landscape, date(year - m_random.integer(1, 3))});
        }

        std::vector<Planned> &made = c.planned();
        const std::size_t count = made.size();
        for (Planned &planned : made)
            m_planned.push_back(std::move(planned));
        // Moving the cuts out left the vector's length as it was, and it was read before the loop
        // in any case.
        return count;
    }

    /// The planned features numbered, with their groups, interventions and deposits.
    void makeFeatures()
    {
        const int featureCount = int(m_planned.size());
        // Further groups are numbered from the next power of ten above the features, contexts
        // from the one after, as the site's registers were kept.
        int nextGroup = 1000;
        // With 1400 features the further groups start at 10000 and the contexts at 100000. A
        // feature gets at most two further groups, so the group numbers cannot reach the contexts.
        while (nextGroup <= featureCount)
            nextGroup *= 10;
        int nextContext = nextGroup * 10;
        int nextEntity = 1;
        static const std::vector<QString> whereFrom = {"Pottery", "Stratigraphy", "Radiocarbon", "Flint"};
        static const std::vector<QString> probability = {"Certain", "Probable", "Possible"};
        static const std::vector<QString> formation = {"Natural silting", "Deliberate backfill", "Dumping", "Occupation"};
        static const std::vector<QString> themes = {"Description", "Interpretation", "Dating", "Finds"};
        m_site.features.reserve(m_planned.size());

        for (Planned &planned : m_planned) {
            Feature feature;
            // Numbers run from 1 without gaps, in list order. Later code relies on this and reads
            // feature n at position n - 1.
            feature.number = int(m_site.features.size()) + 1;
            feature.kind = planned.kind;
            feature.period = planned.period;
            const KindText &text = kindText(planned.kind);
            const Ribbon &line = planned.line;
            const Star &star = planned.star;
            QPointF middle = star.centre;
            if (planned.ribbon) {
                // The mean of the centre points. For a ring ditch this lies near the middle of the
                // ring and not in the ditch, and the landscape is taken from there.
                middle = QPointF();
                for (const QPointF &p : line.centre)
                    middle += p;
                middle /= double(line.centre.size());
                feature.outline = line.outline(0, line.centre.size() - 1, 1.0);
            } else {
                feature.outline = star.outline(1.0);
            }
            feature.landscape = m_site.terrain.landscapeAt(middle);

            // A stretch of a ditch as long as a slot, at a random place or at a terminal.
            const std::size_t last = planned.ribbon ? line.centre.size() - 1 : 0;
            // Makes the outline of a short slot across the ditch. It is used only for ribbons,
            // which have at least 4 points.
            const auto slot = [&](bool atEnd, double scale) {
                const std::size_t length = std::min<std::size_t>(last, std::size_t(m_random.integer(2, 4)));
                // At the end, the far terminal is used if it is rounded. When both are, a coin
                // decides, and when only the start is, the slot begins at 0.
                const std::size_t from = atEnd ? (!line.capEnd || (line.capStart && m_random.chance(0.5)) ? 0 : last - length)
                                               : std::size_t(m_random.integer(0, int(last - length)));
                // Where a tight bend folds the surveyed edge, a narrower slot keeps inside the cut.
                for (double s : {scale, scale * 0.6, scale * 0.3, scale * 0.1}) {
                    QPolygonF outline = line.outline(from, from + length, s);
                    // The slot is accepted when all its corners lie inside the surveyed outline;
                    // otherwise the next narrower one is tried.
                    if (std::all_of(outline.begin(), outline.end(), [&](QPointF p) { return feature.outline.containsPoint(p, Qt::OddEvenFill); }))
                        return outline;
                }
                // The last resort is a square of 10 cm on the centre line, so a slot always has an
                // outline.
                const QPointF c = line.centre[from + length / 2];
                return QPolygonF({c + QPointF(-0.05, -0.05), c + QPointF(0.05, -0.05), c + QPointF(0.05, 0.05), c + QPointF(-0.05, 0.05), c + QPointF(-0.05, -0.05)});
            };
            const int entities = planned.kind == FeatureKind::Stakehole ? 1 : m_random.integer(1, 2);
            for (int e = 0; e < entities; ++e) {
                // In a star the second entity is smaller, at most 0.45 of the cut against at least
                // 0.55 for the first, so it lies within it.
                const QPolygonF outline = planned.ribbon ? slot(false, 0.75) : star.outline(e == 0 ? m_random.uniform(0.55, 0.8) : m_random.uniform(0.25, 0.45));
                feature.entities.push_back({nextEntity++, outline});
            }
            feature.hasPlans = m_random.chance(0.3);

            // Posts, stakes, burials, hearths and tanks keep this single group.
            int groups = 1;
            if (planned.kind == FeatureKind::Pit || planned.kind == FeatureKind::Waterhole || planned.kind == FeatureKind::Ditch ||
                planned.kind == FeatureKind::SunkenBuilding)
                groups = m_random.integer(1, 3);
            else if (planned.kind == FeatureKind::RingDitch || planned.kind == FeatureKind::Gully)
                groups = m_random.integer(2, 3);
            const bool hasTerminal = planned.ribbon && (line.capStart || line.capEnd);
            for (int g = 0; g < groups; ++g) {
                StratGroup group;
                // The first group of a feature carries the feature's own number.
                group.number = g == 0 ? feature.number : nextGroup++;
                group.feature = feature.number;
                // The first group has the highest rank: three groups get 3, 2 and 1.
                const int rank = groups - g;
                // One draw covers all cases: 8 percent have no rank, the next 6 percent get -1
                // with no label, and the rest a rank and its label.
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
                    group.interpretation = QString::fromLatin1(text.interpretation);
                // Of the dated groups one in five may move to a neighbouring term; the clamp keeps
                // the first and the last period inside the list.
                if (!m_random.chance(0.15))
                    group.depositDate = m_site.dates[std::size_t(std::clamp(planned.period + (m_random.chance(0.2) ? m_random.integer(-1, 1) : 0), 0,
                                                                            int(m_site.dates.size()) - 1))].term;
                group.whereDateFrom = m_random.pick(whereFrom);
                group.datingProbability = m_random.pick(probability);
                group.formationCategory = m_random.pick(formation);
                const int paragraphs = m_random.chance(0.1) ? 0 : m_random.integer(1, 3);
                // The themes are taken in order, so a narrative of one paragraph holds just a
                // Description and one of three also has Interpretation and Dating.
                for (int n = 0; n < paragraphs; ++n)
                    group.narrative.push_back({themes[std::size_t(n) % themes.size()],
                                               QStringLiteral("Group %1: ").arg(group.number) + sentences(m_random, m_random.integer(2, 6))});

                Context intervention;
                intervention.number = nextContext++;
                intervention.sgNumber = group.number;
                // A cut names itself here, while its deposits name the cut. This link leads
                // interventionOf from a deposit to its cut.
                intervention.fillOf = intervention.number;
                intervention.interpretation = QStringLiteral("Cut of ") + (group.interpretation ? group.interpretation->toLower() : QStringLiteral("feature"));
                intervention.siteCode = planned.siteCode;
                if (planned.ribbon) {
                    // Only the first group of a ditch is dug at a terminal, and only if the ditch
                    // has a rounded one.
                    intervention.terminal = g == 0 && hasTerminal;
                    intervention.outline = intervention.terminal ? slot(true, 0.92) : slot(false, 0.92);
                } else if (g == 0 && planned.kind != FeatureKind::Stakehole) {
                    // The first group is dug as a half-section from a random direction, a little
                    // inside the edge. Further groups get a smaller complete outline.
                    intervention.outline = star.half(m_random.uniform(0, 2 * M_PI), 0.94);
                } else {
                    intervention.outline = star.outline(g == 0 ? 0.9 : m_random.uniform(0.45, 0.8));
                }
                intervention.startDate = QStringLiteral("%1-%2-%3").arg(planned.year).arg(m_random.integer(3, 9), 2, 10, QLatin1Char('0'))
                                             .arg(m_random.integer(1, 28), 2, 10, QLatin1Char('0'));
                // The cut goes into the list directly before its deposits, and makeImages reads
                // them back in that order.
                m_site.contexts.push_back(intervention);
                // Up to three, but not more than the kind has names for, which also keeps burial
                // deposits from repeating one.
                const int deposits = planned.kind == FeatureKind::Stakehole ? m_random.integer(0, 1) : m_random.integer(0, int(std::min<std::size_t>(3, text.fills.size())));
                for (int d = 0; d < deposits; ++d) {
                    // Deposits get no outline of their own; finds and samples from them are placed
                    // in the outline of the cut.
                    Context deposit;
                    deposit.number = nextContext++;
                    deposit.sgNumber = group.number;
                    deposit.fillOf = intervention.number;
                    deposit.interpretation = planned.kind == FeatureKind::Burial ? text.fills[std::size_t(d) % text.fills.size()] : m_random.pick(text.fills);
                    deposit.siteCode = planned.siteCode;
                    m_site.contexts.push_back(deposit);
                }
                m_site.groups.push_back(std::move(group));
            }
            m_site.features.push_back(std::move(feature));
        }
        m_planned.clear();
        // A large site plans over a hundred thousand cuts, so their memory is offered back before
        // the finds are made.
        m_planned.shrink_to_fit();
    }

    // Needs indexContexts() to have run. The reference points into the context list, which must
    // not grow while it is in use.
    const Context &interventionOf(const Context &context) const
    {
        if (context.isIntervention())
            return context;
        return m_site.contexts[m_contextIndex.at(context.fillOf)];
    }

    int featureOfGroup(int group) const { return m_groupFeature.at(group); }

    void indexContexts()
    {
        // Keeps positions and not pointers. It has to follow the last added context, since later
        // ones would not be found.
        for (std::size_t i = 0; i < m_site.contexts.size(); ++i)
            m_contextIndex[m_site.contexts[i].number] = i;
        for (const StratGroup &g : m_site.groups)
            m_groupFeature[g.number] = g.feature;
    }

    /// Running totals of how much each context holds; a share of the contexts holds nothing,
    /// as on a real site. Fills hold more than the cut itself.
    std::vector<double> contextWeights(double share, bool samples)
    {
        // Each entry is the sum up to and including its context, so the list never falls and can
        // be searched by halves in pickContext.
        std::vector<double> totals(m_site.contexts.size());
        double sum = 0;
        for (std::size_t i = 0; i < m_site.contexts.size(); ++i) {
            const Context &c = m_site.contexts[i];
            const Feature &f = m_site.features[std::size_t(featureOfGroup(c.sgNumber) - 1)];
            const KindText &text = kindText(f.kind);
            // Finds gather at terminals, where a ditch weighs 5 against 1.2 in a slot. A deposit
            // takes this from its cut. Samples make no such difference.
            double w = samples ? text.sampleWeight : (interventionOf(c).terminal ? text.terminalWeight : text.findWeight);
            if (c.isIntervention())
                w *= 0.5;
            // With a share of 0.85 about 15 percent of the contexts stay empty. Their total equals
            // the one before, so they cannot be picked.
            if (!m_random.chance(share))
                w = 0;
            sum += w;
            totals[i] = sum;
        }
        // If every context came out empty, equal totals of 1 still give pickContext a range to
        // draw from, and it then settles on the first context.
        if (sum == 0)
            totals.assign(totals.size(), 1.0);
        return totals;
    }

    // Needs at least one context, because the last total is the upper end of the draw.
    const Context &pickContext(const std::vector<double> &totals)
    {
        const double at = m_random.uniform(0, totals.back());
        // Finds the first total above the draw. With totals 2, 2 and 5, a draw of 1.9 gives the
        // first context and one of 2.0 the third; the second weighs nothing. The limit below
        // covers a draw rounded up to the last total.
        const std::size_t i = std::size_t(std::upper_bound(totals.begin(), totals.end(), at) - totals.begin());
        return m_site.contexts[std::min(i, totals.size() - 1)];
    }

    int pickMaterial(const Feature &feature, int term)
    {
        // A copy, so that the additions below hold for this find only.
        std::array<double, MaterialCount> w = kMaterialWeights[std::size_t(eraOf(term))];
        // The table gives human bone no weight in any era, so it comes from burials alone. In a
        // Bronze Age burial on dry ground the row sums to 17.9, and 14 more make it 44 percent of
        // the finds.
        if (feature.kind == FeatureKind::Burial)
            w[HumanBone] += 14;
        if (feature.landscape == land::Fen || feature.landscape == land::Channel || feature.kind == FeatureKind::Waterhole)
            w[Wood] += 5;
        if (feature.kind == FeatureKind::Hearth || feature.kind == FeatureKind::Tank)
            w[FiredClay] += 8;
        double total = 0;
        for (double v : w)
            total += v;
        double roll = m_random.uniform(0, total);
        for (int k = 0; k < MaterialCount; ++k)
            if ((roll -= w[std::size_t(k)]) < 0)
                return k;
        // Taken only if rounding leaves the roll not quite used up.
        return AnimalBone;
    }

    void makeFinds()
    {
        const std::vector<double> weights = contextWeights(0.85, false);
        static const std::vector<QString> completeness = {"Complete", "Fragment", "Incomplete"};
        static const std::vector<QString> conditions = {"Good", "Fair", "Poor", "Corroded"};
        const int termCount = int(m_site.dates.size());
        m_site.finds.reserve(std::size_t(m_plan.finds));
        // A few finds were registered by the number of their deposit, as happens where a deposit
        // held a single object: their object numbers name a context too. The first deposit of
        // the site is one of them.
        const auto firstDeposit = std::find_if(m_site.contexts.begin(), m_site.contexts.end(), [](const Context &c) { return !c.isIntervention(); });
        for (int i = 0; i < m_plan.finds; ++i) {
            // One find in a hundred, starting with the 51st: 15 of the 1500 in the small dataset.
            const bool byDeposit = i % 100 == 50;
            const Context &context = i == 50 && firstDeposit != m_site.contexts.end() ? *firstDeposit : pickContext(weights);
            const Context &intervention = interventionOf(context);
            const Feature &feature = m_site.features[std::size_t(featureOfGroup(context.sgNumber) - 1)];
            // Most finds date from the feature's own period; some are residual, a few intrusive.
            const double roll = m_random.unit();
            // 12 percent are one to four terms older and 4 percent one or two terms younger. In a
            // feature of period 10, Roman, a shift of -3 gives 7, Middle Iron Age.
            const int term = std::clamp(feature.period + (roll < 0.12 ? -m_random.integer(1, 4) : roll < 0.16 ? m_random.integer(1, 2) : 0), 0, termCount - 1);
            // Depends on the date of the find and not of the feature, so a residual prehistoric
            // piece in a Roman ditch gets a prehistoric material.
            const MaterialKind &kind = materials()[std::size_t(pickMaterial(feature, term))];

            Find find;
            find.recordId = i + 1;
            // Counts from 1 like the record number. Finds registered by deposit break the run and
            // carry the context's number.
            find.objectNumber = byDeposit ? context.number : 1 + i;
            find.deposit = context.number;
            find.landscape = feature.landscape;
            find.position = pointInside(m_random, intervention.outline);
            // Between 0.3 and 1.4 m below the surface at that very spot.
            find.z = m_site.terrain.heightAt(find.position) - m_random.uniform(0.3, 1.4);
            find.material = kind.material;
            find.specialism = kind.specialism;
            find.object = m_random.pick(kind.objects);
            find.period = m_site.dates[std::size_t(term)].term;
            if (!m_random.chance(0.2))
                find.typeDate = find.period;
            find.objectCount = m_random.chance(0.8) ? 1 : m_random.integer(2, 40);
            find.weight = m_random.integer(1, 900);
            find.completeness = m_random.pick(completeness);
            find.condition = m_random.pick(conditions);
            const double kindOfText = m_random.unit();
            // The texts cover the forms a reader has to handle: 5 percent have no value, 3 percent
            // are empty, 3 percent are very long, and the rest are ordinary.
            if (kindOfText < 0.05) {
                find.description = std::nullopt;
            } else if (kindOfText < 0.08) {
                find.description = QString();
            } else if (kindOfText < 0.11) {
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
        const std::vector<double> weights = contextWeights(0.6, true);
        static const std::vector<QString> types = {"Bulk", "Monolith", "Column", "Spot", "Kubiena tin"};
        static const std::vector<QString> purposes = {"Charred plant remains", "Pollen", "Insects", "Molluscs", "Micromorphology"};
        static const std::vector<QString> reasons = {"Dark organic fill", "Possible hearth deposit", "Waterlogged", "Routine sampling"};
        static const std::vector<QString> processes = {"Flotation", "Wet sieving", "Sub-sampled", "Not processed"};
        static const std::vector<QString> statuses = {"Assessed", "Analysed", "Retained", "Discarded"};
        static const std::vector<QString> ecofacts = {"Charcoal", "Cereal grain", "Seeds", "Snails", "Bone fragments"};
        for (int i = 0; i < m_plan.samples; ++i) {
            const Context &context = pickContext(weights);
            const Context &intervention = interventionOf(context);
            const Feature &feature = m_site.features[std::size_t(featureOfGroup(context.sgNumber) - 1)];
            Sample s;
            // Sample numbers start at 1, like feature numbers: some numbers name both.
            s.number = i + 1;
            // The parent is picked from the numbers below this sample's own, i + 1, so parents
            // lead back to earlier samples and never in a circle.
            if (i > 0 && m_random.chance(0.1))
                s.parent = m_random.integer(1, i);
            s.context = context.number;
            s.landscape = feature.landscape;
            s.position = pointInside(m_random, intervention.outline);
            if (!m_random.chance(0.1))
                s.type = m_random.pick(types);
            const bool wet = feature.kind == FeatureKind::Waterhole || feature.landscape == land::Fen || feature.landscape == land::Channel;
            // Hearths are sampled for charred plants. Six in ten wet samples are for pollen or
            // insects, and the others take any purpose.
            s.collectedFor = feature.kind == FeatureKind::Hearth ? purposes[0] : wet && m_random.chance(0.6) ? purposes[std::size_t(m_random.integer(1, 2))]
                                                                                                           : m_random.pick(purposes);
            s.wholeOfDeposit = m_random.chance(0.25);
            // Wet ground comes before the hearth here, so a hearth in the fen is sampled for
            // charred plants with waterlogging as the reason.
            s.reason = wet ? reasons[2] : feature.kind == FeatureKind::Hearth ? reasons[1] : m_random.pick(reasons);
            s.process = m_random.pick(processes);
            s.comments = sentences(m_random, m_random.integer(0, 2));
            s.finalStatus = m_random.pick(statuses);
            const int results = m_random.integer(0, 3);
            for (int r = 0; r < results; ++r)
                s.results.emplace_back(m_random.pick(ecofacts), m_random.integer(1, 250));
            m_site.samples.push_back(std::move(s));
        }
    }

    void makeImages(int count, std::vector<Image> &images, bool photographs)
    {
        // Interventions of the groups that carry their feature's number: the feature window
        // lists the images of those. Photographs gather on a few features worth showing.
        std::vector<std::size_t> shown;
        std::vector<double> totals;
        double sum = 0;
        for (std::size_t i = 0; i < m_site.contexts.size(); ++i) {
            const Context &c = m_site.contexts[i];
            // True only for the first group of a feature, since the further groups are numbered
            // above all the features.
            if (c.isIntervention() && c.sgNumber == featureOfGroup(c.sgNumber)) {
                shown.push_back(i);
                sum += kindText(m_site.features[std::size_t(c.sgNumber - 1)].kind).photoWeight;
                // Parallel to `shown`, not to the context list: a position found here is a
                // position in `shown`.
                totals.push_back(sum);
            }
        }
        // About a third of the number of images, so several share a feature: 40 photographs use up
        // to 13 interventions and 20 sections up to 6.
        const std::size_t poolSize = std::min<std::size_t>(shown.size(), std::size_t(std::max(4, count / 3)));
        std::vector<std::size_t> pool;
        // Drawing until the pool is full could go on for long when few kinds or heavy weights
        // dominate, so the attempts are limited and the pool may stay smaller.
        for (int attempt = 0; pool.size() < poolSize && attempt < int(poolSize) * 20; ++attempt) {
            const double at = m_random.uniform(0, sum);
            const std::size_t k = std::min(shown.size() - 1, std::size_t(std::upper_bound(totals.begin(), totals.end(), at) - totals.begin()));
            // The first few show features of different kinds.
            const FeatureKind kind = m_site.features[std::size_t(m_site.contexts[shown[k]].sgNumber - 1)].kind;
            const bool kindShown = std::any_of(pool.begin(), pool.end(), [&](std::size_t i) {
                return m_site.features[std::size_t(m_site.contexts[i].sgNumber - 1)].kind == kind;
            });
            // Until six are chosen, a kind already in the pool is passed over. This holds for the
            // first half of the attempts, so a site with few kinds can still fill its pool.
            if (kindShown && pool.size() < 6 && attempt < int(poolSize) * 10)
                continue;
            if (std::find(pool.begin(), pool.end(), shown[k]) == pool.end())
                pool.push_back(shown[k]);
        }
        static const std::vector<QString> directions = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
        static const std::vector<QString> scales = {"0.5m", "1m", "2m"};
        for (int i = 0; i < count; ++i) {
            Image image;
            // Photographs count from 1000 and sections from 1.
            image.number = (photographs ? 1000 : 1) + i;
            // An image shows one feature: a second intervention it is linked to is another of
            // the same feature, so that the feature window listing the image by either shows
            // a picture captioned with one of its own interventions.
            const std::size_t firstIndex = pool[std::size_t(m_random.integer(0, int(pool.size()) - 1))];
            std::vector<std::size_t> linked = {firstIndex};
            if (m_random.integer(1, 2) == 2) {
                std::vector<std::size_t> others;
                for (const std::size_t other : shown)
                    if (other != firstIndex && m_site.contexts[other].sgNumber == m_site.contexts[firstIndex].sgNumber)
                        others.push_back(other);
                if (!others.empty())
                    linked.push_back(others[std::size_t(m_random.integer(0, int(others.size()) - 1))]);
            }
            for (const std::size_t index : linked) {
                const Context &c = m_site.contexts[index];
                image.interventions.push_back(c.number);
                if (index == firstIndex)
                    image.siteCode = c.siteCode;
                // Marks the feature as having pictures of this sort, so the flag is set exactly
                // for features that an image shows.
                Feature &feature = m_site.features[std::size_t(featureOfGroup(c.sgNumber) - 1)];
                (photographs ? feature.hasPhotos : feature.hasSections) = true;
            }
            const Context &first = m_site.contexts[m_contextIndex.at(image.interventions.front())];
            const Feature &feature = m_site.features[std::size_t(featureOfGroup(first.sgNumber) - 1)];
            image.kind = feature.kind;
            image.landscape = feature.landscape;
            // The deposits of a cut follow it directly in the list, so the walk starts one place
            // on and stops at the next cut or at the end.
            for (std::size_t k = m_contextIndex.at(first.number) + 1; k < m_site.contexts.size() && m_site.contexts[k].fillOf == first.number &&
                                                                       !m_site.contexts[k].isIntervention(); ++k)
                image.layers.push_back(m_site.contexts[k].number);
            if (photographs) {
                image.viewFrom = m_random.pick(directions);
                image.scale = m_random.pick(scales);
                // Gives a caption like "Intervention 100004 (pit), view from the NE". Sections get
                // no direction, scale or text.
                image.description = QStringLiteral("Intervention %1 (%2), view from the %3")
                                        .arg(image.interventions.front())
                                        .arg(QString::fromLatin1(kindText(feature.kind).interpretation).toLower())
                                        .arg(image.viewFrom);
            }
            images.push_back(std::move(image));
        }
    }

    SampleRandom m_random;
    SizePlan m_plan;
    SiteModel m_site;
    double m_fieldTurn = 0;
    // Boxes of the sites already placed, each with its extra 5 m.
    std::vector<QRectF> m_taken;
    std::vector<Planned> m_planned;
    // From context number to position in m_site.contexts; filled by indexContexts, like the map
    // from group to feature below.
    std::unordered_map<int, std::size_t> m_contextIndex;
    std::unordered_map<int, int> m_groupFeature;
};

} // namespace

// The builder lives for this one call, so each model starts from a fresh random source and empty
// lists.
SiteModel buildSiteModel(std::uint64_t seed, DatasetSize size)
{
    return Builder(seed, size).build();
}

} // namespace sample
