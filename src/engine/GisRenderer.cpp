/*
 * Draws the layers of a map onto a QPainter in layer order and reports errors, cancellation and
 * the boxes of the labels it placed. The draw first finds the shapes in view and their sections
 * for the vector layers on several threads, then goes through the layers one by one: vector shapes
 * are painted with their section's look, rasters are read through GDAL as an image, and a partly
 * transparent layer goes through an image of its own. Labels are only queued while shapes are
 * painted; they are placed and drawn after the last layer, so no shape covers them. Cancellation
 * is polled between steps, and a layer that throws is reported without stopping the others.
 */
#include "engine/GisRenderer.h"

#include "common/ThreadPools.h"
#include "engine/GisError.h"
#include "engine/GisImagePool.h"
#include "engine/GisLabelAllocator.h"
#include "engine/GisLayerPixel.h"
#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "engine/GisSymbols.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

#include <cmath>
#include <optional>

namespace gis {
namespace {

/// Map coordinates to device pixels for one draw.
struct View {
    // Map coordinates of the view's top left corner, then pixels per map unit along each axis.
    double left = 0;
    double top = 0;
    double sx = 1;
    double sy = 1;
    // Map y grows upwards and pixel y downwards, so y is measured from the top edge. With left
    // 100, top 200 and both factors 2, the map point (110, 190) lands on pixel (20, 20).
    QPointF toPixel(QPointF p) const { return {(p.x() - left) * sx, (top - p.y()) * sy}; }
};

// A label waiting for its place. It holds its own copy of the text and settings, since the look it
// came from may be a temporary one that the next shape overwrites; the layer is only pointed to
// and must outlive the queue.
struct PendingLabel {
    QString text;
    GisParamsLabel label;
    QPointF anchor;       ///< where the label hangs (device pixels)
    double gap = 0;       ///< distance kept from the anchor (the marker's half size)
    bool centredInShape = false;
    QLineF along;         ///< for labels that follow a line
    const GisLayerVector *layer = nullptr;
};

// The pens and brushes of one section, with widths already turned into pixels, so that they are
// built once per section and not once per shape.
struct SectionStyle {
    QBrush fill;
    QPen outline;
    QPen line;
    QPen lineOutline;
};

// Builds the drawing tools of a section for a given resolution. The line's outline is a wider pen
// meant to be drawn beneath the line: a line of 3 pixels with an outline of 1 gets a pen of 3 + 2
// * 1 = 5, which leaves one pixel showing on each side.
SectionStyle styleOf(const GisSection &s, double ppi)
{
    SectionStyle style;
    style.fill = symbols::brush(s.area.color, s.area.pattern);
    style.outline = symbols::pen(s.area.outlineColor, forms::sizeToPixels(s.area.outlineWidth, ppi), s.area.outlineStyle);
    const int lineWidth = forms::sizeToPixels(s.line.width, ppi);
    style.line = symbols::pen(s.line.color, lineWidth, s.line.style);
    const int outlineWidth = forms::sizeToPixels(s.line.outlineWidth, ppi);
    // Without a line width or an outline width there is no border to show, and NoPen tells
    // drawShape to skip the extra stroke.
    if (outlineWidth > 0 && lineWidth > 0)
        style.lineOutline = symbols::pen(s.line.outlineColor, lineWidth + 2 * outlineWidth, s.line.outlineStyle);
    else
        style.lineOutline = Qt::NoPen;
    return style;
}

/// A part's points in pixels, dropping points less than half a pixel from the last kept one.
void toPixels(const View &view, std::span<const QPointF> points, QPolygonF &out)
{
    out.clear();
    out.reserve(qsizetype(points.size()));
    // A start far outside any view, so that the first point passes the distance test and is kept.
    QPointF last(1e300, 1e300);
    for (const QPointF &p : points) {
        const QPointF px = view.toPixel(p);
        // The distance is the sum of both axis steps, cheaper than a square root: a step of 0.3 by
        // 0.3 counts as 0.6 and is kept, one of 0.2 by 0.2 counts as 0.4 and is dropped.
        if (std::abs(px.x() - last.x()) + std::abs(px.y() - last.y()) >= 0.5) {
            out.append(px);
            last = px;
        }
    }
    // A part that shrinks to a single point gets its last point added, so that a tiny line still
    // has two ends to draw between. An empty part stays empty.
    if (!points.empty() && out.size() < 2)
        out.append(view.toPixel(points.back()));
}

/// Runs `work` to its end (it may hold the layer's data), then tells whether the draw may go on.
bool runThenAskToGoOn(const GisRenderRequest &request, const std::function<void()> &work)
{
    work();
    // The work itself is not interrupted; the question comes only after it. A request without a
    // cancel function goes on.
    return !(request.cancelled && request.cancelled());
}

// Paints the shapes of one vector layer and queues their labels. It keeps references to the
// painter, view and request, which must outlive it, and it reuses a point buffer and marker
// sprites between shapes, so two threads must not share one object.
class LayerPainter {
public:
    LayerPainter(QPainter &painter, const View &view, const GisRenderRequest &request, double zoom, double scale)
        : m_painter(painter), m_view(view), m_request(request), m_zoom(zoom), m_scale(scale)
    {
    }

