/*
 * Writes layers to shapefile, MIF, DXF and GML, opens the results as new layers, and compares
 * geometry, attributes and coordinate system. The target format follows from the file extension.
 * Failure cases check that an error is thrown as GisError, that an older file at the target
 * survives, and that no partial file stays in the folder. Each test works in a temporary directory
 * of its own, so directory listings show just what the writer produced.
 */
#include "EngineFixtures.h"

#include "engine/GisError.h"
#include "engine/GisGdal.h"
#include "engine/GisLayerVector.h"
#include "engine/GisLayerWriter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace gis;
using testsupport::TempDir;

namespace {

/// A polygon layer with a hole, a multi-part polygon and attributes of every kind.
std::unique_ptr<GisLayerVector> makePolygons()
{
    auto layer = std::make_unique<GisLayerVector>(QString(), "Features");
    layer->setEpsg(27700);
    layer->addField({"Feature", GisFieldType::Integer, 9, 0});
    layer->addField({"LANDSCAPE", GisFieldType::String, 30, 0});
    layer->addField({"Depth", GisFieldType::Real, 12, 3});
    // Outer rings run clockwise and the hole runs counter-clockwise, as shapefiles expect. The
    // first shape has area 100 - 36 = 64, the second is two squares of 25.
    layer->appendShape(GisShapeType::Polygon, {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}},
                                               {{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}}});
    layer->appendShape(GisShapeType::Polygon, {{{20, 0}, {20, 5}, {25, 5}, {25, 0}, {20, 0}},
                                               {{30, 0}, {30, 5}, {35, 5}, {35, 0}, {30, 0}}});
    layer->appendShape(GisShapeType::Polygon, {{{40, 0}, {40, 5}, {45, 5}, {45, 0}, {40, 0}}});
    // The apostrophe tests quoting, and the empty string belongs to the shape that is deleted
    // below.
    const char *landscapes[] = {"Fen", "O'Brien's field", ""};
    for (std::uint32_t i = 0; i < 3; ++i) {
        layer->setAttribute(i, "Feature", QString::number(100 + i));
        layer->setAttribute(i, "LANDSCAPE", landscapes[i]);
        // Shape 1 gets no Depth at all, so the writer also meets a field without a value.
        if (i != 1)
            layer->setAttribute(i, "Depth", QString::number(0.5 * (i + 1)));
    }
    layer->deleteShape(2); // deleted shapes are not written
    return layer;
}

} // namespace

// One layer goes through all formats in turn, so writing must leave the source unchanged. The
// upper-case DXF extension checks that case does not matter when the format is chosen.
TEST(Writer, WholeLayerToEachFormatReadsBackWithItsShapesAttributesAndCoordinateSystem)
{
    TempDir dir;
    auto layer = makePolygons();
    for (const char *name : {"out.shp", "out.mif", "out.DXF", "out.gml"}) {
        const QString path = dir.filePath(name);
        ASSERT_TRUE(GisLayerWriter::canWrite(path));
        GisLayerWriter::write(*layer, path);
        ASSERT_TRUE(QFile::exists(path)) << name;
        GisLayerVector back(path, "back");
        back.open();
        if (QString(name) == "out.DXF") {
            // DXF holds each part of an area as an entity of its own.
            ASSERT_EQ(back.liveShapeCount(), 3u);
            // The hole stays with its outer ring, so the three entities measure 64, 25 and 25.
            // Only the sum is compared, which leaves their order open. The attribute and
            // coordinate system checks are skipped for this format.
            EXPECT_NEAR(back.shapeArea(0) + back.shapeArea(1) + back.shapeArea(2), 114, 1e-6);
            continue;
        }
        ASSERT_EQ(back.liveShapeCount(), 2u) << name;
        EXPECT_NEAR(back.shapeArea(0), 64, 1e-6) << name;
        EXPECT_NEAR(back.shapeArea(1), 50, 1e-6) << name;
        // Both squares must come back as one shape with two parts, not as two shapes.
        EXPECT_EQ(back.geometry().shape(1).partCount, 2u) << name;
        EXPECT_EQ(back.attributeText(0, "Feature"), "100") << name;
        EXPECT_EQ(back.attributeText(1, "LANDSCAPE"), "O'Brien's field") << name;
        EXPECT_EQ(back.attributeText(0, "Depth").toDouble(), 0.5) << name;
        EXPECT_EQ(back.epsg(), 27700) << name;
    }
    // These companion files hold the shapefile's coordinate system and the MIF file's attribute
    // table.
    EXPECT_TRUE(QFile::exists(dir.filePath("out.prj")));
    EXPECT_TRUE(QFile::exists(dir.filePath("out.mid")));
    // Nothing is left behind but the written files.
    const QStringList all = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &f : all)
        EXPECT_TRUE(f.startsWith("out.")) << f.toStdString();
}

