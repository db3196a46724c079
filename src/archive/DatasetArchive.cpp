/*
 * Writes a dataset as a BagIt bag: plans the map layers, then writes the tables on the calling
 * thread while a pool thread writes the layers, and afterwards adds styles, images, package
 * description, README and checksums. All of it is built in a temporary folder beside the target
 * and renamed at the end, so a failure or cancel while building leaves no half-made archive under
 * the target's name. Reporter and Checksums are the state shared between threads, and each guards
 * its updates with a mutex. Failures travel as ProgramError and a cancel as JobCancelled.
 */
#include "archive/DatasetArchive.h"

#include "archive/ArchiveLinks.h"
#include "archive/ArchiveReadme.h"

#include "categories/uLegendTree.h"
#include "categories/uTreeFileReader.h"
#include "common/BagIt.h"
#include "common/ErrorMessage.h"
#include "common/IniDocument.h"
#include "common/Job.h"
#include "common/ThreadPools.h"
#include "common/uPathResolver.h"
#include "data/SqliteHandles.h"
#include "data/uJetSql.h"
#include "data/uTablePackage.h"
#include "engine/GisLayerFactory.h"
#include "engine/GisLayerSource.h"
#include "engine/GisPackageWriter.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <exception>
#include <tuple>
#include <mutex>

namespace archive {
namespace {

// The EPSG code of the grid, handed to the raster and the vector writer alike.
constexpr int kBritishNationalGrid = 27700;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

/// A project layer and where it goes in the archive.
struct LayerPlan {
    // n counts from 1, as in the project file.
    QString section;    ///< "TatukGIS Layer<n>"
    QString name;       ///< the layer's name in the project
    QString source;     ///< its file (or FILE|LAYER) on disk
    bool raster = false;
    // A raster has a .tif of its own; a vector layer has "dataset.gpkg|" and its name, which
    // writeGis splits again into file and layer.
    QString archived;   ///< its file in the bag, relative to data/gis
    QString config;     ///< its configuration file on disk, when there is one
    // Empty exactly when `config` is empty.
    QString configCopy; ///< where that went, relative to data/gis/styles
};

/// Reports from the two halves of the work, one at a time.
class Reporter {
public:
    // Keeps a reference, so the ArchiveProgress must outlive the reporter.
    explicit Reporter(const ArchiveProgress &report) : m_report(report) {}
    // Counts one finished or started step and passes it on. The callback runs on the calling
    // thread with the lock held, so calls never overlap, but a callback that led back into tell()
    // would deadlock.
    void tell(const QString &text)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_done;
        if (m_report.progress)
            m_report.progress(text, m_done, m_total);
    }
    // Takes no lock, so it has to be called before the second thread starts.
    void setTotal(qint64 total) { m_total = total; }
    // Turns a cancel into an exception on the calling thread. Without a callback the work can't be
    // cancelled.
    void check() const
    {
        if (m_report.cancelled && m_report.cancelled())
            throw concurrency::JobCancelled();
    }
    // May be an empty function; test it before calling it.
    std::function<bool()> cancelled() const { return m_report.cancelled; }

private:
    const ArchiveProgress &m_report;
    std::mutex m_mutex;
    qint64 m_done = 0;
    // Stays -1 until setTotal() is called.
    qint64 m_total = -1;
};

// A folder that already exists counts as success, so callers needn't look first.
void makeFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        throw ProgramError(QStringLiteral("The folder %1 cannot be made.").arg(shown(path)));
}

void copyFile(const QString &from, const QString &to)
{
    makeFolder(QFileInfo(to).absolutePath());
    // QFile::copy refuses to overwrite, so a target that already exists ends here as an error.
    // Callers that may meet the same target twice must check before.
    if (!QFile::copy(from, to))
        throw ProgramError(QStringLiteral("The file %1 cannot be copied to %2.").arg(shown(from), shown(to)));
}

/// The checksums of payload files made while they were written, by path relative to the bag.
class Checksums {
public:
    explicit Checksums(QString bag) : m_bag(std::move(bag)) {}
    // Called from several copying threads at once, hence the lock.
    void add(const QString &file, const QString &sha256)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // The key is relative to the bag and so starts with "data/", for example
        // "data/images/Photos/12.jpg".
        m_sums.insert(QDir(m_bag).relativeFilePath(file), sha256);
    }
    // Hands out the map without a lock, so read it only when no copying thread is running any
    // more.
    const QHash<QString, QString> &all() const { return m_sums; }

private:
    QString m_bag;
    std::mutex m_mutex;
    QHash<QString, QString> m_sums;
};

