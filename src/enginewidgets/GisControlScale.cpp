/*
 * Paints a bar of four black and white quarters whose length stands for a round distance on the
 * ground. paintEvent() turns the viewer's zoom into metres per pixel and calls paintBar(), which
 * gets the distance from roundLength(). paintBar() is static and uses no widget state, so it can
 * draw on other painters too. The viewport's changed() signal triggers the repaint.
 */
#include "enginewidgets/GisControlScale.h"

#include "enginewidgets/GisViewerWnd.h"

#include <QPainter>

#include <cmath>

namespace gis {

GisControlScale::GisControlScale(QWidget *parent) : QWidget(parent)
{
    // Clicks and drags pass through the bar to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    setFont(f);
    resize(220, 40);
}

void GisControlScale::setViewer(GisViewerWnd *viewer)
{
    m_viewer = viewer;
    if (viewer)
        connect(&viewer->view(), &GisViewport::changed, this, qOverload<>(&QWidget::update));
    update();
}

double GisControlScale::roundLength(double maximum)
{
    if (!(maximum > 0) || !std::isfinite(maximum))
        return 0;
    // For 730 the power is 100, and 5 x 100 is the first step that fits, giving 500; for 300 it is
    // 2 x 100.
    const double power = std::pow(10.0, std::floor(std::log10(maximum)));
    for (const double step : {5.0, 2.0, 1.0}) {
        if (step * power <= maximum)
            return step * power;
    }
    return power;
}

void GisControlScale::paintBar(QPainter &painter, const QRectF &target, double metresPerPixel, const QString &units, const QFont &font)
{
    if (!(metresPerPixel > 0))
        return;
    // A target 160 wide at 2 metres per pixel allows 288 metres, which rounds down to 200: a bar
    // of 100 pixels in quarters of 25.
    const double length = roundLength(target.width() * 0.9 * metresPerPixel);
    if (length <= 0)
        return;
    const double barWidth = length / metresPerPixel;
    const double barHeight = std::max(4.0, target.height() * 0.2);
    const QRectF bar(target.left() + 2, target.bottom() - barHeight - 2, barWidth, barHeight);
    painter.save();
    painter.setPen(QPen(Qt::black, 1));
    for (int i = 0; i < 4; ++i) {
        painter.setBrush(i % 2 ? Qt::white : Qt::black);
        painter.drawRect(QRectF(bar.left() + i * barWidth / 4, bar.top(), barWidth / 4, barHeight));
    }
    painter.setFont(font);
    const QString text = length >= 1000 && units == QLatin1String("m") ? QStringLiteral("%1 km").arg(length / 1000)
                                                                        : QStringLiteral("%1 %2").arg(length).arg(units);
    painter.drawText(QRectF(bar.left(), target.top(), barWidth, bar.top() - target.top()), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("0"));
    // The label starts 40 pixels before the bar's end and may run 80 past it; paintEvent() passes
    // a target 60 pixels narrower than the widget to give it room.
    painter.drawText(QRectF(bar.right() - 40, target.top(), 120, bar.top() - target.top()), Qt::AlignLeft | Qt::AlignBottom, text);
    painter.restore();
}

void GisControlScale::paintEvent(QPaintEvent *)
{
    // Also keeps the division by the zoom below from meeting zero.
    if (!m_viewer || m_viewer->zoom() <= 0 || m_viewer->map().isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBar(painter, QRectF(rect()).adjusted(0, 0, -60, 0), 1.0 / m_viewer->zoom(), m_units, font());
}

} // namespace gis
