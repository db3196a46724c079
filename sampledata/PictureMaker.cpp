/*
 * Draws pictures from seeds with QPainter: a photograph of a dug feature, a pencil section drawing
 * and a hill-shaded map. The two feature pictures share a size of 800 by 600 pixels, the wording
 * of the kinds and the split between linear and other cuts; each takes its chance variations from
 * one generator seeded by the subject, so a draw added or removed shifts what follows it. The
 * photograph is painted in two stages, with grain and lens tables, built on first use and then
 * kept, multiplied in between. The map colours the terrain cells first, interpolates them to
 * pixels and then paints dykes on top.
 */
#include "PictureMaker.h"

#include "SampleRandom.h"
#include "Terrain.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace sample {
namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

/// Grain shared by every photograph: soil texture at two scales, made once. Each photograph
/// reads it from a place of its own.
const std::vector<std::uint8_t> &grain()
{
    static const std::vector<std::uint8_t> texture = [] {
        constexpr int size = 1024;
        // The seed is fixed and does not come from a subject, so the texture is the same for all
        // photographs. They differ only in the offset at which applyGrain starts to read it.
        SampleRandom random(0x6A42ULL);
        // White noise blurred with wrap-around, so the texture tiles without a seam.
        const auto blurred = [&random](int radius, int passes) {
            std::vector<float> v(size * size);
            for (float &x : v)
                x = float(random.uniform(-1, 1));
            std::vector<float> out(v.size());
            for (int pass = 0; pass < passes; ++pass) {
                // A box blur in two directions: first down the columns, then along the rows. The
                // swap after each direction makes the result of one the input of the next; writing
                // into `v` directly would feed blurred values back into the window.
                for (int horizontal = 0; horizontal < 2; ++horizontal) {
                    for (int line = 0; line < size; ++line) {
                        const auto at = [&](int i) -> float & {
                            // The mask wraps the index at both ends because `size` is a power of
                            // two: -1 becomes 1023 and 1024 becomes 0. Another size would need a
                            // real modulo here.
                            const int k = i & (size - 1);
                            return horizontal ? v[std::size_t(line * size + k)] : v[std::size_t(k * size + line)];
                        };
                        // A running sum over 2 * radius + 1 samples, so the cost does not grow
                        // with the radius. With radius 2 it starts with samples -2 to 2; after
                        // writing pixel 0 it adds sample 3 and drops sample -2, which leaves -1 to
                        // 3 for pixel 1.
                        float sum = 0;
                        for (int i = -radius; i <= radius; ++i)
                            sum += at(i);
                        for (int i = 0; i < size; ++i) {
                            const std::size_t o = horizontal ? std::size_t(line * size + i) : std::size_t(i * size + line);
                            out[o] = sum / float(2 * radius + 1);
                            sum += at(i + radius + 1) - at(i - radius);
                        }
                    }
                    v.swap(out);
                }
            }
            // Blurring flattens the noise, and more so with a larger radius. Dividing by the root
            // mean square brings both textures back to the same strength, so that the weights 14.5
            // and 11 below mean the same for each.
            float deviation = 0;
            for (float x : v)
                deviation += x * x;
            deviation = std::sqrt(deviation / float(v.size()));
            for (float &x : v)
                x /= deviation;
            return v;
        };
        // Both textures draw from the same generator, so swapping these two lines or changing the
        // size would give another grain.
        const std::vector<float> coarse = blurred(12, 1);
        const std::vector<float> fine = blurred(2, 1);
        std::vector<std::uint8_t> t(std::size_t(size) * size);
        // The values lie round 128, which applyGrain treats as neutral. The clamp comes before the
        // cast, since a float outside 0 to 255 cannot be converted to a byte reliably.
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = std::uint8_t(std::clamp(128.0f + 14.5f * coarse[i] + 11 * fine[i], 0.0f, 255.0f));
        return t;
    }();
    return texture;
}

/// The lens fall-off of a photograph: a factor per pixel, 256 at the centre.
const std::vector<std::uint16_t> &vignette()
{
    static const std::vector<std::uint16_t> factors = [] {
        std::vector<std::uint16_t> f(std::size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            const double dy = (y - kHeight / 2.0) / (kHeight / 2.0);
            for (int x = 0; x < kWidth; ++x) {
                const double dx = (x - kWidth / 2.0) / (kWidth / 2.0);
                // The fourth power keeps the middle almost even and lets the light drop near the
                // borders. At the middle of the left edge dx is -1 and the factor is 256 * 0.8 =
                // 204; in the top left corner it is 256 * 0.8 * 0.78 = 159.
                f[std::size_t(y * kWidth + x)] = std::uint16_t(256 * (1 - 0.2 * dx * dx * dx * dx) * (1 - 0.22 * dy * dy * dy * dy));
            }
        }
        return f;
    }();
    return factors;
}

