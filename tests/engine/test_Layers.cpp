/*
 * Checks the layer, map and viewport classes of the engine against files and shapes whose geometry
 * is simple enough to work out by hand. File tests write a small data set into a temporary folder,
 * let the factory or a vector layer open it, and compare counts, extents, attributes and
 * coordinate systems. Creating a layer only sets it up; its contents are there after open(), which
 * throws GisError on failure. The map and shape tests build layers in memory instead, and several
 * of them run steps that depend on the state left by the step before.
 */
#include "EngineFixtures.h"

#include "engine/GisError.h"
#include "engine/GisGdal.h"
#include "engine/GisLayerFactory.h"
#include "engine/GisLayerPixel.h"
#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "engine/GisViewport.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QSignalSpy>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <functional>

using namespace gis;
using testsupport::TempDir;

namespace {

// Returns a layer that is already open. A GisError from open() passes through to the calling test,
// so use this only where opening is expected to work.
std::unique_ptr<GisLayerVector> openVector(const QString &path, const QString &name = {})
{
    auto layer = std::make_unique<GisLayerVector>(path, name);
    layer->open();
    return layer;
}

} // namespace

TEST(Layers, VectorFilesOfEveryWrittenFormatOpen)
{
    TempDir dir;
    const std::vector<fixtures::FieldSpec> fields = {{"Feature", 'i'}, {"LANDSCAPE", 's'}, {"Depth", 'r'}};
    // The second polygon is a 10 by 10 square with a 6 by 6 hole, so its area is 100 - 36 = 64.
    // Together the two span x 0 to 30 and y 0 to 10.
    const std::vector<fixtures::Feature> features = {
        {fixtures::square(0, 0, 10), {1, "Fen north", 1.25}},
        {"POLYGON ((20 0,20 10,30 10,30 0,20 0),(22 2,28 2,28 8,22 8,22 2))", {2, "Island", QVariant()}},
    };
    for (const char *ext : {"shp", "mif", "gml", "tab"}) {
        const QString path = dir.filePath(QStringLiteral("layer.%1").arg(ext));
        ASSERT_TRUE(fixtures::writeVector(path, fields, features)) << ext;
        // The factory returns a base class pointer; the cast below proves that it chose a vector
        // layer for this extension. Without a name argument the layer is called after its file.
        auto created = GisLayerFactory::create(path);
        ASSERT_NE(created, nullptr) << ext;
        EXPECT_EQ(created->name(), QStringLiteral("layer.%1").arg(ext));
        created->open();
        auto *layer = dynamic_cast<GisLayerVector *>(created.get());
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->kind(), GisLayerKind::Vector);
        EXPECT_EQ(layer->shapeCount(), 2u) << ext;
        EXPECT_EQ(layer->defaultShapeType(), GisShapeType::Polygon) << ext;
        EXPECT_FALSE(layer->isPointLayer());
        EXPECT_EQ(layer->extent(), (GisExtent{0, 0, 30, 10})) << ext;
        // Field names are looked up without regard to case: the fields were written as LANDSCAPE
        // and Feature. An unknown field gives an empty text rather than an error.
        EXPECT_EQ(layer->attributeText(0, "landscape"), "Fen north") << ext;
        EXPECT_EQ(layer->attributeText(1, "FEATURE"), "2") << ext;
        if (QString(ext) == "shp" || QString(ext) == "gml") {
            EXPECT_EQ(layer->attributeText(1, "Depth"), "") << ext; // no value (MapInfo has none)
        }
        EXPECT_EQ(layer->attributeText(0, "NoSuchField"), "");
        EXPECT_NEAR(layer->shapeArea(0), 100, 1e-9) << ext;
        EXPECT_NEAR(layer->shapeArea(1), 64, 1e-9) << ext; // the hole is left out
        EXPECT_NEAR(layer->shapeLength(0), 40, 1e-9) << ext;
        if (QString(ext) != "gml") {
            EXPECT_EQ(layer->epsg(), 27700) << ext;
        }
    }
    // DXF: geometry only.
    ASSERT_TRUE(fixtures::writeVector(dir.filePath("plan.dxf"), {}, {{"LINESTRING (0 0, 3 4)", {}}}, 0));
    // A single line from (0, 0) to (3, 4), so its length is 5. It was written with epsg 0, and the
    // layer reports 0 in turn.
    auto dxf = openVector(dir.filePath("plan.dxf"));
    ASSERT_EQ(dxf->shapeCount(), 1u);
    EXPECT_EQ(dxf->shapeType(0), GisShapeType::Arc);
    EXPECT_NEAR(dxf->shapeLength(0), 5, 1e-9);
    EXPECT_EQ(dxf->epsg(), 0);
}

