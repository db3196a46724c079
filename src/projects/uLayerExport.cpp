/*
 * Checks where an export may be written, picks the shapes that go into it, writes the file and
 * words the messages around it. A selection export gathers the matching shapes of the shown
 * sections in a temporary layer and then writes that layer; a whole-layer export hands the source
 * straight to the writer. The optional job passes through both routes, carrying progress out and
 * the cancel request in, and a null job means neither. The target check is a separate function
 * that the writing functions do not call, so it has to be asked before them.
 */
#include "projects/uLayerExport.h"

#include "engine/GisError.h"
#include "engine/GisLayerVector.h"
#include "engine/GisLayerWriter.h"
#include "engine/GisMap.h"
#include "engine/GisQuery.h"
#include "engine/GisQueryText.h"
#include "common/uPlatformFolders.h"
#include "projects/DatasetSession.h"
#include "projects/uDisplayController.h"
#include "projects/uProjectMessages.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kFeatures = QStringLiteral("Features");
const QString kDetailedEntities = QStringLiteral("Detailed Entities");
const QString kLandscape = QStringLiteral("LANDSCAPE");

/// Shapes copied between two reports of the count.
constexpr std::size_t kReportEvery = 1024;

bool isCancelled(const concurrency::Job::Context *job)
{
    return job && job->cancelled();
}

void checkCancelled(const concurrency::Job::Context *job)
{
    // Leaving by exception unwinds the copy, so its progress guard still sends the closing report.
    if (isCancelled(job))
        throw gis::GisError(QStringLiteral("The export was cancelled"));
}

void tellStatus(concurrency::Job::Context *job, const QString &text)
{
    if (job)
        job->progress(text);
}

/// The progress as the map's busy reports: (0, 0) to start, (position, maximum) on the way,
/// (-1, -1) at the end.
void tellBusy(concurrency::Job::Context *job, int position, int maximum)
{
    if (job)
        job->progress(QString(), position, maximum);
}

/// A shown section: it has a legend text, a marker that is drawn, and it is visible.
bool isShown(const gis::GisSection &section)
{
    // Size 0 hides a section, and so does size 20 together with the transparent pattern; a
    // transparent marker of another size still counts as shown.
    return !section.legend.isEmpty() && section.marker.size != 0 &&
           !(section.marker.size == 20 && section.marker.pattern == gis::GisPattern::Transparent) && section.visible;
}

/// Writes `layer` to `file` with the progress told meanwhile.
void writeLayer(const gis::GisLayerVector &layer, const QString &file, concurrency::Job::Context *job)
{
    // The progress ends however the write ends.
    struct EndProgress {
        // Created before the first report, so the destructor sends the closing (-1, -1) even when
        // the writer throws.
        concurrency::Job::Context *job;
        ~EndProgress() { tellBusy(job, -1, -1); }
    } end{job};
    tellBusy(job, 0, 0);
    gis::GisWriteProgress report;
    report.progress = [job](std::uint32_t done, std::uint32_t total) {
        tellStatus(job, QStringLiteral("Writing shapes: %1 of %2").arg(done).arg(total));
        tellBusy(job, int(done), int(total));
    };
    // The writer asks through this callback, unlike the copy, which throws from checkCancelled
    // itself.
    report.cancelled = [job]() { return isCancelled(job); };
    gis::GisLayerWriter::write(layer, file, report);
}

/// The files in `folder` whose names begin with `stem` and a dot, in any letter case.
QStringList filesNamed(const QDir &folder, const QString &stem)
{
    QStringList found;
    // The dot keeps longer names out: "map" finds "map.dbf" but not "map2.dbf".
    const QString prefix = stem + QLatin1Char('.');
    for (const QString &entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (entry.startsWith(prefix, Qt::CaseInsensitive))
            found << folder.filePath(entry);
    }
    return found;
}

/// `path` with links resolved as far as it exists (the folder of a file not yet written).
QString realPath(const QString &path)
{
    // Three cases: an existing path is resolved whole, a new file gets its resolved folder plus
    // its own name, and a path whose folder does not exist either is just made absolute and
    // tidied.
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + QLatin1Char('/') + info.fileName();
}

