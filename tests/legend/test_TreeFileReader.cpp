// The legend tree file reader: the published layout, every version, and files that are
// short, damaged or lie about their lengths.
#include "legend/TreeFileBuilder.h"
#include "categories/uTreeFileReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace treebuilder;

namespace {

QString message(const char *text)
{
    return QString::fromLatin1(text);
}

/// The captions of the tree in display order, a child indented by its level.
QStringList outline(const TLegendTree &tree)
{
    QStringList lines;
    // The walk does not pass the root itself, and its children have level 0, so top-level captions
    // get no indent. Returning true keeps the walk going.
    TLegendTree::Walk(tree.Root(), [&](const TLegendNode &node) {
        lines << QString(node.Level() * 2, QLatin1Char(' ')) + node.Text();
        return true;
    });
    return lines;
}

QByteArray fromHex(const char *hex)
{
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

} // namespace

// Numbers are little-endian. After the 12-byte signature and the 4-byte count, each chunk starts
// with a 4-byte type and a 4-byte body size. Node chunk 1 holds 0x3E = 62 bytes, so the file ends
// at 16 + 8 + 62 = 86. Inside it, chunk 2 holds 17 bytes that begin with child count, height and
// states; chunk 4 holds the record, 0x1D = 29 bytes: a length of 1, the letter, and six zero
// lengths for the empty texts.
TEST(TreeFileReader, ReadsThePublishedSmallestExample)
{
    // One top-level node whose record holds only the caption "A"; 86 bytes.
    const QByteArray bytes = fromHex("45 20 56 00 54 00 02 00 20 00 46 20"
                                     "01 00 00 00"
                                     "01 00 00 00 3E 00 00 00"
                                     "02 00 00 00 11 00 00 00"
                                     "00 00 00 00 12 00 00 00 81 00 00 00 00 00 00 00 00"
                                     "04 00 00 00 1D 00 00 00"
                                     "01 00 00 00 41"
                                     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    ASSERT_EQ(bytes.size(), 86);
    // The test builder writes the same bytes, so the files it makes below are sound.
    EXPECT_EQ(file({Node::make({"A"})}), bytes);

    TLegendTree tree;
    const treefile::TLoadResult result = treefile::LoadFromBytes(bytes, tree);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    ASSERT_EQ(tree.Root().ChildCount(), 1);
    const TLegendNode &node = *tree.Root().Child(0);
    ASSERT_TRUE(node.Record.has_value());
    EXPECT_EQ(*node.Record, (TMyRec{QStringLiteral("A"), {}, {}, {}, {}, {}, {}}));
    EXPECT_EQ(node.Height, 18u);
    EXPECT_EQ(node.ChildCount(), 0);
    EXPECT_TRUE(node.IsVisible());
    EXPECT_FALSE(node.IsExpanded());
}

TEST(TreeFileReader, ReadsAllSevenTextsInOrderAsWindows1252)
{
    const QByteArray bytes = file({Node::make({"Landscapes", "Hint \x80", "allfinds.shp", "clRed", "LANDSCAPE",
                                               "WF1", "caf\xE9"})});
    TLegendTree tree;
    ASSERT_TRUE(treefile::LoadFromBytes(bytes, tree).ok);
    // Byte 0x80 tells the encodings apart: it is the euro sign in Windows-1252 but a control
    // character in Latin-1, while 0xE9 is the same letter in both. Seven different texts make
    // swapped fields show up.
    const TMyRec expected{QStringLiteral("Landscapes"), QStringLiteral("Hint \u20AC"), QStringLiteral("allfinds.shp"),
                          QStringLiteral("clRed"),      QStringLiteral("LANDSCAPE"), QStringLiteral("WF1"),
                          QStringLiteral("caf\u00E9")};
    EXPECT_EQ(*tree.Root().Child(0)->Record, expected);
}

struct FormatErrorCase {
    const char *name;
    QByteArray bytes;
    // Kept as a pointer, not a copy, so it must point to text that outlives the test run, as a
    // constant does.
    const char *message;
};

class TreeFileFormatErrors : public ::testing::TestWithParam<FormatErrorCase> {};

TEST_P(TreeFileFormatErrors, StopWithTheirMessage)
{
    TLegendTree tree;
    tree.Root().AddChild(); // a node of an earlier load: cleared before the signature is read
    const treefile::TLoadResult result = treefile::LoadFromBytes(GetParam().bytes, tree);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, message(GetParam().message));
}

namespace {

// Overwrites one of the six 16-bit signature units, low byte first. Unit 3 is the version, so
// withUnit(3, 3) writes 03 00 at offset 6. Units above 5 would land in the count or the nodes.
QByteArray withUnit(int unit, quint16 value)
{
    QByteArray bytes = file({Node::make({"A"})});
    bytes[unit * 2] = char(value & 0xFF);
    bytes[unit * 2 + 1] = char(value >> 8);
    return bytes;
}

QByteArray nodeWithSizeDelta(int delta)
{
    // Node chunk size at offset 20 of a version-2 file.
    QByteArray bytes = file({Node::make({"A"})});
    // Unsigned addition wraps, so negative deltas work: -3 turns 62 into 59, and -1000 gives a
    // value that reads as -938 when taken as signed.
    const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + 20) + quint32(delta);
    qToLittleEndian(size, bytes.data() + 20);
    return bytes;
}

std::vector<FormatErrorCase> formatErrorCases()
{
    // The good file has 86 bytes, which fixes the cuts below: 11 ends inside the signature, 14
    // inside the count, 19 inside the first chunk's type, and 60 inside a node that runs to 86.
    const QByteArray good = file({Node::make({"A"})});
    Node trailing = Node::make({"A"});
    trailing.extraChunks = chunk(99, "xy");
    // node() gives the node chunk alone, so the table puts signature and count in front. The
    // unknown chunk at its end has 8 header bytes and the 2 bytes "xy", which places its size
    // field 6 bytes before the end.
    QByteArray lyingUnknown = node(trailing);
    // The unknown chunk claims more bytes than its node holds.
    qToLittleEndian(quint32(50), lyingUnknown.data() + lyingUnknown.size() - 6);
    // With +4 the node claims 66 bytes, and four zero bytes are appended to back the claim.
    // Without them the node would run past the end of the file, which has a different message.
    return {
        {"EmptyFile", QByteArray(), treefile::kNotEnoughData},
        {"ElevenBytes", good.left(11), treefile::kNotEnoughData},
        {"CountCutShort", good.left(14), treefile::kNotEnoughData},
        {"FirstUnitWrong", withUnit(0, 0x2044), treefile::kWrongFormat},
        {"SecondUnitWrong", withUnit(1, 'v'), treefile::kWrongFormat},
        {"ThirdUnitWrong", withUnit(2, 't'), treefile::kWrongFormat},
        {"LastUnitWrong", withUnit(5, 0x2047), treefile::kWrongFormat},
        {"VersionThree", withUnit(3, 3), treefile::kUnknownVersion},
        {"VersionHuge", withUnit(3, 0xFFFF), treefile::kUnknownVersion},
        {"NotANodeChunk", signature(2) + fromHex("01000000") + chunk(2, QByteArray(17, '\0')), treefile::kAnchorMissing},
        {"NodeShorterThanItsContent", nodeWithSizeDelta(-3), treefile::kUnexpectedData},
        {"NodeLongerThanItsContent", nodeWithSizeDelta(+4) + QByteArray(4, '\0'), treefile::kUnexpectedData},
        {"NodeWithNegativeSize", nodeWithSizeDelta(-1000), treefile::kUnexpectedData},
        {"ChunkPastItsNode", signature(2) + fromHex("01000000") + lyingUnknown, treefile::kUnexpectedData},
        {"TruncatedInsideNode", good.left(60), treefile::kTruncated},
        {"TruncatedInsideHeader", good.left(19), treefile::kTruncated},
    };
}

} // namespace

