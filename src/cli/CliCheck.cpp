// delvescope-cli check PROJECT [--format text|csv|html] [--out FILE]
// Checks the dataset of the project file and writes the report (to FILE, else the standard
// output). Exit status 0 when no problem was found, 1 with problems, 2 when the dataset could
// not be read (or the arguments are wrong, or the report could not be written).
#include "cli/CliCommands.h"

#include "checks/CheckReport.h"
#include "checks/DatasetCheck.h"

#include <QFileInfo>

namespace cli {

int runCheck(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const char *usage = "Usage: delvescope-cli check PROJECT [--format text|csv|html] [--out FILE]\n";
    QString project;
    QString formatText;
    QString output;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--format") && i + 1 < args.size()) {
            formatText = args[++i];
        } else if (a == QLatin1String("--out") && i + 1 < args.size()) {
            output = args[++i];
        } else if (project.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            project = a;
        } else {
            err << "delvescope-cli check: unexpected argument '" << a << "'\n" << usage;
            return 2;
        }
    }
    if (project.isEmpty()) {
        err << usage;
        return 2;
    }
    checks::ReportFormat format = output.isEmpty() ? checks::ReportFormat::Text : checks::reportFormatOfFile(output);
    if (!formatText.isEmpty()) {
        const auto named = checks::reportFormatOf(formatText);
        if (!named) {
            err << "delvescope-cli check: the format must be text, csv or html\n";
            return 2;
        }
        format = *named;
    }
    if (!QFileInfo(project).isFile()) {
        err << "delvescope-cli check: " << project << " is no project file (give the dataset's NAME.ini)\n";
        return 2;
    }

    const checks::CheckSource source = checks::sourceOfProjectFile(project);
    if (!output.isEmpty()) {
        const QString refusal = checks::reportTargetRefusal(output, source.root);
        if (!refusal.isEmpty()) {
            err << "delvescope-cli check: " << refusal << "\n";
            return 2;
        }
    }
    checks::CheckProblems problems;
    try {
        problems = checks::checkDataset(source);
    } catch (const checks::DatasetUnreadable &error) {
        err << "delvescope-cli check: " << error.message() << "\n";
        return 2;
    }
    if (output.isEmpty()) {
        out << QString::fromUtf8(checks::reportBytes(problems, format, source.name));
    } else {
        QString error;
        if (!checks::saveReport(output, problems, format, source.name, &error)) {
            err << "delvescope-cli check: " << error << "\n";
            return 2;
        }
        out << checks::summaryLine(problems, source.name) << "\n";
    }
    return problems.empty() ? 0 : 1;
}

} // namespace cli
