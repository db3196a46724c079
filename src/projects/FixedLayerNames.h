#pragma once

// The layers a dataset's map gives fixed roles, by their names (compared exactly), and the
// coordinate system every dataset's map is drawn in.

#include <QString>

namespace layernames {
inline const QString Features = QStringLiteral("Features");                       ///< feature outlines
inline const QString DetailedEntities = QStringLiteral("Detailed Entities");      ///< cuts and layers within features
inline const QString BaseMapping = QStringLiteral("Archaeological base mapping"); ///< intervention outlines
inline const QString AllFinds = QStringLiteral("allfinds.shp");                   ///< finds, from "spatialdata"
inline const QString AllSamples = QStringLiteral("allsamples.shp");               ///< samples, from "spatialdata"
inline const QString Highlighted = QStringLiteral("Highlighted");                 ///< the records' highlight
inline const QString Drafting = QStringLiteral("Drafting");                       ///< the measured path
} // namespace layernames

/// EPSG code of the British National Grid, every dataset's coordinate system.
inline constexpr int kBritishNationalGrid = 27700;
