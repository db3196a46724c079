#pragma once

// Pictures for a sample dataset: photographs of excavated interventions, section drawings and
// the background map, drawn from a seed so that they look different yet come out the same.

#include "SiteModel.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <vector>

namespace sample {

/// What a photograph or a section drawing shows.
struct PictureSubject {
    int number = 0;               ///< the view number or the section number
    int intervention = 0;
    std::vector<int> layers;      ///< the deposits filling the intervention, lowest first
    FeatureKind kind = FeatureKind::Pit;
    int landscape = 0;            ///< the ground it was dug into
    QString siteCode;
    QString viewFrom;             ///< photographs: the direction it was taken from
    std::uint64_t seed = 0;
};

/// A photograph of an excavated intervention in the natural ground, with a ranging pole as
/// scale and the photo board with the site code, the intervention and the view number.
QImage makePhotograph(const PictureSubject &subject);

/// A section drawing: the profile of the cut with its layers of fill numbered, the ground
/// above, a datum line, a scale bar and a title, drawn in pencil on drawing film.
QImage makeSectionDrawing(const PictureSubject &subject);

/// The background map: the terrain of `site` hill-shaded and tinted by landscape, covering
/// site.terrain.extent, `width` pixels wide.
QImage makeBackground(const SiteModel &site, int width, std::uint64_t seed);

} // namespace sample
