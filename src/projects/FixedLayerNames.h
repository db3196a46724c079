#pragma once

// The layers a dataset's map gives fixed roles, by their names (compared exactly).

#include <QString>

namespace layernames {
inline const QString Features = QStringLiteral("Features");                       ///< feature outlines
inline const QString DetailedEntities = QStringLiteral("Detailed Entities");      ///< cuts and layers within features
inline const QString BaseMapping = QStringLiteral("Archaeological base mapping"); ///< intervention outlines
inline const QString AllFinds = QStringLiteral("allfinds.shp");                   ///< finds, from "spatialdata"
inline const QString AllSamples = QStringLiteral("allsamples.shp");               ///< samples, from "spatialdata"
} // namespace layernames
