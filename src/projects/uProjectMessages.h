#pragma once

// The messages of opening a dataset, and the setting they name.

#include <QString>

class QSettings;

/// The default of the setting DatasetDownloadAddress: where the sample dataset can be had.
inline constexpr const char *kDefaultDatasetDownloadAddress = "https://delvescope.example.org/datasets";
/// The settings key of the download address.
inline constexpr const char *kDatasetDownloadAddressKey = "DatasetDownloadAddress";

/// The download address: the value of DatasetDownloadAddress in `settings` when given and
/// set, else the default.
QString DatasetDownloadAddress(const QSettings *settings = nullptr);

/// The line break inside these messages: LF then CR.
inline constexpr const char *kMessageBreak = "\n\r";

/// No dataset can be opened.
QString NotInstalledMessage(const QString &downloadAddress = DatasetDownloadAddress());
/// No dataset can be opened and the system registry file is missing.
QString NotInstalledWithInstallHintMessage(const QString &downloadAddress = DatasetDownloadAddress());
/// The map engine could not open the project file `projectFile`; `engineError` is its text.
QString CannotOpenMessage(const QString &projectFile, const QString &engineError);
/// The project file `rootAndName` + ".ini" could not be renamed to `projectFile`.
QString RenameFailedMessage(const QString &rootAndName, const QString &projectFile);
