// Delvescope: the viewer's entry.
#include "uCrashReporter.h"
#include "uTrenchmap.h"
#include "common/uPlatformFolders.h"
#include "enginewidgets/GisViewerWnd.h"
#include "projects/DatasetSession.h"
#include "projects/ProjectFileRename.h"
#include "records/uADOModule.h"

#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

namespace {

/// Saves a picture of the window once the dataset has opened and the map has drawn, then
/// ends the program: 0 when the picture was saved.
void takeScreenshotWhenDrawn(TfrmMainForm &window, const QString &file)
{
    auto *poll = new QTimer(&window);
    auto *waited = new int(0);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, file, poll, waited]() {
        const bool opened = window.session().isOpen();
        const bool drawn = window.GIS->drawCount() > 0 && !window.GIS->isDrawing();
        if (!(opened && drawn) && ++*waited < 600)
            return;
        poll->stop();
        delete waited;
        if (!opened) {
            std::fprintf(stderr, "delvescope: no dataset was opened, so no picture was taken\n");
            QCoreApplication::exit(1);
            return;
        }
        QCoreApplication::processEvents();
        if (!window.grab().save(file)) {
            std::fprintf(stderr, "delvescope: cannot save the picture to %s\n", qPrintable(file));
            QCoreApplication::exit(1);
            return;
        }
        std::printf("Saved %s\n", qPrintable(file));
        QCoreApplication::exit(0);
    });
    poll->start(100);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("GDAL_PAM_ENABLED", "NO");
    TDelvescopeApplication app(argc, argv);
    crashreport::install(platform::UserDataFolder());
    // A crash still gives the open dataset's project file its installed name back.
    crashreport::setLastWords(&ProjectFileRename::renameBackAfterCrash);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Viewer of archaeological excavation datasets."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataset(QStringLiteral("dataset"), QStringLiteral("Open the installed dataset NAME."), QStringLiteral("NAME"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Open the dataset as at start-up, save a picture of the window to FILE and exit."),
                                        QStringLiteral("FILE"));
    parser.addOptions({dataset, screenshot});
    parser.addPositionalArgument(QStringLiteral("/nl"), QStringLiteral("Open datasets without labels."), QStringLiteral("[/nl]"));
    parser.process(app);

    // The open dataset and the attribute-database module live as long as the program.
    DatasetSession session;
    TADOModule database(session);
    TfrmMainForm window(session, database);
    if (parser.isSet(dataset))
        window.setPreferredDataset(parser.value(dataset));
    if (parser.isSet(screenshot)) {
        window.setUnattended(true);
        takeScreenshotWhenDrawn(window, parser.value(screenshot));
    }
    window.FormCreate(parser.positionalArguments());
    return app.exec();
}
