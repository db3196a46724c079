/*
 * Runs the export of the open dataset as a background job and keeps one action, a progress window
 * and the final message in step with it. Triggering the action picks and checks a folder, copies
 * what the writer needs out of the session, then starts the job. Reports from the job feed the
 * progress window, and its end comes back to finished(), which undoes what the start set up and
 * tells the user the result. The session's modal state is told of the start and the end, so the
 * two calls must stay paired.
 */
#include "archive/uArchiveActions.h"

#include "archive/DatasetArchive.h"

#include "projects/DatasetSession.h"
#include "projects/ModalState.h"
#include "uikit/ActionSpec.h"
#include "uikit/OverrideCursor.h"
#include "uikit/uFileDialogs.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>

#include <utility>

namespace {

const QString kTitle = QStringLiteral("Export Dataset as Open Archive");

} // namespace

TArchiveActions::TArchiveActions(DatasetSession &session, QWidget *window, QObject *parent)
    : QObject(parent),
      aExportArchive(createAction({"aExportArchive", "Export Dataset as Open Archive...",
                                   "Write the whole dataset as an open, checksummed archive (CSV tables, GeoPackage, images)"},
                                  this)),
      m_session(session),
      m_window(window)
{
    connect(aExportArchive, &QAction::triggered, this, &TArchiveActions::aExportArchiveExecute);
    connect(&session, &DatasetSession::opened, this, &TArchiveActions::updateActions);
    connect(&session, &DatasetSession::closed, this, &TArchiveActions::updateActions);
    connect(&session.modalState(), &ModalState::changed, this, &TArchiveActions::updateActions);
    connect(&m_job, &concurrency::Job::finished, this, &TArchiveActions::finished);
    connect(&m_job, &concurrency::Job::progress, this, [this](const QString &text, qint64 done, qint64 total) {
        if (!m_progress)
            return;
        m_progress->setLabelText(text);
        // Without a positive total the bar keeps its last state. The value stops one short of the
        // maximum, so 40 of 40 shows as 39 and the bar is not full while the job still runs.
        if (total > 0) {
            m_progress->setMaximum(int(total));
            m_progress->setValue(int(std::min(done, total - 1)));
        }
    });
    updateActions();
}

TArchiveActions::~TArchiveActions()
{
    // A write under way is cancelled and waited for; it leaves no folder.
    stop();
}

void TArchiveActions::stop()
{
    if (!m_job.isRunning())
        return;
    // Set before the cancel, so that finished() finds it and shows no message box for a write
    // nobody is waiting for. The early return above keeps the flag from silencing a later run.
    m_quiet = true;
    m_job.cancel();
    m_job.wait();
}

void TArchiveActions::updateActions()
{
    // aExportArchiveExecute() tests the same three conditions again, so a call that bypasses the
    // disabled action does nothing.
    aExportArchive->setEnabled(m_session.isOpen() && m_session.modalState().allowsDatasetChanges() && !m_job.isRunning());
}

void TArchiveActions::tell(const QString &text, bool isError)
{
    // A handler in m_tell replaces the message boxes altogether.
    if (m_tell) {
        m_tell(text, isError);
        return;
    }
    const OverrideCursor arrow(Qt::ArrowCursor);
    if (isError)
        QMessageBox::critical(m_window, kTitle, text);
    else
        QMessageBox::information(m_window, kTitle, text);
}

void TArchiveActions::aExportArchiveExecute()
{
    if (!m_session.isOpen() || m_job.isRunning() || !m_session.modalState().allowsDatasetChanges())
        return;
    QString target;
    if (m_chooseFolder) {
        target = m_chooseFolder();
    } else {
        QFileDialog dialog(m_window, kTitle);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // AnyFile accepts a name that does not exist yet, which a new folder needs.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setLabelText(QFileDialog::FileName, QStringLiteral("New folder:"));
        dialog.selectFile(m_session.name() + QStringLiteral("-archive"));
        target = filedialogs::exec(dialog, filedialogs::kDatasetFolders);
    }
    if (target.isEmpty())
        return;
    const QString refusal = archive::archiveTargetRefusal(target, m_session.root());
    if (!refusal.isEmpty()) {
        tell(refusal, true);
        return;
    }
    archive::ArchiveSource source;
    source.root = m_session.root();
    source.name = m_session.name();
    source.description = m_session.description();
    source.projectFile = m_session.map().projectPath();
    source.databaseCopy = m_session.database().copyPath();
    m_target = target;

    m_progress = new QProgressDialog(QStringLiteral("Preparing the archive"), QStringLiteral("Cancel"), 0, 0, m_window);
    m_progress->setAttribute(Qt::WA_DeleteOnClose);
    m_progress->setWindowTitle(kTitle);
    m_progress->setWindowModality(Qt::WindowModal);
    // Reaching the maximum must neither hide nor reset the window; finished() closes it.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setMinimumDuration(0);
    m_progress->setMinimumWidth(420);
    // Cancel (the button, Esc, closing the window) asks the job to stop; its end closes the window.
    connect(m_progress, &QProgressDialog::canceled, &m_job, &concurrency::Job::cancel);
    m_progress->show();

    m_session.modalState().jobStarted();
    // Each run gets a fresh list, so warnings of an earlier export do not reappear. The job's
    // lambda shares ownership, as it runs on after this method returns.
    m_left = std::make_shared<QStringList>();
    m_job.start([source, target, left = m_left](concurrency::Job::Context &context) {
        archive::ArchiveProgress report;
        report.progress = [&context](const QString &text, qint64 done, qint64 total) { context.progress(text, done, total); };
        report.cancelled = [&context]() { return context.cancelled(); };
        report.warn = [left](const QString &message) { *left << message; }; // read once the job has ended
        archive::writeDatasetArchive(source, target, report);
    });
    // Called after the start, so that isRunning() already disables the action.
    updateActions();
}

void TArchiveActions::finished(const concurrency::Job::Outcome &outcome)
{
    if (m_progress) {
        // Closing a QProgressDialog emits canceled, so the links are cut first to keep that from
        // reaching the job.
        m_progress->disconnect(this);
        m_progress->disconnect(&m_job);
        m_progress->close();
    }
    // Comes before any message, since a message box blocks here until it is answered.
    m_session.modalState().jobEnded();
    updateActions();
    // Reads and clears the flag in one step, so the next run reports again.
    if (std::exchange(m_quiet, false))
        return;
    // Warnings do not make the export a failure: two skipped layers give this sentence followed by
    // two lines.
    if (outcome.done())
        tell(QStringLiteral("The dataset %1 is written as an open archive to %2.")
                     .arg(m_session.name(), QDir::toNativeSeparators(m_target))
                 + (m_left->isEmpty() ? QString() : QStringLiteral("\n") + m_left->join(QLatin1Char('\n'))),
             false);
    else if (outcome.cancelled())
        tell(QStringLiteral("The archive was cancelled: no folder was written."), false);
    else
        tell(QStringLiteral("The archive could not be written; no folder was left.\n%1").arg(outcome.error), true);
}