// Neither layer has a coordinate system and the line layer has no fields, so each format must cope
// without them.
TEST(Writer, PointsAndLinesAreWrittenToo)
{
    TempDir dir;
    GisLayerVector points(QString(), "allfinds.shp");
    points.addField({"Material", GisFieldType::String, 20, 0});
    for (int i = 0; i < 3; ++i) {
        const auto s = points.createShape(GisShapeType::Point);
        points.addPoint(s, QPointF(i, i));
        points.setAttribute(s, "Material", i ? "Flint" : "Pottery");
    }
    GisLayerVector lines(QString(), "lines");
    lines.appendShape(GisShapeType::Arc, {{{0, 0}, {3, 4}}});
    for (const char *ext : {"shp", "mif", "dxf", "gml"}) {
        const QString p = dir.filePath(QStringLiteral("p.%1").arg(ext));
        const QString l = dir.filePath(QStringLiteral("l.%1").arg(ext));
        GisLayerWriter::write(points, p);
        GisLayerWriter::write(lines, l);
        GisLayerVector pb(p, "p");
        pb.open();
        ASSERT_EQ(pb.shapeCount(), 3u) << ext;
        // A single point may come back as either type, depending on the format; its position is
        // what counts.
        EXPECT_TRUE(pb.shapeType(2) == GisShapeType::Point || pb.shapeType(2) == GisShapeType::MultiPoint) << ext;
        EXPECT_EQ(pb.geometry().points(2)[0], QPointF(2, 2)) << ext;
        GisLayerVector lb(l, "l");
        lb.open();
        ASSERT_EQ(lb.shapeCount(), 1u) << ext;
        // The line from (0, 0) to (3, 4) has length 5.
        EXPECT_NEAR(lb.shapeLength(0), 5, 1e-9) << ext;
    }
}

// A shapefile holds a single geometry type, so a layer mixing a point and a polygon makes the
// write fail. The target must then be as it was before the call.
TEST(Writer, AFailedWriteLeavesNoFileAndKeepsAnOlderOne)
{
    TempDir dir;
    GisLayerVector mixed(QString(), "mixed");
    mixed.appendShape(GisShapeType::Point, {{{1, 1}}});
    mixed.appendShape(GisShapeType::Polygon, {{{0, 0}, {0, 1}, {1, 1}, {0, 0}}});
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("keep.shp"), "older file"));
    try {
        GisLayerWriter::write(mixed, dir.filePath("keep.shp"));
        FAIL();
    } catch (const GisError &e) {
        // The message must name the file the user asked for.
        EXPECT_TRUE(e.message().contains("keep.shp")) << e.message().toStdString();
    }
    EXPECT_EQ(testsupport::readFile(dir.filePath("keep.shp")), "older file");
    // With hidden entries included, the older file must be the only one left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"keep.shp"});

    // A folder that does not exist is an error; the writer does not create it.
    EXPECT_THROW(GisLayerWriter::write(mixed, dir.filePath("no/such/folder/x.shp")), GisError);
    try {
        GisLayerWriter::write(mixed, dir.filePath("x.txt"));
        FAIL();
    } catch (const GisError &e) {
        EXPECT_EQ(e.message(), "Unrecognized file extension");
    }
    // A read-only folder (permissions do not bind the superuser).
    if (::geteuid() == 0)
        return;
    QDir().mkpath(dir.filePath("locked"));
    // Read and execute let the folder be entered and listed, but no file can be created in it.
    QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_THROW(GisLayerWriter::write(mixed, dir.filePath("locked/x.mif")), GisError);
    // Write permission has to come back before the temporary directory is removed. The check above
    // is an EXPECT, not an ASSERT, so that this line is reached even if it fails.
    QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(QDir(dir.filePath("locked")).isEmpty());
}
