#pragma once

// A check's problems written out: as text (one block per kind, one summary line at the end),
// as CSV (one row per problem) or as an HTML page (a section per kind with its count, its
// explanation and a table of its records). Problems are listed by kind in report order.

#include "checks/CheckProblem.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace checks {

enum class ReportFormat { Text, Csv, Html };

/// "text", "csv" or "html" (any case); none for another word.
std::optional<ReportFormat> reportFormatOf(const QString &word);
/// The format a file's extension names (".csv", ".html"/".htm", anything else text).
ReportFormat reportFormatOfFile(const QString &path);

/// The one line that ends a text report: how many problems of how many kinds were found.
QString summaryLine(const CheckProblems &problems, const QString &datasetName);

/// The report of `problems` (in any order) for the dataset `datasetName`, in UTF-8.
QByteArray reportBytes(const CheckProblems &problems, ReportFormat format, const QString &datasetName);

/// Why the report may not be written to `path`: a file inside the dataset's folder `datasetRoot`
/// (any letter case, through links) is refused, so that no file of the dataset is ever written
/// over. Empty when it may.
QString reportTargetRefusal(const QString &path, const QString &datasetRoot);

/// Writes the report to `path` through a temporary file renamed into place at the end, so that
/// a failure leaves no half-written file. False, with the reason in `error`, on failure.
bool saveReport(const QString &path, const CheckProblems &problems, ReportFormat format, const QString &datasetName, QString *error);

} // namespace checks
