#pragma once

// Writes the category tree file that a dataset's publisher installs beside the map project:
// the node stream of a virtual tree, version 2, with one seven-text record per node.

#include <QByteArray>
#include <QString>

#include <vector>

namespace sample {

struct TreeRecord {
    QString caption;
    QString hint;
    QString layerRef;
    QString colorText;
    QString fieldName;
    QString categoryValue;
    QString extraText;
};

struct TreeNode {
    TreeRecord record;
    bool hasRecord = true;  ///< false: the node is written without a record chunk
    bool expanded = false;
    std::vector<TreeNode> children;
};

struct TreeWriteOptions {
    bool writeCaptions = false; ///< add a caption chunk (UTF-16) to every node with a caption
    unsigned nodeHeight = 18;
};

/// The bytes of a tree file holding `topLevel` in display order.
QByteArray legendTreeBytes(const std::vector<TreeNode> &topLevel, const TreeWriteOptions &options = {});

/// Writes the tree file to `path` through a temporary file. False with `error` set on failure.
bool writeLegendTree(const QString &path, const std::vector<TreeNode> &topLevel, QString *error,
                     const TreeWriteOptions &options = {});

} // namespace sample
