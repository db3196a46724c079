/*
 * Exports a map layer to a file, either whole or cut down to the sections it shows.
 * WriteSelection() has SelectionCopy() fill a temporary layer and then writes that layer;
 * ExportWholeLayer() writes the source directly. Both report through the callbacks in
 * TExportLinks, each tested before use because it may be empty, and both put the status text and
 * progress bar back even when an exception ends the work. The remaining functions serve the caller
 * around an export: they check the target file, tell the format, prepare the selection query and
 * word the messages.
 */
#include "tools/uLayerExport.h"

#include "engine/GisError.h"
#include "engine/GisLayerVector.h"
#include "engine/GisLayerWriter.h"
#include "engine/GisMap.h"
#include "engine/GisQuery.h"
#include "engine/GisQueryText.h"
#include "common/uPlatformFolders.h"
#include "projects/uProjectMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString kFeatures = QStringLiteral("Features");
const QString kDetailedEntities = QStringLiteral("Detailed Entities");
const QString kLandscape = QStringLiteral("LANDSCAPE");

/// Shapes copied between two updates of the status text and pending messages.
constexpr std::size_t kReportEvery = 1024;

// Cancelling travels as an exception, so the destructors that restore the status text and progress
// bar run on the way out.
void checkCancelled(const TExportLinks &links)
{
    if (links.cancelled && links.cancelled())
        throw gis::GisError(QStringLiteral("The export was cancelled"));
}

/// A shown section: it has a legend text, a marker that is drawn, and it is visible.
bool isShown(const gis::GisSection &section)
{
    // Size 20 with a transparent pattern counts as not drawn, but neither alone does: a solid
    // marker of size 20 and a transparent one of size 10 both pass.
    return !section.legend.isEmpty() && section.marker.size != 0 &&
           !(section.marker.size == 20 && section.marker.pattern == gis::GisPattern::Transparent) && section.visible;
}

/// Writes `layer` to `file` with the progress bar shown meanwhile.
void writeLayer(const gis::GisLayerVector &layer, const QString &file, const TExportLinks &links);

gis::GisWriteProgress writeProgress(const TExportLinks &links)
{
    gis::GisWriteProgress report;
    // The callbacks hold `links` by reference, so the returned object may be used only while
    // `links` lives. writeLayer() uses it up within one call.
    report.progress = [&links](std::uint32_t done, std::uint32_t total) {
        if (links.setStatusText)
            links.setStatusText(QStringLiteral("Writing shapes: %1 of %2").arg(done).arg(total));
        if (links.busy)
            links.busy(int(done), int(total));
    };
    report.cancelled = [&links]() { return links.cancelled && links.cancelled(); };
    return report;
}

void writeLayer(const gis::GisLayerVector &layer, const QString &file, const TExportLinks &links)
{
    // The progress bar goes and the status text comes back however the write ends.
    struct EndProgress {
        // The status text is read when this object is made, before the first progress report
        // overwrites it.
        const TExportLinks &links;
        const QString text;
        ~EndProgress()
        {
            if (links.busy)
                links.busy(-1, -1);
            if (links.setStatusText)
                links.setStatusText(text);
        }
    } end{links, links.statusText ? links.statusText() : QString()};
    if (links.busy)
        links.busy(0, 0);
    gis::GisLayerWriter::write(layer, file, writeProgress(links));
}

/// The files in `folder` whose names begin with `stem` and a dot, in any letter case.
QStringList filesNamed(const QDir &folder, const QString &stem)
{
    QStringList found;
    // The dot keeps longer names out: for "roads" it finds "ROADS.dbf" and "roads.shp.xml" but not
    // "roads2.shp".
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
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    // A file not yet written has no canonical path of its own, so its folder is resolved and the
    // name put back. If the folder does not exist either, the cleaned absolute path has to do.
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + QLatin1Char('/') + info.fileName();
}

bool isInside(const QString &path, const QString &folder)
{
    // The closing slash stops a folder from matching a sibling whose name begins alike:
    // "/data/site2/a" is not inside "/data/site". An empty folder holds nothing.
    return !folder.isEmpty() && (path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')));
}

} // namespace

