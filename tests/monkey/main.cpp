// delvescope_monkey [--seed N] [--seconds S] [--keep]
// The random exerciser: makes the small sample dataset in a private data folder, runs the main
// window on it in a process of its own, and for S seconds (default 10, or
// $DELVESCOPE_MONKEY_SECONDS) sends it seeded random input (the seed from --seed, else
// $DELVESCOPE_MONKEY_SEED, else a random one). The run fails on a crash, a sanitizer report,
// a Qt fatal or critical message, an error report of the program, a run that does not end, or
// a file of the dataset left changed. On failure it prints the seed, how to repeat the run and
// the last 30 actions, and keeps the run's files (with --keep, also when it passes).
#include "Monkey.h"

#include "app/uCrashReporter.h"
#include "app/uTrenchmap.h"
#include "archive/uArchiveActions.h"
#include "tools/uToolActions.h"
#include "common/uPlatformFolders.h"
#include "projects/DatasetSession.h"
#include "support/PrivateFolders.h"
#include "projects/uADOModule.h"
#include "sampledata/SampleDataset.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <map>

namespace {

/// Built with AddressSanitizer: its own handler reports a crash, with more than ours would.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

const char *const kEndOfRun = "end of run";

struct RunOptions {
    quint64 seed = 0;
    double seconds = 10;
    QString dataset;
    QString log;
};

/// Qt's fatal and critical messages are faults of the run; they are marked for the supervisor.
void onQtMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    const char *kind = type == QtFatalMsg ? "Qt fatal" : type == QtCriticalMsg ? "Qt critical" : nullptr;
    std::fprintf(stderr, "%s%s%s\n", kind ? kind : "", kind ? ": " : "", qPrintable(message));
    std::fflush(stderr);
}

} // namespace

/// Links the program would open in a browser or another program are only noted.
class LinkCatcher : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void open(const QUrl &url) { std::fprintf(stderr, "monkey: the program asked to open %s\n", qPrintable(url.toString())); }
};

