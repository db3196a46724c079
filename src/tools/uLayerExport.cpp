#include "tools/uLayerExport.h"

#include "engine/GisError.h"
#include "engine/GisLayerVector.h"
#include "engine/GisLayerWriter.h"

#include <QFileInfo>

namespace {

const QString kFeatures = QStringLiteral("Features");
const QString kDetailedEntities = QStringLiteral("Detailed Entities");
const QString kLandscape = QStringLiteral("LANDSCAPE");

/// Shapes copied between two updates of the status text and pending messages.
constexpr std::size_t kReportEvery = 1024;

void checkCancelled(const TExportLinks &links)
{
    if (links.cancelled && links.cancelled())
        throw gis::GisError(QStringLiteral("The export was cancelled"));
}

/// A shown section: it has a legend text, a marker that is drawn, and it is visible.
bool isShown(const gis::GisSection &section)
{
    return !section.legend.isEmpty() && section.marker.size != 0 &&
           !(section.marker.size == 20 && section.marker.pattern == gis::GisPattern::Transparent) && section.visible;
}

/// Writes `layer` to `file` with the progress bar shown meanwhile.
void writeLayer(const gis::GisLayerVector &layer, const QString &file, const TExportLinks &links);

gis::GisWriteProgress writeProgress(const TExportLinks &links)
{
    gis::GisWriteProgress report;
    report.progress = [&links](std::uint32_t done, std::uint32_t total) {
        if (links.setStatusText)
            links.setStatusText(QStringLiteral("Writing shapes: %1 of %2").arg(done).arg(total));
        if (links.busy)
            links.busy(int(done), int(total));
        if (links.processEvents)
            links.processEvents();
    };
    report.cancelled = [&links]() { return links.cancelled && links.cancelled(); };
    return report;
}

void writeLayer(const gis::GisLayerVector &layer, const QString &file, const TExportLinks &links)
{
    // The progress bar goes and the status text comes back however the write ends.
    struct EndProgress {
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

} // namespace

TExportFormat ExportFormatOf(const QString &fileName)
{
    if (QFileInfo(fileName).suffix().compare(QLatin1String("tif"), Qt::CaseInsensitive) == 0)
        return TExportFormat::Raster;
    return gis::GisLayerWriter::canWrite(fileName) ? TExportFormat::Vector : TExportFormat::Unrecognized;
}

QString PrepareSelectionQuery(const QString &layerName, const TExportLinks &links)
{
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
    if (sections.count() <= 1)
        return;
    // The status text and the progress bar are put back however the copy ends.
    struct Restore {
        const TExportLinks &links;
        const QString &text;
        ~Restore()
        {
            if (links.busy)
                links.busy(-1, -1);
            if (links.setStatusText)
                links.setStatusText(text);
        }
    } restore{links, remembered};
    const int maximum = sections.count() - 1;
    if (links.busy) {
        links.busy(0, 0);
        links.busy(0, maximum);
    }
    int counter = 0;

    target.copyFieldStructure(source);
    target.setExtent(source.extent());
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
        const QString sectionQuery = field.isEmpty() ? section.query : field + QStringLiteral(" = '") + section.legend + QLatin1Char('\'');
        QString query;
        if (selection.isEmpty()) {
            query = sectionQuery;
            if (query.isEmpty())
                continue;
        } else if (entityLayer) {
            // The chosen landscapes' query alone selects every one of them, once.
            query = selection;
            stoppedEarly = true;
        } else {
            query = selection + QStringLiteral(" AND ") + sectionQuery;
        }
        // Copied in runs, with the count shown and pending messages let through between them.
        const std::vector<std::uint32_t> found = source.findShapes(source.extent(), query);
        for (std::size_t from = 0; from < found.size(); from += kReportEvery) {
            const std::size_t to = std::min(found.size(), from + kReportEvery);
            target.addShapeCopies(source, std::vector<std::uint32_t>(found.begin() + qsizetype(from), found.begin() + qsizetype(to)));
            counter += int(to - from);
            if (links.setStatusText)
                links.setStatusText(QStringLiteral("Exporting shapes: %1").arg(counter));
            if (links.processEvents)
                links.processEvents();
            checkCancelled(links);
        }
        if (links.setStatusText)
            links.setStatusText(QStringLiteral("Exporting shapes: %1").arg(counter));
        if (links.busy)
            links.busy(k, maximum);
        if (links.processEvents)
            links.processEvents();
        checkCancelled(links);
    }
    if (stoppedEarly && links.busy)
        links.busy(maximum, maximum);
}

std::uint32_t WriteSelection(const gis::GisLayerVector &source, const QString &file, const QString &selection,
                             const TExportLinks &links)
{
    gis::GisLayerVector temporary(QString(), QFileInfo(file).fileName() + QStringLiteral("tmp"));
    temporary.setPath(file + QStringLiteral("tmp"));
    temporary.setUseConfig(false);
    SelectionCopy(temporary, source, selection, links);
    writeLayer(temporary, file, links);
    return temporary.liveShapeCount();
}

void ExportWholeLayer(const gis::GisLayerVector &source, const QString &file, const TExportLinks &links)
{
    writeLayer(source, file, links);
}
