#pragma once

// Thumbnails made in the background, on every core (concurrency::backgroundPool()), and handed to the interface thread in
// the order of their files, each as soon as it and those before it are made. Stopping is
// immediate and safe: after cancel() (or the loader's destruction) no worker starts another
// file, a file being decoded finishes on its own (the work touches nothing but its file and
// state shared with the loader), and nothing more is delivered.

#include <QImage>
#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class TThumbnailLoader : public QObject {
    Q_OBJECT
public:
    /// Makes the thumbnail of one file (a null image when it cannot be read); called on
    /// worker threads, so it must not reach any window.
    using Maker = std::function<QImage(const QString &path)>;

    explicit TThumbnailLoader(QObject *parent = nullptr);
    /// Cancels a running load.
    ~TThumbnailLoader() override;

    /// Starts making the thumbnails of `paths` (cancelling a load still running).
    void start(const QStringList &paths, Maker maker);
    /// Starts no further file and delivers nothing more.
    void cancel();
    bool isRunning() const { return m_job != nullptr; }

Q_SIGNALS:
    /// The thumbnail of file `index`, in the order of the files; null when unreadable.
    void thumbnailReady(int index, const QImage &thumbnail);
    /// Every file has been delivered (not after cancel()).
    void finished();

private:
    struct Job;
    void take(const std::shared_ptr<Job> &job, int index, const QImage &thumbnail);

    std::shared_ptr<Job> m_job;
    std::map<int, QImage> m_waiting; ///< made, but an earlier file is not yet delivered
    int m_next = 0;
    int m_count = 0;
};