bool isInside(const QString &path, const QString &folder)
{
    // The closing slash stops "/data/set2" from counting as inside "/data/set". An empty folder
    // contains nothing; without that test its prefix would be "/" and match absolute paths in
    // general. Callers add a slash to the folder they test, so that a folder counts as inside
    // itself.
    return !folder.isEmpty() && (path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')));
}

/// The bags (folders holding a "bagit.txt") that the links of `dataset` lead into: an open
/// archive opened as a dataset is read through links to its folders, and any file added to a
/// bag breaks its checksums.
QStringList bagsLinkedFrom(const QString &dataset)
{
    QStringList bags;
    // An empty path would make QDir list the current folder instead.
    if (dataset.isEmpty())
        return bags;
    const QFileInfoList entries = QDir(dataset).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (!entry.isSymLink())
            continue;
        // Climbs from the folder holding the link's target and stops at the nearest bag. For a
        // target "/a/bag/data/x" it tests "/a/bag/data" and then "/a/bag". The root itself is not
        // tested.
        for (QDir up(QFileInfo(entry.canonicalFilePath()).absolutePath()); !up.isRoot(); up.cdUp()) {
            if (QFileInfo::exists(up.filePath(QStringLiteral("bagit.txt")))) {
                if (!bags.contains(up.path()))
                    bags << up.path();
                break;
            }
        }
    }
    return bags;
}

} // namespace

// Gives an empty text when the target is acceptable, else the message to show. The tests run from
// the dataset's files through linked archives to the map's layer files, and the first that applies
// decides the wording. Paths are resolved through links first, so that a target reached by another
// route is still recognised.
QString ExportTargetRefusal(const QString &file, const QString &datasetFolder, const gis::GisMap &map)
{
    const QFileInfo info(realPath(file));
    const QDir folder = info.absoluteDir();
    // Only the last suffix is cut: "roads.v2.gml" has the stem "roads.v2".
    const QString stem = info.completeBaseName();
    const auto refusal = [&file](const QString &changed, const QString &whose) {
        return QStringLiteral("The file \"%1\" was not written: it would write over or beside \"%2\", %3. Choose a "
                              "file in a folder outside the dataset.")
            .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(changed), whose);
    };
    // The dataset's files of the target's name (the target itself, its ".dbf", ".prj"...).
    QString dataset = datasetFolder;
    // Without a given folder, the folder of the map's project file stands for the dataset.
    if (dataset.isEmpty() && !map.projectPath().isEmpty())
        dataset = QFileInfo(map.projectPath()).absolutePath();
    if (!dataset.isEmpty())
        dataset = realPath(QDir::cleanPath(dataset));
    // Within the dataset this test refuses a name that is already in use under any suffix:
    // "roads.gml" is refused beside "roads.shp". An unused name goes on to the tests below.
    if (isInside(folder.path() + QLatin1Char('/'), dataset)) {
        if (const QStringList touched = filesNamed(folder, stem); !touched.isEmpty()) {
            // The target itself when the dataset has it, else the first of its name.
            QString named = touched.constFirst();
            for (const QString &f : touched) {
                if (QFileInfo(f).fileName().compare(info.fileName(), Qt::CaseInsensitive) == 0)
                    named = f;
            }
            return refusal(named, QStringLiteral("a file of the open dataset, which the program never changes"));
        }
    }
    // The open archive the dataset is read from: nothing may be added to it.
    for (const QString &bag : bagsLinkedFrom(dataset)) {
        // Here the file's name does not matter, since any added file would be one too many.
        if (isInside(folder.path() + QLatin1Char('/'), bag))
            return QStringLiteral("The file \"%1\" was not written: it would be added to \"%2\", the open archive the dataset is "
                                  "read from, whose checksums would then fail. Choose a file in a folder outside the archive.")
                .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(bag));
    }
    // A layer's files: written over, or joined by one that changes how it reads (a ".prj").
    for (const auto &layer : map.layers()) {
        if (layer->path().isEmpty())
            continue;
        const QFileInfo layerFile(realPath(layer->path()));
        // The folder must match exactly but the stem in any letter case, so a layer "roads.shp"
        // also bars "Roads.gml" beside it.
        if (layerFile.absolutePath() == folder.path() && layerFile.completeBaseName().compare(stem, Qt::CaseInsensitive) == 0)
            return refusal(layerFile.absoluteFilePath(), QStringLiteral("a file of the map layer \"%1\"").arg(layer->name()));
    }
    return {};
}

