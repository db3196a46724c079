#pragma once

// Opening an open archive (a BagIt bag the program wrote, see archive/DatasetArchive.h) as a
// dataset. The bag itself is never changed: its checksums are verified, then a dataset folder
// of the program's own is laid out in the per-user cache, through which the session opens it
// as any dataset:
//   NAME.ini        the archive's project file with each layer's Path (and Config) naming
//                   the archive's GeoPackage layer, GeoTIFF and configuration file
//   NAME.dat        a link to the archive's category tree file
//   AttributeData   a link to the archive's data/ folder, whose datapackage.json the
//                   attribute database is read from (instead of an Access file)
//   Photos, Sections, spatialdata   links to the archive's images and further layer files

#include <QString>

struct TArchiveDataset {
    bool ok = false;
    QString folder;      ///< the dataset folder made for the archive, ending in "/"
    QString name;        ///< the dataset's name
    QString description; ///< the archive's description of it
    QString message;     ///< what went wrong (naming a damaged or altered file); empty when ok
};

/// Verifies the bag in `bag` and lays out its dataset folder (made again when it exists).
/// Nothing is made when the bag is damaged or was not written by this program.
TArchiveDataset PrepareArchiveDataset(const QString &bag);
