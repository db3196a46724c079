#pragma once

// The excavation records' commands: browsing all finds or all samples, and locating a number.

#include <QObject>
#include <QPointer>

class DatasetSession;
class QAction;
class QWidget;
class TADOModule;
class TfrmLocate;

class TRecordActions : public QObject {
    Q_OBJECT
public:
    /// Commands for `session`'s dataset (it must outlive this object).
    explicit TRecordActions(DatasetSession &session, QObject *parent = nullptr);

    QAction *aFinds;
    QAction *aSamples;
    QAction *aMapLocate;

    /// Every command works while a dataset is open.
    void updateActions();

    /// The database module the locate window searches through, and the window that owns the
    /// locate window (both must outlive this object). Until set, aMapLocate does nothing.
    void setDatabaseModule(TADOModule *module, QWidget *owner);
    /// Opens the locate window, unless one is open already.
    void aMapLocateExecute();
    /// The open locate window; null when none.
    TfrmLocate *locateWindow() const;

private:
    DatasetSession &m_session;
    TADOModule *m_module = nullptr;
    QWidget *m_owner = nullptr;
    QPointer<TfrmLocate> m_locate;
};
