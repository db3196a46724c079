#pragma once

#include "categories/uColorText.h"
#include "categories/uLegendTree.h"

#include <QString>

#include <memory>
#include <vector>

/// One category of the index: a category value and its colour text.
struct TCategoryEntry {
    QString Value;
    std::unique_ptr<TColorString> Color;
};

/// The categories below one node of the legend tree (in practice the node captioned
/// "Landscapes"), with their colours, in tree order. Duplicates are kept; look-ups find the
/// first entry whose value matches without regard to case. The parser reads and writes
/// the tree it was given, which must outlive it.
class TTreeParser {
public:
    /// Stores the tree and the key caption and builds the index.
    TTreeParser(TLegendTree &tree, const QString &key);
    TTreeParser(const TTreeParser &) = delete;
    TTreeParser &operator=(const TTreeParser &) = delete;

    /// Rebuilds the index: from the first node in display order whose Caption equals the
    /// key (the whole tree when none does), every node with a non-empty CategoryValue adds
    /// (CategoryValue, its ColorText) in display order, the key node included.
    void BuildIndex();

    /// The index itself; callers may change the colour texts.
    std::vector<TCategoryEntry> &Categories() { return m_categories; }
    const std::vector<TCategoryEntry> &Categories() const { return m_categories; }

    /// The colour of the first entry whose value equals `value` without regard to case, or
    /// null when there is none.
    TColorString *Find(const QString &value) const;

    /// The colour text of the first entry with that value; nothing when there is none.
    std::optional<QString> ColorOf(const QString &value) const;

    /// Writes the index back: every node below the key node (itself included; the whole tree
    /// when no node carries the key) with a non-empty CategoryValue gets the colour text of
    /// that value's first entry, as it will read once stored as ANSI text. Nodes whose
    /// value is not in the index keep theirs. Returns the number of nodes changed.
    int WriteBack();

    const QString &Key() const { return m_key; }

private:
    TLegendNode &keyNode() const;

    TLegendTree &m_tree;
    QString m_key;
    std::vector<TCategoryEntry> m_categories;
};
