/*
 * Both functions run a local QEventLoop on the calling thread and end it from a timer, so that
 * thread's events are still delivered during the wait.
 */
#include "common/EventWait.h"

#include <QEventLoop>
#include <QTimer>

namespace concurrency {

namespace {
constexpr int kCheckMs = 20;
}

bool waitUntil(const std::function<bool()> &done, int milliseconds)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(kCheckMs);
    QObject::connect(&check, &QTimer::timeout, &loop, [&loop, &done]() {
        if (done())
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start();
    deadline.start(milliseconds);
    loop.exec();
    // Asked again because the deadline also ends the loop: a condition met since the last check
    // still counts.
    return done();
}

void runQueuedEvents()
{
    // A zero timer fires once the events posted before it have been delivered.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace concurrency
