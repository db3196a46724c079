/*
 * Builds a complete dataset with vector layers, three raster formats, a configuration and a
 * project, removes the write permission from it and takes a snapshot. The project is then opened
 * twice and read the way drawing reads it, and a second snapshot must equal the first. Permissions
 * and snapshots complement each other: the first make a write fail, the second reveal one that
 * succeeds anyway, for example under an account that permissions do not bind.
 */
#include "EngineFixtures.h"

#include "engine/GisLayerPixel.h"
#include "engine/GisLayerVector.h"
#include "engine/GisMap.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace gis;
using testsupport::TempDir;

namespace {

/// Every file under `root` with its size, modification time and content hash.
std::map<QString, QString> snapshot(const QString &root)
{
    // Ordered by path, so two snapshots compare equal whatever order the directory was listed in.
    std::map<QString, QString> files;
    // Hidden entries and directories count too. A directory's modification time changes when an
    // entry is created or removed in it, which gives away even a temporary file that is gone
    // again.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // Milliseconds matter because the whole test may run within one second.
        QString state = QString::number(info.size()) + " " + info.lastModified().toString(Qt::ISODateWithMs);
        if (info.isFile())
            state += " " + QCryptographicHash::hash(testsupport::readFile(path), QCryptographicHash::Md5).toHex();
        // Keys are relative to root, so a difference reads as a path inside the dataset.
        files[path.mid(root.size())] = state;
    }
    return files;
}

// Clears the write permission of owner, group and others, but gives back only the owner's.
void setWritable(const QString &root, bool writable)
{
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // The root belongs in the list, since creating a file directly in it depends on the permission
    // of the directory itself.
    QStringList all{root};
    // All paths are collected first, so no permission changes while the tree is still being
    // walked.
    while (it.hasNext())
        all << it.next();
    for (const QString &p : all) {
        QFile::Permissions perms = QFile::permissions(p);
        if (writable)
            perms |= QFile::WriteOwner;
        else
            perms &= ~(QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther);
        QFile::setPermissions(p, perms);
    }
}

} // namespace

TEST(ReadOnlyDataset, LoadingAndReadingForDrawingWriteNothingIntoTheDataset)
{
    TempDir dir;
    const QString root = dir.filePath("Wendlow");
    const std::vector<fixtures::FieldSpec> fields = {{"Feature", 'i'}, {"LANDSCAPE", 's'}};
    ASSERT_TRUE(fixtures::writeVector(root + "/spatialdata/features.shp", fields,
                                      {{fixtures::square(0, 0, 10), {1, "Fen"}}, {fixtures::square(20, 0, 10), {2, "Island"}}}));
    ASSERT_TRUE(fixtures::writeVector(root + "/spatialdata/allfinds.shp", {{"Material", 's'}},
                                      {{"POINT (1 1)", {"Flint"}}, {"POINT (21 1)", {"Pottery"}}}));
    // GeoTIFF, ASCII grid and Imagine files go through different GDAL drivers, each with its own
    // habits about side files.
    ASSERT_TRUE(fixtures::writeRaster(root + "/spatialdata/back.tif", 64, 32, -10, -10, 1));
    ASSERT_TRUE(fixtures::writeRaster(root + "/spatialdata/dem.asc", 20, 10, 0, 0, 2, 0));
    ASSERT_TRUE(fixtures::writeRaster(root + "/spatialdata/map.img", 16, 16, 0, 0, 4));
    ASSERT_TRUE(fixtures::writeText(root + "/spatialdata/features.shp.ini",
                                    "[TatukGIS Layer]\nArea.Color=GREEN\n[TatukGIS Layer 1]\nQuery=LANDSCAPE = 'Fen'\n"));
    ASSERT_TRUE(fixtures::writeText(root + "/Wendlow.ttkgp",
                                    "[TatukGIS]\nCS.EPSG=27700\n"
                                    "[TatukGIS Layer1]\nName=Background\nPath=spatialdata\\back.tif\n"
                                    "[TatukGIS Layer2]\nName=Terrain\nPath=spatialdata\\dem.asc\n"
                                    "[TatukGIS Layer3]\nName=Map\nPath=spatialdata\\map.img\n"
                                    "[TatukGIS Layer4]\nName=Features\nPath=spatialdata\\features.shp\n"
                                    "[TatukGIS Layer5]\nName=allfinds.shp\nPath=spatialdata\\allfinds.shp\n"));
    // Comes before the first snapshot, so both snapshots describe the tree in the same protected
    // state.
    setWritable(root, false);
    const auto before = snapshot(root);

    // The second round opens a dataset that has already been read once, where leftovers of the
    // first would be picked up.
    for (int round = 0; round < 2; ++round) {
        // Lives for one round only. GDAL may save what it has gathered when a dataset is closed,
        // and this way the closing is over before the second snapshot.
        GisMap map;
        map.open(root + "/Wendlow.ttkgp");
        ASSERT_EQ(map.layerCount(), 5);
        for (const auto &l : map.layers()) {
            // Vector and raster layers are read in different ways, and the cast tells them apart.
            if (auto *v = dynamic_cast<GisLayerVector *>(l.get())) {
                v->drawSections();
                v->findShapes(map.extent(), "LANDSCAPE In ('Fen')");
                v->locate(QPointF(1, 1), 2);
            } else if (auto *r = dynamic_cast<GisLayerPixel *>(l.get())) {
                // What a draw does: read pixels, statistics, overviews.
                GDALRasterBand *band = r->dataset()->GetRasterBand(1);
                std::vector<GByte> buf(16 * 8);
                // Reads the whole band reduced to 16 x 8 pixels, as a draw at small scale does.
                // The buffer holds 16 * 8 = 128 bytes, and the two zeros at the end mean tightly
                // packed pixels and rows.
                ASSERT_EQ(band->RasterIO(GF_Read, 0, 0, r->pixelWidth(), r->pixelHeight(), buf.data(), 16, 8, GDT_Byte, 0, 0),
                          CE_None);
                double mn, mx, mean, sd;
                // Approximate values are allowed and computing is forced. GDAL likes to keep such
                // statistics in an .aux.xml file beside the raster, which is the kind of write
                // this test looks for.
                band->GetStatistics(TRUE, TRUE, &mn, &mx, &mean, &sd);
                band->ComputeRasterMinMax(FALSE, &mn);
                band->GetOverviewCount();
                r->dataset()->GetMetadata();
            }
        }
    }

    const auto after = snapshot(root);
    // Done before the comparison, so the directory can be deleted afterwards whichever way that
    // turns out.
    setWritable(root, true);
    EXPECT_EQ(before, after);
}
