// delvescope-cli record PROJECT FEATURE [--format rtf|html|text] [--chart FILE.png|FILE.svg]
// The narrative of a feature as its record window builds it: the RTF document (the default),
// the same document as HTML or as plain text; with --chart, the dating chart of the window's
// chart tab drawn into a PNG picture or an SVG drawing of 800 x 600 pixels.
#include "cli/CliCommands.h"

#include "common/ErrorMessage.h"
#include "common/EventWait.h"
#include "projects/DatasetSession.h"
#include "records/uADOFeature.h"
#include "projects/uADOModule.h"
#include "records/uDatingChart.h"
#include "records/uFeatureNarrative.h"
#include "records/uRtfText.h"

#include <QChartView>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextDocument>

namespace cli {

// Returns 2 for bad arguments and 1 for a missing project file; database and drawing errors leave
// as exceptions for main to report. The narrative is written in every successful run, and --chart
// adds a picture to it without replacing it.
int runRecord(const QStringList &args, QTextStream &out, QTextStream &err)
{
    const char *usage = "Usage: delvescope-cli record PROJECT FEATURE [--format rtf|html|text] [--chart FILE.png|FILE.svg]\n";
    QString project;
    QString featureText;
    QString format = QStringLiteral("rtf");
    QString chartFile;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--format") && i + 1 < args.size()) {
            format = args[++i].toLower();
        } else if (a == QLatin1String("--chart") && i + 1 < args.size()) {
            chartFile = args[++i];
        } else if (project.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            project = a;
        } else if (featureText.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            featureText = a;
        } else {
            err << "delvescope-cli record: unexpected argument '" << a << "'\n" << usage;
            return 2;
        }
    }
    if (project.isEmpty() || featureText.isEmpty()) {
        err << usage;
        return 2;
    }
    if (format != QLatin1String("rtf") && format != QLatin1String("html") && format != QLatin1String("text")) {
        err << "delvescope-cli record: the format is rtf, html or text, not '" << format << "'\n";
        return 2;
    }
    bool ok = false;
    // The whole text must be a number: "12" passes, "12a" does not.
    const int feature = featureText.toInt(&ok);
    if (!ok) {
        err << "delvescope-cli record: the feature is a number, not '" << featureText << "'\n";
        return 2;
    }
    if (!chartFile.isEmpty()) {
        const QString suffix = QFileInfo(chartFile).suffix().toLower();
        if (suffix != QLatin1String("png") && suffix != QLatin1String("svg")) {
            err << "delvescope-cli record: the chart is written as .png or .svg, not '" << chartFile << "'\n";
            return 2;
        }
    }

    DatasetSession session;
    TADOModule module(session);
    const QFileInfo file(project);
    // This command opens no map, so nothing else would test the path itself: the connect below
    // receives only the folder and the base name.
    if (!file.exists()) {
        err << "delvescope-cli record: no such project file: " << project << "\n";
        return 1;
    }
    module.ConnectDatabase(file.absolutePath() + QLatin1Char('/'), file.completeBaseName());

    // The query text depends on the feature number, so it has to be set before the query is
    // opened.
    module.ADOQuery1.setSqlLines(narrative::querySqlLines(feature));
    QStringList lines;
    try {
        lines = narrative::documentLines(module.ADOQuery1.open());
    } catch (...) {
        // The query is closed on failure as well, and the exception then goes on unchanged to
        // main.
        module.ADOQuery1.close();
        throw;
    }
    // The lines have been copied into a list by now, so the text can be built with the query
    // closed.
    module.ADOQuery1.close();
    const QString rtf = narrative::documentText(lines);
    if (format == QLatin1String("rtf")) {
        out << rtf << "\n";
    } else {
        // HTML and plain text are both derived from the finished RTF, so a change to the narrative
        // reaches all three formats.
        QTextDocument document;
        rtf::toTextDocument(rtf, document);
        out << (format == QLatin1String("html") ? document.toHtml() : document.toPlainText()) << "\n";
    }
    // Flushed before the chart is begun, so the narrative is already out if the drawing fails.
    out.flush();

    if (!chartFile.isEmpty()) {
        TADOFeature queries(module);
        queries.setFeature(feature);
        auto *chart = new TDatingChart;
        chart->setRows(TDatingChart::readRows(queries.ADOFeatureDates.open()));
        QChartView view(chart); // owns the chart
        view.setRenderHint(QPainter::Antialiasing);
        // The view has to be shown to be laid out at its 800 x 600 size; this attribute keeps it
        // from appearing as a window.
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(800, 600);
        view.show();
        concurrency::runQueuedEvents(); // the chart lays itself out
        // The suffix was limited to png or svg before the database was opened, so no other kind of
        // file name arrives here.
        saveChartView(view, chartFile);
        // Reported on the error stream so that redirected standard output holds the document and
        // nothing else.
        err << "chart: " << chart->arrowCount() << " arrows written to " << chartFile << "\n";
    }
    return 0;
}

} // namespace cli
