/*
 * Turns a table of records into a thematic map layer in three steps. countUnits adds the records
 * up by feature, intervention or grid square, or spreads them into a density surface;
 * classifyUnits divides the unit values into classes with one colour each; buildLayer or
 * buildDensityLayer draws the outcome. The DistributionSummary carries everything between the
 * steps, so it must be counted and classified before a layer is built from it. Both builders take
 * their legend from legendLines and rely on the order of its lines. A stopped count returns what
 * it has so far, a stopped buildLayer returns null.
 */
#include "distribution/DistributionMap.h"

#include "common/ErrorMessage.h"
#include "engine/GisLayerPixel.h"
#include "engine/GisValueForms.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <QMap>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace distribution {
namespace {

constexpr gis::GisColor kOutline = 0x404040;   // dark grey (0x00BBGGRR)
constexpr gis::GisColor kEmptyOutline = 0x909090;

/// A grid square's key: its column and row in squares of the cell size from the origin.
struct Square {
    // Squares left of or below the origin have negative numbers, so both parts are signed.
    qint64 column = 0;
    qint64 row = 0;
    bool operator==(const Square &) const = default;
};

// Lets Square be the key of a QHash. It hashes the same two numbers that the comparison uses, so
// equal squares land together. The global qHash has to be named with its scope because this
// overload hides it.
size_t qHash(const Square &s, size_t seed = 0) { return ::qHash(qMakePair(s.column, s.row), seed); }

// Only exactly 1 takes the singular; 0 takes the plural.
QString countText(int n, const QString &one, const QString &many) { return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? one : many); }

// measureKey and measureFromKey both go through this function, so the word written out is the word
// read back.
QString measureWord(Measure m)
{
    switch (m) {
    case Measure::Count:
        return QStringLiteral("count");
    case Measure::Objects:
        return QStringLiteral("objects");
    case Measure::Weight:
        break;
    }
    return QStringLiteral("weight");
}

/// The centres of every unit of `layer` by number: the area-weighted centre of its shapes.
QHash<qint64, QPointF> centresOf(const gis::GisLayerVector &layer, const QString &field, const std::function<bool()> &stopped)
{
    QHash<qint64, QPointF> centres;
    const auto shapes = shapesByNumber(layer, field, stopped);
    std::size_t done = 0;
    for (auto it = shapes.begin(); it != shapes.end(); ++it) {
        // Asks once in 8192 units. A stop returns the centres found so far, so a missing number
        // can also mean that the work was cut short.
        if (stopped && (++done & 0x1FFF) == 0 && stopped())
            return centres;
        double weight = 0;
        QPointF sum;
        for (std::uint32_t s : it.value()) {
            // The tiny floor gives a shape of no area some weight, so the division below never has
            // a zero divisor; a unit made up of such shapes gets the plain mean of their centres.
            // Shapes of 3 and 1 m² centred at x = 0 and x = 8 give (0 * 3 + 8 * 1) / 4 = 2.
            const double w = std::max(layer.shapeArea(s), 1e-9);
            sum += shapeCentre(layer, s) * w;
            weight += w;
        }
        centres.insert(it.key(), sum / weight);
    }
    return centres;
}

/// A density as the legend shows it: three significant figures (densities are small numbers).
QString densityText(double v) { return QString::number(v, 'g', 3); }

// Adds the ring as one part, just as it is given: the caller closes it by repeating the first
// point and chooses its direction.
void addPolygon(gis::GisLayerVector &layer, std::uint32_t shape, const std::vector<QPointF> &ring)
{
    layer.addPart(shape);
    for (const QPointF &p : ring)
        layer.addPoint(shape, p);
}

std::vector<QPointF> circle(QPointF centre, double radius)
{
    // The loop runs to kSides inclusive, giving 49 points; the last comes back to the first and
    // closes the ring.
    constexpr int kSides = 48;
    std::vector<QPointF> ring;
    ring.reserve(kSides + 1);
    // Clockwise, as the outer rings of areas are.
    for (int i = 0; i <= kSides; ++i) {
        // The minus sign makes the angle run clockwise with y pointing up.
        const double a = -2 * std::numbers::pi * i / kSides;
        ring.emplace_back(centre.x() + radius * std::cos(a), centre.y() + radius * std::sin(a));
    }
    return ring;
}

/// The values the circles' legend shows: the largest, and a half and a quarter of it rounded
/// to one or two significant figures.
std::vector<double> legendSizes(double largest, bool whole)
{
    // Written as a negation so that NaN is turned away together with 0 and negative values, none
    // of which has a usable logarithm.
    if (!(largest > 0))
        return {};
    auto rounded = [whole](double v) {
        // The scale is the place of the second significant figure: 185 gives 10 to the power 2 - 1
        // = 10, and 185 / 10 rounds to 19, so 190 is shown.
        const double scale = std::pow(10.0, std::floor(std::log10(v)) - 1);
        const double r = std::max(scale, std::round(v / scale) * scale);
        // Counts stay whole numbers.
        return whole ? std::max(1.0, std::round(r)) : r;
    };
    std::vector<double> sizes = {largest};
    for (double f : {0.5, 0.25}) {
        const double v = rounded(largest * f);
        // Sizes must strictly fall, so rounding cannot show the same circle twice. Of whole
        // numbers, a largest value of 37 gives 37, 19 and 9; a largest value of 1 gives 1 alone,
        // as the half and the quarter both become 1.
        if (v < sizes.back() && v > 0)
            sizes.push_back(v);
    }
    return sizes;
}