// The lambda names each test after its row instead of its index, so names must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TreeFileFormatErrors, ::testing::ValuesIn(formatErrorCases()),
                         [](const ::testing::TestParamInfo<FormatErrorCase> &param) { return std::string(param.param.name); });

TEST(TreeFileReader, AFifthUnitOtherThanABlankIsAccepted)
{
    TLegendTree tree;
    EXPECT_TRUE(treefile::LoadFromBytes(withUnit(4, 'X'), tree).ok);
    EXPECT_EQ(outline(tree), QStringList{"A"});
}

TEST(TreeFileReader, TopLevelCountLimitsTheNodesRead)
{
    const std::vector<Node> nodes = {Node::make({"One"}), Node::make({"Two"}), Node::make({"Three"})};
    // One tree takes all three loads, so each expected outline also shows that a load replaces
    // what the one before it read.
    TLegendTree tree;
    // Fewer announced than present: the rest is ignored.
    ASSERT_TRUE(treefile::LoadFromBytes(file(nodes, 2, 2), tree).ok);
    EXPECT_EQ(outline(tree), (QStringList{"One", "Two"}));
    // More announced than present: reading stops at the end of the file without error.
    ASSERT_TRUE(treefile::LoadFromBytes(file(nodes, 2, 1000), tree).ok);
    // Running out of data is accepted only between two nodes; a cut inside a node gives
    // kTruncated.
    EXPECT_EQ(outline(tree), (QStringList{"One", "Two", "Three"}));
    // None announced: nothing read.
    ASSERT_TRUE(treefile::LoadFromBytes(file(nodes, 2, 0), tree).ok);
    EXPECT_TRUE(tree.IsEmpty());
}

