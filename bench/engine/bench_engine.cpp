// Map engine benchmark, side by side with GDAL/OGR in one run:
//   - loading every vector layer into the engine against a bare OGR loop that reads every
//     feature's geometry and attributes from the same files;
//   - a section query over 100 000 shapes against a plain loop comparing one attribute with
//     a constant;
//   - resident memory of a loaded layer against its shapefile's size on disk;
//   - whole-layer export to Shapefile, MIF and GML against ogr2ogr.
//
// Usage: bench_engine [DIR] [--runs N] [--load-only]
//   DIR holding a project file (".ttkgp" or ".ini"): its vector layers are measured.
//   Otherwise 100 000 polygons and 200 000 points are generated into DIR (or a temporary
//   folder) first.
#include "engine/GisGdal.h"
#include "engine/GisLayerFactory.h"
#include "engine/GisLayerVector.h"
#include "engine/GisLayerWriter.h"
#include "engine/GisMap.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace gis;

namespace {

// Times are in milliseconds. The fastest run is the one least disturbed by other work on the
// machine; the median shows how typical that run was.
struct Stats {
    double min = 0;
    // With an even number of runs this is the upper of the two middle values, not their mean,
    // because it is read at index size / 2.
    double median = 0;
};

// Times each call on its own, then sorts, so the minimum is the first element and the median sits
// at size / 2: 5 runs give index 2, 4 runs give index 3 - 1 = 2 as well. At least one run is
// needed, since front() has no value on an empty vector; main clamps the count to 1 or more.
Stats measure(int runs, const std::function<void()> &fn)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        fn();
        t.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(t.begin(), t.end());
    return {t.front(), t[t.size() / 2]};
}

