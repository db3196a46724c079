#pragma once

// The legend tree as data: nodes with their record, stored states and children, in display
// order. No widget: the tree file reader fills it, TTreeParser indexes it and
// TLegendTreeModel shows it in a QTreeView.

#include "categories/uMyRec.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/// Node state bits as the tree file stores them.
namespace nodestate {
inline constexpr quint16 Initialized = 1u << 0;
inline constexpr quint16 Expanded = 1u << 5;
inline constexpr quint16 HasChildren = 1u << 6;
inline constexpr quint16 Visible = 1u << 7;
inline constexpr quint16 Selected = 1u << 8;
inline constexpr quint16 Filtered = 1u << 15;
} // namespace nodestate

/// How the legend tree draws a node, which also says what kind of thing it is.
enum class TNodeKind {
    Heading, ///< a top-level node: bold italic, 9 points
    Group,   ///< a lower node with no layer, field, category value or extra text: bold
    Entry,   ///< any other node: an actionable entry in the tree's normal font
};

/// One node of the legend tree. Owns its children; the parent pointer is null only for
/// the invisible root.
class TLegendNode {
public:
    TLegendNode() = default;
    TLegendNode(const TLegendNode &) = delete;
    TLegendNode &operator=(const TLegendNode &) = delete;
    ~TLegendNode();

    /// The node's record; a node that never received one shows "Not assigned".
    /// The tree file reader gives every node a record (seven empty texts when the file
    /// holds none for it).
    std::optional<TMyRec> Record;
    quint16 States = 0;      ///< stored state bits (see nodestate)
    quint32 Height = 0;      ///< stored height in pixels (low 16 bits used)
    quint8 Alignment = 0;    ///< stored line/button alignment; no effect here
    quint8 CheckState = 0;   ///< stored check state; the legend tree shows no check boxes
    quint8 CheckType = 0;    ///< stored check type

    /// True when the node opens expanded.
    bool IsExpanded() const { return (States & nodestate::Expanded) != 0; }
    void SetExpanded(bool expanded);
    /// True unless the stored states mark the node as not visible.
    bool IsVisible() const { return (States & nodestate::Visible) != 0; }

    TLegendNode *Parent() const { return m_parent; }
    const std::vector<std::unique_ptr<TLegendNode>> &Children() const { return m_children; }
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    TLegendNode *Child(int index) const { return m_children.at(static_cast<size_t>(index)).get(); }
    /// Position among the parent's children (0 for the root).
    int Index() const { return m_index; }
    /// Number of ancestors below the root: 0 for a top-level node, -1 for the root.
    int Level() const;

    /// Appends a new, empty node as the last child and returns it (owned by this node).
    TLegendNode *AddChild();
    /// Removes every child.
    void ClearChildren();

    /// Caption shown for the node: the record's Caption, or "Not assigned" without record.
    QString Text() const;
    /// Tooltip of the node: the record's Hint, or "Not assigned" without record.
    QString HintText() const;
    /// The node's kind, from its level and record (ColorText and Hint play no part).
    TNodeKind Kind() const;

private:
    TLegendNode *m_parent = nullptr;
    int m_index = 0;
    std::vector<std::unique_ptr<TLegendNode>> m_children;
};

/// The text shown for a node without a record, as caption and as hint.
inline constexpr const char *kNotAssignedText = "Not assigned";

/// The whole legend tree: an invisible root whose children are the top-level nodes.
class TLegendTree {
public:
    TLegendTree() = default;
    TLegendTree(const TLegendTree &) = delete;
    TLegendTree &operator=(const TLegendTree &) = delete;

    TLegendNode &Root() { return m_root; }
    const TLegendNode &Root() const { return m_root; }
    /// Removes every node.
    void Clear() { m_root.ClearChildren(); }
    /// Number of nodes below the root.
    int NodeCount() const;
    bool IsEmpty() const { return m_root.ChildCount() == 0; }

    /// Calls `visit` for `from` (unless it is the root) and every node below it, in display
    /// order (a node before its children, children in order). `visit` returns false to stop;
    /// the walk then returns false too.
    static bool Walk(const TLegendNode &from, const std::function<bool(const TLegendNode &)> &visit);
    static bool Walk(TLegendNode &from, const std::function<bool(TLegendNode &)> &visit);
    /// The first node in display order whose Caption equals `caption` exactly, or null.
    const TLegendNode *FindCaption(const QString &caption) const;
    TLegendNode *FindCaption(const QString &caption);

private:
    TLegendNode m_root;
};
