/*
 * Presents a map's layers to Qt views as a tree: group and layer rows at the top, the layers of a
 * group below it, and legend entries below each layer. A reset builds the tree from the map's
 * drawing order and hierarchy; afterwards the map's signals add, move, remove or refresh single
 * rows. Model indexes carry raw pointers to nodes, so changes to the tree are bracketed by Qt's
 * begin and end calls. Ticks and drops do not touch rows directly: they change the map, and its
 * signals bring the change back here.
 */
#include "engine/GisLegendModel.h"

#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "engine/GisSymbols.h"
#include "engine/GisValueForms.h"

#include <QDataStream>
#include <QIcon>
#include <QIODevice>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <map>

namespace gis {
namespace {

// Written by mimeData() and looked for by draggedLayer(), so drags carrying other data are
// refused.
const QString kLayerMime = QStringLiteral("application/x-delvescope-legend-layer");
// Ending of a hierarchy key that lists a group's layers; the same key without it gives the group's
// caption.
const QString kLayersSuffix = QStringLiteral(".layers");

} // namespace

// One row of the tree. Nodes are held by unique_ptr, so a row that moves keeps its address and the
// pointer inside existing indexes stays good until the row is removed.
struct GisLegendModel::Node {
    RowKind kind = RowKind::None;
    GisLayer *layer = nullptr; ///< layer and entry rows
    int section = -1;          ///< entry rows
    int group = -1;            ///< group rows: index into m_groups
    Node *parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    mutable QIcon symbol; ///< entry rows: drawn when first shown

