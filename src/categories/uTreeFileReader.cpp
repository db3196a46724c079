#include "categories/uTreeFileReader.h"

#include "common/uAnsiCodec.h"

#include <QFile>
#include <QFileInfo>

#include <array>

namespace treefile {
namespace {

constexpr qint32 kNodeChunk = 1;
constexpr qint32 kBaseChunk = 2;
constexpr qint32 kCaptionChunk = 3;
constexpr qint32 kRecordChunk = 4;

constexpr qint64 kHeaderSize = 8;
constexpr qint64 kSignatureSize = 12;

/// A failed read; carries one of the messages above.
struct Failure {
    const char *message;
};

class Reader {
public:
    explicit Reader(QByteArrayView data) : m_data(data) {}

    void readAll(TLegendTree &tree)
    {
        if (m_data.size() < kSignatureSize)
            throw Failure{kNotEnoughData};
        std::array<quint16, 6> unit{};
        for (int i = 0; i < 6; ++i)
            unit[static_cast<size_t>(i)] = u16(i * 2);
        if (unit[0] != 0x2045 || unit[1] != u'V' || unit[2] != u'T' || unit[5] != 0x2046)
            throw Failure{kWrongFormat};
        m_version = unit[3];
        if (m_version > kMaxVersion)
            throw Failure{kUnknownVersion};
        m_pos = kSignatureSize;

        quint32 count = 0x7FFFFFFF;
        if (m_version >= 2) {
            if (m_pos + 4 > m_data.size())
                throw Failure{kNotEnoughData};
            count = u32(m_pos);
            m_pos += 4;
        }
        while (m_pos < m_data.size() && count > 0) {
            --count;
            readNode(*tree.Root().AddChild(), 0, -1);
        }
        // Anything after the last top-level node is ignored.
    }

private:
    quint16 u16(qint64 at) const
    {
        return static_cast<quint16>(byte(at) | (byte(at + 1) << 8));
    }
    quint32 u32(qint64 at) const
    {
        return byte(at) | (byte(at + 1) << 8) | (byte(at + 2) << 16) | (byte(at + 3) << 24);
    }
    qint32 i32(qint64 at) const { return static_cast<qint32>(u32(at)); }
    quint32 byte(qint64 at) const { return static_cast<unsigned char>(m_data[at]); }

    /// Fails unless `count` bytes from the position lie inside both `end` (the end of the
    /// enclosing node or chunk, -1 for none) and the data.
    void need(qint64 count, qint64 end) const
    {
        if (end >= 0 && m_pos + count > end)
            throw Failure{kUnexpectedData};
        if (m_pos + count > m_data.size())
            throw Failure{kTruncated};
    }

    void readHeader(qint64 end, qint32 &type, qint32 &size)
    {
        need(kHeaderSize, end);
        type = i32(m_pos);
        size = i32(m_pos + 4);
        m_pos += kHeaderSize;
    }

    /// Reads one node chunk into `node`; `parentEnd` is the end of the enclosing node
    /// (-1 for a top-level node).
    void readNode(TLegendNode &node, int depth, qint64 parentEnd)
    {
        if (depth > kMaxDepth)
            throw Failure{kTooDeep};
        node.Record = TMyRec{};
        qint32 type = 0;
        qint32 size = 0;
        readHeader(parentEnd, type, size);
        if (type != kNodeChunk)
            throw Failure{kAnchorMissing};
        const qint64 nodeEnd = m_pos + size;
        if (parentEnd >= 0 && nodeEnd > parentEnd)
            throw Failure{kUnexpectedData};

        while (m_pos < nodeEnd) {
            readHeader(nodeEnd, type, size);
            if (type == kBaseChunk) {
                // The base chunk's size also covers the children; it is not used.
                readBase(node, depth, nodeEnd);
                continue;
            }
            if (size < 0)
                throw Failure{kBadChunkSize};
            need(size, nodeEnd);
            const qint64 chunkEnd = m_pos + size;
            if (type == kRecordChunk && size > 0)
                readRecord(*node.Record, chunkEnd);
            // Caption chunks (the caption comes from the record) and unknown chunks are
            // skipped; after a record, reading goes on at the chunk's end whatever the
            // record used.
            static_assert(kCaptionChunk != kRecordChunk);
            m_pos = chunkEnd;
        }
        if (m_pos != nodeEnd)
            throw Failure{kUnexpectedData};
    }

    void readBase(TLegendNode &node, int depth, qint64 nodeEnd)
    {
        const qint64 bodySize = m_version >= 2 ? 17 : 12;
        need(bodySize, nodeEnd);
        const quint32 childCount = u32(m_pos);
        node.Height = u32(m_pos + 4) & 0xFFFFu;
        quint16 states = 0;
        if (m_version >= 2) {
            states = u16(m_pos + 8);
            node.Alignment = static_cast<quint8>(byte(m_pos + 10));
            node.CheckState = static_cast<quint8>(byte(m_pos + 11));
            node.CheckType = static_cast<quint8>(byte(m_pos + 12));
        } else {
            // One byte of states, widened: bit 7 set also sets bit 8, else bit 7 is set.
            states = static_cast<quint16>(byte(m_pos + 8));
            states |= (states & 0x80u) ? 0x100u : 0x80u;
            node.Alignment = static_cast<quint8>(byte(m_pos + 9));
            node.CheckState = static_cast<quint8>(byte(m_pos + 10));
            node.CheckType = static_cast<quint8>(byte(m_pos + 11));
        }
        // The legend tree allows no multiple selection: nothing loads selected.
        node.States = static_cast<quint16>(states & ~nodestate::Selected);
        m_pos += bodySize;

        // Every child needs at least a chunk header, so an absurd count ends at the node's
        // end with an error instead of running on.
        for (quint32 i = 0; i < childCount; ++i)
            readNode(*node.AddChild(), depth + 1, nodeEnd);
    }

    /// Seven length-prefixed texts, read no further than `chunkEnd`. A text whose length
    /// is negative or runs past the chunk ends the record: it and the texts after it stay
    /// empty.
    void readRecord(TMyRec &record, qint64 chunkEnd)
    {
        QString *fields[] = {&record.Caption,  &record.Hint,          &record.LayerRef, &record.ColorText,
                             &record.FieldName, &record.CategoryValue, &record.ExtraText};
        for (QString *field : fields) {
            if (m_pos + 4 > chunkEnd)
                return;
            const qint32 length = i32(m_pos);
            m_pos += 4;
            if (length < 0 || length > chunkEnd - m_pos)
                return;
            *field = ansi::fromAnsi(m_data.data() + m_pos, length);
            m_pos += length;
        }
    }

    QByteArrayView m_data;
    qint64 m_pos = 0;
    quint16 m_version = 0;
};

} // namespace

TLoadResult LoadFromBytes(QByteArrayView data, TLegendTree &tree)
{
    tree.Clear();
    Reader reader(data);
    try {
        reader.readAll(tree);
    } catch (const Failure &failure) {
        return {false, QString::fromLatin1(failure.message)};
    }
    return {};
}

TLoadResult LoadFromFile(const QString &path, TLegendTree &tree)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {false, QStringLiteral("Unable to open the tree file %1: %2")
                           .arg(QFileInfo(path).absoluteFilePath(), file.errorString())};
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return {false, QStringLiteral("Unable to read the tree file %1: %2")
                           .arg(QFileInfo(path).absoluteFilePath(), file.errorString())};
    }
    return LoadFromBytes(data, tree);
}

} // namespace treefile
