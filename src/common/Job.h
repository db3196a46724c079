#pragma once

// Long work that runs beside the window: started from the interface thread, run on the
// background pool, reporting progress and delivering its end (done, failed or cancelled) back
// on the interface thread. One job runs one piece of work at a time; cancel() asks the work to
// stop at its next check, and closing a window waits for the work with wait().
//
//     m_job.start([=](Job::Context &context) {
//         for (...) {
//             context.throwIfCancelled();
//             context.progress(tr("Writing %1 of %2").arg(done).arg(total), done, total);
//         }
//     });
//     connect(&m_job, &Job::finished, this, [](const Job::Outcome &outcome) { ... });

#include "common/CancelToken.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace concurrency {

class Job : public QObject {
    Q_OBJECT
public:
    /// How a run ended.
    struct Outcome {
        enum class Kind { Done, Failed, Cancelled };
        Kind kind = Kind::Done;
        /// What went wrong (Failed), in the user's words; empty otherwise.
        QString error;
        bool done() const { return kind == Kind::Done; }
        bool failed() const { return kind == Kind::Failed; }
        bool cancelled() const { return kind == Kind::Cancelled; }
    };

    /// What the work asks and tells while it runs, from its own thread.
    class Context {
    public:
        /// True once cancel() was called.
        bool cancelled() const;
        /// Throws JobCancelled once cancel() was called (the run then ends as cancelled).
        void throwIfCancelled() const;
        /// The run's token, for work that hands the check on (cancel() sets it).
        CancelToken token() const;
        /// A report for the window: a status text and, where known, how far the work is
        /// (`total` < 0: not known). Reports are delivered in order on the interface thread.
        void progress(const QString &text, qint64 done = -1, qint64 total = -1);

    private:
        friend class Job;
        explicit Context(std::shared_ptr<struct JobState> state) : m_state(std::move(state)) {}
        std::shared_ptr<struct JobState> m_state;
    };

    using Work = std::function<void(Context &)>;

    explicit Job(QObject *parent = nullptr);
    /// Cancels a run under way and waits for it; its end is not delivered.
    ~Job() override;

    /// Starts `work` on the background pool. False (and nothing started) while a run is
    /// under way. An exception thrown by the work ends the run as failed with its message,
    /// or as cancelled when cancel() was called.
    bool start(Work work);
    /// True from start() until finished() has been delivered.
    bool isRunning() const { return m_running; }
    /// Asks the running work to stop.
    void cancel();
    /// Waits until the work has returned, then delivers its end at once (finished() is
    /// emitted before wait() returns). Does nothing when no run is under way.
    void wait();

Q_SIGNALS:
    /// isRunning() changed (emitted after start() and after finished()).
    void runningChanged(bool running);
    /// A report of the work (see Context::progress).
    void progress(const QString &text, qint64 done, qint64 total);
    /// The run ended. isRunning() is already false.
    void finished(const concurrency::Job::Outcome &outcome);

private:
    void deliver(std::uint64_t run);

    std::shared_ptr<struct JobState> m_state;
    std::uint64_t m_run = 0;
    bool m_running = false;
};

} // namespace concurrency
