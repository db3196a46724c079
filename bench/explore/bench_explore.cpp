// bench_explore [--large] [--runs N] [--keep DIR]
// What exploring the finds costs, on the large sample (200 000 finds) or, with --large, the
// huge one (1 000 000 finds), made in DIR when given (kept for later runs). Prints the median
// of N runs (ms) of:
//   index           building the finds index (once), and the memory it holds
//   facet click     a value ticked: the counts of every facet (the job's work), then on the
//                   interface thread the selection, the grid's rows and the map overlay, and
//                   the longest the interface thread was held in one piece
//   grid memory     the panel grid's view on the finds beside a second copy of them
//   date profile    the aoristic profile of every find
//   keystroke       search as you type: each of "r", "ri", "rim" after the other
//   sqlite          the same facet counts as GROUP BY queries on the cached database
#include "data/uAttributeDatabase.h"
#include "data/uRecordset.h"
#include "explore/DateProfile.h"
#include "explore/FindIndexLoader.h"
#include "explore/FindSearch.h"
#include "projects/DatasetSession.h"
#include "projects/uADOModule.h"
#include "records/uExploreOverlay.h"
#include "records/uExplorePanel.h"
#include "records/uFindExplorer.h"
#include "sampledata/SampleDataset.h"

#include "../SampleBenchArgs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <cstdio>
#include <functional>

namespace {

double ms(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

double medianOf(int runs, const std::function<void(int)> &step)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        step(i);
        times.push_back(ms(clock));
    }
    return median(times);
}

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