/// Copies the files `pairs` (from, to) side by side, each read once and its checksum kept.
/// Stops early once cancelled (the caller then checks).
void copyFiles(const std::vector<std::pair<QString, QString>> &pairs, Checksums &sums, Reporter &reporter)
{
    // Checked by each worker before it starts a file, so the rest are skipped soon after the first
    // failure. The text beside it is a plain string and needs the mutex.
    std::atomic<bool> failed{false};
    QString failure;
    std::mutex failureMutex;
    // Returns only when every pair is copied or skipped, which is what lets the lambda use local
    // variables by reference. A failure is noted and not thrown, because a ProgramError would not
    // leave a QtConcurrent worker as itself.
    QtConcurrent::blockingMap(pairs, [&](const std::pair<QString, QString> &pair) {
        if (failed || (reporter.cancelled() && reporter.cancelled()()))
            return;
        // The result is not looked at: without the folder the copy below fails and is reported
        // with both paths.
        QDir().mkpath(QFileInfo(pair.second).absolutePath());
        const QString sum = bagit::copyWithChecksum(pair.first, pair.second);
        if (sum.isEmpty()) {
            const std::lock_guard<std::mutex> lock(failureMutex);
            failed = true;
            failure = QStringLiteral("The file %1 cannot be copied to %2.").arg(shown(pair.first), shown(pair.second));
            return;
        }
        sums.add(pair.second, sum);
    });
    // Comes before the test for failure, so a cancelled run ends as cancelled even when a copy
    // failed too. It also keeps skipped files from passing as copied.
    reporter.check();
    if (failed)
        throw ProgramError(failure);
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    makeFolder(QFileInfo(path).absolutePath());
    QFile file(path);
    // The flush pushes buffered bytes out now, so a full disk is noticed here and not lost when
    // the file closes.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw ProgramError(QStringLiteral("The file %1 cannot be written: %2").arg(shown(path), file.errorString()));
}

/// The relative path of `file` below `root`, or empty when it is not below it.
QString below(const QString &root, const QString &file)
{
    // With root "/data/site", "/data/site/gis/a.ini" gives "gis/a.ini", while "/data/other/a.ini"
    // gives "../other/a.ini" and so counts as outside.
    const QString relative = QDir(root).relativeFilePath(QFileInfo(file).absoluteFilePath());
    // Between two Windows drives no relative path exists and Qt returns the absolute one, which is
    // outside too.
    if (relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative))
        return {};
    return relative;
}

// Keeps ASCII letters, digits, "-" and "_", and turns each other character into "_": "Phase 3
// (new)" becomes "Phase_3__new_". Different names can give the same result, so callers that need
// unique names must see to it.
QString safeFileName(const QString &name)
{
    QString out;
    for (const QChar c : name)
        out += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') || c == QLatin1Char('_') ? c : QLatin1Char('_');
    return out.isEmpty() ? QStringLiteral("layer") : out;
}

