#include "common/ThreadPools.h"

#include <QThreadPool>

namespace concurrency {
namespace {

/// More threads than tasks that ever wait at one time: each layer being opened and each
/// recordset being read has at most two.
constexpr int kImmediateThreads = 256;

class ImmediatePool : public QThreadPool {
public:
    ImmediatePool() { setMaxThreadCount(kImmediateThreads); }
};

Q_GLOBAL_STATIC(ImmediatePool, theImmediatePool)

} // namespace

QThreadPool *immediatePool()
{
    return theImmediatePool();
}

} // namespace concurrency
