#pragma once

// A complete dataset folder as a publisher installs it: the map project with its layer
// configuration files, the shapefiles and rasters, the category tree file, the attribute
// database, the photographs and section drawings, and an entry in the dataset registry.

#include "SiteModel.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace sample {

struct SampleOptions {
    QString outputDir;                 ///< the dataset is written to outputDir/name
    QString name = QStringLiteral("WendlowFen");
    std::uint64_t seed = 1;
    DatasetSize size = DatasetSize::Small;
    int layout = 1;                    ///< 1: images by number; 2: version table, site-code folders
    QString registryFile;              ///< empty: no registry entry is written
};

struct SampleResult {
    QString root;         ///< the dataset folder, ending in "/"
    QString projectFile;  ///< root + name + ".ini"
    QString description;
};

using ProgressReport = std::function<void(const QString &step)>;

/// Writes the dataset. It is built in a staging folder beside its final place and moved
/// there when complete, so an interrupted run never leaves a half-made dataset behind.
/// Fails when the dataset folder already exists.
bool generateSampleDataset(const SampleOptions &options, SampleResult *result, QString *error,
                           const ProgressReport &progress = {});

/// Adds `name` = `root` to the Projects section and `name` = `description` to the Details
/// section of the registry file `registryFile`, keeping every line it already holds; an
/// existing entry of the same name is replaced. Written through a temporary file.
bool addRegistryEntry(const QString &registryFile, const QString &name, const QString &root,
                      const QString &description, QString *error);

} // namespace sample
