#pragma once

// Builds legend tree files byte by byte for tests: the signature, the top-level count and
// node chunks with base, record, caption and other chunks, in the layout the publishing
// tool writes. Deliberately independent of the reader.

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <optional>
#include <vector>

namespace treebuilder {

inline constexpr quint16 kInitialized = 0x0001;
inline constexpr quint16 kExpanded = 0x0020;
inline constexpr quint16 kHasChildren = 0x0040;
inline constexpr quint16 kVisible = 0x0080;

inline void putU16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}
inline void putU32(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}
inline QByteArray chunk(qint32 type, const QByteArray &body, std::optional<qint32> size = std::nullopt)
{
    QByteArray out;
    putU32(out, quint32(type));
    putU32(out, quint32(size.value_or(qint32(body.size()))));
    return out + body;
}

/// Seven texts as the node record chunk's body: each a 32-bit length and its bytes.
inline QByteArray recordBody(const QList<QByteArray> &texts)
{
    QByteArray body;
    for (int i = 0; i < 7; ++i) {
        const QByteArray text = i < texts.size() ? texts[i] : QByteArray();
        putU32(body, quint32(text.size()));
        body += text;
    }
    return body;
}

struct Node {
    /// Caption, Hint, LayerRef, ColorText, FieldName, CategoryValue, ExtraText (missing ones
    /// empty); without texts no record chunk is written.
    QList<QByteArray> texts;
    quint16 states = kInitialized | kVisible;
    quint32 height = 18;
    std::vector<Node> children;
    /// Written after the record: a caption chunk (UTF-16LE of the caption) when true.
    bool captionChunk = false;
    /// Extra chunks written after everything else, whole (header included).
    QByteArray extraChunks;
    /// When set, replaces the record chunk's body.
    std::optional<QByteArray> rawRecord;

    static Node make(const QList<QByteArray> &texts, std::vector<Node> children = {})
    {
        Node node;
        node.texts = texts;
        node.children = std::move(children);
        if (!node.children.empty())
            node.states |= kHasChildren;
        return node;
    }
};

inline QByteArray signature(quint16 version, quint16 blank = 0x0020)
{
    QByteArray out;
    for (quint16 unit : {quint16(0x2045), quint16('V'), quint16('T'), version, blank, quint16(0x2046)})
        putU16(out, unit);
    return out;
}

inline QByteArray node(const Node &n, int version = 2)
{
    QByteArray base;
    putU32(base, quint32(n.children.size()));
    putU32(base, n.height);
    if (version >= 2) {
        putU16(base, n.states);
        base.append(char(0)).append(char(0)).append(char(0));
        putU32(base, 0);
    } else {
        base.append(char(n.states & 0xFF));
        base.append(char(0)).append(char(0)).append(char(0));
    }
    for (const Node &child : n.children)
        base += node(child, version);
    QByteArray inner = chunk(2, base);
    if (n.rawRecord)
        inner += chunk(4, *n.rawRecord);
    else if (!n.texts.isEmpty())
        inner += chunk(4, recordBody(n.texts));
    if (n.captionChunk && !n.texts.isEmpty()) {
        const QString caption = QString::fromLatin1(n.texts.first());
        inner += chunk(3, QByteArray(reinterpret_cast<const char *>(caption.utf16()), caption.size() * 2));
    }
    inner += n.extraChunks;
    return chunk(1, inner);
}

/// A whole file; `count` overrides the top-level count of version 2.
inline QByteArray file(const std::vector<Node> &nodes, int version = 2, std::optional<quint32> count = std::nullopt)
{
    QByteArray out = signature(quint16(version));
    if (version >= 2)
        putU32(out, count.value_or(quint32(nodes.size())));
    for (const Node &n : nodes)
        out += node(n, version);
    return out;
}

} // namespace treebuilder
