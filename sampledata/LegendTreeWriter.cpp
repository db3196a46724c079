/*
 * Turns a tree of nodes into the bytes of a tree file by recursion. Each node becomes a chunk of
 * type, body length and body, with its children nested inside its base chunk. Because the length
 * precedes the body, every body is built in full before its header is written. All numbers are
 * little-endian.
 */
#include "LegendTreeWriter.h"

#include "AtomicFile.h"
#include "common/uAnsiCodec.h"

#include <QtEndian>

namespace sample {
namespace {

enum ChunkType : qint32 { NodeChunk = 1, BaseChunk = 2, CaptionChunk = 3, RecordChunk = 4 };

// Node state bits.
constexpr quint16 kInitialised = 0x0001;
constexpr quint16 kExpanded = 0x0020;
constexpr quint16 kHasChildren = 0x0040;
constexpr quint16 kVisible = 0x0080;
constexpr quint16 kWrittenStates = 0xDDE9;

void putInt32(QByteArray &out, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putUInt16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// The length counts the body alone, without the eight bytes of type and length.
void putChunk(QByteArray &out, ChunkType type, const QByteArray &body)
{
    putInt32(out, type);
    putInt32(out, qint32(body.size()));
    out.append(body);
}

QByteArray recordBytes(const TreeRecord &r)
{
    QByteArray out;
    // Readers tell the texts apart by order alone. Each length counts encoded bytes, and an empty
    // text still writes its length of 0.
    for (const QString *text : {&r.caption, &r.hint, &r.layerRef, &r.colorText, &r.fieldName, &r.categoryValue, &r.extraText}) {
        const QByteArray encoded = ansi::toAnsi(*text);
        putInt32(out, qint32(encoded.size()));
        out.append(encoded);
    }
    return out;
}

QByteArray nodeBytes(const TreeNode &node, const TreeWriteOptions &options)
{
    quint16 states = kInitialised | kVisible;
    if (!node.children.empty())
        states |= kHasChildren;
    if (node.expanded && !node.children.empty())
        states |= kExpanded;
    // An expanded node with children has 0x0001 + 0x0080 + 0x0040 + 0x0020 = 0x00E1, which the
    // mask leaves unchanged.
    states &= kWrittenStates;

    QByteArray base;
    putInt32(base, qint32(node.children.size()));
    putInt32(base, qint32(options.nodeHeight));
    putUInt16(base, states);
    base.append(char(50)); // line/button alignment
    base.append(char(0));  // check state
    base.append(char(0));  // check type
    putInt32(base, 0);     // reserved
    // The children belong to the base body, so their number must equal the count written first.
    for (const TreeNode &child : node.children)
        base.append(nodeBytes(child, options));

    QByteArray inner;
    putChunk(inner, BaseChunk, base);
    if (node.hasRecord)
        putChunk(inner, RecordChunk, recordBytes(node.record));
    if (options.writeCaptions && !node.record.caption.isEmpty()) {
        const QString &caption = node.record.caption;
        QByteArray utf16;
        for (const QChar c : caption)
            putUInt16(utf16, c.unicode());
        putChunk(inner, CaptionChunk, utf16);
    }
    QByteArray out;
    putChunk(out, NodeChunk, inner);
    return out;
}

} // namespace

QByteArray legendTreeBytes(const std::vector<TreeNode> &topLevel, const TreeWriteOptions &options)
{
    QByteArray out;
    // Six 16-bit units, twelve bytes in all, open the file without a chunk header.
    for (const quint16 unit : {quint16(0x2045), quint16('V'), quint16('T'), quint16(2), quint16(' '), quint16(0x2046)})
        putUInt16(out, unit);
    putInt32(out, qint32(topLevel.size()));
    for (const TreeNode &node : topLevel)
        out.append(nodeBytes(node, options));
    return out;
}

bool writeLegendTree(const QString &path, const std::vector<TreeNode> &topLevel, QString *error,
                     const TreeWriteOptions &options)
{
    return writeFileAtomically(path, legendTreeBytes(topLevel, options), error);
}

} // namespace sample
