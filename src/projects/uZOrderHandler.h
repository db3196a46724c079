#pragma once

// Where a newly added raster layer goes in the map's drawing order.

namespace gis {
class GisLayer;
class GisMap;
} // namespace gis

/// Puts `layer`, a raster just added on top of the drawing order of `map`, in its place.
/// A layer may stay above it when it is a vector layer, shares its file, or is a raster whose
/// area times 1.1 is smaller than the new layer's; walking the drawing order from the bottom,
/// the new layer is moved next to each layer that may not (so it ends beside a larger raster, under
/// the vector layers above that raster). When every layer may stay above it, it goes to the
/// very bottom. A vector layer, or a layer that is not in `map`, is left where it is.
void PlaceRasterLayer(gis::GisMap &map, gis::GisLayer &layer);
