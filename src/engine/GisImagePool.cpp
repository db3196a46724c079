/*
 * Keeps a process-wide list of used images under a mutex, so that take() can hand out one of
 * exactly the requested size and give() can put it back at the front.
 */
#include "engine/GisImagePool.h"

#include <mutex>
#include <vector>

namespace gis {
namespace {

constexpr qsizetype kMaxBytesKept = 96 * 1024 * 1024;

struct Pool {
    std::mutex lock;
    std::vector<QImage> images;
};

Pool &pool()
{
    static Pool instance;
    return instance;
}

} // namespace

QImage GisImagePool::take(QSize size, QColor fill)
{
    QImage image;
    {
        Pool &p = pool();
        const std::lock_guard guard(p.lock);
        for (auto it = p.images.begin(); it != p.images.end(); ++it) {
            if (it->size() == size) {
                image = std::move(*it);
                p.images.erase(it);
                break;
            }
        }
    }
    if (image.isNull())
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // Clearing runs after the lock is released, so a large image does not hold up other threads.
    image.fill(fill);
    return image;
}

void GisImagePool::give(QImage image)
{
    // An image still shared with another holder would be copied when drawn into.
    if (image.isNull() || !image.isDetached() || image.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    Pool &p = pool();
    const std::lock_guard guard(p.lock);
    p.images.insert(p.images.begin(), std::move(image));
    qsizetype kept = 0;
    for (auto it = p.images.begin(); it != p.images.end(); ++it) {
        kept += it->sizeInBytes();
        // Drops this image and all older ones. At 48,000,000 bytes each (4000 by 3000 pixels), two
        // fit the bound and a third is dropped; one image above the bound is not kept.
        if (kept > kMaxBytesKept) {
            p.images.erase(it, p.images.end()); // the least recently given go first
            break;
        }
    }
}

} // namespace gis
