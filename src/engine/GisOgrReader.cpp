#include "engine/GisOgrReader.h"

#include "common/ThreadPools.h"
#include "common/uAnsiCodec.h"
#include "engine/GisDbfReader.h"
#include "engine/GisError.h"
#include "engine/GisGdal.h"
#include "engine/GisLayerSource.h"
#include "engine/GisLayerVector.h"
#include "engine/GisShpReader.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cstring>
#include <vector>

namespace gis {
namespace {

GisFieldType fieldType(OGRFieldType t, OGRFieldSubType sub)
{
    switch (t) {
    case OFTInteger: return sub == OFSTBoolean ? GisFieldType::Logical : GisFieldType::Integer;
    case OFTInteger64: return GisFieldType::Integer64;
    case OFTReal: return GisFieldType::Real;
    case OFTDate: return GisFieldType::Date;
    case OFTTime: return GisFieldType::Time;
    case OFTDateTime: return GisFieldType::DateTime;
    default: return GisFieldType::String;
    }
}

GisShapeType shapeTypeOf(OGRwkbGeometryType t)
{
    switch (wkbFlatten(t)) {
    case wkbPoint: return GisShapeType::Point;
    case wkbMultiPoint: return GisShapeType::MultiPoint;
    case wkbLineString:
    case wkbMultiLineString:
    case wkbCircularString:
    case wkbCompoundCurve:
    case wkbMultiCurve: return GisShapeType::Arc;
    case wkbPolygon:
    case wkbMultiPolygon:
    case wkbCurvePolygon:
    case wkbMultiSurface: return GisShapeType::Polygon;
    default: return GisShapeType::Unknown;
    }
}

/// Whether OGR names a shapefile's text encoding that is Windows-1252 or its ISO-8859-1 subset.
bool isWindows1252(const char *encoding)
{
    if (!encoding)
        return false;
    const QByteArray e = QByteArray(encoding).toUpper().replace('-', "").replace('_', "");
    return e == "CP1252" || e == "WINDOWS1252" || e == "ISO88591" || e == "LATIN1";
}

/// Collects the parts of a geometry in shape form: the OGR curves themselves (read later,
/// straight into the store) and single points.
class PartCollector {
public:
    struct Part {
        const OGRSimpleCurve *curve = nullptr; ///< null for a single point
        bool reverse = false;                  ///< take the curve's points backwards
        QPointF point;
    };
    GisShapeType type = GisShapeType::Unknown;
    std::vector<Part> parts;
    /// Linear copies of curved geometries, kept alive until the next reset().
    std::vector<std::unique_ptr<OGRGeometry>> linear;

    void reset()
    {
        type = GisShapeType::Unknown;
        parts.clear();
        linear.clear();
    }

    void add(const OGRGeometry *g)
    {
        if (!g || g->IsEmpty())
            return;
        const OGRwkbGeometryType t = wkbFlatten(g->getGeometryType());
        switch (t) {
        case wkbPoint: {
            const auto *p = g->toPoint();
            merge(GisShapeType::Point);
            parts.push_back(Part{nullptr, false, QPointF(p->getX(), p->getY())});
            break;
        }
        case wkbLineString:
            merge(GisShapeType::Arc);
            parts.push_back(Part{g->toLineString(), false, {}});
            break;
        case wkbPolygon: {
            merge(GisShapeType::Polygon);
            const OGRPolygon *poly = g->toPolygon();
            for (int r = 0; r <= poly->getNumInteriorRings(); ++r) {
                const OGRLinearRing *ring = r == 0 ? poly->getExteriorRing() : poly->getInteriorRing(r - 1);
                if (!ring || ring->getNumPoints() == 0)
                    continue;
                // Outer rings clockwise, holes counter-clockwise, as shapefiles hold them.
                const bool clockwise = ring->isClockwise();
                parts.push_back(Part{ring, clockwise != (r == 0), {}});
            }
            break;
        }
        case wkbMultiPoint:
        case wkbMultiLineString:
        case wkbMultiPolygon:
        case wkbGeometryCollection: {
            const auto *c = g->toGeometryCollection();
            const GisShapeType before = type;
            for (int k = 0; k < c->getNumGeometries(); ++k)
                add(c->getGeometryRef(k));
            if (t == wkbMultiPoint && (before == GisShapeType::Unknown || before == GisShapeType::Point))
                type = GisShapeType::MultiPoint;
            break;
        }
        default:
            if (OGR_GT_IsNonLinear(t)) {
                linear.emplace_back(g->getLinearGeometry());
                add(linear.back().get());
            }
            break;
        }
    }

