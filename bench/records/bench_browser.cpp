// bench_browser [--large] [--runs N] [--keep DIR] [--mdb FILE.mdb]
// What the record browser of all finds costs: the small (or large) sample dataset, or the
// Access file FILE (bench_data --finds 1000000 --keep DIR writes DIR/Large.mdb), and the median
// of N runs (ms) of:
//   first screen    Browse Finds until the grid has painted a screenful of rows
//   all rows in     Browse Finds until every row is in and in the query's order
//   longest stall   the longest time the event loop did not run while the rows arrived
//   waiting         the rows taken in at once, without the event loop running meanwhile
//   sort            a title click on Material (text) and on Weight (number)
//   filter          filtering on Material = 'Bone', and removing the filter
//   CSV export      every find written as the browser exports them, against sqlite3 -csv
//                   writing the same query from the cached copy; the longest the event loop
//                   did not run while the export wrote beside the window
#include "data/uRecordset.h"
#include "projects/DatasetSession.h"
#include "projects/uADOModule.h"
#include "records/uRecordActions.h"
#include "records/ufrmDBbase.h"

#include "../SampleBenchArgs.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double ms(const QElapsedTimer &clock)
{
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    setBenchEnvironment();
    QApplication app(argc, argv);
    QStringList arguments = app.arguments();
    QString mdb;
    const int mdbAt = static_cast<int>(arguments.indexOf(QStringLiteral("--mdb")));
    if (mdbAt > 0 && mdbAt + 1 < arguments.size()) {
        mdb = arguments[mdbAt + 1];
        arguments.remove(mdbAt, 2);
    }
    const auto args = readSampleBenchArgs(arguments, "bench_browser [--mdb FILE.mdb]", 5);
    if (!args)
        return 1;

    DatasetSession session;
    // The exports' "Finished export to" is no news here.
    QObject::connect(&session, &DatasetSession::message, [](const QString &text, bool) {
        if (!text.startsWith(QLatin1String("Finished export to ")))
            std::fprintf(stderr, "bench_browser: %s\n", qPrintable(text));
    });
    TADOModule module(session);
    QTemporaryDir temporary;
    if (mdb.isEmpty()) {
        const BenchSample sample = makeBenchSample(*args, temporary, "bench_browser");
        if (sample.root.isEmpty() || !session.open(sample.root, sample.name, sample.name))
            return 1;
    } else {
        module.connection().openFile(mdb);
    }
    const QString copy = module.connection().copyPath();

    // Browse Finds as the main window runs it; the session counts as open for a database
    // opened alone.
    QWidget mainWindow;
    TRecordActions actions(session);
    actions.setDatabaseModule(&module, &mainWindow);
    const auto browse = [&]() {
        if (session.isOpen())
            actions.aFinds->trigger();
        else
            actions.aFindsExecute();
    };
    const auto openBrowser = [&]() -> TfrmDBBase * {
        if (session.isOpen())
            return actions.findsBrowser();
        // Without a dataset the command refuses: make the browser as it does.
        module.openAllFinds(true);
        auto *browser = new TfrmDBBase(session, nullptr);
        browser->setDataSource(module.ADOAllFinds);
        browser->show();
        return browser;
    };

    int rows = 0;
    std::vector<double> firstScreen, allIn, stalls;
    for (int run = 0; run < args->runs; ++run) {
        module.ADOAllFinds.close();
        QElapsedTimer clock;
        clock.start();
        if (session.isOpen())
            browse();
        TfrmDBBase *browser = openBrowser();
        auto *grid = browser->findChild<QTableView *>(QStringLiteral("dbgMain"));
        const int screenful = std::max(1, grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize());
        while (grid->model()->rowCount() < screenful && module.ADOAllFinds.recordset().isLoading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        grid->viewport()->repaint();
        firstScreen.push_back(ms(clock));

        // The rest arrives while the event loop runs; the longest gap between two turns of a
        // 1 ms timer is the longest the program could not answer the user.
        double stall = 0;
        QElapsedTimer gap;
        gap.start();
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&]() {
            stall = std::max(stall, ms(gap));
            gap.restart();
        });
        tick.start(1);
        while (module.ADOAllFinds.recordset().isLoading())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        tick.stop();
        allIn.push_back(ms(clock));
        stalls.push_back(stall);
        rows = module.ADOAllFinds.recordset().recordCount();
        browser->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::printf("Record browser of all finds: %d rows, median of %d runs\n", rows, args->runs);
    std::printf("  first screen              %8.1f ms\n", median(firstScreen));
    std::printf("  all rows in               %8.1f ms\n", median(allIn));
    std::printf("  longest stall meanwhile   %8.1f ms\n", median(stalls));

    // The same rows taken in without letting the event loop run (as a sort asked for at once
    // waits for them): what the reading itself costs.
    std::vector<double> waited;
    for (int run = 0; run < args->runs; ++run) {
        module.ADOAllFinds.close();
        QElapsedTimer clock;
        clock.start();
        module.openAllFinds(true).waitUntilLoaded();
        waited.push_back(ms(clock));
    }
    std::printf("  all rows in, waiting      %8.1f ms\n", median(waited));

    // Sorting and filtering as the browser does them, on the loaded rows.
    module.ADOAllFinds.close();
    data::Recordset &all = module.openAllFinds();
    const auto time = [&](const std::function<void()> &step) {
        std::vector<double> times;
        for (int run = 0; run < args->runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            step();
            times.push_back(ms(clock));
        }
        return median(times);
    };
    std::printf("  sort Material (text)      %8.1f ms\n", time([&] { all.setSort(QStringLiteral("[Material] ASC")); }));
    std::printf("  sort Weight (number)      %8.1f ms\n", time([&] { all.setSort(QStringLiteral("[Weight] DESC")); }));
    std::printf("  filter Material = 'Bone'  %8.1f ms\n", time([&] {
        all.clearFilter();
        all.setFilter(QStringLiteral("(([Material]='Bone'))"));
    }));
    std::printf("  remove the filter         %8.1f ms\n", time([&] {
        all.setFilter(QStringLiteral("(([Material]='Bone'))"));
        all.clearFilter();
    }));
    all.setSort(QString());

    // CSV export: the browser's, against sqlite3 -csv on the cached copy.
    const QString out = temporary.filePath(QStringLiteral("finds.csv"));
    auto *browser = new TfrmDBBase(session, nullptr);
    browser->setDataSource(module.ADOAllFinds);
    browser->show();
    const double ours = time([&] {
        browser->exportTo(out);
        browser->waitForExport();
    });
    const qint64 ourBytes = QFileInfo(out).size();
    // The export runs beside the window: the longest gap between two turns of a 1 ms timer
    // while it writes is the longest the window could not answer the user.
    double exportStall = 0;
    {
        QElapsedTimer gap;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&]() {
            exportStall = std::max(exportStall, ms(gap));
            gap.restart();
        });
        gap.start(); // the snapshot taken on this thread counts
        tick.start(1);
        browser->exportTo(out);
        while (browser->isExporting())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        tick.stop();
    }
    delete browser;
    const QString theirs = temporary.filePath(QStringLiteral("sqlite.csv"));
    const double sqlite = time([&] {
        QProcess p;
        p.setStandardOutputFile(theirs);
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), QStringLiteral("-header"), QStringLiteral("-readonly"), copy,
                                            QStringLiteral("SELECT * FROM FindsSummaries ORDER BY Deposit;")});
        p.waitForFinished(-1);
    });
    std::printf("  CSV export                %8.1f ms (%lld bytes)\n", ours, static_cast<long long>(ourBytes));
    std::printf("  longest stall meanwhile   %8.1f ms\n", exportStall);
    std::printf("  sqlite3 -csv, same query  %8.1f ms (%lld bytes)   ratio %.2f\n", sqlite,
                static_cast<long long>(QFileInfo(theirs).size()), ours / sqlite);
    return 0;
}
