#pragma once

// The measuring and export commands, and the measuring tool the distance command puts on the
// map while it is down. Measuring holds the window (the session's modal state) until the
// measuring window ends; an export runs as a job beside the window, on a copy of its layer.

#include "tools/uDistance.h"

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

class TToolActions : public QObject {
    Q_OBJECT
public:
    /// Commands for `session`'s dataset on `viewer` (both must outlive this object). `window`
    /// owns the measuring and export windows (and this object); the measuring window is placed
    /// below `toolbar`. Messages, the export's status text and its progress go through the
    /// session.
    TToolActions(DatasetSession &session, gis::GisViewerWnd &viewer, QWidget *window = nullptr,
                 const QWidget *toolbar = nullptr);
    ~TToolActions() override;

    QAction *aDistance;
    QAction *aExportLayer;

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
    void exportFinished(const concurrency::Job::Outcome &outcome);

    DatasetSession &m_session;
    gis::GisViewerWnd &m_viewer;
    MeasureTool *m_measure;
    QPointer<TfrmDistance> m_distance;
    QPointer<QWidget> m_window;
    QPointer<const QWidget> m_toolbar;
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
