#include "enginewidgets/GisControlLegend.h"

#include "engine/GisLayerVector.h"
#include "engine/GisSymbols.h"
#include "enginewidgets/GisViewerWnd.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QPainter>

namespace gis {
namespace {

constexpr int kLayerRole = Qt::UserRole + 1;

QString layerCaption(const GisLayer &layer)
{
    return layer.caption().isEmpty() ? layer.name() : layer.caption();
}

} // namespace

GisControlLegend::GisControlLegend(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(20, 14));
    connect(this, &QTreeWidget::itemChanged, this, &GisControlLegend::onItemChanged);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        while (item->parent())
            item = item->parent();
        Q_EMIT layerClicked(item->data(0, kLayerRole).toString());
    });
}

void GisControlLegend::setViewer(GisViewerWnd *viewer)
{
    m_viewer = viewer;
    if (viewer)
        connect(&viewer->map(), &GisMap::changed, this, [this]() {
            if (signature() != m_signature)
                refresh();
        });
    refresh();
}

QString GisControlLegend::signature() const
{
    if (!m_viewer)
        return {};
    QString s;
    for (const auto &layer : m_viewer->map().layers()) {
        s += layer->name() + QLatin1Char('|') + (layer->active() ? QLatin1Char('1') : QLatin1Char('0'));
        for (const GisSection &section : layer->sections())
            s += QLatin1Char(';') + section.legend + (section.visible ? QLatin1Char('v') : QLatin1Char('h')) +
                 QString::number(section.area.color) + QString::number(section.marker.color) + QString::number(section.line.color);
        s += QLatin1Char('\n');
    }
    return s;
}

void GisControlLegend::refresh()
{
    m_building = true;
    const QString selected = selectedLayer() ? selectedLayer()->name() : QString();
    QSet<QString> expanded;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isExpanded())
            expanded.insert(topLevelItem(i)->data(0, kLayerRole).toString());
    clear();
    if (m_viewer) {
        const GisMap &map = m_viewer->map();
        for (int position = map.layerCount() - 1; position >= 0; --position) {
            const GisLayer &layer = *map.layer(position);
            if (layer.hideFromLegend())
                continue;
            auto *item = new QTreeWidgetItem(this);
            item->setText(0, layerCaption(layer));
            item->setData(0, kLayerRole, layer.name());
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
            item->setCheckState(0, layer.active() ? Qt::Checked : Qt::Unchecked);
            if (layer.isVector()) {
                const GisSectionList &sections = layer.sections();
                // The default section stands for the layer when no other section has a caption.
                for (int s = 0; s < sections.count(); ++s) {
                    const GisSection &section = sections[s];
                    if (!section.visible || (s == 0 && sections.count() > 1 && section.legend.isEmpty()))
                        continue;
                    auto *entry = new QTreeWidgetItem(item);
                    entry->setText(0, section.legend.isEmpty() ? layer.name() : section.legend);
                    entry->setIcon(0, QIcon(sectionSymbol(layer, s, iconSize())));
                    entry->setFlags(Qt::ItemIsEnabled);
                }
            }
            item->setExpanded(expanded.contains(layer.name()));
            if (layer.name() == selected)
                item->setSelected(true);
        }
    }
    m_signature = signature();
    m_building = false;
}

QPixmap GisControlLegend::sectionSymbol(const GisLayer &layer, int section, QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    const auto *vector = dynamic_cast<const GisLayerVector *>(&layer);
    if (!vector || section < 0 || section >= layer.sections().count())
        return pixmap;
    const GisSection &s = layer.sections()[section];
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(1, 1, size.width() - 2, size.height() - 2);
    const GisShapeType type = vector->defaultShapeType();
    if (type == GisShapeType::Point || type == GisShapeType::MultiPoint) {
        GisParamsMarker marker = s.marker;
        marker.size = -std::min(size.height() - 2, std::max(4, forms::sizeToPixels(marker.size, 96)));
        symbols::drawMarker(painter, marker, box.center(), 96);
    } else if (type == GisShapeType::Arc) {
        painter.setPen(symbols::pen(s.line.color, std::min(4, forms::sizeToPixels(s.line.width, 96)), s.line.style));
        painter.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
    } else {
        painter.setBrush(symbols::brush(s.area.color, s.area.pattern));
        painter.setPen(symbols::pen(s.area.outlineColor, std::min(3, forms::sizeToPixels(s.area.outlineWidth, 96)), s.area.outlineStyle));
        painter.drawRect(box);
    }
    return pixmap;
}