/// The largest circle's radius: half a grid square; for features and interventions the larger
/// of a middling unit's side and half the spacing the units would have if spread evenly over
/// their extent, so that the circles show at the scale that shows them all.
double largestRadius(const DistributionRequest &request, const DistributionSummary &summary, const UnitGeometry &geometry)
{
    // Half a side keeps the largest circle just within its own square.
    if (request.unit == UnitKind::Grid)
        return request.cellSize / 2;
    const gis::GisLayerVector *layer = request.unit == UnitKind::Feature ? geometry.features.get() : geometry.interventions.get();
    std::vector<double> areas;
    gis::GisExtent all;
    if (layer) {
        const auto shapes = shapesByNumber(*layer, unitField(request.unit));
        // Only the units that hold records count here, each with all of its shapes; empty units
        // affect neither the median nor the extent.
        for (const UnitValue &u : summary.units)
            for (std::uint32_t s : shapes.value(u.number)) {
                areas.push_back(layer->shapeArea(s));
                all = all.united(layer->shapeExtent(s));
            }
    }
    // With no shape to measure there is no median to take, so a fixed radius is returned.
    if (areas.empty())
        return 1;
    // A partial sort is enough to put the median in the middle place. The median keeps a few very
    // large shapes from inflating every circle.
    std::nth_element(areas.begin(), areas.begin() + std::ptrdiff_t(areas.size() / 2), areas.end());
    const double side = std::sqrt(areas[areas.size() / 2]);
    // Ten units over an extent of 100 by 40 m have sqrt(4000 / 10) = 20 m each, so half of it
    // gives a radius of 10 m, unless the median shape's side is longer. The radius is at least 0.5
    // m.
    const double spacing = all.isEmpty() ? 0 : std::sqrt(all.width() * all.height() / double(summary.units.size()));
    return std::max({0.5, side, spacing / 2});
}

double circleRadius(double value, double largest, double rmax)
{
    // A unit worth nothing still gets a small circle, a twentieth of the largest radius, so it
    // stays visible on the map.
    if (!(largest > 0) || value <= 0)
        return rmax * 0.05;
    // The root makes the circle's area, not its radius, follow the value: a quarter of the largest
    // value gets half the largest radius.
    return rmax * std::sqrt(value / largest);
}

} // namespace

QString unitField(UnitKind unit)
{
    // A grid has no number field. It falls to the second name here, and buildLayer does not use
    // the name for a grid.
    return unit == UnitKind::Intervention ? QStringLiteral("Context_ID") : QStringLiteral("Feature");
}

// Groups a layer's shapes by the unit number in `field`; several shapes may share one number. The
// shapes of a number stay in layer order, while the numbers themselves come in no order. A stop
// returns the groups collected so far, so callers that pass `stopped` ask it again before relying
// on the result.
QHash<qint64, std::vector<std::uint32_t>> shapesByNumber(const gis::GisLayerVector &layer, const QString &field,
                                                         const std::function<bool()> &stopped)
{
    QHash<qint64, std::vector<std::uint32_t>> shapes;
    const int f = layer.attributes().fieldIndex(field);
    // A layer without the field gives no groups, which countUnits then reports as units without a
    // shape.
    if (f < 0)
        return shapes;
    const bool numeric = layer.attributes().isNumeric(f);
    for (std::uint32_t s = 0; s < layer.shapeCount(); ++s) {
        if (stopped && (s & 0x1FFF) == 0 && stopped())
            return shapes;
        if (layer.isDeleted(s))
            continue;
        qint64 number = 0;
        if (numeric) {
            const double v = layer.attributes().number(s, f);
            // NaN and infinity have no whole number to round to, so such shapes belong to no unit.
            if (!std::isfinite(v))
                continue;
            number = qint64(std::llround(v));
        } else {
            bool ok = false;
            // Read as a decimal number so that text such as "12.0" is accepted as 12; text that is
            // no number leaves its shape out.
            number = qint64(layer.attributes().text(s, f).trimmed().toDouble(&ok));
            if (!ok)
                continue;
        }
        // Numbers start at 1. countUnits applies the same rule to the records, so 0 means "no
        // unit" on both sides.
        if (number > 0)
            shapes[number].push_back(s);
    }
    return shapes;
}