TEST(Layers, ShapefileTextsAndFieldNamesDecodeByTheirDeclaredEncoding)
{
    const char *ansi = "Caf\xE9 \x96 \x80"; // Windows-1252 bytes
    const char *utf8 = "Caf\xC3\xA9 \xE2\x80\x93 \xE2\x82\xAC";
    struct Case {
        const char *what;
        char ldid;       ///< language driver byte of the .dbf
        const char *cpg; ///< contents of the .cpg, or null for none
        const char *bytes;
        int rows; ///< large files read geometry and attributes side by side
    };
    // Each case pairs the declared encoding with bytes in that encoding, and all of them must
    // decode to the same text. With neither a language driver nor a .cpg, the bytes are still
    // expected to be read as Windows-1252.
    const Case cases[] = {
        {"ANSI language driver, no .cpg", char(87), nullptr, ansi, 1},
        {"nothing declared", char(0), nullptr, ansi, 1},
        {".cpg 1252", char(0), "1252", ansi, 1},
        {".cpg 1252, large", char(0), "1252", ansi, 6000},
        {".cpg UTF-8", char(0), "UTF-8", utf8, 1},
    };
    TempDir dir;
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("texts%1.shp").arg(++n));
        {
            // The inner block ends the life of the dataset, which closes the files. Only then can
            // the .cpg and .dbf be changed below without GDAL writing over them.
            ensureGdal();
            GDALDatasetUniquePtr ds(GetGDALDriverManager()->GetDriverByName("ESRI Shapefile")
                                        ->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
            const char *options[] = {"ENCODING=", nullptr};
            OGRLayer *layer = ds->CreateLayer("texts", nullptr, wkbPoint, const_cast<char **>(options));
            // The field name needs the same encoding as the texts. This compares pointers, not
            // characters, which works because the cases hold the very pointers declared above.
            OGRFieldDefn name(c.bytes == utf8 ? "N\xC3\xA4me" : "N\xE4me", OFTString);
            layer->CreateField(&name);
            for (int row = 0; row < c.rows; ++row) {
                OGRFeature f(layer->GetLayerDefn());
                f.SetField(0, c.bytes);
                // The feature takes ownership of the new point, so it is not deleted here.
                f.SetGeometryDirectly(new OGRPoint(row, 2));
                ASSERT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
            }
        }
        const QString cpg = QString(path).replace(".shp", ".cpg");
        // Removes a .cpg the driver may have written, so that only the one from the case, if it
        // has one, declares an encoding.
        QFile::remove(cpg);
        if (c.cpg)
            testsupport::writeFile(cpg, c.cpg);
        QFile dbf(QString(path).replace(".shp", ".dbf"));
        ASSERT_TRUE(dbf.open(QIODevice::ReadWrite));
        // Offset 29 in the .dbf header holds the language driver byte. It is overwritten in place,
        // so the rest of the header and the records stay as they are.
        dbf.seek(29);
        dbf.write(&c.ldid, 1);
        dbf.close();
        auto layer = openVector(path);
        ASSERT_EQ(layer->fields().size(), 1u);
        EXPECT_EQ(layer->fields()[0].name, QString::fromUtf8("Näme"));
        EXPECT_EQ(layer->attributeText(0, QString::fromUtf8("Näme")), QString::fromUtf8("Café – €"));
        // The last row is row 5999 in the large case, so decoding is checked at both ends of the
        // file. With one row this repeats the check above.
        EXPECT_EQ(layer->attributeText(std::uint32_t(c.rows - 1), QString::fromUtf8("Näme")), QString::fromUtf8("Café – €"));
    }
}

TEST(Layers, LargeShapefilesKeepGeometryAndAttributesInStep)
{
    // Large shapefiles read their geometry and attributes side by side.
    TempDir dir;
    std::vector<fixtures::Feature> features;
    // Row i gets the point (i, -i) and the number i, so a geometry paired with the wrong record
    // shows at once. Every third row from 0 is Pottery, which makes 2000 of the 6000.
    for (int i = 0; i < 6000; ++i)
        features.push_back({QStringLiteral("POINT (%1 %2)").arg(i).arg(-i), {i, i % 3 ? "Flint" : "Pottery"}});
    ASSERT_TRUE(fixtures::writeVector(dir.filePath("finds.shp"), {{"Number", 'i'}, {"Material", 's'}}, features));
    auto layer = openVector(dir.filePath("finds.shp"));
    ASSERT_EQ(layer->shapeCount(), 6000u);
    ASSERT_EQ(layer->attributes().rowCount(), 6000u);
    // A step of 7 samples rows all through the file without testing each one.
    for (std::uint32_t i = 0; i < 6000; i += 7) {
        EXPECT_EQ(layer->attributeText(i, "Number"), QString::number(i));
        EXPECT_EQ(layer->geometry().points(i)[0], QPointF(i, -double(i)));
    }
    EXPECT_EQ(layer->findShapes(GisExtent::world(), "Material = 'Pottery'").size(), 2000u);
}

