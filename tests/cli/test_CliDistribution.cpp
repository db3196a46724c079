// delvescope-cli distribution on the sample dataset: the GeoPackage's units carry their number,
// measure and class with the legend's own range texts; the picture and the density surface are
// written; what cannot be mapped is refused with a message and leaves no file.
#include "cli/CliCommands.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <map>

using testsupport::TempDir;

namespace {

// What one call of the command gave back: its exit code and the text of its two streams, kept
// apart so that a test can tell a report from an error message.
struct CliResult {
    int code = 0;
    QString out;
    QString err;
};

// Calls the command inside the test process, so no built delvescope-cli is needed here. The
// streams write into r's own strings and are flushed before r is returned.
CliResult runDistribution(const QStringList &args)
{
    CliResult r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.code = cli::runDistribution(args, out, err);
    out.flush();
    err.flush();
    return r;
}

// Generates the sample dataset once for the whole suite, since that takes a separate program run.
// The tests share it as input and write into m_out, which is new for each test because gtest
// builds a fixture object per test.
class CliDistribution : public ::testing::Test {
public:
    // Leaves s_dir null when the generator is not built, and SetUp turns that into a skip. With
    // the generator present, a failed run is a real failure.
    static void SetUpTestSuite()
    {
        const QString generator = testsupport::builtProgram("delvescope-sample");
        if (!QFileInfo(generator).isExecutable())
            return;
        s_dir = new TempDir;
        QProcess sample;
        sample.start(generator, {s_dir->filePath("data"), "--registry", s_dir->filePath("reg.ini")});
        ASSERT_TRUE(sample.waitForFinished(120000));
        ASSERT_EQ(sample.exitCode(), 0) << sample.readAllStandardError().toStdString();
        // The project file is found through its ".dat" neighbour: the last four characters are cut
        // and ".ini" is put in their place, so "a/Site.dat" gives "a/Site.ini".
        QDirIterator it(s_dir->filePath("data"), {"*.dat"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString dat = it.next();
            s_project = dat.left(dat.size() - 4) + ".ini";
        }
    }
    static void TearDownTestSuite()
    {
        // Deleting the TempDir is harmless when it is null, which is the case after a skipped
        // suite.
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        if (!s_dir)
            GTEST_SKIP() << "delvescope-sample is not built";
        ASSERT_TRUE(QFileInfo::exists(s_project));
    }

    static TempDir *s_dir;
    static QString s_project;
    TempDir m_out;
};

TempDir *CliDistribution::s_dir = nullptr;
QString CliDistribution::s_project;

/// The legend lines the command printed (indented under the caption), by class number.
std::map<int, QString> legendOf(const QString &out)
{
    std::map<int, QString> lines;
    int k = 0;
    // The number is the line's position, not something read from the text: k is raised before it
    // is used, so the first indented line is class 1 and class 0 has no entry. This relies on the
    // command printing its classes in ascending order.
    for (const QString &line : out.split('\n'))
        if (line.startsWith("  "))
            lines[++k] = line.trimmed();
    return lines;
}

} // namespace

TEST_F(CliDistribution, TheGeoPackageCarriesEachUnitsNumberMeasureAndClassAsTheLegendShowsThem)
{
    // Each row pairs a different unit, measure and method, so three runs cover three of each.
    // numberField is the column that identifies a unit of that kind in the layer.
    const struct {
        const char *unit;
        const char *measure;
        const char *method;
        const char *numberField;
    } cases[] = {
        {"feature", "count", "breaks", "Feature"},
        {"intervention", "weight", "quantile", "Context_ID"},
        {"grid:5", "objects", "equal", "Cell_X"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.unit);
        // The colon of a grid unit is replaced for the file name: "grid:5" is written to
        // "grid_5.gpkg".
        const QString gpkg = m_out.filePath(QStringLiteral("%1.gpkg").arg(QString(c.unit).replace(':', '_')));
        const CliResult r = runDistribution({s_project, "--unit", c.unit, "--measure", c.measure, "--method", c.method,
                                             "--classes", "4", "--out", gpkg});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const std::map<int, QString> legend = legendOf(r.out);
        // Four classes are asked for, but one is enough here; the test checks that units and
        // legend agree, not how many classes the method makes.
        ASSERT_GE(legend.size(), 1u) << r.out.toStdString();

        GDALDatasetUniquePtr ds(GDALDataset::Open(gpkg.toUtf8().constData(), GDAL_OF_VECTOR));
        ASSERT_TRUE(ds);
        OGRLayer *layer = ds->GetLayer(0);
        ASSERT_NE(layer, nullptr);
        OGRFeatureDefn *defn = layer->GetLayerDefn();
        for (const char *field : {c.numberField, "Measure", "Class", "Range"})
            EXPECT_GE(defn->GetFieldIndex(field), 0) << field;
        int drawn = 0;
        for (auto &feature : *layer) {
            const int k = feature->GetFieldAsInteger("Class");
            // Class 0 is a unit that is not drawn. Its measure has to be exactly 0, and it is
            // skipped below because the legend has no line for it.
            if (k == 0) {
                EXPECT_EQ(feature->GetFieldAsDouble("Measure"), 0.0);
                continue;
            }
            ++drawn;
            // Both Context_ID and Cell_X start with 'C' and get 1 added, so 0 passes for them,
            // while a Feature number has to be at least 1.
            EXPECT_GT(feature->GetFieldAsInteger(c.numberField) + (c.numberField[0] == 'C' ? 1 : 0), 0);
            const QString range = QString::fromUtf8(feature->GetFieldAsString("Range"));
            // This has to stop the test, because legend.at(k) below throws for a class without a
            // line.
            ASSERT_TRUE(legend.count(k)) << k;
            // The " (" after the range keeps a shorter range from passing as the start of a longer
            // one: "1 - 2" does not match "1 - 25 (7)".
            EXPECT_TRUE(legend.at(k).startsWith(range + " (")) << legend.at(k).toStdString() << " / " << range.toStdString();
        }
        // Without this the loop would also pass for an empty layer or one with nothing but class
        // 0.
        EXPECT_GT(drawn, 0);
    }
}

TEST_F(CliDistribution, APictureADensitySurfaceAndTheSelectedFinds)
{
    const QString png = m_out.filePath("map.png");
    CliResult r = runDistribution({s_project, "--unit", "feature", "--measure", "count", "--draw", "proportional", "--size", "400x300", "--out", png});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // An image that could not be read has the size 0 x 0, so this also proves that the file was
    // written.
    EXPECT_EQ(QImage(png).size(), QSize(400, 300));
    EXPECT_TRUE(r.out.contains("(a circle ")) << r.out.toStdString();

    const QString tif = m_out.filePath("density.tif");
    r = runDistribution({s_project, "--bandwidth", "20", "--out", tif});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("bandwidth 20 m")) << r.out.toStdString();
    GDALDatasetUniquePtr ds(GDALDataset::Open(tif.toUtf8().constData(), GDAL_OF_RASTER));
    ASSERT_TRUE(ds);
    EXPECT_GE(ds->GetRasterCount(), 3);

