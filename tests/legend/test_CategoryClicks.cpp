// Clicks on the category tree's entries, as the user makes them: what a landscape click does
// to the finds and samples layers.
#include "legend/LegendHost.h"
#include "categories/uTreeFileReader.h"
#include "sampledata/LegendTreeWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace gis;
using legendtest::LegendHost;

namespace {

/// A host whose map holds "Features" (one square of landscape "Fen") and the point layers
/// named, none of them classified yet, and whose tree lists "Fen" below "Landscapes".
struct CategoryClickHost : LegendHost {
    // The set-up runs in the order the click depends on: the layers, the tree naming their
    // attribute, the shown window and last the current layer.
    explicit CategoryClickHost(const QStringList &pointLayers)
    {
        GisLayerVector &features = addLayer("Features", GisShapeType::Polygon);
        features.addField({"LANDSCAPE", GisFieldType::String, 20, 0});
        const std::uint32_t s = features.createShape(GisShapeType::Polygon);
        for (const QPointF &p : {QPointF(0, 0), QPointF(0, 10), QPointF(10, 10), QPointF(0, 0)})
            features.addPoint(s, p);
        features.setAttribute(s, "LANDSCAPE", "Fen");
        for (const QString &name : pointLayers) {
            GisLayerVector &points = addLayer(name, GisShapeType::Point);
            points.addField({"LANDSCAPE", GisFieldType::String, 20, 0});
            const std::uint32_t p = points.createShape(GisShapeType::Point);
            points.addPoint(p, QPointF(5, 5));
            points.setAttribute(p, "LANDSCAPE", "Fen");
        }
        sample::TreeNode top;
        top.record.caption = "Landscapes";
        top.expanded = true;
        sample::TreeNode fen;
        // The values stand for caption, hint, layer, colour, field, value and extra text. With the
        // layer left empty, the entry itself names no layer for the click to switch to.
        fen.record = {"Fen", "", "", "clLime", "LANDSCAPE", "Fen", ""};
        top.children.push_back(fen);
        // The bytes go straight into the session's tree and not through the model, so the model
        // has to be told before and after that its nodes change.
        model.BeginChange();
        EXPECT_TRUE(treefile::LoadFromBytes(sample::legendTreeBytes({top}), session.categoryTree()).ok);
        model.EndChange();
        // "Fen" is a child row and needs an expanded parent before it has a cell to click.
        tree->expandAll();
        window.resize(300, 300);
        tree->resize(300, 300);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Set last, so the cases with point layers prove that the click moved the current layer,
        // and the case without them that it stayed.
        session.setCurrentLayer("Features");
    }
    void clickCaption(const QString &caption)
    {
        // A caption missing from the tree fails here, before a click is aimed at an invalid index.
        // The assertion leaves just this helper; the calling test goes on.
        const QModelIndex index = model.IndexOf(session.categoryTree().FindCaption(caption));
        ASSERT_TRUE(index.isValid()) << caption.toStdString();
        legendtest::clickCell(*tree, index);
    }
};

} // namespace

TEST(CategoryClick, TheFindsAndSamplesBecomeCurrentAlsoBeforeTheyAreClassified)
{
    const struct {
        const char *title;
        QStringList pointLayers;
        QString current;
    } cases[] = {
        {"finds", {"allfinds.shp"}, "allfinds.shp"},
        {"finds and samples: the samples last", {"allfinds.shp", "allsamples.shp"}, "allsamples.shp"},
        {"samples", {"allsamples.shp"}, "allsamples.shp"},
        {"neither", {}, "Features"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        CategoryClickHost host(c.pointLayers);
        host.clickCaption("Fen");
        EXPECT_TRUE(host.display->controller().HasCategories()) << "the landscape is shown";
        EXPECT_EQ(host.session.currentLayer(), c.current);
        // One section means the default one alone: the click made a layer current without giving
        // it classes.
        for (const QString &name : c.pointLayers)
            EXPECT_EQ(host.session.map().find(name)->sections().count(), 1) << name.toStdString() << ": no field, no classes";
        EXPECT_TRUE(host.messages.isEmpty()) << host.messages.join('\n').toStdString();
    }
}
