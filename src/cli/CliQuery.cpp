// delvescope-cli query PROJECT [QUERY] [--counts FACET] [--profile] [--interventions] --out FILE.csv|FILE.geojson
// Writes what the explore panel shows for a query, through the same index, query and writers:
// the finds (CSV in the finds grid's form, or GeoJSON points of the finds with coordinates, or
// with --interventions the outlines of their interventions with their counts), the counts of
// one facet (--counts), or the date profile (--profile).
#include "cli/CliCommands.h"

#include "common/ErrorMessage.h"
#include "data/uRecordset.h"
#include "engine/GisError.h"
#include "engine/GisMap.h"
#include "explore/DateProfile.h"
#include "explore/ExploreExport.h"
#include "explore/FindIndexLoader.h"
#include "explore/FindSearch.h"
#include "projects/DatasetSession.h"
#include "projects/uADOModule.h"
#include "records/uBrowserRows.h"
#include "projects/uLayerExport.h"

#include <QFileInfo>

namespace cli {

// Returns 2 when the arguments make no sense, 1 when the project, the output target or the dataset
// refuses, and 0 once a file is written. Everything that can be judged from the arguments alone is
// checked before the project is opened. Exceptions from the loader and the writers are not caught
// here; they reach the handler in main.
int runQuery(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const char *usage = "Usage: delvescope-cli query PROJECT [QUERY] [--counts FACET] [--profile] [--interventions] "
                        "--out FILE.csv|FILE.geojson\n";
    QString project;
    std::optional<QString> queryText;
    QString countsName;
    bool profile = false;
    bool interventions = false;
    QString output;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // An option that stands last, without its value, fails this test and falls through to the
        // final branch, where it is reported as unexpected.
        if (a == QLatin1String("--counts") && i + 1 < args.size()) {
            countsName = args[++i];
        } else if (a == QLatin1String("--profile")) {
            profile = true;
        } else if (a == QLatin1String("--interventions")) {
            interventions = true;
        } else if (a == QLatin1String("--out") && i + 1 < args.size()) {
            output = args[++i];
        } else if (project.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            project = a;
        } else if (!queryText && !a.startsWith(QLatin1String("--"))) {
            // The second free argument is the query and a third one is refused. Because the text
            // is optional, an empty query that was given is still parsed, while a missing one
            // leaves the default query.
            queryText = a;
        } else {
            err << "delvescope-cli query: unexpected argument '" << a << "'\n" << usage;
            return 2;
        }
    }
    if (project.isEmpty() || output.isEmpty() || (profile && !countsName.isEmpty())) {
        err << usage;
        return 2;
    }
    const QString suffix = QFileInfo(output).suffix().toLower();
    const bool geojson = suffix == QLatin1String("geojson") || suffix == QLatin1String("json");
    // GeoJSON can carry only finds or interventions, because counts and profile bins have no
    // geometry. Thus --profile with out.geojson ends here, and so does an output name without a
    // suffix.
    if ((!geojson && suffix != QLatin1String("csv")) || (geojson && (profile || !countsName.isEmpty()))) {
        err << "delvescope-cli query: the finds are written as .csv or .geojson, the counts and the profile as .csv\n";
        return 2;
    }
    std::optional<explore::Facet> countsFacet;
    // The assignment inside the condition runs only when a name was given, so countsFacet stays
    // empty both without --counts and after an unknown name, and only the latter is an error.
    if (!countsName.isEmpty() && !(countsFacet = explore::facetOfKey(countsName))) {
        err << "delvescope-cli query: there is no facet called \"" << countsName << "\"\n";
        return 2;
    }
    explore::FindQuery query;
    if (queryText) {
        const explore::ParsedQuery parsed = explore::parseQuery(*queryText);
        if (!parsed.query) {
            err << "delvescope-cli query: " << parsed.error << "\n";
            return 2;
        }
        query = *parsed.query;
    }

    DatasetSession session;
    // Declared after the session it works on, so it is destroyed before it.
    TADOModule module(session);
    if (!openProjectMap(session.map(), project, QStringLiteral("delvescope-cli query: "), err))
        return 1;
    const QFileInfo file(project);
    // An empty string means the target is acceptable, otherwise it holds the reason. The test
    // needs the opened map and has to come before any writer touches the output.
    const QString refusal = ExportTargetRefusal(output, file.absolutePath(), session.map());
    if (!refusal.isEmpty()) {
        err << "delvescope-cli query: " << refusal << "\n";
        return 1;
    }
    // The database is named by folder and base name: /data/site.ini gives "/data/" and "site".
    // Only the last suffix is dropped, so site.v2.ini gives "site.v2".
    module.ConnectDatabase(file.absolutePath() + QLatin1Char('/'), file.completeBaseName());

    const auto index = explore::loadFindIndex(session.database().copyPath(), explore::readMapFacts(session.map()));
    // A facet can be known by name and still be absent from this dataset, which is a failure of
    // the data (1) and not of the arguments (2).
    if (countsFacet && !index->offers(*countsFacet)) {
        err << "delvescope-cli query: this dataset gives no " << explore::facetCaption(*countsFacet) << " to count by\n";
        return 1;
    }
    // This is the search in explore, not a call back into this function.
    const explore::SearchResult result = explore::runQuery(*index, query);

    if (countsFacet) {
        const auto values = explore::facetValues(*index, result, *countsFacet);
        explore::writeCountsCsv(values, output);
        out << values.size() << " values written to " << output << "\n";
        return 0;
    }
    if (profile) {
        const auto bins = explore::dateProfile(*index, result.rows);
        explore::writeProfileCsv(bins, output);
        out << bins.size() << " bins written to " << output << "\n";
        return 0;
    }
    if (geojson) {
        if (interventions) {
            const int n = explore::writeInterventionsGeoJson(session.map(), result, output);
            out << n << " interventions written to " << output << "\n";
        } else {
            const int n = explore::writeFindPointsGeoJson(*index, result, output);
            out << n << " of " << result.rows.size() << " finds written to " << output << " (the others have no coordinates)\n";
        }
        return 0;
    }
    data::Recordset &rows = module.openAllFinds();
    const QList<qint64> numbers = explore::objectNumbers(*index, result);
    // The finds recordset is narrowed to the object numbers the search found, so the export writes
    // the recordset's own columns for just those records. The count reported below is taken from
    // the narrowed recordset, not from the search result.
    rows.setKeySubset(rows.fieldIndex(QStringLiteral("Object Number")), QSet<qint64>(numbers.begin(), numbers.end()));
    browserrows::exportRows(rows, data::csvColumnsOf(rows), output);
    out << rows.recordCount() << " records written to " << output << "\n";
    if (result.unplaced() > 0)
        out << result.unplaced() << " of them could not be placed on the map\n";
    return 0;
}

} // namespace cli