TEST(TreeFileReader, OlderVersionsHaveNoCountAndOneByteStates)
{
    Node expandedParent = Node::make({"Parent"}, {Node::make({"Child"})});
    expandedParent.states = kInitialized | kExpanded | kHasChildren; // bit 7 clear: widened to visible
    Node selected = Node::make({"Selected"});
    selected.states = kInitialized | kVisible; // bit 7 set: widened with bit 8 (selected), which is cleared
    for (int version : {0, 1}) {
        SCOPED_TRACE(version);
        TLegendTree tree;
        const auto result = treefile::LoadFromBytes(file({expandedParent, selected, Node::make({"Last"})}, version), tree);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        // With no count to go by, the top-level nodes must be read until the data ends, so all
        // three appear in both versions.
        EXPECT_EQ(outline(tree), (QStringList{"Parent", "  Child", "Selected", "Last"}));
        const TLegendNode &parent = *tree.Root().Child(0);
        EXPECT_TRUE(parent.IsExpanded());
        EXPECT_TRUE(parent.IsVisible());
        EXPECT_EQ(tree.Root().Child(1)->States & nodestate::Selected, 0);
        EXPECT_TRUE(tree.Root().Child(1)->IsVisible());
    }
}

TEST(TreeFileReader, ChildrenNestInsideTheBaseChunkInFileOrder)
{
    Node landscapes = Node::make({"Landscapes"}, {Node::make({"Wetland"}, {Node::make({"Fen"}), Node::make({"Carr"})}),
                                                  Node::make({"Dryland"}), Node::make({"Island"})});
    landscapes.states |= kExpanded;
    landscapes.captionChunk = true;
    TLegendTree tree;
    ASSERT_TRUE(treefile::LoadFromBytes(file({landscapes, Node::make({"Finds"})}), tree).ok);
    EXPECT_EQ(outline(tree),
              (QStringList{"Landscapes", "  Wetland", "    Fen", "    Carr", "  Dryland", "  Island", "Finds"}));
    EXPECT_EQ(tree.NodeCount(), 7);
    EXPECT_TRUE(tree.Root().Child(0)->IsExpanded());
    EXPECT_FALSE(tree.Root().Child(0)->Child(0)->IsExpanded());
    EXPECT_EQ(tree.Root().Child(0)->Child(2)->Index(), 2);
}

