#include "common/ThreadPools.h"

#include <QThreadPool>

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

class ImmediatePool : public QThreadPool {
public:
    ImmediatePool() { setMaxThreadCount(kImmediateThreads); }
};

class DrawingPool : public QThreadPool {
public:
    DrawingPool()
    {
        setMaxThreadCount(1);
        setExpiryTimeout(-1);
    }
};

Q_GLOBAL_STATIC(ImmediatePool, theImmediatePool)
Q_GLOBAL_STATIC(DrawingPool, theDrawingPool)
Q_GLOBAL_STATIC(QThreadPool, theBackgroundPool) // one thread per core by default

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
