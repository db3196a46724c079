/*
 * Turns a list of problems into the bytes of a text, CSV or HTML report and writes them to a file.
 * The text and HTML forms, the CSV rows and the kind count of the summary all take their groups
 * from byKind(), so order and counts agree between them. saveReport() opens the target, renders
 * through reportBytes() and commits at the end. It does not ask reportTargetRefusal() itself, so a
 * caller that must keep the dataset's folder untouched asks that first.
 */
#include "checks/CheckReport.h"

#include "checks/CheckKinds.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace checks {
namespace {

/// The problems grouped by kind, kinds in report order, each kind's problems as found.
std::vector<std::pair<QString, std::vector<const CheckProblem *>>> byKind(const CheckProblems &problems)
{
    // The groups hold pointers into `problems`, so they must not outlive it.
    std::vector<std::pair<QString, std::vector<const CheckProblem *>>> groups;
    std::vector<const CheckProblem *> sorted;
    sorted.reserve(problems.size());
    for (const CheckProblem &p : problems)
        sorted.push_back(&p);
    // A stable sort keeps the problems of one kind in the order they were found.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CheckProblem *a, const CheckProblem *b) { return kindOrder(a->kind) < kindOrder(b->kind); });
    for (const CheckProblem *p : sorted) {
        // Comparing with the last group is enough because the sort has put equal kinds side by
        // side; this relies on kindOrder() giving different kinds different places.
        if (groups.empty() || groups.back().first != p->kind)
            groups.push_back({p->kind, {}});
        groups.back().second.push_back(p);
    }
    return groups;
}

QString titleOf(const QString &kind)
{
    // An unknown kind is shown by its identifier, so its problems still appear in the report.
    const CheckKind *k = kindOf(kind);
    return k ? k->title : kind;
}

QString explanationOf(const QString &kind)
{
    const CheckKind *k = kindOf(kind);
    return k ? k->explanation : QString();
}

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    // Inner quotes are doubled before the outer ones are added, or the outer ones would be doubled
    // too: 5" pipe becomes "5"" pipe".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

std::optional<ReportFormat> reportFormatOf(const QString &word)
{
    const QString w = word.toLower();
    if (w == QLatin1String("text"))
        return ReportFormat::Text;
    if (w == QLatin1String("csv"))
        return ReportFormat::Csv;
    if (w == QLatin1String("html"))
        return ReportFormat::Html;
    return std::nullopt;
}

ReportFormat reportFormatOfFile(const QString &path)
{
    // Only the last extension counts: "report.csv.txt" is written as text.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return ReportFormat::Csv;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return ReportFormat::Html;
    return ReportFormat::Text;
}

QString summaryLine(const CheckProblems &problems, const QString &datasetName)
{
    if (problems.empty())
        return QStringLiteral("No problems found in %1.").arg(datasetName);
    const std::size_t kindCount = byKind(problems).size();
    // For three problems of two kinds this gives "3 problems of 2 kinds found in NAME." The name
    // goes in with the last call, so a "%1" inside it is not taken for a place to fill.
    return QStringLiteral("%1 %2 of %3 %4 found in %5.")
        .arg(problems.size())
        .arg(problems.size() == 1 ? QStringLiteral("problem") : QStringLiteral("problems"))
        .arg(kindCount)
        .arg(kindCount == 1 ? QStringLiteral("kind") : QStringLiteral("kinds"), datasetName);
}

QByteArray reportBytes(const CheckProblems &problems, ReportFormat format, const QString &datasetName)
{
    const auto groups = byKind(problems);
    QString out;
    switch (format) {
    case ReportFormat::Text:
        for (const auto &[kind, list] : groups) {
            out += QStringLiteral("%1 [%2]: %3\n").arg(titleOf(kind), kind).arg(list.size());
            for (const CheckProblem *p : list)
                out += QStringLiteral("  %1: %2\n").arg(p->record, p->detail);
        }
        out += summaryLine(problems, datasetName) + QLatin1Char('\n');
        break;
    case ReportFormat::Csv:
        // The header row is written even when there are no problems, and no summary follows, so a
        // reader of the table meets nothing but problems after it.
        out += QStringLiteral("Kind,Record,Problem\r\n");
        for (const auto &[kind, list] : groups) {
            for (const CheckProblem *p : list)
                out += csvField(kind) + QLatin1Char(',') + csvField(p->record) + QLatin1Char(',') + csvField(p->detail) + QStringLiteral("\r\n");
        }
        break;
    case ReportFormat::Html: {
        // Escaped once here and used twice below, as arg() fills both places marked %1.
        const QString title = QStringLiteral("Check of %1").arg(datasetName).toHtmlEscaped();
        out += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n</head>\n<body>\n<h1>%1</h1>\n").arg(title);
        out += QStringLiteral("<p>%1</p>\n").arg(summaryLine(problems, datasetName).toHtmlEscaped());
        for (const auto &[kind, list] : groups) {
            // The kind's identifier becomes the heading's id, so a link can lead straight to its
            // section.
            out += QStringLiteral("<h2 id=\"%1\">%2 (%3)</h2>\n<p>%4</p>\n<table>\n<tr><th>Record</th><th>Problem</th></tr>\n")
                       .arg(kind.toHtmlEscaped(), titleOf(kind).toHtmlEscaped())
                       .arg(list.size())
                       .arg(explanationOf(kind).toHtmlEscaped());
            for (const CheckProblem *p : list)
                out += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>\n").arg(p->record.toHtmlEscaped(), p->detail.toHtmlEscaped());
            out += QStringLiteral("</table>\n");
        }
        out += QStringLiteral("</body>\n</html>\n");
        break;
    }
    }
    return out.toUtf8();
}

namespace {

/// `path` made absolute with the links of its longest existing folder resolved, in lower case.
QString comparablePath(const QString &path)
{
    // Folders that do not exist yet cannot be resolved, so their names are set aside until an
    // existing one is reached. With only /data/site there, /data/site/new/r.csv leaves "new" and
    // "r.csv" in `rest`, to be added again after /data/site is resolved.
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    QStringList rest;
    while (!info.exists() && !info.isRoot() && info.fileName() != info.filePath()) {
        rest.prepend(info.fileName());
        const QString parent = info.absolutePath();
        // A folder that is its own parent would keep the loop going for ever.
        if (parent == info.absoluteFilePath())
            break;
        info = QFileInfo(parent);
    }
    // canonicalFilePath() is empty for a path that does not exist, hence the second choice.
    QString base = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    for (const QString &part : rest)
        base += QLatin1Char('/') + part;
    return QDir::cleanPath(base).toLower();
}

} // namespace

QString reportTargetRefusal(const QString &path, const QString &datasetRoot)
{
    if (datasetRoot.isEmpty())
        return {};
    const QString root = comparablePath(datasetRoot);
    const QString target = comparablePath(path);
    // The added slash keeps a neighbour apart: /data/site2/r.csv is not inside /data/site.
    if (target == root || target.startsWith(root + QLatin1Char('/')))
        return QStringLiteral("The report is not written into the dataset's folder %1, so that none of its files changes: choose a file elsewhere.")
            .arg(QDir::toNativeSeparators(QDir::cleanPath(datasetRoot)));
    return {};
}

bool saveReport(const QString &path, const CheckProblems &problems, ReportFormat format, const QString &datasetName, QString *error)
{
    QSaveFile file(path);
    // Callers may pass no `error`; the result is false either way.
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("The report cannot be written to %1: %2").arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    const QByteArray bytes = reportBytes(problems, format, datasetName);
    // Returning before commit() drops the temporary file and leaves an earlier report at `path` as
    // it was.
    if (file.write(bytes) != bytes.size())
        return fail(file.errorString());
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace checks
