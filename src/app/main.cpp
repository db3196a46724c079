// Delvescope: the viewer's entry.
#include "uCrashReporter.h"
#include "uHelp.h"
#include "uScreenshotScenes.h"
#include "uTrenchmap.h"
#include "common/uPlatformFolders.h"
#include "enginewidgets/GisViewerWnd.h"
#include "projects/DatasetSession.h"
#include "projects/ProjectFileRename.h"
#include "projects/uRegisterDataset.h"
#include "projects/uADOModule.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

/// Once the dataset has opened and the map has drawn, sets up `scene`, waits for the map to
/// draw again, saves the scene's picture and ends the program: 0 when the picture was saved.
void takeScreenshotWhenDrawn(TfrmMainForm &window, const QString &file, const TScreenshotScene &scene)
{
    auto *poll = new QTimer(&window);
    // 0: waiting for the dataset; 1: the scene is set, waiting for the map to draw again.
    struct State {
        int stage = 0;
        int waited = 0;
        int drawsBefore = 0;
    };
    auto state = std::make_shared<State>();
    auto fail = [poll](const QString &why) {
        poll->stop();
        std::fprintf(stderr, "delvescope: %s\n", qPrintable(why));
        QCoreApplication::exit(1);
    };
    QObject::connect(poll, &QTimer::timeout, &window, [&window, file, poll, state, &scene, fail]() {
        const bool opened = window.session().isOpen();
        const bool drawn = window.GIS->drawCount() > state->drawsBefore && !window.GIS->isDrawing();
        if (state->stage == 0) {
            if (!(opened && drawn) && ++state->waited < 600)
                return;
            if (!opened)
                return fail(QStringLiteral("no dataset was opened, so no picture was taken"));
            if (!scene.prepare(window))
                return fail(QStringLiteral("the scene %1 cannot be set up on this dataset").arg(QLatin1String(scene.name)));
            state->stage = 1;
            state->waited = 0;
            state->drawsBefore = window.GIS->drawCount();
            return;
        }
        // A scene that changes nothing on the map draws nothing: wait a little, not for ever.
        if (!drawn && ++state->waited < (window.GIS->isDrawing() ? 600 : 10))
            return;
        poll->stop();
        // Taken on the next turn of the event loop, once what the scene queued (paints,
        // layouts) has been delivered.
        QTimer::singleShot(0, &window, [&window, file, &scene, fail]() {
            if (!scene.picture(window).save(file))
                return fail(QStringLiteral("cannot save the picture to %1").arg(file));
            std::printf("Saved %s\n", qPrintable(file));
            QCoreApplication::exit(0);
        });
    });
    poll->start(100);
}

/// True when the arguments ask for `option` (as "--option" or "-option").
bool asks(int argc, char **argv, const char *option)
{
    // Looks at the raw arguments because the answer decides which application object to create,
    // and the parser's process call needs one. The program's own name at index 0 is skipped.
    // "--register=FOLDER" matches, "--registers" does not.
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == QByteArray("--") + option || argument == QByteArray("-") + option ||
            argument.startsWith(QByteArray("--") + option + "="))
            return true;
    }
    return false;
}

