// delvescope-sample: writes a complete sample dataset and registers it.
#include "SampleDataset.h"
#include "common/uPlatformFolders.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

// Checks the command line into a SampleOptions, hands it to generateSampleDataset and turns the
// outcome into an exit code: 0 once the dataset is written, 1 for a rejected argument or a failed
// write. Arguments are checked before generation starts, so a rejected one leaves nothing half
// written.
int main(int argc, char **argv)
{
    // Drawing the pictures needs fonts, never a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Stops GDAL from saving .aux.xml side files next to the rasters it handles.
    qputenv("GDAL_PAM_ENABLED", "NO");
    // Qt picks its platform plugin in this constructor, so QT_QPA_PLATFORM has to be set before
    // it.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("delvescope-sample"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes a sample excavation dataset into DIR/NAME and adds it to the dataset registry."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("Folder to write the dataset folder into."));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("Dataset name (default WendlowFen)."), QStringLiteral("NAME"), QStringLiteral("WendlowFen"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Random seed (default 1)."), QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("small, large or huge (default small)."), QStringLiteral("SIZE"), QStringLiteral("small"));
    const QCommandLineOption layout(QStringLiteral("layout"), QStringLiteral("1: images by number; 2: version table and site-code folders."), QStringLiteral("1|2"), QStringLiteral("1"));
    const QCommandLineOption registry(QStringLiteral("registry"), QStringLiteral("Registry file to add the dataset to (default: the per-user plotwright.ini)."), QStringLiteral("FILE"));
    parser.addOptions({name, seed, size, layout, registry});
    // Ends the program itself on --help or an unknown option, so the code below sees only options
    // declared above.
    parser.process(app);

    // Returns the exit code, so that a caller can report and leave main in one statement.
    const auto fail = [](const QString &message) {
        std::fprintf(stderr, "delvescope-sample: %s\n", qPrintable(message));
        return 1;
    };
    if (parser.positionalArguments().size() != 1)
        return fail(QStringLiteral("give exactly one output folder (see --help)"));

    sample::SampleOptions options;
    options.outputDir = parser.positionalArguments().first();
    options.name = parser.value(name);
    bool ok = false;
    // Text that is not a decimal number, or one too large for 64 bits, clears ok; 0 is accepted.
    options.seed = parser.value(seed).toULongLong(&ok);
    if (!ok)
        return fail(QStringLiteral("the seed must be a whole number"));
    const QString sizeText = parser.value(size).toLower();
    if (sizeText != QLatin1String("small") && sizeText != QLatin1String("large") && sizeText != QLatin1String("huge"))
        return fail(QStringLiteral("the size must be small, large or huge"));
    // The check above leaves "small" as the only text that can reach the last branch.
    options.size = sizeText == QLatin1String("huge")    ? sample::DatasetSize::Huge
                   : sizeText == QLatin1String("large") ? sample::DatasetSize::Large
                                                        : sample::DatasetSize::Small;
    options.layout = parser.value(layout).toInt(&ok);
    if (!ok)
        return fail(QStringLiteral("the layout must be 1 or 2"));
    // This option has no default value, so isSet decides whether the per-user file is used.
    options.registryFile = parser.isSet(registry) ? parser.value(registry) : platform::UserRegistryFile();

    QElapsedTimer timer;
    timer.start();
    sample::SampleResult result;
    QString error;
    // Progress goes to stderr, which keeps stdout for the closing summary.
    const bool written = sample::generateSampleDataset(options, &result, &error, [](const QString &step) {
        std::fprintf(stderr, "%s...\n", qPrintable(step));
    });
    if (!written)
        return fail(error);
    // The timer counts milliseconds: 2345 prints as 2.3 s.
    std::printf("Wrote %s in %.1f s\nRegistered in %s\n", qPrintable(QDir::toNativeSeparators(result.projectFile)),
                timer.elapsed() / 1000.0, qPrintable(QDir::toNativeSeparators(options.registryFile)));
    return 0;
}
