/*
 * Records text painted through QPainter instead of producing pixels. The device hands QPainter its
 * own engine, which follows the painter's transform, turns each run of text into a box in device
 * pixels and ignores other drawing. The device's readers return what the engine has gathered so
 * far.
 */
#include "support/TextRecorder.h"

#include <QPaintEngine>
#include <QTransform>

namespace testsupport {

// Claims all features so that QPainter passes its calls on as they are instead of emulating some
// of them.
class TextRecorder::Engine : public QPaintEngine {
public:
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    // Does not clear the list, so texts of several painters used in turn on one device add up.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override
    {
        // The transform is kept between calls because a text item arrives without one and the
        // state is only sent when it changes.
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        // The point is on the baseline, so the top is one ascent higher: baseline 100, ascent 12
        // and descent 3 give a box from 88 to 103. Under rotation, mapRect() returns the upright
        // box around the turned one.
        const QRectF local(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        texts.append({item.text(), m_transform.mapRect(local)});
    }
    // Nothing but text is kept.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawLines(const QLineF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawRects(const QRectF *, int) override {}
    void drawRects(const QRect *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawPoints(const QPointF *, int) override {}

    QList<DrawnText> texts;

private:
    QTransform m_transform;
};

TextRecorder::TextRecorder(QSize size, int dotsPerInch) : m_size(size), m_dpi(dotsPerInch), m_engine(std::make_unique<Engine>()) {}

// Defined here, where Engine is complete, because deleting through the unique_ptr needs the whole
// type.
TextRecorder::~TextRecorder() = default;

QPaintEngine *TextRecorder::paintEngine() const
{
    return m_engine.get();
}

const QList<DrawnText> &TextRecorder::texts() const
{
    return m_engine->texts;
}

QStringList TextRecorder::strings() const
{
    QStringList out;
    for (const DrawnText &t : m_engine->texts)
        out << t.text;
    return out;
}

int TextRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // Rounded down to whole millimetres: 800 pixels at 96 dots per inch are 211.67 mm and give
        // 211.
        return int(m_size.width() * 25.4 / m_dpi);
    case PdmHeightMM:
        return int(m_size.height() * 25.4 / m_dpi);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_dpi;
    case PdmNumColors:
        return 0x7fffffff;
    case PdmDepth:
        return 32;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // The ratio of 1 in Qt's fixed-point form, which is the scale itself.
        return int(QPaintDevice::devicePixelRatioFScale());
    default:
        return 0;
    }
}

} // namespace testsupport
