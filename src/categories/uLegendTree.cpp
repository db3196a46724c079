/*
 * Grows, classifies and searches a tree in which each node owns its children and points back to
 * its parent. Counting and caption search both run through one walk, which passes over the
 * parentless root, so callers see real nodes only. Level and kind are worked out on request from
 * the parent chain and the record, not stored.
 */
#include "categories/uLegendTree.h"

#include <vector>

TLegendNode::~TLegendNode() = default;

void TLegendNode::SetExpanded(bool expanded)
{
    if (expanded)
        States |= nodestate::Expanded;
    else
        States &= static_cast<quint16>(~nodestate::Expanded);
}

int TLegendNode::Level() const
{
    // The root has no ancestors and stays at -1; a top-level node counts the root once and gets 0.
    int level = -1;
    for (const TLegendNode *node = m_parent; node; node = node->m_parent)
        ++level;
    return level;
}

TLegendNode *TLegendNode::AddChild()
{
    auto child = std::make_unique<TLegendNode>();
    child->m_parent = this;
    // Taken before the append, so the first child gets 0. Node addresses stay valid as the vector
    // grows, because it holds pointers.
    child->m_index = ChildCount();
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

void TLegendNode::ClearChildren()
{
    // Destroys the whole subtree, so pointers to nodes in it become invalid.
    m_children.clear();
}

QString TLegendNode::Text() const
{
    return Record ? Record->Caption : QString::fromLatin1(kNotAssignedText);
}

QString TLegendNode::HintText() const
{
    return Record ? Record->Hint : QString::fromLatin1(kNotAssignedText);
}

TNodeKind TLegendNode::Kind() const
{
    // Tested before the record, so a top-level node is a heading even without one.
    if (Level() == 0)
        return TNodeKind::Heading;
    if (!Record)
        return TNodeKind::Group;
    const TMyRec &r = *Record;
    if (r.LayerRef.isEmpty() && r.FieldName.isEmpty() && r.CategoryValue.isEmpty() && r.ExtraText.isEmpty())
        return TNodeKind::Group;
    return TNodeKind::Entry;
}

int TLegendTree::NodeCount() const
{
    int count = 0;
    Walk(m_root, [&count](const TLegendNode &) {
        ++count;
        return true;
    });
    return count;
}

namespace {

// Pre-order walk with an explicit stack, so a deep tree cannot exhaust the call stack.
template <typename Node, typename Visit>
bool walkFrom(Node &from, const Visit &visit)
{
    std::vector<Node *> pending{&from};
    while (!pending.empty()) {
        Node *node = pending.back();
        pending.pop_back();
        if (node->Parent() && !visit(*node))
            return false;
        // Read after the visit, so children that `visit` adds to this node are walked too. Pushing
        // them in reverse lets the first child be popped first: for A with child A1, then B, the
        // order is A, A1, B.
        const auto &children = node->Children();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back(child->get());
    }
    return true;
}

} // namespace

bool TLegendTree::Walk(const TLegendNode &from, const std::function<bool(const TLegendNode &)> &visit)
{
    return walkFrom(from, visit);
}

bool TLegendTree::Walk(TLegendNode &from, const std::function<bool(TLegendNode &)> &visit)
{
    return walkFrom(from, visit);
}

const TLegendNode *TLegendTree::FindCaption(const QString &caption) const
{
    const TLegendNode *found = nullptr;
    Walk(m_root, [&](const TLegendNode &node) {
        if (node.Record && node.Record->Caption == caption) {
            found = &node;
            // Stopping here makes the first match in display order win when captions repeat.
            return false;
        }
        return true;
    });
    return found;
}

TLegendNode *TLegendTree::FindCaption(const QString &caption)
{
    // std::as_const picks the const overload; without it this method would call itself endlessly.
    return const_cast<TLegendNode *>(std::as_const(*this).FindCaption(caption));
}
