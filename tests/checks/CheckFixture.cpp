/*
 * Builds datasets that tests can damage without touching each other. The sample is generated once
 * per layout and shared; each DatasetCopy clones it into its own temporary folder and takes a
 * separate SQLite copy of the attribute database. From there edits take two paths: SQL goes to
 * that SQLite file through one open handle, while shape and file edits change the cloned folder
 * directly. source() then joins both sides into the input for a check. Failures are reported
 * through gtest from inside the helpers, so a test needs no return codes.
 */
#include "CheckFixture.h"

#include "categories/uLegendTree.h"
#include "categories/uTreeFileReader.h"
#include "data/uAttributeDatabase.h"
#include "engine/GisGdal.h"
#include "sampledata/SampleDataset.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gdal.h>
#include <ogr_api.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <map>

namespace checktest {
namespace {

// Returns void because the ASSERT below needs it. A failed copy leaves only this function, so the
// caller carries on with a partial tree. Hidden files are not asked for here, whereas checksums()
// does include them.
void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            ASSERT_TRUE(QFile::copy(path, target)) << target.toStdString();
    }
}

} // namespace

QString sampleRoot(int layout)
{
    // Static, so the generated folders outlive individual tests and every DatasetCopy of one
    // layout clones the same source. Writing into the returned folder would therefore leak into
    // later tests.
    static std::map<int, std::unique_ptr<testsupport::TempDir>> folders;
    auto &dir = folders[layout];
    // The entry is filled before generation runs, so a failed generation is reported once and not
    // retried; later calls still return the path.
    if (!dir) {
        dir = std::make_unique<testsupport::TempDir>();
        sample::SampleOptions options;
        options.outputDir = dir->path();
        options.layout = layout;
        sample::SampleResult result;
        QString error;
        if (!sample::generateSampleDataset(options, &result, &error))
            ADD_FAILURE() << error.toStdString();
    }
    return dir->path() + QLatin1Char('/') + kName;
}

QMap<QString, QByteArray> checksums(const QString &root)
{
    QMap<QString, QByteArray> sums;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // Hashes from the device's current position to its end, which is the whole file because it
        // was just opened.
        hash.addData(&file);
        sums.insert(QDir(root).relativeFilePath(path), hash.result());
    }
    return sums;
}

DatasetCopy::DatasetCopy(int layout)
{
    // Has to come first: the database opened next is the one inside the cloned folder.
    copyTree(sampleRoot(layout), root());
    data::AttributeDatabase database;
    database.openFile(file(QStringLiteral("AttributeData/") + kName + QStringLiteral(".mdb")));
    // Sits next to the dataset folder, not under root(), so it never counts as one of the
    // dataset's own files.
    m_copy = m_dir.filePath(QStringLiteral("edited.sqlite"));
    // Copied while the database object is still open, so m_copy does not depend on what close()
    // does with the file at copyPath().
    EXPECT_TRUE(QFile::copy(database.copyPath(), m_copy));
    database.close();
    EXPECT_EQ(sqlite3_open(QFile::encodeName(m_copy).constData(), &m_db), SQLITE_OK);
}

DatasetCopy::~DatasetCopy()
{
    // Runs before m_dir is destroyed, so the handle no longer holds edited.sqlite when the folder
    // goes. A null handle is a harmless no-op.
    sqlite3_close(m_db);
}

void DatasetCopy::exec(const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        ADD_FAILURE() << sql.toStdString() << ": " << (error ? error : "");
        // SQLite allocates the message, so it must be released with sqlite3_free.
        sqlite3_free(error);
    }
}

qint64 DatasetCopy::number(const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    qint64 value = 0;
    // A query without a row fails the test as well as returning 0. A row whose first column is
    // NULL gives 0 with no failure.
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    else
        ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(m_db);
    sqlite3_finalize(statement);
    return value;
}

void DatasetCopy::addShape(const QString &relative, const QString &field, qint64 value)
{
    gis::ensureGdal();
    GDALDatasetH dataset = GDALOpenEx(QFile::encodeName(file(relative)).constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr);
    ASSERT_NE(dataset, nullptr);
    OGRLayerH layer = GDALDatasetGetLayer(dataset, 0);
    OGRFeatureH first = OGR_L_GetFeature(layer, 0);
    ASSERT_NE(first, nullptr);
    OGRFeatureH copy = OGR_F_Clone(first);
    // The clone carries the id of shape 0; clearing it makes the layer assign a new one, so the
    // shape is appended.
    OGR_F_SetFID(copy, OGRNullFID);
    OGR_F_SetFieldInteger64(copy, OGR_F_GetFieldIndex(copy, field.toUtf8().constData()), value);
    EXPECT_EQ(OGR_L_CreateFeature(layer, copy), OGRERR_NONE);
    OGR_F_Destroy(copy);
    OGR_F_Destroy(first);
    // Closing flushes the edit to disk, and the features have to be destroyed before it.
    GDALClose(dataset);
}

