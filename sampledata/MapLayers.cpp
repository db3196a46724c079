/*
 * Writes the shapefiles, the height grid and the background picture of a dataset. writeMapLayers
 * creates the folders, runs the four layer functions in turn and then makes the background; it
 * stops at the first failure, and files already written stay. Each shapefile is opened, checked,
 * filled and passed to `finish`, with the values of a record in the order its fields were
 * declared. `root` must end with a slash, since file names are appended directly, and `error` must
 * not be null.
 */
#include "DatasetParts.h"

#include "PictureMaker.h"
#include "RasterWriter.h"
#include "SampleRandom.h"
#include "ShapeWriter.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace sample {
namespace {

using Values = std::vector<QVariant>;

// The add calls report nothing where they are made, so the writer's error text is checked here as
// well as the result of closing.
bool finish(ShapeWriter &writer, QString *error)
{
    if (!writer.close() || !writer.error().isEmpty()) {
        *error = writer.error();
        return false;
    }
    return true;
}

// Fills both shapefiles in one pass over the features. An entity has no landscape of its own and
// takes the code of its feature, whose `landscape` is an index into site.landscapes.
bool writeEntities(const SiteModel &site, const QString &root, QString *error)
{
    ShapeWriter features(root + files::kFeatures, ShapeKind::Polygon,
                         {{"Feature", QMetaType::Int}, {"LANDSCAPE", QMetaType::QString, 20}});
    ShapeWriter entities(root + files::kEntities, ShapeKind::Polygon,
                         {{"Entity", QMetaType::Int}, {"Feature", QMetaType::Int}, {"LANDSCAPE", QMetaType::QString, 20}});
    if (!features.isOpen() || !entities.isOpen()) {
        *error = features.isOpen() ? entities.error() : features.error();
        return false;
    }
    for (const Feature &f : site.features) {
        const QString landscape = site.landscapes[std::size_t(f.landscape)].code;
        features.addPolygon(f.outline, Values{f.number, landscape});
        for (const Entity &e : f.entities)
            entities.addPolygon(e.outline, Values{e.number, f.number, landscape});
    }
    // The entities are finished only if the features were, so the error text is that of the first
    // failure.
    return finish(features, error) && finish(entities, error);
}

bool writeBaseMapping(const SiteModel &site, const QString &root, QString *error)
{
    // Contexts know their group but not their landscape, so this map leads from group number to
    // landscape index. It relies on features being numbered from 1 in vector order: feature 3 is
    // found at index 2.
    std::unordered_map<int, int> landscapeOfGroup;
    for (const StratGroup &g : site.groups)
        landscapeOfGroup[g.number] = site.features[std::size_t(g.feature - 1)].landscape;
    // START_DATE carries the landscape of the intervention: the base mapping labels follow the
    // landscape categories chosen in the category tree.
    ShapeWriter writer(root + files::kBaseMapping, ShapeKind::Polygon,
                       {{"Context_ID", QMetaType::Int}, {"START_DATE", QMetaType::QString, 20},
                        {"SG_Number", QMetaType::Int}, {"Excavated", QMetaType::QString, 10}});
    if (!writer.isOpen()) {
        *error = writer.error();
        return false;
    }
    // The excavation areas and evaluation trenches come first, with no intervention number;
    // a part left unexcavated has no date either.
    for (const AreaOutline &a : site.areas)
        writer.addPolygon(a.outline, Values{0, a.excavated.isEmpty() ? QString() : site.landscapes[std::size_t(a.landscape)].code, 0, a.excavated});
    for (const Context &c : site.contexts) {
        if (!c.isIntervention())
            continue;
        // The lookup adds an entry of 0 for an unknown group number, which would give the context
        // the first landscape.
        const QString landscape = site.landscapes[std::size_t(landscapeOfGroup[c.sgNumber])].code;
        // For an intervention, the Excavated field holds the start date of the context.
        writer.addPolygon(c.outline, Values{c.number, landscape, c.sgNumber, c.startDate});
    }
    return finish(writer, error);
}

bool writeFindsAndSamples(const SiteModel &site, const QString &root, QString *error)
{
    ShapeWriter finds(root + files::kFinds, ShapeKind::Point,
                      {{"Object_No", QMetaType::Int}, {"Deposit", QMetaType::Int}, {"Material", QMetaType::QString, 30},
                       {"Specialism", QMetaType::QString, 30}, {"Object", QMetaType::QString, 30},
                       {"Period", QMetaType::QString, 30}, {"LANDSCAPE", QMetaType::QString, 20}});
    ShapeWriter samples(root + files::kSamples, ShapeKind::Point,
                        {{"Sample_No", QMetaType::Int}, {"Context", QMetaType::Int}, {"SampleType", QMetaType::QString, 20},
                         {"Collected", QMetaType::QString, 30}, {"LANDSCAPE", QMetaType::QString, 20}});
    if (!finds.isOpen() || !samples.isOpen()) {
        *error = finds.isOpen() ? samples.error() : finds.error();
        return false;
    }
    for (const Find &f : site.finds)
        finds.addPoint(f.position, Values{f.objectNumber, f.deposit, f.material, f.specialism, f.object, f.period,
                                          site.landscapes[std::size_t(f.landscape)].code});
    // A sample without a type gets an empty text here, whereas the attribute database leaves its
    // type empty as a missing value.
    for (const Sample &s : site.samples)
        samples.addPoint(s.position, Values{s.number, s.context, s.type.value_or(QString()), s.collectedFor,
                                            site.landscapes[std::size_t(s.landscape)].code});
    return finish(finds, error) && finish(samples, error);
}

bool writeOtherLayers(const SiteModel &site, const QString &root, std::uint64_t seed, QString *error)
{
    ShapeWriter channels(root + files::kChannels, ShapeKind::Line,
                         {{"Name", QMetaType::QString, 30}, {"Period", QMetaType::QString, 30}});
    if (!channels.isOpen()) {
        *error = channels.error();
        return false;
    }
    const QStringList names = {"Old Wendlow River", "Fen Lode", "West Water"};
    const QStringList periods = {"Early Bronze Age", "Roman", "Medieval"};
    // Names and periods repeat after three channels: index 4 gives 4 % 3 = 1, so "Fen Lode" and
    // "Roman".
    for (std::size_t i = 0; i < site.palaeochannels.size(); ++i)
        channels.addLine(site.palaeochannels[i], Values{names[int(i % 3)], periods[int(i % 3)]});
    if (!finish(channels, error))
        return false;

    // writeMapLayers makes only the "spatialdata" folder itself, so the subfolder must be created
    // before the writer opens its file.
    QDir().mkpath(QFileInfo(root + files::kBoreholes).absolutePath());
    ShapeWriter boreholes(root + files::kBoreholes, ShapeKind::Point,
                          {{"Borehole", QMetaType::QString, 10}, {"PeatDepth", QMetaType::Double}});
    if (!boreholes.isOpen()) {
        *error = boreholes.error();
        return false;
    }
    // The augur survey: the peat is deepest where the ground is lowest.
    SampleRandom random(seed ^ 0xB0AEULL);
    const QRectF e = site.extent;
    for (int i = 0; i < 40; ++i) {
        const QPointF at(random.uniform(e.left(), e.right()), random.uniform(e.top(), e.bottom()));
        // Ground at 0.8 gives a depth of about 0.4, and ground at -1.2 gives 0.4 + 2.0 * 1.1 =
        // 2.6, each give or take 0.2. Ground at 2.0 would come out negative and is raised to 0.05.
        const double peat = std::clamp(0.4 + (0.8 - site.terrain.heightAt(at)) * 1.1 + random.uniform(-0.2, 0.2), 0.05, 4.5);
        // Numbers are padded to two digits, from BH01 to BH40.
        boreholes.addPoint(at, Values{QStringLiteral("BH%1").arg(i + 1, 2, 10, QLatin1Char('0')), peat});
    }
    if (!finish(boreholes, error))
        return false;

    // Ground height from the LiDAR survey: the terrain the landscapes and the background come from.
    const int columns = 240;
    // Keeps the cells about square: an extent of 1200 by 600 gives 240 * 600 / 1200 = 120 rows. A
    // very flat extent still gets two rows.
    const int rows = std::max(2, int(columns * e.height() / e.width()));
    std::vector<float> cells(std::size_t(columns * rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Heights are taken at cell centres. Row 0 lies along e.bottom(), the largest y and so
            // the north edge, because an ASCII grid lists its rows from north to south.
            const QPointF at(e.left() + (c + 0.5) * e.width() / columns, e.bottom() - (r + 0.5) * e.height() / rows);
            double height = std::round(site.terrain.heightAt(at) * 100) / 100;
            // The nine cells in the north-west corner get the same value that is passed to
            // writeAsciiGrid below as its no-data value.
            if (c < 3 && r < 3)
                height = -9999; // an empty corner, as surveys leave
            cells[std::size_t(r * columns + c)] = float(height);
        }
    }
    return writeAsciiGrid(root + files::kElevation, cells, columns, rows, e, -9999.0f, error);
}

} // namespace

// The folders come first because the writers open files inside them.
bool writeMapLayers(const SiteModel &site, const QString &root, std::uint64_t seed, QString *error)
{
    QDir().mkpath(root + QStringLiteral("mapping"));
    QDir().mkpath(root + QStringLiteral("spatialdata"));
    if (!writeEntities(site, root, error) || !writeBaseMapping(site, root, error) ||
        !writeFindsAndSamples(site, root, error) || !writeOtherLayers(site, root, seed, error))
        return false;
    // The background is the hill-shaded terrain, covering the site with a margin.
    // About half a metre a pixel on the small site; the large one is seen from further away.
    const int width = site.extent.width() > 5000 ? 2400 : 1600;
    // The picture is placed by the terrain's extent, which is larger than the site extent that
    // decides its width in pixels.
    return writeGeoTiff(root + files::kBackground, makeBackground(site, width, seed), site.terrain.extent, error);
}

} // namespace sample