QString ExportTargetRefusal(const QString &file, const QString &datasetFolder, const gis::GisMap &map)
{
    // Links are resolved first, so a target that is a link to an existing file is judged by the
    // folder and name of that file.
    const QFileInfo info(realPath(file));
    const QDir folder = info.absoluteDir();
    // Everything up to the last dot: "roads.v2.shp" has the stem "roads.v2", and its companions
    // are looked for under that.
    const QString stem = info.completeBaseName();
    const auto refusal = [&file](const QString &changed, const QString &whose) {
        return QStringLiteral("The file \"%1\" was not written: it would write over or beside \"%2\", %3. Choose a "
                              "file in a folder outside the dataset.")
            .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(changed), whose);
    };
    // The dataset's files of the target's name (the target itself, its ".dbf", ".prj"...).
    QString dataset = datasetFolder;
    if (dataset.isEmpty() && !map.projectPath().isEmpty())
        dataset = QFileInfo(map.projectPath()).absolutePath();
    // Resolved the same way as the target, as the two are compared as plain text below.
    if (!dataset.isEmpty())
        dataset = realPath(QDir::cleanPath(dataset));
    // The added slash makes the dataset's top folder count as inside itself: "/data/" begins with
    // "/data/", while "/data" would not.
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
    // A layer's files: written over, or joined by one that changes how it reads (a ".prj").
    for (const auto &layer : map.layers()) {
        if (layer->path().isEmpty())
            continue;
        const QFileInfo layerFile(realPath(layer->path()));
        // Extensions are left out of the comparison, so a layer read from "Roads.shp" also bars
        // "roads.tif" in the same folder.
        if (layerFile.absolutePath() == folder.path() && layerFile.completeBaseName().compare(stem, Qt::CaseInsensitive) == 0)
            return refusal(layerFile.absoluteFilePath(), QStringLiteral("a file of the map layer \"%1\"").arg(layer->name()));
    }
    return {};
}

QString ExportWarningsMessage(const QString &layerName, const QStringList &unread)
{
    if (unread.isEmpty())
        return {};
    return QStringLiteral("Some of \"%1\" could not be read and is missing from the exported file:\n\n").arg(layerName) +
           unread.join(QLatin1Char('\n'));
}

QString BaseMappingGmlNotice(const QString &layerFile)
{
    const QSettings settings(platform::ProgramSettingsFile(), QSettings::IniFormat);
    const QString address = DatasetDownloadAddress(&settings);
    const QString notice = QStringLiteral(
        "We are sorry but the functionality that you are trying to use has a known issue that we were unable to resolve "
        "before releasing this version\n\rThat functionality is: \n\r GML export of the layer Archaeological base mapping"
        "\n\rYou should not encounter any issues with other GML exports\n\r\n\r");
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
    // Asked before the vector writer, so "tif" is a raster whatever that writer accepts. The
    // longer "tiff" is not matched here and is left to canWrite().
    if (QFileInfo(fileName).suffix().compare(QLatin1String("tif"), Qt::CaseInsensitive) == 0)
        return TExportFormat::Raster;
    return gis::GisLayerWriter::canWrite(fileName) ? TExportFormat::Vector : TExportFormat::Unrecognized;
}

QString PrepareSelectionQuery(const QString &layerName, const TExportLinks &links)
{
    // Has to come before the copy: SelectionCopy() asks currentField for this layer and builds its
    // section queries from the answer.
    if ((layerName == kFeatures || layerName == kDetailedEntities) && links.setCurrentField)
        links.setCurrentField(layerName, kLandscape);
    if (layerName == kFeatures || layerName == kDetailedEntities || layerName == QLatin1String("allfinds.shp") ||
        layerName == QLatin1String("allsamples.shp"))
        return links.selectionQuery ? links.selectionQuery() : QString();
    return {};
}

