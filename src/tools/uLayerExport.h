#pragma once

// Writing one map layer to a file: the whole layer, or only the categories it shows (the
// selection copy into a temporary layer, then that layer written). No windows: the export
// command and `delvescope-cli export` both run it, each with its own status and progress.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace gis {
class GisLayerVector;
class GisMap;
}

/// What an export reads from and reports to the program around it. Every member may be empty.
struct TExportLinks {
    /// The field a layer is classified by now (the program's record of current fields).
    std::function<QString(const QString &layer)> currentField;
    std::function<void(const QString &layer, const QString &field)> setCurrentField;
    /// The query of the landscapes chosen in the category tree ("LANDSCAPE In (...)"), or empty.
    std::function<QString()> selectionQuery;
    /// The export's status text (a status panel): read before, written while, put back after.
    std::function<QString()> statusText;
    std::function<void(const QString &text)> setStatusText;
    /// The progress of a long export, as the map's busy reports: (0, 0) to start,
    /// (position, maximum) on the way, (-1, -1) at the end.
    std::function<void(int position, int maximum)> busy;
    /// True once the user asked to stop.
    std::function<bool()> cancelled;
    /// Told what the export could not read (a category's query): the shapes it would have
    /// selected are missing from the file.
    std::function<void(const QString &message)> warn;
};

/// Why an export must not write `file`: a message naming the file it would change, or empty
/// when it may be written. An export writes `file` and files beside it of the same name with
/// other extensions (".shx", ".dbf", ".prj", ".tfw"...); none of them may be, in any letter
/// case, a file inside `datasetFolder` (the open dataset's folder tree; when empty, the folder
/// of `map`'s project file, if it has one) or a file
/// of a layer of `map` (its file and the files beside it of the same name). The program
/// changes nothing of a dataset, and a layer's files are read while the map shows it.
QString ExportTargetRefusal(const QString &file, const QString &datasetFolder, const gis::GisMap &map);

/// The message listing what an export of `layerName` could not read (as TExportLinks::warn
/// told it), or empty when `unread` is.
QString ExportWarningsMessage(const QString &layerName, const QStringList &unread);

/// The notice that refuses a GML export of "Archaeological base mapping" (whose file is
/// `layerFile`): where to get the file instead, the program's setting DatasetDownloadAddress
/// when it is set, else the dataset's publisher and the layer's own file.
QString BaseMappingGmlNotice(const QString &layerFile);

/// The status text of a finished export of `layerName` to `file`.
QString ExportFinishedText(const QString &layerName, const QString &file);

/// The kind of file an export writes, by the extension of its name (any letter case).
enum class TExportFormat { Unrecognized, Vector, Raster };
TExportFormat ExportFormatOf(const QString &fileName);

/// The selection query of an export of layer `layerName` limited to its shown categories:
/// "Features" and "Detailed Entities" are classified by "LANDSCAPE" from now on; for them and
/// for the finds and samples layers the query is the chosen landscapes' (possibly empty);
/// empty for every other layer.
QString PrepareSelectionQuery(const QString &layerName, const TExportLinks &links);

/// Copies the shapes of `source`'s shown display sections into `target` (with the fields of
/// `source`), section by section; `selection`, when not empty, limits them (and alone selects
/// every chosen landscape of "Features" and "Detailed Entities"). A layer of one section or
/// none leaves `target` empty. Throws GisError when the user cancels.
void SelectionCopy(gis::GisLayerVector &target, const gis::GisLayerVector &source, const QString &selection,
                   const TExportLinks &links);

/// Writes the shown categories of `source` to `file`: a temporary layer named after the file
/// followed by "tmp", held by the export alone, takes the copy. Returns the number of shapes
/// written. Throws GisError when it cannot be written or is cancelled (no file is left).
/// `source` is only read: another thread may read it at the same time.
std::uint32_t WriteSelection(const gis::GisLayerVector &source, const QString &file, const QString &selection,
                             const TExportLinks &links);

/// Writes every shape of `source` to `file`. Throws GisError as WriteSelection().
void ExportWholeLayer(const gis::GisLayerVector &source, const QString &file, const TExportLinks &links);