/// The commands that need no window (and no display): registering a dataset folder, and
/// listing the help pages as installed.
int runWithoutWindow(int argc, char **argv)
{
    // The core application connects to no display, so these commands also work in a plain terminal
    // session.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("delvescope"));
    QCommandLineParser parser;
    const QCommandLineOption registerFolder(QStringLiteral("register"),
                                            QStringLiteral("Add the dataset in FOLDER to your registry of datasets."),
                                            QStringLiteral("FOLDER"));
    const QCommandLineOption description(QStringLiteral("description"),
                                         QStringLiteral("With --register: the description the dataset is listed with."),
                                         QStringLiteral("TEXT"));
    const QCommandLineOption helpTopics(QStringLiteral("help-topics"),
                                        QStringLiteral("List the help pages by context and check they are installed."));
    parser.addOptions({registerFolder, description, helpTopics});
    // Ends the program itself, with a message, when it meets an unknown option.
    parser.process(app);
    // Goes first: when both commands are given, the topics are listed and nothing is registered.
    if (parser.isSet(helpTopics)) {
        const THelp help;
        int missing = 0;
        for (const THelpTopic &topic : THelp::Topics()) {
            const QString path = QDir(help.folder()).filePath(QString::fromLatin1(topic.page));
            const bool present = QFileInfo(path).isFile();
            missing += present ? 0 : 1;
            std::printf("%d\t%s%s\n", topic.context, qPrintable(path), present ? "" : "\t(missing)");
        }
        // One missing page is enough for exit code 1, but the whole list is still printed.
        return missing == 0 ? 0 : 1;
    }
    const TRegisterResult result =
        RegisterDatasetFolder(parser.value(registerFolder), platform::UserRegistryFile(), parser.value(description));
    const bool registered = result.outcome == TRegisterResult::Registered;
    std::fprintf(registered ? stdout : stderr, "%s\n", qPrintable(result.message));
    return registered ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Decided before the windowed application is constructed, since that needs a display.
    if (asks(argc, argv, "register") || asks(argc, argv, "help-topics"))
        return runWithoutWindow(argc, argv);

    // Keeps GDAL from using .aux.xml side files next to the rasters. It has to be in the
    // environment before GDAL looks the option up.
    qputenv("GDAL_PAM_ENABLED", "NO");
    TDelvescopeApplication app(argc, argv);
    // Comes after the application object, whose constructor sets the version that the written
    // reports quote.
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
    // Already handled above; it is declared here, like the description below, so that --help lists
    // it.
    const QCommandLineOption registerFolder(QStringLiteral("register"),
                                            QStringLiteral("Add the dataset in FOLDER to your registry of datasets and exit."),
                                            QStringLiteral("FOLDER"));
    // Gathered once for both the help text and the message about an unknown scene.
    QStringList sceneNames;
    for (const TScreenshotScene &scene : ScreenshotScenes())
        sceneNames << QString::fromLatin1(scene.name);
    const QCommandLineOption scene(QStringLiteral("scene"),
                                   QStringLiteral("With --screenshot: what to picture (%1).").arg(sceneNames.join(QStringLiteral(", "))),
                                   QStringLiteral("NAME"), QStringLiteral("main-window"));
    const QCommandLineOption description(QStringLiteral("description"),
                                         QStringLiteral("With --register: the description the dataset is listed with."),
                                         QStringLiteral("TEXT"));
    parser.addOptions({dataset, screenshot, scene, registerFolder, description});
    // Has no leading dash, so the parser treats it as a positional argument; it reaches the window
    // through FormCreate.
    parser.addPositionalArgument(QStringLiteral("/nl"), QStringLiteral("Open datasets without labels."), QStringLiteral("[/nl]"));
    parser.process(app);

    // The open dataset and the attribute-database module live as long as the program.
    DatasetSession session;
    // The order matters: locals are destroyed in reverse, so the window goes first, then this
    // module, and the session both were built on goes last.
    TADOModule database(session);
    TfrmMainForm window(session, database);
    // Has to be set before FormCreate runs below.
    if (parser.isSet(dataset))
        window.setPreferredDataset(parser.value(dataset));
    if (parser.isSet(screenshot)) {
        const TScreenshotScene *chosen = FindScreenshotScene(parser.value(scene));
        if (!chosen) {
            std::fprintf(stderr, "delvescope: no scene is named %s; the scenes are %s\n", qPrintable(parser.value(scene)),
                         qPrintable(sceneNames.join(QStringLiteral(", "))));
            // Code 2 tells a wrong scene name from a picture that failed, which ends with 1.
            return 2;
        }
        window.setUnattended(true);
        // Only starts the timer; its ticks need a running event loop, so the picture comes later
        // and its callback sets the exit code that exec returns.
        takeScreenshotWhenDrawn(window, parser.value(screenshot), *chosen);
    }
    window.FormCreate(parser.positionalArguments());
    return app.exec();
}
