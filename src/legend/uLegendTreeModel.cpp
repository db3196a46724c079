/*
 * Shows a tree of legend nodes to Qt's views as a model with one column. An index carries its
 * node's pointer, and NodeOf and IndexOf convert between the two; the root has no row and stands
 * for the invalid index. Loading and clearing run inside a model reset, and other changes of
 * structure belong between BeginChange and EndChange. AttachView joins both directions: a reset
 * copies the nodes' hidden and expanded states to the view, and the view's expanding and
 * collapsing is written back to the nodes.
 */
#include "legend/uLegendTreeModel.h"

#include "legend/uLegendNodeStyle.h"

#include <QTreeView>

TLegendTreeModel::TLegendTreeModel(QObject *parent)
    : QAbstractItemModel(parent), m_ownTree(std::make_unique<TLegendTree>()), m_tree(m_ownTree.get())
{
}

// The tree is borrowed, not owned, so it must outlive the model.
TLegendTreeModel::TLegendTreeModel(TLegendTree &tree, QObject *parent) : QAbstractItemModel(parent), m_tree(&tree) {}

TLegendTreeModel::~TLegendTreeModel() = default;

treefile::TLoadResult TLegendTreeModel::LoadFromFile(const QString &path)
{
    beginResetModel();
    treefile::TLoadResult result = treefile::LoadFromFile(path, *m_tree);
    // Reached whatever the load returned, so the views reread the tree after a failure too.
    endResetModel();
    return result;
}

void TLegendTreeModel::Clear()
{
    beginResetModel();
    m_tree->Clear();
    endResetModel();
}

// Each call needs its EndChange. LoadFromFile and Clear open a reset themselves and must not be
// called in between.
void TLegendTreeModel::BeginChange()
{
    beginResetModel();
}

void TLegendTreeModel::EndChange()
{
    endResetModel();
}

void TLegendTreeModel::RecordsChanged()
{
    // Walk every parent once and report its rows changed.
    TLegendTree::Walk(m_tree->Root(), [this](const TLegendNode &node) {
        // The first child speaks for all its siblings: a parent of 4 children is reported once, as
        // rows 0 to 3.
        if (node.Index() == 0)
            Q_EMIT dataChanged(IndexOf(&node), IndexOf(node.Parent()->Children().back().get()));
        return true;
    });
}

void TLegendTreeModel::SetTreeFont(const QFont &font)
{
    m_font = font;
    if (!m_tree->IsEmpty())
        RecordsChanged();
}

TLegendNode *TLegendTreeModel::NodeOf(const QModelIndex &index) const
{
    // Another model's index, such as a proxy's, holds a pointer that is not a node, so it must not
    // reach the cast.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<TLegendNode *>(index.internalPointer());
}

const TLegendNode &TLegendTreeModel::nodeOrRoot(const QModelIndex &index) const
{
    const TLegendNode *node = NodeOf(index);
    return node ? *node : m_tree->Root();
}

QModelIndex TLegendTreeModel::IndexOf(const TLegendNode *node) const
{
    // The root gives the invalid index, which is how Qt expects the parent of a top-level row to
    // be reported.
    if (!node || !node->Parent())
        return {};
    return createIndex(node->Index(), 0, const_cast<TLegendNode *>(node));
}

QModelIndex TLegendTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const TLegendNode &owner = nodeOrRoot(parent);
    // Checked first so that Child is asked only for rows that exist.
    if (column != 0 || row < 0 || row >= owner.ChildCount())
        return {};
    return createIndex(row, 0, owner.Child(row));
}

QModelIndex TLegendTreeModel::parent(const QModelIndex &child) const
{
    const TLegendNode *node = NodeOf(child);
    return node ? IndexOf(node->Parent()) : QModelIndex();
}

int TLegendTreeModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return nodeOrRoot(parent).ChildCount();
}

int TLegendTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TLegendTreeModel::data(const QModelIndex &index, int role) const
{
    const TLegendNode *node = NodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return node->Text();
    case Qt::ToolTipRole: {
        const QString hint = node->HintText();
        // An invalid value, unlike an empty text, tells the view there is no hint.
        return hint.isEmpty() ? QVariant() : QVariant(hint);
    }
    case Qt::FontRole:
        return LegendNodeFont(node->Kind(), m_font);
    case NodeRole:
        // The address as a plain number: the receiver casts it back and may use it only while the
        // node exists.
        return QVariant::fromValue(reinterpret_cast<quintptr>(node));
    case KindRole:
        return static_cast<int>(node->Kind());
    case ExpandedRole:
        return node->IsExpanded();
    default:
        return {};
    }
}

bool TLegendTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TLegendNode *node = NodeOf(index);
    if (!node || role != ExpandedRole)
        return false;
    // Signals only a real change; setting the present value again still counts as success.
    if (node->IsExpanded() != value.toBool()) {
        node->SetExpanded(value.toBool());
        Q_EMIT dataChanged(index, index, {ExpandedRole});
    }
    return true;
}

Qt::ItemFlags TLegendTreeModel::flags(const QModelIndex &index) const
{
    if (!NodeOf(index))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void TLegendTreeModel::ApplyStatesTo(QTreeView &view) const
{
    TLegendTree::Walk(m_tree->Root(), [&](const TLegendNode &node) {
        const QModelIndex index = IndexOf(&node);
        view.setRowHidden(node.Index(), index.parent(), !node.IsVisible());
        // The view may answer with its expanded or collapsed signal; once attached, that writes
        // the same state back to the node and goes no further.
        if (node.ChildCount() > 0)
            view.setExpanded(index, node.IsExpanded());
        return true;
    });
}

void TLegendTreeModel::AttachView(QTreeView &view)
{
    // Must precede the modelReset connection below: slots run in the order they were connected, so
    // the view first drops its old states and then receives the nodes'.
    view.setModel(this);
    ApplyStatesTo(view);
    QTreeView *target = &view;
    // The view is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards.
    connect(this, &QAbstractItemModel::modelReset, target, [this, target] { ApplyStatesTo(*target); });
    // Storing the user's choice in the node lets it survive a reset that keeps the node.
    connect(target, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (TLegendNode *node = NodeOf(index))
            node->SetExpanded(true);
    });
    connect(target, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (TLegendNode *node = NodeOf(index))
            node->SetExpanded(false);
    });
}
