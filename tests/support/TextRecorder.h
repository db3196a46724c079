#pragma once

// A paint device that keeps the texts painted on it, with where they went, and draws nothing
// else: what a picture of the texts would show, read without reading pixels.

#include <QList>
#include <QPaintDevice>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

namespace testsupport {

struct DrawnText {
    QString text;
    QRectF box; ///< device pixels: from the baseline's start, the run's width, ascent and descent
};

class TextRecorder : public QPaintDevice {
public:
    explicit TextRecorder(QSize size, int dotsPerInch = 96);
    ~TextRecorder() override;

    QPaintEngine *paintEngine() const override;
    /// Every run of text painted, in painting order (a wrapped text gives one run per line).
    const QList<DrawnText> &texts() const;
    /// The texts alone.
    QStringList strings() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize m_size;
    int m_dpi;
    std::unique_ptr<Engine> m_engine;
};

} // namespace testsupport
