/*
 * Runs the measuring and layer export commands and keeps their enabled states in step with the
 * session. Measuring opens a window, puts the measuring tool on the map and marks the modal state
 * until the window reports its end. An export goes through dialogs and checks first, then a job
 * gets only what was captured for it; the job's signals bring its progress back, and its finish
 * undoes what the start set up, using what m_running kept.
 */
#include "tools/uToolActions.h"

#include "tools/MeasureTool.h"
#include "tools/uDistance.h"
#include "tools/uQBImageExporter.h"
#include "tools/ufrmExportLayer.h"

#include "common/ErrorMessage.h"
#include "engine/GisError.h"
#include "engine/GisLayerVector.h"
#include "enginewidgets/GisViewerWnd.h"
#include "projects/DatasetSession.h"
#include "projects/uLayerExport.h"
#include "uikit/ActionSpec.h"
#include "uikit/uFileDialogs.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSignalBlocker>

namespace {

const QString kGridNotice = QStringLiteral(
    "You have exported an ArcInfo Binary Grid file to geotiff format. To use the original grid format in other software, "
    "such as ArcInfo or ArcMap, browse to the Spatial Data folder in the location where you originally installed the data "
    "for this project. You will find the grid in a sub-folder named after the theme of the data");

} // namespace

TToolActions::TToolActions(DatasetSession &session, gis::GisViewerWnd &viewer, QWidget *window, const QWidget *toolbar)
    : QObject(window),
      aDistance(createAction({"aDistance", "aDistance", "Click to measure distances and areas on the map", "distance", nullptr, {}, true}, this)),
      aExportLayer(createAction({"aExportLayer", "Export Map Layer...", ""}, this)),
      m_session(session),
      m_viewer(viewer),
      m_measure(new MeasureTool(viewer)),
      m_window(window),
      m_toolbar(toolbar)
{
    connect(aDistance, &QAction::toggled, this, &TToolActions::aDistanceExecute);
    connect(aExportLayer, &QAction::triggered, this, &TToolActions::aExportLayerExecute);
    // Points that arrive while no measuring window exists are dropped.
    connect(m_measure, &MeasureTool::pointAdded, this, [this](QPointF point) {
        if (m_distance)
            m_distance->AddPoint(point);
    });
    connect(&session, &DatasetSession::opened, this, &TToolActions::updateActions);
    // The measuring window works on the session's map, so it is closed at the closing signal, not
    // at closed.
    connect(&session, &DatasetSession::closing, this, [this]() {
        if (m_distance)
            m_distance->close();
    });
    connect(&session, &DatasetSession::closed, this, &TToolActions::updateActions);
    connect(&session.modalState(), &ModalState::changed, this, &TToolActions::updateActions);
    connect(&m_exportJob, &concurrency::Job::finished, this, &TToolActions::exportFinished);
    connect(&m_viewer, &gis::GisViewerWnd::escapePressed, &m_exportJob, &concurrency::Job::cancel);
    // A report counts as a text or as numbers, not both: when it has a text, done and total are
    // ignored.
    connect(&m_exportJob, &concurrency::Job::progress, this, [this](const QString &text, qint64 done, qint64 total) {
        // The writer's status texts and its progress bar, as the map's busy reports.
        if (!text.isEmpty())
            m_session.setStatusText(text);
        else
            m_session.reportBusy(int(done), int(total));
    });
    updateActions();
}

TToolActions::~TToolActions()
{
    // The window's ended callback captures this object, so the window must not outlive it.
    if (m_distance)
        delete m_distance.data();
}

void TToolActions::updateActions()
{
    const bool open = m_session.isOpen();
    const ModalState &modal = m_session.modalState();
    // The two commands ask the modal state different questions, so one can be held while the other
    // stays usable.
    aDistance->setEnabled(open && modal.allowsCommands());
    aExportLayer->setEnabled(open && modal.allowsDatasetChanges());
}

