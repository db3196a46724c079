#pragma once

// Photographs as a camera writes them, for the image benchmarks: 4000 x 3000 JPEGs of a
// textured scene with sensor noise (a few megabytes each), optionally carrying an EXIF
// orientation the way cameras record a turned shot.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdint>

namespace camerajpeg {

/// `jpeg` with an APP1 Exif segment holding only the orientation tag (1 to 8) after its start marker.
inline QByteArray withOrientation(const QByteArray &jpeg, int orientation)
{
    static const char tiff[] = {
        'E', 'x', 'i', 'f', 0, 0,                   // Exif header
        'M', 'M', 0, 42, 0, 0, 0, 8,                // big-endian TIFF, first IFD at 8
        0, 1,                                       // one entry
        0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0,   // Orientation, SHORT, 1 value (set below)
        0, 0, 0, 0,                                 // no next IFD
    };
    QByteArray app1("\xFF\xE1", 2);
    const int length = int(sizeof(tiff)) + 2;
    app1.append(char(length >> 8)).append(char(length & 0xFF));
    QByteArray body(tiff, sizeof(tiff));
    body[6 + 8 + 2 + 8 + 1] = char(orientation); // the value's low byte (big-endian)
    app1.append(body);
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

/// A camera-like photograph of `size`: soil, a cut, a ranging pole, light falling off to the
/// corners, and noise in every pixel; encoded at quality 92.
inline QByteArray photograph(QSize size, std::uint64_t seed, int orientation = 1)
{
    QRandomGenerator random(quint32(seed * 2654435761u + 17));
    QImage small(size / 8, QImage::Format_RGB32);
    {
        QPainter p(&small);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient soil(0, 0, small.width(), small.height());
        soil.setColorAt(0, QColor(120 + random.bounded(40), 90 + random.bounded(30), 60));
        soil.setColorAt(1, QColor(80, 60 + random.bounded(20), 40 + random.bounded(20)));
        p.fillRect(small.rect(), soil);
        for (int i = 0; i < 400; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(random.bounded(60, 200), random.bounded(50, 160), random.bounded(30, 120), 120));
            const int r = random.bounded(2, 30);
            p.drawEllipse(QPoint(random.bounded(small.width()), random.bounded(small.height())), r, r * 2 / 3);
        }
        p.setBrush(QColor(40, 30, 20));
        p.drawEllipse(small.rect().adjusted(small.width() / 4, small.height() / 4, -small.width() / 4, -small.height() / 5));
        for (int i = 0; i < 4; ++i)
            p.fillRect(QRect(small.width() / 8 + i * 12, small.height() - 30, 12, 6), i % 2 ? Qt::white : Qt::red);
    }
    QImage image = small.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Sensor noise and fall-off to the corners: what makes a camera's file a few megabytes.
    const double cx = size.width() / 2.0, cy = size.height() / 2.0;
    const double reach = cx * cx + cy * cy;
    std::uint32_t state = std::uint32_t(seed) * 747796405u + 1;
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const int n = int((state >> 24) % 29) - 14;
            const double fall = 1.0 - 0.35 * ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / reach;
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(int(qRed(c) * fall) + n, 0, 255), std::clamp(int(qGreen(c) * fall) + n, 0, 255),
                           std::clamp(int(qBlue(c) * fall) + n, 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(92);
    writer.write(image);
    return orientation == 1 ? bytes : withOrientation(bytes, orientation);
}

} // namespace camerajpeg