QPointF shapeCentre(const gis::GisLayerVector &layer, std::uint32_t shape)
{
    const gis::GisGeometryStore &g = layer.geometry();
    const auto &info = g.shape(shape);
    if (info.type == gis::GisShapeType::Polygon) {
        // The sum of cross products over all rings: `area` is twice the signed area. Holes that
        // run against their outer ring count negative and so pull the centre away from themselves.
        // The closing edge is not added, so the rings must repeat their first point.
        double area = 0, cx = 0, cy = 0;
        for (std::uint32_t k = 0; k < info.partCount; ++k) {
            const auto pts = g.part(shape, k);
            for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
                const double cross = pts[i].x() * pts[i + 1].y() - pts[i + 1].x() * pts[i].y();
                area += cross;
                cx += (pts[i].x() + pts[i + 1].x()) * cross;
                cy += (pts[i].y() + pts[i + 1].y()) * cross;
            }
        }
        // Twice the area is already in `area`, so the usual divisor of six areas becomes 3 * area,
        // and the sign cancels for either direction. The clockwise square from (0, 0) to (2, 2)
        // has area = -8 and cx = -24, which gives x = 1. Polygons with next to no area go on to
        // the mean of their points.
        if (std::abs(area) > 1e-12)
            return {cx / (3 * area), cy / (3 * area)};
    }
    // Points, lines and flat polygons take the plain mean of their points; the middle of the
    // extent is left for a shape without points.
    const auto pts = g.points(shape);
    if (!pts.empty()) {
        QPointF sum;
        for (const QPointF &p : pts)
            sum += p;
        return sum / double(pts.size());
    }
    const gis::GisExtent e = layer.shapeExtent(shape);
    return {(e.XMin + e.XMax) / 2, (e.YMin + e.YMax) / 2};
}

// The word for the units in legends, reports and captions. Squares are named by their size: a cell
// size of 5 gives "5 m squares".
QString unitWord(const DistributionRequest &request, bool plural)
{
    switch (request.unit) {
    case UnitKind::Feature:
        return plural ? QStringLiteral("features") : QStringLiteral("feature");
    case UnitKind::Intervention:
        return plural ? QStringLiteral("interventions") : QStringLiteral("intervention");
    case UnitKind::Grid:
        break;
    }
    return QStringLiteral("%1 m %2").arg(numberText(request.cellSize), plural ? QStringLiteral("squares") : QStringLiteral("square"));
}

QString measureKey(Measure measure) { return measureWord(measure); }

std::optional<Measure> measureFromKey(const QString &key)
{
    // Case is ignored, but the key must otherwise match in full; an unknown key gives no measure.
    for (Measure m : {Measure::Count, Measure::Objects, Measure::Weight})
        if (key.compare(measureWord(m), Qt::CaseInsensitive) == 0)
            return m;
    return std::nullopt;
}

// A query "Pottery" mapped by weight on a 5 m grid gives "Pottery (weight by 5 m square)", and as
// a density "Pottery (density of weight)". A blank query text is replaced by a phrase for all
// records.
QString layerCaption(const DistributionRequest &request)
{
    const QString query = request.queryText.trimmed().isEmpty() ? QStringLiteral("All %1").arg(recordWord(request.records))
                                                                : request.queryText.trimmed();
    QString what;
    switch (request.measure) {
    case Measure::Count:
        what = QStringLiteral("number of %1").arg(recordWord(request.records));
        break;
    case Measure::Objects:
        what = QStringLiteral("object count");
        break;
    case Measure::Weight:
        what = QStringLiteral("weight");
        break;
    }
    if (request.style == MapStyle::Density)
        return QStringLiteral("%1 (density of %2)").arg(query, what);
    return QStringLiteral("%1 (%2 by %3)").arg(query, what, unitWord(request, false));
}

// Counts and then classifies. A cancelled count is classified as well, so the result may cover
// only part of the records; the caller has to ask `cancelled` itself.
DistributionSummary measure(const DistributionRequest &request, const RecordTable &records, const UnitGeometry &geometry,
                            const std::function<bool()> &cancelled)
{
    DistributionSummary summary = countUnits(request, records, geometry, cancelled);
    classifyUnits(request, summary);
    return summary;
}

// Replaces the classes and colours and leaves the counted units alone, so another method, class
// count or ramp can be applied without counting again.
void classifyUnits(const DistributionRequest &request, DistributionSummary &summary)
{
    if (request.style == MapStyle::Density)
        return; // the surface's classes come with it
    std::vector<double> values;
    values.reserve(summary.units.size());
    for (const UnitValue &u : summary.units)
        values.push_back(u.value);
    summary.classes = classify(values, request.method, request.classes);
    // Sized by the classes that came out, which may be fewer than were asked for; class k has the
    // colour at index k - 1.
    summary.colours = rampColours(request.ramp, summary.classes.count());
}