double sqliteCounts(const QString &copy, const QString &material)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QElapsedTimer clock;
    clock.start();
    const QString where = QStringLiteral(" WHERE Material = '%1'").arg(material);
    for (const char *field : {"Material", "Specialism", "Object", "Condition", "Completeness", "TypeDate"}) {
        // A facet's own tick does not narrow its counts.
        const QString sql = QStringLiteral("SELECT %1, COUNT(*) FROM FindsSummaries%2 GROUP BY %1")
                                .arg(QString::fromLatin1(field), QLatin1String(field) == QLatin1String("Material") ? QString() : where);
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        sqlite3_finalize(s);
    }
    // The landscape, context and group through the joins the index made once.
    for (const char *join : {"c.Interpretation", "sd.Interpretation"}) {
        const QString sql = QStringLiteral("SELECT %1, COUNT(*) FROM FindsSummaries f LEFT JOIN ContextData c ON f.Deposit = c.[Context Number] "
                                           "LEFT JOIN SGData sd ON c.[SG Number] = sd.[SG Number] WHERE f.Material = '%2' GROUP BY %1")
                                .arg(QString::fromLatin1(join), material);
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        sqlite3_finalize(s);
    }
    const double t = ms(clock);
    sqlite3_close(db);
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    setBenchEnvironment();
    QApplication app(argc, argv);
    const auto args = readSampleBenchArgs(app.arguments(), "bench_explore", 9);
    if (!args)
        return 1;

    QTemporaryDir temporary;
    const QString folder = args->keep.isEmpty() ? temporary.path() : QDir(args->keep).absolutePath();
    sample::SampleOptions options;
    options.outputDir = folder;
    options.size = args->large ? sample::DatasetSize::Huge : sample::DatasetSize::Large;
    const QString root = folder + "/" + options.name + "/";
    if (!QFileInfo::exists(root)) {
        sample::SampleResult made;
        QString error;
        std::printf("making the sample in %s...\n", qPrintable(folder));
        if (!sample::generateSampleDataset(options, &made, &error)) {
            std::fprintf(stderr, "bench_explore: cannot make the sample dataset: %s\n", qPrintable(error));
            return 1;
        }
    }

    DatasetSession session;
    QObject::connect(&session, &DatasetSession::message, [](const QString &text, bool) {
        std::fprintf(stderr, "bench_explore: %s\n", qPrintable(text));
    });
    TADOModule module(session);
    if (!session.open(root, options.name, options.name))
        return 1;
    const QString copy = session.database().copyPath();

    const long before = residentKb();
    QElapsedTimer clock;
    clock.start();
    const auto index = explore::loadFindIndex(copy, explore::readMapFacts(session.map()));
    const double built = ms(clock);
    const long after = residentKb();
    std::printf("%u finds, median of %d runs (ms)\n", index->size(), args->runs);
    std::printf("index           %.0f ms to build; %.1f MB by its own count, %.1f MB more resident (goal: at most 200 MB)\n",
                built, double(index->memoryUse()) / 1e6, double(after - before) / 1024.0);

    // The values clicked in turn: the most numerous materials.
    const explore::SearchResult all = explore::runQuery(*index, {});
    const auto materials = explore::facetValues(*index, all, explore::Facet::Material);
    const auto queryOf = [&](int run) {
        explore::FindQuery q;
        q.valuesOf(explore::Facet::Material) = QStringList{materials[std::size_t(run) % std::min<std::size_t>(3, materials.size())].value};
        return q;
    };
    const double counts = medianOf(args->runs, [&](int run) { explore::runQuery(*index, queryOf(run)); });

    // The whole click through the explorer: the job, then the selection, grid and overlay.
    TFindExplorer explorer(session);
    TExploreOverlay overlay(session, explorer);
    data::Recordset &grid = module.openAllFinds();
    const int numberField = grid.fieldIndex(QStringLiteral("Object Number"));
    explorer.setGridNumbers(std::make_shared<const std::vector<qint64>>(grid.arrivalIntegers(numberField, -1)));
    QObject::connect(&explorer, &TFindExplorer::resultChanged, [&]() {
        if (const auto mask = explorer.gridMask())
            grid.setRowMask(mask);
    });
    explorer.activate();
    explorer.wait();
    std::vector<double> clicks, held;
    for (int run = 0; run < args->runs; ++run) {
        QElapsedTimer tick;
        double longest = 0;
        QTimer beat;
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, [&]() {
            longest = std::max(longest, ms(tick));
            tick.restart();
        });
        QEventLoop loop;
        // The overlay takes the result on the next turn of the event loop: end after it.
        QObject::connect(&explorer, &TFindExplorer::resultChanged, &loop, [&loop]() {
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
        });
        QElapsedTimer click;
        click.start();
        tick.start();
        beat.start();
        explorer.setQuery(queryOf(run));
        loop.exec();
        clicks.push_back(ms(click));
        longest = std::max(longest, ms(tick));
        held.push_back(longest);
    }
    std::printf("facet click     %.1f ms the counts of every facet; %.1f ms from the click to the selection, grid and "
                "overlay updated; the interface held at most %.1f ms at once (goals: %s, 20 ms)\n",
                counts, median(clicks), median(held), args->large ? "250 ms" : "100 ms");

    // The same with the panel on screen: its facet lists, charts and grid follow each click.
    {
        TExplorePanel panel(session, module);
        panel.resize(700, 900);
        panel.show();
        panel.explorer().activate();
        panel.explorer().wait();
        std::vector<double> panelClicks, panelHeld;
        for (int run = 0; run < args->runs; ++run) {
            QElapsedTimer tick;
            double longest = 0;
            QTimer beat;
            beat.setInterval(1);
            QObject::connect(&beat, &QTimer::timeout, [&]() {
                longest = std::max(longest, ms(tick));
                tick.restart();
            });
            QEventLoop loop;
            QObject::connect(&panel.explorer(), &TFindExplorer::resultChanged, &loop, [&loop]() {
                QTimer::singleShot(0, &loop, &QEventLoop::quit);
            });
            QElapsedTimer click;
            click.start();
            tick.start();
            beat.start();
            panel.explorer().setQuery(queryOf(run));
            loop.exec();
            panelClicks.push_back(ms(click));
            longest = std::max(longest, ms(tick));
            panelHeld.push_back(longest);
        }
        std::printf("  with the panel %.1f ms from the click to the panel, grid, charts and overlay updated; the interface "
                    "held at most %.1f ms at once\n",
                    median(panelClicks), median(panelHeld));
    }

    // The interface's part, piece by piece, for the last query.
    {
        const QList<qint64> numbers = explore::objectNumbers(*explorer.index(), explorer.result());
        SelectionModel &selection = session.selection();
        // As the explorer hands it over: the list made on the job's thread, moved in, the
        // former one given back (freed in the background); beside it, a list to de-duplicate.
        std::vector<double> handOvers;
        for (int run = 0; run < args->runs; ++run) {
            selection.setSelected(SelectionModel::Kind::Find, {});
            QList<qint64> made = numbers;
            made.detach();
            QElapsedTimer handOver;
            handOver.start();
            QList<qint64> former = selection.setSelectedDistinct(SelectionModel::Kind::Find, std::move(made));
            handOvers.push_back(ms(handOver));
        }
        const double deduplicated = medianOf(args->runs, [&](int run) {
            selection.setSelected(SelectionModel::Kind::Find, {});
            selection.setSelected(SelectionModel::Kind::Find, run >= 0 ? numbers : QList<qint64>());
        });
        const auto mask = explorer.gridMask();
        const double gridRows = medianOf(args->runs, [&](int) { grid.setRowMask(mask); });
        std::printf("  of which     %.2f ms the selection of %lld finds handed over (%.1f ms given to de-duplicate), %.1f ms "
                    "the grid's rows\n",
                    median(handOvers), qint64(numbers.size()), deduplicated, gridRows);
    }

    // The panel's grid: a view on the module's finds, beside a second copy of all of them.
    {
        const long beforeView = residentKb();
        const std::unique_ptr<data::Recordset> view = grid.view();
        const long viewKb = residentKb() - beforeView;
        data::DataQuery second(session.database());
        second.setSql(module.ADOAllFinds.sql());
        const long beforeCopy = residentKb();
        second.open();
        const long copyKb = residentKb() - beforeCopy;
        std::printf("grid memory     %.1f MB the panel's view on the finds; a copy of its own would take %.1f MB\n",
                    double(viewKb) / 1024, double(copyKb) / 1024);
    }

    const double profile = medianOf(args->runs, [&](int) { explore::dateProfile(*index, all.rows); });
    std::printf("date profile    %.1f ms for %zu finds (goal: 100 ms at 1 000 000)\n", profile, all.rows.size());

    double slowest = 0;
    for (const char *typed : {"r", "ri", "rim"}) {
        explore::FindQuery q;
        q.text = QString::fromLatin1(typed);
        slowest = std::max(slowest, medianOf(args->runs, [&](int) { explore::runQuery(*index, q); }));
    }
    std::printf("keystroke       %.1f ms the slowest of \"r\", \"ri\", \"rim\" (goal: 50 ms at 200 000)\n", slowest);

    const double sqlite = medianOf(args->runs, [&](int run) { sqliteCounts(copy, queryOf(run).valuesOf(explore::Facet::Material).first()); });
    std::printf("sqlite          %.1f ms the same counts as GROUP BY queries; the index takes %.2fx its time (aim: at most 0.25x)\n",
                sqlite, counts / sqlite);
    return 0;
}