GisLayer *GisControlLegend::selectedLayer() const
{
    if (!m_viewer)
        return nullptr;
    const QList<QTreeWidgetItem *> items = selectedItems();
    if (items.isEmpty())
        return nullptr;
    QTreeWidgetItem *item = items.first();
    while (item->parent())
        item = item->parent();
    return m_viewer->map().find(item->data(0, kLayerRole).toString());
}

void GisControlLegend::setSelectedLayer(const QString &name)
{
    clearSelection();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = topLevelItem(i);
        if (item->data(0, kLayerRole).toString().compare(name, Qt::CaseInsensitive) == 0) {
            item->setSelected(true);
            setCurrentItem(item);
            return;
        }
    }
}

void GisControlLegend::onItemChanged(QTreeWidgetItem *item, int)
{
    if (m_building || !m_viewer || item->parent())
        return;
    if (GisLayer *layer = m_viewer->map().find(item->data(0, kLayerRole).toString())) {
        const bool active = item->checkState(0) == Qt::Checked;
        if (layer->active() != active) {
            layer->setActive(active);
            m_viewer->map().update();
        }
    }
}

void GisControlLegend::dropEvent(QDropEvent *event)
{
    QTreeWidgetItem *dragged = currentItem();
    while (dragged && dragged->parent())
        dragged = dragged->parent();
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    while (target && target->parent())
        target = target->parent();
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    if (!m_viewer || !dragged || !target || dragged == target)
        return;
    GisMap &map = m_viewer->map();
    GisLayer *layer = map.find(dragged->data(0, kLayerRole).toString());
    GisLayer *over = map.find(target->data(0, kLayerRole).toString());
    if (!layer || !over)
        return;
    // The legend lists the top first: dropping on a layer takes its place in the drawing order.
    map.moveTo(layer, map.position(over));
    map.update();
    refresh();
    setSelectedLayer(layer->name());
}

void GisControlLegend::mousePressEvent(QMouseEvent *event)
{
    QTreeWidget::mousePressEvent(event);
    if (event->button() == Qt::RightButton) {
        QTreeWidgetItem *item = itemAt(event->position().toPoint());
        while (item && item->parent())
            item = item->parent();
        if (item)
            setSelectedLayer(item->data(0, kLayerRole).toString());
        Q_EMIT layerRightClicked(item ? item->data(0, kLayerRole).toString() : QString(), event->globalPosition().toPoint());
    }
}

void GisControlLegend::enterEvent(QEnterEvent *event)
{
    QTreeWidget::enterEvent(event);
    Q_EMIT mouseEntered();
}

void GisControlLegend::leaveEvent(QEvent *event)
{
    QTreeWidget::leaveEvent(event);
    Q_EMIT mouseLeft();
}

void GisControlLegend::print(QPainter &painter, const QRectF &target) const
{
    painter.save();
    painter.setClipRect(target);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(std::max(8, int(target.height() / 40)));
    QFont entryFont = title;
    entryFont.setPixelSize(std::max(7, title.pixelSize() - 2));
    const double line = title.pixelSize() * 1.5;
    double y = target.top();
    const QSize symbol(int(line * 1.4), int(line * 0.8));
    if (m_viewer) {
        const GisMap &map = m_viewer->map();
        for (int position = map.layerCount() - 1; position >= 0 && y < target.bottom(); --position) {
            const GisLayer &layer = *map.layer(position);
            if (layer.hideFromLegend() || !layer.active())
                continue;
            painter.setFont(title);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(target.left(), y, target.width(), line), Qt::AlignLeft | Qt::AlignVCenter, layerCaption(layer));
            y += line;
            if (!layer.isVector())
                continue;
            painter.setFont(entryFont);
            for (int s = 0; s < layer.sections().count() && y < target.bottom(); ++s) {
                const GisSection &section = layer.sections()[s];
                if (!section.visible || (s == 0 && layer.sections().count() > 1 && section.legend.isEmpty()))
                    continue;
                painter.drawPixmap(QPointF(target.left() + line * 0.5, y + (line - symbol.height()) / 2), sectionSymbol(layer, s, symbol));
                painter.drawText(QRectF(target.left() + line * 0.7 + symbol.width(), y, target.width(), line),
                                 Qt::AlignLeft | Qt::AlignVCenter, section.legend.isEmpty() ? layer.name() : section.legend);
                y += line;
            }
        }
    }
    painter.restore();
}

} // namespace gis