/// The project's layers in order, as the project reader finds them.
std::vector<LayerPlan> planLayers(const QString &projectFile, const QString &root, const std::function<void(const QString &)> &warn)
{
    // Filled by the reader when it fails, and shown to the user as the cause.
    QString why;
    const std::optional<IniDocument> ini = IniDocument::load(projectFile, IniDocument::RepeatedSections::Joined, &why);
    if (!ini)
        throw ProgramError(QStringLiteral("The project file %1 cannot be read: %2").arg(shown(projectFile), why));
    const QString folder = QFileInfo(projectFile).absolutePath() + QLatin1Char('/');
    std::vector<LayerPlan> layers;
    QSet<QString> usedRasters;
    // The layers are numbered without gaps: the first number whose section has no Path ends the
    // list.
    for (int n = 1;; ++n) {
        const QString section = QStringLiteral("TatukGIS Layer%1").arg(n);
        const QString written = ini->value(section, QStringLiteral("Path")).value_or(QString()).trimmed();
        if (written.isEmpty())
            break;
        LayerPlan plan;
        plan.section = section;
        // A source can name a layer inside its file. Only the file part is resolved against the
        // project's folder, and text() then puts the two together again.
        gis::GisLayerSource source = gis::GisLayerSource::parse(written);
        source.file = paths::resolve(folder, source.file);
        plan.source = source.text();
        // A layer without a name goes by its file's name, so messages and layers.csv have
        // something to show.
        plan.name = ini->value(section, QStringLiteral("Name")).value_or(QString());
        if (plan.name.isEmpty())
            plan.name = QFileInfo(source.file).fileName();
        const auto format = gis::GisLayerFactory::formatOf(plan.source);
        // What the program cannot show is not in the archive either; the user is told.
        if (!QFileInfo::exists(source.file)) {
            if (warn)
                warn(QStringLiteral("The layer %1 is not in the archive: its file %2 does not exist.").arg(plan.name, shown(source.file)));
            continue;
        }
        if (format == gis::GisLayerFactory::Format::None || format == gis::GisLayerFactory::Format::Unsupported) {
            if (warn)
                warn(QStringLiteral("The layer %1 is not in the archive: no layer format reads its file %2.").arg(plan.name, shown(source.file)));
            continue;
        }
        // Made only to ask whether the layer is a raster. When no layer object comes back, it is
        // planned as a vector layer.
        std::unique_ptr<gis::GisLayer> probe = gis::GisLayerFactory::create(plan.source, plan.name);
        plan.raster = probe && probe->isRaster();
        if (plan.raster) {
            // Names are compared in lower case, as some file systems don't tell the cases apart.
            // Layers "Plan A" and "plan_a" become "Plan_A.tif" and "plan_a-2.tif".
            QString base = safeFileName(plan.name);
            QString unique = base;
            for (int k = 2; usedRasters.contains(unique.toLower()); ++k)
                unique = QStringLiteral("%1-%2").arg(base).arg(k);
            usedRasters.insert(unique.toLower());
            plan.archived = unique + QStringLiteral(".tif");
        } else {
            // Vector layers share one file and keep their project names unchanged.
            plan.archived = QStringLiteral("dataset.gpkg|") + plan.name;
        }
        // Without a Config entry the configuration file is looked for beside the layer, under its
        // written path with ".ini" added: "Trenches.shp" leads to "Trenches.shp.ini".
        QString config = ini->value(section, QStringLiteral("Config")).value_or(QString()).trimmed();
        if (config.isEmpty())
            config = written;
        if (!config.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
            config += QLatin1String(".ini");
        const QString configFile = paths::resolve(folder, config);
        // A layer may have no configuration file; both config fields then stay empty and its cell
        // in layers.csv is left blank.
        if (QFileInfo(configFile).isFile()) {
            plan.config = configFile;
            const QString relative = below(root, configFile);
            // A file inside the dataset keeps its relative place. One from elsewhere goes to a
            // folder with the layer's number, such as "other/3/roads.shp.ini", so files of the
            // same name from different folders don't collide.
            plan.configCopy = relative.isEmpty() ? QStringLiteral("other/%1/%2").arg(n).arg(QFileInfo(configFile).fileName()) : relative;
        }
        layers.push_back(plan);
    }
    return layers;
}

// Turns a node and, by recursion, all nodes below it into nested objects. The caption and kind are
// written for each node; the other texts and the children only when there are some, so a reader
// must treat an absent key as empty.
QJsonObject treeNodeJson(const TLegendNode &node)
{
    QJsonObject out;
    // A node without a record is written with the values of an empty one, so its place in the tree
    // is kept.
    const TMyRec rec = node.Record.value_or(TMyRec());
    out.insert(QStringLiteral("caption"), rec.Caption);
    const auto put = [&out](const char *key, const QString &value) {
        if (!value.isEmpty())
            out.insert(QLatin1String(key), value);
    };
    put("hint", rec.Hint);
    put("layer", rec.LayerRef);
    put("field", rec.FieldName);
    put("value", rec.CategoryValue);
    put("colour", rec.ColorText);
    put("extra", rec.ExtraText);
    switch (node.Kind()) {
    case TNodeKind::Heading: out.insert(QStringLiteral("kind"), QStringLiteral("heading")); break;
    case TNodeKind::Group: out.insert(QStringLiteral("kind"), QStringLiteral("group")); break;
    case TNodeKind::Entry: out.insert(QStringLiteral("kind"), QStringLiteral("entry")); break;
    }
    QJsonArray children;
    for (const auto &child : node.Children())
        children.append(treeNodeJson(*child));
    if (!children.isEmpty())
        out.insert(QStringLiteral("children"), children);
    return out;
}

/// The key and links of `table` that the copy bears out: a key only where its values are
/// unique and present, a link only where both ends exist (and its target is a key).
void addKeysAndLinks(const data::PackageTable &table, QJsonObject &schema,
                     const QHash<QString, QStringList> &columns, const QHash<QString, QString> &resourceOf,
                     const QSet<QString> &keyed)
{
    // `keyed` and the keys of `columns` and `resourceOf` are in lower case, so each lookup lowers
    // the table's name first.
    for (const TableKey &key : recordKeys()) {
        if (key.table.compare(table.name, Qt::CaseInsensitive) != 0 || !keyed.contains(table.name.toLower()))
            continue;
        // The spelling from recordKeys() is right for the schema, since tablesWithKeys() found the
        // fields in the table under exactly these names.
        schema.insert(QStringLiteral("primaryKey"), QJsonArray::fromStringList(key.fields));
    }
    QJsonArray foreignKeys;
    for (const TableLink &link : recordLinks()) {
        if (link.table.compare(table.name, Qt::CaseInsensitive) != 0)
            continue;
        const QString target = link.referencedTable.toLower();
        // The target must be in this database and have passed the key test. A link to a column
        // with repeated values would not say which row is meant.
        if (!resourceOf.contains(target) || !keyed.contains(target))
            continue;
        bool present = true;
        // Both ends are checked by exact spelling; one absent field drops the whole link.
        for (const QString &f : link.fields)
            present = present && columns.value(table.name.toLower()).contains(f);
        for (const QString &f : link.referencedFields)
            present = present && columns.value(target).contains(f);
        if (!present)
            continue;
        foreignKeys.append(QJsonObject{
            {QStringLiteral("fields"), QJsonArray::fromStringList(link.fields)},
            // A link within one table names no resource.
            {QStringLiteral("reference"), QJsonObject{{QStringLiteral("resource"), target == table.name.toLower() ? QString() : resourceOf.value(target)},
                                                      {QStringLiteral("fields"), QJsonArray::fromStringList(link.referencedFields)}}},
            {QStringLiteral("description"), link.meaning},
        });
    }
    // A table without links gets no "foreignKeys" entry at all.
    if (!foreignKeys.isEmpty())
        schema.insert(QStringLiteral("foreignKeys"), foreignKeys);
}

/// The tables whose key fields hold a unique value in every row.
QSet<QString> tablesWithKeys(sqlite3 *db, const QHash<QString, QStringList> &columns)
{
    // Answers in lower-case names, and tests only tables that have all the fields of their key.
    QSet<QString> keyed;
    for (const TableKey &key : recordKeys()) {
        const QString table = key.table.toLower();
        bool present = columns.contains(table);
        for (const QString &f : key.fields)
            present = present && columns.value(table).contains(f);
        if (!present)
            continue;
        QStringList quoted;
        QStringList notNull;
        for (const QString &f : key.fields) {
            quoted << data::sqliteQuotedName(f);
            notNull << data::sqliteQuotedName(f) + QStringLiteral(" IS NULL");
        }
        const QString name = data::sqliteQuotedName(key.table);
        // Adds the rows with a Null in a key field to the number of key values that occur more
        // than once; only 0 makes a key. The values 1, 2, 2, Null, Null give 2 for the Nulls, 1
        // for the repeated 2 and 1 for the repeated Null, which GROUP BY puts together: 4, so no
        // key. An empty table gives 0 and passes.
        const QByteArray sql = QStringLiteral("SELECT (SELECT COUNT(*) FROM %1 WHERE %2) + (SELECT COUNT(*) FROM (SELECT %3 FROM %1 "
                                              "GROUP BY %3 HAVING COUNT(*) > 1))")
                                   .arg(name, notNull.join(QStringLiteral(" OR ")), quoted.join(QLatin1Char(',')))
                                   .toUtf8();
        const data::SqliteStatement stmt = data::prepareStatement(db, sql);
        // A query that can't be prepared or run leaves the table without a key, and the archive is
        // still written.
        if (stmt && sqlite3_step(stmt.get()) == SQLITE_ROW && sqlite3_column_int64(stmt.get(), 0) == 0)
            keyed.insert(table);
    }
    return keyed;
}

data::SqliteDatabase openCopy(const QString &path)
{
    sqlite3 *raw = nullptr;
    // NOMUTEX leaves out SQLite's own locking, so only one thread at a time may use this
    // connection. The thread that writes the map layers doesn't touch it.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // Takes ownership before the result is checked, because SQLite usually returns a handle even
    // when opening fails, and that handle must be closed as well.
    data::SqliteDatabase db(raw);
    if (rc != SQLITE_OK)
        throw ProgramError(QStringLiteral("The copy of the attribute database %1 cannot be read.").arg(shown(path)));
    return db;
}

/// Writes tables/ and returns the package's resources.
QJsonArray writeTables(sqlite3 *db, const QString &dataFolder, Reporter &reporter, const std::vector<data::PackageTable> &tables,
                       Checksums &sums)
{
    QHash<QString, QStringList> columns;
    QHash<QString, QString> resourceOf;
    // All names are collected before the first table is written, since a table can link to one
    // that comes after it.
    for (const data::PackageTable &table : tables) {
        QStringList names;
        for (const data::PackageColumn &c : table.columns)
            names << c.name;
        columns.insert(table.name.toLower(), names);
        resourceOf.insert(table.name.toLower(), table.resourceName);
    }
    const QSet<QString> keyed = tablesWithKeys(db, columns);
    makeFolder(QDir(dataFolder).filePath(QStringLiteral("tables")));
    QJsonArray resources;
    for (const data::PackageTable &table : tables) {
        // Asked before each table, and the CSV writer gets the callback too, so a long table can
        // also be stopped.
        reporter.check();
        reporter.tell(QStringLiteral("Writing the table %1").arg(table.name));
        QString sha;
        const QString file = QDir(dataFolder).filePath(table.path);
        // The checksum is made while the file is written, which spares a second reading when the
        // manifest is made.
        const qint64 rows = data::writeTableCsv(db, table, file, reporter.cancelled(), &sha);
        sums.add(file, sha);
        QJsonObject resource = data::tableResource(table, rows);
        // A QJsonObject taken from another is a copy, so the extended schema has to be put back
        // below.
        QJsonObject schema = resource.value(QStringLiteral("schema")).toObject();
        addKeysAndLinks(table, schema, columns, resourceOf, keyed);
        resource.insert(QStringLiteral("schema"), schema);
        resources.append(resource);
    }
    return resources;
}

/// Writes gis/: the GeoPackage, the rasters and the table of layers.
void writeGis(const std::vector<LayerPlan> &layers, const QString &gisFolder, Reporter &reporter)
{
    // Runs on a pool thread. Layers are written one after another, and the vector layers all go
    // into the same GeoPackage.
    makeFolder(gisFolder);
    const QString gpkg = QDir(gisFolder).filePath(QStringLiteral("dataset.gpkg"));
    // The column order must stay the same as that of `cells` below and of the schema in
    // writeDatasetArchive().
    QByteArray table = "section,name,kind,file,layer,config\r\n";
    for (const LayerPlan &layer : layers) {
        reporter.check();
        reporter.tell(QStringLiteral("Writing the layer %1").arg(layer.name));
        // "dataset.gpkg|Trenches" gives the file "dataset.gpkg" and the layer "Trenches"; a raster
        // has no layer part, so its cell stays empty.
        const gis::GisLayerSource archived = gis::GisLayerSource::parse(layer.archived);
        const std::function<bool()> cancelled = reporter.cancelled();
        try {
            if (layer.raster)
                gis::GisPackageWriter::writeGeoTiff(layer.source, QDir(gisFolder).filePath(archived.file), kBritishNationalGrid, cancelled);
            else
                gis::GisPackageWriter::addVectorLayer(layer.source, gpkg, layer.name, kBritishNationalGrid, cancelled);
        } catch (...) {
            reporter.check(); // a copy stopped by a cancel ends as cancelled
            throw;
        }
        const QList<QByteArray> cells = {layer.section.toUtf8(), layer.name.toUtf8(),
                                         layer.raster ? QByteArray("raster") : QByteArray("vector"), archived.file.toUtf8(),
                                         archived.layer.toUtf8(),
                                         layer.configCopy.isEmpty() ? QByteArray() : ("styles/" + layer.configCopy).toUtf8()};
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                table.append(',');
            // An empty cell gets nothing between its commas, not even quotes, which the archive's
            // CSV rules read as Null.
            if (!cells[i].isEmpty())
                data::appendCsvText(table, cells[i]);
        }
        table.append("\r\n");
    }
    writeBytes(QDir(gisFolder).filePath(QStringLiteral("layers.csv")), table);
}

