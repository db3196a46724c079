#pragma once

// The one way long work is asked to stop: a token that whoever may cancel and the work that
// checks it share. Copies share one state, so cancel() on any copy is seen by all of them,
// from any thread. A job's work gets its token through Job::Context; work that runs on the
// pools without a job (the thumbnails, the map draw) holds one of its own.

#include <atomic>
#include <exception>
#include <memory>

namespace concurrency {

/// Thrown by CancelToken::throwIfCancelled() and Job::Context::throwIfCancelled().
class JobCancelled : public std::exception {
public:
    const char *what() const noexcept override { return "cancelled"; }
};

class CancelToken {
public:
    CancelToken() : m_cancelled(std::make_shared<std::atomic<bool>>(false)) {}

    /// Asks the work to stop at its next check.
    void cancel() const { m_cancelled->store(true); }
    bool isCancelled() const { return m_cancelled->load(std::memory_order_relaxed); }
    void throwIfCancelled() const
    {
        if (isCancelled())
            throw JobCancelled();
    }

private:
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

} // namespace concurrency
