#pragma once

// The excavation records' commands: browsing all finds or all samples, locating a number, and
// showing the Explore panel.
// While a free-standing browser of finds or samples is open its command is disabled; it comes
// back once the browser has gone.

#include <QObject>
#include <QPointer>

class DatasetSession;
class QAction;
class QWidget;
class TADOModule;
class TfrmDBBase;
class TfrmLocate;

class TRecordActions : public QObject {
    Q_OBJECT
public:
    /// Commands for `session`'s dataset (it must outlive this object).
    explicit TRecordActions(DatasetSession &session, QObject *parent = nullptr);

    QAction *aFinds;
    QAction *aSamples;
    QAction *aMapLocate;
    QAction *aExplore;


    /// The database module the locate window searches through, and the window that owns the
    /// locate window (both must outlive this object). Until set, aMapLocate does nothing.
    void setDatabaseModule(TADOModule *module, QWidget *owner);
    /// The Explore panel aExplore shows (it must outlive this object or be destroyed with it).
    void setExplorePanel(QWidget *panel) { m_explore = panel; }
    /// Shows and raises the Explore panel.
    void aExploreExecute();
    /// Opens the locate window, unless one is open already.
    void aMapLocateExecute();
    /// The open locate window; null when none.
    TfrmLocate *locateWindow() const;
    /// Open a free-standing browser of all finds / all samples (one of each at a time: the
    /// command is disabled while its browser is open).
    void aFindsExecute();
    void aSamplesExecute();
    /// The open free-standing finds / samples browser; null when none.
    TfrmDBBase *findsBrowser() const;
    TfrmDBBase *samplesBrowser() const;

private:
    /// Every command works while a dataset is open.
    /// Runs on the signals of what the states depend on (the session, its modal state), and
    /// is the only writer of the states.
    void updateActions();
    /// Follows a browser just opened: its command is off while it lives.
    void watchBrowser(TfrmDBBase *browser);
    DatasetSession &m_session;
    TADOModule *m_module = nullptr;
    QWidget *m_owner = nullptr;
    QPointer<TfrmLocate> m_locate;
    QPointer<QWidget> m_explore;
    QPointer<TfrmDBBase> m_finds;
    QPointer<TfrmDBBase> m_samples;
};
