/*
 * Builds the category tree of a sample dataset in memory as nested nodes, which the tree writer
 * can turn into bytes. Three small helpers fill the common kinds of node, and the public function
 * assembles them depth first under four top-level headings. Only the landscape branch depends on
 * the site model; the finds, samples and other mapping branches are fixed text. Nodes are held by
 * value, so each one has to be complete before it is pushed into its parent.
 */
#include "DatasetParts.h"

namespace sample {
namespace {

// The node starts expanded, so its children show at once; layer, field and category value stay
// empty.
TreeNode heading(const QString &caption, const QString &hint)
{
    TreeNode node;
    node.record.caption = caption;
    node.record.hint = hint;
    node.expanded = true;
    return node;
}

// Unlike a heading, a group starts collapsed unless the caller sets expanded afterwards.
TreeNode group(const QString &caption, const QString &hint, const QString &colorText = {})
{
    TreeNode node;
    node.record.caption = caption;
    node.record.hint = hint;
    node.record.colorText = colorText; // a colour on a group changes nothing
    return node;
}

// Names a layer and a field but leaves the category value empty, which sets it apart from a
// landscape node, where field and value are set and the layer is empty.
TreeNode classify(const QString &caption, const QString &layer, const QString &field, const QString &hint)
{
    TreeNode node;
    node.record.caption = caption;
    node.record.layerRef = layer;
    node.record.fieldName = field;
    node.record.hint = hint;
    return node;
}

} // namespace

// The order of the pushes is the display order. A site without landscapes still gets the
// "Landscapes" node, just with no children.
std::vector<TreeNode> categoryTree(const SiteModel &site)
{
    std::vector<TreeNode> top;

    TreeNode landscape = heading(QStringLiteral("Landscape"), QStringLiteral("The landscapes of Wendlowfen"));
    TreeNode landscapes;
    landscapes.record.caption = QStringLiteral("Landscapes");
    landscapes.record.hint = QStringLiteral("Click a landscape to show its features in its colour");
    landscapes.expanded = true;
    for (const Landscape &l : site.landscapes) {
        TreeNode category;
        category.record.caption = l.caption;
        category.record.hint = l.hint;
        category.record.colorText = l.colorText;
        category.record.fieldName = QStringLiteral("LANDSCAPE");
        // This has to be the code and not the caption: the section queries of the features layer
        // compare LANDSCAPE with the same code, as in LANDSCAPE = 'Peat fen'.
        category.record.categoryValue = l.code;
        landscapes.children.push_back(category);
    }
    // This copies the node with its children, so categories added to it after this line would not
    // reach the tree.
    landscape.children.push_back(landscapes);
    top.push_back(landscape);

    TreeNode finds = heading(QStringLiteral("Finds"), QStringLiteral("Every recorded find, as a point where it was found"));
    TreeNode byField = group(QStringLiteral("Classify all finds by"), QStringLiteral("Each choice colours the finds by one of their attributes"),
                             QStringLiteral("clYellow"));
    byField.expanded = true;
    byField.children.push_back(classify(QStringLiteral("Material"), QStringLiteral("allfinds.shp"), QStringLiteral("Material"),
                                        QStringLiteral("Pottery, bone, flint, metal and the other materials")));
    byField.children.push_back(classify(QStringLiteral("Specialism"), QStringLiteral("allfinds.shp"), QStringLiteral("Specialism"),
                                        QStringLiteral("The specialist who reported on the find")));
    byField.children.push_back(classify(QStringLiteral("Period"), QStringLiteral("allfinds.shp"), QStringLiteral("Period"),
                                        QStringLiteral("The typological date of the find")));
    finds.children.push_back(byField);
    top.push_back(finds);

    TreeNode samples = heading(QStringLiteral("Environmental samples"), QStringLiteral("Samples taken for environmental study"));
    samples.children.push_back(classify(QStringLiteral("Sample type"), QStringLiteral("allsamples.shp"), QStringLiteral("SampleType"),
                                        QStringLiteral("Bulk, monolith, column and spot samples")));
    samples.children.push_back(classify(QStringLiteral("Collected for"), QStringLiteral("allsamples.shp"), QStringLiteral("Collected"),
                                        QStringLiteral("What the sample was taken to study")));
    top.push_back(samples);

    TreeNode other = heading(QStringLiteral("Other mapping"), QStringLiteral("Further layers of the fen"));
    TreeNode channels;
    channels.record.caption = QStringLiteral("Palaeochannels");
    channels.record.hint = QStringLiteral("Courses of former rivers across the fen");
    channels.record.layerRef = QStringLiteral("Palaeochannels.shp");
    other.children.push_back(channels);
    TreeNode boreholes;
    boreholes.record.caption = QStringLiteral("Boreholes");
    boreholes.record.hint = QStringLiteral("Auger holes that measured the depth of peat");
    // Layer references are relative to the "spatialdata" folder and use Windows separators: this
    // one stands for spatialdata/Boreholes/Boreholes.shp.
    boreholes.record.layerRef = QStringLiteral("Boreholes\\Boreholes.shp");
    boreholes.record.extraText = QStringLiteral("Survey of 2003");
    other.children.push_back(boreholes);
    TreeNode elevation;
    elevation.record.caption = QStringLiteral("Ground height");
    elevation.record.hint = QStringLiteral("Height above Ordnance Datum, from the LiDAR survey");
    elevation.record.layerRef = QStringLiteral("Elevation.asc");
    other.children.push_back(elevation);
    TreeNode noRecord;
    // The node still takes its place among its siblings, but its record is not written, so any
    // text set in it would be lost.
    noRecord.hasRecord = false; // shows as "Not assigned"
    other.children.push_back(noRecord);
    top.push_back(other);
    return top;
}

} // namespace sample