// Fills the summary for one request. Every record ends up in a unit (or as a density point) or in
// recordsWithoutUnit. Units come out sorted, because the order in which the hashes give them back
// is not fixed.
DistributionSummary countUnits(const DistributionRequest &request, const RecordTable &records, const UnitGeometry &geometry,
                               const std::function<bool()> &cancelled)
{
    if (request.records == RecordKind::Sample && request.measure != Measure::Count)
        throw ProgramError(QStringLiteral("Samples have no object count or weight: map the number of samples."));
    // The negated test also refuses NaN. The size is a divisor when records are put into squares.
    if (request.unit == UnitKind::Grid && !(request.cellSize > 0))
        throw ProgramError(QStringLiteral("The grid's squares must be larger than 0 m."));

    DistributionSummary summary;
    summary.records = int(records.rows.size());
    // Counts a Null as it goes, so it must be called once for each record, and only after the
    // record has found its place: records left out do not add to nullValues.
    auto valueOf = [&](const UnitRecord &r) {
        std::optional<double> v;
        switch (request.measure) {
        case Measure::Count:
            return 1.0;
        case Measure::Objects:
            v = r.objects;
            break;
        case Measure::Weight:
            v = r.weight;
            break;
        }
        if (!v) {
            ++summary.nullValues;
            return 0.0;
        }
        return *v;
    };

    // A density uses only the records' own coordinates. The centre of an intervention, which the
    // grid accepts as a stand-by, would pile many records onto one point and make a false peak.
    if (request.style == MapStyle::Density) {
        std::vector<DensityPoint> points;
        points.reserve(records.rows.size());
        for (const UnitRecord &r : records.rows) {
            if (!r.position) {
                ++summary.recordsWithoutUnit;
                continue;
            }
            points.push_back({*r.position, valueOf(r)});
        }
        if (points.empty())
            throw ProgramError(QStringLiteral("None of the %1 has coordinates of its own: there is no density to show.")
                                   .arg(recordWord(request.records)));
        // A bandwidth of 0 or less asks for one derived from the points.
        const double bandwidth = request.bandwidth > 0 ? request.bandwidth : defaultBandwidth(points);
        summary.density = kernelDensity(points, bandwidth, std::max(request.densityCell, 1e-3), 4096, cancelled);
        // Equal steps from nothing to the peak.
        const int n = std::clamp(request.classes, kMinClasses, kMaxClasses);
        summary.classes.minimum = 0;
        // A peak of 0.5 with 5 classes gives the bounds 0.1, 0.2, 0.3, 0.4 and 0.5. A surface that
        // is 0 everywhere gets no classes, and so no colours.
        if (summary.density.maximum > 0)
            for (int k = 1; k <= n; ++k)
                summary.classes.upper.push_back(summary.density.maximum * k / n);
        summary.colours = rampColours(request.ramp, summary.classes.count());
        return summary;
    }

    // Each record to its unit.
    QHash<qint64, UnitValue> byNumber;
    // For a grid, UnitValue::number holds the column and UnitValue::row the row; for the other
    // units `number` is the feature or intervention number.
    QHash<Square, UnitValue> bySquare;
    QHash<qint64, QPointF> interventionCentres;
    bool centresRead = false;
    qint64 row = 0;
    for (const UnitRecord &r : records.rows) {
        // A stop here leaves the list of units empty, because they are copied into the summary
        // only after this loop.
        if (cancelled && (++row & 0x1FFF) == 0 && cancelled())
            return summary;
        if (request.unit == UnitKind::Grid) {
            std::optional<QPointF> p = r.position;
            if (!p && r.intervention > 0 && geometry.interventions) {
                // The centres need a pass over the whole layer, so they are worked out once, and
                // only when a record without coordinates turns up.
                if (!centresRead) {
                    interventionCentres = centresOf(*geometry.interventions, unitField(UnitKind::Intervention), cancelled);
                    centresRead = true;
                }
                if (const auto c = interventionCentres.constFind(r.intervention); c != interventionCentres.constEnd())
                    p = *c;
            }
            if (!p) {
                ++summary.recordsWithoutUnit;
                continue;
            }
            // Rounded down, not towards zero: with 5 m squares x = 12.3 falls in column 2 and x =
            // -0.5 in column -1. Cutting off the decimals would put -0.5 in column 0 and make the
            // squares at the origin twice as wide.
            const Square sq{qint64(std::floor(p->x() / request.cellSize)), qint64(std::floor(p->y() / request.cellSize))};
            UnitValue &u = bySquare[sq];
            u.number = sq.column;
            u.row = sq.row;
            u.value += valueOf(r);
            ++u.records;
            continue;
        }
        const qint64 unit = request.unit == UnitKind::Feature ? r.feature : r.intervention;
        if (unit <= 0) {
            ++summary.recordsWithoutUnit;
            continue;
        }
        UnitValue &u = byNumber[unit];
        u.number = unit;
        u.value += valueOf(r);
        ++u.records;
    }

    if (request.unit == UnitKind::Grid) {
        for (const UnitValue &u : std::as_const(bySquare))
            summary.units.push_back(u);
        // By row and then by column, from the lowest row up.
        std::sort(summary.units.begin(), summary.units.end(),
                  [](const UnitValue &a, const UnitValue &b) { return std::tie(a.row, a.number) < std::tie(b.row, b.number); });
    } else {
        const gis::GisLayerVector *layer = request.unit == UnitKind::Feature ? geometry.features.get() : geometry.interventions.get();
        const auto shapes = layer ? shapesByNumber(*layer, unitField(request.unit), cancelled) : QHash<qint64, std::vector<std::uint32_t>>();
        // A stopped shapesByNumber returns only some of the shapes; going on would count the units
        // of the others as having no geometry.
        if (cancelled && cancelled())
            return summary;
        std::size_t done = 0;
        for (const UnitValue &u : std::as_const(byNumber)) {
            if (cancelled && (++done & 0x3FFF) == 0 && cancelled())
                return summary;
            // Units without a shape are counted but not kept, so they affect neither the classes
            // nor the largest circle.
            if (shapes.contains(u.number))
                summary.units.push_back(u);
            else
                ++summary.unitsWithoutGeometry;
        }
        for (auto it = shapes.begin(); it != shapes.end(); ++it) {
            if (cancelled && (++done & 0x3FFF) == 0 && cancelled())
                return summary;
            // Shapes whose number no record has: these are the units buildLayer can draw as empty
            // outlines.
            if (!byNumber.contains(it.key()))
                ++summary.emptyUnits;
        }
        // buildLayer searches this list by halving when it looks for empty units, so the ascending
        // order must be kept.
        std::sort(summary.units.begin(), summary.units.end(), [](const UnitValue &a, const UnitValue &b) { return a.number < b.number; });
    }

    // Has to come after the units are final, since the radius depends on how many there are and on
    // their shapes. legendLines and buildLayer both read it, so the legend's sizes match the
    // circles drawn.
    if (request.style == MapStyle::Proportional)
        summary.largestCircle = largestRadius(request, summary, geometry);
    return summary;
}

