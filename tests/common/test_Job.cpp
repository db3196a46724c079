// Long work run as a job: its end arrives on the thread that started it, cancelling stops it,
// its errors come back as messages, and nothing of a job outlives it.
#include "common/ErrorMessage.h"
#include "common/Job.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using concurrency::Job;

namespace {

/// Runs `work` as a job and waits (through the event loop) for its end.
Job::Outcome runToEnd(Job &job, Job::Work work)
{
    Job::Outcome outcome;
    bool ended = false;
    const auto connection = QObject::connect(&job, &Job::finished, [&](const Job::Outcome &o) {
        outcome = o;
        ended = true;
    });
    EXPECT_TRUE(job.start(std::move(work)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
    QObject::disconnect(connection);
    return outcome;
}

} // namespace

TEST(Job, ItsEndIsDeliveredOnTheStartingThreadAsDoneFailedOrCancelled)
{
    struct Case {
        const char *name;
        Job::Work work;
        Job::Outcome::Kind kind;
        QString error;
    };
    const Case cases[] = {
        {"done", [](Job::Context &) {}, Job::Outcome::Kind::Done, {}},
        {"an error of the program's", [](Job::Context &) { throw ProgramError(QStringLiteral("The file \u201Cx\u201D is gone")); },
         Job::Outcome::Kind::Failed, QStringLiteral("The file \u201Cx\u201D is gone")},
        {"a library's error", [](Job::Context &) { throw std::runtime_error("disk full"); }, Job::Outcome::Kind::Failed,
         QStringLiteral("disk full")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Job job;
        QSignalSpy running(&job, &Job::runningChanged);
        Qt::HANDLE endedOn = nullptr;
        QObject::connect(&job, &Job::finished, [&] {
            endedOn = QThread::currentThreadId();
            EXPECT_FALSE(job.isRunning()) << "no longer running when its end is told";
        });
        const Job::Outcome outcome = runToEnd(job, c.work);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(endedOn, QThread::currentThreadId());
        ASSERT_EQ(running.size(), 2);
        EXPECT_EQ(running[0][0].toBool(), true);
        EXPECT_EQ(running[1][0].toBool(), false);
    }
}

TEST(Job, CancelStopsTheWorkAtItsNextCheckAndASecondStartWaitsForTheEnd)
{
    Job job;
    std::atomic<bool> started{false};
    QStringList reports;
    QObject::connect(&job, &Job::progress, [&](const QString &text, qint64 done, qint64 total) {
        reports << QStringLiteral("%1 %2/%3").arg(text).arg(done).arg(total);
    });
    Job::Outcome outcome;
    QObject::connect(&job, &Job::finished, [&](const Job::Outcome &o) { outcome = o; });
    ASSERT_TRUE(job.start([&](Job::Context &context) {
        context.progress(QStringLiteral("begun"), 0, 10);
        started = true;
        for (;;) {
            context.throwIfCancelled();
            std::this_thread::yield();
        }
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 10000));
    EXPECT_FALSE(job.start([](Job::Context &) {})) << "one run at a time";
    job.cancel();
    job.wait();
    EXPECT_FALSE(job.isRunning());
    EXPECT_TRUE(outcome.cancelled());
    QTest::qWait(10);
    // The report sent before the end may arrive before or not at all once the run has ended,
    // but never after it.
    EXPECT_LE(reports.size(), 1);
    const Job::Outcome again = runToEnd(job, [](Job::Context &) {});
    EXPECT_TRUE(again.done()) << "a new run after the end";
}

TEST(Job, AJobGoingAwayCancelsItsWorkAndWaitsForIt)
{
    std::atomic<bool> returned{false};
    std::atomic<bool> started{false};
    {
        Job job;
        job.start([&](Job::Context &context) {
            started = true;
            // Work handed on checks the run's token, which the job's cancel sets too.
            const concurrency::CancelToken token = context.token();
            while (!token.isCancelled())
                std::this_thread::yield();
            returned = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 10000));
    }
    EXPECT_TRUE(returned.load()) << "the work returned before the job was gone";
    QTest::qWait(10); // a posted end would arrive here, at a job that no longer is
}