/// Copies the project file, the configuration files and the category tree, and writes the
/// tree as JSON.
void writeStyles(const ArchiveSource &source, const std::vector<LayerPlan> &layers, const QString &stylesFolder)
{
    // The project file takes the dataset's name in the archive, whatever it was called on disk.
    copyFile(source.projectFile, QDir(stylesFolder).filePath(source.name + QStringLiteral(".ini")));
    for (const LayerPlan &layer : layers) {
        // Two layers can share a configuration file. The second finds the copy in place and skips
        // it, where copyFile() would throw.
        if (!layer.config.isEmpty() && !QFileInfo::exists(QDir(stylesFolder).filePath(layer.configCopy)))
            copyFile(layer.config, QDir(stylesFolder).filePath(layer.configCopy));
    }
    // The category tree is optional: without its file the styles are complete at this point.
    const QString treeFile = paths::resolve(source.root, source.name + QStringLiteral(".dat"));
    if (!QFileInfo(treeFile).isFile())
        return;
    copyFile(treeFile, QDir(stylesFolder).filePath(source.name + QStringLiteral(".dat")));
    TLegendTree tree;
    const treefile::TLoadResult loaded = treefile::LoadFromFile(treeFile, tree);
    // A tree that exists but can't be read fails the whole archive, so that none is finished
    // without its JSON form.
    if (!loaded.ok)
        throw ProgramError(QStringLiteral("The category tree %1 cannot be read: %2").arg(shown(treeFile), loaded.message));
    QJsonArray headings;
    // The root only holds the headings and is not written itself.
    for (const auto &child : tree.Root().Children())
        headings.append(treeNodeJson(*child));
    writeBytes(QDir(stylesFolder).filePath(QStringLiteral("category-tree.json")),
               QJsonDocument(QJsonObject{{QStringLiteral("headings"), headings}}).toJson());
}