void TToolActions::aDistanceExecute(bool down)
{
    // Unchecking closes the window and leaves the cleaning up to host.ended. Without a window only
    // the tool is taken off, and only when it is the measuring tool, so that another tool stays in
    // place.
    if (!down) {
        if (m_distance)
            m_distance->close();
        else if (m_viewer.tool() == m_measure)
            m_viewer.setTool(nullptr);
        return;
    }
    if (m_distance)
        return;
    TDistanceHost host;
    host.toolbarHeight = m_toolbar ? m_toolbar->height() : 0;
    host.ended = [this]() {
        // The button comes up, the map goes back to selecting and the commands come back as
        // they stand now.
        const QSignalBlocker quiet(aDistance);
        // With signals on, this would emit toggled and re-enter aDistanceExecute(false), which
        // closes the window again.
        aDistance->setChecked(false);
        m_measure->reset();
        m_viewer.setMode(gis::GisViewerWnd::Mode::Select);
        m_session.modalState().setMeasuring(false);
    };
    // m_distance is a QPointer: it turns null by itself when the window is destroyed, so the tests
    // of it stay valid.
    m_distance = new TfrmDistance(m_session.map(), std::move(host), m_window);
    m_session.modalState().setMeasuring(true);
    m_measure->reset();
    m_viewer.setTool(m_measure);
    m_distance->show();
}

QString TToolActions::chooseSaveFile(const QString &filter)
{
    // A chooser's answer is returned as it is: the default extension and the remembered folder
    // below do not apply to it.
    if (m_chooseFile)
        return m_chooseFile(filter);
    QFileDialog dlgSave(m_window);
    dlgSave.setObjectName(QStringLiteral("dlgSave"));
    dlgSave.setAcceptMode(QFileDialog::AcceptSave);
    dlgSave.setOption(QFileDialog::DontConfirmOverwrite, false);
    const QStringList filters = SaveDialogFilters(filter);
    dlgSave.setNameFilters(filters);
    // The default extension follows the file type chosen.
    const auto typeChange = [&dlgSave, &filter, &filters](const QString &entry) {
        // indexOf() counts from 0 and dlgSaveTypeChange() from 1: the second entry gives 1 + 1 =
        // 2. An entry not in the list gives -1 + 1 = 0, which names no entry, so the default
        // extension becomes empty.
        dlgSave.setDefaultSuffix(dlgSaveTypeChange(filter, int(filters.indexOf(entry)) + 1).toLower());
    };
    connect(&dlgSave, &QFileDialog::filterSelected, &dlgSave, typeChange);
    // filterSelected comes only when the choice changes, so the first entry's extension is set by
    // hand.
    typeChange(filters.value(0));
    return filedialogs::exec(dlgSave, filter == kRasterFilter ? filedialogs::kImageExports : filedialogs::kLayerExports);
}