TEST(Layers, RastersKnowTheirKindSizeExtentAndCoordinateSystem)
{
    TempDir dir;
    struct Case { const char *file; int epsg; } cases[] = {{"a.tif", 27700}, {"b.asc", 0}, {"c.img", 27700}};
    for (const Case &c : cases) {
        const QString path = dir.filePath(c.file);
        ASSERT_TRUE(fixtures::writeRaster(path, 1000, 800, 5000, 6000, 0.5, c.epsg)) << c.file;
        auto created = GisLayerFactory::create(path, "Grid");
        ASSERT_NE(created, nullptr);
        created->open();
        auto *raster = dynamic_cast<GisLayerPixel *>(created.get());
        ASSERT_NE(raster, nullptr) << c.file;
        EXPECT_EQ(raster->kind(), GisLayerKind::Pixel);
        EXPECT_TRUE(raster->isRaster());
        EXPECT_EQ(raster->pixelWidth(), 1000);
        EXPECT_EQ(raster->pixelHeight(), 800);
        // 1000 pixels of 0.5 reach from 5000 to 5500, and 800 pixels from 6000 to 6400.
        EXPECT_EQ(raster->extent(), (GisExtent{5000, 6000, 5500, 6400})) << c.file;
        EXPECT_EQ(raster->epsg(), c.epsg) << c.file;
    }
}

TEST(Layers, UnreadableFilesGiveErrorsNamingThemNeverACrash)
{
    TempDir dir;
    // None of these first files exists, so the factory has to decide by extension: null for a type
    // it does not handle, but an exception for .DWG and .ttkps.
    EXPECT_EQ(GisLayerFactory::create(dir.filePath("notes.txt")), nullptr);
    try {
        GisLayerFactory::create(dir.filePath("plan.DWG"));
        FAIL();
    } catch (const GisError &e) {
        EXPECT_TRUE(e.message().contains("DWG"));
        EXPECT_TRUE(e.message().contains("plan.DWG"));
    }
    EXPECT_THROW(GisLayerFactory::create(dir.filePath("x.ttkps")), GisError);

    // Missing, garbage and truncated files.
    ASSERT_TRUE(fixtures::writeVector(dir.filePath("good.shp"), {{"Feature", 'i'}},
                                      {{fixtures::square(0, 0, 1), {1}}, {fixtures::square(5, 5, 1), {2}}}));
    QByteArray garbage(3000, 'x');
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("garbage.shp"), garbage));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("garbage.tif"), garbage));
    for (const char *name : {"missing.shp", "garbage.shp", "garbage.tif", "missing.tif"}) {
        // Creating a layer succeeds even for a missing or garbage file; the error comes from
        // open() and must contain the file name.
        auto layer = GisLayerFactory::create(dir.filePath(name));
        try {
            layer->open();
            FAIL() << name;
        } catch (const GisError &e) {
            EXPECT_TRUE(e.message().contains(name)) << e.message().toStdString();
        }
    }
    const QByteArray whole = testsupport::readFile(dir.filePath("good.shp"));
    // A shapefile header is 100 bytes, so the cuts leave nothing, half a header, a header alone,
    // part of the first record, and all but the last 10 bytes. The .shx and .dbf stay whole and
    // promise two shapes.
    for (int cut : {0, 50, 100, 150, int(whole.size()) - 10}) {
        ASSERT_TRUE(QFile::copy(dir.filePath("good.shx"), dir.filePath(QStringLiteral("cut%1.shx").arg(cut))));
        ASSERT_TRUE(QFile::copy(dir.filePath("good.dbf"), dir.filePath(QStringLiteral("cut%1.dbf").arg(cut))));
        const QString path = dir.filePath(QStringLiteral("cut%1.shp").arg(cut));
        ASSERT_TRUE(testsupport::writeFile(path, whole.left(cut)));
        GisLayerVector layer(path, "cut");
        try {
            // Either outcome is accepted: the layer opens with no more than the two shapes
            // written, or it throws an error naming the file.
            layer.open();
            EXPECT_LE(layer.shapeCount(), 2u);
        } catch (const GisError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("cut%1.shp").arg(cut))) << e.message().toStdString();
        }
    }
}