TEST(TreeFileReader, RecordChunksAreReadNoFurtherThanTheirEnd)
{
    struct Case {
        const char *name;
        QByteArray record;
        TMyRec expected;
    };
    // The explicit length 9 is needed because the literal contains zero bytes; without it the
    // array would end after 0x05.
    QByteArray shortThenPadding = recordBody({"Cap", "Hint"}) + QByteArray("\x05\x00\x00\x00junk!", 9);
    // Seven bytes are the 4-byte length and the three letters of "Cap", so whatever is appended
    // sits where the hint's length belongs.
    QByteArray absurdLength = recordBody({"Cap"}).left(7); // caption only
    absurdLength += fromHex("FFFFFF7F") + "Hint";            // a hint that claims 2 GB
    // FE FF FF FF is -2 as a signed 32-bit number. Like the length cut after two bytes below, it
    // ends the texts: the hint and those after it stay empty, and the load still succeeds.
    QByteArray negativeLength = recordBody({"Cap"}).left(7) + fromHex("FEFFFFFF");
    QByteArray halfALength = recordBody({"Cap"}).left(7) + fromHex("0100");
    const Case cases[] = {
        // The texts end before the chunk does: the rest is skipped.
        {"Padded", shortThenPadding, TMyRec{"Cap", "Hint", {}, {}, {}, {}, {}}},
        {"AbsurdLength", absurdLength, TMyRec{"Cap", {}, {}, {}, {}, {}, {}}},
        {"NegativeLength", negativeLength, TMyRec{"Cap", {}, {}, {}, {}, {}, {}}},
        {"HalfALength", halfALength, TMyRec{"Cap", {}, {}, {}, {}, {}, {}}},
        {"Empty", QByteArray(), TMyRec{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Node withRecord = Node::make({"ignored"});
        // The raw bytes replace the record built from the texts, even when they are empty, so the
        // caption "ignored" must not appear in any case.
        withRecord.rawRecord = c.record;
        withRecord.captionChunk = true; // read after the record: proves reading went on at its end
        withRecord.extraChunks = chunk(77, "unknown chunk");
        TLegendTree tree;
        const auto result = treefile::LoadFromBytes(file({withRecord, Node::make({"Next"})}), tree);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        ASSERT_EQ(tree.Root().ChildCount(), 2);
        EXPECT_EQ(*tree.Root().Child(0)->Record, c.expected);
        EXPECT_EQ(tree.Root().Child(1)->Text(), "Next");
    }
}

TEST(TreeFileReader, NodeWithoutRecordHasSevenEmptyTexts)
{
    TLegendTree tree;
    ASSERT_TRUE(treefile::LoadFromBytes(file({Node::make({"Top"}, {Node{}})}), tree).ok);
    const TLegendNode &child = *tree.Root().Child(0)->Child(0);
    // A node read from a file gets a record even when no record chunk is stored, so its text is
    // empty. A node made by AddChild() alone has no record and shows "Not assigned".
    ASSERT_TRUE(child.Record.has_value());
    EXPECT_EQ(*child.Record, TMyRec{});
    EXPECT_EQ(child.Text(), QString());
    EXPECT_EQ(child.Kind(), TNodeKind::Group);
}

TEST(TreeFileReader, AnErrorKeepsTheNodesReadBeforeIt)
{
    QByteArray bytes = file({Node::make({"One"}, {Node::make({"Child"})}), Node::make({"Two"})});
    // The cut falls in "Two", after "One" and its child are complete. Comparing only two lines
    // below leaves open whether the cut node stays in the tree.
    bytes.chop(5);
    TLegendTree tree;
    const auto result = treefile::LoadFromBytes(bytes, tree);
    EXPECT_EQ(result.message, message(treefile::kTruncated));
    EXPECT_EQ(outline(tree).mid(0, 2), (QStringList{"One", "  Child"}));
}

TEST(TreeFileReader, AbsurdCountsAndSizesEndQuickly)
{
    Node liar = Node::make({"Liar"});
    QByteArray bytes = file({liar});
    // The first 16 skips signature and count, the second the headers of the node and base chunks.
    // Where the first child should start, the record chunk of type 4 follows, so reading stops
    // there and not after some four billion children.
    qToLittleEndian(quint32(0xFFFFFFFF), bytes.data() + 16 + 16); // child count of the base body
    TLegendTree tree;
    EXPECT_EQ(treefile::LoadFromBytes(bytes, tree).message, message(treefile::kAnchorMissing));

    QByteArray huge = file({Node::make({"Huge"})});
    // This size is still positive as a signed number, 2147483632, so it fails for running past the
    // file. A negative size gives kUnexpectedData instead.
    qToLittleEndian(quint32(0x7FFFFFF0), huge.data() + 20); // node chunk size
    EXPECT_EQ(treefile::LoadFromBytes(huge, tree).message, message(treefile::kTruncated));
}

TEST(TreeFileReader, NestingDeeperThanTheLimitIsRefused)
{
    Node deep = Node::make({"leaf"});
    // Each pass puts the nodes so far under a new parent, so the leaf ends up at the bottom of
    // kMaxDepth + 6 nested nodes. The exact boundary is not tested.
    for (int i = 0; i < treefile::kMaxDepth + 5; ++i)
        deep = Node::make({"n"}, {std::move(deep)});
    TLegendTree tree;
    EXPECT_EQ(treefile::LoadFromBytes(file({deep}), tree).message, message(treefile::kTooDeep));
}

TEST(TreeFileReader, DamagedFilesNeverCrashAndAlwaysSayWhy)
{
    // Every prefix and many random corruptions of a realistic file end in success or one of
    // the reader's messages.
    Node landscapes = Node::make({"Landscapes", "Pick one"},
                                 {Node::make({"Fen", "", "", "clRed", "LANDSCAPE", "F1"}),
                                  Node::make({"Carr", "", "", "$00FF00", "LANDSCAPE", "C1"},
                                             {Node::make({"Deep", "", "x.shp"})})});
    landscapes.captionChunk = true;
    const QByteArray good = file({landscapes, Node::make({"Finds", "", "allfinds.shp", "", "TYPE"})});
    // A message added to the reader belongs here too, or damage that triggers it fails this test.
    const QStringList known = {message(treefile::kNotEnoughData), message(treefile::kWrongFormat),
                               message(treefile::kUnknownVersion), message(treefile::kAnchorMissing),
                               message(treefile::kUnexpectedData), message(treefile::kTruncated),
                               message(treefile::kBadChunkSize),   message(treefile::kTooDeep)};
    TLegendTree tree;
    // A cut file may load without error: its first 16 bytes, for instance, end where a node could
    // begin. So only failures are checked, for a known message.
    for (qsizetype length = 0; length < good.size(); ++length) {
        const auto result = treefile::LoadFromBytes(good.left(length), tree);
        if (!result.ok) {
            EXPECT_TRUE(known.contains(result.message)) << length << result.message.toStdString();
        }
    }
    // The fixed seed gives the same 3000 files in every run, so a failure can be repeated. A round
    // changes at most four bytes, fewer if a position repeats or a new byte equals the old one.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = good;
        const int flips = 1 + int(random() % 4);
        for (int i = 0; i < flips; ++i)
            bytes[qsizetype(random() % quint32(bytes.size()))] = char(random() & 0xFF);
        const auto result = treefile::LoadFromBytes(bytes, tree);
        if (!result.ok) {
            EXPECT_TRUE(known.contains(result.message)) << result.message.toStdString();
        }
    }
}

TEST(TreeFileReader, FileThatCannotBeOpenedLeavesTheTreeAlone)
{
    TLegendTree tree;
    // LoadFromFile() must fail before anything is cleared, unlike LoadFromBytes(), which empties
    // the tree even for data it refuses.
    tree.Root().AddChild()->Record = TMyRec{"Kept", {}, {}, {}, {}, {}, {}};
    testsupport::TempDir dir;
    const auto result = treefile::LoadFromFile(dir.filePath("missing.dat"), tree);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.contains("missing.dat"));
    EXPECT_EQ(outline(tree), QStringList{"Kept"});

    ASSERT_TRUE(testsupport::writeFile(dir.filePath("ok.dat"), file({Node::make({"From disk"})})));
    ASSERT_TRUE(treefile::LoadFromFile(dir.filePath("ok.dat"), tree).ok);
    EXPECT_EQ(outline(tree), QStringList{"From disk"});
}