// Every early return comes before the busy state is set, so a refusal or a Cancel leaves nothing
// to undo.
void TToolActions::aExportLayerExecute()
{
    // m_running has room for one export; a second would overwrite what the first needs when it
    // ends.
    if (m_exportJob.isRunning()) {
        m_session.tell(QStringLiteral("A layer is being exported: wait until it is written, or press Esc to cancel it"), false);
        return;
    }
    gis::GisMap &map = m_session.map();
    QString layerName, filter, gridMark;
    bool selection = false;
    {
        // The choices are copied out because the dialog is destroyed at the end of this block,
        // before the save dialog opens.
        TfrmExportLayer dialog(map, m_session.currentLayer(), m_window);
        if (dialog.exec() != QDialog::Accepted)
            return;
        layerName = dialog.LayerName();
        filter = dialog.Filter();
        gridMark = dialog.GridMark();
        selection = dialog.SelectionChosen();
    }
    const QString file = chooseSaveFile(filter);
    if (file.isEmpty())
        return;
    // The format follows the name of the file, not the file type picked in the dialog.
    const TExportFormat format = ExportFormatOf(file);
    if (format == TExportFormat::Unrecognized) {
        m_session.tell(QStringLiteral("Unrecognized file extension"), false);
        return;
    }
    // The layer is looked up again: the dialogs let the program run meanwhile.
    gis::GisLayer *layer = map.find(layerName);
    if (!layer)
        return;
    // Shapes to a .tif give true != false and a raster to a .shp gives false != true: both are
    // refused.
    if (layer->isVector() != (format == TExportFormat::Vector)) {
        m_session.tell(layer->isVector() ? QStringLiteral("A map layer of shapes cannot be exported as a TIFF image: choose "
                                                       "a shapefile, MapInfo, DXF, GML, GeoPackage or GeoJSON file")
                                      : QStringLiteral("A raster map layer can only be exported as a TIFF image (.tif)"),
                    false);
        return;
    }
    // Only the whole layer is refused as GML; a selection from it passes. The suffix matches in
    // any case, the layer name only as written here.
    if (format == TExportFormat::Vector && !selection && layerName == QLatin1String("Archaeological base mapping") &&
        QFileInfo(file).suffix().compare(QLatin1String("gml"), Qt::CaseInsensitive) == 0) {
        m_session.tell(BaseMappingGmlNotice(layer->path()), false);
        return;
    }

    if (const QString refusal = ExportTargetRefusal(file, m_session.root(), map); !refusal.isEmpty()) {
        m_session.tell(refusal, true);
        return;
    }

    // What the job works on is taken now, on this thread: a copy of the layer's shapes, or
    // the raster's file; the categories and the field the selection is made by.
    concurrency::Job::Work work;
    // What the layer could not read while it is written, told when the export ends.
    const auto unread = std::make_shared<QStringList>();
    if (format == TExportFormat::Vector) {
        // The selection is made by the field the session's memory holds for the layer.
        const QString query = selection ? PrepareSelectionQuery(layerName, m_session) : QString();
        const QString field = selection ? m_session.layerFields().CurrentField(layerName) : QString();
        // The cast holds because the check above lets the Vector format through only for a vector
        // layer. The job's shared pointer keeps the snapshot alive, whatever becomes of the layer
        // in the map.
        std::shared_ptr<const gis::GisLayerVector> copy = static_cast<const gis::GisLayerVector &>(*layer).snapshot();
        work = [copy, file, query, field, selection, unread](concurrency::Job::Context &context) {
            if (selection)
                WriteSelection(*copy, file, query, field, &context, unread.get());
            else
                ExportWholeLayer(*copy, file, &context);
        };
    } else {
        const QString source = layer->path();
        work = [source, file](concurrency::Job::Context &context) { GridImageExport(source, file, &context); };
    }
    // Filled before the job starts, since exportFinished() reads it. The status text is taken
    // before progress reports replace it, and the final false clears a quiet left by stopExport().
    m_running = {layerName, layer->path(), file, gridMark, m_session.statusText(), unread, false};
    // Esc in the window the map is in cancels the export while it runs.
    m_viewer.holdEscape(true);
    m_session.modalState().jobStarted();
    m_session.reportBusy(0, 0);
    m_exportJob.start(std::move(work));
}

void TToolActions::stopExport()
{
    if (!m_exportJob.isRunning())
        return;
    // Set before the cancel, so that exportFinished() finds it whenever the finish is delivered.
    m_running.quiet = true;
    m_exportJob.cancel();
    m_exportJob.wait();
}

void TToolActions::exportFinished(const concurrency::Job::Outcome &outcome)
{
    // These steps run for every outcome, a quiet one too, and pair with holdEscape(true),
    // reportBusy(0, 0) and jobStarted() at the start.
    m_viewer.holdEscape(false);
    m_session.reportBusy(-1, -1);
    m_session.setStatusText(outcome.done() ? ExportFinishedText(m_running.layerName, m_running.file) : m_running.statusBefore);
    m_session.modalState().jobEnded();
    if (m_running.quiet)
        return;
    if (outcome.cancelled()) {
        m_session.tell(QStringLiteral("The export was cancelled: no file was written"), false);
    } else if (outcome.failed()) {
        m_session.tell(QStringLiteral("An error occurred: unable to export file ") + m_running.layerPath + QStringLiteral("\n\r") +
                        outcome.error,
                    true);
    } else {
        if (m_running.gridMark == QLatin1String("Adf"))
            m_session.tell(kGridNotice, false);
        // Only WriteSelection() is given this list, so it stays empty after a whole layer or a
        // raster.
        if (!m_running.unread->isEmpty())
            m_session.tell(ExportWarningsMessage(m_running.layerName, *m_running.unread), false);
    }
}
