#pragma once

// The measuring and export commands, and the measuring tool the distance command puts on the
// map while it is down. Measuring holds the window (the session's modal state) until the
// measuring window ends; an export runs as a job beside the window, on a copy of its layer.

#include "tools/uDistance.h"
#include "tools/uLayerExport.h"

#include "common/Job.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class DatasetSession;
class MeasureTool;
class QAction;
class QWidget;


namespace gis {
class GisViewerWnd;
}

/// What the commands use of the main window. Every member may be empty (the commands then
/// work without it: no owner window, no status bar, messages on the error output).
struct TToolLinks {
    /// The owner of the measuring and export windows.
    QWidget *window = nullptr;
    /// The height of the main window's toolbar strip (where the measuring window is placed).
    std::function<int()> toolbarHeight;
    /// The chosen landscapes, the status text (panel 1) and the main map's busy handler, for the
    /// export. Its `cancelled` is not used (the export runs as a job and cancels through its
    /// token), nor its fields (the session's memory is).
    TExportLinks exportLinks;
    /// Shows a message (information or error) to the user.
    std::function<void(const QString &text, bool isError)> showMessage;
};

class TToolActions : public QObject {
    Q_OBJECT
public:
    /// Commands for `session`'s dataset on `viewer` (both must outlive this object).
    TToolActions(DatasetSession &session, gis::GisViewerWnd &viewer, QObject *parent = nullptr);
    ~TToolActions() override;

    QAction *aDistance;
    QAction *aExportLayer;

    void setLinks(TToolLinks links) { m_links = std::move(links); }

    /// Replaces the save dialog (for tests and scripts): given the filter text of the layer
    /// chosen, returns the file name to write, or empty for Cancel.
    void setSaveFileChooser(std::function<QString(const QString &filter)> chooser) { m_chooseFile = std::move(chooser); }

    /// The measuring tool (current on the map while aDistance is checked).
    MeasureTool &measureTool() { return *m_measure; }
    /// The measuring window while measuring, else null.
    TfrmDistance *distanceWindow() const { return m_distance; }


    /// The export command: the layer-choice dialog, the save dialog, then the file written by
    /// a job beside the window (Esc in the window cancels it).
    void aExportLayerExecute();
    /// The export under way (isRunning() tells whether one is).
    concurrency::Job &exportJob() { return m_exportJob; }
    /// Cancels the export under way and waits for it, without a message (the window closes).
    void stopExport();

private:
    /// Both commands work while a dataset is open and the window is not held: measuring holds
    /// both, an export running holds the export.
    /// Runs on the signals of what the states depend on (the session, its modal state), and
    /// is the only writer of the states.
    void updateActions();
    void aDistanceExecute(bool down);
    QString chooseSaveFile(const QString &filter);
    void showMessage(const QString &text, bool isError);
    void exportFinished(const concurrency::Job::Outcome &outcome);

    DatasetSession &m_session;
    gis::GisViewerWnd &m_viewer;
    MeasureTool *m_measure;
    QPointer<TfrmDistance> m_distance;
    TToolLinks m_links;
    std::function<QString(const QString &)> m_chooseFile;
    concurrency::Job m_exportJob;
    /// What the running export tells when it ends.
    struct RunningExport {
        QString layerName;
        QString layerPath;
        QString file;
        QString gridMark;
        QString statusBefore;
        std::shared_ptr<QStringList> unread = std::make_shared<QStringList>();
        bool quiet = false;
    } m_running;
};
