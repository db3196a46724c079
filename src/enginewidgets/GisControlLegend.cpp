/*
 * Shows the layers of a viewer's map as a tree and can also paint them as a printed list.
 * GisLegendModel supplies the rows, captions and symbols, while this class handles selection,
 * opening of groups and mouse signals. setViewer() passes the viewer's map to the model, and
 * setSelectedLayer() looks names up in that same map. print() walks the model's rows rather than
 * the tree, so closed groups and scrolling have no effect on it.
 */
#include "enginewidgets/GisControlLegend.h"

#include "engine/GisLayer.h"
#include "engine/GisMap.h"
#include "enginewidgets/GisViewerWnd.h"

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

void GisControlLegend::print(QPainter &painter, const QRectF &target) const
{
    QFont title(QStringLiteral("Arial"));
    // All measures follow from the target's height. A height of 800 gives a 20 pixel title font,
    // 18 pixel entries, lines of 30, an indent of 21 and symbols of 42 x 24. The lower limits of 8
    // and 7 keep the text from vanishing in a small target.
    title.setPixelSize(std::max(8, int(target.height() / 40)));
    QFont groupFont = title;
    groupFont.setBold(true);
    QFont entryFont = title;
    entryFont.setPixelSize(std::max(7, title.pixelSize() - 2));
    const double line = title.pixelSize() * 1.5;
    const double indent = line * 0.7;
    const QSize symbol(int(line * 1.4), int(line * 0.8));
    // Text keeps clear of the frame drawn around the target.
    const double margin = std::max(3.0, title.pixelSize() * 0.5);
    const QRectF area = target.adjusted(margin, margin, -margin, -margin);
    if (area.width() <= 0 || area.height() <= 0)
        return;

    // Saved only after the early return above, so each save() meets the restore() at the end.
    painter.save();
    painter.setClipRect(area);
    painter.setPen(Qt::black);
    double y = area.top();
    // Both lambdas share y by reference: each text line moves it down by one line, and the loops
    // compare it with the bottom of the area to know when to stop.
    const auto text = [&](const QFont &font, double left, const QString &caption) {
        painter.setFont(font);
        painter.drawText(QRectF(area.left() + left, y, area.width() - left, line), Qt::AlignLeft | Qt::AlignVCenter,
                         caption);
        y += line;
    };
    const auto printLayer = [&](const GisLayer &layer, double left) {
        text(title, left, GisLegendModel::layerCaption(layer));
        for (int s : GisLegendModel::legendSections(layer)) {
            if (y >= area.bottom())
                return;
            // The symbol comes before its caption because text() moves y on. With lines of 30 and
            // a symbol height of 24 it sits 3 pixels below the line's top.
            painter.drawPixmap(QPointF(area.left() + left + line * 0.5, y + (line - symbol.height()) / 2),
                               sectionSymbol(layer, s, symbol));
            text(entryFont, left + line * 0.7 + symbol.width(), GisLegendModel::entryCaption(layer, s));
        }
    };

    // Only active layers are printed; a group only when one of its layers is.
    const GisLegendModel &model = *m_model;
    for (int row = 0; row < model.rowCount() && y < area.bottom(); ++row) {
        const QModelIndex index = model.index(row, 0);
        if (model.kind(index) == GisLegendModel::RowKind::Layer) {
            if (const GisLayer *layer = model.layerAt(index); layer && layer->active())
                printLayer(*layer, 0);
            continue;
        }
        // The active layers are gathered before anything is drawn, since the group's heading must
        // precede them and is left out when there are none.
        std::vector<const GisLayer *> active;
        for (int child = 0; child < model.rowCount(index); ++child)
            if (const GisLayer *layer = model.layerAt(model.index(child, 0, index)); layer && layer->active())
                active.push_back(layer);
        if (active.empty())
            continue;
        text(groupFont, 0, model.data(index).toString());
        for (const GisLayer *layer : active) {
            if (y >= area.bottom())
                break;
            printLayer(*layer, indent);
        }
    }
    painter.restore();
}

} // namespace gis
