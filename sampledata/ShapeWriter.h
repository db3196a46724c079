#pragma once

// Shapefiles for the sample datasets, written through OGR.

#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class GDALDataset;
class OGRLayer;

namespace sample {

enum class ShapeKind { Point, Line, Polygon };

struct ShapeField {
    QString name;      ///< at most 10 characters (dBASE)
    QMetaType::Type type = QMetaType::Int; ///< Int, Double or QString
    int width = 0;     ///< for texts
};

/// Writes one shapefile, feature by feature, in EPSG 27700.
class ShapeWriter {
public:
    ShapeWriter(const QString &path, ShapeKind kind, const std::vector<ShapeField> &fields);
    ~ShapeWriter();
    ShapeWriter(const ShapeWriter &) = delete;
    ShapeWriter &operator=(const ShapeWriter &) = delete;

    bool isOpen() const { return m_layer != nullptr; }
    QString error() const { return m_error; }

    /// Adds a shape; `values` in field order (an invalid QVariant leaves the field empty).
    bool addPolygon(const QPolygonF &outline, const std::vector<QVariant> &values);
    bool addLine(const QPolygonF &line, const std::vector<QVariant> &values);
    bool addPoint(QPointF point, const std::vector<QVariant> &values);

    /// Flushes and closes the file; false when anything failed.
    bool close();

private:
    bool add(void *geometry, const std::vector<QVariant> &values);

    GDALDataset *m_dataset = nullptr;
    OGRLayer *m_layer = nullptr;
    std::vector<ShapeField> m_fields;
    QString m_error;
};

} // namespace sample
