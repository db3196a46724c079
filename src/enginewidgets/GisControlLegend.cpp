#include "enginewidgets/GisControlLegend.h"

#include "engine/GisLayer.h"
#include "engine/GisMap.h"
#include "enginewidgets/GisViewerWnd.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace gis {

GisControlLegend::GisControlLegend(QWidget *parent) : QTreeView(parent), m_model(new GisLegendModel(this))
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the legend's own rows are accepted (the model knows no other data); a drop moves
    // the layer in the drawing order.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    setIconSize(QSize(20, 14));
    // The model draws symbols at the size the view reserves for icons, so the size is set on the
    // view first and read back here.
    m_model->setSymbolSize(iconSize());
    setModel(m_model);
    // Connected after setModel(), so the view's own slots for these signals run first and expand()
    // meets a tree that already knows the new rows.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &GisControlLegend::expandGroups);
    // A reset makes the tree forget which rows were open, so the whole top level is gone through
    // again. An empty model gives the range 0 to -1, and the loop does nothing.
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this]() { expandGroups({}, 0, m_model->rowCount() - 1); });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        const GisLayer *layer = m_model->layerAt(index);
        Q_EMIT layerClicked(layer ? layer->name() : QString());
    });
}

// The viewer is held as a plain pointer, so pass null before it is destroyed. Null also takes the
// map away from the model.
void GisControlLegend::setViewer(GisViewerWnd *viewer)
{
    m_viewer = viewer;
    m_model->setMap(viewer ? &viewer->map() : nullptr);
}

// Rows inserted below another row are skipped, as groups are looked for at the top level only.
void GisControlLegend::expandGroups(const QModelIndex &parent, int first, int last)
{
    // Groups open as they appear; the user may close them.
    if (parent.isValid())
        return;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row, 0);
        if (m_model->kind(index) == GisLegendModel::RowKind::Group)
            expand(index);
    }
}

GisLayer *GisControlLegend::selectedLayer() const
{
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? nullptr : m_model->layerAt(rows.first());
}

// A missing viewer, an empty name and an unknown name all end up as a null layer and so take the
// path that clears the selection.
void GisControlLegend::setSelectedLayer(const QString &name)
{
    const GisLayer *layer = m_viewer && !name.isEmpty() ? m_viewer->map().find(name) : nullptr;
    const QModelIndex index = m_model->indexOf(layer);
    if (!index.isValid()) {
        clearSelection();
        return;
    }
    // A row inside a closed group would be selected out of sight, so its parent is opened first.
    if (index.parent().isValid())
        expand(index.parent());
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void GisControlLegend::mousePressEvent(QMouseEvent *event)
{
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::RightButton) {
        const GisLayer *layer = m_model->layerAt(indexAt(event->position().toPoint()));
        // The name is copied before the selection changes, so the signal below does not depend on
        // the layer pointer after selection handlers have run.
        const QString name = layer ? layer->name() : QString();
        if (layer)
            setSelectedLayer(name);
        // Sent for a right click on empty space as well, with an empty name.
        Q_EMIT layerRightClicked(name, event->globalPosition().toPoint());
    }
}

void GisControlLegend::enterEvent(QEnterEvent *event)
{
    QTreeView::enterEvent(event);
    Q_EMIT mouseEntered();
}

void GisControlLegend::leaveEvent(QEvent *event)
{
    QTreeView::leaveEvent(event);
    Q_EMIT mouseLeft();
}

namespace {

/// One line of the printed legend: a group, a layer or a layer's entry.
struct PrintRow {
    enum Kind { Group, Layer, Entry } kind;
    bool indented;   ///< a layer of a group, or an entry of such a layer
    QString text;
    const GisLayer *layer = nullptr;
    int section = -1;
};

/// The printed legend's fonts and measures for a title font of `pixels` pixels.
struct PrintLook {
    explicit PrintLook(int pixels)
    {
        title.setPixelSize(pixels);
        group = title;
        group.setBold(true);
        entry = title;
        entry.setPixelSize(std::max(7, pixels - 2));
        line = pixels * 1.5;
        indent = line * 0.7;
        symbol = QSize(int(line * 1.4), int(line * 0.8));
        // Text keeps clear of the frame drawn around the target.
        margin = std::max(3.0, pixels * 0.5);
    }
    const QFont &fontOf(const PrintRow &row) const
    {
        return row.kind == PrintRow::Group ? group : row.kind == PrintRow::Layer ? title : entry;
    }
    /// Where the row's text starts, from the left of the area.
    double textLeft(const PrintRow &row) const
    {
        const double left = row.indented ? indent : 0;
        return row.kind == PrintRow::Entry ? left + line * 0.7 + symbol.width() : left;
    }