    // The finds of a file, one number a line: a number that is no find is told.
    const QString list = m_out.filePath("finds.txt");
    // Three numbers, a blank line and one number that is no find. The message below counts 1, so
    // the blank line is not taken for a missing find.
    ASSERT_TRUE(testsupport::writeFile(list, "1\n2\n\n3\n99999999\n"));
    r = runDistribution({s_project, "--finds", list, "--unit", "intervention", "--measure", "count", "--out", m_out.filePath("three.gpkg")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("1 find of the selection is not in the database")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("finds from finds.txt (number of finds by intervention)")) << r.out.toStdString();

    // The finds of an Explore query: as many as the query counts, the query as the caption.
    const QString counts = m_out.filePath("counts.csv");
    // The expected count comes from the query command, run as a program of its own, so the two
    // commands are checked against each other.
    const auto counted = testsupport::runBuiltProgram("delvescope-cli", {"query", s_project, "Material=Flint", "--counts", "Material", "--out", counts});
    ASSERT_EQ(counted.code, 0) << counted.err.toStdString();
    // Takes the text between "Flint," and the next carriage return: a line "Flint,12" gives "12".
    // The check that follows stops the test if no count was found.
    const QString flint = QString::fromUtf8(testsupport::readFile(counts)).section(QStringLiteral("Flint,"), 1).section(QLatin1Char('\r'), 0, 0);
    ASSERT_GT(flint.toInt(), 0);
    r = runDistribution({s_project, "Material=Flint", "--unit", "feature", "--measure", "count", "--out", m_out.filePath("flint.gpkg")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Matching at the start of the output keeps a count of 12 from being accepted inside 112.
    EXPECT_TRUE(r.out.startsWith(flint + " finds in ")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Material=Flint (number of finds by feature)")) << r.out.toStdString();
}

TEST_F(CliDistribution, WhatCannotBeMappedIsRefusedAndWritesNothing)
{
    const QString gpkg = m_out.filePath("no.gpkg");
    // Code 2 answers an option value the command does not accept; code 1 answers a query or a
    // samples request that cannot be carried out.
    const struct {
        QStringList args;
        int code;
        const char *message;
    } cases[] = {
        {{"--unit", "parish"}, 2, "feature, intervention or grid:SIZE"},
        {{"--unit", "grid:0"}, 2, "above 0"},
        {{"--measure", "volume"}, 2, "count, objects or weight"},
        {{"--classes", "12"}, 2, "3 to 9"},
        {{"--method", "jenks"}, 2, "equal, quantile or breaks"},
        {{"--draw", "density"}, 2, "FILE.tif"},
        {{"--samples", "--measure", "weight"}, 1, "Samples have no object count or weight"},
        {{"Material="}, 1, "Could not read \"Material=\": it gives no value."},
        {{"Material=Unobtainium"}, 1, "selects no finds"},
        {{"--samples", "Material=Flint"}, 1, "A query selects finds"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // The same output path closes every case, so a file left by one would show at once. It
        // also makes "--draw density" fail, since that asks for a ".tif" and gets a ".gpkg".
        const CliResult r = runDistribution(QStringList{s_project} + c.args + QStringList{"--out", gpkg});
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(gpkg));
    }
    // Into the dataset's own folder: refused.
    const QString inside = QFileInfo(s_project).absolutePath() + "/Features.gpkg";
    const CliResult r = runDistribution({s_project, "--unit", "feature", "--out", inside});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(QFileInfo::exists(inside));
}
