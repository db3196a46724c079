/*
 * Runs a check of the open dataset on a background job and lists the problems it finds in a tree,
 * from which the user can go to a record on the map or save the list as a report. The job works on
 * a copied description of the dataset and puts its findings into a queue guarded by a mutex; its
 * progress signal prompts the window to move them into the model. When the job ends, the rest of
 * the queue is taken and the result summed up. Closing the dataset, closing the window and
 * destroying it all stop the job first.
 */
#include "records/ufrmCheckDataset.h"

#include "checks/CheckReport.h"
#include "checks/DatasetCheck.h"
#include "projects/DatasetSession.h"
#include "projects/uADOModule.h"
#include "records/uCheckProblemModel.h"
#include "uikit/CloseKeys.h"
#include "uikit/uFileDialogs.h"
#include "uikit/uHelpContext.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

/// Problems found by the job and not yet taken into the list (filled on the job's thread).
struct CheckProblemQueue {
    // Held for each access to `problems`, from the job's found hook as well as from startCheck()
    // and takeFound().
    QMutex mutex;
    checks::CheckProblems problems;
};

namespace {

// The limit is inclusive: 100 problems are shown expanded, 101 stay folded under their kinds.
constexpr qint64 kShownWhole = 100; ///< problems up to which the list opens every kind

/// What the check reads of the open dataset, taken on the interface thread: the job then runs
/// on its own copies (a connection of its own to the database's copy, the files read afresh).
checks::CheckSource sourceOf(DatasetSession &session)
{
    checks::CheckSource source;
    source.root = session.root();
    source.name = session.name();
    source.projectFile = session.projectFile();
    source.databaseCopy = session.database().copyPath();
    source.databaseFile = session.database().databasePath();
    // Records are copied by value, so the job never follows a pointer into the category tree,
    // which belongs to the interface thread. Nodes without a record add nothing.
    std::vector<TMyRec> records;
    TLegendTree::Walk(session.categoryTree().Root(), [&records](const TLegendNode &node) {
        if (node.Record)
            records.push_back(*node.Record);
        return true;
    });
    source.treeRecords = std::move(records);
    return source;
}

} // namespace

