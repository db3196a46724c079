#pragma once

// The options of the benchmarks that make a sample dataset of their own:
//   [--runs N] [--large] [--keep DIR]

#include <QString>
#include <QStringList>

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

/// The middle of some measurements (0 when there are none).
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// What a benchmark on a sample dataset runs with; call it before making the application: no
/// display, no GDAL side files, and (where the benchmark was given the build's program folder)
/// the database reader built with it.
inline void setBenchEnvironment()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("GDAL_PAM_ENABLED", "NO");
#ifdef DELVESCOPE_BUILT_BIN_DIR
    if (qEnvironmentVariableIsEmpty("DELVESCOPE_MDB_IMPORT"))
        qputenv("DELVESCOPE_MDB_IMPORT", DELVESCOPE_BUILT_BIN_DIR "/delvescope-mdb-import");
#endif
}

struct SampleBenchArgs {
    int runs;
    bool large = false; ///< the large sample instead of the small one
    QString keep;       ///< a folder to keep the sample in (a temporary one otherwise)
};

/// Reads `arguments` (the program's, its name first); prints the usage of `program` and gives
/// nothing for an argument it does not know.
inline std::optional<SampleBenchArgs> readSampleBenchArgs(const QStringList &arguments, const char *program, int defaultRuns)
{
    SampleBenchArgs args{defaultRuns, false, QString()};
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--runs") && i + 1 < arguments.size()) {
            args.runs = std::max(1, arguments[++i].toInt());
        } else if (arguments[i] == QLatin1String("--large")) {
            args.large = true;
        } else if (arguments[i] == QLatin1String("--keep") && i + 1 < arguments.size()) {
            args.keep = arguments[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--runs N] [--large] [--keep DIR]\n", program);
            return std::nullopt;
        }
    }
    return args;
}

#include "sampledata/SampleDataset.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

/// The sample dataset a benchmark runs on.
struct BenchSample {
    QString root; ///< its folder, ending in "/"; empty when it could not be made
    QString name; ///< its registry name (its project is root + name + ".ini")
};

/// Makes the sample dataset of `args` in its --keep folder (where a later run finds it again)
/// or in `temporary`; says why on the error output when it cannot.
inline BenchSample makeBenchSample(const SampleBenchArgs &args, const QTemporaryDir &temporary, const char *program)
{
    const QString folder = args.keep.isEmpty() ? temporary.path() : QDir(args.keep).absolutePath();
    sample::SampleOptions options;
    options.outputDir = folder;
    options.size = args.large ? sample::DatasetSize::Large : sample::DatasetSize::Small;
    const QString root = folder + "/" + options.name + "/";
    if (!QFileInfo::exists(root)) {
        sample::SampleResult made;
        QString error;
        if (!sample::generateSampleDataset(options, &made, &error)) {
            std::fprintf(stderr, "%s: cannot make the sample dataset: %s\n", program, qPrintable(error));
            return {};
        }
    }
    return {root, options.name};
}