QString ExportWarningsMessage(const QString &layerName, const QStringList &unread)
{
    if (unread.isEmpty())
        return {};
    // The layer name is filled in before the unread texts are appended, so a "%1" inside a query
    // text is left alone.
    return QStringLiteral("Some of \"%1\" could not be read and is missing from the exported file:\n\n").arg(layerName) +
           unread.join(QLatin1Char('\n'));
}

QString BaseMappingGmlNotice(const QString &layerFile)
{
    const QString address = DatasetDownloadAddress();
    const QString notice = QStringLiteral(
        "We are sorry but the functionality that you are trying to use has a known issue that we were unable to resolve "
        "before releasing this version\n\rThat functionality is: \n\r GML export of the layer Archaeological base mapping"
        "\n\rYou should not encounter any issues with other GML exports\n\r\n\r");
    // With a download address the notice ends there; the fallback below names the publisher and,
    // when known, the layer's own file.
    if (!address.isEmpty())
        return notice + QStringLiteral("You should be able to download the file you require from: \n\r") + address;
    QString text = notice + QStringLiteral("You should be able to get the file you require from the publisher of the dataset.");
    if (!layerFile.isEmpty())
        text += QStringLiteral("\n\rThe layer's own file, which GIS programs read as it is, is: \n\r") + QDir::toNativeSeparators(layerFile);
    return text;
}

QString ExportFinishedText(const QString &layerName, const QString &file)
{
    return QStringLiteral("Exported \"%1\" to %2").arg(layerName, QDir::toNativeSeparators(file));
}

TExportFormat ExportFormatOf(const QString &fileName)
{
    // Tested before the vector writer is asked, so a "tif" name in any letter case is a raster
    // whatever that writer accepts.
    if (QFileInfo(fileName).suffix().compare(QLatin1String("tif"), Qt::CaseInsensitive) == 0)
        return TExportFormat::Raster;
    return gis::GisLayerWriter::canWrite(fileName) ? TExportFormat::Vector : TExportFormat::Unrecognized;
}

QString PrepareSelectionQuery(const QString &layerName, DatasetSession &session)
{
    // A side effect the caller should expect: both entity layers are switched to the landscape
    // field, even when no landscape is selected.
    if (layerName == kFeatures || layerName == kDetailedEntities)
        session.layerFields().SetCurrentField(layerName, kLandscape);
    if (layerName == kFeatures || layerName == kDetailedEntities || layerName == QLatin1String("allfinds.shp") ||
        layerName == QLatin1String("allsamples.shp"))
        return session.display().SelectionQuery();
    // An empty query means no restriction by landscape, and SelectionCopy then goes by the
    // sections' own queries.
    return {};
}

