#include "common/ThreadPools.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <mutex>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace concurrency {
namespace {

/// More threads than tasks that ever wait at one time: each layer being opened and each
/// recordset being read has at most two.
constexpr int kImmediateThreads = 256;

/// The pools' tasks are waited for when the application object goes, as Qt waits for its own
/// pool then: before the program's statics and Qt's own (image plugins, codecs) are destroyed
/// under a task still using them. Without an application object each pool waits for its
/// tasks when it is destroyed itself.
void waitForEveryPool();

/// Has the pools waited for when the application object goes (once, by the first pool made).
class OwnPool : public QThreadPool {
protected:
    OwnPool()
    {
        static std::once_flag registered;
        std::call_once(registered, []() { qAddPostRoutine(&waitForEveryPool); });
    }
};

class ImmediatePool : public OwnPool {
public:
    ImmediatePool() { setMaxThreadCount(kImmediateThreads); }
};

class DrawingPool : public OwnPool {
public:
    DrawingPool()
    {
        setMaxThreadCount(1);
        setExpiryTimeout(-1);
    }
};

class BackgroundPool : public OwnPool {}; // one thread per core by default

Q_GLOBAL_STATIC(ImmediatePool, theImmediatePool)
Q_GLOBAL_STATIC(DrawingPool, theDrawingPool)
Q_GLOBAL_STATIC(BackgroundPool, theBackgroundPool)

void waitForEveryPool()
{
    // A task of one pool may start tasks on the next (a draw splits its layers on the
    // immediate pool): the pools are waited for in that order.
    if (theDrawingPool.exists())
        theDrawingPool()->waitForDone();
    if (theBackgroundPool.exists())
        theBackgroundPool()->waitForDone();
    if (theImmediatePool.exists())
        theImmediatePool()->waitForDone();
}

} // namespace

QThreadPool *immediatePool()
{
    return theImmediatePool();
}

QThreadPool *backgroundPool()
{
    return theBackgroundPool();
}

QThreadPool *globalPool()
{
    return QThreadPool::globalInstance();
}

QThreadPool *drawingPool()
{
    return theDrawingPool();
}

#ifdef Q_OS_LINUX
namespace {
// On Linux a thread's nice value is its own (the process's is that of its first thread).
constexpr int kBackgroundNice = 4;
id_t threadId() { return id_t(::syscall(SYS_gettid)); }
} // namespace

BackgroundPriority::BackgroundPriority()
{
    errno = 0;
    m_before = ::getpriority(PRIO_PROCESS, threadId());
    if (errno == 0 && m_before < kBackgroundNice)
        m_changed = ::setpriority(PRIO_PROCESS, threadId(), kBackgroundNice) == 0;
}

BackgroundPriority::~BackgroundPriority()
{
    // Raising it back needs no privilege only up to the process's own limit; where that
    // fails the thread stays lowered, which costs speed, nothing else.
    if (m_changed)
        ::setpriority(PRIO_PROCESS, threadId(), m_before);
}
#else
BackgroundPriority::BackgroundPriority() = default;
BackgroundPriority::~BackgroundPriority() = default;
#endif

} // namespace concurrency
