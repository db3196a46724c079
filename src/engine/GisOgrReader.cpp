#include "engine/GisOgrReader.h"

#include "engine/GisError.h"
#include "engine/GisGdal.h"
#include "engine/GisLayerVector.h"

#include <QFileInfo>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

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

/// Collects the parts of a geometry in shape form.
class PartCollector {
public:
    GisShapeType type = GisShapeType::Unknown;
    std::vector<std::vector<QPointF>> parts;

    void add(const OGRGeometry *g)
    {
        if (!g || g->IsEmpty())
            return;
        const OGRwkbGeometryType t = wkbFlatten(g->getGeometryType());
        switch (t) {
        case wkbPoint: {
            const auto *p = g->toPoint();
            merge(GisShapeType::Point);
            parts.push_back({QPointF(p->getX(), p->getY())});
            break;
        }
        case wkbLineString:
            merge(GisShapeType::Arc);
            parts.push_back(points(g->toLineString()));
            break;
        case wkbPolygon: {
            merge(GisShapeType::Polygon);
            const OGRPolygon *poly = g->toPolygon();
            for (int r = 0; r <= poly->getNumInteriorRings(); ++r) {
                const OGRLinearRing *ring = r == 0 ? poly->getExteriorRing() : poly->getInteriorRing(r - 1);
                if (!ring || ring->getNumPoints() == 0)
                    continue;
                std::vector<QPointF> pts = points(ring);
                // Outer rings clockwise, holes counter-clockwise, as shapefiles hold them.
                const bool clockwise = GisGeometryStore::signedArea(pts) < 0;
                if (clockwise != (r == 0))
                    std::reverse(pts.begin(), pts.end());
                parts.push_back(std::move(pts));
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
                std::unique_ptr<OGRGeometry> linear(g->getLinearGeometry());
                add(linear.get());
            }
            break;
        }
    }

private:
    void merge(GisShapeType t)
    {
        // A collection of different kinds keeps the kind that draws most: areas, then lines.
        if (type == GisShapeType::Unknown || int(t) > int(type))
            type = t;
    }
    static std::vector<QPointF> points(const OGRSimpleCurve *curve)
    {
        const int n = curve->getNumPoints();
        std::vector<QPointF> out(std::size_t(std::max(n, 0)));
        if (n > 0)
            curve->getPoints(&out[0], sizeof(QPointF), &out[0].ry(), sizeof(QPointF));
        return out;
    }
};

} // namespace

void GisOgrReader::read(GisLayerVector &layer, const QString &path)
{
    ensureGdal();
    GdalErrorCollector errors;
    const QString file = QFileInfo(path).fileName();
    if (!QFileInfo::exists(path))
        throw GisError(QStringLiteral("The file \"%1\" does not exist").arg(path));
    GDALDatasetUniquePtr ds(GDALDataset::Open(path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    if (!ds) {
        const QString why = errors.failures();
        throw GisError(QStringLiteral("The file \"%1\" cannot be read as a vector layer%2")
                           .arg(path, why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
    OGRLayer *src = ds->GetLayerCount() > 0 ? ds->GetLayer(0) : nullptr;
    if (!src)
        throw GisError(QStringLiteral("The file \"%1\" holds no vector layer").arg(path));

    const bool utf8 = src->TestCapability(OLCStringsAsUTF8);
    OGRFeatureDefn *defn = src->GetLayerDefn();
    const int fieldCount = defn->GetFieldCount();
    std::vector<GisFieldType> types;
    for (int i = 0; i < fieldCount; ++i) {
        OGRFieldDefn *fd = defn->GetFieldDefn(i);
        GisField f;
        f.name = QString::fromUtf8(fd->GetNameRef());
        f.type = fieldType(fd->GetType(), fd->GetSubType());
        f.width = fd->GetWidth();
        f.precision = fd->GetPrecision();
        // Keep every column, even one whose name repeats another's in a different case.
        layer.m_attributes.addField(f);
        types.push_back(f.type);
    }
    layer.m_defaultShapeType = shapeTypeOf(src->GetGeomType());

    if (const OGRSpatialReference *srs = src->GetSpatialRef()) {
        OGRSpatialReference copy(*srs);
        const char *code = nullptr;
        if (copy.AutoIdentifyEPSG() == OGRERR_NONE || copy.GetAuthorityCode(nullptr))
            code = copy.GetAuthorityCode(nullptr);
        if (code && layer.epsg() == 0)
            layer.setEpsg(QByteArray(code).toInt());
        if (layer.epsg() == 0) {
            char *wkt = nullptr;
            if (copy.exportToWkt(&wkt) == OGRERR_NONE && wkt)
                layer.setWkt(QString::fromUtf8(wkt));
            CPLFree(wkt);
        }
    }

    const GIntBig expected = src->GetFeatureCount(FALSE);
    if (expected > 0) {
        layer.m_attributes.reserve(std::uint32_t(expected));
        layer.m_geometry.reserve(std::uint32_t(expected), std::uint32_t(expected), 0);
    }
    src->ResetReading();
    PartCollector parts;
    for (;;) {
        OGRFeatureUniquePtr feature(src->GetNextFeature());
        if (!feature)
            break;
        parts.type = GisShapeType::Unknown;
        parts.parts.clear();
        parts.add(feature->GetGeometryRef());
        GisShapeType type = parts.type;
        if (type == GisShapeType::Unknown)
            type = layer.m_defaultShapeType;
        const std::uint32_t row = layer.m_geometry.addShape(type);
        layer.m_attributes.appendRow();
        for (const auto &p : parts.parts)
            layer.m_geometry.appendPartToLast(p.data(), std::uint32_t(p.size()));
        for (int i = 0; i < fieldCount; ++i) {
            if (!feature->IsFieldSetAndNotNull(i))
                continue;
            switch (types[std::size_t(i)]) {
            case GisFieldType::Integer:
            case GisFieldType::Integer64:
                layer.m_attributes.setNumber(row, i, double(feature->GetFieldAsInteger64(i)));
                break;
            case GisFieldType::Real:
                layer.m_attributes.setNumber(row, i, feature->GetFieldAsDouble(i));
                break;
            default:
                layer.m_attributes.setRawText(row, i, feature->GetFieldAsString(i), utf8);
                break;
            }
        }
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
