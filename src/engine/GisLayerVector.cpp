/*
 * Keeps shapes in memory as parallel stores, geometry, attributes and optional look overrides,
 * addressed by one shape index, and answers which shapes lie in an extent, match a query or are
 * drawn in which section. Edits do not update results kept from earlier calls; they raise revision
 * counters, which the caches compare when next asked. Data changes raise both counters, look
 * changes only one, so colouring a shape leaves the spatial index and compiled queries valid.
 * computeDrawSections calls query while it holds m_cacheLock, so that mutex must allow the same
 * thread to lock it again.
 */
#include "engine/GisLayerVector.h"

#include "engine/GisError.h"
#include "engine/GisGdal.h"
#include "engine/GisOgrReader.h"

#include <ogr_spatialref.h>

#include <QDebug>

#include <cmath>
#include <limits>
#include <map>

namespace gis {
namespace {

/// Coordinate transformations between EPSG codes, made once per pair.
OGRCoordinateTransformation *transformation(int from, int to)
{
    // Each thread has its own transformations, since a GDAL transformation object must not be used
    // by two threads at once. A pair that failed is stored as null and is not tried again.
    thread_local std::map<std::pair<int, int>, std::unique_ptr<OGRCoordinateTransformation>> cache;
    const auto key = std::make_pair(from, to);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second.get();
    ensureGdal();
    OGRSpatialReference src;
    OGRSpatialReference dst;
    std::unique_ptr<OGRCoordinateTransformation> ct;
    {
        GdalErrorCollector quiet;
        if (src.importFromEPSG(from) == OGRERR_NONE && dst.importFromEPSG(to) == OGRERR_NONE) {
            // Keeps x as longitude or easting and y as latitude or northing. Without it EPSG:4326
            // would expect latitude first and swap the coordinates.
            src.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
            dst.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
            ct.reset(OGRCreateCoordinateTransformation(&src, &dst));
        }
    }
    OGRCoordinateTransformation *raw = ct.get();
    cache.emplace(key, std::move(ct));
    return raw;
}

} // namespace

GisLayerVector::GisLayerVector(const QString &path, const QString &name) : GisLayer(path, name)
{
    // A layer with no file has nothing to read, so it counts as open from the start.
    m_open = path.isEmpty();
}

GisLayerVector::~GisLayerVector() = default;

void GisLayerVector::open()
{
    if (m_open)
        return;
    GisOgrReader::read(*this, path());
    // Set only after the read returns, so a read that throws leaves the layer not open.
    m_open = true;
}

bool GisLayerVector::applyLayerKey(const QString &key, const QString &value, const GisKeyReporter &report)
{
    if (GisLayer::applyLayerKey(key, value, report))
        return true;
    const QString k = key.trimmed().toLower();
    if (k == QLatin1String("scope")) {
        // No revision changes here; the key in computeDrawSections carries the scope text and
        // extent.
        m_scope = value;
        return true;
    }
    if (k == QLatin1String("ignoreshapeparams")) {
        if (const auto b = forms::parseBoolean(value))
            m_ignoreShapeParams = *b;
        else if (report)
            report(key, value);
        return true;
    }
    if (k.startsWith(QLatin1String("scopeextent."))) {
        const auto v = forms::parseReal(value);
        if (!v) {
            if (report)
                report(key, value);
            return true;
        }
        const QString which = k.mid(12);
        // The first edge read widens the empty extent to the world, so edges not given set no
        // limit of their own: with xmin = 10 alone, the scope runs from 10 to the world's right
        // edge.
        if (m_scopeExtent == GisExtent::empty())
            m_scopeExtent = GisExtent::world();
        if (which == QLatin1String("xmin"))
            m_scopeExtent.XMin = *v;
        else if (which == QLatin1String("xmax"))
            m_scopeExtent.XMax = *v;
        else if (which == QLatin1String("ymin"))
            m_scopeExtent.YMin = *v;
        else if (which == QLatin1String("ymax"))
            m_scopeExtent.YMax = *v;
        return true;
    }
    return false;
}

// -- fields and attributes -------------------------------------------------------------------

int GisLayerVector::addField(const GisField &field)
{
    const int existing = m_attributes.fieldIndex(field.name);
    // A name already known is not added again: the caller gets the existing index, and that
    // field's definition stays as it was.
    if (existing >= 0)
        return existing;
    const int index = m_attributes.addField(field);
    touchData();
    return index;
}

void GisLayerVector::copyFieldStructure(const GisLayerVector &source)
{
    for (const GisField &f : source.fields())
        addField(f);
}

QString GisLayerVector::attributeText(std::uint32_t shape, const QString &field) const
{
    const int f = m_attributes.fieldIndex(field);
    if (f < 0 || shape >= m_attributes.rowCount())
        return {};
    return m_attributes.text(shape, f);
}

void GisLayerVector::setAttribute(std::uint32_t shape, const QString &field, const QString &value)
{
    const int f = m_attributes.fieldIndex(field);
    if (f < 0 || shape >= m_attributes.rowCount())
        return;
    m_attributes.setText(shape, f, value);
    touchData();
}

// -- geometry --------------------------------------------------------------------------------

std::uint32_t GisLayerVector::createShape(GisShapeType type)
{
    const std::uint32_t i = m_geometry.addShape(type);
    m_attributes.appendRow();
    // The overrides exist only once a look was set; from then on they must grow with the shapes,
    // because computeDrawSections indexes them by shape.
    if (!m_overrides.empty())
        m_overrides.emplace_back();
    if (m_defaultShapeType == GisShapeType::Unknown)
        m_defaultShapeType = type;
    ++m_liveShapes;
    touchData();
    return i;
}

void GisLayerVector::addPart(std::uint32_t shape)
{
    m_geometry.addPart(shape);
    touchData();
}

void GisLayerVector::addPoint(std::uint32_t shape, QPointF point)
{
    m_geometry.addPoint(shape, point);
    touchData();
}

void GisLayerVector::deleteShape(std::uint32_t shape)
{
    if (shape >= shapeCount() || isDeleted(shape))
        return;
    // The shape is marked, not removed, so the indexes of later shapes and their attribute rows
    // stay right.
    m_geometry.markDeleted(shape);
    --m_liveShapes;
    touchData();
}

std::uint32_t GisLayerVector::appendShape(GisShapeType type, const std::vector<std::vector<QPointF>> &parts)
{
    const std::uint32_t i = createShape(type);
    // appendPartToLast has no shape argument: it fills the newest shape, so nothing may create
    // another between createShape and this loop.
    for (const auto &p : parts)
        m_geometry.appendPartToLast(p.data(), std::uint32_t(p.size()));
    return i;
}

std::uint32_t GisLayerVector::addShapeCopy(const GisLayerVector &source, std::uint32_t shape)
{
    OGRCoordinateTransformation *ct = nullptr;
    // Converts only when both codes are known and differ; otherwise the coordinates are copied as
    // they are.
    if (source.epsg() != 0 && epsg() != 0 && source.epsg() != epsg()) {
        ct = transformation(source.epsg(), epsg());
        if (!ct)
            throw GisError(QStringLiteral("Shapes cannot be converted from EPSG:%1 to EPSG:%2").arg(source.epsg()).arg(epsg()));
    }
    const GisGeometryStore::Shape &s = source.m_geometry.shape(shape);
    const std::uint32_t copy = createShape(s.type);
    for (std::uint32_t k = 0; k < s.partCount; ++k) {
        const auto pts = source.m_geometry.part(shape, k);
        std::vector<QPointF> moved(pts.begin(), pts.end());
        if (ct && !moved.empty()) {
            std::vector<double> xs(moved.size()), ys(moved.size());
            for (std::size_t j = 0; j < moved.size(); ++j) {
                xs[j] = moved[j].x();
                ys[j] = moved[j].y();
            }
            if (!ct->Transform(int(moved.size()), xs.data(), ys.data()))
                throw GisError(QStringLiteral("Shapes cannot be converted from EPSG:%1 to EPSG:%2").arg(source.epsg()).arg(epsg()));
            for (std::size_t j = 0; j < moved.size(); ++j)
                moved[j] = QPointF(xs[j], ys[j]);
        }
        m_geometry.appendPartToLast(moved.data(), std::uint32_t(moved.size()));
    }
    for (int f = 0; f < source.m_attributes.fieldCount(); ++f) {
        // Fields are matched by name, not position; one missing here is left out.
        const int target = m_attributes.fieldIndex(source.fields()[std::size_t(f)].name);
        if (target < 0)
            continue;
        // Numbers pass as numbers only when both fields are numeric; a mixed pair goes through
        // text.
        if (source.m_attributes.isNumeric(f) && m_attributes.isNumeric(target))
            m_attributes.setNumber(copy, target, source.m_attributes.number(shape, f));
        else
            m_attributes.setText(copy, target, source.m_attributes.text(shape, f));
    }
    return copy;
}

void GisLayerVector::addShapeCopies(const GisLayerVector &source, const std::vector<std::uint32_t> &shapes)
{
    // The loop further down copies coordinates unchanged, so layers in different systems go
    // through addShapeCopy.
    if (source.epsg() != 0 && epsg() != 0 && source.epsg() != epsg()) {
        for (const std::uint32_t shape : shapes)
            addShapeCopy(source, shape);
        return;
    }
    // Which field of this layer each field of the source goes to.
    std::vector<int> fieldMap(std::size_t(source.m_attributes.fieldCount()), -1);
    // Looked up once for the whole batch. With source fields NAME and AREA, and only AREA here at
    // index 0, the map is {-1, 0}, and -1 is skipped.
    for (int f = 0; f < source.m_attributes.fieldCount(); ++f)
        fieldMap[std::size_t(f)] = m_attributes.fieldIndex(source.fields()[std::size_t(f)].name);
    m_attributes.reserve(m_attributes.rowCount() + std::uint32_t(shapes.size()));
    for (const std::uint32_t shape : shapes) {
        const GisGeometryStore::Shape &s = source.m_geometry.shape(shape);
        const std::uint32_t copy = createShape(s.type);
        for (std::uint32_t k = 0; k < s.partCount; ++k) {
            const auto pts = source.m_geometry.part(shape, k);
            m_geometry.appendPartToLast(pts.data(), std::uint32_t(pts.size()));
        }
        for (std::size_t f = 0; f < fieldMap.size(); ++f) {
            const int target = fieldMap[f];
            if (target < 0)
                continue;
            if (source.m_attributes.isNumeric(int(f)) && m_attributes.isNumeric(target))
                m_attributes.setNumber(copy, target, source.m_attributes.number(shape, int(f)));
            else
                m_attributes.setText(copy, target, source.m_attributes.text(shape, int(f)));
        }
    }
}

// -- queries and enumeration ---------------------------------------------------------------

const GisQuery &GisLayerVector::query(const QString &text) const
{
    const std::lock_guard lock(m_cacheLock);
    // Queries are compiled against the attribute table, so a data change drops them. A reference
    // returned earlier is then no longer valid.
    if (m_queriesRevision != m_dataRevision) {
        m_queries.clear();
        m_queriesRevision = m_dataRevision;
    }
    auto it = m_queries.constFind(text);
    if (it != m_queries.constEnd())
        return **it;
    auto compiled = std::make_shared<GisQuery>(GisQuery::compile(text, m_attributes));
    // An invalid query is cached as well, so it is compiled once per data revision. The warnings
    // are searched first to keep the log from repeating the message after a data change.
    if (!compiled->isValid()) {
        const QString message = QStringLiteral("Layer \"%1\": the query \"%2\" cannot be read (%3); it selects no shape")
                                    .arg(name(), text, compiled->error());
        if (!warnings().contains(message)) {
            addWarning(message);
            qWarning().noquote() << message;
        }
    }
    return **m_queries.insert(text, std::move(compiled));
}

void GisLayerVector::shapesIn(const GisExtent &extent, std::vector<std::uint32_t> &out) const
{
    const std::lock_guard lock(m_cacheLock);
    if (m_indexRevision != m_dataRevision) {
        std::vector<GisExtent> boxes(shapeCount());
        bool meetsEvery = !extent.isEmpty();
        for (std::uint32_t i = 0; i < shapeCount(); ++i) {
            const auto &s = m_geometry.shape(i);
            // Deleted shapes keep their place with an empty box, so positions in boxes remain
            // shape indexes.
            boxes[i] = s.deleted ? GisExtent::empty() : s.extent;
            meetsEvery = meetsEvery && (boxes[i].isEmpty() || boxes[i].intersects(extent));
        }
        // An extent that meets every shape (the whole layer drawn) needs no index yet.
        if (meetsEvery) {
            for (std::uint32_t i = 0; i < shapeCount(); ++i) {
                if (!boxes[i].isEmpty())
                    out.push_back(i);
            }
            // m_indexRevision is left as it was, so the first narrower extent builds the index.
            return;
        }
        m_index.build(boxes);
        m_indexRevision = m_dataRevision;
    }
    m_index.query(extent, out);
}

std::vector<std::uint32_t> GisLayerVector::findShapes(const GisExtent &extent, const QString &text) const
{
    std::vector<std::uint32_t> candidates;
    // Only boxes are compared, so a shape can be found though its outline does not touch the
    // extent.
    shapesIn(extent, candidates);
    const GisQuery &q = query(text);
    if (q.selectsAll())
        return candidates;
    std::vector<std::uint32_t> out;
    if (!q.isValid())
        return out;
    out.reserve(candidates.size());
    for (std::uint32_t i : candidates) {
        if (q.matches(m_attributes, i))
            out.push_back(i);
    }
    return out;
}

GisShapeCursor GisLayerVector::find(const GisExtent &extent, const QString &text) const
{
    return GisShapeCursor(findShapes(extent, text));
}

// -- drawing rule ---------------------------------------------------------------------------

int GisLayerVector::chooseSection(std::uint32_t shape) const
{
    const GisSectionList &list = sections();
    // Runs from the last section down and stops at the first match, so a later section beats an
    // earlier one. Ranges, visibility and scope are not looked at here, unlike in
    // computeDrawSections.
    for (int k = list.count() - 1; k >= 1; --k) {
        if (query(list[k].query).matches(m_attributes, shape))
            return k;
    }
    return 0;
}

const std::vector<std::int16_t> &GisLayerVector::drawSections() const
{
    return computeDrawSections(std::vector<bool>(std::size_t(sections().count()), true));
}

const std::vector<std::int16_t> &GisLayerVector::drawSections(double zoom, double scale) const
{
    std::vector<bool> inRange;
    for (const GisSection &s : sections())
        inRange.push_back(s.inRange(zoom, scale));
    return computeDrawSections(std::move(inRange));
}

// Returns a reference to one shared result: a call with another zoom, scope or revision can
// replace its contents, so a caller must not hold it across such a call.
const std::vector<std::int16_t> &GisLayerVector::computeDrawSections(std::vector<bool> inRange) const
{
    const std::lock_guard lock(m_cacheLock);
    DrawKey key;
    key.revision = m_revision;
    const GisSectionList &list = sections();
    // The key gathers what the result depends on. Section queries and visibility are compared by
    // value because the sections can be edited without a revision change.
    for (int k = 0; k < list.count(); ++k) {
        key.queries << list[k].query;
        key.visible.push_back(list[k].visible);
    }
    key.inRange = std::move(inRange);
    key.scope = m_scope;
    key.scopeExtent = m_scopeExtent;
    if (key == m_drawKey && m_drawSections.size() == shapeCount())
        return m_drawSections;

    const std::uint32_t n = shapeCount();
    // Section 0 takes each shape when its range fits; -1 means the shape is not drawn.
    std::vector<std::int16_t> chosen(n, key.inRange[0] ? 0 : -1);
    std::vector<std::uint8_t> hits;
    // Section numbers are stored in 16 bits, so sections past that limit are ignored.
    const int count = std::min(list.count(), int(std::numeric_limits<std::int16_t>::max()));
    for (int k = 1; k < count; ++k) {
        if (!key.inRange[std::size_t(k)])
            continue;
        query(list[k].query).evaluate(m_attributes, hits);
        for (std::uint32_t i = 0; i < n; ++i) {
            // Later matches overwrite earlier ones: a shape that meets the queries of sections 1
            // and 2 ends in 2, or in 1 when section 2 is out of range.
            if (hits[i])
                chosen[i] = std::int16_t(k);
        }
    }
    if (!m_scope.trimmed().isEmpty()) {
        query(m_scope).evaluate(m_attributes, hits);
        for (std::uint32_t i = 0; i < n; ++i) {
            if (!hits[i])
                chosen[i] = -1;
        }
    }
    const bool limitExtent = !m_scopeExtent.isEmpty();
    for (std::uint32_t i = 0; i < n; ++i) {
        std::int16_t &c = chosen[i];
        if (c < 0)
            continue;
        const auto &s = m_geometry.shape(i);
        // Visibility is tested after the choice, so a shape whose chosen section is invisible
        // vanishes and does not fall back to an earlier section.
        if (s.deleted || (limitExtent && !s.extent.intersects(m_scopeExtent)) || !list[c].visible
            || (!m_overrides.empty() && (m_overrides[i].flags & GisShapeOverride::Hidden)))
            c = -1;
    }
    m_drawSections = std::move(chosen);
    m_drawKey = std::move(key);
    return m_drawSections;
}

std::optional<std::uint32_t> GisLayerVector::locate(QPointF point, double tolerance) const
{
    std::vector<std::uint32_t> candidates;
    // The point's box is widened by the tolerance so that shapes beside the point become
    // candidates too.
    shapesIn(GisExtent::of(point).grown(tolerance), candidates);
    // Shapes that are not drawn cannot be hit. Zoom and scale ranges play no part, as this form
    // takes each section as in range.
    const auto &drawn = drawSections();
    std::optional<std::uint32_t> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::uint32_t i : candidates) {
        if (drawn[i] < 0)
            continue;
        const double d = m_geometry.distance(i, point);
        // The strict comparison keeps the first of two shapes at equal distance: with tolerance 5
        // and distances 4, 3, 3, the second candidate wins.
        if (d <= tolerance && d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// -- overrides ------------------------------------------------------------------------------

GisShapeOverride GisLayerVector::shapeOverride(std::uint32_t shape) const
{
    if (m_overrides.empty() || shape >= m_overrides.size())
        return {};
    return m_overrides[shape];
}

GisShapeOverride &GisLayerVector::overrideOf(std::uint32_t shape)
{
    // The first override makes room for all shapes at once; shape must be below shapeCount(). The
    // reference returned is for immediate use, since a later createShape can move the entries.
    if (m_overrides.size() < shapeCount())
        m_overrides.resize(shapeCount());
    touchOverrides();
    return m_overrides[shape];
}

void GisLayerVector::setShapeAreaColor(std::uint32_t shape, GisColor color)
{
    auto &o = overrideOf(shape);
    o.areaColor = color;
    // The flag marks the colour as set, for the colour field alone cannot tell it from its
    // default.
    o.flags |= GisShapeOverride::AreaColor;
}

void GisLayerVector::setShapeOutlineColor(std::uint32_t shape, GisColor color)
{
    auto &o = overrideOf(shape);
    o.outlineColor = color;
    o.flags |= GisShapeOverride::OutlineColor;
}

void GisLayerVector::setShapePattern(std::uint32_t shape, GisPattern pattern)
{
    auto &o = overrideOf(shape);
    o.pattern = pattern;
    o.flags |= GisShapeOverride::Pattern;
}

void GisLayerVector::setShapeHidden(std::uint32_t shape, bool hidden)
{
    auto &o = overrideOf(shape);
    if (hidden)
        o.flags |= GisShapeOverride::Hidden;
    else
        o.flags &= std::uint8_t(~GisShapeOverride::Hidden);
}

void GisLayerVector::clearShapeOverrides(std::uint32_t shape)
{
    // Resets the entry but keeps its slot, so the others stay aligned with their shapes.
    if (shape < m_overrides.size())
        m_overrides[shape] = GisShapeOverride{};
    m_ownSections.erase(shape);
    touchOverrides();
}

const GisSection *GisLayerVector::ownSection(std::uint32_t shape) const
{
    const auto it = m_ownSections.find(shape);
    return it == m_ownSections.end() ? nullptr : &it->second;
}

GisSection &GisLayerVector::makeOwnSection(std::uint32_t shape, const GisSection *from)
{
    touchOverrides();
    auto it = m_ownSections.find(shape);
    // A new own section is a copy of from, or of the default section; later changes of the default
    // do not reach it. An existing one is replaced only when from is given.
    if (it == m_ownSections.end())
        it = m_ownSections.emplace(shape, from ? *from : sections().defaultSection()).first;
    else if (from)
        it->second = *from;
    return it->second;
}

QString GisLayerVector::shapeLabelField(std::uint32_t shape) const
{
    if (const GisSection *own = ownSection(shape))
        return own->label.field;
    return sections().defaultSection().label.field;
}

void GisLayerVector::setShapeLabelField(std::uint32_t shape, const QString &field)
{
    makeOwnSection(shape).label.field = field;
}

// -- bookkeeping ----------------------------------------------------------------------------

std::unique_ptr<GisLayerVector> GisLayerVector::snapshot() const
{
    // The empty path makes the copy count as open, so open() reads nothing for it. Settings not
    // copied below, such as active and transparency, start at their defaults.
    auto copy = std::make_unique<GisLayerVector>(QString(), name());
    copy->setCaption(caption());
    copy->setUseConfig(false);
    copy->setEpsg(epsg());
    copy->setWkt(wkt());
    copy->sections() = sections();
    copy->m_defaultShapeType = m_defaultShapeType;
    copy->m_scope = m_scope;
    copy->m_scopeExtent = m_scopeExtent;
    copy->m_ignoreShapeParams = m_ignoreShapeParams;
    copy->m_attributes = m_attributes;
    copy->m_geometry = m_geometry;
    copy->m_liveShapes = m_liveShapes;
    copy->m_overrides = m_overrides;
    copy->m_ownSections = m_ownSections;
    // The stores were replaced directly, past the editing methods, so the revisions must be raised
    // here.
    copy->touchData();
    return copy;
}

void GisLayerVector::touchData()
{
    ++m_revision;
    ++m_dataRevision;
}

void GisLayerVector::touchOverrides()
{
    ++m_revision;
}

void GisLayerVector::finishLoading()
{
    m_attributes.finishLoading();
    // Counts shapes marked deleted too, so this belongs right after loading, before any deletion.
    m_liveShapes = shapeCount();
    touchData();
}

GisExtent GisLayerVector::dataExtent() const
{
    if (m_extentRevision != m_dataRevision) {
        m_extent = m_geometry.extent();
        m_extentRevision = m_dataRevision;
    }
    return m_extent;
}

std::size_t GisLayerVector::memoryUse() const
{
    // Compiled queries and own sections are not counted.
    return m_geometry.memoryUse() + m_attributes.memoryUse() + m_index.memoryUse()
        + m_overrides.capacity() * sizeof(GisShapeOverride) + m_drawSections.capacity() * sizeof(std::int16_t);
}

} // namespace gis
