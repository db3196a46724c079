// bench_archive [--large] [--runs N] [--keep DIR]
// What the open archive costs: makes the small (or large) sample dataset (in DIR when given,
// kept for later runs) and prints the median of N runs (ms) of
//   write     the dataset's whole archive written (tables, GeoPackage, rasters, styles,
//             images, checksums), the attribute database's copy already made as in the viewer,
//             beside the tools a user would chain instead: mdb-export of every table, ogr2ogr of
//             every vector layer of the project into one GeoPackage, gdal_translate of every
//             raster, and sha256sum of the files written; goal 1.0 of that;
//   open      the archive's tables loaded into a new cache copy (its first opening), with and
//             without verifying the bag's checksums first (its registration), beside the Access
//             import of the same database (delvescope-mdb-import); goal below 1.0 of it.
// A peer tool that is not installed is left out, with a message.
#include "archive/DatasetArchive.h"

#include "common/BagIt.h"
#include "common/IniDocument.h"
#include "common/uPathResolver.h"
#include "data/uAttributeDatabase.h"
#include "data/uConnectionString.h"
#include "data/uMdbCache.h"
#include "data/uTablePackage.h"
#include "engine/GisLayerFactory.h"

#include "../SampleBenchArgs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <vector>

namespace {

bool have(const char *tool)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
}

/// Runs `program` with `args`, its output to `outFile` when given; false when it fails.
bool run(const QString &program, const QStringList &args, const QString &outFile = {})
{
    QProcess process;
    if (!outFile.isEmpty())
        process.setStandardOutputFile(outFile);
    process.start(program, args);
    if (!process.waitForFinished(1800000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_archive: %s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    return true;
}

/// The chain of tools: every table exported, every layer into one GeoPackage, every raster to
/// GeoTIFF, every file written hashed. Returns false when a tool failed.
bool peerChain(const QString &root, const QString &name, const QString &out)
{
    const QString mdb = root + QStringLiteral("AttributeData/") + name + QStringLiteral(".mdb");
    QDir().mkpath(out + QStringLiteral("/tables"));
    QProcess list;
    list.start(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), mdb});
    list.waitForFinished(600000);
    const QStringList tables = QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &table : tables) {
        if (!run(QStringLiteral("mdb-export"), {mdb, table}, out + QStringLiteral("/tables/") + table + QStringLiteral(".csv")))
            return false;
    }
    const auto ini = IniDocument::load(root + name + QStringLiteral(".ini"));
    if (!ini)
        return false;
    for (int n = 1;; ++n) {
        const QString section = QStringLiteral("TatukGIS Layer%1").arg(n);
        const QString written = ini->value(section, QStringLiteral("Path")).value_or(QString());
        if (written.isEmpty())
            break;
        const QString file = paths::resolve(root, written);
        const QString layer = ini->value(section, QStringLiteral("Name")).value_or(QString());
        if (gis::GisLayerFactory::formatOf(file) == gis::GisLayerFactory::Format::Raster) {
            if (!run(QStringLiteral("gdal_translate"), {QStringLiteral("-q"), QStringLiteral("-co"), QStringLiteral("TILED=YES"),
                                                        QStringLiteral("-co"), QStringLiteral("COMPRESS=DEFLATE"), file,
                                                        out + QStringLiteral("/raster%1.tif").arg(n)}))
                return false;
        } else if (!run(QStringLiteral("ogr2ogr"), {QStringLiteral("-f"), QStringLiteral("GPKG"), QStringLiteral("-append"),
                                                     QStringLiteral("-nln"), layer, QStringLiteral("-nlt"),
                                                     QStringLiteral("PROMOTE_TO_MULTI"), out + QStringLiteral("/dataset.gpkg"), file})) {
            return false;
        }
    }
    QStringList files;
    for (const QString &f : QDir(out).entryList(QDir::Files))
        files << out + QLatin1Char('/') + f;
    for (const QString &f : QDir(out + QStringLiteral("/tables")).entryList(QDir::Files))
        files << out + QStringLiteral("/tables/") + f;
    return run(QStringLiteral("sha256sum"), files, out + QStringLiteral("/../peer-manifest.txt"));
}

} // namespace

