#pragma once

// The window of a dataset check: it runs the check as a job when it opens (progress, Cancel),
// lists the problems by kind as they are found, leads to a problem's record on a double-click
// (the map locates it, or the feature's record window opens) and saves the list as CSV or
// HTML. Esc or closing the window cancels a check under way; the window closes with the dataset.

#include "checks/DatasetCheck.h"
#include "common/Job.h"
#include "uikit/uBaseForm.h"

#include <functional>
#include <memory>

class DatasetSession;
class QLabel;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QTreeView;
class TADOModule;
class TCheckProblemModel;
struct CheckProblemQueue;

class TfrmCheckDataset : public TBaseForm {
    Q_OBJECT
public:
    /// Checks `session`'s open dataset and locates through `module` (both must outlive the
    /// window); the check starts with startCheck(). The window frees itself when closed.
    TfrmCheckDataset(DatasetSession &session, TADOModule &module, QWidget *owner = nullptr);
    ~TfrmCheckDataset() override;

    /// What runs the check on the job's thread: checks::runDatasetCheck unless replaced (tests
    /// hold a check at its start with it).
    using CheckRunner = std::function<qint64(const checks::CheckSource &, const checks::CheckHooks &)>;
    void setCheckRunner(CheckRunner runner) { m_runner = std::move(runner); }

    /// Starts the check (nothing while one runs, or with no dataset open).
    void startCheck();
    bool isChecking() const { return m_job.isRunning(); }
    /// The job that runs the check.
    concurrency::Job &job() { return m_job; }
    TCheckProblemModel &problems() { return *m_model; }

    /// Who picks the file to save to (a save dialog unless replaced, as tests do); empty: none.
    void setSaveFileChooser(std::function<QString()> chooser) { m_chooseFile = std::move(chooser); }

Q_SIGNALS:
    /// The check ended (done, failed or cancelled) and its problems are all listed.
    void checkEnded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void takeFound();
    void jobFinished(const concurrency::Job::Outcome &outcome);
    void problemActivated(const QModelIndex &index);
    void cmdSaveClick();
    void stop();
    void updateControls();
    void showMessage(const QString &text, bool isError);
    QString chooseSaveFile();

    DatasetSession &m_session;
    TADOModule &m_module;
    concurrency::Job m_job;
    std::shared_ptr<CheckProblemQueue> m_queue;
    TCheckProblemModel *m_model;
    CheckRunner m_runner = checks::runDatasetCheck;
    std::function<QString()> m_chooseFile;

    QLabel *lblStatus;
    QProgressBar *pbProgress;
    QTreeView *tvProblems;
    QLabel *lblLocated;
    QPushButton *cmdCheck;
    QPushButton *cmdCancel;
    QPushButton *cmdSave;
    QPushButton *cmdClose;
};
