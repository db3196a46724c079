#pragma once

// Images of a map's size kept between draws. A fresh image of a few megabytes costs tens of
// milliseconds in page faults before the first shape is drawn; one drawn into before is only
// cleared.

#include <QColor>
#include <QImage>
#include <QSize>

namespace gis {

class GisImagePool {
public:
    /// An image of `size` in the drawing format, filled with `fill`: a kept one when there is
    /// one of that size.
    static QImage take(QSize size, QColor fill);
    /// Keeps `image` for a later take() once it is no longer needed elsewhere; within a bound
    /// on the memory kept.
    static void give(QImage image);
};

/// An image taken from the pool and given back when it goes out of scope.
struct GisPooledImage {
    QImage image;
    GisPooledImage() = default;
    GisPooledImage(QSize size, QColor fill) : image(GisImagePool::take(size, fill)) {}
    GisPooledImage(const GisPooledImage &) = delete;
    GisPooledImage &operator=(const GisPooledImage &) = delete;
    ~GisPooledImage() { GisImagePool::give(std::move(image)); }
};

} // namespace gis
