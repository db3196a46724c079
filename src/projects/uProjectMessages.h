#pragma once

// The messages of opening a dataset, and the setting they name.

#include <QString>

/// The settings key of the download address: where the datasets can be had. It has no
/// default; the messages that name it say where else to turn when it is not set.
inline constexpr const char *kDatasetDownloadAddressKey = "DatasetDownloadAddress";

/// The download address: the value of DatasetDownloadAddress in the program's settings when
/// it is set, else empty.
QString DatasetDownloadAddress();

/// The line break inside these messages: LF then CR.
inline constexpr const char *kMessageBreak = "\n\r";

/// No dataset can be opened; the dataset is to be had from `downloadAddress`, or from its
/// publisher when that is empty.
QString NotInstalledMessage(const QString &downloadAddress = DatasetDownloadAddress());
/// No dataset can be opened and the system registry file is missing.
QString NotInstalledWithInstallHintMessage(const QString &downloadAddress = DatasetDownloadAddress());
/// The map engine could not open the project file `projectFile`; `engineError` is its text.
QString CannotOpenMessage(const QString &projectFile, const QString &engineError);
/// The project file `rootAndName` + ".ini" could not be renamed to `projectFile`.
QString RenameFailedMessage(const QString &rootAndName, const QString &projectFile);