    // Searches the parent's children, so it must not be called on the root, which has no parent.
    // indexOfNode() sorts the root out first.
    int row() const
    {
        const auto &siblings = parent->children;
        for (std::size_t i = 0; i < siblings.size(); ++i)
            if (siblings[i].get() == this)
                return int(i);
        return -1;
    }
    // Takes ownership and sets the parent link, but tells no view. For a tree already on show, the
    // caller makes the begin and end calls around it.
    Node *adopt(std::unique_ptr<Node> child, int at)
    {
        child->parent = this;
        return children.insert(children.begin() + at, std::move(child))->get();
    }
};

// The root node keeps kind None and stands for the invalid index; it is cleared on a reset but not
// replaced.
GisLegendModel::GisLegendModel(QObject *parent) : QAbstractItemModel(parent), m_root(std::make_unique<Node>()) {}

// Defined here because destroying a unique_ptr to Node needs the complete type.
GisLegendModel::~GisLegendModel() = default;

void GisLegendModel::setMap(GisMap *map)
{
    if (map == m_map)
        return;
    // The reset spans the change of map and the rebuild, so views drop their indexes before the
    // nodes behind them are destroyed.
    beginResetModel();
    if (m_map)
        disconnect(m_map, nullptr, this, nullptr);
    m_map = map;
    if (map) {
        connect(map, &GisMap::aboutToBeReset, this, &GisLegendModel::onAboutToBeReset);
        connect(map, &GisMap::reset, this, &GisLegendModel::onReset);
        connect(map, &GisMap::layerAdded, this, &GisLegendModel::onLayerAdded);
        connect(map, &GisMap::layerAboutToBeRemoved, this, &GisLegendModel::onLayerAboutToBeRemoved);
        connect(map, &GisMap::layerMoved, this, &GisLegendModel::onLayerMoved);
        connect(map, &GisMap::layerChanged, this, &GisLegendModel::onLayerChanged);
        // The layers go with the map: forget them before anything asks for them.
        connect(map, &QObject::destroyed, this, [this]() {
            beginResetModel();
            m_root->children.clear();
            m_groups.clear();
            endResetModel();
        });
    }
    // Runs for a null map too, where it just empties the rows and groups.
    rebuild();
    endResetModel();
}

void GisLegendModel::setSymbolSize(QSize size)
{
    if (size == m_symbolSize)
        return;
    m_symbolSize = size;
    // Forgets the cached symbols of one layer's entries and announces them as one range; data()
    // draws them again at the new size when they are next asked for.
    const auto redraw = [this](const Node &layer) {
        for (const auto &entry : layer.children)
            entry->symbol = QIcon();
        if (!layer.children.empty())
            Q_EMIT dataChanged(indexOfNode(layer.children.front().get()), indexOfNode(layer.children.back().get()),
                               {Qt::DecorationRole});
    };
    // Layers sit either at the top or one level down inside a group, so two levels cover them.
    for (const auto &top : m_root->children) {
        if (top->kind == RowKind::Layer)
            redraw(*top);
        else
            for (const auto &layer : top->children)
                redraw(*layer);
    }
}

// -- what the legend lists ---------------------------------------------------------------

QList<int> GisLegendModel::legendSections(const GisLayer &layer)
{
    QList<int> shown;
    const GisSectionList &sections = layer.sections();
    // In a layer that is not a vector layer, section 0 is left out and the others need a caption
    // as well as being visible.
    if (!layer.isVector()) {
        for (int s = 1; s < sections.count(); ++s)
            if (sections[s].visible && !sections[s].legend.isEmpty())
                shown << s;
        return shown;
    }
    // The default section stands for the layer only when no other section has a caption.
    for (int s = 0; s < sections.count(); ++s) {
        // A vector layer with section 0 alone lists it even without a caption. With three visible
        // sections and no caption on section 0, the result is 1 and 2; sections after 0 are listed
        // with or without a caption.
        const GisSection &section = sections[s];
        if (!section.visible || (s == 0 && sections.count() > 1 && section.legend.isEmpty()))
            continue;
        shown << s;
    }
    return shown;
}

QString GisLegendModel::layerCaption(const GisLayer &layer)
{
    return layer.caption().isEmpty() ? layer.name() : layer.caption();
}

// Falls back to the layer's name, not its caption, when the section number is out of range or the
// section has no caption.
QString GisLegendModel::entryCaption(const GisLayer &layer, int section)
{
    if (section < 0 || section >= layer.sections().count())
        return layer.name();
    const QString &legend = layer.sections()[section].legend;
    return legend.isEmpty() ? layer.name() : legend;
}

// Draws a sample of the section's style: a marker for points, a horizontal line for arcs, a filled
// box for the rest, layers that are not vector included. An unknown section, or section 0 of a
// layer that is not vector, gives a fully transparent pixmap.
QPixmap GisLegendModel::sectionSymbol(const GisLayer &layer, int section, QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    const auto *vector = dynamic_cast<const GisLayerVector *>(&layer);
    if (section < 0 || section >= layer.sections().count() || (!vector && section == 0))
        return pixmap;
    const GisSection &s = layer.sections()[section];
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves a one pixel margin so that outlines are not cut off at the edge.
    const QRectF box(1, 1, size.width() - 2, size.height() - 2);
    const GisShapeType type = vector ? vector->defaultShapeType() : GisShapeType::Polygon;
    if (type == GisShapeType::Point || type == GisShapeType::MultiPoint) {
        GisParamsMarker marker = s.marker;
        // Keeps the marker visible and inside the symbol. At a height of 16, a computed size of 2
        // becomes 4 and one of 30 becomes 14. The upper limit wins when the symbol is very low.
        marker.size = -std::min(size.height() - 2, std::max(4, forms::sizeToPixels(marker.size, 96)));
        symbols::drawMarker(painter, marker, box.center(), 96);
    } else if (type == GisShapeType::Arc) {
        painter.setPen(symbols::pen(s.line.color, std::min(4, forms::sizeToPixels(s.line.width, 96)), s.line.style));
        painter.drawLine(QPointF(box.left(), box.center().y()), QPointF(box.right(), box.center().y()));
    } else {
        painter.setBrush(symbols::brush(s.area.color, s.area.pattern));
        painter.setPen(symbols::pen(s.area.outlineColor, std::min(3, forms::sizeToPixels(s.area.outlineWidth, 96)),
                                    s.area.outlineStyle));
        painter.drawRect(box);
    }
    return pixmap;
}

// Turns the map's key and value pairs into groups, in the order their keys first appear. That
// index is what Node::group and groupOf() use. For example "Base.layers" with "roads, rivers" and
// "BASE" with "Base map" make one group, captioned "Base map", holding two names.
std::vector<GisLegendModel::Group> GisLegendModel::groupsOf(const std::vector<std::pair<QString, QString>> &hierarchy)
{
    std::vector<Group> groups;
    std::map<QString, std::size_t> byKey;
    // A group is known by its key (without regard to case); one without a caption line is
    // captioned by its key.
    const auto groupFor = [&](const QString &key) -> Group & {
        const QString k = key.trimmed().toLower();
        auto found = byKey.find(k);
        if (found == byKey.end()) {
            found = byKey.emplace(k, groups.size()).first;
            groups.push_back({key.trimmed(), {}});
        }
        // The reference points into the vector, and a later call may grow it, so it must be used
        // before groupFor() is called again.
        return groups[found->second];
    };
    for (const auto &[key, value] : hierarchy) {
        if (key.trimmed().endsWith(kLayersSuffix, Qt::CaseInsensitive)) {
            Group &group = groupFor(key.trimmed().chopped(kLayersSuffix.size()));
            // Empty names, as in "roads,,rivers" or a trailing comma, are dropped.
            for (const QString &name : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (!name.trimmed().isEmpty())
                    group.layers << name.trimmed();
        } else {
            groupFor(key).caption = value.trimmed();
        }
    }
    return groups;
}

// -- rows ------------------------------------------------------------------------------------

GisLegendModel::Node *GisLegendModel::nodeOf(const QModelIndex &index) const
{
    // An invalid index means the root, following Qt's convention, so callers can treat top rows
    // like the others.
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_root.get();
}

QModelIndex GisLegendModel::indexOfNode(const Node *node) const
{
    // A null node gives an invalid index as well, which lets indexOf() pass on a failed search.
    if (!node || node == m_root.get())
        return {};
    return createIndex(node->row(), 0, const_cast<Node *>(node));
}

GisLegendModel::Node *GisLegendModel::findLayerNode(const GisLayer *layer) const
{
    for (const auto &top : m_root->children) {
        if (top->kind == RowKind::Layer && top->layer == layer)
            return top.get();
        if (top->kind == RowKind::Group)
            for (const auto &child : top->children)
                if (child->layer == layer)
                    return child.get();
    }
    return nullptr;
}

// Gives null while a group has no row, which is the case as long as none of its layers is listed.
GisLegendModel::Node *GisLegendModel::findGroupNode(int group) const
{
    for (const auto &top : m_root->children)
        if (top->kind == RowKind::Group && top->group == group)
            return top.get();
    return nullptr;
}

// Matches by layer name without regard to case. If several groups name the layer, the first one
// wins; -1 puts it at the top level.
int GisLegendModel::groupOf(const GisLayer &layer) const
{
    for (std::size_t g = 0; g < m_groups.size(); ++g)
        for (const QString &name : m_groups[g].layers)
            if (name.compare(layer.name(), Qt::CaseInsensitive) == 0)
                return int(g);
    return -1;
}

// The value rows are sorted by, highest first: a layer's drawing position, or for a group that of
// its topmost layer. A group with layers at 5 and 1 has key 5.
int GisLegendModel::drawingKey(const Node &node) const
{
    if (node.kind == RowKind::Layer)
        return m_map ? m_map->position(node.layer) : -1;
    int top = -1;
    for (const auto &child : node.children)
        top = std::max(top, drawingKey(*child));
    return top;
}

// Counts the siblings drawn above the key. Among rows with keys 5, 3 and 1, key 4 gives row 1. A
// row already in the parent is passed as `except`, so the result is its place after it has been
// taken out.
int GisLegendModel::rowFor(const Node &parent, int key, const Node *except) const
{
    int row = 0;
    for (const auto &sibling : parent.children)
        if (sibling.get() != except && drawingKey(*sibling) > key)
            ++row;
    return row;
}

std::unique_ptr<GisLegendModel::Node> GisLegendModel::makeGroupNode(int group)
{
    auto node = std::make_unique<Node>();
    node->kind = RowKind::Group;
    node->group = group;
    return node;
}

// Builds a detached node with its entries and sends no signal, so it can be prepared before the
// rows are announced.
std::unique_ptr<GisLegendModel::Node> GisLegendModel::makeLayerNode(GisLayer *layer)
{
    auto node = std::make_unique<Node>();
    node->kind = RowKind::Layer;
    node->layer = layer;
    const QList<int> sections = legendSections(*layer);
    for (int s : sections) {
        auto entry = std::make_unique<Node>();
        entry->kind = RowKind::Entry;
        entry->layer = layer;
        entry->section = s;
        node->adopt(std::move(entry), int(node->children.size()));
    }
    return node;
}

// Sends no signals itself, so it has to run between beginResetModel() and endResetModel().
void GisLegendModel::rebuild()
{
    m_root->children.clear();
    m_groups.clear();
    if (!m_map)
        return;
    m_groups = groupsOf(m_map->hierarchy());
    // From the top of the drawing order down: a group takes the place of its topmost layer.
    for (int position = m_map->layerCount() - 1; position >= 0; --position) {
        GisLayer *layer = m_map->layer(position);
        // A hidden layer makes no row, and a group whose layers are all hidden gets none either.
        if (layer->hideFromLegend())
            continue;
        Node *parent = m_root.get();
        if (const int g = groupOf(*layer); g >= 0) {
            parent = findGroupNode(g);
            if (!parent)
                parent = m_root->adopt(makeGroupNode(g), int(m_root->children.size()));
        }
        // Appending keeps the order because positions are visited downwards. With layers 4 and 2
        // in a group and 3 alone, the rows are the group, holding 4 and 2, then layer 3.
        parent->adopt(makeLayerNode(layer), int(parent->children.size()));
    }
}

// Moves a row to the place its current drawing key asks for, within the same parent. It does
// nothing when the row is already there, as Qt refuses a move onto itself.
void GisLegendModel::reposition(Node *node)
{
    Node *parent = node->parent;
    const int from = node->row();
    const int to = rowFor(*parent, drawingKey(*node), node);
    if (to == from)
        return;
    const QModelIndex p = indexOfNode(parent);
    // Qt counts the destination before the row is taken out, while `to` counts after. Moving row 1
    // to row 3 must therefore be announced as 4, yet the insertion below happens at 3.
    beginMoveRows(p, from, from, p, to > from ? to + 1 : to);
    std::unique_ptr<Node> owned = std::move(parent->children[std::size_t(from)]);
    parent->children.erase(parent->children.begin() + from);
    parent->children.insert(parent->children.begin() + to, std::move(owned));
    endMoveRows();
}

// The map must already hold the layer, since its position there decides the row.
void GisLegendModel::insertLayer(GisLayer *layer)
{
    if (layer->hideFromLegend())
        return;
    std::unique_ptr<Node> node = makeLayerNode(layer);
    const int key = m_map->position(layer);
    Node *parent = m_root.get();
    if (const int g = groupOf(*layer); g >= 0) {
        parent = findGroupNode(g);
        if (!parent) {
            // A group's row appears with its first layer.
            std::unique_ptr<Node> group = makeGroupNode(g);
            // The layer goes in before the group is announced, so views receive the group complete
            // with one insertion.
            group->adopt(std::move(node), 0);
            // The new group holds this one layer, so the layer's position is also the group's key.
            const int row = rowFor(*m_root, key);
            beginInsertRows({}, row, row);
            m_root->adopt(std::move(group), row);
            endInsertRows();
            return;
        }
    }
    const int row = rowFor(*parent, key);
    beginInsertRows(indexOfNode(parent), row, row);
    parent->adopt(std::move(node), row);
    endInsertRows();
    // The new layer may now be the group's topmost, which raises the group, and its active state
    // may alter the group's tick.
    if (parent != m_root.get()) {
        reposition(parent);
        groupTickChanged(parent);
    }
}

// Takes a layer off the legend. A group row exists only while it has a layer; dropPosition()
// relies on this when it reads the first and last child.
void GisLegendModel::removeLayerNode(Node *node)
{
    Node *parent = node->parent;
    if (parent != m_root.get() && parent->children.size() == 1) {
        // The group's last layer: the group goes with it.
        node = parent;
        parent = m_root.get();
    }
    const int row = node->row();
    beginRemoveRows(indexOfNode(parent), row, row);
    parent->children.erase(parent->children.begin() + row);
    endRemoveRows();
    // Losing its top layer can lower a group: with layers 5 and 1 beside a lone layer 3, removing
    // 5 leaves key 1 and the group moves below 3.
    if (parent != m_root.get()) {
        reposition(parent);
        groupTickChanged(parent);
    }
}

// Brings the entries in line with the layer's sections while keeping the layer's own node, so
// indexes to the layer row survive.
void GisLegendModel::updateEntries(Node *node)
{
    const QList<int> wanted = legendSections(*node->layer);
    QList<int> shown;
    for (const auto &entry : node->children)
        shown << entry->section;
    const QModelIndex parent = indexOfNode(node);
    // Same sections, but their style or caption may have changed: drop the drawn symbols and
    // announce the rows without naming roles, which means everything.
    if (wanted == shown) {
        for (const auto &entry : node->children)
            entry->symbol = QIcon();
        if (!shown.isEmpty())
            Q_EMIT dataChanged(index(0, 0, parent), index(int(shown.size()) - 1, 0, parent));
        return;
    }
    // A different list is replaced as a whole. Removal and insertion are skipped when empty,
    // because Qt needs a last row not below the first.
    if (!shown.isEmpty()) {
        beginRemoveRows(parent, 0, int(shown.size()) - 1);
        node->children.clear();
        endRemoveRows();
    }
    if (!wanted.isEmpty()) {
        std::unique_ptr<Node> fresh = makeLayerNode(node->layer);
        beginInsertRows(parent, 0, int(wanted.size()) - 1);
        // Moves the entries over from the temporary node; adopt() points them at the lasting one
        // before that node is destroyed.
        for (auto &entry : fresh->children)
            node->adopt(std::move(entry), int(node->children.size()));
        endInsertRows();
    }
}

// A group stores no tick of its own; data() works it out from the layers, so views have to be told
// to ask again.
void GisLegendModel::groupTickChanged(Node *group)
{
    const QModelIndex i = indexOfNode(group);
    Q_EMIT dataChanged(i, i, {Qt::CheckStateRole});
}

// -- the map's signals ---------------------------------------------------------------------

void GisLegendModel::onAboutToBeReset()
{
    if (m_resetting)
        return;
    // The reset stays open until onReset(). Meanwhile the flag makes the other handlers ignore the
    // map's signals, as the rebuild will read the final state.
    m_resetting = true;
    beginResetModel();
    m_root->children.clear();
    m_groups.clear();
}

void GisLegendModel::onReset()
{
    // Opens the reset here if onAboutToBeReset() did not, so that the begin and end calls pair up.
    if (!m_resetting)
        beginResetModel();
    rebuild();
    m_resetting = false;
    endResetModel();
}

void GisLegendModel::onLayerAdded(GisLayer *layer)
{
    if (!m_resetting)
        insertLayer(layer);
}

void GisLegendModel::onLayerAboutToBeRemoved(GisLayer *layer)
{
    if (m_resetting)
        return;
    if (Node *node = findLayerNode(layer))
        removeLayerNode(node);
}

void GisLegendModel::onLayerMoved(GisLayer *layer)
{
    if (m_resetting)
        return;
    Node *node = findLayerNode(layer);
    if (!node)
        return;
    // First the layer among its siblings, then its group, whose key depends on the layer's new
    // position. The other rows keep their relative order, so they need no move.
    reposition(node);
    if (node->parent != m_root.get())
        reposition(node->parent);
}

void GisLegendModel::onLayerChanged(GisLayer *layer)
{
    if (m_resetting)
        return;
    Node *node = findLayerNode(layer);
    const int group = groupOf(*layer);
    const bool listed = !layer->hideFromLegend();
    // A new name can put the layer in another group; hiding it takes it off the legend.
    if (node && (!listed || (node->parent == m_root.get() ? -1 : node->parent->group) != group)) {
        removeLayerNode(node);
        node = nullptr;
    }
    // Either the layer was not listed before or it was just taken out of its old group; in both
    // cases it is inserted afresh if it may be shown.
    if (!node) {
        if (listed)
            insertLayer(layer);
        return;
    }
    const QModelIndex i = indexOfNode(node);
    Q_EMIT dataChanged(i, i);
    updateEntries(node);
    if (node->parent != m_root.get())
        groupTickChanged(node->parent);
}

// -- the item model --------------------------------------------------------------------------

GisLegendModel::RowKind GisLegendModel::kind(const QModelIndex &index) const
{
    return index.isValid() ? nodeOf(index)->kind : RowKind::None;
}

GisLayer *GisLegendModel::layerAt(const QModelIndex &index) const
{
    // Once a reset has begun, an index still held by a caller may point to a destroyed node, so it
    // is not followed.
    if (!index.isValid() || m_resetting)
        return nullptr;
    return nodeOf(index)->layer;
}

int GisLegendModel::sectionAt(const QModelIndex &index) const
{
    return index.isValid() ? nodeOf(index)->section : -1;
}

QModelIndex GisLegendModel::indexOf(const GisLayer *layer) const
{
    return layer ? indexOfNode(findLayerNode(layer)) : QModelIndex();
}

QModelIndex GisLegendModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *p = nodeOf(parent);
    if (column != 0 || row < 0 || row >= int(p->children.size()))
        return {};
    return createIndex(row, 0, p->children[std::size_t(row)].get());
}

QModelIndex GisLegendModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    return indexOfNode(nodeOf(index)->parent);
}

int GisLegendModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int GisLegendModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant GisLegendModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Node *node = nodeOf(index);
    switch (node->kind) {
    case RowKind::Group:
        if (role == Qt::DisplayRole)
            return m_groups[std::size_t(node->group)].caption;
        if (role == Qt::CheckStateRole) {
            // With three layers of which two are active, the group shows a partial tick; none
            // gives unchecked and three gives checked.
            int active = 0;
            for (const auto &child : node->children)
                active += child->layer->active() ? 1 : 0;
            return active == 0                          ? Qt::Unchecked
                   : active == int(node->children.size()) ? Qt::Checked
                                                          : Qt::PartiallyChecked;
        }
        break;
    case RowKind::Layer:
        if (role == Qt::DisplayRole)
            return layerCaption(*node->layer);
        if (role == Qt::ToolTipRole)
            return node->layer->name();
        if (role == Qt::CheckStateRole)
            return node->layer->active() ? Qt::Checked : Qt::Unchecked;
        break;
    case RowKind::Entry:
        if (role == Qt::DisplayRole)
            return entryCaption(*node->layer, node->section);
        if (role == Qt::DecorationRole) {
            // Drawn on first request and kept until setSymbolSize() or updateEntries() clears it.
            if (node->symbol.isNull())
                node->symbol = QIcon(sectionSymbol(*node->layer, node->section, m_symbolSize));
            return node->symbol;
        }
        break;
    case RowKind::None:
        break;
    }
    return {};
}

