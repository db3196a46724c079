/*
 * Checks writing a map picture to a TIFF with its side files, by reading the result back with
 * GDAL. Both tests build a raster with a red and a blue half in their own temporary folder, open
 * it in a map and hand the writer a request. The first examines georeferencing, pixels,
 * compression and leftovers; the second expects a cancelled or impossible write to return false.
 */
#include "engine/GisImageWriter.h"
#include "engine/GisMap.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gdal_priv.h>

#include <gtest/gtest.h>

using namespace gis;

namespace {

/// A 1000 x 800 raster of 2 map units a pixel at (500000, 200000), left half red.
QString makeRaster(const QString &path)
{
    GDALAllRegister();
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    // The dataset closes when this pointer goes out of scope, so the file is complete on disk
    // before the caller opens it.
    GDALDatasetUniquePtr ds(driver->Create(path.toUtf8().constData(), 1000, 800, 3, GDT_Byte, nullptr));
    // The origin is the top-left corner and rows run downwards: 800 rows of 2 units take y from
    // 201600 to 200000.
    double gt[6] = {500000, 2, 0, 201600, 0, -2};
    ds->SetGeoTransform(gt);
    std::vector<std::uint8_t> row(1000);
    for (int b = 1; b <= 3; ++b) {
        // Band 1 is 255 in columns 0 to 499, band 3 in 500 to 999 and band 2 nowhere, so the right
        // half is blue.
        for (int x = 0; x < 1000; ++x)
            row[std::size_t(x)] = (b == 1 && x < 500) ? 255 : (b == 3 && x >= 500 ? 255 : 0);
        for (int y = 0; y < 800; ++y)
            EXPECT_EQ(ds->GetRasterBand(b)->RasterIO(GF_Write, 0, y, 1000, 1, row.data(), 1000, 1, GDT_Byte, 0, 0), CE_None);
    }
    return path;
}

} // namespace

TEST(ImageWriter, WritesThePictureOfARasterWithItsWorldFile)
{
    testsupport::TempDir dir;
    GisMap map;
    map.open(makeRaster(dir.filePath("source.tif")));
    map.setEpsg(27700);

    GisImageWriteRequest request;
    request.extent = map.extent();
    request.size = QSize(1000, 800);
    request.path = dir.filePath("out.tif");
    int lastBusy = 0;
    request.busy = [&lastBusy](int done, int) { lastBusy = done; };
    QString error;
    ASSERT_TRUE(GisImageWriter::write(map, request, &error)) << error.toStdString();
    // The last progress call must report -1, whatever counts came before it.
    EXPECT_EQ(lastBusy, -1);

    const QStringList world = QString::fromLatin1(testsupport::readFile(dir.filePath("out.tfw"))).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(world.size(), 6);
    EXPECT_DOUBLE_EQ(world[0].trimmed().toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(world[3].trimmed().toDouble(), -2.0);
    // Half a pixel in from the corner: 500000 + 1, and 201600 - 1 for y.
    EXPECT_DOUBLE_EQ(world[4].trimmed().toDouble(), 500001.0) << "centre of the top-left pixel";
    EXPECT_DOUBLE_EQ(world[5].trimmed().toDouble(), 201599.0);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("out.prj")));

    GDALDatasetUniquePtr out(GDALDataset::Open(request.path.toUtf8().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetRasterXSize(), 1000);
    EXPECT_EQ(out->GetRasterYSize(), 800);
    // Row 700 is read here and row 100 below, so both ends of the picture are sampled.
    std::uint8_t red = 0, blue = 0;
    ASSERT_EQ(out->GetRasterBand(1)->RasterIO(GF_Read, 100, 700, 1, 1, &red, 1, 1, GDT_Byte, 0, 0), CE_None);
    ASSERT_EQ(out->GetRasterBand(3)->RasterIO(GF_Read, 900, 700, 1, 1, &blue, 1, 1, GDT_Byte, 0, 0), CE_None);
    EXPECT_EQ(red, 255);
    EXPECT_EQ(blue, 255);
    std::uint8_t green = 1, redOnBlue = 1;
    ASSERT_EQ(out->GetRasterBand(2)->RasterIO(GF_Read, 100, 100, 1, 1, &green, 1, 1, GDT_Byte, 0, 0), CE_None);
    ASSERT_EQ(out->GetRasterBand(1)->RasterIO(GF_Read, 900, 100, 1, 1, &redOnBlue, 1, 1, GDT_Byte, 0, 0), CE_None);
    EXPECT_EQ(green, 0);
    EXPECT_EQ(redOnBlue, 0);
    // Written as it is offered: an uncompressed TIFF.
    const char *compression = out->GetMetadataItem("COMPRESSION", "IMAGE_STRUCTURE");
    EXPECT_TRUE(compression == nullptr || std::string(compression) == "NONE") << compression;
    // Nothing of the temporary files is left.
    EXPECT_EQ(QDir(dir.path()).entryList({"*partial*"}, QDir::Files), QStringList());
}

TEST(ImageWriter, ACancelledOrImpossibleWriteLeavesNothing)
{
    testsupport::TempDir dir;
    GisMap map;
    map.open(makeRaster(dir.filePath("source.tif")));
    GisImageWriteRequest request;
    request.extent = map.extent();
    request.size = QSize(200, 2000);
    request.path = dir.filePath("out.tif");
    int asked = 0;
    // Answers no twice and yes from the third call on, so the writer has to keep asking while it
    // works.
    request.cancelled = [&asked]() { return ++asked > 2; };
    QString error;
    EXPECT_FALSE(GisImageWriter::write(map, request, &error));
    EXPECT_FALSE(QFileInfo::exists(request.path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"source.tif"});

    // An empty function means no cancelling, so the next failure comes from the folder alone.
    request.cancelled = {};
    request.path = dir.filePath("no/such/folder/out.tif");
    EXPECT_FALSE(GisImageWriter::write(map, request, &error));
    EXPECT_TRUE(error.contains("Cannot create")) << error.toStdString();
}
