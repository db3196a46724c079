/*
 * Writes points, lines or polygons with their attributes into one shapefile through OGR. The
 * constructor creates the file, the layer and the fields; the public add methods turn Qt geometry
 * into OGR geometry and pass it to `add`, which takes ownership and writes one feature. A null
 * m_layer marks a writer that failed to open or is closed, and m_error keeps the last failure
 * until close() reports it.
 */
#include "ShapeWriter.h"

#include <QFileInfo>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

namespace sample {

ShapeWriter::ShapeWriter(const QString &path, ShapeKind kind, const std::vector<ShapeField> &fields)
    : m_fields(fields)
{
    GDALAllRegister();
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    if (!driver) {
        m_error = QStringLiteral("The shapefile driver of GDAL is missing");
        return;
    }
    // Sizes, bands and GDT_Unknown are empty because a vector dataset has no raster.
    m_dataset = driver->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!m_dataset) {
        m_error = QStringLiteral("Cannot create %1: %2").arg(path, QString::fromUtf8(CPLGetLastErrorMsg()));
        return;
    }
    OGRSpatialReference srs;
    srs.importFromEPSG(27700);
    const OGRwkbGeometryType type = kind == ShapeKind::Point ? wkbPoint : kind == ShapeKind::Line ? wkbLineString : wkbPolygon;
    char **options = CSLSetNameValue(nullptr, "ENCODING", "CP1252");
    m_layer = m_dataset->CreateLayer(QFileInfo(path).completeBaseName().toUtf8().constData(), &srs, type, options);
    CSLDestroy(options);
    if (!m_layer) {
        m_error = QStringLiteral("Cannot create the layer of %1").arg(path);
        return;
    }
    // The fields are created in the order of m_fields, so that a value's position in `add` is also
    // its OGR field index.
    for (const ShapeField &f : m_fields) {
        const OGRFieldType ogrType = f.type == QMetaType::Int ? OFTInteger : f.type == QMetaType::Double ? OFTReal : OFTString;
        OGRFieldDefn definition(f.name.toUtf8().constData(), ogrType);
        if (f.type == QMetaType::QString)
            definition.SetWidth(f.width > 0 ? f.width : 50);
        // Width 16 with 3 decimals leaves 12 characters before the point.
        if (f.type == QMetaType::Double) {
            definition.SetWidth(16);
            definition.SetPrecision(3);
        }
        if (m_layer->CreateField(&definition) != OGRERR_NONE) {
            m_error = QStringLiteral("Cannot add the field %1 to %2").arg(f.name, path);
            // Makes isOpen() false and `add` refuse shapes, while m_dataset stays set so that
            // close() still releases it.
            m_layer = nullptr;
            return;
        }
    }
}

ShapeWriter::~ShapeWriter()
{
    close();
}

bool ShapeWriter::add(void *geometryHandle, const std::vector<QVariant> &values)
{
    // Owns the geometry from here on: it is deleted when there is no layer, and otherwise handed
    // to the feature, whose destructor frees it.
    auto *geometry = static_cast<OGRGeometry *>(geometryHandle);
    if (!m_layer) {
        delete geometry;
        return false;
    }
    OGRFeature feature(m_layer->GetLayerDefn());
    feature.SetGeometryDirectly(geometry);
    for (std::size_t i = 0; i < values.size() && i < m_fields.size(); ++i) {
        const QVariant &v = values[i];
        // Skipping the value leaves the field unset, which differs from writing 0 or an empty
        // text.
        if (!v.isValid())
            continue;
        const int index = int(i);
        switch (m_fields[i].type) {
        case QMetaType::Int: feature.SetField(index, v.toInt()); break;
        case QMetaType::Double: feature.SetField(index, v.toDouble()); break;
        default: feature.SetField(index, v.toString().toUtf8().constData()); break;
        }
    }
    if (m_layer->CreateFeature(&feature) != OGRERR_NONE) {
        m_error = QString::fromUtf8(CPLGetLastErrorMsg());
        return false;
    }
    return true;
}

bool ShapeWriter::addPolygon(const QPolygonF &outline, const std::vector<QVariant> &values)
{
    // The points are taken as they come, so `outline` should already repeat its first point at the
    // end.
    auto *ring = new OGRLinearRing;
    ring->setNumPoints(int(outline.size()));
    for (int i = 0; i < outline.size(); ++i)
        ring->setPoint(i, outline[i].x(), outline[i].y());
    auto *polygon = new OGRPolygon;
    polygon->addRingDirectly(ring);
    return add(polygon, values);
}

bool ShapeWriter::addLine(const QPolygonF &line, const std::vector<QVariant> &values)
{
    auto *geometry = new OGRLineString;
    geometry->setNumPoints(int(line.size()));
    for (int i = 0; i < line.size(); ++i)
        geometry->setPoint(i, line[i].x(), line[i].y());
    return add(geometry, values);
}

bool ShapeWriter::addPoint(QPointF point, const std::vector<QVariant> &values)
{
    return add(new OGRPoint(point.x(), point.y()), values);
}

bool ShapeWriter::close()
{
    // Safe to call twice, as the destructor does after an explicit close(). The layer belongs to
    // the dataset and goes with it.
    if (m_dataset) {
        GDALClose(m_dataset);
        m_dataset = nullptr;
        m_layer = nullptr;
    }
    return m_error.isEmpty();
}

} // namespace sample