/// Two functions measured alternately, so that both see the same machine state.
std::pair<Stats, Stats> measurePair(int runs, const std::function<void()> &a, const std::function<void()> &b)
{
    std::vector<double> ta, tb;
    for (int i = 0; i < runs; ++i) {
        // Each round calls a and then b, so 5 runs make ten calls in the order a, b, a, b. A slow
        // spell of the machine falls on both sides rather than on one.
        for (int k = 0; k < 2; ++k) {
            QElapsedTimer timer;
            timer.start();
            (k == 0 ? a : b)();
            (k == 0 ? ta : tb).push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    // Takes its vector by reference and sorts it in place, which is fine as the order of the runs
    // is not needed afterwards.
    auto stats = [](std::vector<double> &t) {
        std::sort(t.begin(), t.end());
        return Stats{t.front(), t[t.size() / 2]};
    };
    return {stats(ta), stats(tb)};
}

void report(const char *what, const Stats &ours, const Stats &theirs, const char *theirName)
{
    std::printf("%-44s engine %9.1f ms (median %9.1f) | %-10s %9.1f ms (median %9.1f) | ratio %.2f (medians %.2f)\n",
                what, ours.min, ours.median, theirName, theirs.min, theirs.median, ours.min / theirs.min,
                ours.median / theirs.median);
    // Stdout is fully buffered when it goes to a file or pipe; flushing lets each result show as
    // soon as it is known during a long run.
    std::fflush(stdout);
}

// Reads the second number of Linux's statm, the resident set counted in pages, and multiplies it
// by the page size: 25600 pages of 4096 bytes are 104857600 bytes. When the file can't be opened
// or parsed the result is 0.
long residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

// Adds up the three files that hold geometry, index and attributes. The path must end in a dot and
// three letters, because exactly four characters are cut off to get the common base name. A file
// that doesn't exist adds 0.
qint64 shapefileBytes(const QString &shp)
{
    qint64 total = 0;
    const QString base = shp.left(shp.size() - 4);
    for (const char *ext : {".shp", ".shx", ".dbf"})
        total += QFileInfo(base + ext).size();
    return total;
}

// -- data generation -----------------------------------------------------------------------

const char *const kLandscapes[] = {"Fen", "Island", "Marsh", "Terrace", "Floodplain", "Ridge",
                                   "Gravel", "Palaeochannel", "Dune", "Peat", "Clay", "Sandbank"};
// The draws in generate() use the literal bounds 20 for this table and 12 for the landscapes, so
// adding or removing an entry in either table means changing those bounds too.
const char *const kMaterials[] = {"Pottery", "Flint", "Bone", "Iron", "Copper alloy", "Glass", "Shell",
                                  "Stone", "Wood", "Leather", "Slag", "Tile", "Brick", "Coin", "Lead",
                                  "Charcoal", "Daub", "Worked stone", "Clay pipe", "Jet"};

// Writes the two shapefiles first and the project file last. If a feature can't be written it
// returns false before the project exists, so main won't take the half-filled folder for a
// finished dataset on the next start.
bool generate(const QString &dir, int polygons, int points)
{
    ensureGdal();
    GDALDriver *driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    OGRSpatialReference bng;
    // The same EPSG code is written into the project text below; the coordinates are metres in
    // that grid.
    bng.importFromEPSG(27700);
    // A constant seed repeats the same sequence of draws, which keeps timings from separate runs
    // comparable. One generator serves both layers, so an extra draw in the polygon loop would
    // also change every point.
    QRandomGenerator rng(42);
    {
        // The inner block matters: the dataset is closed when ds goes out of scope, which flushes
        // the shapefile to disk before anything reads it. The layer pointer belongs to the dataset
        // and ends with it.
        GDALDatasetUniquePtr ds(driver->Create(QDir(dir).filePath("Features.shp").toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
        OGRLayer *layer = ds->CreateLayer("Features", &bng, wkbPolygon, nullptr);
        OGRFieldDefn feature("Feature", OFTInteger);
        OGRFieldDefn landscape("LANDSCAPE", OFTString);
        landscape.SetWidth(30);
        OGRFieldDefn period("PERIOD", OFTString);
        period.SetWidth(20);
        OGRFieldDefn area("AREA_M2", OFTReal);
        area.SetWidth(14);
        area.SetPrecision(3);
        // The order of creation sets the field indexes 0 to 3 that SetField uses below.
        for (OGRFieldDefn *d : {&feature, &landscape, &period, &area})
            layer->CreateField(d);
        // The side of the smallest square grid that holds all the polygons: the root of 100000 is
        // about 316.2, so 317 columns.
        const int side = int(std::ceil(std::sqrt(double(polygons))));
        for (int i = 0; i < polygons; ++i) {
            OGRFeature f(layer->GetLayerDefn());
            // Cells are 20 m apart. With 317 columns, polygon 1000 is in column 49 and row 3, so
            // its centre is at 500980, 200060.
            const double cx = 500000 + (i % side) * 20.0;
            const double cy = 200000 + (i / side) * 20.0;
            OGRLinearRing ring;
            // Gives 6 to 15 corners.
            const int n = 6 + int(rng.bounded(10));
            for (int k = n; k > 0; --k) { // clockwise
                const double a = 2 * M_PI * k / n;
                // The radius stays below 9 m, less than half the 20 m cell, so neighbouring
                // polygons can't touch.
                const double r = 5 + rng.bounded(4.0);
                ring.addPoint(cx + r * std::cos(a), cy + r * std::sin(a));
            }
            // Repeats the first point at the end, as a polygon ring must finish where it starts.
            ring.closeRings();
            OGRPolygon poly;
            // addRing and SetGeometry both copy what they are given, so the ring and polygon can
            // be locals that die with each pass.
            poly.addRing(&ring);
            f.SetGeometry(&poly);
            f.SetField(0, i + 1);
            f.SetField(1, kLandscapes[rng.bounded(12)]);
            f.SetField(2, rng.bounded(2) ? "Roman" : "Iron Age");
            f.SetField(3, poly.get_Area());
            if (layer->CreateFeature(&f) != OGRERR_NONE)
                return false;
        }
    }
    {
        GDALDatasetUniquePtr ds(driver->Create(QDir(dir).filePath("allfinds.shp").toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
        OGRLayer *layer = ds->CreateLayer("allfinds", &bng, wkbPoint, nullptr);
        // At ten characters this name just fits the limit for a field name in a DBF file; a longer
        // one would be cut and no longer match.
        OGRFieldDefn ctx("Context_ID", OFTInteger);
        OGRFieldDefn material("Material", OFTString);
        material.SetWidth(30);
        OGRFieldDefn landscape("LANDSCAPE", OFTString);
        landscape.SetWidth(30);
        OGRFieldDefn weight("Weight", OFTReal);
        weight.SetWidth(10);
        weight.SetPrecision(2);
        for (OGRFieldDefn *d : {&ctx, &material, &landscape, &weight})
            layer->CreateField(d);
        for (int i = 0; i < points; ++i) {
            OGRFeature f(layer->GetLayerDefn());
            // Points spread over a 6400 m square, slightly more than the 317 * 20 = 6340 m the
            // full polygon grid covers, so the two layers overlie each other.
            OGRPoint p(500000 + rng.bounded(6400.0), 200000 + rng.bounded(6400.0));
            f.SetGeometry(&p);
            f.SetField(0, 1000 + int(rng.bounded(50000)));
            f.SetField(1, kMaterials[rng.bounded(20)]);
            f.SetField(2, kLandscapes[rng.bounded(12)]);
            f.SetField(3, rng.bounded(500.0));
            if (layer->CreateFeature(&f) != OGRERR_NONE)
                return false;
        }
    }
    // The paths are bare names matching the two files created above. The first layer's section
    // header is also what main searches for when it decides whether a file is a project.
    const QString project = QStringLiteral("[TatukGIS]\r\nCS.EPSG=27700\r\n"
                                           "[TatukGIS Layer1]\r\nName=Features\r\nPath=Features.shp\r\n"
                                           "[TatukGIS Layer2]\r\nName=allfinds.shp\r\nPath=allfinds.shp\r\n");
    QFile f(QDir(dir).filePath("bench.ttkgp"));
    return f.open(QIODevice::WriteOnly) && f.write(project.toLatin1()) > 0;
}

/// The bare OGR loop: every feature's geometry (every point) and attributes by type.
double ogrLoop(const QString &path)
{
    GDALDatasetUniquePtr ds(GDALDataset::Open(path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
    OGRLayer *layer = ds->GetLayer(0);
    OGRFeatureDefn *defn = layer->GetLayerDefn();
    const int n = defn->GetFieldCount();
    // Everything read is folded into this sum and returned, so the reads have a result that the
    // caller uses and can't be optimised away.
    double sum = 0;
    for (auto &f : *layer) {
        if (OGRGeometry *g = f->GetGeometryRef()) {
            OGREnvelope e;
            g->getEnvelope(&e);
            sum += e.MinX;
            // Flattening drops the Z and M flags, so a polygon with heights is handled like a flat
            // one. Its outer ring is walked point by point; other geometry types contribute their
            // envelope alone.
            if (wkbFlatten(g->getGeometryType()) == wkbPolygon) {
                const OGRLinearRing *r = g->toPolygon()->getExteriorRing();
                for (int k = 0; k < r->getNumPoints(); ++k)
                    sum += r->getX(k);
            }
        }
        for (int i = 0; i < n; ++i) {
            switch (defn->GetFieldDefn(i)->GetType()) {
            case OFTInteger:
            case OFTInteger64: sum += double(f->GetFieldAsInteger64(i)); break;
            case OFTReal: sum += f->GetFieldAsDouble(i); break;
            // Text and all remaining types are fetched as strings, and taking the length makes the
            // loop touch every character.
            default: sum += double(std::strlen(f->GetFieldAsString(i))); break;
            }
        }
    }
    return sum;
}

// Returns the wall time in milliseconds from before the process starts until it has ended, so
// program start-up is part of the figure.
double timeProcess(const QString &program, const QStringList &args)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(program, args);
    // -1 waits without a limit; the default of 30 seconds could cut off a large export.
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        std::printf("  %s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ensureGdal();
    // Options are taken out of the list first, so what remains at the front is DIR: "/data --runs
    // 3 --load-only" shrinks to "/data".
    QStringList args = app.arguments().mid(1);
    int runs = 5;
    if (const int i = int(args.indexOf("--runs")); i >= 0 && i + 1 < args.size()) {
        // toInt gives 0 for text that isn't a number, and the lower bound turns that into one run,
        // which the statistics need.
        runs = std::max(1, args[i + 1].toInt());
        args.remove(i, 2);
    }
    // --load-only: just load the layers (for profiling).
    const bool loadOnly = args.removeAll("--load-only") > 0;
    // Lives until main returns and then removes its folder, so data generated without a DIR is
    // gone afterwards.
    QTemporaryDir temp;
    QString dir = args.isEmpty() ? temp.path() : args.first();
    QDir().mkpath(dir);
    // Project files: the ".ttkgp" and ".ini" files that list layers (not layer settings).
    QStringList projects;
    // Other .ini files may lie in the same folder, so the content decides. A project generated
    // into DIR earlier is found here too, and its data is used again instead of being rebuilt.
    for (const QString &name : QDir(dir).entryList({"*.ttkgp", "*.ini"}, QDir::Files)) {
        QFile f(QDir(dir).filePath(name));
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains("[TatukGIS Layer1]"))
            projects << name;
    }
    if (projects.isEmpty()) {
        std::printf("Generating 100 000 polygons and 200 000 points in %s ...\n", qPrintable(dir));
        QElapsedTimer t;
        t.start();
        if (!generate(dir, 100000, 200000)) {
            std::printf("generation failed\n");
            return 1;
        }
        std::printf("  done in %.1f s\n", t.elapsed() / 1000.0);
        projects = QStringList{"bench.ttkgp"};
    }
    const QString project = QDir(dir).filePath(projects.first());

    // Which vector files the project names (opening it once tells).
    QStringList files;
    // The first polygon layer in the project's order; the memory, query and export parts all work
    // on this one.
    QString polygonFile;
    {
        // The map is needed just for the list of paths. The block destroys it before measuring
        // begins, so its layers don't add to the memory baseline.
        GisMap map;
        try {
            // A failure here is only a warning: whatever layers the map holds by then are still
            // listed and measured, and the check below stops the program if no polygon layer is
            // among them.
            map.open(project);
        } catch (const std::exception &e) {
            std::printf("warning: %s\n", e.what());
        }
        for (const auto &l : map.layers()) {
            if (const auto *v = dynamic_cast<const GisLayerVector *>(l.get())) {
                files << v->path();
                if (polygonFile.isEmpty() && v->defaultShapeType() == GisShapeType::Polygon)
                    polygonFile = v->path();
                std::printf("layer %-30s %8u shapes  %s\n", qPrintable(v->name()), v->liveShapeCount(), qPrintable(v->path()));
            }
        }
    }
    if (files.isEmpty() || polygonFile.isEmpty()) {
        std::printf("the project has no polygon layer\n");
        return 1;
    }

    if (loadOnly) {
        const Stats s = measure(runs, [&] {
            for (const QString &f : files) {
                GisLayerVector layer(f, "x");
                layer.open();
            }
        });
        std::printf("load every vector layer: %.1f ms (median %.1f)\n", s.min, s.median);
        return 0;
    }

    // 1. Memory of a loaded vector layer against its shapefile's size.
    {
        // Hands freed heap pages back to the system, so memory left over from the map opened above
        // doesn't hide part of the layer's growth. The same call before the second reading keeps
        // loading leftovers out of it.
        malloc_trim(0);
        const long before = residentBytes();
        GisLayerVector layer(polygonFile, "m");
        layer.open();
        // The sections are chosen before the second reading, so that what the layer keeps for them
        // counts as part of its memory.
        layer.drawSections();
        std::vector<std::uint32_t> all;
        layer.shapesIn(GisExtent::world(), all); // the spatial index too
        malloc_trim(0);
        const long after = residentBytes();
        const double disk = double(shapefileBytes(polygonFile));
        std::printf("%-44s resident %.1f MB (engine's own count %.1f MB) | shapefile %.1f MB | ratio %.2f\n",
                    "memory of the polygon layer", (after - before) / 1e6, layer.memoryUse() / 1e6, disk / 1e6,
                    (after - before) / disk);
    }

    // 2. Loading every vector layer: engine against the bare OGR loop.
    {
        const auto [ours, theirs] = measurePair(
            runs,
            [&] {
                for (const QString &f : files) {
                    GisLayerVector layer(f, "x");
                    layer.open();
                }
            },
            [&] {
                // Writes to a volatile must really happen, which forces the compiler to keep the
                // loop that produces the value. The other sinks below serve the same purpose.
                volatile double sink = 0;
                for (const QString &f : files)
                    sink = sink + ogrLoop(f);
            });
        report("load every vector layer", ours, theirs, "OGR loop");
    }

    // 3. A section query over the polygons against a plain comparison loop.
    {
        GisLayerVector layer(polygonFile, "q");
        layer.open();
        const GisAttributeTable &t = layer.attributes();
        // A negative index means the table has no such field; the parts that need it are then
        // skipped, so a project with other attributes still runs the rest.
        const int landscape = t.fieldIndex("LANDSCAPE");
        const int feature = t.fieldIndex("Feature");
        std::printf("query over %u shapes\n", t.rowCount());
        if (landscape >= 0) {
            // The texts are copied out before the clock starts, so the plain loop pays for
            // comparing strings and not for fetching them from the table.
            std::vector<QString> values(t.rowCount());
            for (std::uint32_t i = 0; i < t.rowCount(); ++i)
                values[i] = t.text(i, landscape);
            // Taking the value of the middle row, row 50000 of 100000, ensures that the comparison
            // matches at least one shape.
            const QString constant = values.empty() ? QString() : values[values.size() / 2];
            std::vector<std::uint8_t> out;
            // The query is obtained outside the timed functions, so the figures cover evaluation
            // only.
            const GisQuery &q = layer.query(QStringLiteral("LANDSCAPE = '%1'").arg(constant));
            volatile std::size_t sink = 0;
            const auto [ours, theirs] = measurePair(
                runs * 4, [&] { q.evaluate(t, out); sink = sink + out[0]; },
                [&] {
                    std::size_t n = 0;
                    for (const QString &v : values)
                        n += v == constant;
                    sink = sink + n;
                });
            report("  LANDSCAPE = '...' (all shapes at once)", ours, theirs, "plain loop");
            const auto [ours2, theirs2] = measurePair(
                runs * 4, [&] {
                    // Counts the matches by adding each boolean as 0 or 1, one call per row, to
                    // show what the query costs when shapes are tested singly.
                    std::size_t n = 0;
                    for (std::uint32_t i = 0; i < t.rowCount(); ++i)
                        n += q.matches(t, i);
                    sink = sink + n;
                },
                [&] {
                    std::size_t n = 0;
                    for (const QString &v : values)
                        n += v == constant;
                    sink = sink + n;
                });
            report("  LANDSCAPE = '...' (shape by shape)", ours2, theirs2, "plain loop");
            // The plain loop stays the single text comparison used above, so this ratio tells how
            // much a compound query costs relative to one simple comparison, not to an equal
            // condition written by hand.
            const GisQuery &in = layer.query("LANDSCAPE In ('Fen','Island','Marsh') AND Feature > 1000");
            const auto [ours3, theirs3] = measurePair(
                runs * 4, [&] { in.evaluate(t, out); sink = sink + out[0]; },
                [&] {
                    std::size_t n = 0;
                    for (const QString &v : values)
                        n += v == constant;
                    sink = sink + n;
                });
            report("  In (3 texts) AND Feature > n", ours3, theirs3, "plain loop");
        }
        if (feature >= 0) {
            // A separate vector of doubles gives the plain loop contiguous numbers of its own to
            // scan.
            std::vector<double> numbers(t.numbers(feature));
            std::vector<std::uint8_t> out;
            // In the generated data Feature runs from 1 to 100000, so 49999 shapes match, close to
            // half.
            const GisQuery &q = layer.query("Feature < 50000");
            volatile std::size_t sink = 0;
            const auto [ours, theirs] = measurePair(
                runs * 4, [&] { q.evaluate(t, out); sink = sink + out[0]; },
                [&] {
                    std::size_t n = 0;
                    for (double v : numbers)
                        n += v < 50000;
                    sink = sink + n;
                });
            report("  Feature < 50000 (all shapes at once)", ours, theirs, "plain loop");
        }
        // Choosing the section of every shape for a classification of 12 sections.
        if (landscape >= 0) {
            // Generated shapes take their LANDSCAPE from this same table, so each one equals
            // exactly one of the twelve conditions. The sections are added after the query
            // timings, which therefore ran without them.
            for (const char *value : kLandscapes)
                layer.sections().add().query = QStringLiteral("LANDSCAPE = '%1'").arg(QLatin1String(value));
            const Stats s = measure(runs, [&] {
                layer.sections()[1].query += QLatin1Char(' '); // a change, so the choice is made again
                layer.drawSections();
            });
            std::printf("%-44s engine %9.1f ms (median %9.1f)\n", "  section choice, 12 sections", s.min, s.median);
        }
    }

    // 4. Whole-layer export against ogr2ogr, for the polygon layer.
    {
        QTemporaryDir out;
        GisLayerVector layer(polygonFile, "e");
        // Opened before any export is timed: the engine's figure covers writing alone, while
        // ogr2ogr's also covers starting up and reading the source.
        layer.open();
        struct Format { const char *ext; const char *driver; } formats[] = {
            {"shp", "ESRI Shapefile"}, {"mif", "MapInfo File"}, {"gml", "GML"}};
        for (const Format &f : formats) {
            std::vector<double> ours, theirs;
            // Exports are slow, so half the runs are made, but at least one: 5 becomes 2, and 1
            // becomes 0 and is raised to 1.
            for (int i = 0; i < std::max(1, runs / 2); ++i) {
                // The run number in the name gives every export a new file, so no run has to
                // replace an earlier one.
                const QString a = QDir(out.path()).filePath(QStringLiteral("ours%1.%2").arg(i).arg(f.ext));
                const QString b = QDir(out.path()).filePath(QStringLiteral("ogr%1.%2").arg(i).arg(f.ext));
                QElapsedTimer t;
                t.start();
                GisLayerWriter::write(layer, a);
                ours.push_back(t.nsecsElapsed() / 1e6);
                // ogr2ogr expects the destination before the source.
                QStringList ogrArgs = {"-f", f.driver, b, polygonFile};
                if (QString(f.ext) == "gml")
                    ogrArgs << "-dsco" << "FORMAT=GML2";
                theirs.push_back(timeProcess("ogr2ogr", ogrArgs));
            }
            // Sorted for the same minimum and median as in measure(). With the default of 2
            // exports the median is at index 1, the slower one.
            std::sort(ours.begin(), ours.end());
            std::sort(theirs.begin(), theirs.end());
            report(qPrintable(QStringLiteral("export polygons to .%1").arg(f.ext)), {ours.front(), ours[ours.size() / 2]},
                   {theirs.front(), theirs[theirs.size() / 2]}, "ogr2ogr");
        }
    }
    return 0;
}
