#pragma once

// Writing one map layer to a file: the whole layer, or only the categories it shows (the
// selection copy into a temporary layer, then that layer written). No windows: the export
// command runs it as a job (its status texts, progress and cancel are the job's), and
// `delvescope-cli export` runs it with none.

#include "common/Job.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class DatasetSession;

namespace gis {
class GisLayerVector;
class GisMap;
}

/// Why an export must not write `file`: a message naming the file it would change, or empty
/// when it may be written. An export writes `file` and files beside it of the same name with
/// other extensions (".shx", ".dbf", ".prj", ".tfw"...); none of them may be, in any letter
/// case, a file inside `datasetFolder` (the open dataset's folder tree; when empty, the folder
/// of `map`'s project file, if it has one) or a file
/// of a layer of `map` (its file and the files beside it of the same name). The program
/// changes nothing of a dataset, and a layer's files are read while the map shows it.
QString ExportTargetRefusal(const QString &file, const QString &datasetFolder, const gis::GisMap &map);

/// The message listing what an export of `layerName` could not read (the `unread` list the
/// writing functions fill), or empty when `unread` is.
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
/// "Features" and "Detailed Entities" are classified by "LANDSCAPE" from now on (in the
/// session's field memory); for them and for the finds and samples layers the query is the
/// chosen landscapes' (the session's display, possibly empty); empty for every other layer.
QString PrepareSelectionQuery(const QString &layerName, DatasetSession &session);

/// Copies the shapes of `source`'s shown display sections into `target` (with the fields of
/// `source`), section by section; `field`, when not empty, is the field the layer is
/// classified by (each section then selects its value of it); `selection`, when not empty,
/// limits them (and alone selects every chosen landscape of "Features" and "Detailed
/// Entities"). A layer of one section or none leaves `target` empty. `job`, when given, is told
/// the count and the progress and may cancel the copy (GisError); a section's query that cannot
/// be read is added to `unread` when given.
void SelectionCopy(gis::GisLayerVector &target, const gis::GisLayerVector &source, const QString &selection,
                   const QString &field, concurrency::Job::Context *job = nullptr, QStringList *unread = nullptr);

/// Writes the shown categories of `source` to `file`: a temporary layer named after the file
/// followed by "tmp", held by the export alone, takes the copy. Returns the number of shapes
/// written. Throws GisError when it cannot be written or is cancelled (no file is left).
/// `source` is only read: another thread may read it at the same time.
std::uint32_t WriteSelection(const gis::GisLayerVector &source, const QString &file, const QString &selection,
                             const QString &field, concurrency::Job::Context *job = nullptr, QStringList *unread = nullptr);

/// Writes every shape of `source` to `file`. Throws GisError as WriteSelection().
void ExportWholeLayer(const gis::GisLayerVector &source, const QString &file, concurrency::Job::Context *job = nullptr);
