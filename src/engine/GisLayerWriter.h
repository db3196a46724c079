#pragma once

// Writes a whole vector layer into a new file through OGR: ESRI Shapefile (".shp"), MapInfo
// Interchange (".mif"), AutoCAD DXF (".dxf"), GML 2 (".gml"), GeoPackage (".gpkg") or GeoJSON
// (".geojson"), by the file's extension. The
// files are made in a private folder beside the target and moved into place only when all of
// them are complete, so a failure leaves no file (and an earlier file of the name untouched).

#include <QString>

#include <cstdint>
#include <functional>

namespace gis {

class GisLayerVector;

/// Reports of a write under way, and the way to stop it.
struct GisWriteProgress {
    /// (shapes written, shapes to write), every few hundred shapes and at the end.
    std::function<void(std::uint32_t done, std::uint32_t total)> progress;
    /// Asked with every report; true stops the write, which then throws GisError and leaves
    /// no file.
    std::function<bool()> cancelled;
};

class GisLayerWriter {
public:
    /// True for the extensions written (".shp", ".mif", ".dxf", ".gml", ".gpkg", ".geojson",
    /// any letter case).
    static bool canWrite(const QString &path);
    /// Writes every shape of `layer` (all shape kinds, the whole extent, no scope, deleted
    /// shapes left out) with its attributes and, where the format holds one, the coordinate
    /// system. Throws GisError naming the file when it cannot be written.
    static void write(const GisLayerVector &layer, const QString &path, const GisWriteProgress &report = {});
    /// Shapes written between two progress reports.
    static constexpr std::uint32_t kReportEvery = 512;
};

} // namespace gis
