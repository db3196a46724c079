#pragma once

// Writes a whole dataset as an open archive: a BagIt bag (see common/BagIt.h) whose data/
// folder holds
//   tables/            every table of the attribute database as CSV (data/uTablePackage.h)
//   datapackage.json   the Data Package describing them: fields, types, keys and links
//   gis/dataset.gpkg   every vector layer of the project, named as in the project
//   gis/NAME.tif       every raster layer of the project as a GeoTIFF
//   gis/layers.csv     which project layer is which layer or file of the archive
//   gis/styles/        the project file, the layers' configuration files and the category tree
//                      as they are, and the category tree as JSON (category-tree.json)
//   gis/spatialdata/   the further layer files the category tree names, as they are
//   images/            the photographs and section drawings, and images.csv linking each
//                      file to its interventions
//   README.txt         what each folder holds and how the tables link
// The bag is made in a temporary folder beside the target and renamed to it at the end, so
// a failure or a cancel leaves nothing behind. The dataset's own files are only read.
//
// No windows: the window's command runs it as a job, delvescope-cli archive directly.

#include <QString>

#include <functional>

namespace archive {

/// What the archive is made from.
struct ArchiveSource {
    QString root;         ///< the dataset's folder
    QString name;         ///< the dataset's name (NAME.ini, NAME.dat)
    QString description;  ///< as the registry describes it
    QString projectFile;  ///< the project file as it is on disk now (.ini, or .ttkgp while open)
    QString databaseCopy; ///< the SQLite copy of the attribute database (see data/uMdbCache.h)
};

/// Reports of a write under way, and the way to stop it. Either may be empty.
struct ArchiveProgress {
    /// What is being written, and how far the whole write is (`total` < 0: not known).
    std::function<void(const QString &text, qint64 done, qint64 total)> progress;
    /// True stops the write at its next check (concurrency::JobCancelled is thrown).
    std::function<bool()> cancelled;
    /// Told of what the archive leaves out (a layer whose file is missing or unreadable).
    std::function<void(const QString &message)> warn;
};

/// Why an archive of the dataset in `root` must not be written to `target`, or empty when it
/// may: an existing file, a folder that is not empty, a folder inside the dataset.
QString archiveTargetRefusal(const QString &target, const QString &root);

/// Writes the archive of `source` to the folder `target`. Throws ProgramError with the user's
/// message on failure, concurrency::JobCancelled when cancelled; either way no folder is left.
void writeDatasetArchive(const ArchiveSource &source, const QString &target, const ArchiveProgress &report = {});

/// The folder (under data/gis/styles/) of a bag that holds the project file, and the name of the
/// table of the layers (under data/gis/).
inline const char *const kStylesFolder = "data/gis/styles";
inline const char *const kLayerTable = "data/gis/layers.csv";

} // namespace archive