namespace {

/// One run of the main window on the dataset, in this process.
int runWindow(int argc, char **argv, const RunOptions &options)
{
    qputenv("GDAL_PAM_ENABLED", "NO");
    qInstallMessageHandler(onQtMessage);
    TDelvescopeApplication app(argc, argv);
    if (!kSanitized)
        crashreport::install(platform::UserDataFolder());
    LinkCatcher links;
    for (const char *scheme : {"file", "http", "https", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &links, "open");

    QStringList files;
    for (QDirIterator it(options.dataset, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files << it.next();
    {
        DatasetSession session;
        TADOModule database(session);
        TfrmMainForm window(session, database);
        window.FormCreate({}, false);
        window.resize(1000, 700);
        window.show();
        window.activateWindow();
        window.aOpenExecute();
        if (!session.isOpen()) {
            std::fprintf(stderr, "monkey: the sample dataset did not open\n");
            return 3;
        }
        // The run never ends the program itself; it chooses File > Exit when its time is up.
        window.mnuExit->setEnabled(false);
        Monkey::Options monkeyOptions;
        monkeyOptions.seed = options.seed;
        monkeyOptions.seconds = options.seconds;
        monkeyOptions.mainWindow = &window;
        monkeyOptions.forbidden = window.mnuExit;
        monkeyOptions.files = files;
        monkeyOptions.saveFolder = QDir(options.dataset).filePath(QStringLiteral("../../saved"));
        QDir().mkpath(monkeyOptions.saveFolder);
        monkeyOptions.logFile = options.log;
        Monkey monkey(monkeyOptions);
        monkey.start([&window]() {
            // An export or an archive still running is cancelled with the window (which would ask first).
            window.toolActions().stopExport();
            window.archiveActions().stop();
            window.mnuExit->setEnabled(true);
            window.mnuExit->trigger();
        });
        app.exec();
    }
    for (const char *scheme : {"file", "http", "https", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    QFile log(options.log);
    if (log.open(QIODevice::Append))
        log.write(QByteArray(kEndOfRun) + "\n");
    return 0;
}

QByteArray fileSum(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return "unreadable";
    return hash.result().toHex();
}

/// Every file of the dataset by its path inside it.
std::map<QString, QByteArray> sums(const QString &root)
{
    std::map<QString, QByteArray> result;
    const QDir base(root);
    for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        result[base.relativeFilePath(path)] = fileSum(path);
    }
    return result;
}

QStringList differences(const std::map<QString, QByteArray> &before, const std::map<QString, QByteArray> &after)
{
    QStringList lines;
    for (const auto &[path, sum] : before) {
        const auto found = after.find(path);
        if (found == after.end())
            lines << QStringLiteral("missing: %1").arg(path);
        else if (found->second != sum)
            lines << QStringLiteral("changed: %1").arg(path);
    }
    for (const auto &[path, sum] : after)
        if (!before.count(path))
            lines << QStringLiteral("added: %1").arg(path);
    return lines;
}

QStringList lastLines(const QString &file, int count)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(std::max<qsizetype>(0, lines.size() - count));
}

struct Outcome {
    QStringList faults;
    QString errorFile;
};

/// Runs the window in a process of its own and reports what went wrong.
Outcome runProcess(const RunOptions &options, const QString &errors, double timeLimit)
{
    Outcome outcome;
    outcome.errorFile = errors;
    QFile::remove(options.log);
    QProcess process;
    process.setStandardOutputFile(errors, QIODevice::Append);
    process.setStandardErrorFile(errors, QIODevice::Append);
    process.start(QCoreApplication::applicationFilePath(),
                  {"--run", "--seed", QString::number(options.seed), "--seconds", QString::number(options.seconds), "--dataset",
                   options.dataset, "--log", options.log});
    if (!process.waitForStarted()) {
        outcome.faults << QStringLiteral("the run did not start");
        return outcome;
    }
    if (!process.waitForFinished(int(timeLimit * 1000))) {
        process.kill();
        process.waitForFinished();
        outcome.faults << QStringLiteral("the run did not end within %1 s (a hang, or a modal window not closed)").arg(timeLimit);
        return outcome;
    }
    if (process.exitStatus() != QProcess::NormalExit)
        outcome.faults << QStringLiteral("the run crashed (signal)");
    else if (process.exitCode() != 0)
        outcome.faults << QStringLiteral("the run ended with exit code %1").arg(process.exitCode());
    else if (!lastLines(options.log, 1).contains(QLatin1String(kEndOfRun)))
        outcome.faults << QStringLiteral("the run ended before closing its window");
    for (const QString &line : lastLines(errors, 100000))
        if (line.startsWith(QLatin1String("Qt fatal")) || line.startsWith(QLatin1String("Qt critical")) ||
            line.contains(QLatin1String("Sanitizer")) || line.contains(QLatin1String("runtime error:"))) {
            outcome.faults << QStringLiteral("reported: %1").arg(line);
            break;
        }
    const QDir reports(platform::UserDataFolder());
    for (const QString &report : reports.entryList({"crash-report.txt", "error-*.txt"}, QDir::Files))
        outcome.faults << QStringLiteral("the program wrote the report %1").arg(reports.filePath(report));
    return outcome;
}

void printFailure(const RunOptions &options, const Outcome &outcome, const QString &root)
{
    std::printf("delvescope_monkey: FAILED, seed %llu, %g s\n", static_cast<unsigned long long>(options.seed), options.seconds);
    for (const QString &fault : outcome.faults)
        std::printf("  %s\n", qPrintable(fault));
    std::printf("Repeat with: delvescope_monkey --seed %llu --seconds %g\n", static_cast<unsigned long long>(options.seed),
                options.seconds);
    std::printf("The last 30 actions:\n");
    for (const QString &line : lastLines(options.log, 30))
        std::printf("  %s\n", qPrintable(line));
    // Without the offscreen platform's notes of what it cannot do.
    QStringList output;
    for (const QString &line : lastLines(outcome.errorFile, 100000))
        if (!line.startsWith(QLatin1String("This plugin does not support")))
            output << line;
    // A sanitizer's report whole, from its first line; else the end of the output.
    qsizetype from = std::max<qsizetype>(0, output.size() - 60);
    for (qsizetype i = 0; i < output.size(); ++i)
        if (output[i].contains(QLatin1String("ERROR: AddressSanitizer")) || output[i].contains(QLatin1String("runtime error:"))) {
            from = i;
            break;
        }
    std::printf("The run's output (from line %lld of %lld):\n", static_cast<long long>(from + 1), static_cast<long long>(output.size()));
    for (const QString &line : output.mid(from, 200))
        std::printf("  %s\n", qPrintable(line));
    const QDir reports(platform::UserDataFolder());
    for (const QString &report : reports.entryList({"crash-report.txt", "error-*.txt"}, QDir::Files)) {
        std::printf("%s:\n", qPrintable(report));
        for (const QString &line : lastLines(reports.filePath(report), 80))
            std::printf("  %s\n", qPrintable(line));
    }
    std::printf("Files of the run are kept in %s\n", qPrintable(root));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    RunOptions options;
    bool window = false;
    bool seeded = false;
    bool keep = false;
    bool large = qEnvironmentVariable("DELVESCOPE_MONKEY_SIZE") == QLatin1String("large");
    if (!qEnvironmentVariableIsEmpty("DELVESCOPE_MONKEY_SEED")) {
        options.seed = qEnvironmentVariable("DELVESCOPE_MONKEY_SEED").toULongLong();
        seeded = true;
    }
    if (!qEnvironmentVariableIsEmpty("DELVESCOPE_MONKEY_SECONDS"))
        options.seconds = qEnvironmentVariable("DELVESCOPE_MONKEY_SECONDS").toDouble();
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--run")
            window = true;
        else if (arg == "--seed" && hasValue) {
            options.seed = QByteArray(argv[++i]).toULongLong();
            seeded = true;
        } else if (arg == "--seconds" && hasValue)
            options.seconds = QByteArray(argv[++i]).toDouble();
        else if (arg == "--keep")
            keep = true;
        else if (arg == "--large")
            large = true;
        else if (arg == "--dataset" && hasValue)
            options.dataset = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--log" && hasValue)
            options.log = QString::fromLocal8Bit(argv[++i]);
        else {
            std::fprintf(stderr, "usage: delvescope_monkey [--seed N] [--seconds S] [--large] [--keep]\n");
            return 2;
        }
    }
    if (window)
        return runWindow(argc, argv, options);

    if (!seeded)
        options.seed = QRandomGenerator::system()->generate();
    // A private root for the registry, settings, cache and the dataset, as the tests have.
    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    testsupport::usePrivateFolders(root);
    // The sample generator draws its pictures with Qt Gui.
    QApplication app(argc, argv);

    std::printf("delvescope_monkey: seed %llu, %g s\n", static_cast<unsigned long long>(options.seed), options.seconds);
    std::fflush(stdout);
    sample::SampleOptions sampleOptions;
    sampleOptions.outputDir = QDir(root.path()).filePath("data/QuarnbyArchaeology/Datasets");
    sampleOptions.registryFile = platform::UserRegistryFile();
    if (large)
        sampleOptions.size = sample::DatasetSize::Large;
    sample::SampleResult dataset;
    QString error;
    if (!sample::generateSampleDataset(sampleOptions, &dataset, &error)) {
        std::fprintf(stderr, "delvescope_monkey: cannot make the sample dataset: %s\n", qPrintable(error));
        return 2;
    }
    options.dataset = dataset.root;
    options.log = QDir(root.path()).filePath("actions.log");
    const QString errors = QDir(root.path()).filePath("run-output.txt");
    // The sanitizers slow a run down several times; a run that takes far longer hangs.
    const double timeLimit = options.seconds + 240;

    // A first opening writes the layer paths of the project file in the program's form and fills
    // the database cache; the files as they are after it are the ones a run must leave alone.
    RunOptions settle = options;
    settle.seconds = 0;
    Outcome outcome = runProcess(settle, errors, timeLimit);
    const auto before = sums(dataset.root);
    if (outcome.faults.isEmpty()) {
        outcome = runProcess(options, errors, timeLimit);
        const QStringList changed = differences(before, sums(dataset.root));
        for (const QString &line : changed.mid(0, 20))
            outcome.faults << QStringLiteral("dataset file %1").arg(line);
    }
    if (!outcome.faults.isEmpty()) {
        root.setAutoRemove(false);
        printFailure(options, outcome, root.path());
        return 1;
    }
    std::printf("delvescope_monkey: %d actions, no faults\n", int(lastLines(options.log, 100000).size()) - 2);
    if (keep) {
        root.setAutoRemove(false);
        std::printf("Files of the run are kept in %s\n", qPrintable(root.path()));
    }
    return 0;
}

#include "main.moc"
