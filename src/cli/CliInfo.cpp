// delvescope-cli info PROJECT: what the map engine reads from a project, layer by layer.
#include "cli/CliCommands.h"

#include "engine/GisError.h"
#include "engine/GisLayerPixel.h"
#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"

namespace cli {
namespace {

// Gives the lower corner, a dash and the upper corner, with three decimals: corners (1.5, 2) and
// (3, 4.25) become "1.500, 2.000 - 3.000, 4.250". An empty extent is caught first, as its corners
// describe no area.
QString extentText(const gis::GisExtent &e)
{
    if (e.isEmpty())
        return QStringLiteral("empty");
    return QStringLiteral("%1, %2 - %3, %4")
        .arg(e.XMin, 0, 'f', 3)
        .arg(e.YMin, 0, 'f', 3)
        .arg(e.XMax, 0, 'f', 3)
        .arg(e.YMax, 0, 'f', 3);
}

QString shapeTypeText(gis::GisShapeType t)
{
    // There is no default case, so a compiler can warn when a new shape type is left out. Unknown
    // leaves the switch and gets the text after it.
    switch (t) {
    case gis::GisShapeType::Point: return QStringLiteral("points");
    case gis::GisShapeType::MultiPoint: return QStringLiteral("multipoints");
    case gis::GisShapeType::Arc: return QStringLiteral("lines");
    case gis::GisShapeType::Polygon: return QStringLiteral("polygons");
    case gis::GisShapeType::Unknown: break;
    }
    return QStringLiteral("shapes of no single kind");
}

QString fieldTypeText(const gis::GisField &f)
{
    switch (f.type) {
    // Both integer widths share one word, so the listing does not tell 32-bit from 64-bit fields.
    case gis::GisFieldType::Integer:
    case gis::GisFieldType::Integer64: return QStringLiteral("integer");
    case gis::GisFieldType::Real: return QStringLiteral("real");
    case gis::GisFieldType::Date: return QStringLiteral("date");
    case gis::GisFieldType::Time: return QStringLiteral("time");
    case gis::GisFieldType::DateTime: return QStringLiteral("date and time");
    case gis::GisFieldType::Logical: return QStringLiteral("logical");
    case gis::GisFieldType::String: break;
    }
    return QStringLiteral("text");
}

// The quotes make an empty text visible in the listing, such as a section without a query.
QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Prints the lines common to both kinds of layer and, between them, those that suit the layer's
// own type. The number is the one shown to the user, counted from 1.
void printLayer(QTextStream &out, int number, const gis::GisLayer &layer)
{
    out << "Layer " << number << ": " << quoted(layer.name()) << "\n";
    // A layer without a path has no file behind it and is listed as held in memory.
    out << "  Path: " << (layer.path().isEmpty() ? QStringLiteral("(memory)") : layer.path()) << "\n";
    if (const auto *raster = dynamic_cast<const gis::GisLayerPixel *>(&layer)) {
        out << "  Kind: " << (raster->kind() == gis::GisLayerKind::BinaryGrid ? "ArcInfo binary grid" : "raster")
            << " (" << raster->driverName() << "), " << raster->pixelWidth() << " x " << raster->pixelHeight()
            << " pixels, " << raster->bandCount() << (raster->bandCount() == 1 ? " band" : " bands") << "\n";
    }
    // Kept outside the test above because the pointer is needed twice: here for the kind and
    // further down for fields and scope. It is null for a raster layer.
    const auto *vector = dynamic_cast<const gis::GisLayerVector *>(&layer);
    if (vector)
        out << "  Kind: vector, " << shapeTypeText(vector->defaultShapeType()) << ", " << vector->liveShapeCount()
            << (vector->liveShapeCount() == 1 ? " shape" : " shapes") << "\n";
    out << "  Extent: " << extentText(layer.extent()) << "\n";
    // A code of 0 stands for no known coordinate system.
    out << "  Coordinate system: " << (layer.epsg() ? QStringLiteral("EPSG:%1").arg(layer.epsg()) : QStringLiteral("none known"))
        << "\n";
    if (!layer.caption().isEmpty())
        out << "  Caption: " << quoted(layer.caption()) << "\n";
    out << "  Active: " << (layer.active() ? "yes" : "no") << (layer.hideFromLegend() ? ", hidden from the legend" : "")
        << "\n";
    if (vector) {
        QStringList fields;
        for (const gis::GisField &f : vector->fields())
            fields << QStringLiteral("%1 (%2)").arg(f.name, fieldTypeText(f));
        out << "  Fields: " << (fields.isEmpty() ? QStringLiteral("none") : fields.join(QStringLiteral(", "))) << "\n";
        if (!vector->scope().isEmpty())
            out << "  Scope: " << quoted(vector->scope()) << "\n";
    }
    const gis::GisSectionList &sections = layer.sections();
    out << "  Display sections: " << sections.count() << "\n";
    // Sections are numbered from 0, unlike the layers, which start at 1.
    for (int k = 0; k < sections.count(); ++k) {
        const gis::GisSection &s = sections[k];
        out << "    " << k << ": legend " << quoted(s.legend) << ", query " << quoted(s.query) << ", visible "
            << (s.visible ? "yes" : "no") << "\n";
    }
}

} // namespace

// Prints what could be opened even when some layers failed. The exit code is then still 1, so a
// script can tell a partial listing from a complete one.
int runInfo(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (args.size() != 1) {
        err << "Usage: delvescope-cli info PROJECT\n";
        return 2;
    }
    const QString project = args.first();
    gis::GisMap map;
    int status = 0;
    try {
        map.open(project);
    } catch (const gis::GisError &e) {
        // With neither a layer nor a project path nothing was opened, so there is nothing to list.
        // If either is present, the error is reported and the listing goes on.
        if (map.layerCount() == 0 && map.projectPath().isEmpty()) {
            err << "delvescope-cli: " << e.message() << "\n";
            return 1;
        }
        err << "delvescope-cli: some layers of " << project << " cannot be opened:\n" << e.message() << "\n";
        status = 1;
    }
    out << "Project: " << project << "\n";
    out << "Coordinate system: " << (map.epsg() ? QStringLiteral("EPSG:%1").arg(map.epsg()) : QStringLiteral("none given"))
        << "\n";
    out << "Full extent: " << extentText(map.extent()) << "\n";
    out << "Layers: " << map.layerCount() << " (the first is drawn at the bottom)\n";
    // Index 0 is the bottom layer, so "Layer 1" in the output is the one drawn first.
    for (int i = 0; i < map.layerCount(); ++i)
        printLayer(out, i + 1, *map.layer(i));
    // Warnings go to the normal output after the layers and leave the exit code unchanged.
    const QStringList warnings = map.warnings();
    if (!warnings.isEmpty()) {
        out << "Warnings:\n";
        for (const QString &w : warnings)
            out << "  " << w << "\n";
    }
    out.flush();
    return status;
}

} // namespace cli
