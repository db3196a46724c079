// bench_check [--large] [--runs N] [--keep DIR]
// What checking a dataset costs: makes the small (or large) sample dataset (in DIR when given,
// kept for later runs) and prints, as the median of N runs (ms):
//   whole check      the check of the open dataset (its database copy made), each step apart
//   first check      the check from the project file alone, the database's copy made first (once)
//   window           the check's window from its command to the last problem listed, and the
//                    longest the event loop waited meanwhile
//   long list        a list of one problem per find (the finds' contexts gone, in a copy of the
//                    database): the check, and the longest the event loop waited while the
//                    window's list took them in
// Goals: the whole check of the large sample within 2 s on 2 cores (run it under
// `taskset -c 0,1`), the event loop never held more than 20 ms.
#include "checks/DatasetCheck.h"
#include "data/uMdbCache.h"
#include "engine/GisViewport.h"
#include "projects/DatasetSession.h"
#include "projects/uADOModule.h"
#include "records/uCheckProblemModel.h"
#include "records/uDatasetCheckCommand.h"
#include "records/ufrmCheckDataset.h"

#include "../SampleBenchArgs.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <sqlite3.h>

#include <cstdio>
#include <map>

namespace {

double ms(const QElapsedTimer &clock) { return clock.nsecsElapsed() / 1e6; }

/// The longest gap between two turns of a 1 ms timer while `busy` holds.
double longestStall(const std::function<bool()> &busy)
{
    double stall = 0;
    QElapsedTimer gap;
    gap.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&]() {
        stall = std::max(stall, ms(gap));
        gap.restart();
    });
    tick.start(1);
    while (busy())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    tick.stop();
    return stall;
}

} // namespace

int main(int argc, char **argv)
{
    setBenchEnvironment();
    QApplication app(argc, argv);
    const auto args = readSampleBenchArgs(app.arguments(), "bench_check", 5);
    if (!args)
        return 1;
    QTemporaryDir temporary;
    const BenchSample sample = makeBenchSample(*args, temporary, "bench_check");
    if (sample.root.isEmpty())
        return 1;
    const QString project = sample.root + sample.name + QStringLiteral(".ini");

    // From the project file alone, the database's copy made first.
    checks::CheckSource fromFile = checks::sourceOfProjectFile(project);
    QFile::remove(data::cachedCopyPath(fromFile.databaseFile));
    QElapsedTimer clock;
    clock.start();
    const qint64 firstProblems = checks::checkDataset(fromFile).size();
    const double first = ms(clock);

    // The open dataset's check, step by step.
    checks::CheckSource source = fromFile;
    source.databaseCopy = data::cachedCopyPath(fromFile.databaseFile);
    std::map<int, std::vector<double>> steps;
    std::map<int, QString> stepNames;
    std::vector<double> wholes;
    qint64 problems = 0;
    for (int run = 0; run < args->runs; ++run) {
        checks::CheckHooks hooks;
        QElapsedTimer stepClock;
        int current = -1;
        const auto endStep = [&]() {
            if (current >= 0)
                steps[current].push_back(ms(stepClock));
        };
        hooks.progress = [&](const QString &text, int done, int) {
            if (done == current)
                return; // a report within the step
            endStep();
            current = done;
            stepNames[done] = text;
            stepClock.restart();
        };
        problems = 0;
        hooks.found = [&problems](checks::CheckProblems &&batch) { problems += qint64(batch.size()); };
        clock.restart();
        stepClock.start();
        checks::runDatasetCheck(source, hooks);
        endStep();
        wholes.push_back(ms(clock));
    }
    std::printf("Check of the %s sample: %lld problems, median of %d runs\n", args->large ? "large" : "small", static_cast<long long>(problems),
                args->runs);
    std::printf("  whole check                 %8.1f ms   (goal 2000 ms on 2 cores)\n", median(wholes));
    for (const auto &[step, times] : steps)
        std::printf("    %-52s%8.1f ms\n", qPrintable(stepNames[step]), median(times));
    std::printf("  first check (copy made)     %8.1f ms   %lld problems\n", first, static_cast<long long>(firstProblems));

    // The window on the open dataset.
    DatasetSession session;
    QObject::connect(&session, &DatasetSession::message, [](const QString &text, bool) { std::fprintf(stderr, "bench_check: %s\n", qPrintable(text)); });
    if (!session.open(sample.root, sample.name, QStringLiteral("bench")))
        return 1;
    TADOModule module(session);
    gis::GisViewport viewport;
    module.setViewport(&viewport);
    QWidget owner;
    TDatasetCheckCommand command(session, module, &owner);
    std::vector<double> windowTimes, windowStalls;
    for (int run = 0; run < args->runs; ++run) {
        clock.restart();
        command.aCheckDataset->trigger();
        TfrmCheckDataset *window = command.window();
        windowStalls.push_back(longestStall([window]() { return window->isChecking(); }));
        windowTimes.push_back(ms(clock));
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("  window, check to last row   %8.1f ms\n", median(windowTimes));
    std::printf("  longest wait of the input   %8.1f ms   (goal 20 ms)\n", median(windowStalls));
    session.close();

    // One problem per find: a copy of the database whose finds' contexts are gone.
    const QString broken = temporary.filePath(QStringLiteral("broken.sqlite"));
    QFile::remove(broken);
    QFile::copy(source.databaseCopy, broken);
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(broken).constData(), &db);
    sqlite3_exec(db, "UPDATE FindsSummaries SET Deposit = Deposit + 1000000000", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    checks::CheckSource manySource = source;
    manySource.databaseCopy = broken;
    std::vector<checks::CheckProblems> batches;
    clock.restart();
    checks::CheckHooks collect;
    collect.found = [&batches](checks::CheckProblems &&batch) { batches.push_back(std::move(batch)); };
    checks::runDatasetCheck(manySource, collect);
    const double manyCheck = ms(clock);
    // The list takes the batches in as the window does, one per turn of the event loop.
    TCheckProblemModel model;
    QTreeView view;
    view.setModel(&model);
    view.resize(700, 400);
    view.show();
    std::size_t next = 0;
    clock.restart();
    const double listStall = longestStall([&]() {
        if (next < batches.size())
            model.append(batches[next++]);
        return next < batches.size();
    });
    const double listTime = ms(clock);
    view.expandAll();
    std::printf("  long list: %lld problems\n", static_cast<long long>(model.problemCount()));
    std::printf("    check                     %8.1f ms\n", manyCheck);
    std::printf("    taken into the list       %8.1f ms\n", listTime);
    std::printf("    longest wait of the input %8.1f ms   (goal 20 ms)\n", listStall);
    return 0;
}