    /// Draws the shapes [first, last) of `layer`, in that order.
    bool drawShapes(const GisLayerVector &layer, const GisPaintHooks *hooks, const std::uint32_t *first,
                    const std::uint32_t *last, std::vector<PendingLabel> &labels)
    {
        const std::vector<std::int16_t> &drawn = layer.drawSections();
        const GisSectionList &sections = layer.sections();
        // Scale range and style depend only on the section, so both are worked out once here and
        // looked up by section index in the loop.
        std::vector<char> inRange(std::size_t(sections.count()));
        std::vector<SectionStyle> styles(std::size_t(sections.count()));
        for (int i = 0; i < sections.count(); ++i) {
            inRange[std::size_t(i)] = sections[i].inRange(m_zoom, m_scale);
            styles[std::size_t(i)] = styleOf(sections[i], m_request.pixelsPerInch);
        }
        GisSection custom;
        for (const std::uint32_t *it = first; it != last; ++it) {
            // Asked at the 16th shape, the 32nd and so on, which keeps the cost of asking low.
            // False from this method means stopped, and what was painted until then stays on the
            // painter.
            if (((it - first) & 15) == 15 && m_cancelCheck && m_cancelCheck())
                return false;
            const std::uint32_t shape = *it;
            // A shape beyond the end of the table counts as having no section and is skipped, just
            // like one with a negative entry.
            const int section = shape < drawn.size() ? drawn[shape] : -1;
            if (section < 0 || !inRange[std::size_t(section)])
                continue;
            const GisSection *look = &sections[section];
            const SectionStyle *style = &styles[std::size_t(section)];
            SectionStyle customStyle;
            const GisSection *own = layer.ownSection(shape);
            const GisShapeOverride over = layer.shapeOverride(shape);
            const bool hooked = hooks && hooks->shape;
            // Only a shape that differs from its section pays for a copy and a new style. The
            // layers of change build on each other: the shape's own section or else the shared
            // one, then the single overrides, then the hook, which has the last word.
            if (own || over.flags || hooked) {
                custom = own ? *own : *look;
                if (over.flags & GisShapeOverride::AreaColor)
                    custom.area.color = over.areaColor;
                if (over.flags & GisShapeOverride::OutlineColor)
                    custom.area.outlineColor = over.outlineColor;
                if (over.flags & GisShapeOverride::Pattern)
                    custom.area.pattern = over.pattern;
                if (hooked) {
                    // The section is moved into the hook's argument and moved back afterwards.
                    // When the hook declines the shape, `custom` is left moved from, which does no
                    // harm because it is assigned anew before its next use.
                    GisShapePaint paint{layer, shape, std::move(custom)};
                    paint.viewWidth = m_request.extent.width();
                    hooks->shape(paint);
                    if (!paint.draw)
                        continue;
                    custom = std::move(paint.section);
                }
                look = &custom;
                customStyle = styleOf(custom, m_request.pixelsPerInch);
                style = &customStyle;
            }
            // drawShape compares the address of the look with this pointer to tell a plain section
            // from a customised one, so both fields must be set before the call.
            m_currentSection = &sections[section];
            m_currentSectionIndex = section;
            drawShape(layer, shape, *look, *style);
            // With a label hook present, shapes whose labels are hidden are queued too, because
            // the hook may turn the label on.
            if (m_request.labels && (look->label.visible || (hooks && hooks->label)))
                queueLabel(layer, shape, *look, hooks, labels);
        }
        return true;
    }

private:
    void drawShape(const GisLayerVector &layer, std::uint32_t shape, const GisSection &look, const SectionStyle &style)
    {
        const GisGeometryStore &geometry = layer.geometry();
        const GisGeometryStore::Shape &s = geometry.shape(shape);
        switch (s.type) {
        case GisShapeType::Polygon: {
            // `a` is the lower left corner of the extent and `b` the upper right one. As y is
            // flipped, the top of the box in pixels is b.y, which is why the single pixel is
            // placed at a.x and b.y.
            const QPointF a = m_view.toPixel({s.extent.XMin, s.extent.YMin});
            const QPointF b = m_view.toPixel({s.extent.XMax, s.extent.YMax});
            if (std::abs(b.x() - a.x()) < 1.5 && std::abs(b.y() - a.y()) < 1.5) {
                // Smaller than a pixel: one pixel in the colour that shows.
                const QColor colour = style.outline.style() != Qt::NoPen ? style.outline.color()
                                                                         : style.fill.color();
                // A polygon with neither an outline nor a fill leaves no pixel behind.
                if (style.outline.style() != Qt::NoPen || style.fill.style() != Qt::NoBrush)
                    m_painter.fillRect(QRectF(std::floor(a.x()), std::floor(b.y()), 1, 1), colour);
                return;
            }
            m_painter.setBrush(style.fill);
            m_painter.setPen(style.outline);
            if (s.partCount == 1) {
                toPixels(m_view, geometry.part(shape, 0), m_polygon);
                m_painter.drawPolygon(m_polygon, Qt::OddEvenFill);
            } else {
                // The parts go into one path, so that the odd-even rule sees them together and an
                // inner ring becomes a hole. Drawn one by one, each ring would be filled.
                QPainterPath path;
                path.setFillRule(Qt::OddEvenFill);
                for (std::uint32_t k = 0; k < s.partCount; ++k) {
                    toPixels(m_view, geometry.part(shape, k), m_polygon);
                    path.addPolygon(m_polygon);
                    path.closeSubpath();
                }
                m_painter.drawPath(path);
            }
            return;
        }
        case GisShapeType::Arc:
            m_painter.setBrush(Qt::NoBrush);
            for (std::uint32_t k = 0; k < s.partCount; ++k) {
                toPixels(m_view, geometry.part(shape, k), m_polygon);
                // The wider outline goes first and the line over it, so that only the edges of the
                // outline remain visible.
                if (style.lineOutline.style() != Qt::NoPen) {
                    m_painter.setPen(style.lineOutline);
                    m_painter.drawPolyline(m_polygon);
                }
                m_painter.setPen(style.line);
                m_painter.drawPolyline(m_polygon);
            }
            return;
        case GisShapeType::Point:
        case GisShapeType::MultiPoint: {
            // An unchanged section uses the sprite slot of its index. A customised look passes -1
            // and shares one slot, so it cannot push out the section's sprite.
            const Sprite &sprite = spriteFor(look.marker, &look == m_currentSection ? m_currentSectionIndex : -1);
            if (sprite.image.isNull())
                return;
            for (const QPointF &p : geometry.points(shape)) {
                // The offset is the middle of the sprite, so the marker is centred on the point.
                const QPointF at = m_view.toPixel(p);
                m_painter.drawImage(QPointF(at.x() - sprite.offset.x(), at.y() - sprite.offset.y()), sprite.image);
            }
            return;
        }
        case GisShapeType::Unknown:
            return;
        }
    }