int main(int argc, char **argv)
{
    setBenchEnvironment();
    QApplication app(argc, argv);
    const auto args = readSampleBenchArgs(app.arguments(), "bench_archive", 3);
    if (!args)
        return 1;
    QTemporaryDir temporary;
    const BenchSample sample = makeBenchSample(*args, temporary, "bench_archive");
    if (sample.root.isEmpty())
        return 1;
    data::AttributeDatabase db;
    try {
        db.open(data::ConnectionString::forDataset(sample.root, sample.name));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_archive: %s\n", e.what());
        return 1;
    }
    const archive::ArchiveSource source{sample.root, sample.name, QString(), sample.root + sample.name + QStringLiteral(".ini"),
                                        db.copyPath()};
    std::printf("%s sample, %d cores; median of %d runs (ms)\n", args->large ? "large" : "small", QThread::idealThreadCount(),
                args->runs);

    QTemporaryDir out;
    const bool peers = have("mdb-export") && have("mdb-tables") && have("ogr2ogr") && have("gdal_translate") && have("sha256sum");
    if (!peers)
        std::printf("the peer chain is left out: mdb-export, mdb-tables, ogr2ogr, gdal_translate or sha256sum is not installed\n");
    std::vector<double> ours;
    std::vector<double> theirs;
    const QString bag = out.filePath(QStringLiteral("bag"));
    for (int r = 0; r < args->runs; ++r) {
        QDir(bag).removeRecursively();
        QElapsedTimer clock;
        clock.start();
        try {
            archive::writeDatasetArchive(source, bag);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "bench_archive: %s\n", e.what());
            return 1;
        }
        ours.push_back(clock.nsecsElapsed() / 1e6);
        if (peers) {
            const QString chain = out.filePath(QStringLiteral("peer"));
            QDir(chain).removeRecursively();
            clock.restart();
            if (!peerChain(sample.root, sample.name, chain))
                return 1;
            theirs.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    std::printf("%-26s %10s %10s %7s %6s\n", "", "ours", "peer", "ratio", "goal");
    if (peers)
        std::printf("%-26s %10.1f %10.1f %7.2f %6.1f\n", "write archive", median(ours), median(theirs), median(ours) / median(theirs), 1.0);
    else
        std::printf("%-26s %10.1f\n", "write archive", median(ours));

    // The first opening: the tables from CSV into a new copy, against the Access import.
    const QString package = bag + QStringLiteral("/data/datapackage.json");
    std::vector<double> load;
    std::vector<double> verifyAndLoad;
    std::vector<double> access;
    for (int r = 0; r < args->runs; ++r) {
        const QString copy = out.filePath(QStringLiteral("copy.sqlite"));
        QFile::remove(copy);
        QElapsedTimer clock;
        clock.start();
        data::importDataPackage(package, copy);
        load.push_back(clock.nsecsElapsed() / 1e6);
        QFile::remove(copy);
        clock.restart();
        if (!bagit::verify(bag).ok)
            std::fprintf(stderr, "bench_archive: the archive does not verify\n");
        data::importDataPackage(package, copy);
        verifyAndLoad.push_back(clock.nsecsElapsed() / 1e6);
        QFile::remove(copy);
        clock.restart();
        data::runMdbImport(sample.root + QStringLiteral("AttributeData/") + sample.name + QStringLiteral(".mdb"), copy);
        access.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("%-26s %10.1f %10.1f %7.2f %6s\n", "open: tables from CSV", median(load), median(access), median(load) / median(access), "<1.0");
    std::printf("%-26s %10.1f %10.1f %7.2f %6s\n", "open: checksums + tables", median(verifyAndLoad), median(access),
                median(verifyAndLoad) / median(access), "<1.0");
    return 0;
}