void SelectionCopy(gis::GisLayerVector &target, const gis::GisLayerVector &source, const QString &selection,
                   const TExportLinks &links)
{
    const QString remembered = links.statusText ? links.statusText() : QString();
    const gis::GisSectionList &sections = source.sections();
    // Leaves before the progress bar is touched, so there is nothing to put back.
    if (sections.count() <= 1)
        return;
    // The status text and the progress bar are put back however the copy ends.
    struct Restore {
        const TExportLinks &links;
        // A reference to `remembered`, which is declared earlier and therefore outlives this
        // object.
        const QString &text;
        ~Restore()
        {
            if (links.busy)
                links.busy(-1, -1);
            if (links.setStatusText)
                links.setStatusText(text);
        }
    } restore{links, remembered};
    // The index of the last section, since the loop reports its index k: five sections run from 0
    // to 4.
    const int maximum = sections.count() - 1;
    if (links.busy) {
        links.busy(0, 0);
        links.busy(0, maximum);
    }
    int counter = 0;

    target.copyFieldStructure(source);
    target.setExtent(source.extent());
    // A coordinate system the caller has already given the target is kept.
    if (target.epsg() == 0 && target.wkt().isEmpty()) {
        target.setEpsg(source.epsg());
        target.setWkt(source.wkt());
    }
    const QString field = links.currentField ? links.currentField(source.name()) : QString();
    const bool entityLayer = source.name() == kFeatures || source.name() == kDetailedEntities;
    bool stoppedEarly = false;
    for (int k = 0; k < sections.count() && !stoppedEarly; ++k) {
        const gis::GisSection &section = sections[k];
        if (!isShown(section))
            continue;
        // When the layer is classified by a field, the section's legend is the value looked for in
        // it; otherwise the section's own query is used.
        const QString sectionQuery = field.isEmpty() ? section.query : gis::queryEquals(field, section.legend);
        QString query;
        if (selection.isEmpty()) {
            query = sectionQuery;
            // With neither a selection nor a query there is nothing to choose shapes by, so the
            // section adds none.
            if (query.isEmpty())
                continue;
        } else if (entityLayer) {
            // The chosen landscapes' query alone selects every one of them, once.
            query = selection;
            // Ends the loop after this pass. With three shown sections the same query would
            // otherwise run three times and copy each shape three times. At least one shown
            // section is still needed to get here.
            stoppedEarly = true;
        } else {
            query = selection + QStringLiteral(" AND ") + sectionQuery;
        }
        // Copied in runs, with the count told and a cancel seen between them.
        const std::vector<std::uint32_t> found = source.findShapes(source.extent(), query);
        // An unreadable query is reported, not thrown, so the other sections are still exported.
        if (links.warn) {
            const gis::GisQuery &compiled = source.query(query);
            if (!compiled.isValid())
                links.warn(QStringLiteral("The query \"%1\" cannot be read (%2)").arg(query, compiled.error()));
        }
        for (std::size_t from = 0; from < found.size(); from += kReportEvery) {
            // The last run may be shorter: 2500 shapes go as 0 to 1024, 1024 to 2048 and 2048 to
            // 2500, the end not included.
            const std::size_t to = std::min(found.size(), from + kReportEvery);
            target.addShapeCopies(source, std::vector<std::uint32_t>(found.begin() + qsizetype(from), found.begin() + qsizetype(to)));
            counter += int(to - from);
            if (links.setStatusText)
                links.setStatusText(QStringLiteral("Exporting shapes: %1").arg(counter));
            checkCancelled(links);
        }
        // Told once more per section, because the loop above does not run at all for one without
        // matching shapes; the cancel check below is repeated for the same reason.
        if (links.setStatusText)
            links.setStatusText(QStringLiteral("Exporting shapes: %1").arg(counter));
        if (links.busy)
            links.busy(k, maximum);
        checkCancelled(links);
    }
    // The loop stopped at an early index, so the bar is moved to its end by hand.
    if (stoppedEarly && links.busy)
        links.busy(maximum, maximum);
}

std::uint32_t WriteSelection(const gis::GisLayerVector &source, const QString &file, const QString &selection,
                             const TExportLinks &links)
{
    // For "finds.shp" the layer is named "finds.shptmp". Its path gets the same ending, but the
    // writer is given `file` itself.
    gis::GisLayerVector temporary(QString(), QFileInfo(file).fileName() + QStringLiteral("tmp"));
    temporary.setPath(file + QStringLiteral("tmp"));
    temporary.setUseConfig(false);
    SelectionCopy(temporary, source, selection, links);
    // SelectionCopy() has put the original status text back by now, so that is the text
    // writeLayer() remembers and restores in its turn.
    writeLayer(temporary, file, links);
    return temporary.liveShapeCount();
}

void ExportWholeLayer(const gis::GisLayerVector &source, const QString &file, const TExportLinks &links)
{
    writeLayer(source, file, links);
}