    // Works out the text and anchor of a shape's label and appends it to the queue; nothing is
    // drawn here. The order of the queue matters, as drawLabels gives places to the first ones
    // first.
    void queueLabel(const GisLayerVector &layer, std::uint32_t shape, const GisSection &look, const GisPaintHooks *hooks,
                    std::vector<PendingLabel> &labels)
    {
        // A fixed value wins over a field; the attribute is read only when the value is empty and
        // a field is named.
        const auto textOf = [&layer, shape](const GisParamsLabel &label) {
            return label.value.isEmpty() && !label.field.isEmpty() ? layer.attributeText(shape, label.field) : label.value;
        };
        QString text = textOf(look.label);
        GisParamsLabel label = look.label;
        if (hooks && hooks->label) {
            // The hook sees every shape, also of a section whose labels are hidden: it may give
            // the shape the label settings of another section, and with them its text.
            GisLabelPaint paint{layer, shape, text, label};
            hooks->label(paint);
            if (!paint.draw)
                return;
            label = paint.label;
            const bool ownText = paint.text != text;
            // A text the hook changed is taken as it is. If the hook left the text alone but
            // switched the label to another field or value, the text is read again from the new
            // settings; otherwise the old text would appear under the new look.
            text = ownText || (label.field == look.label.field && label.value == look.label.value) ? paint.text : textOf(label);
        }
        // Visibility is tested after the hook has run, because the hook may have changed it.
        if (!label.visible)
            return;
        if (text.isEmpty())
            return;
        PendingLabel pending;
        pending.text = text;
        pending.label = label;
        pending.layer = &layer;
        const GisGeometryStore &geometry = layer.geometry();
        const GisGeometryStore::Shape &s = geometry.shape(shape);
        if (s.type == GisShapeType::Point || s.type == GisShapeType::MultiPoint) {
            pending.anchor = m_view.toPixel(geometry.points(shape).front());
            // Half the marker plus one pixel, so that a label beside the point clears the symbol:
            // a marker of 8 pixels gives a gap of 5.
            pending.gap = forms::sizeToPixels(look.marker.size, m_request.pixelsPerInch) / 2.0 + 1;
        } else if (s.type == GisShapeType::Arc) {
            // The label hangs on the middle segment of the first part: with 5 points mid is 2, so
            // the segment runs from point 1 to point 2. With a single point both ends are the
            // same, `along` becomes a null line and the label is not turned.
            const std::span<const QPointF> pts = geometry.part(shape, 0);
            const std::size_t mid = pts.size() / 2;
            const QPointF a = m_view.toPixel(pts[mid > 0 ? mid - 1 : 0]);
            const QPointF b = m_view.toPixel(pts[std::min(mid, pts.size() - 1)]);
            pending.anchor = (a + b) / 2;
            pending.along = QLineF(a, b);
        } else {
            // The centre of the bounding box, which for a bent or hollow polygon can lie outside
            // its area.
            pending.anchor = m_view.toPixel(s.extent.center());
            pending.centredInShape = true;
        }
        labels.push_back(std::move(pending));
    }

    /// A marker drawn once and then stamped at every point that uses it.
    struct Sprite {
        QImage image;
        QPointF offset;
        // The marker the image was made from; a slot is reused only while this equals the marker
        // asked for.
        GisParamsMarker marker;
    };