TEST(Map, LayerListLookupsAndZOrder)
{
    GisMap map;
    // Counts the change signals; the four separate adds below must give four.
    QSignalSpy changed(&map, &GisMap::changed);
    for (const char *name : {"A", "B", "C", "D"}) {
        auto layer = std::make_unique<GisLayerVector>(QString(), name);
        layer->setPath(QStringLiteral("/data/%1.shp").arg(name));
        map.add(std::move(layer));
    }
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(map.find("c")->name(), "C");
    EXPECT_EQ(map.find("E"), nullptr);
    // Matches the file name without its folder and without regard to case: the path is
    // /data/B.shp.
    EXPECT_EQ(map.findByFileName("b.SHP")->name(), "B");
    // Z order counts from the top, while layers() runs from bottom to top. The last layer added is
    // therefore at 0 and the first of four at 3.
    EXPECT_EQ(map.zOrder(map.find("D")), 0);
    EXPECT_EQ(map.zOrder(map.find("A")), 3);

    auto names = [&] {
        QString s;
        for (const auto &l : map.layers())
            s += l->name();
        return s;
    };
    // The cases run in sequence on one map, each starting from the order the previous one left.
    // The new list position is 4 - 1 - z, clamped to the list: A to z 0 goes to position 3, and B
    // to z 10 gives -7, which becomes 0.
    struct Case { const char *layer; int z; const char *order; } cases[] = {
        {"D", 3, "DABC"},   // z 3: position 0 (bottom)
        {"A", 0, "DBCA"},   // z 0: top
        {"B", 10, "BDCA"},  // negative position: bottom
        {"C", -5, "BDAC"},  // past the end: top
        {"A", 1, "BDAC"},   // already there
        {"B", 2, "DBAC"},   // z of the layer below it: swaps
    };
    for (const Case &c : cases) {
        map.setZOrder(map.find(c.layer), c.z);
        EXPECT_EQ(names(), c.order) << c.layer << " to " << c.z;
    }
    // Unlike setZOrder, moveTo takes the list position itself, so 0 is the bottom.
    map.moveTo(map.find("C"), 0);
    EXPECT_EQ(names(), "CDBA");

    // Locks nest: after two calls, the first unlock must stay silent and only the second sends the
    // signal held back since the removal.
    map.lock();
    map.lock();
    const int before = changed.count();
    map.remove("d");
    map.unlock();
    EXPECT_EQ(changed.count(), before);
    map.unlock();
    EXPECT_EQ(changed.count(), before + 1); // one redraw at the last unlock
    EXPECT_EQ(names(), "CBA");
    // D went in the locked section above, and removing a layer that is not there throws.
    EXPECT_THROW(map.remove("D"), GisError);
    map.close();
    EXPECT_EQ(map.layerCount(), 0);
}

