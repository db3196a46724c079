#pragma once

// The engine's registry of formats: which layer reads a file, chosen by its extension.

#include "engine/GisLayer.h"

#include <QString>

#include <memory>

namespace gis {

class GisLayerFactory {
public:
    enum class Format { None, Vector, Raster, Unsupported };

    /// What the extension of `path` names (case-insensitive); `path` may name a layer of a
    /// file as "FILE|LAYER" (see GisLayerSource.h). A GeoPackage counts as vector here.
    static Format formatOf(const QString &path);
    /// True for a project file (".ttkgp", ".ini").
    static bool isProjectFile(const QString &path);
    /// A new, not yet opened layer for `path` named `name` (the file name when empty); null
    /// when no format matches the extension. A GeoPackage is opened to see whether the layer
    /// it names is a raster. Throws GisError naming the format when the
    /// extension belongs to a format this engine cannot read (AutoCAD DWG, PixelStore).
    static std::unique_ptr<GisLayer> create(const QString &path, const QString &name = {});
};

} // namespace gis
