/*
 * Builds the README text line by line from the finished package object, so it repeats what was
 * really declared and not what might have been. One pass over the resources writes a line for each
 * table and gathers the links on the side, which are then printed under their own heading. Only
 * the test for the GeoPackage looks at the disk, so the map layers must be written before this is
 * called.
 */
#include "archive/ArchiveReadme.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace archive {

// Values absent from `package` read as empty text, empty arrays or 0, so optional parts need no
// checks before they are looked up.
QString archiveReadme(const QJsonObject &package, const QString &bag)
{
    QStringList lines;
    const QString title = package.value(QStringLiteral("title")).toString();
    lines << QStringLiteral("%1: an open archive of the dataset").arg(title) << QString();
    const QString description = package.value(QStringLiteral("description")).toString();
    if (!description.isEmpty())
        lines << description << QString();
    lines << QStringLiteral("This folder is a BagIt bag (RFC 8493). bag-info.txt describes it; manifest-sha256.txt holds the")
          << QStringLiteral("SHA-256 checksum of every file under data/, tagmanifest-sha256.txt those of the tag files.")
          << QStringLiteral("Nothing here depends on Microsoft Access or on any one program.") << QString()
          << QStringLiteral("data/")
          << QStringLiteral("  datapackage.json  a Frictionless Data Package: every table, its fields and types (Table")
          << QStringLiteral("                    Schema), its key and the links between tables")
          << QStringLiteral("  tables/           every table of the attribute database as CSV: UTF-8, RFC 4180 quoting,")
          << QStringLiteral("                    a header row of the database's field names. An empty unquoted value is")
          << QStringLiteral("                    Null, \"\" is an empty text; numbers in full precision, dates in ISO 8601")
          << QStringLiteral("                    (YYYY-MM-DDThh:mm:ss), Yes/No as true/false, binary values in base64.")
          << QStringLiteral("  gis/dataset.gpkg  every vector layer of the map in one GeoPackage, named as in the project")
          << QStringLiteral("  gis/*.tif         every raster layer of the map as a GeoTIFF with its coordinate system")
          << QStringLiteral("  gis/layers.csv    each layer of the project and the GeoPackage layer or file that holds it")
          << QStringLiteral("  gis/styles/       the project file, the layers' configuration files and the category tree")
          << QStringLiteral("                    file as the dataset had them; category-tree.json is the tree as JSON")
          << QStringLiteral("                    (headings, nodes, their layer, field, value and colour)")
          << QStringLiteral("  gis/spatialdata/  the further layer files the category tree names, as the dataset had them")
          << QStringLiteral("  images/           the photographs (Photos/) and section drawings (Sections/); images.csv")
          << QStringLiteral("                    gives each file's kind, number and the interventions it shows")
          << QString() << QStringLiteral("Tables") << QString();
    // Foreign keys name their target by resource name, while the reader is shown table titles. The
    // map is filled before the main loop because a link can point to a table that comes later in
    // the list.
    QHash<QString, QString> titles;
    const QJsonArray resources = package.value(QStringLiteral("resources")).toArray();
    for (const QJsonValue &r : resources)
        titles.insert(r[QStringLiteral("name")].toString(), r[QStringLiteral("title")].toString());
    // Filled while the tables are listed, and printed only after the last of them.
    QStringList links;
    for (const QJsonValue &r : resources) {
        const QJsonObject resource = r.toObject();
        if (!resource.contains(QStringLiteral("delvescope")))
            continue; // the archive's own tables (images.csv, layers.csv), described above
        const QJsonObject schema = resource.value(QStringLiteral("schema")).toObject();
        // The row count was stored by the CSV writer's resource, so no table is read again here.
        const qint64 rows = resource.value(QStringLiteral("delvescope")).toObject().value(QStringLiteral("rows")).toInteger();
        // For a table of 120 rows and 9 fields this gives "  Title (path): 120 rows, 9 fields", to
        // which the key is added when there is one.
        QString line = QStringLiteral("  %1 (%2): %3 rows, %4 fields")
                           .arg(resource.value(QStringLiteral("title")).toString(), resource.value(QStringLiteral("path")).toString())
                           .arg(rows)
                           .arg(schema.value(QStringLiteral("fields")).toArray().size());
        // Absent when the table's values did not bear the key out; the line then ends after the
        // field count.
        const QJsonArray key = schema.value(QStringLiteral("primaryKey")).toArray();
        if (!key.isEmpty()) {
            QStringList fields;
            for (const QJsonValue &f : key)
                fields << f.toString();
            line += QStringLiteral("; key %1").arg(fields.join(QStringLiteral(", ")));
        }
        lines << line;
        for (const QJsonValue &fk : schema.value(QStringLiteral("foreignKeys")).toArray()) {
            const QJsonObject reference = fk[QStringLiteral("reference")].toObject();
            QStringList from;
            QStringList to;
            for (const QJsonValue &f : fk[QStringLiteral("fields")].toArray())
                from << f.toString();
            for (const QJsonValue &f : reference[QStringLiteral("fields")].toArray())
                to << f.toString();
            // An empty resource name means a link within the same table, so the table's own title
            // is shown. The context link reads "  ContextData.Fill of -> ContextData.Context
            // Number (a context is the fill of an intervention)". Several fields would be joined
            // with "+".
            links << QStringLiteral("  %1.%2 -> %3.%4 (%5)")
                         .arg(resource.value(QStringLiteral("title")).toString(), from.join(QLatin1Char('+')),
                              reference[QStringLiteral("resource")].toString().isEmpty()
                                  ? resource.value(QStringLiteral("title")).toString()
                                  : titles.value(reference[QStringLiteral("resource")].toString()),
                              to.join(QLatin1Char('+')),
                              fk[QStringLiteral("description")].toString());
        }
    }
    lines << QString() << QStringLiteral("How the tables link") << QString();
    // The heading is already written, so an empty list gets a sentence in place of the links.
    lines << (links.isEmpty() ? QStringList{QStringLiteral("  (no links could be declared: the tables lack their keys)")} : links);
    // A package without saved queries gives an empty array through all three lookups, and the
    // section is left out with its heading.
    const QJsonArray views = package.value(QStringLiteral("delvescope")).toObject().value(QStringLiteral("savedQueries")).toObject()
                                 .value(QStringLiteral("queries")).toArray();
    if (!views.isEmpty()) {
        lines << QString() << QStringLiteral("Saved queries of the database (their SQL is in datapackage.json, under \"delvescope\")") << QString();
        for (const QJsonValue &q : views)
            lines << QStringLiteral("  ") + q[QStringLiteral("name")].toString();
    }
    // Asks the disk and not the package, as the package lists tables and not map layers.
    const QFileInfo gpkg(QDir(bag).filePath(QStringLiteral("data/gis/dataset.gpkg")));
    if (!gpkg.exists())
        lines << QString() << QStringLiteral("The map of this dataset has no vector layer: data/gis/dataset.gpkg is absent.");
    // The empty last entry makes the joined text end with a line break.
    lines << QString();
    // Lines end in CR LF, as in the archive's layers.csv and images.csv.
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace archive