    /// Appends the collected parts to the last shape of `store`.
    void appendTo(GisGeometryStore &store) const
    {
        for (const Part &p : parts) {
            if (!p.curve) {
                store.appendPartToLast(&p.point, 1);
                continue;
            }
            const OGRSimpleCurve *c = p.curve;
            const int n = c->getNumPoints();
            if (p.reverse)
                store.appendPartToLast(std::uint32_t(n), [c, n](std::uint32_t k) {
                    return QPointF(c->getX(n - 1 - int(k)), c->getY(n - 1 - int(k)));
                });
            else
                store.appendPartToLast(std::uint32_t(n), [c](std::uint32_t k) {
                    return QPointF(c->getX(int(k)), c->getY(int(k)));
                });
        }
    }

private:
    void merge(GisShapeType t)
    {
        // A collection of different kinds keeps the kind that draws most: areas, then lines.
        if (type == GisShapeType::Unknown || int(t) > int(type))
            type = t;
    }
};

/// Where the features read go: geometry, attributes, or both.
struct Sink {
    GisGeometryStore *geometry;
    GisAttributeTable *attributes;
    const std::vector<GisFieldType> *types;
    bool utf8;
    GisShapeType defaultType;
};

/// Reads every feature of `src` from the start into `sink`.
void readAll(OGRLayer *src, Sink &sink)
{
    src->ResetReading();
    PartCollector parts;
    const int fieldCount = int(sink.types->size());
    for (;;) {
        OGRFeatureUniquePtr feature(src->GetNextFeature());
        if (!feature)
            break;
        if (sink.geometry) {
            parts.reset();
            parts.add(feature->GetGeometryRef());
            sink.geometry->addShape(parts.type == GisShapeType::Unknown ? sink.defaultType : parts.type);
            parts.appendTo(*sink.geometry);
        }
        if (!sink.attributes)
            continue;
        GisAttributeTable &attrs = *sink.attributes;
        const std::uint32_t row = attrs.appendRow();
        for (int i = 0; i < fieldCount; ++i) {
            if (!feature->IsFieldSetAndNotNull(i))
                continue;
            switch ((*sink.types)[std::size_t(i)]) {
            case GisFieldType::Integer:
            case GisFieldType::Integer64:
                attrs.setNumber(row, i, double(feature->GetFieldAsInteger64(i)));
                break;
            case GisFieldType::Real:
                attrs.setNumber(row, i, feature->GetFieldAsDouble(i));
                break;
            default:
                attrs.setRawText(row, i, feature->GetFieldAsString(i), sink.utf8);
                break;
            }
        }
    }
}

} // namespace

void GisOgrReader::read(GisLayerVector &layer, const QString &sourceText)
{
    ensureGdal();
    GdalErrorCollector errors;
    const GisLayerSource source = GisLayerSource::parse(sourceText);
    const QString &path = source.file;
    const QString file = QFileInfo(path).fileName();
    if (!QFileInfo::exists(path))
        throw GisError(QStringLiteral("The file \"%1\" does not exist").arg(path));
    const QByteArray nativePath = path.toUtf8();
    GDALDatasetUniquePtr ds(GDALDataset::Open(nativePath.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    if (!ds) {
        const QString why = errors.failures();
        throw GisError(QStringLiteral("The file \"%1\" cannot be read as a vector layer%2")
                           .arg(path, why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
    OGRLayer *src = nullptr;
    if (!source.layer.isEmpty()) {
        src = ds->GetLayerByName(source.layer.toUtf8().constData());
        if (!src)
            throw GisError(QStringLiteral("The file \"%1\" holds no vector layer named \"%2\"").arg(path, source.layer));
    } else if (ds->GetLayerCount() > 0) {
        src = ds->GetLayer(0);
    }
    if (!src)
        throw GisError(QStringLiteral("The file \"%1\" holds no vector layer").arg(path));

    // OGR recodes a Windows-1252 shapefile's texts through iconv, opening a converter for
    // every value; the texts are taken as stored instead and decoded here, each distinct
    // value once. That is most of the time a layer with many text columns takes to load.
    const bool shapefile = QString::fromUtf8(ds->GetDriverName()) == QLatin1String("ESRI Shapefile");
    const char *const rawTexts[] = {"ENCODING=", nullptr};
    const char *const *openOptions = nullptr;
    if (shapefile && isWindows1252(src->GetMetadataItem("SOURCE_ENCODING", "SHAPEFILE"))) {
        GDALDatasetUniquePtr raw(GDALDataset::Open(nativePath.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, rawTexts));
        if (raw && raw->GetLayerCount() > 0) {
            ds = std::move(raw);
            src = ds->GetLayer(0);
            openOptions = rawTexts;
        }
    }
    const bool utf8 = src->TestCapability(OLCStringsAsUTF8);
    OGRFeatureDefn *defn = src->GetLayerDefn();
    const int fieldCount = defn->GetFieldCount();
    std::vector<GisFieldType> types;
    for (int i = 0; i < fieldCount; ++i) {
        OGRFieldDefn *fd = defn->GetFieldDefn(i);
        GisField f;
        f.name = utf8 ? QString::fromUtf8(fd->GetNameRef()) : ansi::fromAnsi(fd->GetNameRef(), qsizetype(std::strlen(fd->GetNameRef())));
        f.type = fieldType(fd->GetType(), fd->GetSubType());
        f.width = fd->GetWidth();
        f.precision = fd->GetPrecision();
        // Keep every column, even one whose name repeats another's in a different case.
        layer.m_attributes.addField(f);
        types.push_back(f.type);
    }
    layer.m_defaultShapeType = shapeTypeOf(src->GetGeomType());

    if (const OGRSpatialReference *srs = src->GetSpatialRef()) {
        if (layer.epsg() == 0)
            layer.setEpsg(epsgCodeOf(srs));
        if (layer.epsg() == 0)
            layer.setWkt(wktOf(srs));
    }

    const GIntBig expected = src->GetFeatureCount(FALSE);
    if (expected > 0) {
        layer.m_attributes.reserve(std::uint32_t(expected));
        // A shapefile tells the number of points closely: 16 bytes each in its .shp, after a
        // record header of 52 bytes for lines and areas.
        std::size_t points = 0;
        if (shapefile) {
            const auto flat = wkbFlatten(src->GetGeomType());
            const qint64 size = QFileInfo(path).size() - 100;
            if (flat == wkbPoint)
                points = std::size_t(expected);
            else if (size > expected * 52)
                points = std::size_t((size - expected * 52) / 16);
        }
        layer.m_geometry.reserve(std::uint32_t(expected), std::uint32_t(expected), points);
    }
    // A shapefile's geometry (.shp) and attributes (.dbf) are read side by side, each from a
    // handle of its own; other formats in one pass. Texts taken as stored let the .dbf be read
    // straight from the mapped file, unless it holds what only OGR reads right.
    const QString dbf = shapefile && openOptions == rawTexts && !utf8 && fieldCount > 0 && expected > 0
                            ? GisDbfReader::dbfOf(path)
                            : QString();
    auto readMappedAttributes = [&] {
        return !dbf.isEmpty() && GisDbfReader::read(dbf, layer.m_attributes, types, std::uint32_t(expected));
    };
    std::vector<QByteArray> names;
    for (int i = 0; i < fieldCount; ++i)
        names.push_back(QByteArray(defn->GetFieldDefn(i)->GetNameRef()));
    std::vector<const char *> ignored;
    for (const QByteArray &n : names)
        ignored.push_back(n.constData());
    ignored.push_back(nullptr);
    const bool sideBySide = shapefile && fieldCount > 0 && expected > 5000 && QThread::idealThreadCount() > 1;
    Sink geometrySink{&layer.m_geometry, nullptr, &types, utf8, layer.m_defaultShapeType};
    Sink bothSink{&layer.m_geometry, &layer.m_attributes, &types, utf8, layer.m_defaultShapeType};
    // The geometry of a shapefile likewise, straight from the mapped .shp where it can.
    auto readGeometry = [&] {
        if (shapefile && GisShpReader::read(path, layer.m_geometry, layer.m_defaultShapeType, std::uint32_t(expected)))
            return;
        layer.m_geometry = GisGeometryStore();
        readAll(src, geometrySink);
    };
    if (sideBySide) {
        QString attributeFailure;
        bool attributesRead = false;
        auto readAttributesAside = [&] {
            if (readMappedAttributes()) {
                attributesRead = true;
                return;
            }
            GdalErrorCollector threadErrors;
            GDALDatasetUniquePtr ds2(GDALDataset::Open(nativePath.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, openOptions));
            OGRLayer *src2 = ds2 && ds2->GetLayerCount() > 0 ? ds2->GetLayer(0) : nullptr; // a shapefile's one layer
            if (!src2)
                return;
            const char *noGeometry[] = {"OGR_GEOMETRY", nullptr};
            src2->SetIgnoredFields(noGeometry);
            Sink attributeSink{nullptr, &layer.m_attributes, &types, utf8, layer.m_defaultShapeType};
            readAll(src2, attributeSink);
            attributesRead = true;
            attributeFailure = threadErrors.failures();
        };
        // This thread waits for the other half: it runs where it starts at once.
        QFuture<void> attributes = QtConcurrent::run(concurrency::immediatePool(), [&]() noexcept {
            try {
                readAttributesAside();
            } catch (...) {
                attributesRead = false; // read again below, on this thread
            }
        });
        const auto joinOnEveryPath = qScopeGuard([&attributes] { attributes.waitForFinished(); });
        src->SetIgnoredFields(ignored.data());
        readGeometry();
        attributes.waitForFinished();
        if (!attributesRead) { // the second handle could not be used: read them here
            GisAttributeTable fresh;
            for (const GisField &f : layer.m_attributes.fields())
                fresh.addField(f);
            layer.m_attributes = std::move(fresh);
            const char *noGeometry[] = {"OGR_GEOMETRY", nullptr};
            src->SetIgnoredFields(noGeometry);
            Sink attributeSink{nullptr, &layer.m_attributes, &types, utf8, layer.m_defaultShapeType};
            readAll(src, attributeSink);
        }
        if (!attributeFailure.isEmpty())
            layer.addWarning(QStringLiteral("%1: %2").arg(file, attributeFailure));
        // Both passes see the same records; should one stop early, the rows still line up.
        while (layer.m_attributes.rowCount() < layer.m_geometry.shapeCount())
            layer.m_attributes.appendRow();
        while (layer.m_geometry.shapeCount() < layer.m_attributes.rowCount())
            layer.m_geometry.addShape(layer.m_defaultShapeType);
    } else if (readMappedAttributes()) {
        src->SetIgnoredFields(ignored.data());
        readGeometry();
        while (layer.m_geometry.shapeCount() < layer.m_attributes.rowCount())
            layer.m_geometry.addShape(layer.m_defaultShapeType);
    } else {
        readAll(src, bothSink);
    }
    if (layer.m_defaultShapeType == GisShapeType::Unknown && layer.m_geometry.shapeCount() > 0)
        layer.m_defaultShapeType = layer.m_geometry.shape(0).type;
    const QString failure = errors.failures();
    if (!failure.isEmpty() && layer.m_geometry.shapeCount() == 0 && expected != 0)
        throw GisError(QStringLiteral("The file \"%1\" cannot be read: %2").arg(path, failure));
    if (!failure.isEmpty())
        layer.addWarning(QStringLiteral("%1: %2").arg(file, failure));
    layer.finishLoading();
}

} // namespace gis
