#pragma once

// Opens a project file (INI text: "TatukGIS", "TatukGIS Layer<n>", "TatukGIS Hierarchy") into
// a map. The file is only read.

#include <QString>

namespace gis {

class GisMap;

class GisProjectReader {
public:
    /// Replaces what `map` holds with the project at `path`:
    ///  1. closes the map and reads the project keys of "TatukGIS";
    ///  2. counts the layers: n = 1, 2, ... while "TatukGIS Layer<n>" has a non-empty Path;
    ///  3. with drawing locked, for each n in order (layer 1 at the bottom): resolves Path
    ///     against the project folder (either separator, any letter case; "FILE.gpkg|LAYER"
    ///     names one layer of a GeoPackage), creates the layer by
    ///     the file's extension with the name Name (an entry no format matches is skipped),
    ///     gives it its configuration file (Config, else Path, resolved likewise, ".ini"
    ///     appended unless present) and adds it; a failure is collected and loading goes on;
    ///  4. keeps the "TatukGIS Hierarchy" lines, zooms to the full extent, then applies the
    ///     VisibleExtent keys present;
    ///  5. unlocks and, when any layer failed, throws one GisError listing the failures, one
    ///     per line (the other layers stay loaded).
    /// Throws GisError at once when the file cannot be read.
    static void open(GisMap &map, const QString &path);

    /// The largest layer number looked at.
    static constexpr int kMaxLayers = 999999;
};

} // namespace gis