/// Multiplies every pixel of the photograph `image` by the grain, read from (`dx`, `dy`), and
/// darkens its corners as a lens does.
void applyGrain(QImage &image, int dx, int dy)
{
    // The image has to be kWidth by kHeight with four bytes a pixel, as both tables and the byte
    // steps below assume, and no painter may be active on it.
    const std::vector<std::uint8_t> &t = grain();
    const std::vector<std::uint16_t> &lens = vignette();
    for (int y = 0; y < kHeight; ++y) {
        // The offset wraps round the tile in both directions, so any `dx` and `dy` will do. The
        // literals 1023 and 1024 repeat `size` from grain() and have to change with it.
        const std::uint8_t *row = &t[std::size_t(((y + dy) & 1023) * 1024)];
        const std::uint16_t *fall = &lens[std::size_t(y * kWidth)];
        auto *bytes = image.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            // Grain 128 at the centre gives 128 * 256 >> 7 = 256, which leaves a byte as it is.
            // Grain 146 gives 292 and turns a byte of 200 into 200 * 292 >> 8 = 228. The factor
            // can reach 510, hence the cap at 255 below.
            const unsigned g = (unsigned(row[(x + dx) & 1023]) * fall[x]) >> 7; // 256 for an even grain
            for (int k = 0; k < 3; ++k) {
                const unsigned v = (bytes[4 * x + k] * g) >> 8;
                bytes[4 * x + k] = std::uint8_t(v > 255 ? 255 : v);
            }
        }
    }
}

QColor groundColour(int landscape)
{
    // The fen, like any code without a case of its own, takes the default colour.
    switch (landscape) {
    case land::Terrace: return {206, 146, 82};   // orange sand and gravel
    case land::Upland: return {188, 162, 112};   // yellow-grey boulder clay
    case land::Roddon: return {196, 174, 128};   // pale silt
    case land::Marsh: return {166, 156, 126};    // grey marine silt
    case land::Island: return {198, 150, 94};
    case land::FenEdge: return {192, 154, 102};
    case land::Channel: return {142, 138, 120};  // blue-grey clay
    default: return {150, 136, 112};             // the clay beneath the peat
    }
}

QString kindName(FeatureKind kind)
{
    // The words appear on the photo board and in the title of the section, and some differ from
    // the enumerator, such as "Grave" for Burial. The return after the switch serves a value
    // outside the enumeration.
    switch (kind) {
    case FeatureKind::Pit: return QStringLiteral("Pit");
    case FeatureKind::Posthole: return QStringLiteral("Posthole");
    case FeatureKind::Stakehole: return QStringLiteral("Stakehole");
    case FeatureKind::Ditch: return QStringLiteral("Ditch");
    case FeatureKind::Gully: return QStringLiteral("Gully");
    case FeatureKind::RingDitch: return QStringLiteral("Ring ditch");
    case FeatureKind::Burial: return QStringLiteral("Grave");
    case FeatureKind::Hearth: return QStringLiteral("Hearth");
    case FeatureKind::Waterhole: return QStringLiteral("Waterhole");
    case FeatureKind::SunkenBuilding: return QStringLiteral("SFB");
    case FeatureKind::Tank: return QStringLiteral("Tank");
    }
    return QStringLiteral("Feature");
}

bool isLinear(FeatureKind kind)
{
    // A ring ditch counts as linear: both pictures show a stretch of it or a cut across it, not
    // the whole ring.
    return kind == FeatureKind::Ditch || kind == FeatureKind::Gully || kind == FeatureKind::RingDitch;
}

