#pragma once

// Adds a published dataset's folder to a registry of installed datasets ("plotwright.ini"),
// so that a dataset copied by hand opens like one its publisher installed. The folder must
// hold the dataset's category tree file NAME.dat and its project file NAME.ini (or NAME.ttkgp,
// as a dataset left open by an earlier run has it); NAME becomes the registered name.
// The folder may instead be an open archive the program wrote (see uArchiveDataset.h): its
// checksums are verified and the dataset folder made for it is registered.

#include <QString>

struct TRegisterResult {
    enum Outcome {
        Registered,    ///< the dataset is in the registry (added, or its line brought up to date)
        NoTreeFile,    ///< the folder holds no NAME.dat (or is no folder)
        NoProjectFile, ///< NAME.dat is there but not its project file
        WriteFailed,   ///< the registry file could not be read or written
        BadArchive,    ///< an archive that is damaged, altered or not the program's
    };
    Outcome outcome = NoTreeFile;
    QString name;    ///< the dataset's name, when one was found
    QString description; ///< the description registered
    QString message; ///< what to tell the user, in every case
};

/// Registers the dataset in `folder` in `registryFile` (made when missing, with its folders),
/// with `description` (empty: one naming the folder). The file is replaced whole, only once
/// the new one is complete; on refusal or failure it is left as it was.
TRegisterResult RegisterDatasetFolder(const QString &folder, const QString &registryFile, const QString &description = {});
