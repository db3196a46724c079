/*
 * Builds the small site as an SQLite file and as two polygon layers in memory. The two halves meet
 * only through numbers: the database's Feature and "Fill of" values are looked up in the layers'
 * Feature and Context_ID attributes. Some numbers are on one side only, so that tests can count
 * records without a shape and shapes without a record.
 */
#include "HandMadeSite.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QFile>

namespace testsite {
namespace {

std::shared_ptr<gis::GisLayerVector> squares(const QString &field, const std::vector<std::pair<qint64, QRectF>> &units)
{
    auto layer = std::make_shared<gis::GisLayerVector>(QString(), field);
    layer->addField({field, gis::GisFieldType::Integer, 10, 0});
    layer->addField({QStringLiteral("LANDSCAPE"), gis::GisFieldType::String, 20, 0});
    for (const auto &[number, r] : units) {
        const std::uint32_t s = layer->createShape(gis::GisShapeType::Polygon);
        // The first corner is repeated to close the ring. QRectF's bottom is y plus height, so (0,
        // 0, 10, 10) runs (0,10), (0,0), (10,0), (10,10), (0,10).
        for (QPointF p : {r.bottomLeft(), r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()})
            layer->addPoint(s, p);
        layer->setAttribute(s, field, QString::number(number));
        layer->setAttribute(s, QStringLiteral("LANDSCAPE"), QStringLiteral("FEN"));
    }
    return layer;
}

} // namespace

void writeDatabase(const QString &file)
{
    // Tables left from an earlier file would make CREATE TABLE fail.
    QFile::remove(file);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    const char *sql =
        "CREATE TABLE StratigraphicGroups (\"SG Number\" INTEGER, Feature INTEGER);"
        "INSERT INTO StratigraphicGroups VALUES (10, 1), (20, 2), (40, 4);"
        "CREATE TABLE ContextData (\"Context Number\" INTEGER, \"SG Number\" INTEGER, \"Fill of\" INTEGER, Interpretation TEXT);"
        "INSERT INTO ContextData VALUES (100, 10, 100, 'cut'), (101, 10, 100, 'fill'), (200, 20, 200, 'fill'),"
        " (400, 40, 400, 'fill'), (500, NULL, NULL, 'layer');"
        "CREATE TABLE FindsSummaries (\"Object Number\" INTEGER, Deposit INTEGER, ObjectCount INTEGER, Weight REAL,"
        " XCoord REAL, YCoord REAL);"
        "INSERT INTO FindsSummaries VALUES (1, 101, 2, 10, 1, 1), (2, 101, NULL, NULL, NULL, NULL), (3, 200, 5, 7.5, 21, 1),"
        " (4, 400, 1, 3, 60, 60), (5, 500, 1, 1, 2, 2), (6, 999, 3, NULL, NULL, NULL);"
        "CREATE TABLE RegisteredSamples (\"Sample Number\" INTEGER, \"Context Number\" INTEGER);"
        "INSERT INTO RegisteredSamples VALUES (1, 200), (2, 100);";
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // Closed before the check, so a failure does not leave the file open; the error text is a
    // separate allocation and can still be read.
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << (error ? error : "");
}

distribution::UnitGeometry geometry()
{
    distribution::UnitGeometry g;
    g.features = squares(QStringLiteral("Feature"), {{1, QRectF(0, 0, 10, 10)}, {2, QRectF(20, 0, 10, 10)}, {3, QRectF(40, 0, 10, 10)}});
    // No context has number 0, and the counts by intervention expect no empty unit, so this square
    // must not be taken for one.
    g.interventions = squares(QStringLiteral("Context_ID"), {{100, QRectF(0, 0, 5, 5)}, {200, QRectF(20, 0, 5, 5)}, {0, QRectF(60, 60, 5, 5)}});
    return g;
}

} // namespace testsite
