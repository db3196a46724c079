#pragma once

// The pieces a sample dataset is made of, each written into the dataset folder `root`.

#include "LegendTreeWriter.h"
#include "SiteModel.h"
#include "mdb/MdbWriter.h"

#include <QString>

#include <cstdint>

namespace sample {

/// Relative paths of the files inside a dataset folder.
namespace files {
inline const QString kFeatures = QStringLiteral("Features.shp");
inline const QString kEntities = QStringLiteral("mapping/DetailedEntities.shp");
inline const QString kBaseMapping = QStringLiteral("mapping/BaseMapping.shp");
inline const QString kBackground = QStringLiteral("mapping/Background.tif");
inline const QString kBaseMappingStyle = QStringLiteral("mapping/styles/BaseMapping.ini");
inline const QString kFinds = QStringLiteral("spatialdata/allfinds.shp");
inline const QString kSamples = QStringLiteral("spatialdata/allsamples.shp");
inline const QString kChannels = QStringLiteral("spatialdata/Palaeochannels.shp");
inline const QString kBoreholes = QStringLiteral("spatialdata/Boreholes/Boreholes.shp");
inline const QString kElevation = QStringLiteral("spatialdata/Elevation.asc");
} // namespace files

/// The shapefiles and rasters of the map and of the "spatialdata" folder.
bool writeMapLayers(const SiteModel &site, const QString &root, std::uint64_t seed, QString *error);

/// The project file root/name.ini and the configuration file of every layer.
bool writeProjectFiles(const SiteModel &site, const QString &root, const QString &name, QString *error);

/// The nodes of the category tree, top-level headings first.
std::vector<TreeNode> categoryTree(const SiteModel &site);

/// The attribute database. Layout 2 adds the version table and the context register.
mdbwriter::Database attributeDatabase(const SiteModel &site, int layout);

/// Photographs and section drawings, named as the attribute database numbers them.
bool writeImages(const SiteModel &site, const QString &root, int layout, std::uint64_t seed, QString *error);

} // namespace sample