    /// The sprite of a marker: per section when `section` is given, else for the last look.
    const Sprite &spriteFor(const GisParamsMarker &marker, int section)
    {
        // The reference returned points into the vector or the shared slot. A later call may
        // resize the vector or redraw the slot, so it must be used before the next call.
        Sprite *slot = &m_customSprite;
        if (section >= 0) {
            if (std::size_t(section) >= m_sectionSprites.size())
                m_sectionSprites.resize(std::size_t(section) + 1);
            slot = &m_sectionSprites[std::size_t(section)];
        }
        if (!slot->image.isNull() && slot->marker == marker)
            return *slot;
        const int size = forms::sizeToPixels(marker.size, m_request.pixelsPerInch);
        const int outline = forms::sizeToPixels(marker.outlineWidth, m_request.pixelsPerInch);
        slot->marker = marker;
        // A marker without size clears the slot, so that an older image is not stamped in its
        // place; the caller takes the null image as nothing to draw.
        if (size <= 0) {
            slot->image = QImage();
            return *slot;
        }
        // Room for the outline on both sides and two spare pixels per side for soft edges: size 8
        // with outline 1 gives a side of 14 and a centre at 7.
        const int side = size + 2 * outline + 4;
        const qreal dpr = m_painter.device() ? m_painter.device()->devicePixelRatioF() : 1.0;
        // The image holds real device pixels while its coordinates stay logical: a side of 14 at a
        // ratio of 2 makes 28 pixels, still drawn as 14 wide.
        slot->image = QImage(QSize(side, side) * dpr, QImage::Format_ARGB32_Premultiplied);
        slot->image.setDevicePixelRatio(dpr);
        slot->image.fill(Qt::transparent);
        slot->offset = QPointF(side / 2.0, side / 2.0);
        QPainter painter(&slot->image);
        painter.setRenderHint(QPainter::Antialiasing);
        symbols::drawMarker(painter, marker, slot->offset, m_request.pixelsPerInch);
        return *slot;
    }