// Builds the window and its connections but starts no check; that takes a call of startCheck().
// The queue is held by a shared pointer because the job's function keeps a reference of its own to
// it.
TfrmCheckDataset::TfrmCheckDataset(DatasetSession &session, TADOModule &module, QWidget *owner)
    : TBaseForm(owner), m_session(session), m_module(module), m_queue(std::make_shared<CheckProblemQueue>()),
      m_model(new TCheckProblemModel(this))
{
    setObjectName(QStringLiteral("frmCheckDataset"));
    setWindowFlag(Qt::Window);
    // The window deletes itself once closed, so it has to be created with new, and a plain pointer
    // to it dangles after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Check Dataset"));
    help::setHelpContext(this, help::CheckDataset);
    resize(720, 480);

    lblStatus = new QLabel;
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    pbProgress = new QProgressBar;
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    tvProblems = new QTreeView;
    tvProblems->setObjectName(QStringLiteral("tvProblems"));
    tvProblems->setModel(m_model);
    tvProblems->setUniformRowHeights(true);
    // A double-click is taken by problemActivated(), so it must not fold or unfold the row as
    // well.
    tvProblems->setExpandsOnDoubleClick(false);
    tvProblems->header()->resizeSection(0, 300);
    lblLocated = new QLabel;
    lblLocated->setObjectName(QStringLiteral("lblLocated"));
    cmdCheck = new QPushButton(QStringLiteral("Check &Again"));
    cmdCheck->setObjectName(QStringLiteral("cmdCheck"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdSave = new QPushButton(QStringLiteral("&Save..."));
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdClose = new QPushButton(QStringLiteral("Close"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto *top = new QHBoxLayout;
    top->addWidget(lblStatus, 1);
    top->addWidget(pbProgress);
    top->addWidget(cmdCancel);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblLocated, 1);
    buttons->addWidget(cmdCheck);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tvProblems, 1);
    layout->addLayout(buttons);

    closekeys::addCloseKeys(this, true);
    connect(cmdCheck, &QPushButton::clicked, this, &TfrmCheckDataset::startCheck);
    connect(cmdCancel, &QPushButton::clicked, this, [this]() { m_job.cancel(); });
    connect(cmdSave, &QPushButton::clicked, this, &TfrmCheckDataset::cmdSaveClick);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // A double-click (or Enter) on a problem leads to its record.
    connect(tvProblems, &QTreeView::activated, this, &TfrmCheckDataset::problemActivated);
    // The signal serves two purposes: it moves the bar, and it tells the window that the queue may
    // hold new problems.
    connect(&m_job, &concurrency::Job::progress, this, [this](const QString &text, qint64 done, qint64 total) {
        takeFound();
        lblStatus->setText(text);
        pbProgress->setRange(0, int(total));
        pbProgress->setValue(int(done));
    });
    connect(&m_job, &concurrency::Job::finished, this, &TfrmCheckDataset::jobFinished);
    connect(&m_job, &concurrency::Job::runningChanged, this, &TfrmCheckDataset::updateControls);
    // The list belongs to the dataset it was made of: it closes with it.
    connect(&m_session, &DatasetSession::closing, this, [this]() {
        // The job has to end before the session goes on closing, because it reads the dataset's
        // files and the database copy.
        stop();
        close();
    });
    updateControls();
}

// Covers destruction without a close event, as when the owner deletes its children.
TfrmCheckDataset::~TfrmCheckDataset()
{
    stop();
}

void TfrmCheckDataset::startCheck()
{
    if (m_job.isRunning() || !m_session.isOpen())
        return;
    m_model->clear();
    {
        // Problems left from an earlier run would otherwise appear in the new list with the first
        // takeFound().
        QMutexLocker lock(&m_queue->mutex);
        m_queue->problems.clear();
    }
    lblLocated->clear();
    lblStatus->setText(QStringLiteral("Checking %1...").arg(m_session.name()));
    // An empty range, 0 to 0, makes QProgressBar show a busy bar until the first step reports its
    // total.
    pbProgress->setRange(0, 0);
    const checks::CheckSource source = sourceOf(m_session);
    const std::shared_ptr<CheckProblemQueue> queue = m_queue;
    // Everything is captured by value, so the function touches no member of the window while it
    // runs on the job's thread.
    m_job.start([source, queue, run = m_runner](concurrency::Job::Context &context) {
        QString step;
        qint64 done = 0;
        // Batches found before the first progress report are passed on with a total of -1;
        // setRange() raises a maximum below the minimum to the minimum, so the bar stays busy.
        qint64 steps = -1;
        // The hooks refer to the locals above and to `context`, so the runner must not keep or
        // call them after it returns.
        checks::CheckHooks hooks;
        hooks.found = [&](checks::CheckProblems &&batch) {
            {
                // The lock ends before the progress call below, so signalling never happens with
                // the queue locked.
                QMutexLocker lock(&queue->mutex);
                std::move(batch.begin(), batch.end(), std::back_inserter(queue->problems));
            }
            context.progress(step, done, steps); // the list takes them in
        };
        hooks.progress = [&](const QString &text, int n, int total) {
            step = text;
            done = n;
            steps = total;
            context.progress(text, n, total);
        };
        hooks.cancelled = [&context]() { return context.cancelled(); };
        run(source, hooks);
    });
}

// Swaps the queue out under the lock and fills the model after releasing it, so the job is not
// held up while the tree updates. An empty queue is normal, since plain progress reports lead here
// too.
void TfrmCheckDataset::takeFound()
{
    checks::CheckProblems found;
    {
        QMutexLocker lock(&m_queue->mutex);
        found.swap(m_queue->problems);
    }
    if (found.empty())
        return;
    // The first row is made current with the first batch alone; later batches leave the user's
    // selection where it is.
    const bool first = m_model->rowCount() == 0;
    m_model->append(found);
    if (first)
        tvProblems->setCurrentIndex(m_model->index(0, 0));
}

void TfrmCheckDataset::jobFinished(const concurrency::Job::Outcome &outcome)
{
    // Picks up batches still queued, so that the count below covers them.
    takeFound();
    const qint64 count = m_model->problemCount();
    if (outcome.done()) {
        // For example, 1 problem gives "1 problem of 1 kind found." and 7 problems in 2 kinds give
        // "7 problems of 2 kinds found."
        lblStatus->setText(count == 0 ? QStringLiteral("No problems found.")
                                      : QStringLiteral("%1 %2 of %3 %4 found.")
                                            .arg(count)
                                            .arg(count == 1 ? QStringLiteral("problem") : QStringLiteral("problems"))
                                            .arg(m_model->kindCount())
                                            .arg(m_model->kindCount() == 1 ? QStringLiteral("kind") : QStringLiteral("kinds")));
    } else if (outcome.cancelled()) {
        lblStatus->setText(QStringLiteral("Check cancelled; %1 problems found before it stopped.").arg(count));
    } else {
        lblStatus->setText(QStringLiteral("The check stopped."));
        showMessage(outcome.error, true);
    }
    // Leaves the busy state: the bar ends full after a completed check and empty after a cancelled
    // or failed one.
    pbProgress->setRange(0, 1);
    pbProgress->setValue(outcome.done() ? 1 : 0);
    // A short list is shown whole; a long one by kind, for the user to open.
    if (count <= kShownWhole)
        tvProblems->expandAll();
    Q_EMIT checkEnded();
}

void TfrmCheckDataset::problemActivated(const QModelIndex &index)
{
    const checks::CheckProblem *problem = m_model->problemAt(index);
    // Rows for which the model gives no problem are ignored, and so is a click once the dataset is
    // closed.
    if (!problem || !m_session.isOpen())
        return;
    const int n = int(problem->targetNumber);
    bool shown = true;
    switch (problem->target) {
    case checks::Target::None:
        lblLocated->setText(QStringLiteral("%1 cannot be shown on the map.").arg(problem->record));
        return;
    case checks::Target::FeatureRecord:
        // A feature record is chosen through the session's selection instead of the map module, so
        // there is no result to report and the label is just cleared.
        m_session.selection().choose(SelectionModel::Kind::Feature, problem->targetNumber);
        lblLocated->clear();
        return;
    case checks::Target::LocateFeature:
        shown = m_module.LocateFeature(n);
        break;
    case checks::Target::LocateIntervention:
        shown = m_module.LocateIntervention(n);
        break;
    case checks::Target::LocateGroup:
        shown = m_module.LocateSGDeposit(n);
        break;
    }
    lblLocated->setText(shown ? QString() : QStringLiteral("%1: nothing of it is on the map.").arg(problem->record));
}

// Returns the chosen file, or an empty string, which cmdSaveClick() takes as nothing to save. A
// function set in m_chooseFile replaces the dialog.
QString TfrmCheckDataset::chooseSaveFile()
{
    if (m_chooseFile)
        return m_chooseFile();
    QFileDialog dlgSave(this, QStringLiteral("Save the problems"));
    dlgSave.setObjectName(QStringLiteral("dlgSave"));
    dlgSave.setAcceptMode(QFileDialog::AcceptSave);
    dlgSave.setNameFilters({QStringLiteral("CSV file (*.csv)"), QStringLiteral("HTML page (*.html)")});
    dlgSave.setDefaultSuffix(QStringLiteral("csv"));
    // The default suffix follows the filter: with the HTML filter picked, a typed "report" becomes
    // "report.html" instead of "report.csv".
    connect(&dlgSave, &QFileDialog::filterSelected, &dlgSave, [&dlgSave](const QString &filter) {
        dlgSave.setDefaultSuffix(filter.contains(QLatin1String("html")) ? QStringLiteral("html") : QStringLiteral("csv"));
    });
    dlgSave.selectFile(m_session.name() + QStringLiteral("-check.csv"));
    return filedialogs::exec(dlgSave, QString::fromLatin1(filedialogs::kCheckReports));
}

void TfrmCheckDataset::cmdSaveClick()
{
    if (m_job.isRunning())
        return;
    const QString file = chooseSaveFile();
    if (file.isEmpty())
        return;
    // The file's name decides the format, not the dialog's filter, so a name typed with another
    // extension is turned down here before anything is written.
    const checks::ReportFormat format = checks::reportFormatOfFile(file);
    if (format == checks::ReportFormat::Text) {
        showMessage(QStringLiteral("The problems are saved as CSV (.csv) or HTML (.html); %1 is neither.").arg(QFileInfo(file).fileName()), true);
        return;
    }
    // A non-empty text is the reason not to write to this target, judged against the dataset's
    // folder; it is shown as it is.
    const QString refusal = checks::reportTargetRefusal(file, m_session.root());
    if (!refusal.isEmpty()) {
        showMessage(refusal, true);
        return;
    }
    QString error;
    if (!checks::saveReport(file, m_model->problems(), format, m_session.name(), &error))
        showMessage(error, true);
    else
        lblLocated->setText(QStringLiteral("Saved to %1.").arg(QDir::toNativeSeparators(file)));
}

// Blocks the interface thread until the job has ended. Calling it again is harmless, which matters
// because closing the dataset reaches it directly, through closeEvent() and from the destructor.
void TfrmCheckDataset::stop()
{
    if (!m_job.isRunning())
        return;
    m_job.cancel();
    m_job.wait();
}

void TfrmCheckDataset::closeEvent(QCloseEvent *event)
{
    stop();
    TBaseForm::closeEvent(event);
}

// Runs once from the constructor and then whenever the job starts or ends. Saving stays possible
// after a cancelled check, with the problems found so far.
void TfrmCheckDataset::updateControls()
{
    const bool running = m_job.isRunning();
    cmdCancel->setEnabled(running);
    cmdCheck->setEnabled(!running && m_session.isOpen());
    cmdSave->setEnabled(!running);
}

void TfrmCheckDataset::showMessage(const QString &text, bool isError)
{
    m_session.tell(text, isError, this);
}