// Ticking a group sets its listed layers alike; ticks on entry rows are refused. Values other than
// Checked, a partial tick included, switch the layers off.
bool GisLegendModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || !m_map)
        return false;
    const bool active = value.toInt() == Qt::Checked;
    const Node *node = nodeOf(index);
    // The layers are gathered before the first change, because the signals that follow may
    // rearrange the nodes being walked.
    std::vector<GisLayer *> layers;
    if (node->kind == RowKind::Layer)
        layers.push_back(node->layer);
    else if (node->kind == RowKind::Group)
        for (const auto &child : node->children)
            layers.push_back(child->layer);
    if (layers.empty())
        return false;
    // One redraw for the whole group. Each layer announces its change to the map, whose
    // signal updates the rows.
    const GisMapLock locked(*m_map);
    for (GisLayer *layer : layers)
        layer->setActive(active);
    return true;
}

Qt::ItemFlags GisLegendModel::flags(const QModelIndex &index) const
{
    switch (kind(index)) {
    case RowKind::None:
        // The invalid index accepts drops, which is what lets a layer be dropped between top rows.
        return Qt::ItemIsDropEnabled;
    case RowKind::Group:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDropEnabled;
    case RowKind::Layer:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled |
               Qt::ItemIsDropEnabled;
    case RowKind::Entry:
        return Qt::ItemIsEnabled;
    }
    return Qt::NoItemFlags;
}