    QPainter &m_painter;
    const View &m_view;
    const GisRenderRequest &m_request;
    double m_zoom;
    double m_scale;
    // A buffer kept between parts and shapes, so that its memory need not be allocated for each of
    // them.
    QPolygonF m_polygon;
    std::vector<Sprite> m_sectionSprites;
    Sprite m_customSprite;

public:
    const GisSection *m_currentSection = nullptr;
    int m_currentSectionIndex = -1;
    /// Asked now and then while shapes are drawn; true stops.
    std::function<bool()> m_cancelCheck;
};

/// Shapes in view from which a layer is drawn on both cores.
constexpr std::size_t kParallelShapes = 20000;

/// Draws a large layer in two halves at once, each into an image of its own, and lays the
/// second over the first: the same order as drawing them one after the other. Only for
/// painters on images (a printer keeps its shapes as vectors). The layer's paint hooks run on
/// both threads; they read the shape and the layer and write only into the drawing.
bool drawVectorInParallel(QPainter &painter, const GisLayerVector &layer, const GisPaintHooks *hooks, const View &view,
                          const GisRenderRequest &request, double zoom, double scale, std::vector<std::uint32_t> &shapes,
                          std::vector<PendingLabel> &labels)
{
    layer.drawSections(); // computed once, before the halves read it
    // With an odd count the second half takes the extra shape: 7 shapes split into 3 and 4.
    const std::size_t half = shapes.size() / 2;
    std::atomic<bool> stop{false};
    std::vector<PendingLabel> secondLabels;
    GisPooledImage pooled(request.size, Qt::transparent);
    QImage &second = pooled.image;
    bool secondDone = true;
    // Both threads call this, so the request's cancel function must bear calls from two threads at
    // once. Once either has seen a cancellation, the flag answers for both.
    const auto stopped = [&]() {
        if (!stop && request.cancelled && request.cancelled())
            stop = true;
        return stop.load();
    };
    // The drawing thread waits for the other half: it runs on a pool where it starts at once.
    QFuture<void> other = QtConcurrent::run(concurrency::immediatePool(), [&]() {
        const concurrency::BackgroundPriority lowered;
        // This painter lives only inside the task, so it has ended before the image is laid over
        // the first half.
        QPainter p(&second);
        p.setRenderHints(painter.renderHints());
        LayerPainter drawer(p, view, request, zoom, scale);
        drawer.m_cancelCheck = stopped;
        secondDone = drawer.drawShapes(layer, hooks, shapes.data() + half, shapes.data() + shapes.size(), secondLabels);
    });
    LayerPainter drawer(painter, view, request, zoom, scale);
    drawer.m_cancelCheck = stopped;
    const bool firstDone = drawer.drawShapes(layer, hooks, shapes.data(), shapes.data() + half, labels);
    if (!firstDone)
        stop = true;
    // The task refers to local variables of this function, so a stopped draw has to wait for it
    // here too. `secondDone` and `secondLabels` may be read only after this.
    other.waitForFinished();
    if (!firstDone || !secondDone || stop)
        return false;
    painter.drawImage(QPoint(0, 0), second);
    // Appended after the first half's labels, which keeps the shape order and with it the labels'
    // priority for a place.
    labels.insert(labels.end(), std::make_move_iterator(secondLabels.begin()), std::make_move_iterator(secondLabels.end()));
    return true;
}

/// The image of a raster for the visible part of the map, read at the resolution needed, and
/// where it goes (device pixels); a null image when nothing of it shows.
QImage readRaster(const GisLayerPixel &layer, const View &view, const GisRenderRequest &request, QRectF &target)
{
    // Held until the function returns, so it covers the dataset calls below.
    const auto reading = layer.lockForReading();
    GDALDataset *ds = layer.dataset();
    if (!ds || layer.bandCount() < 1)
        return {};
    const double *gt = layer.geoTransform();
    // Either pixel size is a divisor in the conversions below, so zero has to be ruled out first.
    if (gt[1] == 0 || gt[5] == 0)
        return {};
    const GisExtent full = layer.extent();
    const GisExtent &e = request.extent;
    const GisExtent shown{std::max(full.XMin, e.XMin), std::max(full.YMin, e.YMin), std::min(full.XMax, e.XMax),
                          std::min(full.YMax, e.YMax)};
    if (shown.isEmpty())
        return {};
    // The pixel window of the raster covering what is shown.
    const auto column = [&](double x) { return (x - gt[0]) / gt[1]; };
    const auto row = [&](double y) { return (y - gt[3]) / gt[5]; };
    // Rows usually run southwards (gt[5] is negative), so the larger y gives the smaller row, and
    // min and max sort them out. With gt[3] = 1000 and gt[5] = -10, y from 900 to 955 gives rows
    // 10 and 4.5, so the window is rows 4 to 10.
    int c0 = int(std::floor(std::min(column(shown.XMin), column(shown.XMax))));
    int c1 = int(std::ceil(std::max(column(shown.XMin), column(shown.XMax))));
    int r0 = int(std::floor(std::min(row(shown.YMin), row(shown.YMax))));
    int r1 = int(std::ceil(std::max(row(shown.YMin), row(shown.YMax))));
    c0 = std::clamp(c0, 0, layer.pixelWidth());
    c1 = std::clamp(c1, 0, layer.pixelWidth());
    r0 = std::clamp(r0, 0, layer.pixelHeight());
    r1 = std::clamp(r1, 0, layer.pixelHeight());
    if (c1 <= c0 || r1 <= r0)
        return {};
    // The target is computed from the whole raster pixels of the window and not from the visible
    // extent, so the image may reach a little past the view but its pixels stay in their true
    // place.
    const QPointF topLeft = view.toPixel({gt[0] + c0 * gt[1], gt[3] + r0 * gt[5]});
    const QPointF bottomRight = view.toPixel({gt[0] + c1 * gt[1], gt[3] + r1 * gt[5]});
    target = QRectF(topLeft, bottomRight).normalized();
    // Never more pixels than the raster has: zoomed in far, the target spans more pixels than
    // an int holds.
    const int width = int(std::clamp(std::ceil(target.width()), 1.0, double(c1 - c0)));
    // A window of 4000 rows shown on 800 pixels is read as 800 rows, with GDAL reducing it; one of
    // 10 rows on the same 800 is read as 10 and enlarged when drawn.
    const int height = int(std::clamp(std::ceil(target.height()), 1.0, double(r1 - r0)));

    GDALRasterIOExtraArg extra;
    INIT_RASTERIO_EXTRA_ARG(extra);
    extra.eResampleAlg = (width < c1 - c0) ? GRIORA_Bilinear : GRIORA_NearestNeighbour;

    QImage image(width, height, QImage::Format_ARGB32);
    // Pixels that are skipped below, such as those without data, stay transparent.
    image.fill(Qt::transparent);
    const int bands = layer.bandCount();
    if (bands >= 3) {
        std::vector<std::uint8_t> channel(std::size_t(width) * std::size_t(height));
        const int count = bands >= 4 ? 4 : 3;
        for (int b = 0; b < count; ++b) {
            GDALRasterBand *band = ds->GetRasterBand(b + 1);
            // A fourth band counts only when it is marked as alpha; otherwise it is ignored and
            // the image stays opaque.
            if (b == 3 && band->GetColorInterpretation() != GCI_AlphaBand)
                break;
            if (band->RasterIO(GF_Read, c0, r0, c1 - c0, r1 - r0, channel.data(), width, height, GDT_Byte, 0, 0, &extra) != CE_None)
                return {};
            for (int y = 0; y < height; ++y) {
                auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
                for (int x = 0; x < width; ++x) {
                    const int v = channel[std::size_t(y) * std::size_t(width) + std::size_t(x)];
                    QRgb &px = line[x];
                    // Each pass replaces one channel and keeps the rest: values 10, 20 and 30
                    // build (10, 0, 0), (10, 20, 0), (10, 20, 30). The colour passes set alpha to
                    // 255, so the alpha band has to come last.
                    const int r = b == 0 ? v : qRed(px);
                    const int g = b == 1 ? v : qGreen(px);
                    const int bl = b == 2 ? v : qBlue(px);
                    const int a = b == 3 ? v : 255;
                    px = qRgba(r, g, bl, a);
                }
            }
        }
    } else {
        GDALRasterBand *band = ds->GetRasterBand(1);
        std::vector<float> values(std::size_t(width) * std::size_t(height));
        if (band->RasterIO(GF_Read, c0, r0, c1 - c0, r1 - r0, values.data(), width, height, GDT_Float32, 0, 0, &extra) != CE_None)
            return {};
        int hasNoData = 0;
        const double noData = band->GetNoDataValue(&hasNoData);
        const GDALColorTable *table = band->GetColorTable();
        double range[2] = {0, 255};
        // The range is taken over the band and not over the window being read, so a grid keeps its
        // colours while the map is moved. TRUE lets GDAL estimate it; if that fails, 0 to 255 is
        // used.
        if (!table && band->ComputeRasterMinMax(TRUE, range) != CE_None)
            range[0] = 0, range[1] = 255;
        // A flat grid has no range; a span of 1 avoids dividing by zero and gives it the lowest
        // colour.
        const double span = range[1] > range[0] ? range[1] - range[0] : 1;
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const float v = values[std::size_t(y) * std::size_t(width) + std::size_t(x)];
                // The values were read as float, so the marker is narrowed the same way; a number
                // such as 0.1 would not be equal between float and double.
                if ((hasNoData && v == float(noData)) || std::isnan(v))
                    continue;
                if (table) {
                    // An index outside the palette gives no entry, and its pixel stays
                    // transparent.
                    const GDALColorEntry *entry = table->GetColorEntry(int(v));
                    if (entry)
                        line[x] = qRgba(entry->c1, entry->c2, entry->c3, entry->c4);
                    continue;
                }
                // Grids: low ground blue-green, high ground brown.
                const double t = std::clamp((v - range[0]) / span, 0.0, 1.0);
                // With a range of 0 to 200, the value 50 gives t = 0.25 and the colour (107, 172,
                // 130).
                const int r = int(70 + 150 * t);
                const int g = int(130 + 60 * std::sin(t * 3.14159));
                const int b = int(160 - 120 * t);
                line[x] = qRgb(r, g, b);
            }
        }
    }
    return image;
}

