#pragma once

// The subcommands of delvescope-cli. Each takes the arguments after its own name, writes
// its result to `out` and its complaints to `err`, and returns the process exit code.

#include <QStringList>
#include <QTextStream>

struct TMyRec;
namespace gis {
class GisMap;
class GisViewport;
}

namespace cli {

int runInfo(const QStringList &args, QTextStream &out, QTextStream &err);
int runRender(const QStringList &args, QTextStream &out, QTextStream &err);
int runExport(const QStringList &args, QTextStream &out, QTextStream &err);
int runSql(const QStringList &args, QTextStream &out, QTextStream &err);
int runLocate(const QStringList &args, QTextStream &out, QTextStream &err);
int runGrid(const QStringList &args, QTextStream &out, QTextStream &err);
int runExportImage(const QStringList &args, QTextStream &out, QTextStream &err);
int runTree(const QStringList &args, QTextStream &out, QTextStream &err);
int runRecord(const QStringList &args, QTextStream &out, QTextStream &err);
int runCheck(const QStringList &args, QTextStream &out, QTextStream &err);
int runQuery(const QStringList &args, QTextStream &out, QTextStream &err);
int runArchive(const QStringList &args, QTextStream &out, QTextStream &err);
int runDistribution(const QStringList &args, QTextStream &out, QTextStream &err);

/// Opens the project file's map. What some layers could not read is told on `err` after `me`
/// ("delvescope-cli NAME: "), and the map is used without them; false (after saying why) when
/// no layer could be read.
bool openProjectMap(gis::GisMap &map, const QString &project, const QString &me, QTextStream &err);

/// Draws `map` as `view` shows it into `output`, a picture of the kind its extension names (PNG
/// when it names none), written whole or not at all. What the draw could not read is told on
/// `err` after `me`; false after saying so when the file cannot be written.
bool writeMapPicture(gis::GisMap &map, const gis::GisViewport &view, const QString &output, const QString &me,
                     QTextStream &err);

/// "FIELD=VALUE[:COLOUR]" as the record of a category node; false when it has no field or value.
bool parseCategory(const QString &text, TMyRec &rec);
/// "LAYER:FIELD" as the record of a classification node.
bool parseClassify(const QString &text, TMyRec &rec);

} // namespace cli
