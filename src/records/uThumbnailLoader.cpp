#include "records/uThumbnailLoader.h"

#include "common/CancelToken.h"
#include "common/ThreadPools.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <mutex>

/// What the workers of one load share with the loader. The loader lets go of it when it
/// cancels; the workers hold it until they end.
struct TThumbnailLoader::Job {
    Job(QStringList files, Maker make, TThumbnailLoader *loader)
        : paths(std::move(files)), maker(std::move(make)), receiver(loader)
    {
    }
    /// Read by every worker at once: const, so that no worker ever detaches the list (a copy
    /// made by one thread while another reads it hands out a name of another list, or none).
    const QStringList paths;
    const Maker maker;
    std::atomic<int> next{0};         ///< the next file a worker takes
    const concurrency::CancelToken token; ///< cancel() of the loader
    std::mutex receiverLock;          ///< held while a result is posted, and while the loader lets go
    TThumbnailLoader *receiver = nullptr;

    /// Makes the thumbnail of the next file and queues the making of the one after, so that
    /// the loads of several windows take turns on the pool.
    static void work(const std::shared_ptr<Job> &self)
    {
        const int index = self->next.fetch_add(1);
        if (self->token.isCancelled() || index >= self->paths.size())
            return;
        QImage thumbnail;
        try {
            thumbnail = self->maker(self->paths[index]);
        } catch (...) {
            thumbnail = QImage(); // unreadable
        }
        {
            const std::lock_guard<std::mutex> locked(self->receiverLock);
            if (!self->receiver)
                return;
            // Queued to the interface thread; dropped there if the loader started another job.
            TThumbnailLoader *loader = self->receiver;
            QMetaObject::invokeMethod(loader, [self, index, thumbnail, loader]() { loader->take(self, index, thumbnail); },
                                      Qt::QueuedConnection);
        }
        if (!self->token.isCancelled() && self->next.load() < self->paths.size())
            (void)QtConcurrent::run(concurrency::backgroundPool(), [self]() { work(self); });
    }
};

TThumbnailLoader::TThumbnailLoader(QObject *parent) : QObject(parent) {}

TThumbnailLoader::~TThumbnailLoader()
{
    cancel();
}

void TThumbnailLoader::start(const QStringList &paths, Maker maker)
{
    cancel();
    m_waiting.clear();
    m_next = 0;
    m_count = int(paths.size());
    if (paths.isEmpty()) {
        Q_EMIT finished();
        return;
    }
    auto job = std::make_shared<Job>(paths, std::move(maker), this);
    m_job = job;
    const int workers = std::max(1, std::min(QThread::idealThreadCount(), int(paths.size())));
    for (int i = 0; i < workers; ++i)
        (void)QtConcurrent::run(concurrency::backgroundPool(), [job]() { Job::work(job); });
}

void TThumbnailLoader::cancel()
{
    if (!m_job)
        return;
    m_job->token.cancel();
    {
        // Once this returns no worker posts to this loader again; results already posted
        // are dropped by take() (or with the loader, when it is destroyed).
        const std::lock_guard<std::mutex> locked(m_job->receiverLock);
        m_job->receiver = nullptr;
    }
    m_job.reset();
    m_waiting.clear();
}

void TThumbnailLoader::take(const std::shared_ptr<Job> &job, int index, const QImage &thumbnail)
{
    if (job != m_job)
        return; // of a cancelled load
    m_waiting.emplace(index, thumbnail);
    for (auto it = m_waiting.find(m_next); it != m_waiting.end() && m_job == job; it = m_waiting.find(m_next)) {
        const QImage image = std::move(it->second);
        m_waiting.erase(it);
        Q_EMIT thumbnailReady(m_next++, image);
    }
    if (m_job == job && m_next == m_count) {
        m_job.reset();
        Q_EMIT finished();
    }
}
