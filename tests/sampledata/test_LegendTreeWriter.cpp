/*
 * Checks the bytes that legendTreeBytes() produces for a legend tree. Both tests build TreeNode
 * values in memory, serialise them and read the result at known offsets through int32At(), so a
 * change of the layout shows up as a wrong number or size. The first pins down a single node; the
 * second follows the chunk sizes from a parent with three children to the node after it.
 */
#include "sampledata/LegendTreeWriter.h"

#include <QtEndian>

#include <gtest/gtest.h>

using sample::TreeNode;

namespace {

qint32 int32At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

} // namespace

TEST(LegendTreeWriter, WritesTheSmallestTreeByteForByte)
{
    TreeNode node;
    node.record.caption = QStringLiteral("A");
    const QByteArray bytes = sample::legendTreeBytes({node});

    // Guards the reads at fixed offsets below, which don't check the length themselves.
    ASSERT_EQ(bytes.size(), 86);
    const QByteArray expectedStart = QByteArray::fromHex("45205600540002002000462001000000"
                                                         "010000003e000000"
                                                         "0200000011000000");
    EXPECT_EQ(bytes.left(expectedStart.size()).toHex(), expectedStart.toHex());
    EXPECT_EQ(int32At(bytes, 32), 0) << "child count";
    const quint16 states = qFromLittleEndian<quint16>(bytes.constData() + 40);
    EXPECT_EQ(states & 0x0001, 0x0001) << "initialised";
    EXPECT_EQ(states & ~0xDDE9, 0) << "only the states a writer keeps";
    const QByteArray record = QByteArray::fromHex("040000001d000000" "0100000041"
                                                  "000000000000000000000000000000000000000000000000");
    // The record follows the base chunk: 16 bytes before the first node, 8 of node header, then 8
    // + 17 of base chunk make 49.
    EXPECT_EQ(bytes.mid(49).toHex(), record.toHex());
}

TEST(LegendTreeWriter, NestsChildrenInsideTheBaseChunkAndEncodesAnsi)
{
    TreeNode parent;
    parent.record.caption = QStringLiteral("Landscapes");
    parent.expanded = true;
    for (const char *name : {"Fen", "Île", "Roddon"}) {
        TreeNode child;
        child.record.caption = QString::fromUtf8(name);
        child.record.categoryValue = QString::fromUtf8(name).toUpper();
        parent.children.push_back(child);
    }
    TreeNode bare;
    bare.hasRecord = false;
    const QByteArray bytes = sample::legendTreeBytes({parent, bare});

    EXPECT_EQ(int32At(bytes, 12), 2) << "top-level count";
    // The first node chunk holds its base chunk, which holds the three children.
    const qint32 nodeSize = int32At(bytes, 20);
    const qint32 baseSize = int32At(bytes, 28);
    EXPECT_EQ(int32At(bytes, 32), 3) << "child count";
    const quint16 states = qFromLittleEndian<quint16>(bytes.constData() + 40);
    EXPECT_TRUE(states & 0x0020) << "expanded";
    EXPECT_TRUE(states & 0x0040) << "has children";
    // A base chunk without children has a body of 17 bytes, and a nested child costs at least its
    // 8-byte header, so three children must bring it above 41.
    EXPECT_GT(baseSize, 17 + 3 * 8);
    EXPECT_LT(baseSize, nodeSize);
    // The length 7 is passed because the text holds zero bytes, where a plain C string would end.
    // In UTF-8 the caption would take 4 bytes, not 3.
    EXPECT_TRUE(bytes.contains(QByteArray("\x03\x00\x00\x00\xCEle", 7))) << "Windows-1252 caption";
    // The node without a record is a node chunk holding only its base chunk.
    const int bareStart = 16 + 8 + nodeSize;
    EXPECT_EQ(int32At(bytes, bareStart), 1);
    EXPECT_EQ(int32At(bytes, bareStart + 4), 8 + 17);
    EXPECT_EQ(bytes.size(), bareStart + 8 + 8 + 17);
}