/// A ragged closed outline round `centre`.
QPainterPath raggedOutline(SampleRandom &random, QPointF centre, double rx, double ry, double squareness, int vertices)
{
    // Each vertex lies on a superellipse, |x/rx|^n + |y/ry|^n = 1 with n = `squareness`: 2 gives
    // an ellipse, larger values fill out the corners. With both radii 100, the radius at 45
    // degrees is 100 for n = 2 and about 119 for n = 4. One random number is drawn per vertex.
    QPainterPath path;
    double w = 0;
    for (int i = 0; i < vertices; ++i) {
        const double a = 2 * M_PI * i / vertices;
        // Each vertex keeps 0.7 of the previous deviation, so neighbours bulge together instead of
        // making spikes. `w` stays between -1 and 1, which holds the radius within 8 percent of
        // the smooth shape.
        w = 0.7 * w + 0.3 * random.uniform(-1, 1);
        const double c = std::abs(std::cos(a)) / rx, s = std::abs(std::sin(a)) / ry;
        const double r = std::pow(std::pow(c, squareness) + std::pow(s, squareness), -1.0 / squareness) * (1 + 0.08 * w);
        const QPointF p = centre + QPointF(std::cos(a) * r, std::sin(a) * r);
        i == 0 ? path.moveTo(p) : path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

QFont font(int pixels, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    // A size in pixels keeps the lettering in proportion to the picture whatever resolution the
    // image reports; a size in points would depend on it.
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

/// A skeleton seen from above, lying along the x axis from `head`, `length` pixels long.
void drawSkeleton(QPainter &p, QPointF head, double length, bool crouched)
{
    // All measures are fractions of `length`, so the figure scales as a whole. The pen and brush
    // set here stay on the painter, and the caller has to set its own afterwards.
    const QColor bone(226, 214, 184);
    p.setPen(QPen(bone, length * 0.028, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(bone);
    p.drawEllipse(head, length * 0.07, length * 0.06);
    const QPointF pelvis = head + QPointF(length * 0.42, 0);
    p.drawLine(head + QPointF(length * 0.07, 0), pelvis);
    for (int rib = 1; rib <= 6; ++rib) {
        const QPointF at = head + QPointF(length * (0.12 + rib * 0.035), 0);
        p.drawLine(at + QPointF(0, -length * 0.07), at + QPointF(length * 0.02, length * 0.07));
    }
    p.drawEllipse(pelvis, length * 0.05, length * 0.08);
    // Crouched, both legs are one bent line to the side, with the knee drawn back towards the
    // head, and one arm is shown. Otherwise each limb is drawn once per side, and the legs end at
    // 0.42 + 0.5 = 0.92 of the length.
    if (crouched) {
        const QPointF knee = pelvis + QPointF(-length * 0.05, length * 0.22);
        p.drawLine(pelvis, knee);
        p.drawLine(knee, knee + QPointF(length * 0.22, length * 0.02));
        p.drawLine(head + QPointF(length * 0.12, length * 0.05), head + QPointF(length * 0.08, length * 0.2));
    } else {
        for (int side : {-1, 1}) {
            p.drawLine(pelvis + QPointF(0, side * length * 0.04), pelvis + QPointF(length * 0.5, side * length * 0.05));
            p.drawLine(head + QPointF(length * 0.1, side * length * 0.08), pelvis + QPointF(length * 0.05, side * length * 0.1));
        }
    }
}

} // namespace

QImage makePhotograph(const PictureSubject &subject)
{
    SampleRandom random(subject.seed);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const QColor ground = groundColour(subject.landscape);
    image.fill(ground);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Mottles of the natural ground (soft enough without smoothing; the grain blurs their edges).
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 24; ++i) {
        // QColor::darker with a factor below 100 lightens, so 88 to 118 gives patches on both
        // sides of the ground colour.
        p.setBrush(ground.darker(random.integer(88, 118)));
        p.drawPath(raggedOutline(random, QPointF(random.uniform(0, kWidth), random.uniform(0, kHeight)), random.uniform(20, 90),
                                 random.uniform(12, 50), 2, 14));
    }

    p.setRenderHint(QPainter::Antialiasing);
    // The feature, seen from above at a slant: its fill, the excavated part and the section face.
    const QColor fill = QColor::fromRgb((ground.red() + 3 * 78) / 4 + random.integer(-8, 8), (ground.green() + 3 * 58) / 4,
                                        (ground.blue() + 3 * 40) / 4);
    // `fill` above is one quarter ground and three quarters dark brown, so it follows the
    // landscape: on the terrace, red is (206 + 234) / 4 = 110 before its random shift. `dug` is
    // the natural in shade, used for the grave floor and the hollow of a half-section.
    const QColor dug = ground.darker(125);
    const QPointF centre(random.uniform(360, 440), random.uniform(270, 320));
    // One band more than the recorded deposits and never fewer than two, so that even a subject
    // without layers shows a layered face.
    const int layers = std::max<int>(2, int(subject.layers.size()) + 1);
    if (isLinear(subject.kind)) {
        // The ditch runs across the picture; a slot is dug across it.
        const double width = subject.kind == FeatureKind::Ditch ? random.uniform(180, 260) : random.uniform(110, 160);
        // Both edges of the band get the same offset at the picture's sides, which tilts the ditch
        // without changing its width there. The band runs from -50 to 850, so 450 is half its
        // length and the largest offset is 0.25 * 450 = 112.5 pixels.
        const double tilt = random.uniform(-0.25, 0.25);
        QPainterPath band;
        band.moveTo(-50, centre.y() - width / 2 + tilt * -450);
        band.cubicTo(300, centre.y() - width / 2 + random.uniform(-25, 25), 500, centre.y() - width / 2 + random.uniform(-25, 25),
                     kWidth + 50, centre.y() - width / 2 + tilt * 450);
        band.lineTo(kWidth + 50, centre.y() + width / 2 + tilt * 450);
        band.cubicTo(500, centre.y() + width / 2 + random.uniform(-25, 25), 300, centre.y() + width / 2 + random.uniform(-25, 25),
                     -50, centre.y() + width / 2 + tilt * -450);
        band.closeSubpath();
        p.setBrush(fill);
        p.drawPath(band);
        const QRectF slot(centre.x() - 120, centre.y() - width / 2 - 20, 240, width + 40);
        p.save();
        // The clip cuts the slot, its face and its outline to the curved edges of the ditch. The
        // restore at the end of this branch lifts it again; without that the stones would appear
        // only inside the ditch.
        p.setClipPath(band);
        // The slot is dug down to the natural, darker under its faces.
        QLinearGradient hollow(slot.topLeft(), slot.topRight());
        hollow.setColorAt(0, ground.darker(165));
        hollow.setColorAt(0.25, ground.darker(108));
        hollow.setColorAt(0.8, ground.darker(115));
        hollow.setColorAt(1, ground.darker(160));
        p.setBrush(hollow);
        p.drawRect(slot);
        // The section face at the end of the slot, in layers of fill across the ditch, lowest
        // in the middle where the ditch was deepest.
        const double faceWidth = 46;
        // The largest lens is painted first and the smaller ones over it, so each leaves a rim of
        // the one before; the other order would hide them. With three layers the half heights are
        // the whole, two thirds and one third of the slot's half height.
        for (int k = layers - 1; k >= 0; --k) {
            QPainterPath lens;
            const double reach = slot.height() / 2 * (k + 1) / layers;
            lens.moveTo(slot.right() - faceWidth, centre.y() - reach);
            lens.quadTo(slot.right() + faceWidth * 0.6, centre.y(), slot.right() - faceWidth, centre.y() + reach);
            lens.closeSubpath();
            p.setBrush(k % 2 ? fill.lighter(125 + 8 * k) : fill.darker(110 + 6 * k));
            p.drawPath(lens);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(fill.darker(140), 2));
        p.drawRect(slot);
        p.setPen(Qt::NoPen);
        p.restore();
    } else {
        const bool burial = subject.kind == FeatureKind::Burial;
        const bool small = subject.kind == FeatureKind::Posthole || subject.kind == FeatureKind::Stakehole;
        const double rx = burial ? random.uniform(270, 320) : small ? random.uniform(110, 150) : random.uniform(190, 270);
        const double ry = burial ? rx * 0.45 : rx * random.uniform(0.6, 0.75);
        // Graves, sunken buildings and tanks get nearly rectangular outlines, the other kinds
        // slightly flattened ovals.
        const double squareness = burial || subject.kind == FeatureKind::SunkenBuilding || subject.kind == FeatureKind::Tank ? 4 : 2.2;
        const QPainterPath cut = raggedOutline(random, centre, rx, ry, squareness, 48);
        p.setBrush(fill);
        p.drawPath(cut);
        if (burial) {
            p.setBrush(dug);
            // The floor is smaller than the cut, which leaves a strip of fill round it as the side
            // of the grave. The skeleton starts 0.72 rx left of the centre and is 1.3 rx long, so
            // stretched legs end about 0.48 rx to the right, well inside the floor.
            p.drawPath(raggedOutline(random, centre, rx * 0.9, ry * 0.82, 4, 40));
            drawSkeleton(p, centre - QPointF(rx * 0.72, 0), rx * 1.3, random.chance(0.5));
        } else {
            // Half-sectioned: the near half dug out. The section face shows the layers of fill,
            // lowest at the bottom; below it lies the dug base of the cut, in shadow under the face.
            p.save();
            p.setClipPath(cut);
            // The picture of the pit is split by height: above the centre lies the undug fill,
            // from there down to `face` the section, and below that the hollow.
            const double face = ry * 0.42;
            QLinearGradient hollow(centre + QPointF(0, face), centre + QPointF(0, ry));
            hollow.setColorAt(0, dug.darker(190));
            hollow.setColorAt(1, dug.darker(110));
            p.setBrush(hollow);
            p.drawRect(QRectF(centre.x() - rx - 5, centre.y() + face, 2 * rx + 10, ry + 5));
            // Each stripe reaches from its own top to the foot of the face and the next one covers
            // its lower part, so a sagging boundary shows the layer above and never a gap. With a
            // face of 63 pixels and three layers the tops lie 0, 21 and 42 below the centre.
            for (int k = 0; k < layers; ++k) {
                const double top = centre.y() + face * k / layers;
                QPainterPath stripe;
                const double sag = random.uniform(4, 14);
                stripe.moveTo(centre.x() - rx - 5, top);
                stripe.quadTo(centre.x(), top + sag, centre.x() + rx + 5, top);
                stripe.lineTo(centre.x() + rx + 5, centre.y() + face);
                stripe.lineTo(centre.x() - rx - 5, centre.y() + face);
                stripe.closeSubpath();
                const QColor band = k % 2 ? fill.lighter(118 + 6 * k) : fill.darker(105 + 5 * k);
                p.setBrush(band);
                p.drawPath(stripe);
            }
            // The edge of the face catches the light.
            p.setPen(QPen(fill.lighter(150), 1.5));
            p.drawLine(QPointF(centre.x() - rx - 5, centre.y()), QPointF(centre.x() + rx + 5, centre.y()));
            p.setPen(Qt::NoPen);
            // The clip has to go before the edge of the cut is drawn, or the outer half of the
            // pen's width would be lost.
            p.restore();
        }
        // The cut's edge, trowelled clean.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(fill.darker(130), 2.5));
        p.drawPath(cut);
        p.setPen(Qt::NoPen);
    }

    // Stones on the surface.
    for (int i = 0; i < 40; ++i) {
        p.setBrush(QColor::fromHsv(random.integer(20, 40), random.integer(10, 60), random.integer(160, 225)));
        const double r = random.uniform(2, 7);
        p.drawEllipse(QPointF(random.uniform(0, kWidth), random.uniform(0, kHeight)), r, r * 0.7);
    }
    // The painter has to release the image before applyGrain writes to its bytes. What is painted
    // after this point stays free of grain and lens shading, which keeps the pole and the
    // lettering crisp.
    p.end();
    applyGrain(image, random.integer(0, 1023), random.integer(0, 1023));

    p.begin(&image);
    // begin() starts with fresh painter settings, so smoothing has to be switched on again.
    p.setRenderHint(QPainter::Antialiasing);
    // The ranging pole, half-metre bands of red and white, with its shadow.
    const bool smallScale = subject.kind == FeatureKind::Posthole || subject.kind == FeatureKind::Stakehole;
    const double band = smallScale ? 110 : 70;
    // The ranges keep the pole and the board apart: the pole ends at 90 + 4 * 70 = 370 at most,
    // while the board starts at 540 or later and ends by 770 across and 580 down.
    const QPointF pole(random.uniform(40, 90), random.uniform(500, 540));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRect(QRectF(pole.x() + 4, pole.y() + 6, band * (smallScale ? 2 : 4), 16));
    for (int k = 0; k < (smallScale ? 2 : 4); ++k) {
        p.setPen(QPen(QColor(40, 30, 30), 1));
        p.setBrush(k % 2 ? QColor(238, 236, 228) : QColor(196, 28, 24));
        p.drawRect(QRectF(pole.x() + k * band, pole.y(), band, 16));
    }

    // The photo board: site code, intervention and view number, and a north arrow.
    const QRectF board(random.uniform(540, 580), random.uniform(440, 470), 190, 110);
    p.setPen(QPen(QColor(30, 30, 30), 2));
    p.setBrush(QColor(24, 24, 26));
    p.drawRoundedRect(board, 4, 4);
    p.setPen(QColor(236, 236, 230));
    p.setFont(font(20, true));
    p.drawText(board.adjusted(10, 8, -10, 0), Qt::AlignLeft | Qt::AlignTop, subject.siteCode);
    p.setFont(font(17));
    p.drawText(board.adjusted(10, 40, -10, 0), Qt::AlignLeft | Qt::AlignTop, kindName(subject.kind) + QStringLiteral(" [%1]").arg(subject.intervention));
    p.drawText(board.adjusted(10, 70, -10, 0), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("View %1  from %2").arg(subject.number).arg(subject.viewFrom));
    const QPointF north(board.right() - 22, board.top() + 36);
    p.setPen(QPen(QColor(236, 236, 230), 3));
    p.drawLine(north + QPointF(0, 18), north - QPointF(0, 18));
    p.drawLine(north - QPointF(0, 18), north + QPointF(-8, -6));
    p.drawLine(north - QPointF(0, 18), north + QPointF(8, -6));
    return image;
}

QImage makeSectionDrawing(const PictureSubject &subject)
{
    // The landscape and `viewFrom` play no part in a section; even the facing in the title is
    // drawn at random.
    SampleRandom random(subject.seed);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 246));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor pencil(40, 40, 48);

    // Drawing film over graph paper, ten-centimetre squares.
    const bool linear = isLinear(subject.kind);
    const bool small = subject.kind == FeatureKind::Posthole || subject.kind == FeatureKind::Stakehole;
    // Pixels per metre, the one measure behind the graph paper, the size of the cut, the scale bar
    // and the printed scale. Small features are enlarged and wide ones reduced; ten centimetres
    // come to 14, 42 or 22 pixels.
    const double metre = linear || subject.kind == FeatureKind::Waterhole ? 140 : small ? 420 : 220; // pixels
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(214, 226, 236), 1));
    for (double x = 0; x < kWidth; x += metre / 10)
        p.drawLine(QPointF(x, 0), QPointF(x, kHeight));
    for (double y = 0; y < kHeight; y += metre / 10)
        p.drawLine(QPointF(0, y), QPointF(kWidth, y));
    p.setRenderHint(QPainter::Antialiasing);

    // Title.
    p.setPen(pencil);
    p.setFont(font(18, true));
    const QString faces[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    p.drawText(QPointF(30, 36), QStringLiteral("%1   Section %2   %3 [%4]   %5-facing")
                                    .arg(subject.siteCode).arg(subject.number).arg(kindName(subject.kind)).arg(subject.intervention)
                                    .arg(faces[random.integer(0, 7)]));

    // Datum line.
    const double datum = 100;
    p.setPen(QPen(pencil, 1.2, Qt::DashLine));
    p.drawLine(QPointF(40, datum), QPointF(kWidth - 40, datum));
    p.setFont(font(14));
    p.setPen(pencil);
    p.drawText(QPointF(kWidth - 170, datum - 6), QStringLiteral("%1 m OD").arg(random.uniform(0.5, 6.5), 0, 'f', 2));

    // Ground surface, topsoil and subsoil across the whole section.
    const double surface = datum + random.uniform(30, 50);
    const double topsoil = surface + random.uniform(35, 55);
    const double subsoil = topsoil + random.uniform(25, 40);
    // Thirteen points from x = 40 to 760; the step of 60 lands exactly on the right margin. The
    // amplitudes used below are small against the spacing of the lines, so the three never cross.
    const auto wavy = [&random](double y, double amplitude) {
        QPainterPath path;
        path.moveTo(40, y + random.uniform(-amplitude, amplitude));
        for (int x = 100; x <= kWidth - 40; x += 60)
            path.lineTo(x, y + random.uniform(-amplitude, amplitude));
        return path;
    };
    p.setPen(QPen(pencil, 2.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wavy(surface, 3));
    p.setPen(QPen(pencil, 1.4));
    p.drawPath(wavy(topsoil, 5));
    p.drawPath(wavy(subsoil, 6));

    // The cut, from the base of the subsoil.
    const double halfWidth = std::min(320.0, (linear ? random.uniform(0.8, 1.6) : small ? random.uniform(0.18, 0.35) : random.uniform(0.5, 1.1)) * metre);
    // The limit keeps the cut clear of the scale bar. The present ranges do not reach it: the
    // deepest cut is 0.9 * 220 = 198 pixels, while at least 600 - 245 - 60 = 295 are free. It
    // matters once a range or a scale is raised, as does the limit of 320 on the half width.
    const double depth = std::min(double(kHeight) - subsoil - 60,
                                  (linear ? random.uniform(0.6, 1.4) : small ? random.uniform(0.2, 0.45) : random.uniform(0.3, 0.9)) * metre);
    const double middle = kWidth / 2.0 + random.uniform(-40, 40);
    QPainterPath cut;
    cut.moveTo(middle - halfWidth, subsoil);
    // Three profiles, each through the deepest point below `middle`: steep sides with a flat base,
    // a narrowing and slightly lopsided ditch, and a bowl. Closing the path draws the mouth as a
    // straight line at the base of the subsoil.
    if (subject.kind == FeatureKind::Burial || subject.kind == FeatureKind::SunkenBuilding || subject.kind == FeatureKind::Tank) {
        cut.cubicTo(middle - halfWidth * 0.92, subsoil + depth * 0.9, middle - halfWidth * 0.9, subsoil + depth, middle, subsoil + depth);
        cut.cubicTo(middle + halfWidth * 0.9, subsoil + depth, middle + halfWidth * 0.92, subsoil + depth * 0.9, middle + halfWidth, subsoil);
    } else if (linear) {
        cut.cubicTo(middle - halfWidth * 0.45, subsoil + depth * 0.7, middle - halfWidth * 0.2, subsoil + depth, middle, subsoil + depth);
        cut.cubicTo(middle + halfWidth * 0.25, subsoil + depth, middle + halfWidth * 0.5, subsoil + depth * 0.6, middle + halfWidth, subsoil);
    } else {
        cut.cubicTo(middle - halfWidth * 1.02, subsoil + depth * 0.8, middle - halfWidth * 0.6, subsoil + depth, middle, subsoil + depth);
        cut.cubicTo(middle + halfWidth * 0.6, subsoil + depth, middle + halfWidth * 1.02, subsoil + depth * 0.8, middle + halfWidth, subsoil);
    }
    cut.closeSubpath();

    // Fills, lowest first: lenses following the cut, each with its inclusions drawn in.
    const int count = std::max<int>(1, int(subject.layers.size()));
    p.save();
    p.setClipPath(cut);
    std::vector<double> tops;
    for (int k = 0; k < count; ++k) {
        // The 0.3 keeps the top of the last fill just below the mouth. With three fills and a
        // depth of 150 the tops lie about 105, 59 and 14 pixels below the subsoil. The list is
        // kept because the next fill and the labels read it.
        const double y = subsoil + depth * (1.0 - double(k + 1) / (count + 0.3));
        tops.push_back(y);
        // The uppermost fill gets no line, as the mouth of the cut is its upper limit.
        if (k + 1 < count) {
            QPainterPath line;
            line.moveTo(middle - halfWidth - 10, y - depth * 0.15 + random.uniform(-8, 8));
            line.quadTo(middle + random.uniform(-halfWidth, halfWidth) * 0.3, y + depth * 0.18, middle + halfWidth + 10,
                        y - depth * 0.12 + random.uniform(-8, 8));
            p.setPen(QPen(pencil, 1.3));
            p.drawPath(line);
        }
        // Inclusions: stones as small outlined ovals, charcoal as dots.
        const double bandTop = k + 1 < count ? y : subsoil;
        // A fill reaches down to the top of the one before it, the first one to the base. This
        // relies on the fills being handled from the lowest up.
        const double bandBottom = k == 0 ? subsoil + depth : tops[std::size_t(k) - 1];
        for (int i = 0; i < 14; ++i) {
            // The points are spread over the full width of the cut, and the clip hides those
            // outside its sloping sides, so fewer than fourteen may show.
            const QPointF at(middle + random.uniform(-halfWidth, halfWidth), random.uniform(bandTop, bandBottom));
            if ((k + i) % 3 == 0) {
                p.setPen(Qt::NoPen);
                p.setBrush(pencil);
                p.drawEllipse(at, 1.8, 1.8);
            } else {
                p.setPen(QPen(pencil, 1));
                p.setBrush(Qt::NoBrush);
                const double r = random.uniform(3, 7);
                p.drawEllipse(at, r, r * 0.7);
            }
        }
    }
    if (subject.kind == FeatureKind::Burial) {
        // The skeleton in section on the floor of the grave: skull, long bones and ribs cut across.
        p.setPen(QPen(pencil, 1.2));
        // The bones are filled with the colour of the paper, which hides the layer lines and
        // inclusions behind them.
        p.setBrush(QColor(250, 250, 246));
        const double floor = subsoil + depth - 10;
        p.drawEllipse(QPointF(middle - halfWidth * 0.55, floor - 12), 14, 11);
        for (int i = 0; i < 7; ++i)
            p.drawEllipse(QPointF(middle - halfWidth * 0.3 + i * halfWidth * 0.12, floor - 4 - (i % 2) * 5), 5, 3.5);
        p.drawRoundedRect(QRectF(middle + halfWidth * 0.35, floor - 7, halfWidth * 0.4, 6), 3, 3);
    }
    if (subject.kind == FeatureKind::Posthole) {
        // The ghost of the post.
        p.setPen(QPen(pencil, 1.2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(middle - halfWidth * 0.35, subsoil, halfWidth * 0.7, depth * 0.92));
    }
    p.restore();
    p.setPen(QPen(pencil, 2.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cut);

    // Context numbers: the cut in square brackets, the fills in round ones.
    p.setFont(font(15));
    p.setPen(pencil);
    p.drawText(QPointF(middle + halfWidth + 8, subsoil + 20), QStringLiteral("[%1]").arg(subject.intervention));
    for (int k = 0; k < int(subject.layers.size()); ++k) {
        const int fromBottom = k;
        // The clamp keeps the number within the cut. Its limits cannot cross: the shallowest cut,
        // a waterhole of 0.3 * 140 = 42 pixels, still gives 14 and 38.
        const double y = std::clamp(tops[std::size_t(fromBottom)] + depth * 0.08 / count + 8, subsoil + 14, subsoil + depth - 4);
        const QString label = QStringLiteral("(%1)").arg(subject.layers[std::size_t(k)]);
        // The box is filled with the paper colour first, so that layer lines and stones do not run
        // through the number.
        const QRectF box = p.fontMetrics().boundingRect(label).translated(QPoint(int(middle - 24), int(y))).adjusted(-2, 0, 2, 0);
        p.fillRect(box, QColor(250, 250, 246));
        p.drawText(QPointF(middle - 24, y), label);
    }
    p.drawText(QPointF(48, (surface + topsoil) / 2 + 5), QStringLiteral("Topsoil"));
    p.drawText(QPointF(48, (topsoil + subsoil) / 2 + 5), QStringLiteral("Subsoil"));
    p.drawText(QPointF(48, subsoil + 26), QStringLiteral("Natural"));

    // Scale bar: one metre in tenths, and the drawing's scale.
    const double barLeft = 40, barTop = kHeight - 44;
    // At 420 pixels a metre the bar shows half a metre, 210 pixels, and is labelled so. The
    // comparison with `metre` further down is exact because the value is copied unchanged.
    const double bar = metre >= 400 ? metre / 2 : metre;
    const int divisions = 10;
    for (int k = 0; k < divisions; ++k) {
        p.setPen(QPen(pencil, 1));
        p.setBrush(k % 2 ? QColor(250, 250, 246) : pencil);
        p.drawRect(QRectF(barLeft + k * bar / divisions, barTop, bar / divisions, 8));
    }
    p.setFont(font(13));
    p.drawText(QPointF(barLeft - 3, barTop - 6), QStringLiteral("0"));
    p.drawText(QPointF(barLeft + bar - 12, barTop - 6), bar == metre ? QStringLiteral("1m") : QStringLiteral("0.5m"));
    p.drawText(QPointF(barLeft + bar + 20, barTop + 9), QStringLiteral("Scale 1:%1").arg(metre >= 400 ? 5 : metre >= 200 ? 10 : 20));
    return image;
}

QImage makeBackground(const SiteModel &site, int width, std::uint64_t seed)
{
    const TerrainGrid &t = site.terrain;
    // The height follows from the shape of the terrain, so a pixel covers the same distance both
    // ways, apart from rounding. The extent needs a width above zero, and the grid at least two
    // columns and two rows for the interpolation below.
    const int height = int(std::lround(width * t.extent.height() / t.extent.width()));
    const int columns = t.columns, rows = t.rows;

    // Light from the north-west on the terrain, its heights exaggerated so that the roddons
    // and palaeochannels stand out of the flat fen.
    static const std::array<std::array<float, 3>, 8> tints = {{
        {{128, 142, 112}}, // fen
        {{214, 198, 156}}, // roddon
        {{182, 176, 126}}, // island
        {{168, 170, 118}}, // fen edge
        {{98, 124, 134}},  // channel
        {{208, 188, 140}}, // terrace
        {{148, 166, 156}}, // marsh
        {{176, 156, 114}}, // upland
    }};
    std::vector<float> colour(std::size_t(columns * rows) * 3);
    // The factor grows with the number of columns because finer cells have smaller height steps
    // between them; the shading thus stays about as strong at another grid resolution.
    const double exaggeration = 0.0045 * columns;
    // A unit vector towards the light, from the west and north and 45 degrees up.
    const double lx = -0.5, ly = 0.5, lz = 0.7071;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const auto h = [&](int cc, int rr) {
                return double(t.heights[std::size_t(std::clamp(rr, 0, rows - 1) * columns + std::clamp(cc, 0, columns - 1))]);
            };
            const double dx = (h(c + 1, r) - h(c - 1, r)) * exaggeration;
            const double dy = (h(c, r - 1) - h(c, r + 1)) * exaggeration; // north is up
            const double norm = std::sqrt(dx * dx + dy * dy + 1);
            // The light on the slope, divided by that on level ground, so flat land keeps its
            // tint. With dx = 0.5, rising to the east, the factor is about 1.21; with dx = -0.5 it
            // is about 0.58.
            const double shade = std::clamp(((-dx * lx) + (-dy * ly) + lz) / norm / lz, 0.35, 1.35);
            const double altitude = std::clamp(0.92 + 0.025 * h(c, r), 0.85, 1.12);
            // The landscape code is the row in `tints`, so the order of that table has to follow
            // the codes, and a new landscape needs a row of its own.
            const auto &tint = tints[t.landscapes[std::size_t(r * columns + c)]];
            for (int k = 0; k < 3; ++k)
                colour[std::size_t(r * columns + c) * 3 + std::size_t(k)] = float(tint[std::size_t(k)] * shade * altitude);
        }
    }

    QImage image(width, height, QImage::Format_RGB32);
    SampleRandom random(seed ^ 0xBAC4ULL);
    for (int y = 0; y < height; ++y) {
        // Matches pixel centres to cell centres: with 100 rows on 400 pixels, y = 200 gives
        // 49.625, so rows 49 and 50 are mixed with 0.625 for the second. The clamp stops short of
        // the last row so that r + 1 stays within the grid.
        const double gy = std::clamp((y + 0.5) * rows / height - 0.5, 0.0, rows - 1.001);
        const int r = std::min(int(gy), rows - 2);
        const double ty = gy - r;
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double gx = std::clamp((x + 0.5) * columns / width - 0.5, 0.0, columns - 1.001);
            const int c = std::min(int(gx), columns - 2);
            const double tx = gx - c;
            int rgb[3];
            for (int k = 0; k < 3; ++k) {
                const auto v = [&](int cc, int rr) { return double(colour[std::size_t(rr * columns + cc) * 3 + std::size_t(k)]); };
                const double a = v(c, r) + (v(c + 1, r) - v(c, r)) * tx;
                const double b = v(c, r + 1) + (v(c + 1, r + 1) - v(c, r + 1)) * tx;
                // Shade and altitude together can lift a light tint above 255, so the limit is
                // applied here, after mixing.
                rgb[k] = std::clamp(int(a + (b - a) * ty), 0, 255);
            }
            line[x] = qRgb(rgb[0], rgb[1], rgb[2]);
        }
    }

    // The modern drainage of the fen: straight dykes between the fields of the low ground.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double pixelsPerMetre = width / t.extent.width();
    // The lower limit of 6 pixels keeps the dykes apart on a small map and makes sure the loop
    // over x moves on.
    const double spacing = std::max(6.0, 160 * pixelsPerMetre);
    p.setPen(QPen(QColor(70, 96, 110, 120), std::max(1.0, 2.5 * pixelsPerMetre)));
    for (double x = random.uniform(0, spacing); x < width; x += spacing * random.uniform(0.7, 1.3)) {
        // Only across the fen: a dyke ends where the ground rises.
        double from = -1;
        for (double y = 0; y <= height; y += 4) {
            // Picture rows count downwards while northings grow upwards, so y is taken off the
            // extent's largest y value.
            const QPointF at(t.extent.left() + x / pixelsPerMetre, t.extent.bottom() - y / pixelsPerMetre);
            const int l = y < height ? t.landscapeAt(at) : land::Upland;
            const bool low = l == land::Fen || l == land::Marsh || l == land::Roddon || l == land::Channel;
            if (low && from < 0)
                from = y;
            // `from` is -1 outside low ground, so one line across the map can break into several
            // dykes. Their ends are accurate to the step of 4 pixels.
            if (!low && from >= 0) {
                p.drawLine(QPointF(x, from), QPointF(x, y));
                from = -1;
            }
        }
    }
    return image;
}

} // namespace sample
