#pragma once

// Reader of the legend tree file (".dat"): a signature with a version (0, 1 or 2), for
// version 2 a top-level node count, then one node chunk per top-level node. A node chunk
// holds a base chunk (child count, height, states; the child node chunks follow its body),
// a node record chunk (seven length-prefixed ANSI texts) and a caption chunk (read and
// dropped); other chunks are skipped. All integers little-endian.
//
// The reader trusts no length in the file: no read passes the end of the chunk or node
// that holds it, nor the end of the data, and no length makes it allocate more than the
// file holds.

#include "categories/uLegendTree.h"

#include <QByteArrayView>
#include <QString>

namespace treefile {

// The reader's messages.
inline constexpr const char *kNotEnoughData = "Unable to load tree structure, not enough data available.";
inline constexpr const char *kWrongFormat = "Unable to load tree structure, the format is wrong.";
inline constexpr const char *kUnknownVersion = "Unable to load tree structure, the version is unknown.";
inline constexpr const char *kAnchorMissing = "Stream data corrupt. A node's anchor chunk is missing.";
inline constexpr const char *kUnexpectedData = "Stream data corrupt. Unexpected data after node's end position.";
/// The data ends inside a node.
inline constexpr const char *kTruncated = "Unable to load tree structure, the file ends inside a node.";
/// A chunk announces a negative size.
inline constexpr const char *kBadChunkSize = "Stream data corrupt. A chunk has a negative size.";
/// Nodes nested deeper than kMaxDepth levels.
inline constexpr const char *kTooDeep = "Unable to load tree structure, the nodes are nested too deeply.";

/// Deepest nesting accepted (top-level nodes are level 0).
inline constexpr int kMaxDepth = 1000;

/// Highest file version read.
inline constexpr quint16 kMaxVersion = 2;

/// The outcome of a load: ok, or the message that stopped it.
struct TLoadResult {
    bool ok = true;
    QString message;
    explicit operator bool() const { return ok; }
};

/// Clears `tree` and fills it from `data`. On a format error the tree keeps the nodes read
/// up to that point and the result carries the message. Every node read gets a record
/// (seven empty texts when the file holds none); the selected state bit is cleared.
TLoadResult LoadFromBytes(QByteArrayView data, TLegendTree &tree);

/// Reads the file at `path` into `tree` as LoadFromBytes(). A file that cannot be opened
/// leaves the tree as it was and gives a message that names the file.
TLoadResult LoadFromFile(const QString &path, TLegendTree &tree);

} // namespace treefile
