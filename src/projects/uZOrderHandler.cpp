#include "projects/uZOrderHandler.h"

#include "engine/GisMap.h"

#include <algorithm>

namespace {

double areaOf(const gis::GisLayer &layer)
{
    const gis::GisExtent e = layer.extent();
    return (e.XMax - e.XMin) * (e.YMax - e.YMin);
}

/// Whether `other` may stay above the new raster `layer`.
bool staysAbove(const gis::GisLayer &other, const gis::GisLayer &layer)
{
    if (other.path() == layer.path())
        return true;
    if (other.isVector())
        return true;
    return 1.1 * areaOf(other) < areaOf(layer);
}

} // namespace

void PlaceRasterLayer(gis::GisMap &map, gis::GisLayer &layer)
{
    if (!layer.isRaster() || map.position(&layer) < 0)
        return;
    const int count = map.layerCount();
    int maxZ = 0;
    bool placed = false;
    for (int position = 0; position < count; ++position) {
        // Moving the new layer shifts the others: read the layer at this position afresh.
        gis::GisLayer *other = map.layer(position);
        if (!other)
            continue;
        const int z = map.zOrder(other);
        maxZ = std::max(maxZ, z);
        if (staysAbove(*other, layer))
            continue;
        map.setZOrder(&layer, z - 1);
        map.setZOrder(&layer, map.zOrder(&layer) + 1);
        placed = true;
    }
    if (!placed)
        map.setZOrder(&layer, maxZ + 10);
}