TEST(Map, ExtentsZoomAndView)
{
    GisMap map;
    // A map without layers reports an inverted extent, with its minimum above its maximum.
    EXPECT_EQ(map.extent(), (GisExtent{1, 1, -1, -1}));
    EXPECT_TRUE(map.isEmpty());
    auto layer = std::make_unique<GisLayerVector>(QString(), "L");
    const auto s = layer->createShape(GisShapeType::Polygon);
    for (QPointF p : {QPointF(100, 200), QPointF(100, 400), QPointF(500, 400), QPointF(500, 200)})
        layer->addPoint(s, p);
    // The map takes ownership of the layer; the returned pointer is kept to change the layer
    // further down.
    GisLayer *added = map.add(std::move(layer));
    EXPECT_EQ(map.extent(), (GisExtent{100, 200, 500, 400}));

    GisViewport view;
    view.setSize(QSize(800, 400));
    view.setBigExtentMargin(0);
    view.showWhole(map.extent());
    // The zoom is in pixels per map unit: 800 / 400 and 400 / 200 both give 2, so the extent fills
    // the window exactly.
    EXPECT_NEAR(view.zoom(), 2, 1e-12);
    EXPECT_EQ(view.visibleExtent(), (GisExtent{100, 200, 500, 400}));
    view.setBigExtentMargin(5);
    view.showWhole(map.extent());
    // The margin is a percentage added on each side: 400 + 2 * 20 = 440.
    EXPECT_NEAR(view.visibleExtent().width(), 440, 1e-9);

    // Zero width or height is ignored.
    const GisExtent before = view.visibleExtent();
    view.setVisibleExtent({10, 10, 10, 20});
    view.setVisibleExtent({10, 10, 20, 10});
    EXPECT_EQ(view.visibleExtent(), before);

    // Zoom about a window point keeps it over the same map point.
    const QPointF pixel(123, 321);
    const QPointF anchor = view.pixelToMap(pixel);
    view.zoomBy(1.2, pixel);
    const QPointF after = view.mapToPixel(anchor);
    EXPECT_NEAR(after.x(), pixel.x(), 1e-9);
    EXPECT_NEAR(after.y(), pixel.y(), 1e-9);
    // The second zoom starts from the result of the first, so the anchor has to hold over both.
    view.zoomBy(0.8, pixel);
    EXPECT_NEAR(view.pixelToMap(pixel).x(), anchor.x(), 1e-9);

    // A layer's extent can be set (a map without an extent gets one before zooming).
    added->setExtent({100, 100, 500, 500});
    EXPECT_EQ(map.extent(), (GisExtent{100, 100, 500, 500}));
    // 96 / 0.0254 is about 3779.5 pixels per metre; divided by 1000 that is about 3.78 pixels per
    // map unit.
    view.setZoom(96 / 0.0254 / 1000); // 1:1000 at 96 pixels per inch
    EXPECT_NEAR(view.scale(), 0.001, 1e-12);
}

TEST(Shapes, BuildFindCopyAndReproject)
{
    GisLayerVector source(QString(), "src");
    source.setEpsg(27700);
    source.addField({"Feature", GisFieldType::Integer, 9, 0});
    source.addField({"LANDSCAPE", GisFieldType::String, 20, 0});
    for (int i = 0; i < 100; ++i) {
        const auto s = source.createShape(GisShapeType::Point);
        source.addPoint(s, QPointF(530000 + 10 * i, 180000));
        source.setAttribute(s, "Feature", QString::number(i));
        source.setAttribute(s, "LANDSCAPE", i % 2 ? "Fen" : "Island");
    }
    EXPECT_EQ(source.defaultShapeType(), GisShapeType::Point);
    EXPECT_TRUE(source.isPointLayer());
    const GisExtent window{530095, 179990, 530305, 180010}; // points 10 .. 30
    // Odd numbers are Fen, and the window starts at point 10, so 11 to 19 in steps of two remain.
    // The window and the condition must both hold.
    const auto found = source.findShapes(window, "LANDSCAPE = 'Fen' AND Feature < 20");
    EXPECT_EQ(found, (std::vector<std::uint32_t>{11, 13, 15, 17, 19}));
    // first() starts the search and next() continues it; after the last match the cursor gives
    // nullopt instead of an index.
    GisShapeCursor cursor = source.find(window, "Feature In (12, 25)");
    EXPECT_EQ(cursor.first(), 12u);
    EXPECT_EQ(cursor.next(), 25u);
    EXPECT_EQ(cursor.next(), std::nullopt);
    EXPECT_EQ(source.findShapes(GisExtent::world()).size(), 100u);

    // A copy with attributes into a layer with the same fields and another coordinate system.
    GisLayerVector target(QString(), "tgt");
    target.setEpsg(4326);
    target.copyFieldStructure(source);
    target.copyFieldStructure(source); // no duplicates
    ASSERT_EQ(target.fields().size(), 2u);
    // The copy is reprojected from the source system to that of the target, from metres to degrees
    // with longitude in x. Attributes go along because the target already has the fields.
    const auto copy = target.addShapeCopy(source, 12);
    EXPECT_EQ(target.attributeText(copy, "Feature"), "12");
    EXPECT_EQ(target.attributeText(copy, "LANDSCAPE"), "Island");
    const QPointF lonLat = target.geometry().part(copy, 0)[0];
    EXPECT_NEAR(lonLat.x(), -0.126, 0.01); // central London
    EXPECT_NEAR(lonLat.y(), 51.50, 0.01);
    // Same system, no fields: geometry only.
    GisLayerVector plain(QString(), "plain");
    plain.setEpsg(27700);
    const auto p = plain.addShapeCopy(source, 3);
    EXPECT_EQ(plain.geometry().part(p, 0)[0], QPointF(530030, 180000));

    // Arcs and polygons built point by point, also after other shapes were added.
    GisLayerVector draft(QString(), "Drafting");
    // Points go to the two shapes in turn, so adding to one must not disturb the other. The arc
    // runs through (3, 4) to (6, 8), 5 + 5 = 10 long.
    const auto arc = draft.createShape(GisShapeType::Arc);
    const auto area = draft.createShape(GisShapeType::Polygon);
    draft.addPoint(area, {0, 0});
    draft.addPoint(arc, {0, 0});
    draft.addPoint(area, {0, 10});
    draft.addPoint(arc, {3, 4});
    draft.addPoint(area, {10, 10});
    draft.addPoint(arc, {6, 8});
    draft.addPoint(area, {10, 0});
    EXPECT_NEAR(draft.shapeLength(arc), 10, 1e-12);
    EXPECT_NEAR(draft.shapeArea(area), 100, 1e-12);
    EXPECT_EQ(draft.shapeExtent(area), (GisExtent{0, 0, 10, 10}));
    EXPECT_EQ(draft.geometry().part(arc, 0).size(), 3u);
    // Starts a second ring; the addPoint calls after it go there, not to the first one. The first
    // ring runs clockwise and this one the other way, so 36 is taken from 100.
    draft.addPart(area);
    for (QPointF q : {QPointF(2, 2), QPointF(8, 2), QPointF(8, 8), QPointF(2, 8)})
        draft.addPoint(area, q);
    EXPECT_NEAR(draft.shapeArea(area), 64, 1e-12); // the counter-clockwise ring is a hole
    EXPECT_EQ(draft.locate(QPointF(5, 5), 0.5), std::nullopt); // inside the hole, 3 from edges
    EXPECT_EQ(draft.locate(QPointF(1, 5), 0.5), area);
    // The point also lies within the hole, more than 1 from its edges, so the polygon is out of
    // reach. The arc passes about 0.08 away.
    EXPECT_EQ(draft.locate(QPointF(3.1, 4), 0.5), arc);
}

