#pragma once

// File > "Export Dataset as Open Archive...": asks for a new (or empty) folder, then writes the
// open dataset's archive there (see DatasetArchive.h) as a job beside the window, with a
// progress window whose Cancel stops it. While it runs the dataset cannot be closed or
// changed (the session's modal state).

#include "common/Job.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>

#include <QStringList>

#include <functional>
#include <memory>

class DatasetSession;
class QAction;

class QWidget;

class TArchiveActions : public QObject {
    Q_OBJECT
public:
    /// The command for `session`'s dataset (which must outlive this object); `window` owns the
    /// dialogs (may be null).
    TArchiveActions(DatasetSession &session, QWidget *window, QObject *parent = nullptr);
    ~TArchiveActions() override;

    QAction *aExportArchive;

    /// Replaces the folder dialog (for tests and scripts): returns the folder to write, or empty
    /// for Cancel.
    void setFolderChooser(std::function<QString()> chooser) { m_chooseFolder = std::move(chooser); }
    /// Replaces the message box (for tests): the text and whether it is an error.
    void setMessenger(std::function<void(const QString &text, bool isError)> tell) { m_tell = std::move(tell); }

    /// The command: the folder, then the job.
    void aExportArchiveExecute();
    /// The archive under way.
    concurrency::Job &job() { return m_job; }
    /// Cancels the archive under way and waits for it, without a message (the window closes).
    void stop();
    /// The progress window while the archive is written, else null.
    QProgressDialog *progressWindow() const { return m_progress; }

private:
    /// The command works while a dataset is open and may be changed; the only writer of its state.
    void updateActions();
    void finished(const concurrency::Job::Outcome &outcome);
    void tell(const QString &text, bool isError);

    DatasetSession &m_session;
    QPointer<QWidget> m_window;
    concurrency::Job m_job;
    QPointer<QProgressDialog> m_progress;
    QString m_target;
    bool m_quiet = false; ///< the run's end is told to no one
    std::shared_ptr<QStringList> m_left; ///< what the run left out, told at its end
    std::function<QString()> m_chooseFolder;
    std::function<void(const QString &, bool)> m_tell;
};
