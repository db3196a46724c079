#pragma once

#include "categories/uLegendTree.h"
#include "categories/uTreeFileReader.h"

#include <QAbstractItemModel>
#include <QFont>

#include <memory>

class QTreeView;

/// The legend tree as a Qt item model with one column: a node's caption (Qt::DisplayRole),
/// its hint (Qt::ToolTipRole, none when empty), its font by kind (Qt::FontRole) and its
/// expanded state (ExpandedRole). The model shows a tree of its own or one it is given.
class TLegendTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        NodeRole = Qt::UserRole + 1, ///< the TLegendNode pointer, as quintptr
        KindRole,                    ///< TNodeKind as int
        ExpandedRole,                ///< bool; settable
    };

    /// A model of a tree of its own.
    explicit TLegendTreeModel(QObject *parent = nullptr);
    /// A model of `tree` (not owned; it must outlive the model). Whoever changes the tree's
    /// structure brackets the change with BeginChange() and EndChange().
    explicit TLegendTreeModel(TLegendTree &tree, QObject *parent = nullptr);
    ~TLegendTreeModel() override;

    /// The tree shown. Change its nodes only between BeginChange() and EndChange(), or call
    /// RecordsChanged() after changing records alone.
    TLegendTree &Tree() { return *m_tree; }
    const TLegendTree &Tree() const { return *m_tree; }

    /// Loads the tree file (see treefile::LoadFromFile) and resets the model. On a format
    /// error the nodes read so far stay shown and the result carries the message.
    treefile::TLoadResult LoadFromFile(const QString &path);
    /// Removes every node.
    void Clear();
    /// Brackets a change of the tree's structure.
    void BeginChange();
    void EndChange();
    /// Tells views that records changed (for example after TTreeParser::WriteBack()).
    void RecordsChanged();

    /// The font of entries; headings and groups are derived from it.
    void SetTreeFont(const QFont &font);
    const QFont &TreeFont() const { return m_font; }

    /// The node of an index; null for an invalid index.
    TLegendNode *NodeOf(const QModelIndex &index) const;
    /// The index of a node of this tree; invalid for the root or null.
    QModelIndex IndexOf(const TLegendNode *node) const;

    /// Expands in `view` the nodes stored expanded, hides nodes stored invisible, and from
    /// now on keeps each node's expanded flag in step with the view.
    void AttachView(QTreeView &view);
    /// Expands and hides in `view` as the stored states say (after a load).
    void ApplyStatesTo(QTreeView &view) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const TLegendNode &nodeOrRoot(const QModelIndex &index) const;

    std::unique_ptr<TLegendTree> m_ownTree;
    TLegendTree *m_tree;
    QFont m_font;
};
