// A shapefile reads to the same shapes and values whether the program takes it straight from
// its files or OGR reads it: each case is compared with a GeoPackage copy OGR made of it.
#include "EngineFixtures.h"
#include "support/TestSupport.h"

#include "engine/GisGdal.h"
#include "engine/GisLayerVector.h"

#include <gdal_utils.h>

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace gis;
using testsupport::TempDir;

namespace {

// Both sides of a comparison are opened through this function, and only the path differs.
std::unique_ptr<GisLayerVector> openVector(const QString &path)
{
    auto layer = std::make_unique<GisLayerVector>(path, QStringLiteral("layer"));
    layer->open();
    return layer;
}

/// OGR's copy of `shp` as a GeoPackage.
bool copyAsGeoPackage(const QString &shp, const QString &gpkg)
{
    ensureGdal();
    GDALDatasetH source = GDALOpenEx(shp.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    if (!source)
        return false;
    // Arguments as for the ogr2ogr tool, ended by a null pointer. The casts are there because the
    // function takes non-const strings, which literals are not.
    char *argv[] = {const_cast<char *>("-f"), const_cast<char *>("GPKG"), nullptr};
    GDALVectorTranslateOptions *options = GDALVectorTranslateOptionsNew(argv, nullptr);
    int failed = 0;
    CPLPushErrorHandler(CPLQuietErrorHandler); // a line layer holding multilines is only warned of
    // With a path and no target dataset, a new file is created. The options and the returned
    // dataset belong to the caller, who frees both below.
    GDALDatasetH copy = GDALVectorTranslate(gpkg.toUtf8().constData(), nullptr, 1, &source, options, &failed);
    CPLPopErrorHandler();
    GDALVectorTranslateOptionsFree(options);
    // Closing writes the copy out, so it has to happen before the GeoPackage is opened for
    // comparison. The return below only tests whether the pointer was null.
    if (copy)
        GDALClose(copy);
    GDALClose(source);
    return copy && !failed;
}

/// Writes `bytes` over record `record`, field `field` of a .dbf, blank-padded to the field's width.
void overwriteField(const QString &dbfPath, int record, int field, const QByteArray &bytes, bool rightAligned)
{
    QByteArray dbf = testsupport::readFile(dbfPath);
    ASSERT_GT(dbf.size(), 32);
    // Going through uchar keeps bytes above 127 positive. As a signed char, a low byte of 129
    // would turn into -127 and spoil the lengths.
    const auto byte = [&](int at) { return int(uchar(dbf[at])); };
    // The header length and the record length are two-byte numbers with the low byte first.
    const int headerLength = byte(8) | byte(9) << 8;
    const int recordLength = byte(10) | byte(11) << 8;
    // Starts at 1 because each record begins with its deletion flag, ahead of the first field.
    int offset = 1;
    for (int f = 0; f < field; ++f)
        offset += byte(32 + 32 * f + 16);
    const int width = byte(32 + 32 * field + 16);
    ASSERT_LE(bytes.size(), width);
    const QByteArray padding(width - bytes.size(), ' ');
    // Numbers are given right-aligned and texts left-aligned. An empty value leaves nothing but
    // blanks.
    const QByteArray value = rightAligned ? padding + bytes : bytes + padding;
    // Exactly one field's width is replaced, so the file keeps its length and the records after it
    // stay in place.
    dbf.replace(headerLength + record * recordLength + offset, width, value);
    ASSERT_TRUE(testsupport::writeFile(dbfPath, dbf));
}

void markDeleted(const QString &dbfPath, int record)
{
    QByteArray dbf = testsupport::readFile(dbfPath);
    const int headerLength = int(uchar(dbf[8])) | int(uchar(dbf[9])) << 8;
    const int recordLength = int(uchar(dbf[10])) | int(uchar(dbf[11])) << 8;
    // The first byte of a record is its deletion flag, and a star marks it deleted. The values and
    // the shape in the .shp remain, so leaving the record out is up to the reader.
    dbf[headerLength + record * recordLength] = '*';
    ASSERT_TRUE(testsupport::writeFile(dbfPath, dbf));
}

// Counts are asserted before the loops that index by them, so a missing shape, part or row ends
// the comparison instead of being read past the end.
void expectSameLayers(const GisLayerVector &ours, const GisLayerVector &theirs)
{
    const GisGeometryStore &a = ours.geometry();
    const GisGeometryStore &b = theirs.geometry();
    ASSERT_EQ(a.shapeCount(), b.shapeCount());
    for (std::uint32_t s = 0; s < a.shapeCount(); ++s) {
        SCOPED_TRACE(testing::Message() << "shape " << s);
        ASSERT_EQ(int(a.shape(s).type), int(b.shape(s).type));
        ASSERT_EQ(a.shape(s).partCount, b.shape(s).partCount);
        for (std::uint32_t k = 0; k < a.shape(s).partCount; ++k) {
            const auto pa = a.part(s, k);
            const auto pb = b.part(s, k);
            ASSERT_EQ(pa.size(), pb.size()) << "part " << k;
            for (std::size_t j = 0; j < pa.size(); ++j)
                EXPECT_EQ(pa[j], pb[j]) << "part " << k << ", point " << j;
        }
    }
    const GisAttributeTable &ta = ours.attributes();
    const GisAttributeTable &tb = theirs.attributes();
    ASSERT_EQ(ta.fieldCount(), tb.fieldCount());
    ASSERT_EQ(ta.rowCount(), tb.rowCount());
    for (int f = 0; f < ta.fieldCount(); ++f) {
        // Both tables have to agree on this first, since it decides whether text() or number() is
        // read from the two of them.
        ASSERT_EQ(ta.isNumeric(f), tb.isNumeric(f)) << ta.fields()[std::size_t(f)].name.toStdString();
        for (std::uint32_t r = 0; r < ta.rowCount(); ++r) {
            SCOPED_TRACE(testing::Message() << "row " << r << ", field " << ta.fields()[std::size_t(f)].name.toStdString());
            if (!ta.isNumeric(f)) {
                EXPECT_EQ(ta.text(r, f), tb.text(r, f));
                continue;
            }
            const double x = ta.number(r, f), y = tb.number(r, f);
            // A missing number reads as NaN, which does not equal itself, so two missing values
            // need a test of their own.
            EXPECT_TRUE((std::isnan(x) && std::isnan(y)) || x == y) << x << " against " << y;
        }
    }
}

} // namespace

TEST(ShapefileReading, ShapesAndValuesAreThoseOgrReads)
{
    using fixtures::Feature;
    // The positions matter to the edits below: field 0 is Number, 1 is Weight and 2 is Material.
    const std::vector<fixtures::FieldSpec> fields = {{"Number", 'i'}, {"Weight", 'r'}, {"Material", 's'}};
    // This ring runs clockwise and the next one counter-clockwise. They cover x from 0 to 10 and
    // from 20 to 30, so they can also be the two separate areas of one multipolygon.
    const QString ring = QStringLiteral("(0 0, 0 10, 10 10, 10 0, 0 0)");
    const QString backwards = QStringLiteral("(20 0, 30 0, 30 10, 20 10, 20 0)");
    std::vector<Feature> many;
    // Each value follows from i, so a record that lands in the wrong place shows up. Record 4 is
    // the point (4, -4) with 2.0 and " Flint", record 3 has "Pottery ". The texts carry a blank in
    // front or behind.
    for (int i = 0; i < 6000; ++i)
        many.push_back({QStringLiteral("POINT (%1 %2)").arg(i).arg(-i), {i, i * 0.5, i % 3 ? " Flint" : "Pottery "}});
    struct Case {
        const char *what;
        std::vector<Feature> features;
        // Left empty where the file is compared as it was written, so it is tested before the
        // call.
        std::function<void(const QString &dbf)> edit; ///< bytes changed by hand afterwards
    };
    // No case says what value is expected. What OGR makes of the same bytes is the answer, even
    // for a field such as "12x".
    const std::vector<Case> cases = {
        {"points; texts with blanks either side, empty, absent, accented; numbers absent and negative",
         {{"POINT (1 2)", {7, 1.25, "  Pottery  "}},
          {"POINT (3 4)", {-12, -0.5, ""}},
          {"POINT (5 6)", {QVariant(), QVariant(), QVariant()}},
          {"POINT (7 8)", {0, 1e6, QString::fromUtf8("Caf\u00e9")}}},
         {}},
        {"lines of one part and of several", {{"LINESTRING (0 0, 5 5, 9 2)", {1, 1.0, "a"}},
                                              {"MULTILINESTRING ((0 0, 1 1), (2 2, 3 3, 4 2))", {2, 2.0, "b"}}},
         {}},
        {"areas of one ring, drawn either way round",
         {{"POLYGON (" + ring + ")", {1, 1.0, "cw"}}, {"POLYGON (" + backwards + ")", {2, 2.0, "ccw"}}}, {}},
        {"areas with a hole and of two outer rings",
         {{"POLYGON (" + ring + ", (2 2, 8 2, 8 8, 2 8, 2 2))", {1, 1.0, "hole"}},
          {"MULTIPOLYGON ((" + ring + "), (" + backwards + "))", {2, 2.0, "two"}}},
         {}},
        {"multipoints and a record without a shape",
         {{"MULTIPOINT ((1 1), (2 2))", {1, 1.0, "m"}}, {"", {2, 2.0, "none"}}, {"MULTIPOINT ((3 3))", {3, 3.0, "one"}}},
         {}},
        {"a deleted record", {{"POINT (1 1)", {1, 1.0, "kept"}}, {"POINT (2 2)", {2, 2.0, "gone"}}, {"POINT (3 3)", {3, 3.0, "kept"}}},
         [](const QString &dbf) { markDeleted(dbf, 1); }},
        {"numbers written by hand: blank, stars, in part, a sign, an exponent",
         {{"POINT (1 1)", {1, 1.0, "a"}}, {"POINT (2 2)", {2, 2.0, "b"}}, {"POINT (3 3)", {3, 3.0, "c"}},
          {"POINT (4 4)", {4, 4.0, "d"}}, {"POINT (5 5)", {5, 5.0, "e"}}},
         [](const QString &dbf) {
             overwriteField(dbf, 0, 0, "", true);
             // Stars are what dBASE writers leave in a numeric field when the number does not fit
             // its width.
             overwriteField(dbf, 1, 0, "*********", true);
             overwriteField(dbf, 2, 0, "12x", true);
             overwriteField(dbf, 3, 1, "+2.5", true);
             overwriteField(dbf, 4, 1, "1.5e2", true);
         }},
        {"a text holding a NUL byte", {{"POINT (1 1)", {1, 1.0, "ab"}}},
         [](const QString &dbf) { overwriteField(dbf, 0, 2, QByteArray("ab\0cd", 5), false); }},
        {"many records, read side by side", many, {}},
    };
    TempDir dir;
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets files of its own, and the GeoPackage below shares the number.
        const QString shp = dir.filePath(QStringLiteral("case%1.shp").arg(++n));
        ASSERT_TRUE(fixtures::writeVector(shp, fields, c.features));
        // The bytes are changed before the copy is made, so OGR converts the edited file and both
        // sides start from the same content.
        if (c.edit)
            c.edit(QString(shp).replace(".shp", ".dbf"));
        const QString gpkg = dir.filePath(QStringLiteral("case%1.gpkg").arg(n));
        ASSERT_TRUE(copyAsGeoPackage(shp, gpkg));
        // Both layers are temporaries that live until the call returns, which is long enough for
        // the references passed in.
        expectSameLayers(*openVector(shp), *openVector(gpkg));
    }
}