// -- drag and drop ---------------------------------------------------------------------------

QStringList GisLegendModel::mimeTypes() const
{
    return {kLayerMime};
}

// Carries one layer, the first layer row among the indexes, as its drawing position and name.
// Without one it returns null and no drag starts.
QMimeData *GisLegendModel::mimeData(const QModelIndexList &indexes) const
{
    for (const QModelIndex &i : indexes) {
        if (kind(i) != RowKind::Layer || !m_map)
            continue;
        const GisLayer *layer = layerAt(i);
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint32(m_map->position(layer)) << layer->name();
        auto *data = new QMimeData;
        data->setData(kLayerMime, bytes);
        return data;
    }
    return nullptr;
}

Qt::DropActions GisLegendModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

GisLayer *GisLegendModel::draggedLayer(const QMimeData *data) const
{
    if (!m_map || !data || !data->hasFormat(kLayerMime))
        return nullptr;
    QByteArray bytes = data->data(kLayerMime);
    QDataStream in(&bytes, QIODevice::ReadOnly);
    qint32 position = -1;
    QString name;
    in >> position >> name;
    GisLayer *layer = m_map->layer(position);
    // The name must match the layer now at that position, so a drag started before the order
    // changed is refused when another name is found there.
    return in.status() == QDataStream::Ok && layer && layer->name() == name ? layer : nullptr;
}

