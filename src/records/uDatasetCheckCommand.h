#pragma once

// The command that checks the open dataset: Help > "Check Dataset..." opens the check's
// window (one at a time; the command opens the one open again in front).

#include "checks/DatasetCheck.h"

#include <QObject>
#include <QPointer>

#include <functional>

class DatasetSession;
class QAction;
class QWidget;
class TADOModule;
class TfrmCheckDataset;

class TDatasetCheckCommand : public QObject {
    Q_OBJECT
public:
    /// Checks `session`'s dataset and locates through `module`, with windows owned by `owner`
    /// (all must outlive this object).
    TDatasetCheckCommand(DatasetSession &session, TADOModule &module, QWidget *owner, QObject *parent = nullptr);

    QAction *aCheckDataset;

    /// What the windows run the check with (see TfrmCheckDataset::setCheckRunner); empty: the
    /// check itself.
    void setCheckRunner(std::function<qint64(const checks::CheckSource &, const checks::CheckHooks &)> runner)
    {
        m_runner = std::move(runner);
    }

    /// Opens the check's window and starts the check, or brings the open window to the front.
    void aCheckDatasetExecute();
    /// The open window; null when none.
    TfrmCheckDataset *window() const;

private:
    /// Works while a dataset is open and nothing holds the window.
    void updateActions();

    DatasetSession &m_session;
    TADOModule &m_module;
    QWidget *m_owner;
    QPointer<TfrmCheckDataset> m_window;
    std::function<qint64(const checks::CheckSource &, const checks::CheckHooks &)> m_runner;
};