/// Every file below `folder`, relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // Directory order differs between file systems; sorting gives images.csv the same row order
    // everywhere.
    files.sort();
    return files;
}

/// The dataset's folder named `name` in any letter case, or empty.
QString datasetFolder(const QString &root, const QString &name)
{
    // Looks through the entries because a file system that tells cases apart would not find
    // "photos" under "Photos".
    for (const QString &entry : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(root).filePath(entry);
    }
    return {};
}

/// Copies the photographs and section drawings and writes images.csv.
void writeImages(sqlite3 *db, const QString &root, const QString &imagesFolder, Reporter &reporter, Checksums &sums)
{
    makeFolder(imagesFolder);
    // The column order must match row() below and the images schema in writeDatasetArchive().
    QByteArray table = "file,kind,number,intervention\r\n";
    struct Kind {
        QString folder;
        QString kind;
        // Each query gives the image's number first and the intervention second, so one loop can
        // read both.
        const char *links;
    } kinds[] = {
        {QStringLiteral("Photos"), QStringLiteral("photograph"), "SELECT \"View Number\", Intervention FROM ContextsPhotos ORDER BY rowid"},
        {QStringLiteral("Sections"), QStringLiteral("section drawing"),
         "SELECT \"Section Number\", Intervention FROM ContextSections ORDER BY rowid"},
    };
    for (const Kind &kind : kinds) {
        // An image can show several interventions, so a number may have many values.
        QMultiHash<QString, qint64> interventions;
        // A dataset without this link table gives no statement; its images are still copied and
        // listed, with no intervention.
        const data::SqliteStatement links = data::prepareStatement(db, kind.links);
        while (links && sqlite3_step(links.get()) == SQLITE_ROW) {
            // A row with only one end says nothing about which image shows what.
            if (sqlite3_column_type(links.get(), 0) == SQLITE_NULL || sqlite3_column_type(links.get(), 1) == SQLITE_NULL)
                continue;
            // Written in the shortest form, so that 12.0 becomes "12" and 12.5 becomes "12.5" and
            // can be matched with file names.
            const QString number = QString::number(sqlite3_column_double(links.get(), 0), 'g', QLocale::FloatingPointShortest);
            interventions.insert(number, sqlite3_column_int64(links.get(), 1));
        }
        const QString folder = datasetFolder(root, kind.folder);
        // A dataset may have no such folder. Its step is then not reported, and the progress count
        // ends below the total.
        if (folder.isEmpty())
            continue;
        const QStringList files = filesBelow(folder);
        reporter.tell(QStringLiteral("Copying the %1s").arg(kind.kind));
        std::vector<std::pair<QString, QString>> copies;
        // The archive uses the fixed folder names "Photos" and "Sections", whatever their letter
        // case in the dataset. Folders inside them are kept.
        for (const QString &file : files)
            copies.emplace_back(QDir(folder).filePath(file), QDir(imagesFolder).filePath(kind.folder + QLatin1Char('/') + file));
        copyFiles(copies, sums, reporter);
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString file = files[i];
            const QString archived = kind.folder + QLatin1Char('/') + file;
            // Cuts at the last dot only, so "12.5.jpg" gives "12.5" and not "12".
            const QString number = QFileInfo(file).completeBaseName();
            QList<qint64> of = interventions.values(number);
            // A hash keeps no useful order; sorting makes the rows come out by intervention
            // number.
            std::sort(of.begin(), of.end());
            // The intervention is appended without quoting, as it is either digits or empty.
            const auto row = [&](const QString &intervention) {
                data::appendCsvText(table, archived.toUtf8());
                table.append(',');
                data::appendCsvText(table, kind.kind.toUtf8());
                table.append(',');
                data::appendCsvText(table, number.toUtf8());
                table.append(',');
                table.append(intervention.toUtf8());
                table.append("\r\n");
            };
            // An image with no recorded link still gets one row. Photograph 12 showing
            // interventions 101 and 104 gets two, one for each.
            if (of.isEmpty())
                row(QString());
            for (const qint64 intervention : std::as_const(of))
                row(QString::number(intervention));
        }
    }
    writeBytes(QDir(imagesFolder).filePath(QStringLiteral("images.csv")), table);
}

} // namespace

