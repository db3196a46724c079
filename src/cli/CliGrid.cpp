// delvescope-cli grid PROJECT finds|samples [--filter TEXT] [--sort FIELD[:desc]] --out FILE.csv|FILE.xml
// Writes what the record browser of all finds or all samples exports after that filter and
// sort, through the same database module and the browser's own sort, filter and export.
#include "cli/CliCommands.h"

#include "data/uRecordset.h"
#include "projects/DatasetSession.h"
#include "projects/uADOModule.h"
#include "records/uBrowserRows.h"

#include <QFileInfo>

namespace cli {

// Opens the finds or samples as one recordset, sorts and filters it in place, and exports what is
// left. Every failure reported here returns 2, including an unknown field or a memo field, which
// show up after the database is open.
int runGrid(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const char *usage = "Usage: delvescope-cli grid PROJECT finds|samples [--filter TEXT] [--sort FIELD[:desc]] "
                        "--out FILE.csv|FILE.xml\n";
    QString project;
    QString which;
    QString filter;
    QString sort;
    QString output;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--filter") && i + 1 < args.size()) {
            filter = args[++i];
        } else if (a == QLatin1String("--sort") && i + 1 < args.size()) {
            sort = args[++i];
        } else if (a == QLatin1String("--out") && i + 1 < args.size()) {
            output = args[++i];
        } else if (project.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            // The first plain argument is the project and the second the kind of record; a third
            // is refused. The kind is compared exactly, so "Finds" only brings up the usage.
            project = a;
        } else if (which.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            which = a;
        } else {
            err << "delvescope-cli grid: unexpected argument '" << a << "'\n" << usage;
            return 2;
        }
    }
    if (project.isEmpty() || output.isEmpty() || (which != QLatin1String("finds") && which != QLatin1String("samples"))) {
        err << usage;
        return 2;
    }
    // Checked before the database is opened, as the extension alone decides the export format.
    if (browserrows::exportKindOf(output) == browserrows::ExportKind::Unrecognized) {
        err << "delvescope-cli grid: " << browserrows::unrecognizedExtensionMessage() << "\n";
        return 2;
    }

    DatasetSession session;
    TADOModule module(session);
    const QFileInfo file(project);
    module.ConnectDatabase(file.absolutePath() + QLatin1Char('/'), file.completeBaseName());
    // The recordset is reached through a reference that comes from the module, so it must not be
    // used after the module is gone.
    data::Recordset &rows = which == QLatin1String("finds") ? module.openAllFinds() : module.openAllSamples();

    if (!sort.isEmpty()) {
        QString name = sort;
        QString direction = browserrows::kAscending;
        // The last colon separates the direction: "Material:desc" has it at index 8, giving the
        // field "Material" and descending order. Without a colon the whole text is the field and
        // the order is ascending. A field name that itself contains a colon needs the direction
        // spelled out.
        const int colon = sort.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            const QString how = sort.mid(colon + 1);
            if (how.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0)
                direction = browserrows::kDescending;
            else if (how.compare(QLatin1String("asc"), Qt::CaseInsensitive) != 0) {
                err << "delvescope-cli grid: --sort takes FIELD, FIELD:asc or FIELD:desc\n";
                return 2;
            }
            name = sort.left(colon);
        }
        const int field = rows.fieldIndex(name);
        if (field < 0) {
            err << "delvescope-cli grid: the " << which << " have no field " << name << "\n";
            return 2;
        }
        if (!browserrows::sortBy(rows, field, direction)) {
            err << "delvescope-cli grid: " << name << " is a memo field, which the browser does not sort\n";
            return 2;
        }
    }
    if (!filter.isEmpty())
        rows.setFilter(filter);
    // The columns come from the same recordset that was sorted and filtered, and the count below
    // is read after the filter is set.
    browserrows::exportRows(rows, data::csvColumnsOf(rows), output);
    out << rows.recordCount() << " records written to " << output << "\n";
    return 0;
}

} // namespace cli