void DatasetCopy::shiftShapes(const QString &relative, const QString &field, qint64 offset)
{
    gis::ensureGdal();
    GDALDatasetH dataset = GDALOpenEx(QFile::encodeName(file(relative)).constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr);
    ASSERT_NE(dataset, nullptr);
    OGRLayerH layer = GDALDatasetGetLayer(dataset, 0);
    const int index = OGR_FD_GetFieldIndex(OGR_L_GetLayerDefn(layer), field.toUtf8().constData());
    ASSERT_GE(index, 0);
    // Ids and values are gathered first and written afterwards, so rewriting shapes cannot disturb
    // the sequential read. With offset 100, a shape holding 7 is stored as 107.
    std::vector<std::pair<GIntBig, GIntBig>> values;
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        values.emplace_back(OGR_F_GetFID(feature), OGR_F_GetFieldAsInteger64(feature, index));
        OGR_F_Destroy(feature);
    }
    for (const auto &[id, value] : values) {
        OGRFeatureH feature = OGR_L_GetFeature(layer, id);
        OGR_F_SetFieldInteger64(feature, index, value + offset);
        EXPECT_EQ(OGR_L_SetFeature(layer, feature), OGRERR_NONE);
        OGR_F_Destroy(feature);
    }
    GDALClose(dataset);
}

void DatasetCopy::removeShapes(const QString &relative, const QString &field, qint64 value)
{
    gis::ensureGdal();
    GDALDatasetH dataset = GDALOpenEx(QFile::encodeName(file(relative)).constData(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, nullptr, nullptr, nullptr);
    ASSERT_NE(dataset, nullptr);
    OGRLayerH layer = GDALDatasetGetLayer(dataset, 0);
    OGR_L_SetAttributeFilter(layer, QStringLiteral("%1 = %2").arg(field).arg(value).toUtf8().constData());
    std::vector<GIntBig> ids;
    while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
        ids.push_back(OGR_F_GetFID(feature));
        OGR_F_Destroy(feature);
    }
    // Matching nothing would leave the dataset intact and the test pointless, so it counts as a
    // failure.
    EXPECT_FALSE(ids.empty());
    for (GIntBig id : ids)
        EXPECT_EQ(OGR_L_DeleteFeature(layer, id), OGRERR_NONE);
    // Deleting from a shapefile only marks records; REPACK physically drops them and renumbers the
    // rest, which is why it follows the last delete by id.
    const QByteArray repack = "REPACK " + QByteArray(OGR_L_GetName(layer));
    GDALDatasetReleaseResultSet(dataset, GDALDatasetExecuteSQL(dataset, repack.constData(), nullptr, nullptr));
    GDALClose(dataset);
}

void DatasetCopy::overwrite(const QString &relative, const QByteArray &bytes)
{
    ASSERT_TRUE(testsupport::writeFile(file(relative), bytes));
}

void DatasetCopy::remove(const QString &relative)
{
    ASSERT_TRUE(QFile::remove(file(relative))) << relative.toStdString();
}

std::vector<TMyRec> DatasetCopy::treeRecords(const std::vector<TMyRec> &extra) const
{
    TLegendTree tree;
    EXPECT_TRUE(treefile::LoadFromFile(file(kName + QStringLiteral(".dat")), tree));
    std::vector<TMyRec> records;
    // Records are copied out because the tree is local to this function. Nodes without a record
    // are skipped, and the extras follow in memory only, leaving the .dat file unchanged.
    TLegendTree::Walk(tree.Root(), [&records](const TLegendNode &node) {
        if (node.Record)
            records.push_back(*node.Record);
        return true;
    });
    records.insert(records.end(), extra.begin(), extra.end());
    return records;
}

// With nullopt the tree records stay as sourceOfProjectFile() set them; an empty vector replaces
// them with none. Edits made through exec() outside an explicit transaction are already committed,
// so a reader opening m_copy by path sees them.
checks::CheckSource DatasetCopy::source(std::optional<std::vector<TMyRec>> tree) const
{
    checks::CheckSource source = checks::sourceOfProjectFile(projectFile());
    source.databaseCopy = m_copy;
    if (tree)
        source.treeRecords = std::move(*tree);
    return source;
}

} // namespace checktest