// Gives the drawing position for the dragged layer, counted with that layer taken out, or -1 for
// no move. Rows run opposite to positions: for A, B, C, D at 3, 2, 1, 0, dropping D just above B
// gives 1 + 1 = 2, which places it between A and B.
int GisLegendModel::dropPosition(const GisLayer *dragged, int row, const QModelIndex &parent) const
{
    const Node *p = nodeOf(parent);
    const int from = m_map->position(dragged);
    // Drawing position of a layer once the dragged one is taken out.
    const auto without = [&](const GisLayer *layer) {
        const int at = m_map->position(layer);
        return at > from ? at - 1 : at;
    };
    // Children are sorted from the top of the drawing order down, so the first is the group's
    // topmost layer and the last its lowest.
    const auto topLayer = [&](const Node *n) { return n->kind == RowKind::Group ? n->children.front()->layer : n->layer; };
    const auto bottomLayer = [&](const Node *n) { return n->kind == RowKind::Group ? n->children.back()->layer : n->layer; };

    // A drop on an entry counts as a drop on its layer.
    if (p->kind == RowKind::Entry)
        p = p->parent;
    if (p->kind == RowKind::Layer)
        return p->layer == dragged ? -1 : m_map->position(p->layer); // on a layer: take its place
    if (row < 0) {
        if (p->kind != RowKind::Group)
            return -1; // on the empty part of the view
        const GisLayer *top = topLayer(p);
        return top == dragged ? -1 : without(top) + 1; // on a group: its top
    }
    if (p->children.empty())
        return -1;
    if (row < int(p->children.size())) {
        const GisLayer *above = topLayer(p->children[std::size_t(row)].get());
        return above == dragged ? -1 : without(above) + 1; // just above that row
    }
    // Taking the lowest layer's place pushes that layer up by one, so the dragged one ends below
    // it.
    const GisLayer *below = bottomLayer(p->children.back().get());
    return below == dragged ? -1 : without(below); // below the last row
}

bool GisLegendModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                     const QModelIndex &parent) const
{
    // Makes the same decision as dropMimeData(), so the view's feedback during the drag agrees
    // with what a drop will do.
    const GisLayer *dragged = draggedLayer(data);
    return action == Qt::MoveAction && dragged && dropPosition(dragged, row, parent) >= 0;
}

bool GisLegendModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                  const QModelIndex &parent)
{
    if (action == Qt::IgnoreAction)
        return true;
    GisLayer *dragged = draggedLayer(data);
    if (action != Qt::MoveAction || !dragged)
        return false;
    const int target = dropPosition(dragged, row, parent);
    if (target < 0)
        return false;
    // Only the drawing order changes; onLayerMoved() then moves the row. Group membership comes
    // from the map's hierarchy, so a layer dropped among a group's rows does not join that group.
    m_map->moveTo(dragged, target);
    return true;
}

} // namespace gis
