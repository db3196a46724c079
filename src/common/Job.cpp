#include "common/Job.h"

#include "common/ErrorMessage.h"
#include "common/ThreadPools.h"


#include <condition_variable>
#include <mutex>

namespace concurrency {

/// What a run shares between the work's thread and the job.
struct JobState {
    CancelToken token;
    std::mutex mutex;
    std::condition_variable returnedChanged;
    bool returned = false;
    Job::Outcome outcome;
    /// Where reports go and which run they belong to.
    Job *job = nullptr;
    std::uint64_t run = 0;
};

bool Job::Context::cancelled() const
{
    return m_state->token.isCancelled();
}

void Job::Context::throwIfCancelled() const
{
    m_state->token.throwIfCancelled();
}

CancelToken Job::Context::token() const
{
    return m_state->token;
}

void Job::Context::progress(const QString &text, qint64 done, qint64 total)
{
    // The job outlives the work's thread (its destructor waits for the work to return).
    Job *job = m_state->job;
    const std::uint64_t run = m_state->run;
    QMetaObject::invokeMethod(
        job,
        [job, run, text, done, total]() {
            if (job->m_running && job->m_run == run)
                Q_EMIT job->progress(text, done, total);
        },
        Qt::QueuedConnection);
}

Job::Job(QObject *parent) : QObject(parent) {}

Job::~Job()
{
    if (!m_state)
        return;
    m_state->token.cancel();
    std::unique_lock lock(m_state->mutex);
    m_state->returnedChanged.wait(lock, [this]() { return m_state->returned; });
}

bool Job::start(Work work)
{
    if (m_running)
        return false;
    auto state = std::make_shared<JobState>();
    state->job = this;
    state->run = ++m_run;
    m_state = state;
    m_running = true;
    // A job is started by the user, who waits to see it run: it goes to the pool whose tasks
    // start at once, never behind the background's queue.
    immediatePool()->start([state, work = std::move(work)]() {
        Context context(state);
        Outcome outcome;
        try {
            work(context);
        } catch (const JobCancelled &) {
            outcome.kind = Outcome::Kind::Cancelled;
        } catch (...) {
            if (state->token.isCancelled()) {
                outcome.kind = Outcome::Kind::Cancelled;
            } else {
                outcome.kind = Outcome::Kind::Failed;
                outcome.error = errorMessage(std::current_exception());
            }
        }
        // The end is posted before the job may go (its destructor waits for `returned`).
        Job *job = state->job;
        const std::uint64_t run = state->run;
        QMetaObject::invokeMethod(job, [job, run]() { job->deliver(run); }, Qt::QueuedConnection);
        {
            const std::lock_guard lock(state->mutex);
            state->outcome = outcome;
            state->returned = true;
        }
        state->returnedChanged.notify_all();
    });
    Q_EMIT runningChanged(true);
    return true;
}

void Job::cancel()
{
    if (m_running && m_state)
        m_state->token.cancel();
}

void Job::wait()
{
    if (!m_running)
        return;
    {
        std::unique_lock lock(m_state->mutex);
        m_state->returnedChanged.wait(lock, [this]() { return m_state->returned; });
    }
    deliver(m_run);
}

void Job::deliver(std::uint64_t run)
{
    if (!m_running || run != m_run)
        return; // delivered already by wait()
    Outcome outcome;
    {
        const std::lock_guard lock(m_state->mutex);
        outcome = m_state->outcome;
    }
    m_running = false;
    Q_EMIT runningChanged(false);
    Q_EMIT finished(outcome);
}

} // namespace concurrency