TEST(Layers, ShapesInAnExtentAreThoseWhoseBoxesMeetIt)
{
    // Whole-layer and partial extents in turn, while shapes are added and deleted: each answer
    // is every live shape whose box meets the extent, in order.
    GisLayerVector layer(QString(), QStringLiteral("memory"));
    // Point i lies at (i, i % 7), so the window from (10, 2) to (20, 4) holds points 10, 11, 16,
    // 17 and 18.
    for (int i = 0; i < 40; ++i)
        layer.appendShape(GisShapeType::Point, {{QPointF(i, i % 7)}});
    layer.appendShape(GisShapeType::Polygon, {}); // no geometry: no box
    layer.deleteShape(5);
    // The reference answer tests each shape in turn, afresh on each call, so it cannot go stale
    // when the layer changes.
    const auto expected = [&layer](const GisExtent &extent) {
        std::vector<std::uint32_t> shapes;
        for (std::uint32_t i = 0; i < layer.shapeCount(); ++i) {
            if (!layer.isDeleted(i) && layer.geometry().shape(i).extent.intersects(extent))
                shapes.push_back(i);
        }
        return shapes;
    };
    const GisExtent whole{-1, -1, 100, 100};
    const GisExtent window{10, 2, 20, 4};
    // Starts at x = 39, exactly where point 39 lies, to test boxes that meet the extent only at
    // its edge.
    const GisExtent touching{39, 0, 50, 50};
    // The changes add up on the same layer. The point at (500, 500) lies outside `whole`, so from
    // then on that extent no longer covers all the points.
    const std::vector<std::pair<const char *, std::function<void()>>> changes = {
        {"as read", [] {}},
        {"a shape added far out", [&] { layer.appendShape(GisShapeType::Point, {{QPointF(500, 500)}}); }},
        {"a shape deleted", [&] { layer.deleteShape(12); }},
    };
    for (const auto &[what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        // `whole` comes again after a partial extent, so an answer kept from an earlier call would
        // show up as a difference.
        for (const GisExtent &extent : {whole, window, whole, touching, GisExtent::world(), GisExtent::empty()}) {
            std::vector<std::uint32_t> found = {999}; // what was there stays
            layer.shapesIn(extent, found);
            std::vector<std::uint32_t> want = {999};
            const auto shapes = expected(extent);
            want.insert(want.end(), shapes.begin(), shapes.end());
            EXPECT_EQ(found, want) << extent.XMin << " " << extent.YMin << " " << extent.XMax << " " << extent.YMax;
        }
    }
}
