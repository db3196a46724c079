// delvescope-cli: the map engine and the attribute data layer for scripting.
#include "cli/CliCommands.h"

#include "common/ErrorMessage.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

namespace {

// Printed on request, when no command is given and when the command is unknown. It is a plain text
// apart from the command table in main, so a new command has to be entered in both.
const char *const kUsage =
    "Usage:\n"
    "  delvescope-cli info PROJECT\n"
    "  delvescope-cli render PROJECT --out FILE.png [--size WxH] [--extent XMIN,YMIN,XMAX,YMAX]\n"
    "                 [--category FIELD=VALUE[:COLOUR]]... [--classify LAYER:FIELD]...\n"
    "  delvescope-cli export PROJECT LAYER FILE [--categories] [--category FIELD=VALUE[:COLOUR]]...\n"
    "                 [--classify LAYER:FIELD]...\n"
    "  delvescope-cli export-image PROJECT LAYER FILE.tif\n"
    "  delvescope-cli sql DATABASE.mdb \"SELECT ...\"\n"
    "  delvescope-cli tree FILE.dat\n"
    "  delvescope-cli locate PROJECT NUMBER [--scope KIND]\n"
    "  delvescope-cli record PROJECT FEATURE [--format rtf|html|text] [--chart FILE.png|FILE.svg]\n"
    "  delvescope-cli grid PROJECT finds|samples [--filter TEXT] [--sort FIELD[:desc]] --out FILE.csv|FILE.xml\n"
    "  delvescope-cli check PROJECT [--format text|csv|html] [--out FILE]\n"
    "  delvescope-cli query PROJECT [QUERY] [--counts FACET] [--profile] [--interventions] --out FILE.csv|FILE.geojson\n"
    "  delvescope-cli archive PROJECT DIR\n"
    "  delvescope-cli distribution PROJECT [QUERY] --unit feature|intervention|grid:SIZE --measure count|objects|weight\n"
    "                 [--classes N --method equal|quantile|breaks] [--draw graduated|proportional|density]\n"
    "                 [--ramp NAME] [--samples] [--finds FILE] [--omit-empty] [--bandwidth M] --out FILE.png|FILE.gpkg|FILE.tif\n"
    "PROJECT is a project file (.ini or .ttkgp); it is read, never renamed or rewritten.\n";

/// Whether the command asks for the dating chart, the one thing drawn with widgets.
bool needsWidgets(int argc, char **argv)
{
    // Reads the raw arguments because the answer decides which application object is built, and
    // Qt's own argument list is used only after that. Only the record command counts; --chart
    // after another command changes nothing.
    if (argc < 2 || std::strcmp(argv[1], "record") != 0)
        return false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--chart") == 0)
            return true;
    }
    return false;
}

} // namespace

// Sets the environment, builds the application, then looks up the command and returns its result
// as the exit code. Used wrongly, the program returns 2; after an escaped exception it returns 1.
int main(int argc, char **argv)
{
    // Drawing text needs a GUI application, the dating chart (Qt Charts) a widget one; the
    // command line never shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keeps GDAL from writing .aux.xml side files next to the rasters it reads. It is set here,
    // ahead of any command, so that it is in force before GDAL is used.
    qputenv("GDAL_PAM_ENABLED", "NO");
    std::unique_ptr<QCoreApplication> app = needsWidgets(argc, argv) ? std::make_unique<QApplication>(argc, argv)
                                                                      : std::make_unique<QGuiApplication>(argc, argv);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // Taken once the application exists, so options that Qt handles itself have already been
    // removed; mid(1) drops the program name.
    QStringList args = QCoreApplication::arguments().mid(1);
    // Asking for help is a success and prints to standard output, so it can be piped. Giving no
    // arguments is an error: the same text goes to the error stream and the result is 2.
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        (args.isEmpty() ? err : out) << kUsage;
        return args.isEmpty() ? 2 : 0;
    }

    using Command = std::function<int(const QStringList &, QTextStream &, QTextStream &)>;
    // A command must have this one signature to be listed: its arguments, the output stream and
    // the error stream.
    const std::map<QString, Command> commands = {
        {QStringLiteral("info"), cli::runInfo},     {QStringLiteral("render"), cli::runRender},
        {QStringLiteral("export"), cli::runExport}, {QStringLiteral("sql"), cli::runSql},
        {QStringLiteral("tree"), cli::runTree},     {QStringLiteral("locate"), cli::runLocate},
        {QStringLiteral("record"), cli::runRecord}, {QStringLiteral("grid"), cli::runGrid},
        {QStringLiteral("export-image"), cli::runExportImage},
        {QStringLiteral("check"), cli::runCheck},   {QStringLiteral("query"), cli::runQuery},
        {QStringLiteral("archive"), cli::runArchive}, {QStringLiteral("distribution"), cli::runDistribution},
    };
    // The name is taken out of the list, so a command finds its own first argument at index 0.
    const QString name = args.takeFirst();
    const auto command = commands.find(name);
    if (command == commands.end()) {
        err << "delvescope-cli: unknown command '" << name << "'\n" << kUsage;
        return 2;
    }
    // Commands return a code for the failures they foresee; what they throw or rethrow, as
    // runRecord does with a failed query, is turned into a message here.
    try {
        return command->second(args, out, err);
    } catch (...) {
        // Whatever a command did not handle itself ends the program with its message.
        out.flush();
        err << "delvescope-cli " << name << ": " << errorMessage(std::current_exception()) << "\n";
        return 1;
    }
}