/// Draws a raster layer; its pixels are read aside. False when the draw was stopped meanwhile.
bool drawRaster(QPainter &painter, const GisLayerPixel &layer, const View &view, const GisRenderRequest &request)
{
    QImage image;
    QRectF target;
    const bool finished = runThenAskToGoOn(request, [&] { image = readRaster(layer, view, request, target); });
    // False is returned only for a cancelled draw. A null image, whether out of view or
    // unreadable, counts as finished with nothing to draw.
    if (!finished || image.isNull())
        return finished;
    painter.save();
    // Smoothed only when the raster is enlarged; reduced, it was resampled by GDAL already.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, image.width() >= target.width());
    painter.drawImage(target, image);
    painter.restore();
    return true;
}

/// Places and draws the labels, dropping those that would overlap one already placed.
void drawLabels(QPainter &painter, std::vector<PendingLabel> &labels, const GisRenderRequest &request,
                std::vector<QRectF> &boxes)
{
    // Places are given greedily in queue order: a label that was placed is never moved for a later
    // one.
    GisLabelAllocator allocator;
    // The font of the labels drawn last, kept while the next ones share it.
    std::optional<QFont> font;
    std::optional<QFontMetricsF> metrics;
    QString fontName;
    int fontSize = 0;
    std::uint32_t fontStyle = 0;
    QSet<QString> seen;
    const GisLayerVector *seenLayer = nullptr;
    // Positions are tried in this order, whatever combination the label allows; the first free one
    // wins.
    static const std::uint32_t order[] = {MiddleCenter, UpRight, UpCenter, UpLeft, MiddleRight, MiddleLeft,
                                          DownRight, DownCenter, DownLeft};
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if ((i & 255) == 255 && request.cancelled && request.cancelled())
            return;
        const PendingLabel &l = labels[i];
        // A layer's labels stand together in the queue, so clearing at a change of layer makes
        // repeated texts count within one layer only.
        if (l.layer != seenLayer) {
            seen.clear();
            seenLayer = l.layer;
        }
        if (!l.label.duplicates && seen.contains(l.text))
            continue;
        if (!font || l.label.fontName != fontName || l.label.fontSize != fontSize || l.label.fontStyle != fontStyle) {
            font = symbols::labelFont(l.label, request.pixelsPerInch);
            metrics.emplace(*font);
            fontName = l.label.fontName;
            fontSize = l.label.fontSize;
            fontStyle = l.label.fontStyle;
        }
        const int flags = l.label.alignment == GisLabelAlignment::LeftJustify    ? Qt::AlignLeft
                          : l.label.alignment == GisLabelAlignment::RightJustify ? Qt::AlignRight
                                                                                  : Qt::AlignHCenter;
        const bool flows = (l.label.position & Flow) && !l.along.isNull();
        // The first free place of a box of `size` around the anchor, among the label's positions.
        const auto freePlace = [&l, &allocator](QSizeF size) -> std::optional<QRectF> {
            // The gap applies only away from the anchor. For an anchor at (100, 100), a gap of 5
            // and a box of 40 by 10, UpRight gives x = 105 and y = 100 - 5 - 10 = 85. A label that
            // may overlap takes its first allowed position untested.
            for (const std::uint32_t position : order) {
                if (!(l.label.position & position))
                    continue;
                const double gap = l.gap;
                double x = l.anchor.x() - size.width() / 2;
                double y = l.anchor.y() - size.height() / 2;
                if (position & (UpLeft | MiddleLeft | DownLeft))
                    x = l.anchor.x() - gap - size.width();
                if (position & (UpRight | MiddleRight | DownRight))
                    x = l.anchor.x() + gap;
                if (position & (UpLeft | UpCenter | UpRight))
                    y = l.anchor.y() - gap - size.height();
                if (position & (DownLeft | DownCenter | DownRight))
                    y = l.anchor.y() + gap;
                const QRectF where(QPointF(x, y), size);
                if (!l.label.allocator || allocator.isFree(where))
                    return where;
            }
            return std::nullopt;
        };
        // Most labels of a crowded map find no place: a box smaller than any text's, which
        // each position's box would contain, tells so before the text is measured.
        if (!flows && l.label.allocator && !freePlace(QSizeF(4, metrics->ascent())))
            continue;
        const QSizeF textSize = metrics->size(0, l.text);
        // The margins keep this box at least 4 wide and higher than the ascent, which the quick
        // test above relies on.
        const QSizeF box(textSize.width() + 4, textSize.height() + 2);

        bool placed = false;
        QRectF where;
        double angle = 0;
        if (flows) {
            // QLineF counts angles anticlockwise while QPainter turns clockwise, hence the minus
            // sign.
            angle = -l.along.angle();
            if (angle < -90 || angle > 90)
                angle += 180;
            where = QRectF(l.anchor.x() - box.width() / 2, l.anchor.y() - box.height() / 2, box.width(), box.height());
            // The allocator works with upright rectangles, so the bounds of the turned box are
            // reserved: a box of 40 by 10 turned by 90 degrees takes 10 by 40.
            const QRectF taken = QTransform().translate(l.anchor.x(), l.anchor.y()).rotate(angle).translate(-l.anchor.x(), -l.anchor.y()).mapRect(where);
            placed = !l.label.allocator || allocator.isFree(taken);
            if (placed) {
                allocator.take(taken);
                boxes.push_back(taken);
            }
        } else if (const std::optional<QRectF> free = freePlace(box)) {
            placed = true;
            where = *free;
            // Labels that may overlap others reserve their place as well, so later ones that may
            // not will avoid them.
            allocator.take(where);
            boxes.push_back(where);
        }
        if (!placed)
            continue;
        // Only placed texts are remembered, so a label that found no room does not keep a later
        // one with the same text from being tried.
        seen.insert(l.text);
        painter.save();
        if (angle != 0) {
            // Turns the painter about the anchor, so that `where` can stay an unturned rectangle
            // for both the box and the text.
            painter.translate(l.anchor);
            painter.rotate(angle);
            painter.translate(-l.anchor);
        }
        if (l.label.pattern != GisPattern::Transparent) {
            painter.setBrush(symbols::brush(l.label.color, l.label.pattern));
            painter.setPen(symbols::pen(l.label.outlineColor, forms::sizeToPixels(l.label.outlineWidth, request.pixelsPerInch),
                                        l.label.outlineStyle));
            painter.drawRect(where);
        }
        painter.setFont(*font);
        painter.setPen(forms::toQColor(l.label.fontColor));
        painter.drawText(where, int(flags | Qt::AlignVCenter), l.text);
        painter.restore();
    }
}

} // namespace

