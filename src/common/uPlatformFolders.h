#pragma once

// Where the program finds and keeps things on this system. Every location can be moved by
// an environment variable, so tests and packagers never touch a user's real files:
//
//   DELVESCOPE_SYSTEM_DIR       system configuration folder (default /etc)
//   XDG_DATA_HOME               per-user application data (default ~/.local/share)
//   DELVESCOPE_COMMON_DATA_DIR  all-users application data (default /usr/local/share, then /usr/share)
//   XDG_CACHE_HOME              cache (default ~/.cache)
//   TMPDIR                      temporary files (default /tmp)

#include <QString>

namespace platform {

/// Name of the installed-dataset registry file.
inline constexpr const char *kRegistryFileName = "plotwright.ini";
/// Folder of the publisher inside the application-data folders.
inline constexpr const char *kPublisherFolder = "QuarnbyArchaeology";
/// Folder of the program's own per-user data inside the publisher folder.
inline constexpr const char *kProgramDataFolder = "Plotwright";

/// The system configuration folder, where a system-wide registry file lives.
QString WindowsFolder();
/// The folder of the running program file.
QString ProgramFolder();
/// Per-user application data.
QString LocalAppDataFolder();
/// All-users application data: DELVESCOPE_COMMON_DATA_DIR when set; otherwise the first of
/// /usr/local/share and /usr/share that holds `lookFor` (a path relative to it), else
/// /usr/local/share.
QString CommonAppDataFolder(const QString &lookFor = {});
/// The program's cache folder (made on demand by its users).
QString CacheFolder();
/// The temporary folder.
QString TempFolder();
/// The per-user data folder of the program: LocalAppDataFolder()/QuarnbyArchaeology/Plotwright.
QString UserDataFolder();
/// The per-user registry file: LocalAppDataFolder()/QuarnbyArchaeology/plotwright.ini.
QString UserRegistryFile();

/// The program's own settings file: UserDataFolder()/Delvescope.ini.
QString ProgramSettingsFile();

/// The program's version in four parts, for example "0.1.0.0".
QString ProgramVersion();

} // namespace platform
