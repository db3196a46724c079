// Node kinds, fonts and hints of the legend tree, and its item model in a QTreeView.
#include "legend/TreeFileBuilder.h"
#include "legend/uLegendNodeStyle.h"
#include "legend/uLegendTreeModel.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace treebuilder;

namespace {

/// A tree with every kind: a heading holding an entry-like record, a group, entries, a node
/// without record, an expanded heading and a hidden node.
QByteArray sampleFile()
{
    Node heading = Node::make({"Landscapes", "The landscapes", "Features", "clRed", "LANDSCAPE", "X", "extra"},
                              {Node::make({"Wet", "Wet ground", "", "clAqua"}, {Node::make({"Fen", "", "", "", "", "F1"})}),
                               Node::make({"Finds", "", "allfinds.shp", "", "TYPE"}),
                               Node::make({"Only extra", "", "", "", "", "", "note"})});
    heading.states |= kExpanded;
    Node hidden = Node::make({"Hidden"});
    hidden.states = kInitialized; // not visible
    Node second = Node::make({"Other"}, {hidden, Node::make({"Shown"})});
    return file({heading, second});
}

} // namespace

TEST(LegendNodeKind, FollowsLevelAndRecord)
{
    TLegendTree tree;
    ASSERT_TRUE(treefile::LoadFromBytes(sampleFile(), tree).ok);
    const TLegendNode &landscapes = *tree.Root().Child(0);
    struct Case {
        const TLegendNode *node;
        TNodeKind kind;
    };
    const Case cases[] = {
        {&landscapes, TNodeKind::Heading},          // top level, whatever its record holds
        {landscapes.Child(0), TNodeKind::Group},    // only caption, hint and colour
        {landscapes.Child(0)->Child(0), TNodeKind::Entry}, // a category value
        {landscapes.Child(1), TNodeKind::Entry},    // a layer and a field
        {landscapes.Child(2), TNodeKind::Entry},    // extra text alone counts
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.node->Kind(), c.kind) << c.node->Text().toStdString();

    TLegendNode *bare = landscapes.Child(1)->AddChild();
    EXPECT_EQ(bare->Kind(), TNodeKind::Group);
    EXPECT_EQ(bare->Text(), "Not assigned");
    EXPECT_EQ(bare->HintText(), "Not assigned");
}

TEST(LegendNodeKind, Fonts)
{
    QFont tree(QStringLiteral("Arial"));
    tree.setPixelSize(12);
    const QFont heading = LegendNodeFont(TNodeKind::Heading, tree);
    EXPECT_TRUE(heading.bold());
    EXPECT_TRUE(heading.italic());
    EXPECT_EQ(heading.pointSize(), 9);
    EXPECT_EQ(heading.family(), tree.family());
    const QFont group = LegendNodeFont(TNodeKind::Group, tree);
    EXPECT_TRUE(group.bold());
    EXPECT_FALSE(group.italic());
    EXPECT_EQ(group.pixelSize(), 12);
    EXPECT_EQ(LegendNodeFont(TNodeKind::Entry, tree), tree);
}

TEST(LegendTreeModel, ShowsCaptionsHintsFontsAndStates)
{
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("Site.dat"), sampleFile()));
    TLegendTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(model.LoadFromFile(dir.filePath("Site.dat")).ok);

    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex landscapes = model.index(0, 0);
    EXPECT_EQ(landscapes.data().toString(), "Landscapes");
    EXPECT_EQ(landscapes.data(Qt::ToolTipRole).toString(), "The landscapes");
    EXPECT_TRUE(landscapes.data(Qt::FontRole).value<QFont>().italic());
    EXPECT_TRUE(landscapes.data(TLegendTreeModel::ExpandedRole).toBool());
    ASSERT_EQ(model.rowCount(landscapes), 3);
    const QModelIndex fen = model.index(0, 0, model.index(0, 0, landscapes));
    EXPECT_EQ(fen.data().toString(), "Fen");
    EXPECT_FALSE(fen.data(Qt::ToolTipRole).isValid()); // empty hint: no tooltip
    EXPECT_EQ(fen.data(TLegendTreeModel::KindRole).toInt(), int(TNodeKind::Entry));
    EXPECT_EQ(model.parent(fen).data().toString(), "Wet");
    EXPECT_EQ(model.IndexOf(model.NodeOf(fen)), fen);

    QTreeView view;
    model.AttachView(view);
    EXPECT_TRUE(view.isExpanded(landscapes));
    EXPECT_FALSE(view.isExpanded(model.index(1, 0)));
    EXPECT_TRUE(view.isRowHidden(0, model.index(1, 0)));
    EXPECT_FALSE(view.isRowHidden(1, model.index(1, 0)));

    // The view's expand and collapse are kept in the nodes.
    view.collapse(landscapes);
    EXPECT_FALSE(model.NodeOf(landscapes)->IsExpanded());
    view.expand(model.index(1, 0));
    EXPECT_TRUE(model.NodeOf(model.index(1, 0))->IsExpanded());

    // A reload applies the stored states again; a failed open keeps what is shown.
    ASSERT_TRUE(model.LoadFromFile(dir.filePath("Site.dat")).ok);
    EXPECT_TRUE(view.isExpanded(model.index(0, 0)));
    EXPECT_FALSE(model.LoadFromFile(dir.filePath("None.dat")).ok);
    EXPECT_EQ(model.rowCount(), 2);
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
}
