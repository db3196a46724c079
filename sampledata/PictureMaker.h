#pragma once

// Pictures for a sample dataset: photographs of excavated interventions, section drawings and
// the background map, drawn from a seed so that they look different yet come out the same.

#include <QImage>
#include <QRectF>
#include <QString>

#include <cstdint>

namespace sample {

struct SiteModel;

/// A photograph of soil with a cut feature, a ranging pole as scale bar and the view number.
QImage makePhotograph(int viewNumber, const QString &caption, std::uint64_t seed);

/// A section drawing: layers of fill in a cut, hatched on paper, with a scale bar and number.
QImage makeSectionDrawing(int sectionNumber, std::uint64_t seed);

/// A background map of the fen for `extent`, `width` pixels wide.
QImage makeBackground(const SiteModel &site, int width, std::uint64_t seed);

} // namespace sample
