// delvescope-cli locate PROJECT NUMBER [--scope KIND]
// The result list of the locate window for NUMBER, through the same database module: one
// line per result, its kind, the number it is located by, whether the map holds its shapes and
// the extent a map of 1600 x 1000 pixels would show after locating it.
#include "cli/CliCommands.h"

#include "engine/GisError.h"
#include "engine/GisMap.h"
#include "engine/GisViewport.h"
#include "projects/DatasetSession.h"
#include "projects/uADOModule.h"

#include <QFileInfo>

namespace cli {
namespace {

QString extentText(const gis::GisExtent &e)
{
    return QStringLiteral("%1,%2,%3,%4").arg(e.XMin, 0, 'f', 3).arg(e.YMin, 0, 'f', 3).arg(e.XMax, 0, 'f', 3).arg(e.YMax, 0, 'f', 3);
}

/// Locates one result line as the locate window does; false when the kind locates nothing.
bool locateLine(TADOModule &module, const TSearchResult &line, bool &found)
{
    const QString &k = line.kind;
    if (!line.locateNo)
        return false;
    if (k == QLatin1String("Feature"))
        found = module.LocateFeature(*line.locateNo);
    else if (k == QLatin1String("Intervention") || k == QLatin1String("Deposit") || k == QLatin1String("Object") || k == QLatin1String("Sample"))
        found = module.LocateIntervention(*line.locateNo);
    else if (k == QLatin1String("Stratigraphic Group Deposit"))
        found = module.LocateSGDeposit(*line.locateNo);
    else
        return false;
    return true;
}

} // namespace

int runLocate(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString project;
    QString numberText;
    QString scope;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--scope") && i + 1 < args.size()) {
            scope = args[++i];
        } else if (project.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            project = a;
        } else if (numberText.isEmpty() && (!a.startsWith(QLatin1String("--")))) {
            numberText = a;
        } else {
            err << "delvescope-cli locate: unexpected argument '" << a << "'\n";
            return 2;
        }
    }
    if (project.isEmpty() || numberText.isEmpty()) {
        err << "Usage: delvescope-cli locate PROJECT NUMBER [--scope KIND]\n";
        return 2;
    }
    bool ok = false;
    const int number = numberText.toInt(&ok);
    if (!ok) {
        err << "delvescope-cli locate: Value must be numeric\n";
        return 2;
    }

    DatasetSession session;
    TADOModule module(session);
    if (!openProjectMap(session.map(), project, QStringLiteral("delvescope-cli locate: "), err))
        return 1;
    const QFileInfo file(project);
    module.ConnectDatabase(file.absolutePath() + QLatin1Char('/'), file.completeBaseName());

    gis::GisViewport view;
    view.setSize(QSize(1600, 1000));
    module.setViewport(&view);
    for (const TSearchResult &line : module.SearchNumber(number)) {
        if (!scope.isEmpty() && line.kind.compare(scope, Qt::CaseInsensitive) != 0)
            continue;
        out << line.kind << '\t' << (line.locateNo ? QString::number(*line.locateNo) : QString());
        view.showWhole(session.map().extent());
        module.ClearHighlight();
        bool found = false;
        if (!locateLine(module, line, found)) {
            out << (line.locateNo ? "\n" : "\tin no intervention\n");
            continue;
        }
        if (found)
            out << "\tmapped\t" << extentText(view.visibleExtent()) << '\n';
        else
            out << "\tnot mapped\n";
    }
    return 0;
}

} // namespace cli