// The order is fixed: first one line for each class or circle size, then the line of the empty
// units if they are shown, then the note on Nulls. The builders walk through the list in this
// order and give each line its section, so a line added or moved here needs the same change there.
QStringList DistributionSummary::legendLines(const DistributionRequest &request) const
{
    QStringList lines;
    const QString many = unitWord(request);
    if (request.style == MapStyle::Density) {
        for (int k = 1; k <= classes.count(); ++k) {
            lines << QStringLiteral("%1 \u2013 %2 per m\u00B2").arg(densityText(classes.lowerOf(k)), densityText(classes.upper[std::size_t(k - 1)]));
        }
    } else if (request.style == MapStyle::Proportional) {
        double largest = 0;
        for (const UnitValue &u : units)
            largest = std::max(largest, u.value);
        // Gives the diameter on the ground: with a largest value of 40 and a largest radius of 10
        // m, the value 10 has a radius of 5 m and reads as 10 m across.
        for (double v : legendSizes(largest, classes.whole))
            lines << QStringLiteral("%1 (a circle %2 m across)").arg(numberText(v), numberText(2 * circleRadius(v, largest, largestCircle)));
    } else {
        // Slot 0 takes values without a class, so the class number can be used as the index
        // directly.
        std::vector<int> inClass(std::size_t(classes.count()) + 1, 0);
        for (const UnitValue &u : this->units)
            ++inClass[std::size_t(classes.classOf(u.value))];
        for (int k = 1; k <= classes.count(); ++k)
            lines << QStringLiteral("%1 (%2)").arg(classes.rangeText(k), countText(inClass[std::size_t(k)], unitWord(request, false), many));
    }
    // Must stay the same condition as showEmpty in buildLayer, or the lines and the sections there
    // would no longer match. A grid has no empty squares to report, as its squares arise from the
    // records.
    if (request.style != MapStyle::Density && request.showEmpty && request.unit != UnitKind::Grid && emptyUnits > 0)
        lines << QStringLiteral("No %1 (%2)").arg(recordWord(request.records), countText(emptyUnits, unitWord(request, false), many));
    if (nullValues > 0)
        lines << QStringLiteral("%1 Null in %2, counted as 0")
                     .arg(request.measure == Measure::Weight ? QStringLiteral("Weight") : QStringLiteral("Object Count"),
                          countText(nullValues, recordWord(request.records, false), recordWord(request.records)));
    return lines;
}

