/*
 * Keeps a flat copy of category values and colours taken from the legend tree, so that colours can
 * be edited apart from the nodes. BuildIndex() fills the copy, callers change it, and WriteBack()
 * looks up each node's value in it again. Both walks find the key node afresh, so they follow the
 * tree as it stands at that moment.
 */
#include "categories/uTreeParser.h"

#include "common/uAnsiCodec.h"

TTreeParser::TTreeParser(TLegendTree &tree, const QString &key) : m_tree(tree), m_key(key)
{
    BuildIndex();
}

TLegendNode &TTreeParser::keyNode() const
{
    TLegendNode *node = m_tree.FindCaption(m_key);
    return node ? *node : m_tree.Root();
}

void TTreeParser::BuildIndex()
{
    m_categories.clear();
    TLegendTree::Walk(keyNode(), [this](const TLegendNode &node) {
        if (node.Record && !node.Record->CategoryValue.isEmpty())
            m_categories.push_back({node.Record->CategoryValue, std::make_unique<TColorString>(node.Record->ColorText)});
        return true;
    });
}

TColorString *TTreeParser::Find(const QString &value) const
{
    for (const TCategoryEntry &entry : m_categories) {
        if (entry.Value.compare(value, Qt::CaseInsensitive) == 0)
            return entry.Color.get();
    }
    return nullptr;
}

std::optional<QString> TTreeParser::ColorOf(const QString &value) const
{
    if (const TColorString *color = Find(value))
        return color->Text();
    return std::nullopt;
}

int TTreeParser::WriteBack()
{
    int changed = 0;
    TLegendTree::Walk(keyNode(), [&](TLegendNode &node) {
        if (!node.Record || node.Record->CategoryValue.isEmpty())
            return true;
        if (const TColorString *color = Find(node.Record->CategoryValue)) {
            // The round trip turns the colour into the text a reload would give, so memory and
            // file agree and the comparison counts real changes.
            const QString stored = ansi::fromAnsi(ansi::toAnsi(color->Text()));
            if (node.Record->ColorText != stored) {
                node.Record->ColorText = stored;
                ++changed;
            }
        }
        return true;
    });
    return changed;
}
