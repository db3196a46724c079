#include "tools/uToolActions.h"

#include "tools/MeasureTool.h"
#include "tools/uDistance.h"
#include "tools/uLayerExport.h"
#include "tools/uQBImageExporter.h"
#include "tools/ufrmExportLayer.h"

#include "common/ErrorMessage.h"
#include "common/uPlatformFolders.h"
#include "engine/GisError.h"
#include "engine/GisLayerVector.h"
#include "enginewidgets/GisViewerWnd.h"
#include "projects/DatasetSession.h"
#include "projects/uProjectMessages.h"
#include "uikit/ActionSpec.h"
#include "uikit/OverrideCursor.h"
#include "uikit/uFileDialogs.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QSettings>
#include <QSignalBlocker>

#include <cstdio>

namespace {

/// Notices Esc pressed anywhere in the program while it lives (the export's way to stop).
class EscapeWatch : public QObject {
public:
    EscapeWatch() { qApp->installEventFilter(this); }
    ~EscapeWatch() override { qApp->removeEventFilter(this); }
    bool pressed() const { return m_pressed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            m_pressed = true;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_pressed = false;
};

const QString kGridNotice = QStringLiteral(
    "You have exported an ArcInfo Binary Grid file to geotiff format. To use the original grid format in other software, "
    "such as ArcInfo or ArcMap, browse to the Spatial Data folder in the location where you originally installed the data "
    "for this project. You will find the grid in a sub-folder named after the theme of the data");

} // namespace

TToolActions::TToolActions(DatasetSession &session, gis::GisViewerWnd &viewer, QObject *parent)
    : QObject(parent),
      aDistance(createAction({"aDistance", "aDistance", "Click to measure distances and areas on the map", "distance", nullptr, {}, true}, this)),
      aExportLayer(createAction({"aExportLayer", "Export Map Layer...", ""}, this)),
      m_session(session),
      m_viewer(viewer),
      m_measure(new MeasureTool(viewer))
{
    connect(aDistance, &QAction::toggled, this, &TToolActions::aDistanceExecute);
    connect(aExportLayer, &QAction::triggered, this, &TToolActions::aExportLayerExecute);
    connect(m_measure, &MeasureTool::pointAdded, this, [this](QPointF point) {
        if (m_distance)
            m_distance->AddPoint(point);
    });
    connect(&session, &DatasetSession::opened, this, &TToolActions::updateActions);
    connect(&session, &DatasetSession::closing, this, [this]() {
        if (m_distance)
            m_distance->close();
    });
    connect(&session, &DatasetSession::closed, this, &TToolActions::updateActions);
    updateActions();
}

TToolActions::~TToolActions()
{
    if (m_distance)
        delete m_distance.data();
}

void TToolActions::updateActions()
{
    const bool open = m_session.isOpen();
    if (!open)
        aDistance->setChecked(false);
    aDistance->setEnabled(open);
    aExportLayer->setEnabled(open);
}

void TToolActions::aDistanceExecute(bool down)
{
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
    host.actions = m_links.actions;
    host.captionToolbar = m_links.captionToolbar;
    host.toolbarHeight = m_links.toolbarHeight ? m_links.toolbarHeight() : 0;
    host.ended = [this]() {
        // The button comes up and the map goes back to selecting.
        const QSignalBlocker quiet(aDistance);
        aDistance->setChecked(false);
        if (m_viewer.tool() == m_measure)
            m_viewer.setTool(nullptr);
        m_viewer.setMode(gis::GisViewerWnd::Mode::Select);
    };
    m_distance = new TfrmDistance(m_session.map(), std::move(host), m_links.window);
    m_distance->show();
    m_viewer.setTool(m_measure);
}

QString TToolActions::chooseSaveFile(const QString &filter)
{
    if (m_chooseFile)
        return m_chooseFile(filter);
    QFileDialog dlgSave(m_links.window);
    dlgSave.setObjectName(QStringLiteral("dlgSave"));
    dlgSave.setAcceptMode(QFileDialog::AcceptSave);
    dlgSave.setOption(QFileDialog::DontConfirmOverwrite, false);
    const QStringList filters = SaveDialogFilters(filter);
    dlgSave.setNameFilters(filters);
    // The default extension follows the file type chosen.
    const auto typeChange = [&dlgSave, &filter, &filters](const QString &entry) {
        dlgSave.setDefaultSuffix(dlgSaveTypeChange(filter, int(filters.indexOf(entry)) + 1).toLower());
    };
    connect(&dlgSave, &QFileDialog::filterSelected, &dlgSave, typeChange);
    typeChange(filters.value(0));
    return filedialogs::exec(dlgSave, filter == kRasterFilter ? filedialogs::kImageExports : filedialogs::kLayerExports);
}

void TToolActions::showMessage(const QString &text, bool isError)
{
    if (m_links.showMessage)
        m_links.showMessage(text, isError);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

void TToolActions::aExportLayerExecute()
{
    gis::GisMap &map = m_session.map();
    QString layerName, filter, gridMark;
    bool selection = false;
    {
        TfrmExportLayer dialog(map, m_session.currentLayer(), m_links.window);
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
    const OverrideCursor wait;
    // Esc stops the export from here on.
    const EscapeWatch escape;
    QCoreApplication::processEvents();
    const TExportFormat format = ExportFormatOf(file);
    if (format == TExportFormat::Unrecognized) {
        showMessage(QStringLiteral("Unrecognized file extension"), false);
        return;
    }
    gis::GisLayer *layer = map.find(layerName);
    if (!layer)
        return;
    if (layer->isVector() != (format == TExportFormat::Vector)) {
        showMessage(layer->isVector() ? QStringLiteral("A map layer of shapes cannot be exported as a TIFF image: choose "
                                                       "a shapefile, MapInfo, DXF, GML, GeoPackage or GeoJSON file")
                                      : QStringLiteral("A raster map layer can only be exported as a TIFF image (.tif)"),
                    false);
        return;
    }

    if (const QString refusal = ExportTargetRefusal(file, m_session.root(), map); !refusal.isEmpty()) {
        showMessage(refusal, true);
        return;
    }

    TExportLinks links = m_links.exportLinks;
    links.processEvents = []() { QCoreApplication::processEvents(); };
    links.cancelled = [&escape]() { return escape.pressed(); };
    QStringList unread;
    links.warn = [&unread](const QString &message) { unread << message; };
    const QString query = selection ? PrepareSelectionQuery(layerName, links) : QString();
    try {
        if (format == TExportFormat::Vector) {
            const auto &vector = static_cast<const gis::GisLayerVector &>(*layer);
            if (selection) {
                ExportSelection(map, vector, file, query, links);
            } else if (layerName == QLatin1String("Archaeological base mapping") &&
                       QFileInfo(file).suffix().compare(QLatin1String("gml"), Qt::CaseInsensitive) == 0) {
                showMessage(BaseMappingGmlNotice(layer->path()), false);
                return;
            } else {
                ExportWholeLayer(vector, file, links);
            }
        } else {
            GridImageExport(layer->path(), file, links.busy, links.cancelled);
            if (gridMark == QLatin1String("Adf"))
                showMessage(kGridNotice, false);
        }
        if (links.setStatusText)
            links.setStatusText(ExportFinishedText(layerName, file));
        if (!unread.isEmpty())
            showMessage(ExportWarningsMessage(layerName, unread), false);
    } catch (const std::exception &error) {
        if (escape.pressed()) {
            showMessage(QStringLiteral("The export was cancelled: no file was written"), false);
            return;
        }
        showMessage(QStringLiteral("An error occurred: unable to export file ") + layer->path() + QStringLiteral("\n\r") +
                        errorMessage(error),
                    true);
    }
}
