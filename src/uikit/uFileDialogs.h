#pragma once

// The program's file dialogs start in the folder last used for the same kind of file (kept in
// the user's settings file), else in the home folder: never in the program's working folder,
// which is no place the user chose. A file saved takes its extension in lower case.

#include <QString>

class QFileDialog;

namespace filedialogs {

/// The kinds of file whose folder is remembered apart.
inline constexpr const char *kMapLayers = "MapLayers";             ///< layers added to the map
inline constexpr const char *kLayerExports = "LayerExports";       ///< map layers exported
inline constexpr const char *kImageExports = "ImageExports";       ///< grid images exported
inline constexpr const char *kTableExports = "TableExports";       ///< record grids as CSV or XML
inline constexpr const char *kRecordDocuments = "RecordDocuments"; ///< feature records as RTF
inline constexpr const char *kCharts = "Charts";                   ///< dating charts as pictures
inline constexpr const char *kDatasetFolders = "DatasetFolders";   ///< dataset folders registered
inline constexpr const char *kCheckReports = "CheckReports";       ///< dataset checks saved

/// The folder last used for files of `kind` when it still exists, else the home folder.
QString lastFolder(const QString &kind);
/// Remembers `folder` as the last used for files of `kind` (in the program's settings file;
/// a settings file that cannot be written leaves the folder unremembered).
void rememberFolder(const QString &kind, const QString &folder);
/// `file` with its extension in lower case ("Plan.TIF" becomes "Plan.tif").
QString withLowerCaseExtension(const QString &file);

/// Runs `dialog` from the folder last used for `kind`. On OK remembers the folder chosen from
/// (for a folder chooser, the folder the chosen one is in) and returns the file or folder
/// chosen, a file to save with its extension in lower case; empty on Cancel.
QString exec(QFileDialog &dialog, const QString &kind);

} // namespace filedialogs
