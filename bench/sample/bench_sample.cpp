// Times making the sample datasets, step by step as the generator reports them, against the
// goals: the small sample within 2 s, the large within 30 s. Prints the size of what was made.
//
//   bench_sample [--runs N] [--large] [--keep DIR]

#include "../SampleBenchArgs.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Adds each file's size over the whole tree under root. The count is added to *files, not set, so
// the caller must start it at zero.
qint64 folderBytes(const QString &root, int *files)
{
    qint64 bytes = 0;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
        ++*files;
    }
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    // A platform already chosen in the environment skips setBenchEnvironment altogether. This has
    // to come before the application object, which reads the platform when constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        setBenchEnvironment();
    QGuiApplication app(argc, argv);
    const std::optional<SampleBenchArgs> args = readSampleBenchArgs(app.arguments(), "bench_sample", 5);
    if (!args)
        return 2;
    const double goal = args->large ? 30.0 : 2.0;
    std::printf("Making the %s sample dataset, %d run(s); goal %.0f s\n", args->large ? "large" : "small", args->runs, goal);

    std::vector<double> totals;
    for (int run = 0; run < args->runs; ++run) {
        // Made anew in each run and deleted at the end of it, so whatever looks at the files must
        // do so inside the loop.
        QTemporaryDir temporary;
        sample::SampleOptions options;
        options.outputDir = args->keep.isEmpty() ? temporary.path() : args->keep;
        // Kept runs share one folder, so each gets its own name: run 0 makes WendlowFen1.
        options.name = args->keep.isEmpty() ? options.name : QStringLiteral("WendlowFen%1").arg(run + 1);
        options.size = args->large ? sample::DatasetSize::Large : sample::DatasetSize::Small;
        QElapsedTimer timer;
        timer.start();
        QElapsedTimer step;
        step.start();
        QString last;
        // Called with the name of the step that is starting, so it prints the time of the step
        // before it. Only the first run prints its steps.
        const auto report = [&](const QString &next) {
            if (!last.isEmpty() && run == 0)
                std::printf("  %-62s %6.2f s\n", qPrintable(last), step.nsecsElapsed() / 1e9);
            last = next;
            step.restart();
        };
        sample::SampleResult made;
        QString error;
        if (!sample::generateSampleDataset(options, &made, &error, report)) {
            std::fprintf(stderr, "bench_sample: %s\n", qPrintable(error));
            return 1;
        }
        // No further step follows to close the last one, so an empty name does it.
        report(QString());
        totals.push_back(timer.nsecsElapsed() / 1e9);
        if (run == 0) {
            int files = 0;
            const qint64 bytes = folderBytes(made.root, &files);
            std::printf("  %s\n  %d files, %.1f MB\n", qPrintable(made.description), files, bytes / 1e6);
        }
    }
    std::sort(totals.begin(), totals.end());
    // With an even count this is the upper of the two middle times: of 4 runs, index 2, the third
    // fastest.
    const double median = totals[totals.size() / 2];
    std::printf("total: median %.2f s, best %.2f s, worst %.2f s (goal %.0f s): %s\n", median, totals.front(), totals.back(), goal,
                median <= goal ? "within" : "OVER");
    return 0;
}
