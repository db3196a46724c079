// TTreeParser: the category index below a named node, look-ups and writing colours back.
#include "legend/TreeFileBuilder.h"
#include "categories/uTreeFileReader.h"
#include "categories/uTreeParser.h"

#include <gtest/gtest.h>

using namespace treebuilder;

namespace {

// Joins each entry as VALUE=COLOUR in index order, so one list comparison checks the values, their
// order and their colour texts at once.
QStringList values(const TTreeParser &parser)
{
    QStringList out;
    for (const TCategoryEntry &entry : parser.Categories())
        out << entry.Value + "=" + entry.Color->Text();
    return out;
}

class TreeParserTest : public ::testing::Test {
protected:
    void load(bool withLandscapes)
    {
        // The second root node is the same either way except for its key. With "Scenery" a look-up
        // of "Landscapes" finds no key node.
        const QByteArray key = withLandscapes ? "Landscapes" : "Scenery";
        Node finds = Node::make({"Finds", "", "allfinds.shp", "clRed", "TYPE", "POT"});
        Node landscapes = Node::make({key, "", "", "", "", "ROOT"},
                                     {Node::make({"Wet"}, {Node::make({"Fen", "", "", "clAqua", "LANDSCAPE", "fen"}),
                                                          Node::make({"Carr", "", "", "", "LANDSCAPE", "CARR"})}),
                                      Node::make({"Fen again", "", "", "$00FF00", "LANDSCAPE", "FEN"})});
        ASSERT_TRUE(treefile::LoadFromBytes(file({finds, landscapes}), tree).ok);
    }
    TLegendTree tree;
};

} // namespace

TEST_F(TreeParserTest, IndexesTheKeyNodeAndItsDescendantsInTreeOrder)
{
    load(true);
    TTreeParser parser(tree, "Landscapes");
    // "Wet" has no category value and so gives no entry, but its children do. An empty colour in
    // the tree reads as $1FFFFFFF, as ROOT and CARR show.
    EXPECT_EQ(values(parser), (QStringList{"ROOT=$1FFFFFFF", "fen=clAqua", "CARR=$1FFFFFFF", "FEN=$00FF00"}));
    EXPECT_EQ(parser.ColorOf("Fen"), "clAqua"); // first of the duplicates, any letter case
    EXPECT_EQ(parser.ColorOf("carr"), "$1FFFFFFF");
    EXPECT_EQ(parser.ColorOf("POT"), std::nullopt); // outside the key node
    EXPECT_EQ(parser.ColorOf("nothing"), std::nullopt);
}

TEST_F(TreeParserTest, WithoutTheKeyTheWholeTreeIsIndexed)
{
    load(false);
    TTreeParser parser(tree, "Landscapes");
    EXPECT_EQ(values(parser), (QStringList{"POT=clRed", "ROOT=$1FFFFFFF", "fen=clAqua", "CARR=$1FFFFFFF", "FEN=$00FF00"}));
    // The key is matched exactly.
    load(true);
    // A lower-case key does not match, so the whole tree is indexed: POT, ROOT, fen, CARR and FEN
    // make five, against four below the key node.
    EXPECT_EQ(TTreeParser(tree, "landscapes").Categories().size(), 5u);
}

TEST_F(TreeParserTest, WriteBackGivesEveryNodeItsValuesFirstColour)
{
    load(true);
    TTreeParser parser(tree, "Landscapes");
    parser.Find("fen")->SetText("clYellow");
    parser.Find("CARR")->SetText(QStringLiteral("caf\u00E9\u263A")); // stored as ANSI text
    // All four records change: the two edited ones, "FEN", which takes the first "fen" colour, and
    // ROOT, whose empty text becomes $1FFFFFFF. The second call below finds nothing left to write
    // and returns 0.
    EXPECT_EQ(parser.WriteBack(), 4);

    const TLegendNode &landscapes = *tree.Root().Child(1);
    EXPECT_EQ(landscapes.Child(0)->Child(0)->Record->ColorText, "clYellow");
    // The accented letter survives the ANSI conversion; the symbol after it has no ANSI form and
    // becomes a question mark.
    EXPECT_EQ(landscapes.Child(0)->Child(1)->Record->ColorText, QStringLiteral("caf\u00E9?"));
    EXPECT_EQ(landscapes.Child(1)->Record->ColorText, "clYellow"); // "FEN" follows the first "fen"
    EXPECT_EQ(landscapes.Record->ColorText, "$1FFFFFFF");
    EXPECT_EQ(tree.Root().Child(0)->Record->ColorText, "clRed"); // outside the key node
    EXPECT_EQ(parser.WriteBack(), 0);

    // A rebuilt index reads what was written.
    parser.BuildIndex();
    EXPECT_EQ(parser.ColorOf("FEN"), "clYellow");
}