// Widens an extent about its centre to the proportions of the picture, so that both axes get the
// same scale. An extent of 100 by 100 for a picture of 200 by 100 gives a zoom of min(2, 1) = 1
// and so an extent of 200 by 100. Empty input comes back unchanged.
GisExtent GisRenderer::fitExtent(const GisExtent &extent, QSize size)
{
    if (extent.isEmpty() || size.isEmpty())
        return extent;
    const double zoom = std::min(size.width() / std::max(extent.width(), 1e-12), size.height() / std::max(extent.height(), 1e-12));
    const QPointF c = extent.center();
    const double hw = size.width() / zoom / 2;
    const double hh = size.height() / zoom / 2;
    return {c.x() - hw, c.y() - hh, c.x() + hw, c.y() + hh};
}

GisRenderResult GisRenderer::draw(QPainter &painter, const GisMap &map, const GisRenderRequest &request)
{
    GisRenderResult result;
    const GisExtent &e = request.extent;
    if (e.isEmpty() || request.size.isEmpty() || e.width() <= 0 || e.height() <= 0)
        return result;
    View view;
    view.left = e.XMin;
    view.top = e.YMax;
    view.sx = request.size.width() / e.width();
    view.sy = request.size.height() / e.height();
    const double zoom = view.sx;
    // Unless the request sets a scale, it is derived with map units taken as metres: 0.1 pixels
    // per unit at 96 pixels per inch gives 0.1 * 0.0254 / 96, about 1:37795.
    const double scale = request.scale > 0 ? request.scale : zoom * 0.0254 / request.pixelsPerInch;

    painter.save();
    painter.setClipRect(QRect(QPoint(0, 0), request.size));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    std::vector<PendingLabel> labels;
    std::vector<PendingLabel> labelsOnTop;
    const int total = map.layerCount();
    // For a draw of all layers the split lies at the end. Otherwise the two partial draws cover
    // [0, overlayStart) and [overlayStart, total), so together they take each layer once.
    const int overlayStart = request.layers == GisRenderRequest::Layers::All ? total : map.overlayStart();
    const int first = request.layers == GisRenderRequest::Layers::Overlays ? overlayStart : 0;
    const int last = request.layers == GisRenderRequest::Layers::BelowOverlays ? overlayStart : total;
    const auto drawable = [&map, first, last](int i) {
        const GisLayer *layer = map.layer(i);
        return i >= first && i < last && layer && layer->active() && layer->isOpen() && layer->transparency() > 0;
    };

    // The shapes each vector layer has in view, found for all layers at once before drawing;
    // the first time, that builds their spatial indexes and chooses their shapes' sections.
    std::vector<std::vector<std::uint32_t>> inView(std::size_t(std::max(total, 0)));
    // One slot per layer index, like `inView`: each task writes only to its own slots, so the
    // threads need no lock.
    std::vector<QString> failures(inView.size());
    std::vector<int> vectors;
    for (int i = 0; i < total; ++i) {
        if (drawable(i) && dynamic_cast<const GisLayerVector *>(map.layer(i)))
            vectors.push_back(i);
    }
    const bool prepared = runThenAskToGoOn(request, [&] {
        QtConcurrent::blockingMap(vectors, [&](int i) {
            const auto *vector = static_cast<const GisLayerVector *>(map.layer(i));
            // Caught inside the task, so that one failing layer does not end the preparation of
            // the others; the message is reported when the loop below reaches that layer.
            try {
                vector->shapesIn(request.extent, inView[std::size_t(i)]);
                vector->drawSections();
            } catch (const std::exception &error) {
                failures[std::size_t(i)] = errorMessage(error);
            }
        });
    });
    if (!prepared)
        result.cancelled = true;

    for (int i = 0; i < total && prepared; ++i) {
        if (request.progress)
            request.progress(i, total);
        if (request.cancelled && request.cancelled()) {
            result.cancelled = true;
            break;
        }
        if (!drawable(i))
            continue;
        const GisLayer *layer = map.layer(i);
        if (!failures[std::size_t(i)].isEmpty()) {
            result.errors << QStringLiteral("%1: %2").arg(layer->name(), failures[std::size_t(i)]);
            continue;
        }
        const GisPaintHooks *hooks = request.hooks ? request.hooks->find(layer) : nullptr;

        // A layer that is not opaque is drawn apart and laid on at its transparency.
        GisPooledImage pooled;
        QImage &apart = pooled.image;
        // Declared after the image so that it is destroyed first; a painter must not outlive the
        // image it paints on.
        std::unique_ptr<QPainter> apartPainter;
        QPainter *target = &painter;
        if (layer->transparency() < 100) {
            apart = GisImagePool::take(request.size, Qt::transparent);
            apartPainter = std::make_unique<QPainter>(&apart);
            apartPainter->setRenderHints(painter.renderHints());
            target = apartPainter.get();
        }
        // The hook paints before the shapes and on the same target, so its drawing lies under them
        // and shares the layer's transparency.
        if (hooks && hooks->layer) {
            GisLayerPaint paint{*layer, *target};
            hooks->layer(paint);
            if (!paint.draw)
                continue;
        }
        try {
            if (const auto *vector = dynamic_cast<const GisLayerVector *>(layer)) {
                std::vector<PendingLabel> &queue = vector->labelsOnTop() ? labelsOnTop : labels;
                std::vector<std::uint32_t> &shapes = inView[std::size_t(i)];
                // The halves are joined as images, so a target such as a printer has to take the
                // single pass.
                const bool onImage = target->device() && target->device()->devType() == QInternal::Image;
                bool done = false;
                if (request.parallel && onImage && shapes.size() >= kParallelShapes && QThread::idealThreadCount() > 1) {
                    done = drawVectorInParallel(*target, *vector, hooks, view, request, zoom, scale, shapes, queue);
                } else {
                    LayerPainter drawer(*target, view, request, zoom, scale);
                    drawer.m_cancelCheck = request.cancelled;
                    done = drawer.drawShapes(*vector, hooks, shapes.data(), shapes.data() + shapes.size(), queue);
                }
                // Leaving the loop here also skips laying on the separate image, so a half-drawn
                // transparent layer does not reach the picture.
                if (!done) {
                    result.cancelled = true;
                    break;
                }
            } else if (const auto *pixel = dynamic_cast<const GisLayerPixel *>(layer)) {
                if (!drawRaster(*target, *pixel, view, request)) {
                    result.cancelled = true;
                    break;
                }
            }
        } catch (const std::exception &error) {
            result.errors << QStringLiteral("%1: %2").arg(layer->name(), errorMessage(error));
        }
        if (apartPainter) {
            // The painter has to finish before its image is drawn onto the main one.
            apartPainter->end();
            painter.save();
            painter.setOpacity(layer->transparency() / 100.0);
            painter.drawImage(QPoint(0, 0), apart);
            painter.restore();
        }
    }
    if (!result.cancelled && request.labels) {
        // These labels come last, so they are painted over the others but are also the last to be
        // given a place.
        labels.insert(labels.end(), std::make_move_iterator(labelsOnTop.begin()), std::make_move_iterator(labelsOnTop.end()));
        drawLabels(painter, labels, request, result.labelBoxes);
    }
    // The final step is reported after a cancelled draw as well.
    if (request.progress)
        request.progress(total, total);
    painter.restore();
    return result;
}

} // namespace gis
