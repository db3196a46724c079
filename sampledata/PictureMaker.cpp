#include "PictureMaker.h"

#include "SampleRandom.h"
#include "SiteModel.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace sample {
namespace {

void drawLabel(QPainter &p, const QRect &area, const QString &text, const QColor &ink, const QColor &paper)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(area.height() / 2);
    font.setBold(true);
    p.setFont(font);
    p.fillRect(area, paper);
    p.setPen(QPen(ink, 3));
    p.drawRect(area);
    p.drawText(area, Qt::AlignCenter, text);
}

} // namespace

QImage makePhotograph(int viewNumber, const QString &caption, std::uint64_t seed)
{
    SampleRandom random(seed);
    QImage image(800, 600, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Natural ground: brown silt with mottles and stones.
    const QColor ground = QColor::fromHsv(random.integer(20, 38), random.integer(90, 150), random.integer(110, 170));
    p.fillRect(image.rect(), ground);
    for (int i = 0; i < 900; ++i) {
        const QColor mottle = ground.darker(random.integer(85, 125));
        p.setPen(Qt::NoPen);
        p.setBrush(mottle);
        const double r = random.uniform(2, 16);
        p.drawEllipse(QPointF(random.uniform(0, 800), random.uniform(0, 600)), r, r * random.uniform(0.4, 1.0));
    }
    for (int i = 0; i < 60; ++i) {
        p.setBrush(QColor::fromHsv(random.integer(0, 40), random.integer(0, 50), random.integer(150, 230)));
        const double r = random.uniform(3, 9);
        p.drawEllipse(QPointF(random.uniform(0, 800), random.uniform(0, 600)), r, r * 0.7);
    }

    // The cut feature: a dark fill with a lighter edge.
    QPainterPath cut;
    const QPointF centre(random.uniform(320, 480), random.uniform(260, 340));
    const double rx = random.uniform(150, 260);
    const double ry = random.uniform(90, 170);
    for (int i = 0; i <= 36; ++i) {
        const double a = 2 * M_PI * i / 36;
        const double wobble = 1.0 + 0.08 * std::sin(5 * a + double(seed % 7));
        const QPointF pt = centre + QPointF(rx * wobble * std::cos(a), ry * wobble * std::sin(a));
        i == 0 ? cut.moveTo(pt) : cut.lineTo(pt);
    }
    QRadialGradient fill(centre, rx);
    fill.setColorAt(0, ground.darker(260));
    fill.setColorAt(1, ground.darker(170));
    p.setBrush(fill);
    p.setPen(QPen(ground.lighter(140), 6));
    p.drawPath(cut);

    // Ranging pole: half-metre bands of red and white.
    const QPointF pole(random.uniform(60, 120), random.uniform(420, 520));
    for (int band = 0; band < 4; ++band) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(band % 2 ? QColor(Qt::white) : QColor(200, 20, 20));
        p.drawRect(QRectF(pole.x() + band * 60, pole.y(), 60, 16));
    }
    p.setBrush(Qt::NoBrush);

    // North arrow and the photo board with the view number.
    p.setPen(QPen(Qt::white, 4));
    p.drawLine(QPointF(740, 120), QPointF(740, 50));
    p.drawLine(QPointF(740, 50), QPointF(725, 75));
    p.drawLine(QPointF(740, 50), QPointF(755, 75));
    drawLabel(p, QRect(520, 470, 250, 100), QString::number(viewNumber), Qt::black, QColor(245, 245, 235));
    QFont small(QStringLiteral("Arial"));
    small.setPixelSize(18);
    p.setFont(small);
    p.setPen(Qt::white);
    p.drawText(QRect(20, 15, 700, 30), Qt::AlignLeft | Qt::AlignVCenter, caption);
    return image;
}

QImage makeSectionDrawing(int sectionNumber, std::uint64_t seed)
{
    SampleRandom random(seed);
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(QColor(252, 250, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Ground surface and the profile of the cut.
    const double top = 140;
    const double left = random.uniform(180, 260);
    const double right = random.uniform(540, 620);
    const double depth = random.uniform(300, 420);
    QPainterPath profile;
    profile.moveTo(left, top);
    profile.cubicTo(left + 20, top + depth, right - 20, top + depth, right, top);
    profile.closeSubpath();

    // Fills as hatched layers, lowest first.
    const Qt::BrushStyle styles[] = {Qt::Dense6Pattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::FDiagPattern, Qt::Dense5Pattern};
    const int layers = random.integer(2, 5);
    p.setClipPath(profile);
    for (int layer = 0; layer < layers; ++layer) {
        const double y = top + depth * (1.0 - double(layer + 1) / (layers + 0.5));
        QPainterPath band;
        band.moveTo(0, y + random.uniform(-15, 15));
        band.cubicTo(300, y + random.uniform(-30, 30), 500, y + random.uniform(-30, 30), 800, y + random.uniform(-15, 15));
        band.lineTo(800, 600);
        band.lineTo(0, 600);
        band.closeSubpath();
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(QBrush(QColor(60, 50, 40), styles[layer % 5]));
        p.drawPath(band);
    }
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 3));
    p.drawPath(profile);
    p.drawLine(QPointF(40, top), QPointF(760, top));

    // Scale bar of one metre in tenths, and the drawing number.
    for (int tenth = 0; tenth < 10; ++tenth) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(tenth % 2 ? QColor(Qt::white) : QColor(Qt::black));
        p.drawRect(QRectF(60 + tenth * 20, 550, 20, 10));
    }
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPointF(60, 540), QStringLiteral("0"));
    p.drawText(QPointF(250, 540), QStringLiteral("1m"));
    drawLabel(p, QRect(540, 20, 230, 90), QStringLiteral("S%1").arg(sectionNumber), Qt::black, QColor(252, 250, 240));
    return image;
}

QImage makeBackground(const SiteModel &site, int width, std::uint64_t seed)
{
    SampleRandom random(seed);
    const QRectF e = site.extent;
    const int height = int(std::lround(width * e.height() / e.width()));
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const auto toPixel = [&](QPointF m) {
        return QPointF((m.x() - e.left()) / e.width() * width, (e.bottom() - m.y()) / e.height() * height);
    };

    // Fields of the drained fen in muted greens and browns.
    const int columns = 24;
    const int rows = std::max(1, int(columns * e.height() / e.width()));
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const QColor field = QColor::fromHsv(random.integer(45, 95), random.integer(40, 90), random.integer(170, 225));
            p.fillRect(QRectF(double(c) * width / columns, double(r) * height / rows, double(width) / columns + 1, double(height) / rows + 1), field);
        }
    }
    // Drains along the field edges.
    p.setPen(QPen(QColor(120, 150, 190), 1.5));
    for (int c = 1; c < columns; ++c)
        p.drawLine(QPointF(double(c) * width / columns, 0), QPointF(double(c) * width / columns, height));
    // The palaeochannels as faint darker bands.
    for (const QPolygonF &line : site.palaeochannels) {
        QPolygonF pixels;
        for (const QPointF &pt : line)
            pixels << toPixel(pt);
        p.setPen(QPen(QColor(150, 130, 100, 140), std::max(4.0, width / 120.0), Qt::SolidLine, Qt::RoundCap));
        p.drawPolyline(pixels);
    }
    return image;
}

} // namespace sample
