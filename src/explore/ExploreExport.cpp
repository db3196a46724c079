/*
 * Writes search results to disk, as CSV for counts and date profiles and as GeoJSON for find
 * points and interventions. Each writer builds its whole content in memory and passes it to
 * save(), the CSV ones through writeLines(), so a file is replaced complete or not at all. A
 * failed write ends in a ProgramError; the GeoJSON writers return the number of features written.
 */
#include "explore/ExploreExport.h"

#include "common/ErrorMessage.h"
#include "common/uAnsiCodec.h"
#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QReadLocker>
#include <QSaveFile>

#include <charconv>
#include <cmath>

namespace explore {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("explore::ExploreExport", text);
}

// QSaveFile writes to a temporary file and puts it in place only at commit(). If any of the three
// steps fails, an existing file at the path stays as it was.
void save(const QByteArray &bytes, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ProgramError(tr("%1 cannot be written: %2").arg(path, file.errorString()));
}

/// A cell as the record browser writes one: double quotes become single quotes, line breaks
/// spaces, a text holding a comma is wrapped in double quotes.
QString cell(QString text)
{
    // Inner quotes go first, so the wrapping quotes added below are the only double ones in the
    // cell. A carriage return with a line feed becomes two spaces.
    text.replace(QLatin1Char('"'), QLatin1Char('\'')).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (text.contains(QLatin1Char(',')))
        return QLatin1Char('"') + text + QLatin1Char('"');
    return text;
}

// Gives the fewest digits that read back as the same number, with a point in any locale. The
// longest such text has 24 characters, so the buffer is large enough; it gets no closing zero,
// hence the explicit length.
QString shortest(double v)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return QString::fromLatin1(buffer, end - buffer);
}

// Every line ends in CR LF, the last one too.
void writeLines(const QStringList &lines, const QString &path)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += ansi::toAnsi(line) + "\r\n";
    save(bytes, path);
}

QJsonArray position(QPointF p)
{
    return QJsonArray{p.x(), p.y()};
}

// Coordinates are written as the map holds them, so the collection names their system, EPSG 27700,
// the British National Grid. Without it a reader would take them for longitude and latitude.
QByteArray collection(const QJsonArray &features)
{
    QJsonObject crs{{QStringLiteral("type"), QStringLiteral("name")},
                    {QStringLiteral("properties"), QJsonObject{{QStringLiteral("name"), QStringLiteral("urn:ogc:def:crs:EPSG::27700")}}}};
    QJsonObject root{{QStringLiteral("type"), QStringLiteral("FeatureCollection")},
                     {QStringLiteral("crs"), crs},
                     {QStringLiteral("features"), features}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace

void writeCountsCsv(const std::vector<FacetValue> &values, const QString &path)
{
    QStringList lines{QStringLiteral("Value,Count")};
    for (const FacetValue &v : values)
        lines << cell(v.value) + QLatin1Char(',') + QString::number(v.count);
    writeLines(lines, path);
}

void writeProfileCsv(const std::vector<ProfileBin> &bins, const QString &path)
{
    QStringList lines{QStringLiteral("First year,Last year,Sum")};
    for (const ProfileBin &b : bins)
        lines << QStringLiteral("%1,%2,%3").arg(b.first).arg(b.last).arg(shortest(b.sum));
    writeLines(lines, path);
}

// Finds without coordinates are skipped, so the number returned can be lower than the number of
// rows in the result.
int writeFindPointsGeoJson(const FindIndex &index, const SearchResult &result, const QString &path)
{
    QJsonArray features;
    for (std::uint32_t row : result.rows) {
        if (!index.hasCoordinates(row))
            continue;
        const QJsonObject properties{
            {QStringLiteral("Object Number"), double(index.objectNumber[row])},
            {QStringLiteral("Material"), index.list(Facet::Material).value(index.code(Facet::Material, row))},
            {QStringLiteral("Object"), index.list(Facet::Object).value(index.code(Facet::Object, row))},
            {QStringLiteral("TypeDate"), index.dateTerms.value(index.dateTerm[row])},
        };
        features.append(QJsonObject{
            {QStringLiteral("type"), QStringLiteral("Feature")},
            {QStringLiteral("geometry"), QJsonObject{{QStringLiteral("type"), QStringLiteral("Point")},
                                                     {QStringLiteral("coordinates"), position({index.x(row), index.y(row)})}}},
            {QStringLiteral("properties"), properties},
        });
    }
    save(collection(features), path);
    return int(features.size());
}

// Joins the find counts to the shapes of the base mapping by intervention number. An intervention
// drawn as several shapes gives one feature for each, all with its full count, so Finds must not
// be added up over the features. Interventions without a shape do not appear; without the layer or
// its field an empty collection is written and 0 returned.
int writeInterventionsGeoJson(const gis::GisMap &map, const SearchResult &result, const QString &path)
{
    QHash<std::int32_t, std::uint32_t> counts;
    for (const auto &[intervention, count] : result.interventionCounts)
        counts.insert(intervention, count);
    QJsonArray features;
    {
        // Held while shapes and attributes are copied into the JSON, and released before the file
        // is written.
        QReadLocker lock(&map.readLock());
        const gis::GisLayerVector *base = nullptr;
        for (const auto &layer : map.layers()) {
            // The search runs on after a match, so the last layer of this name counts. If that one
            // is not a vector layer, base is null and the shape loop does not run.
            if (layer->name() == QLatin1String("Archaeological base mapping"))
                base = dynamic_cast<const gis::GisLayerVector *>(layer.get());
        }
        const int id = base ? base->attributes().fieldIndex(QStringLiteral("Context_ID")) : -1;
        for (std::uint32_t s = 0; base && id >= 0 && s < base->shapeCount(); ++s) {
            if (base->isDeleted(s))
                continue;
            const auto &table = base->attributes();
            // A numeric field is rounded, not cut, so a stored 1041.9999 still matches 1042. Text
            // that is not a whole number gives 0.
            const auto number = std::int32_t(table.isNumeric(id) ? std::lround(table.number(s, id)) : table.text(s, id).toInt());
            const auto found = counts.constFind(number);
            if (found == counts.constEnd())
                continue;
            // Each part a ring of one polygon: the base mapping's outlines have no holes.
            QJsonArray polygons;
            const auto &shape = base->geometry().shape(s);
            for (std::uint32_t k = 0; k < shape.partCount; ++k) {
                QJsonArray ring;
                for (const QPointF &p : base->geometry().part(s, k))
                    ring.append(position(p));
                // GeoJSON wants a ring to end on its first point: A, B, C is written as A, B, C,
                // A, while a ring already closed stays as it is.
                if (!ring.isEmpty() && ring.first() != ring.last())
                    ring.append(ring.first());
                polygons.append(QJsonArray{ring});
            }
            // The count goes through double because JSON values have no unsigned type; a double
            // holds any 32-bit count exactly.
            features.append(QJsonObject{
                {QStringLiteral("type"), QStringLiteral("Feature")},
                {QStringLiteral("geometry"), QJsonObject{{QStringLiteral("type"), QStringLiteral("MultiPolygon")},
                                                         {QStringLiteral("coordinates"), polygons}}},
                {QStringLiteral("properties"), QJsonObject{{QStringLiteral("Intervention"), number},
                                                           {QStringLiteral("Finds"), double(*found)}}},
            });
        }
    }
    save(collection(features), path);
    return int(features.size());
}

} // namespace explore
