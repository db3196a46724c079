#include "DatasetParts.h"

#include "AtomicFile.h"
#include "IniText.h"

#include <QFileInfo>

namespace sample {
namespace {

/// How each landscape is drawn by the project's own display sections: the colour the category
/// tree gives it, written in the several colour forms the files allow. The salt marsh has no
/// colour in the tree; its section looks as the viewer draws such a category: red, cross
/// hatched, outlined in black.
QString landscapeColour(const QString &code)
{
    if (code == QLatin1String("Peat fen")) return QStringLiteral("166:202:240");
    if (code == QLatin1String("Roddon")) return QStringLiteral("255:128:0");
    if (code == QLatin1String("Fen island")) return QStringLiteral("OLIVE");
    if (code == QLatin1String("Fen edge")) return QStringLiteral("16744448");
    if (code == QLatin1String("Palaeochannel")) return QStringLiteral("BLUE");
    if (code == QLatin1String("Gravel terrace")) return QStringLiteral("192:220:192");
    if (code == QLatin1String("Clay upland")) return QStringLiteral("64:128:64");
    return QStringLiteral("RED");
}

/// The query of a landscape's section, in the forms datasets use.
QString landscapeQuery(const QString &code, std::size_t index)
{
    // The form depends only on the position in the list: index 4 gives 4 % 3 = 1, the IN form. The
    // third form also accepts the code with "-OLD" after it; arg() fills both places marked %1.
    switch (index % 3) {
    case 0: return QStringLiteral("LANDSCAPE = '%1'").arg(code);
    case 1: return QStringLiteral("LANDSCAPE IN ('%1')").arg(code);
    default: return QStringLiteral("LANDSCAPE In ('%1','%1-OLD')").arg(code);
    }
}

/// The look of a layer's labels, shown; which layer is labelled, and by which field, the
/// viewer chooses.
void labelKeys(IniText &ini, int size)
{
    // The keys go into whichever section is open. The callers use this before they open a numbered
    // section, so the labels belong to the layer as a whole.
    ini.set("Label.Visible", "YES");
    ini.set("Label.Font.Name", "Arial");
    ini.set("Label.Font.Size", size);
    ini.set("Label.Font.Style", "BOLD");
    ini.set("Label.Font.Color", "BLACK");
    ini.set("Label.Color", "255:255:225");
    ini.set("Label.Pattern", "SOLID");
    ini.set("Label.OutlineColor", "GRAY");
    ini.set("Label.OutlineWidth", -1);
    ini.set("Label.Position", "MIDDLECENTER:UPCENTER:DOWNCENTER");
    ini.set("Label.Alignment", "CENTER");
    ini.set("Label.Allocator", "YES");
    ini.set("Label.Duplicates", "NO");
}

QByteArray featuresConfig(const SiteModel &site)
{
    IniText ini;
    ini.section("TatukGIS Layer");
    ini.set("Caption", "Features");
    ini.set("Category", "Excavation");
    ini.set("Comments", "Feature outlines, coloured by landscape");
    ini.set("Active", "YES");
    ini.set("Transparency", 100);
    ini.set("Style", "Default");
    ini.set("Visible", "TRUE");
    ini.set("Legend", "Features");
    ini.set("Area.Color", "SILVER");
    ini.set("Area.Pattern", "SOLID");
    ini.set("Area.OutlineColor", "64:64:64");
    ini.set("Area.OutlineStyle", "SOLID");
    ini.set("Area.OutlineWidth", -1);
    ini.set("Area.ShowLegend", "YES");
    labelKeys(ini, 8);
    for (std::size_t i = 0; i < site.landscapes.size(); ++i) {
        const Landscape &l = site.landscapes[i];
        ini.section(QStringLiteral("TatukGIS Layer %1").arg(i + 1));
        ini.set("Visible", i == 6 ? "NO" : "YES"); // the salt marsh is switched off
        // The legend names the landscape as the category tree does.
        ini.set("Legend", l.caption);
        ini.set("Query", landscapeQuery(l.code, i));
        ini.set("Area.Color", landscapeColour(l.code));
        ini.set("Area.Pattern", l.colorText.isEmpty() ? "CROSS" : "SOLID");
        ini.set("Area.OutlineColor", "BLACK");
        ini.set("Area.OutlineWidth", -1);
        ini.set("Area.ShowLegend", "1");
    }
    return ini.bytes();
}

QByteArray entitiesConfig()
{
    IniText ini;
    ini.section("TatukGIS Layer");
    ini.set("Caption", "Detailed Entities");
    ini.set("Active", "YES");
    ini.set("Transparency", 80);
    ini.set("Legend", "Detailed Entities");
    ini.set("Area.Color", "MAROON");
    ini.set("Area.Pattern", "BDIAGONAL");
    ini.set("Area.OutlineColor", "128");
    ini.set("Area.OutlineWidth", 15);
    ini.set("Area.ShowLegend", "YES");
    // Entities are only worth drawing once the map shows a few features (some 300 m across
    // a window): below that zoom (pixels per metre) neither they nor their labels are drawn.
    ini.set("MinZoom", 2.5);
    ini.set("MaxScale", "1E31");
    labelKeys(ini, 7);
    ini.section("TatukGIS Layer 1");
    ini.set("Legend", "Channel entities");
    ini.set("Query", "LANDSCAPE = 'Palaeochannel' AND Entity > 0");
    ini.set("Area.Color", "NAVY");
    ini.set("Area.Pattern", "DIAGCROSS");
    ini.set("Area.OutlineColor", "NAVY");
    ini.set("Area.OutlineWidth", -1);
    return ini.bytes();
}

QByteArray baseMappingConfig()
{
    IniText ini;
    ini.section("TatukGIS Layer");
    ini.set("Caption", "Archaeological base mapping");
    ini.set("Active", "YES");
    ini.set("Legend", "Interventions");
    ini.set("Area.Color", "WHITE");
    ini.set("Area.Pattern", "TRANSPARENT");
    ini.set("Area.OutlineColor", "RED");
    ini.set("Area.OutlineStyle", "SOLID");
    ini.set("Area.OutlineWidth", -2);
    ini.set("Area.ShowLegend", "YES");
    // Shapes with a negative Context_ID are left out. Zero has to pass, because sections 2 and 3
    // below select by it.
    ini.set("Scope", "Context_ID >= 0");
    labelKeys(ini, 7);
    // Close up, early interventions are drawn dashed.
    ini.section("TatukGIS Layer 1");
    ini.set("Legend", "Evaluation trenches");
    // With the year first, dates sort correctly even when they are compared as text.
    ini.set("Query", "Excavated < '2000-01-01'");
    ini.set("MinZoom", 0.5);
    ini.set("Area.Pattern", "TRANSPARENT");
    ini.set("Area.OutlineColor", "255:0:255");
    ini.set("Area.OutlineStyle", "DASH");
    ini.set("Area.OutlineWidth", -2);
    // The edges of the excavation areas and trenches (no intervention number).
    ini.section("TatukGIS Layer 2");
    ini.set("Legend", "Excavation areas");
    ini.set("Query", "Context_ID = 0");
    ini.set("Area.Pattern", "TRANSPARENT");
    ini.set("Area.OutlineColor", "32:32:32");
    ini.set("Area.OutlineStyle", "SOLID");
    ini.set("Area.OutlineWidth", -1);
    // What was left in the ground: no date of excavation.
    ini.section("TatukGIS Layer 3");
    ini.set("Legend", "Unexcavated");
    // This narrows the query of section 2 by one more condition, so each shape found here also
    // meets that one. A change to the Context_ID test has to be made in both.
    ini.set("Query", "Context_ID = 0 AND START_DATE = ''");
    ini.set("Area.Color", "216:212:200");
    ini.set("Area.Pattern", "SOLID");
    ini.set("Area.OutlineColor", "GRAY");
    ini.set("Area.OutlineStyle", "SOLID");
    ini.set("Area.OutlineWidth", -1);
    return ini.bytes();
}

QByteArray pointsConfig(const char *style, const QString &size, const char *colour, const char *legend)
{
    // The size is passed as text and written as it stands, sign included: the finds use "90", the
    // samples "-7".
    IniText ini;
    ini.section("TatukGIS Layer");
    ini.set("Legend", legend);
    ini.set("Marker.Style", style);
    ini.set("Marker.Size", size);
    ini.set("Marker.Color", colour);
    ini.set("Marker.OutlineColor", "BLACK");
    ini.set("Marker.OutlineWidth", -1);
    ini.set("Marker.ShowLegend", "YES");
    return ini.bytes();
}

QByteArray channelsConfig()
{
    IniText ini;
    ini.section("TatukGIS Layer");
    ini.set("Legend", "Palaeochannels");
    ini.set("Line.Style", "SOLID");
    ini.set("Line.Width", -4);
    ini.set("Line.Color", "NAVY");
    ini.set("Line.OutlineColor", "AQUA");
    ini.set("Line.OutlineWidth", -1);
    ini.set("Line.ShowLegend", "YES");
    // These labels do not come from labelKeys: they run along the line and have no background, and
    // the field to show is named here.
    ini.set("Label.Visible", "YES");
    ini.set("Label.Field", "Name");
    ini.set("Label.Font.Name", "Arial");
    ini.set("Label.Font.Size", 9);
    ini.set("Label.Font.Style", "ITALIC");
    ini.set("Label.Font.Color", "NAVY");
    ini.set("Label.Pattern", "TRANSPARENT");
    ini.set("Label.Position", "FLOW");
    ini.set("Label.Alignment", "FOLLOW");
    return ini.bytes();
}

QByteArray projectFile(const SiteModel &site)
{
    IniText ini;
    ini.section("TatukGIS");
    ini.set("BackgroundColor", "WHITE");
    ini.set("IncrementalPaint", "NO");
    ini.set("CodePage", 1252);
    ini.set("CS.EPSG", 27700);
    const QRectF e = site.extent;
    ini.set("VisibleExtent.XMin", e.left());
    ini.set("VisibleExtent.XMax", e.right());
    // QRectF calls its smallest y top(), and on a map with northings growing upwards that is the
    // southern edge, hence YMin.
    ini.set("VisibleExtent.YMin", e.top());
    ini.set("VisibleExtent.YMax", e.bottom());
    // Paths as the publisher's tool writes them on Windows; one differs in letter case
    // from the folder on disk, as such paths often do.
    const struct { const char *name; const char *path; const char *config; } layers[] = {
        {"Background", "mapping\\Background.tif", nullptr},
        {"Features", "Features.shp", nullptr},
        {"Detailed Entities", "Mapping\\DetailedEntities.shp", nullptr},
        {"Archaeological base mapping", "mapping\\BaseMapping.shp", "mapping\\styles\\BaseMapping"},
    };
    int n = 0;
    for (const auto &layer : layers) {
        // The number follows "Layer" without a space here, unlike the sections in the layer files.
        // Counting up first makes the list run from Layer1 to Layer4.
        ini.section(QStringLiteral("TatukGIS Layer%1").arg(++n));
        ini.set("Name", layer.name);
        ini.set("Path", layer.path);
        // Only a layer whose settings are kept under a path of their own gets this key; nullptr in
        // the table leaves it out.
        if (layer.config)
            ini.set("Config", layer.config);
    }
    ini.section("TatukGIS Hierarchy");
    ini.set("Group1", "Excavation");
    // The groups refer to layers by name, so these spellings have to match the Name entries in the
    // table above.
    ini.set("Group1.Layers", "Features,Detailed Entities,Archaeological base mapping");
    ini.set("Group2", "Background");
    ini.set("Group2.Layers", "Background");
    return ini.bytes();
}

} // namespace

bool writeProjectFiles(const SiteModel &site, const QString &root, const QString &name, QString *error)
{
    // The paths are joined without a separator, so `root` has to end with one. All texts are built
    // before the first is written. kBaseMappingStyle is used without adding an ending, unlike the
    // other layer names.
    const std::pair<QString, QByteArray> outputs[] = {
        {root + name + QStringLiteral(".ini"), projectFile(site)},
        {root + files::kFeatures + QStringLiteral(".ini"), featuresConfig(site)},
        {root + files::kEntities + QStringLiteral(".ini"), entitiesConfig()},
        {root + files::kBaseMappingStyle, baseMappingConfig()},
        {root + files::kFinds + QStringLiteral(".ini"), pointsConfig("CIRCLE", QStringLiteral("90"), "255:128:0", "Finds")},
        {root + files::kSamples + QStringLiteral(".ini"), pointsConfig("TRIANGLEUP", QStringLiteral("-7"), "GREEN", "Samples")},
        {root + files::kBoreholes + QStringLiteral(".ini"), pointsConfig("DIAGCROSS", QStringLiteral("-9"), "PURPLE", "Boreholes")},
        {root + files::kChannels + QStringLiteral(".ini"), channelsConfig()},
    };
    for (const auto &[path, bytes] : outputs) {
        // The first failure ends the run, and `error` is handed on for the writer to fill in.
        // Files written before it stay on disk, so false can leave part of the set in place.
        if (!writeFileAtomically(path, bytes, error))
            return false;
    }
    return true;
}

} // namespace sample
