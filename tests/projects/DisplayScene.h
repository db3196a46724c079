#pragma once

// A small map of the thematic display's layers on a session, with ways to draw it and read
// what it draws: shared by the display controller's tests and the tests of its labels.

#include "projects/DatasetSession.h"
#include "projects/uCurrentField.h"
#include "projects/uDisplayController.h"

#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "engine/GisRenderer.h"
#include "support/TextRecorder.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace displaytest {

using namespace gis;

inline constexpr GisColor kGrey = 0xC0C0C0;
const QColor kBackground(0, 0, 128);

/// A 100 x 100 map unit square with its lower left corner at (x, y).
inline std::uint32_t addSquare(GisLayerVector &layer, double x, double y)
{
    const std::uint32_t s = layer.createShape(GisShapeType::Polygon);
    for (const QPointF &p : {QPointF(x, y), QPointF(x, y + 100), QPointF(x + 100, y + 100), QPointF(x + 100, y), QPointF(x, y)})
        layer.addPoint(s, p);
    return s;
}

inline std::uint32_t addPoint(GisLayerVector &layer, double x, double y)
{
    const std::uint32_t s = layer.createShape(GisShapeType::Point);
    layer.addPoint(s, QPointF(x, y));
    return s;
}

/// A session whose map holds, bottom to top: the base mapping (three squares along y = 200),
/// "Detailed Entities" (one square "Road" at x 600), "Features" (squares "Field", "Yard",
/// "Pond" at x 0, 200, 400) and finds points inside them.
struct DisplayScene : ::testing::Test {
    DatasetSession session;
    TCurrentFields &fields = session.layerFields();
    TDisplayController *controller = &session.display();
    GisLayerVector *baseMapping = nullptr;
    GisLayerVector *entities = nullptr;
    GisLayerVector *features = nullptr;
    GisLayerVector *finds = nullptr;

    GisLayerVector *add(const QString &name, const QStringList &fieldNames)
    {
        auto layer = std::make_unique<GisLayerVector>(QString(), name);
        layer->setUseConfig(false);
        for (const QString &field : fieldNames)
            layer->addField({field, GisFieldType::String, 20, 0});
        GisSection &base = layer->sections().defaultSection();
        base.area.color = kGrey;
        base.area.outlineWidth = 0;
        base.label.field = fieldNames.first();
        return static_cast<GisLayerVector *>(session.map().add(std::move(layer)));
    }

    void SetUp() override
    {
        baseMapping = add("Archaeological base mapping", {"Context_ID", "START_DATE", "Phase"});
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t s = addSquare(*baseMapping, i * 200, 200);
            baseMapping->setAttribute(s, "Context_ID", QString::number(i));
            baseMapping->setAttribute(s, "START_DATE", QStringList{"Field", "Yard", "Pond"}[i]);
            baseMapping->setAttribute(s, "Phase", QStringList{"Roman", "", "Saxon"}[i]);
        }
        entities = add("Detailed Entities", {"LANDSCAPE"});
        entities->setAttribute(addSquare(*entities, 600, 0), "LANDSCAPE", "Road");
        features = add("Features", {"LANDSCAPE"});
        const QStringList landscapes{"Field", "Yard", "Pond"};
        for (int i = 0; i < 3; ++i)
            features->setAttribute(addSquare(*features, i * 200, 0), "LANDSCAPE", landscapes[i]);
        finds = add("allfinds.shp", {"LANDSCAPE", "Material"});
        const struct {
            double x;
            const char *landscape, *material;
        } points[] = {{10, "Field", "Flint"}, {20, "Field", ""}, {210, "Yard", "Bone"}, {410, "Pond", "Iron"}};
        for (const auto &p : points) {
            const std::uint32_t s = addPoint(*finds, p.x, 10);
            finds->setAttribute(s, "LANDSCAPE", p.landscape);
            finds->setAttribute(s, "Material", p.material);
        }
        session.rememberMapLayers();
        controller->SetCategoryField("LANDSCAPE");
        controller->InstallHooks();
    }

    /// Draws 0..700 x 0..300 map units into a 700 x 300 image (one pixel per map unit).
    QImage draw(bool labels = false)
    {
        QImage image(QSize(700, 300), QImage::Format_ARGB32);
        image.fill(kBackground);
        QPainter painter(&image);
        GisRenderRequest request;
        request.extent = {0, 0, 700, 300};
        request.size = image.size();
        request.hooks = &session.map().hooks();
        request.labels = labels;
        GisRenderer::draw(painter, session.map(), request);
        return image;
    }

    /// The label texts the map draws over the same part of it, sorted.
    QStringList labelsDrawn()
    {
        testsupport::TextRecorder device(QSize(700, 300));
        QPainter painter(&device);
        GisRenderRequest request;
        request.extent = {0, 0, 700, 300};
        request.size = QSize(700, 300);
        request.hooks = &session.map().hooks();
        request.labels = true;
        GisRenderer::draw(painter, session.map(), request);
        painter.end();
        QStringList texts = device.strings();
        texts.sort();
        return texts;
    }

    /// The colour in the middle of the feature square at x, away from the finds.
    static QColor featureAt(const QImage &image, int x) { return image.pixelColor(x + 70, 300 - 70); }

    QStringList captions(const GisLayer &layer) const
    {
        QStringList out;
        for (const GisSection &section : layer.sections())
            out << section.legend;
        return out;
    }
    QStringList queries(const GisLayer &layer) const
    {
        QStringList out;
        for (const GisSection &section : layer.sections())
            out << section.query;
        return out;
    }
};

} // namespace displaytest