// Adds to `target` the shapes of `source` that its shown sections stand for, narrowed by
// `selection` when there is one. With a `field`, a section is matched by its legend as that
// field's value, otherwise by its own query. Queries that cannot be read are noted in `unread`,
// when given, and do not stop the copy.
void SelectionCopy(gis::GisLayerVector &target, const gis::GisLayerVector &source, const QString &selection,
                   const QString &field, concurrency::Job::Context *job, QStringList *unread)
{
    // A layer with just its default section has no classes to copy by, so the target is left
    // untouched.
    const gis::GisSectionList &sections = source.sections();
    if (sections.count() <= 1)
        return;
    // The progress ends however the copy ends.
    struct EndProgress {
        concurrency::Job::Context *job;
        ~EndProgress() { tellBusy(job, -1, -1); }
    } end{job};
    // The highest section index, not the count: five sections report positions 0 to 4 of 4.
    const int maximum = sections.count() - 1;
    tellBusy(job, 0, 0);
    tellBusy(job, 0, maximum);
    int counter = 0;

    // The fields are set up before any shape is added.
    target.copyFieldStructure(source);
    target.setExtent(source.extent());
    // A coordinate system already set on the target, by code or by text, is kept.
    if (target.epsg() == 0 && target.wkt().isEmpty()) {
        target.setEpsg(source.epsg());
        target.setWkt(source.wkt());
    }
    const bool entityLayer = source.name() == kFeatures || source.name() == kDetailedEntities;
    bool stoppedEarly = false;
    for (int k = 0; k < sections.count() && !stoppedEarly; ++k) {
        const gis::GisSection &section = sections[k];
        if (!isShown(section))
            continue;
        const QString sectionQuery = field.isEmpty() ? section.query : gis::queryEquals(field, section.legend);
        QString query;
        if (selection.isEmpty()) {
            query = sectionQuery;
            // Without a selection, a section that has no query of its own, such as a default one,
            // adds nothing.
            if (query.isEmpty())
                continue;
        } else if (entityLayer) {
            // The chosen landscapes' query alone selects every one of them, once.
            query = selection;
            // Going on to the next shown section would run the same query again and copy the same
            // shapes twice.
            stoppedEarly = true;
        } else {
            query = selection + QStringLiteral(" AND ") + sectionQuery;
        }
        // Copied in runs, with the count told and the cancel checked between them.
        const std::vector<std::uint32_t> found = source.findShapes(source.extent(), query);
        if (unread) {
            const gis::GisQuery &compiled = source.query(query);
            if (!compiled.isValid())
                unread->append(QStringLiteral("The query \"%1\" cannot be read (%2)").arg(query, compiled.error()));
        }
        // 2500 shapes go in runs of 1024, 1024 and 452, so a cancel waits for one run at most.
        for (std::size_t from = 0; from < found.size(); from += kReportEvery) {
            const std::size_t to = std::min(found.size(), from + kReportEvery);
            target.addShapeCopies(source, std::vector<std::uint32_t>(found.begin() + qsizetype(from), found.begin() + qsizetype(to)));
            counter += int(to - from);
            tellStatus(job, QStringLiteral("Exporting shapes: %1").arg(counter));
            checkCancelled(job);
        }
        // Repeated after the runs because a section without matches has none, yet still needs its
        // report and cancel check.
        tellStatus(job, QStringLiteral("Exporting shapes: %1").arg(counter));
        tellBusy(job, k, maximum);
        checkCancelled(job);
    }
    // The early stop leaves the position at the first shown section, so the bar is moved to its
    // end here.
    if (stoppedEarly)
        tellBusy(job, maximum, maximum);
}

// Gives the number of shapes in the written layer. The file is written even when nothing matched,
// so a result of 0 is the caller's sign of an empty export. A cancel during the copy throws before
// the writer is reached.
std::uint32_t WriteSelection(const gis::GisLayerVector &source, const QString &file, const QString &selection,
                             const QString &field, concurrency::Job::Context *job, QStringList *unread)
{
    // The "tmp" ending keeps the working layer's name and path apart from the target; the writer
    // below is given `file` itself.
    gis::GisLayerVector temporary(QString(), QFileInfo(file).fileName() + QStringLiteral("tmp"));
    temporary.setPath(file + QStringLiteral("tmp"));
    temporary.setUseConfig(false);
    SelectionCopy(temporary, source, selection, field, job, unread);
    writeLayer(temporary, file, job);
    return temporary.liveShapeCount();
}

void ExportWholeLayer(const gis::GisLayerVector &source, const QString &file, concurrency::Job::Context *job)
{
    // No section or selection filter is applied on this route, and there is no list of unread
    // queries.
    writeLayer(source, file, job);
}