    QFont title{QStringLiteral("Arial")};
    QFont group;
    QFont entry;
    double line = 0;
    double indent = 0;
    QSize symbol;
    double margin = 0;
};

/// The flags that wrap `text` within `width`: at words, or anywhere when a word alone is wider.
int wrapFlags(const QFontMetricsF &metrics, const QString &text, double width)
{
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (metrics.horizontalAdvance(word) > width)
            return Qt::TextWrapAnywhere;
    }
    return Qt::TextWordWrap;
}

} // namespace

void GisControlLegend::print(QPainter &painter, const QRectF &target) const
{
    // Only active layers are printed; a group only when one of its layers is.
    std::vector<PrintRow> rows;
    const auto addLayer = [&rows](const GisLayer &layer, bool indented) {
        rows.push_back({PrintRow::Layer, indented, GisLegendModel::layerCaption(layer), &layer});
        for (int s : GisLegendModel::legendSections(layer))
            rows.push_back({PrintRow::Entry, indented, GisLegendModel::entryCaption(layer, s), &layer, s});
    };
    const GisLegendModel &model = *m_model;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        if (model.kind(index) == GisLegendModel::RowKind::Layer) {
            if (const GisLayer *layer = model.layerAt(index); layer && layer->active())
                addLayer(*layer, false);
            continue;
        }
        std::vector<const GisLayer *> active;
        for (int child = 0; child < model.rowCount(index); ++child)
            if (const GisLayer *layer = model.layerAt(model.index(child, 0, index)); layer && layer->active())
                active.push_back(layer);
        if (active.empty())
            continue;
        rows.push_back({PrintRow::Group, false, model.data(index).toString()});
        for (const GisLayer *layer : active)
            addLayer(*layer, true);
    }

    // The text's size follows the frame's height; it is made smaller, down to 8 pixels, until
    // every caption fits the frame's width. A caption still too long then takes more lines.
    const auto fits = [&](const PrintLook &look) {
        const double width = target.width() - 2 * look.margin;
        for (const PrintRow &row : rows) {
            if (look.textLeft(row) + QFontMetricsF(look.fontOf(row), painter.device()).horizontalAdvance(row.text) > width)
                return false;
        }
        return true;
    };
    int pixels = std::max(8, int(target.height() / 40));
    while (pixels > 8 && !fits(PrintLook(pixels)))
        --pixels;
    const PrintLook look(pixels);
    const QRectF area = target.adjusted(look.margin, look.margin, -look.margin, -look.margin);
    if (area.width() <= 0 || area.height() <= 0)
        return;

    painter.save();
    painter.setClipRect(area);
    painter.setPen(Qt::black);
    double y = area.top();
    for (const PrintRow &row : rows) {
        if (y >= area.bottom())
            break;
        const QFont &font = look.fontOf(row);
        const QFontMetricsF metrics(font, painter.device());
        const double left = look.textLeft(row);
        const double width = area.width() - left;
        int flags = Qt::AlignLeft | Qt::AlignVCenter;
        double height = look.line;
        if (metrics.horizontalAdvance(row.text) > width && width > 0) {
            flags |= wrapFlags(metrics, row.text, width);
            const QRectF wrapped = metrics.boundingRect(QRectF(0, 0, width, 1e6), flags, row.text);
            height = std::max(height, wrapped.height() + look.line - metrics.lineSpacing());
        }
        if (row.kind == PrintRow::Entry) {
            const double symbolLeft = area.left() + (row.indented ? look.indent : 0) + look.line * 0.5;
            painter.drawPixmap(QPointF(symbolLeft, y + (look.line - look.symbol.height()) / 2),
                               sectionSymbol(*row.layer, row.section, look.symbol));
        }
        painter.setFont(font);
        painter.drawText(QRectF(area.left() + left, y, width, height), flags, row.text);
        y += height;
    }
    painter.restore();
}

} // namespace gis