// Builds a sentence for each fact that applies and joins them with spaces. Counts of zero are left
// out, apart from the opening sentence, which is always there.
QString DistributionSummary::report(const DistributionRequest &request) const
{
    QStringList parts;
    const QString word = recordWord(request.records);
    if (request.style == MapStyle::Density) {
        parts << QStringLiteral("%1 mapped as a density surface (bandwidth %2 m).")
                     .arg(countText(records - recordsWithoutUnit, recordWord(request.records, false), word),
                          numberText(density.bandwidth));
        if (recordsWithoutUnit > 0)
            parts << QStringLiteral("%1 without coordinates left out.").arg(countText(recordsWithoutUnit, recordWord(request.records, false), word));
    } else {
        parts << QStringLiteral("%1 in %2 mapped.")
                     .arg(countText(records - recordsWithoutUnit, recordWord(request.records, false), word),
                          countText(int(units.size()), unitWord(request, false), unitWord(request)));
        if (recordsWithoutUnit > 0)
            parts << QStringLiteral("%1 %2 to no %3 and %4 left out.")
                         .arg(countText(recordsWithoutUnit, recordWord(request.records, false), word),
                              recordsWithoutUnit == 1 ? QStringLiteral("belongs") : QStringLiteral("belong"), unitWord(request, false),
                              recordsWithoutUnit == 1 ? QStringLiteral("is") : QStringLiteral("are"));
        if (unitsWithoutGeometry > 0)
            parts << QStringLiteral("%1 %2 no shape on the map and %3 not drawn.")
                         .arg(countText(unitsWithoutGeometry, unitWord(request, false), unitWord(request)),
                              unitsWithoutGeometry == 1 ? QStringLiteral("has") : QStringLiteral("have"),
                              unitsWithoutGeometry == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    }
    if (nullValues > 0)
        parts << QStringLiteral("%1 Null in %2, counted as 0.")
                     .arg(request.measure == Measure::Weight ? QStringLiteral("Weight") : QStringLiteral("Object Count"),
                          countText(nullValues, recordWord(request.records, false), word));
    // countUnits does not set missingSelected; it has to be filled in separately for this sentence
    // to appear.
    if (missingSelected > 0)
        parts << QStringLiteral("%1 of the selection %2 not in the database.")
                     .arg(countText(missingSelected, recordWord(request.records, false), word),
                          missingSelected == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    return parts.join(QLatin1Char(' '));
}

// Builds the polygon layer for classes or circles: first the fields, then the shapes with their
// values, then the empty units, then the sections that colour them and make up the legend. Density
// has its own builder. The summary must come from the same request and geometry, and a stop gives
// null instead of a partial layer.
std::unique_ptr<gis::GisLayerVector> buildLayer(const DistributionRequest &request, const DistributionSummary &summary,
                                                const UnitGeometry &geometry, const QString &name,
                                                const std::function<bool()> &stopped)
{
    // Passes the question on only once in 4096 steps, as asking may be slow compared with the work
    // on one shape.
    auto stop = [&stopped](std::size_t i) { return stopped && (i & 0xFFF) == 0 && stopped(); };
    auto layer = std::make_unique<gis::GisLayerVector>(QString(), name);
    layer->setCaption(layerCaption(request));
    layer->setEpsg(request.epsg);
    layer->setUseConfig(false);
    layer->setDefaultShapeType(gis::GisShapeType::Polygon);
    const bool grid = request.unit == UnitKind::Grid;
    if (grid) {
        // The corner of the square stands in place of a unit number.
        layer->addField({QStringLiteral("Cell_X"), gis::GisFieldType::Real, 18, 3});
        layer->addField({QStringLiteral("Cell_Y"), gis::GisFieldType::Real, 18, 3});
    } else {
        layer->addField({unitField(request.unit), gis::GisFieldType::Integer, 10, 0});
    }
    layer->addField({QStringLiteral("Measure"), gis::GisFieldType::Real, 18, 3});
    layer->addField({QStringLiteral("Class"), gis::GisFieldType::Integer, 2, 0});
    layer->addField({QStringLiteral("Range"), gis::GisFieldType::String, 80, 0});

    const QStringList lines = summary.legendLines(request);
    const bool proportional = request.style == MapStyle::Proportional;
    const gis::GisLayerVector *source = grid ? nullptr : request.unit == UnitKind::Feature ? geometry.features.get() : geometry.interventions.get();
    const auto shapes = source ? shapesByNumber(*source, unitField(request.unit), stopped) : QHash<qint64, std::vector<std::uint32_t>>();
    // The shapes may be incomplete after a stop, so nothing is built from them.
    if (stopped && stopped())
        return nullptr;
    // The same largest value that legendLines works out; circles and legend sizes are both scaled
    // by it.
    double largest = 0;
    for (const UnitValue &u : summary.units)
        largest = std::max(largest, u.value);
    const double rmax = summary.largestCircle;
    const QString numberField = unitField(request.unit);

    // Worked out once for each class instead of for each shape. Entry 0 is a placeholder so that
    // the class number is the index.
    QStringList rangeTexts;
    for (int k = 0; k <= summary.classes.count(); ++k)
        rangeTexts << (k > 0 ? summary.classes.rangeText(k) : QString());
    // Writes the fields of one shape. `withNumber` is false when the shape already has its unit
    // number. Numbers are written with 17 significant digits, enough for a double to survive the
    // way through text.
    auto setValues = [&](std::uint32_t s, const UnitValue *u, bool withNumber) {
        if (grid) {
            // The lower left corner: column -1 of a 5 m grid has Cell_X = -5.
            layer->setAttribute(s, QStringLiteral("Cell_X"), QString::number(double(u->number) * request.cellSize, 'g', 17));
            layer->setAttribute(s, QStringLiteral("Cell_Y"), QString::number(double(u->row) * request.cellSize, 'g', 17));
        } else if (withNumber) {
            layer->setAttribute(s, numberField, QString::number(u->number));
        }
        const int k = summary.classes.classOf(u->value);
        layer->setAttribute(s, QStringLiteral("Measure"), QString::number(u->value, 'g', 17));
        layer->setAttribute(s, QStringLiteral("Class"), QString::number(k));
        if (k > 0)
            layer->setAttribute(s, QStringLiteral("Range"), rangeTexts[k]);
    };

    // The units' own shapes, copied together (their number field comes with them).
    std::vector<std::uint32_t> copies;
    // Runs in step with `copies`: copied[i] is the unit that the shape copies[i] belongs to. The
    // pointers lead into summary.units, which must not change while they are in use.
    std::vector<const UnitValue *> copied;
    std::size_t done = 0;
    for (const UnitValue &u : summary.units) {
        if (stop(++done))
            return nullptr;
        if (grid) {
            const double x = double(u.number) * request.cellSize, y = double(u.row) * request.cellSize;
            const std::uint32_t s = layer->createShape(gis::GisShapeType::Polygon);
            if (proportional) {
                addPolygon(*layer, s, circle({x + request.cellSize / 2, y + request.cellSize / 2}, circleRadius(u.value, largest, rmax)));
            } else {
                // Clockwise from the lower left corner and closed by repeating it, like the rings
                // that circle() makes.
                addPolygon(*layer, s, {{x, y}, {x, y + request.cellSize}, {x + request.cellSize, y + request.cellSize}, {x + request.cellSize, y}, {x, y}});
            }
            setValues(s, &u, false);
            continue;
        }
        const auto found = shapes.constFind(u.number);
        if (found == shapes.constEnd())
            continue;
        // One circle for the whole unit, however many shapes it has, at their area-weighted centre
        // as in centresOf.
        if (proportional) {
            double weight = 0;
            QPointF sum;
            for (std::uint32_t shape : *found) {
                const double w = std::max(source->shapeArea(shape), 1e-9);
                sum += shapeCentre(*source, shape) * w;
                weight += w;
            }
            const std::uint32_t s = layer->createShape(gis::GisShapeType::Polygon);
            addPolygon(*layer, s, circle(sum / weight, circleRadius(u.value, largest, rmax)));
            setValues(s, &u, true);
        } else {
            // Each shape of the unit is copied and later gets the unit's full value, so adding up
            // Measure over the shapes would count a unit of two shapes twice.
            for (std::uint32_t shape : *found) {
                copies.push_back(shape);
                copied.push_back(&u);
            }
        }
    }
    // In runs, so that a stop is heard between them.
    constexpr std::size_t kRun = 2048;
    // 5000 shapes go in runs of 2048, 2048 and 904.
    for (std::size_t from = 0; from < copies.size(); from += kRun) {
        if (stopped && stopped())
            return nullptr;
        const std::vector<std::uint32_t> part(copies.begin() + std::ptrdiff_t(from),
                                              copies.begin() + std::ptrdiff_t(std::min(copies.size(), from + kRun)));
        // Taken before the copies are added: they follow from this index in the order of `part`,
        // which is how each finds its unit again.
        const std::uint32_t first = layer->shapeCount();
        layer->addShapeCopies(*source, part);
        for (std::size_t i = 0; i < part.size(); ++i)
            setValues(first + std::uint32_t(i), copied[from + i], layer->attributeText(first + std::uint32_t(i), numberField).isEmpty());
    }
    // The units that hold nothing, as outlines below the circles or among the classes.
    const bool showEmpty = request.showEmpty && !grid && summary.emptyUnits > 0;
    if (showEmpty) {
        // The units held are in order of their numbers: the others are found by a binary search.
        std::vector<qint64> held;
        // binary_search needs ascending numbers, which countUnits has seen to.
        held.reserve(summary.units.size());
        for (const UnitValue &u : summary.units)
            held.push_back(u.number);
        std::vector<qint64> numbers;
        numbers.reserve(std::size_t(shapes.size()));
        for (auto it = shapes.cbegin(); it != shapes.cend(); ++it)
            if (!std::binary_search(held.begin(), held.end(), it.key()))
                numbers.push_back(it.key());
        if (stopped && stopped())
            return nullptr;
        // The hash gives the numbers in no fixed order; sorting makes the layer come out the same
        // each time.
        std::sort(numbers.begin(), numbers.end());
        std::vector<std::uint32_t> empty;
        for (qint64 n : numbers)
            for (std::uint32_t shape : shapes.value(n))
                empty.push_back(shape);
        for (std::size_t from = 0; from < empty.size(); from += kRun) {
            if (stopped && stopped())
                return nullptr;
            const std::vector<std::uint32_t> part(empty.begin() + std::ptrdiff_t(from),
                                                  empty.begin() + std::ptrdiff_t(std::min(empty.size(), from + kRun)));
            const std::uint32_t first = layer->shapeCount();
            layer->addShapeCopies(*source, part);
            // Class 0 is what the section of the empty units asks for below. Range stays unset, as
            // there is no class to describe.
            for (std::uint32_t s = first; s < layer->shapeCount(); ++s) {
                layer->setAttribute(s, QStringLiteral("Measure"), QStringLiteral("0"));
                layer->setAttribute(s, QStringLiteral("Class"), QStringLiteral("0"));
            }
        }
    }

    // Display sections: the classes (or the one look of the circles), the empty units, the
    // legend's notes. Section 0 draws whatever no other section takes.
    gis::GisSectionList &sections = layer->sections();
    gis::GisSection &base = sections.defaultSection();
    base.area.pattern = gis::GisPattern::Solid;
    base.area.outlineColor = kOutline;
    // One colour from the upper part of the ramp for all circles, since their size already shows
    // the value.
    base.area.color = gis::forms::fromQColor(rampColour(request.ramp, 0.6));
    base.area.showLegend = true;
    base.label.visible = false;
    int line = 0;
    // Puts a line of text into the legend without drawing anything: the Class values written above
    // are 0 or more, so no shape meets this query.
    auto legendOnly = [&](const QString &text) {
        gis::GisSection &s = sections.add();
        s.query = QStringLiteral("Class < 0");
        s.legend = text;
        s.area.pattern = gis::GisPattern::Transparent;
        s.area.outlineStyle = gis::GisPenStyle::Clear;
    };
    if (proportional) {
        // Takes as many lines as legendLines wrote for the circle sizes, by calling legendSizes
        // with the same arguments. The circles themselves meet none of these queries and are drawn
        // by section 0.
        for (std::size_t n = legendSizes(largest, summary.classes.whole).size(); n > 0; --n, ++line)
            legendOnly(lines[line]);
    } else {
        // Line k - 1 of the legend belongs to class k, because the class lines come first.
        for (int k = 1; k <= summary.classes.count(); ++k, ++line) {
            gis::GisSection &s = sections.add();
            s.query = QStringLiteral("Class = %1").arg(k);
            s.legend = lines.value(line);
            s.area.pattern = gis::GisPattern::Solid;
            s.area.color = gis::forms::fromQColor(summary.colours.value(k - 1));
        }
    }
    if (showEmpty) {
        gis::GisSection &s = sections.add();
        s.query = QStringLiteral("Class = 0");
        // Moves past the line of the empty units, so that the loop below starts at the notes.
        s.legend = lines.value(line++);
        s.area.pattern = gis::GisPattern::Transparent;
        s.area.outlineColor = kEmptyOutline;
    }
    // Whatever is left, such as the note on Nulls, is text only.
    for (; line < lines.size(); ++line)
        legendOnly(lines[line]);
    sections.setCurrent(0);
    // Circles overlap: what lies below them shows through.
    if (proportional)
        layer->setTransparency(80);
    return layer;
}

// Writes the density grid as a four-band GeoTIFF at `memoryPath`, with the class colours already
// in its pixels, and opens it as a pixel layer. The sections added afterwards give the legend.
std::unique_ptr<gis::GisLayerPixel> buildDensityLayer(const DistributionRequest &request, const DistributionSummary &summary,
                                                      const QString &memoryPath, const QString &name)
{
    const DensityGrid &grid = summary.density;
    if (grid.width <= 0 || grid.height <= 0)
        throw ProgramError(QStringLiteral("There is no density to show."));
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    if (!driver)
        throw ProgramError(QStringLiteral("GDAL has no GeoTIFF driver."));
    {
        // The dataset lives only inside this block: leaving it closes the dataset and writes out
        // what GDAL still holds, which must happen before the pixel layer opens the same path.
        GDALDatasetUniquePtr ds(driver->Create(memoryPath.toUtf8().constData(), grid.width, grid.height, 4, GDT_Byte, nullptr));
        if (!ds)
            throw ProgramError(QStringLiteral("The density surface cannot be held in memory: %1").arg(QString::fromUtf8(CPLGetLastErrorMsg())));
        // The origin is the upper left corner and the row step is negative, so the first row of
        // values is the northern edge. With XMin = 100, YMax = 50 and 2 m cells, the corner of
        // column 3, row 1 lies at (106, 48).
        double transform[6] = {grid.extent.XMin, grid.cellSize, 0, grid.extent.YMax, 0, -grid.cellSize};
        ds->SetGeoTransform(transform);
        if (request.epsg > 0) {
            OGRSpatialReference srs;
            // A code that PROJ does not know leaves the raster without a reference system instead
            // of failing the map.
            if (srs.importFromEPSG(request.epsg) == OGRERR_NONE)
                ds->SetSpatialRef(&srs);
        }
        // Colours by class; the faintest part (below a fiftieth of the peak) stays clear.
        std::vector<std::uint8_t> bands(std::size_t(grid.width) * std::size_t(grid.height) * 4, 0);
        // The bands lie one after another, each `plane` bytes long: red, green, blue and alpha.
        const std::size_t plane = std::size_t(grid.width) * std::size_t(grid.height);
        const double floor = grid.maximum / 50;
        for (std::size_t i = 0; i < plane; ++i) {
            const double v = grid.values[i];
            // Skipped pixels keep the zeros they were filled with, alpha included, and so are
            // fully transparent. With a peak of 1 and 5 classes, 0.01 stays clear and 0.1 gets the
            // colour of class 1.
            if (!(v > floor))
                continue;
            const QColor c = summary.colours.value(summary.classes.classOf(v) - 1);
            bands[i] = std::uint8_t(c.red());
            bands[plane + i] = std::uint8_t(c.green());
            bands[2 * plane + i] = std::uint8_t(c.blue());
            bands[3 * plane + i] = 255;
        }
        // GDAL numbers bands from 1. The three zero spacings in the call mean tightly packed
        // pixels, lines and bands, which is just the layout of `bands`.
        int order[4] = {1, 2, 3, 4};
        if (ds->RasterIO(GF_Write, 0, 0, grid.width, grid.height, bands.data(), grid.width, grid.height, GDT_Byte, 4, order, 0, 0, 0,
                         nullptr) != CE_None)
            throw ProgramError(QStringLiteral("The density surface cannot be written: %1").arg(QString::fromUtf8(CPLGetLastErrorMsg())));
        // Marks the fourth band as transparency, so that it is not taken for a further colour.
        ds->GetRasterBand(4)->SetColorInterpretation(GCI_AlphaBand);
    }
    auto layer = std::make_unique<gis::GisLayerPixel>(memoryPath, name);
    layer->setCaption(layerCaption(request));
    layer->setUseConfig(false);
    layer->setTransparency(65);
    const QStringList lines = summary.legendLines(request);
    gis::GisSectionList &sections = layer->sections();
    // The pixels have their colours already; these sections repeat them beside the text of each
    // class.
    for (int k = 1; k <= summary.classes.count(); ++k) {
        gis::GisSection &s = sections.add();
        s.legend = lines.value(k - 1);
        s.area.pattern = gis::GisPattern::Solid;
        s.area.color = gis::forms::fromQColor(summary.colours.value(k - 1));
        s.area.showLegend = true;
    }
    // The lines after the classes are notes and get a section without fill or outline.
    for (int line = summary.classes.count(); line < lines.size(); ++line) {
        gis::GisSection &s = sections.add();
        s.legend = lines[line];
        s.area.pattern = gis::GisPattern::Transparent;
        s.area.outlineStyle = gis::GisPenStyle::Clear;
    }
    sections.setCurrent(0);
    return layer;
}

} // namespace distribution