// Returns the reason for the first rule that `target` breaks, or an empty text when the archive
// may be written there. It changes nothing on disk, so it can be asked before the work starts.
QString archiveTargetRefusal(const QString &target, const QString &root)
{
    if (target.trimmed().isEmpty())
        return QStringLiteral("No folder is named for the archive.");
    const QFileInfo info(target);
    if (info.exists() && !info.isDir())
        return QStringLiteral("%1 is a file: the archive is written into a new or empty folder.").arg(shown(target));
    // Hidden and system entries count as content too, since the folder is later removed with
    // rmdir, which needs it to be really empty.
    if (info.isDir() && !QDir(target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        return QStringLiteral("The folder %1 is not empty: the archive is written only into a new or empty folder.").arg(shown(target));
    // Covers any depth below the dataset's folder; the comparison after it covers the folder
    // itself. With an empty root there is nothing to compare with, and the rule is left out.
    const QString inside = below(root, info.absoluteFilePath());
    if (!root.isEmpty() && (!inside.isEmpty() || QDir(root).absolutePath() == info.absoluteFilePath()))
        return QStringLiteral("The folder %1 is inside the dataset's folder, whose files the program never changes: "
                              "choose a folder elsewhere.").arg(shown(target));
    // Only the last folder of the path may be new, because the temporary folder is made in its
    // parent.
    if (!QFileInfo(info.absolutePath()).isDir())
        return QStringLiteral("The folder %1 that would hold the archive does not exist.").arg(shown(info.absolutePath()));
    return {};
}

void writeDatasetArchive(const ArchiveSource &source, const QString &target, const ArchiveProgress &report)
{
    // Tested here as well, so the rules hold for callers that did not ask beforehand.
    const QString refusal = archiveTargetRefusal(target, source.root);
    if (!refusal.isEmpty())
        throw ProgramError(refusal);
    const QFileInfo targetInfo(target);
    // Made in the target's own parent folder so that the final step is a rename on the same volume
    // and not a long copy. Until auto-removal is turned off, leaving this function by an exception
    // deletes the folder with all that was written.
    QTemporaryDir work(QDir(targetInfo.absolutePath()).filePath(QStringLiteral(".%1-XXXXXX").arg(targetInfo.fileName())));
    if (!work.isValid())
        throw ProgramError(QStringLiteral("The archive cannot be written in %1: the folder cannot be written to.")
                               .arg(shown(targetInfo.absolutePath())));
    const QString bag = work.path();
    const QString dataFolder = QDir(bag).filePath(QStringLiteral("data"));
    // The reporter and the checksums are used by reference from other threads, so they must live
    // until those have finished.
    Reporter reporter(report);
    Checksums sums(bag);

    // Planned before either half starts: the number of layers goes into the progress total, and
    // the plan is only read from then on.
    const std::vector<LayerPlan> layers = planLayers(source.projectFile, source.root, report.warn);
    const data::SqliteDatabase tablesDb = openCopy(source.databaseCopy);
    const std::vector<data::PackageTable> tables = data::packageTables(tablesDb.get());
    // One report a table and a layer, then the styles, the photographs, the drawings, the checksums.
    reporter.setTotal(qint64(tables.size() + layers.size()) + 4);

    // The tables and the map layers are written side by side.
    std::exception_ptr gisFailure;
    // The task refers to this function's local variables, so each way out has to wait for it. It
    // is noexcept and stores its exception, to be thrown again on the calling thread.
    QFuture<void> gis = QtConcurrent::run(concurrency::immediatePool(), [&]() noexcept {
        try {
            writeGis(layers, QDir(dataFolder).filePath(QStringLiteral("gis")), reporter);
        } catch (...) {
            gisFailure = std::current_exception();
        }
    });
    QJsonArray resources;
    try {
        resources = writeTables(tablesDb.get(), dataFolder, reporter, tables, sums);
    } catch (...) {
        // Without this wait the unwinding would destroy variables the pool thread still uses. The
        // tables' error is the one passed on, even if the layers failed as well.
        gis.waitForFinished();
        throw;
    }
    gis.waitForFinished();
    // Read only after the wait, so it needs no lock.
    if (gisFailure)
        std::rethrow_exception(gisFailure);

    reporter.check();
    reporter.tell(QStringLiteral("Copying the styles and the category tree"));
    writeStyles(source, layers, QDir(dataFolder).filePath(QStringLiteral("gis/styles")));
    // Optional, and found in any letter case; the copies go to "gis/spatialdata/" in lower case.
    const QString spatial = datasetFolder(source.root, QStringLiteral("spatialdata"));
    if (!spatial.isEmpty()) {
        std::vector<std::pair<QString, QString>> copies;
        for (const QString &file : filesBelow(spatial))
            copies.emplace_back(QDir(spatial).filePath(file), QDir(dataFolder).filePath(QStringLiteral("gis/spatialdata/") + file));
        copyFiles(copies, sums, reporter);
    }
    // Uses the database connection again, which is free now that the tables are written.
    writeImages(tablesDb.get(), source.root, QDir(dataFolder).filePath(QStringLiteral("images")), reporter, sums);

    // The archive's own tables: which file shows which intervention, which layer is where.
    const auto stringField = [](const char *name, const char *description) {
        return QJsonObject{{QStringLiteral("name"), QLatin1String(name)}, {QStringLiteral("type"), QStringLiteral("string")},
                           {QStringLiteral("description"), QLatin1String(description)}};
    };
    // The empty text in missingValues makes an empty intervention cell read as Null and not as a
    // bad integer.
    QJsonObject imagesSchema{
        {QStringLiteral("fields"),
         QJsonArray{stringField("file", "the image file, relative to images/"),
                    stringField("kind", "photograph or section drawing"),
                    stringField("number", "the view number of a photograph, the section number of a drawing"),
                    QJsonObject{{QStringLiteral("name"), QStringLiteral("intervention")}, {QStringLiteral("type"), QStringLiteral("integer")},
                                {QStringLiteral("description"), QStringLiteral("an intervention the image shows (empty: none recorded)")}}}},
        {QStringLiteral("missingValues"), QJsonArray{QString()}}};
    // The link needs the resource name, which is looked up by the table's title. Without a
    // ContextData table the images get no foreign key.
    for (const QJsonValue &r : std::as_const(resources)) {
        if (r[QStringLiteral("title")].toString() == QLatin1String("ContextData"))
            imagesSchema.insert(QStringLiteral("foreignKeys"),
                                QJsonArray{QJsonObject{{QStringLiteral("fields"), QJsonArray{QStringLiteral("intervention")}},
                                                       {QStringLiteral("reference"),
                                                        QJsonObject{{QStringLiteral("resource"), r[QStringLiteral("name")].toString()},
                                                                    {QStringLiteral("fields"), QJsonArray{QStringLiteral("Context Number")}}}}}});
    }
    const QJsonObject layersSchema{
        {QStringLiteral("fields"),
         QJsonArray{stringField("section", "the layer's section of the project file (gis/styles/)"),
                    stringField("name", "the layer's name in the project"), stringField("kind", "vector or raster"),
                    stringField("file", "the file that holds it, relative to gis/"),
                    stringField("layer", "its layer in that file (a GeoPackage)"),
                    stringField("config", "its configuration file, relative to gis/")}},
        {QStringLiteral("missingValues"), QJsonArray{QString()}}};
    // These two entries carry no "delvescope" object, which is how archiveReadme() knows to leave
    // them out of its table list.
    for (const auto &[name, path, schema] : {std::tuple{"archive-images", "images/images.csv", imagesSchema},
                                             std::tuple{"archive-layers", "gis/layers.csv", layersSchema}}) {
        resources.append(QJsonObject{{QStringLiteral("name"), QLatin1String(name)}, {QStringLiteral("path"), QLatin1String(path)},
                                     {QStringLiteral("profile"), QStringLiteral("tabular-data-resource")},
                                     {QStringLiteral("format"), QStringLiteral("csv")},
                                     {QStringLiteral("mediatype"), QStringLiteral("text/csv")},
                                     {QStringLiteral("encoding"), QStringLiteral("utf-8")},
                                     {QStringLiteral("schema"), schema}});
    }
    // The name is an identifier and the title is for people: a dataset "Site 12" gets the name
    // "site_12" and keeps its title.
    const QJsonObject package{
        {QStringLiteral("profile"), QStringLiteral("tabular-data-package")},
        {QStringLiteral("name"), safeFileName(source.name).toLower()},
        {QStringLiteral("title"), source.name},
        {QStringLiteral("description"), source.description},
        {QStringLiteral("created"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
        {QStringLiteral("resources"), resources},
        {QStringLiteral("delvescope"), QJsonObject{{QStringLiteral("format"), 1},
                                                  {QStringLiteral("dataset"), source.name},
                                                  {QStringLiteral("savedQueries"), data::savedQueries(tablesDb.get())}}},
    };
    writeBytes(QDir(dataFolder).filePath(QStringLiteral("datapackage.json")), QJsonDocument(package).toJson());
    // Written after the map layers, because the text depends on whether the GeoPackage exists, and
    // before the checksums, so that the manifest covers it.
    writeBytes(QDir(dataFolder).filePath(QStringLiteral("README.txt")), archiveReadme(package, bag).toUtf8());

    reporter.check();
    reporter.tell(QStringLiteral("Writing the checksums"));
    QString error;
    const QList<QPair<QString, QString>> info = {
        {QStringLiteral("Source-Organization"), QString()},
        {QStringLiteral("External-Identifier"), source.name},
        {QStringLiteral("External-Description"), source.description},
        {QStringLiteral("Bagging-Date"), QDate::currentDate().toString(Qt::ISODate)},
        {QStringLiteral("Bag-Software-Agent"), QStringLiteral("Delvescope")},
    };
    // Most payload files were hashed as they were written; the GIS files are read once more here.
    if (!bagit::writeTagFiles(bag, info, &error, {}, sums.all()))
        throw ProgramError(QStringLiteral("The archive cannot be written: %1").arg(error));
    // The last point where a cancel is heeded; after it the target itself is changed.
    reporter.check();

    // The finished bag takes the target's name; an empty folder of that name gives way.
    if (targetInfo.isDir() && !QDir().rmdir(targetInfo.absoluteFilePath()))
        throw ProgramError(QStringLiteral("The empty folder %1 cannot be replaced by the archive.").arg(shown(target)));
    // An empty target folder has been removed by now, as a rename onto an existing folder can fail
    // on some platforms.
    if (!QDir().rename(bag, targetInfo.absoluteFilePath()))
        throw ProgramError(QStringLiteral("The archive cannot be moved to %1.").arg(shown(target)));
    // The bag has left its temporary path and now belongs to the user, so the destructor must not
    // try to delete anything.
    work.setAutoRemove(false);
    // QTemporaryDir makes a folder only its owner can enter on Unix, and the rename keeps that.
    // Others get the right to read and enter, but not to write.
    QFile::setPermissions(targetInfo.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                             | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

} // namespace archive
