// bench_data [--finds N] [--keep DIR]
//
// Writes an excavation database of N finds (default 200 000) as an Access file with the
// sample generator's writer, then measures side by side:
//   - mdb-export of every table to CSV (what a user would run instead) against our first
//     import into the SQLite cache;
//   - reopening from the cache;
//   - SQLite running SELECT * FROM FindsSummaries ORDER BY Deposit on the copy, against
//     opening all finds into a recordset and its grid model, sorting and filtering them.
// When the Access writer fails, the same tables are written straight into SQLite and the
// import figures are left out.
#include "data/uAttributeDatabase.h"
#include "data/uMdbCache.h"
#include "data/uRecordsetModel.h"

#include "mdb/MdbWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace mdbwriter;

namespace {

// Each table is described once, as columns, a row count and a callback that fills row i on demand,
// so 200 000 finds never sit in memory as a list here. excavation() builds that description, and
// both writeDatabase() and writeSqliteCopy() take it. main() tries the Access route first; an
// empty `copy` afterwards is the sign to build the SQLite file directly. Either way `db` ends up
// open on one SQLite copy, and the later timings run through it or its raw handle. Callbacks use
// no clock or random source, so equal --finds values give equal data and comparable runs.
const char *const kMaterials[] = {"Pottery", "Bone", "Flint", "Metal", "Glass", "Wood", "Shell", "Stone", "CBM", "Slag"};
const char *const kObjects[] = {"Sherd", "Rim", "Base", "Flake", "Blade", "Nail", "Pin", "Rib", "Tooth", "Bead", "Coin"};
// The order is tied to `ranges` in the PermittedDating rows: index 1 is Iron Age there with -800
// to 43. The finds take TypeDate from this list too, so each find joins exactly one dating row. A
// new entry needs a matching range, a higher rowCount there and a larger divisor in the finds row.
const char *const kDates[] = {"Roman", "Iron Age", "Neolithic", "Medieval", "Post-medieval", "Bronze Age"};

// Scatters consecutive numbers into repeatable pseudo-random bits. The first shift changes nothing
// below 2^33; the multiplication spreads the input upwards, and the last shift folds the high half
// back into the 32 bits that are kept. Zero would stay zero, which is why the finds pass i + 1.
quint32 mix(quint64 x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return static_cast<quint32>(x);
}

Column col(const char *name, ColumnType type, int size = 0)
{
    return Column{QString::fromLatin1(name), type, size};
}

Database excavation(qint64 finds)
{
    // The sizes hang together: 200 000 finds give 20 000 contexts, 2 000 features and 6 000
    // stratigraphic groups. The floors of 100 and 10 keep small runs usable; feature 1005, queried
    // at the end of main(), needs at least six features.
    const qint64 contexts = std::max<qint64>(100, finds / 10);
    const qint64 features = std::max<qint64>(10, contexts / 10);
    Database db;
    Table features_t;
    features_t.name = QStringLiteral("Features");
    features_t.columns = {col("Feature", ColumnType::Long), col("HasPhotos", ColumnType::Boolean),
                          col("HasSections", ColumnType::Boolean), col("HasPlans", ColumnType::Boolean)};
    features_t.rowCount = features;
    // A row callback must set every column, with std::monostate for null. writeSqliteCopy() hands
    // the same vector to each call, so a column left out would silently keep the value of the row
    // before.
    features_t.row = [](std::int64_t i, std::vector<Value> &v) {
        v[0] = std::int64_t(1000 + i);
        v[1] = bool(i % 2);
        v[2] = bool(i % 3 == 0);
        v[3] = false;
    };
    db.tables.push_back(features_t);

    Table groups;
    groups.name = QStringLiteral("StratigraphicGroups");
    groups.columns = {col("SG Number", ColumnType::Long), col("Feature", ColumnType::Long), col("SGRank", ColumnType::Long),
                      col("SGRankLabel", ColumnType::Double)};
    groups.rowCount = features * 3;
    // Three groups per feature, ranked 0 to 2: i = 16 gives group 20016, feature 1005, rank 1.
    // SGData uses the same numbering and row count, so the two tables match one to one.
    groups.row = [](std::int64_t i, std::vector<Value> &v) {
        v[0] = std::int64_t(20000 + i);
        v[1] = std::int64_t(1000 + i / 3);
        v[2] = std::int64_t(i % 3);
        v[3] = double(i % 3) + 0.5;
    };
    db.tables.push_back(groups);

    Table sgData;
    sgData.name = QStringLiteral("SGData");
    sgData.columns = {col("SG Number", ColumnType::Long), col("Interpretation", ColumnType::Text, 50),
                      col("Formation Category", ColumnType::Text, 50)};
    sgData.rowCount = features * 3;
    sgData.row = [](std::int64_t i, std::vector<Value> &v) {
        v[0] = std::int64_t(20000 + i);
        v[1] = QStringLiteral("Fill");
        v[2] = QStringLiteral("Backfill");
    };
    db.tables.push_back(sgData);

    Table dating;
    dating.name = QStringLiteral("PermittedDating");
    dating.columns = {col("Specific Date", ColumnType::Text, 50), col("Lower Date Value", ColumnType::Long),
                      col("Upper Date Value", ColumnType::Long)};
    dating.rowCount = 6;
    dating.row = [](std::int64_t i, std::vector<Value> &v) {
        static const int ranges[6][2] = {{43, 410}, {-800, 43}, {-4000, -2500}, {1066, 1540}, {1540, 1900}, {-2500, -800}};
        v[0] = QString::fromLatin1(kDates[i]);
        v[1] = std::int64_t(ranges[i][0]);
        v[2] = std::int64_t(ranges[i][1]);
    };
    db.tables.push_back(dating);

    Table contextData;
    contextData.name = QStringLiteral("ContextData");
    contextData.columns = {col("Context Number", ColumnType::Long), col("SG Number", ColumnType::Long),
                           col("Fill of", ColumnType::Long), col("Interpretation", ColumnType::Text, 50)};
    contextData.rowCount = contexts;
    // Contexts come in fives, the first being a cut that is the "Fill of" itself: i = 5 is cut
    // 100005, and i = 7 is fill 100007 of 100005. The number search relies on this to list a cut
    // as an intervention and not as a deposit.
    contextData.row = [](std::int64_t i, std::vector<Value> &v) {
        v[0] = std::int64_t(100000 + i);
        v[1] = std::int64_t(20000 + i / 3);
        v[2] = std::int64_t(100000 + (i / 5) * 5);
        v[3] = QString::fromLatin1(i % 5 == 0 ? "Cut" : "Fill");
    };
    db.tables.push_back(contextData);

    Table findsTable;
    findsTable.name = QStringLiteral("FindsSummaries");
    findsTable.columns = {
        col("SourceRecID", ColumnType::Long),         col("Sourcetable", ColumnType::Text, 20),
        col("Object Number", ColumnType::Long),       col("Deposit", ColumnType::Long),
        col("Material", ColumnType::Text, 25),        col("Specialism", ColumnType::Text, 25),
        col("FabricGroup", ColumnType::Text, 10),     col("FabricType", ColumnType::Text, 5),
        col("Object", ColumnType::Text, 100),         col("Object Subgroup", ColumnType::Text, 200),
        col("Type", ColumnType::Text, 254),           col("Type Sub Type", ColumnType::Text, 254),
        col("Pottery_Part", ColumnType::Text, 50),    col("AB_Species", ColumnType::Text, 30),
        col("W_Species", ColumnType::Text, 30),       col("FlintClassification", ColumnType::Text, 140),
        col("Completeness", ColumnType::Text, 20),    col("Object Length", ColumnType::Long),
        col("Object Width", ColumnType::Long),        col("Object Thickness", ColumnType::Long),
        col("ObjectCount", ColumnType::Long),         col("Weight", ColumnType::Long),
        col("Condition", ColumnType::Text, 20),       col("PotteryDecoration", ColumnType::Text, 254),
        col("TypeDate", ColumnType::Text, 50),        col("MaterialDate", ColumnType::Text, 80),
        col("FlintDate", ColumnType::Text, 50),       col("PotteryDate", ColumnType::Text, 50),
        col("FindDescription", ColumnType::Memo),     col("XCoord", ColumnType::Double),
        col("YCoord", ColumnType::Double),            col("ZCoord", ColumnType::Double),
    };
    findsTable.rowCount = finds;
    // `contexts` is captured by value because the callback runs after excavation() has returned,
    // when a reference to the local would dangle.
    findsTable.row = [contexts](std::int64_t i, std::vector<Value> &v) {
        // All varying columns are cut from this one number, so a find can be recomputed from its
        // index alone. For i = 0, r is 2466077478: r % 10 = 8 gives CBM, the even value leaves
        // both fabric columns null, and with 20 000 contexts (r >> 4) % contexts = 9842 gives
        // deposit 109842.
        const quint32 r = mix(static_cast<quint64>(i) + 1);
        const char *material = kMaterials[r % 10];
        v[0] = std::int64_t(i + 1);
        v[1] = QString::fromLatin1(material);
        v[2] = std::int64_t(500000 + i);
        // Scattering the deposits means the finds are not stored in Deposit order, so ORDER BY
        // Deposit has real sorting to do. The modulo keeps the number within the contexts that
        // exist, so the join to ContextData always finds a row.
        v[3] = std::int64_t(100000 + (r >> 4) % contexts);
        v[4] = QString::fromLatin1(material);
        v[5] = QString::fromLatin1(material) + QStringLiteral(" specialist");
        v[6] = (r & 1) ? Value(QStringLiteral("F%1").arg(r % 7)) : Value(std::monostate{});
        v[7] = (r & 1) ? Value(QStringLiteral("T%1").arg(r % 5)) : Value(std::monostate{});
        v[8] = QString::fromLatin1(kObjects[(r >> 8) % 11]);
        v[9] = QStringLiteral("Subgroup %1").arg((r >> 12) % 40);
        v[10] = QStringLiteral("Type %1").arg((r >> 14) % 200);
        v[11] = std::monostate{};
        v[12] = std::monostate{};
        v[13] = std::monostate{};
        v[14] = std::monostate{};
        v[15] = std::monostate{};
        v[16] = QString::fromLatin1((r & 4) ? "Complete" : "Fragment");
        v[17] = std::int64_t((r >> 3) % 120);
        v[18] = std::int64_t((r >> 5) % 60);
        v[19] = std::int64_t((r >> 7) % 20);
        v[20] = std::int64_t(1 + (r >> 9) % 12);
        // About one weight in thirteen is null, which gives the [Weight]<>Null filter in main()
        // something to remove.
        v[21] = (r % 13 == 0) ? Value(std::monostate{}) : Value(std::int64_t((r >> 11) % 500));
        v[22] = QString::fromLatin1((r & 8) ? "Good" : "Poor");
        v[23] = std::monostate{};
        v[24] = QString::fromLatin1(kDates[(r >> 16) % 6]);
        v[25] = std::monostate{};
        v[26] = std::monostate{};
        v[27] = std::monostate{};
        // The object name is repeated here in lower case so that the memo filter has hits. Of the
        // materials, objects and fixed words, only "rib" contains those three letters, so Like
        // '*rib*' keeps about one find in eleven.
        v[28] = QStringLiteral("Find %1: a %2 %3 from deposit %4, recorded in the field and checked by the finds team.")
                    .arg(i + 1)
                    .arg(QString::fromLatin1(material).toLower(), QString::fromLatin1(kObjects[(r >> 8) % 11]).toLower())
                    .arg(100000 + (r >> 4) % contexts);
        v[29] = 400000.0 + (r % 100000) / 100.0;
        v[30] = 200000.0 + (r >> 8) % 100000 / 100.0;
        v[31] = 10.0 + (r % 1000) / 100.0;
    };
    db.tables.push_back(findsTable);

    Table samples;
    samples.name = QStringLiteral("RegisteredSamples");
    samples.columns = {col("Sample Number", ColumnType::Long), col("Parent Sample", ColumnType::Long),
                       col("Context Number", ColumnType::Long), col("Sample Type", ColumnType::Text, 50),
                       col("Sample Collected for", ColumnType::Text, 50), col("Whole of Deposit", ColumnType::Boolean),
                       col("Reason Collected", ColumnType::Text, 255), col("Type of Process", ColumnType::Text, 50),
                       col("Processing Comments", ColumnType::Memo), col("FinalStatus", ColumnType::Text, 20)};
    samples.rowCount = contexts / 4;
    samples.row = [](std::int64_t i, std::vector<Value> &v) {
        v[0] = std::int64_t(1 + i);
        v[1] = std::monostate{};
        // Every fourth context has a sample. With contexts / 4 rows the last number stays below
        // 100000 + contexts, so each sample points at an existing context.
        v[2] = std::int64_t(100000 + i * 4);
        v[3] = QStringLiteral("Bulk");
        v[4] = QStringLiteral("Charcoal");
        v[5] = bool(i % 2);
        v[6] = QStringLiteral("Dating");
        v[7] = QStringLiteral("Flotation");
        v[8] = QStringLiteral("Processed in the first season.");
        v[9] = QStringLiteral("Done");
    };
    db.tables.push_back(samples);
    Table version;
    version.name = QStringLiteral("tblDLV_Version");
    version.columns = {col("DatabaseVersion", ColumnType::Long)};
    version.rowCount = 1;
    version.row = [](std::int64_t, std::vector<Value> &v) { v[0] = std::int64_t(2); };
    db.tables.push_back(version);
    return db;
}

double seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

/// The best of `runs` timings.
double best(int runs, const std::function<void()> &work)
{
    // Starts far above any expected time so that the first run replaces it. The minimum is used,
    // not the mean, because other load on the machine can only make a run slower.
    double t = 1e9;
    for (int i = 0; i < runs; ++i)
        t = std::min(t, seconds(work));
    return t;
}

void row(const char *what, double t, const char *note = "")
{
    std::printf("%-58s %9.1f ms  %s\n", what, t * 1000.0, note);
}

/// Writes the same tables straight into SQLite, laid out as the importer lays them out.
bool writeSqliteCopy(const Database &database, const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        return false;
    // No rollback journal, no waiting for the disk and a single transaction for all tables:
    // otherwise each INSERT would be a transaction of its own, and loading would take far longer.
    // The file can be rebuilt at will, so losing it in a crash costs nothing.
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
    for (const Table &t : database.tables) {
        QStringList defs;
        QStringList marks;
        for (const Column &c : t.columns) {
            QString type;
            // SQLite derives a column's affinity from these names: INTEGER and SMALLINT store
            // integers, DOUBLE stores reals, VARCHAR and LONGTEXT store text. NOCASE makes
            // comparing and sorting text ignore the case of ASCII letters.
            switch (c.type) {
            case ColumnType::Boolean: type = QStringLiteral("BOOLEAN"); break;
            case ColumnType::Integer: type = QStringLiteral("SMALLINT"); break;
            case ColumnType::Long: type = QStringLiteral("INTEGER"); break;
            case ColumnType::Double: type = QStringLiteral("DOUBLE"); break;
            case ColumnType::Currency: type = QStringLiteral("CURRENCY"); break;
            case ColumnType::DateTime: type = QStringLiteral("DATETIME"); break;
            case ColumnType::Text: type = QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(c.size); break;
            case ColumnType::Memo: type = QStringLiteral("LONGTEXT COLLATE NOCASE"); break;
            }
            // The quotes are needed because names such as "SG Number" contain spaces.
            defs << QLatin1Char('"') + c.name + QStringLiteral("\" ") + type;
            marks << QStringLiteral("?");
        }
        sqlite3_exec(db, QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(t.name, defs.join(QLatin1Char(','))).toUtf8().constData(),
                     nullptr, nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(t.name, marks.join(QLatin1Char(','))).toUtf8().constData(),
                           -1, &insert, nullptr);
        std::vector<Value> values(t.columns.size());
        for (std::int64_t i = 0; i < t.rowCount; ++i) {
            t.row(i, values);
            for (size_t k = 0; k < values.size(); ++k) {
                const int n = static_cast<int>(k) + 1;
                const Value &v = values[k];
                // True is stored as -1, as Access does, so a comparison with -1 or True in Access
                // terms holds on this copy.
                if (std::holds_alternative<bool>(v))
                    sqlite3_bind_int(insert, n, std::get<bool>(v) ? -1 : 0);
                else if (std::holds_alternative<std::int64_t>(v))
                    sqlite3_bind_int64(insert, n, std::get<std::int64_t>(v));
                else if (std::holds_alternative<double>(v))
                    sqlite3_bind_double(insert, n, std::get<double>(v));
                else if (std::holds_alternative<QString>(v)) {
                    const QByteArray u = std::get<QString>(v).toUtf8();
                    // SQLITE_TRANSIENT makes SQLite take its own copy. `u` is destroyed at the end
                    // of this branch, before sqlite3_step() reads the value.
                    sqlite3_bind_text(insert, n, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
                } else
                    sqlite3_bind_null(insert, n);
            }
            sqlite3_step(insert);
            // Reset makes the statement ready for the next row but keeps its bindings. That is why
            // nulls are bound explicitly above: without it, a null weight would be stored as the
            // previous find's weight.
            sqlite3_reset(insert);
        }
        // Must come before sqlite3_close(), which refuses to close a connection that still has
        // open statements.
        sqlite3_finalize(insert);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qint64 finds = 200000;
    QString keep;
    const QStringList args = app.arguments();
    // Stops one short of the end because each option reads the argument after it; an option given
    // last without a value is ignored, and a repeated one takes its last value.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--finds"))
            finds = args[i + 1].toLongLong();
        if (args[i] == QLatin1String("--keep"))
            keep = args[i + 1];
    }
    // Declared before `db` and the recordsets, so it is destroyed after them and the folder is
    // deleted only when they are gone. With --keep the files go to the given folder and stay
    // there.
    QTemporaryDir temp;
    const QString work = keep.isEmpty() ? temp.path() : keep;
    QDir().mkpath(work);
    // Has to be set before the first call that looks up the cache, so that the cached copy lands
    // in the work folder and not among the user's own cache files.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(work + QStringLiteral("/cache")));
    if (qEnvironmentVariableIsEmpty("DELVESCOPE_MDB_IMPORT"))
        qputenv("DELVESCOPE_MDB_IMPORT", DELVESCOPE_BUILT_BIN_DIR "/delvescope-mdb-import");

    std::printf("Attribute data benchmark: %lld finds\n\n", static_cast<long long>(finds));
    const Database database = excavation(finds);
    const QString mdb = work + QStringLiteral("/Large.mdb");
    QString error;
    const double written = seconds([&] { writeDatabase(database, mdb, &error); });
    QString copy;
    data::AttributeDatabase db;
    if (error.isEmpty()) {
        std::printf("Access file written in %.2f s (%lld bytes)\n\n", written, static_cast<long long>(QFileInfo(mdb).size()));
        QProcess tables;
        tables.start(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), mdb});
        tables.waitForFinished(-1);
        const QStringList names = QString::fromUtf8(tables.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const double exportTime = best(2, [&] {
            for (const QString &name : names) {
                QProcess p;
                // The CSV is thrown away, so the figure is the cost of reading and formatting,
                // without disk writes or a pipe to drain.
                p.setStandardOutputFile(QStringLiteral("/dev/null"));
                p.start(QStringLiteral("mdb-export"), {mdb, name});
                p.waitForFinished(-1);
            }
        });
        double importTime = 1e9;
        bool failed = false;
        for (int i = 0; i < 2; ++i) {
            // Without this the second round would find the copy made by the first and time a
            // reopening instead of an import.
            QFile::remove(data::cachedCopyPath(mdb));
            importTime = std::min(importTime, seconds([&] {
                try {
                    copy = data::ensureCachedCopy(mdb);
                } catch (const std::exception &e) {
                    std::printf("import failed: %s\n", e.what());
                    failed = true;
                }
            }));
        }
        // Timed after the imports, when the cached copy is already there. It also leaves `db` open
        // on that copy, which the queries below depend on.
        if (!failed) {
            const double reopen = best(5, [&] { db.openFile(mdb); });
            row("mdb-export of every table to CSV", exportTime);
            // The temporary string behind qPrintable() lives until the end of the full statement,
            // so the pointer is still valid while row() prints it.
            row("first import into the SQLite cache (child process)", importTime, qPrintable(QStringLiteral("%1 x mdb-export (goal <= 0.6)").arg(importTime / exportTime, 0, 'f', 2)));
            row("reopening from the cache", reopen, qPrintable(QStringLiteral("%1 x first import (goal <= 0.1)").arg(reopen / importTime, 0, 'f', 3)));
        } else {
            // The first round may have set `copy` before the second failed. Clearing it sends both
            // kinds of failure, writer and import, down the same path below.
            copy.clear();
        }
    } else {
        std::printf("The Access writer failed (%s); measuring on an SQLite copy written directly.\n\n", qPrintable(error));
    }
    if (copy.isEmpty()) {
        copy = work + QStringLiteral("/Large.sqlite");
        // A --keep folder can hold the file of an earlier run. Its tables would make CREATE TABLE
        // fail, and the INSERTs would then add to the old rows.
        QFile::remove(copy);
        writeSqliteCopy(database, copy);
        db.openCopy(copy);
    }

    // SQLite on its own: step through the result, and step while reading every value.
    sqlite3 *raw = db.handle();
    // Stepping alone makes SQLite sort and deliver rows; with `read` it must also turn every value
    // into text, which is nearer to what filling a grid needs. The reading figure is therefore the
    // yardstick for the goals below.
    const auto runSqlite = [raw](bool read) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(raw, "SELECT * FROM FindsSummaries ORDER BY Deposit", -1, &stmt, nullptr);
        const int n = sqlite3_column_count(stmt);
        qint64 bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            if (read) {
                for (int c = 0; c < n; ++c) {
                    // Called before sqlite3_column_bytes() so that the length is that of the UTF-8
                    // text, also for numbers; a null counts 0 bytes.
                    sqlite3_column_text(stmt, c);
                    bytes += sqlite3_column_bytes(stmt, c);
                }
            }
        }
        sqlite3_finalize(stmt);
        return bytes;
    };
    // The machine is shared: SQLite's runs and ours alternate, and the best of each counts.
    std::unique_ptr<data::RecordsetModel> model;
    std::shared_ptr<data::Recordset> rs;
    double sqliteStep = 1e9;
    double sqliteRead = 1e9;
    double openTime = 1e9;
    for (int i = 0; i < 5; ++i) {
        sqliteStep = std::min(sqliteStep, seconds([&] { runSqlite(false); }));
        sqliteRead = std::min(sqliteRead, seconds([&] { runSqlite(true); }));
        model.reset();
        rs.reset(); // the previous result is freed outside the timing
        openTime = std::min(openTime, seconds([&] {
            rs = db.openRecordset(QStringLiteral("SELECT FindsSummaries.*\nFROM FindsSummaries\nORDER BY FindsSummaries.Deposit;"));
            model = std::make_unique<data::RecordsetModel>(rs);
            model->rowCount();
        }));
    }
    row("SQLite: SELECT * ... ORDER BY Deposit, stepping only", sqliteStep);
    row("SQLite: the same, reading every value as text", sqliteRead);
    const auto against = [&](double t) {
        return QStringLiteral("%1 x SQLite reading (goal <= 1)").arg(t / sqliteRead, 0, 'f', 2);
    };
    row("open all finds into a recordset and its grid model", openTime,
        qPrintable(against(openTime) + QStringLiteral("; %1 x stepping only").arg(openTime / sqliteStep, 0, 'f', 2)));
    // The sorts and filters work on the recordset left by the fifth round above. Material has only
    // ten values, so this sort meets long runs of equal keys, while [Object Number] below is
    // different in every row.
    const double sortText = best(3, [&] { rs->setSort(QStringLiteral("[Material] ASC")); });
    row("sort by [Material] ASC (text)", sortText, qPrintable(against(sortText)));
    const double sortNumber = best(3, [&] { rs->setSort(QStringLiteral("[Object Number] DESC")); });
    row("sort by [Object Number] DESC (number)", sortNumber, qPrintable(against(sortNumber)));
    const double sortObject = best(3, [&] { rs->setSort(QStringLiteral("[Object] DESC")); });
    row("sort by [Object] DESC (text)", sortObject, qPrintable(against(sortObject)));
    // Nothing clears the [Object] DESC sort before the filters are set. Bone is one material in
    // ten, so about 20 000 of 200 000 finds pass; the added weight condition below brings that to
    // roughly 18 500.
    const double filter = best(3, [&] { rs->setFilter(QStringLiteral("(([Material]='Bone'))")); });
    row("filter (([Material]='Bone'))", filter, qPrintable(against(filter)));
    const double filter2 = best(3, [&] {
        rs->setFilter(QStringLiteral("((([Material]='Bone'))) And (([Weight]<>Null))"));
    });
    row("filter ((([Material]='Bone'))) And (([Weight]<>Null))", filter2, qPrintable(against(filter2)));
    const double filterMemo = best(3, [&] { rs->setFilter(QStringLiteral("[FindDescription] Like '*rib*'")); });
    row("filter [FindDescription] Like '*rib*' (memo)", filterMemo, qPrintable(against(filterMemo)));
    std::printf("\n(%d rows under the last filter of %d)\n\n", rs->recordCount(), rs->totalRecordCount());

    // Queries a user waits for: the number search (six members, one over all finds) and a
    // feature's finds.
    const QString search = QStringLiteral(
        "SELECT Features.Feature AS SearchTerm, Features.Feature AS LocateNo, \"Feature\" AS Status FROM Features "
        "WHERE (((Features.Feature)=:aSearchTerm1));\n"
        "UNION SELECT ContextData.[Context Number] AS SearchTerm, ContextData.[Fill of] AS LocateNo, \"Deposit\" AS Status "
        "FROM ContextData WHERE (((ContextData.[Context Number])=:aSearchTerm2 And (ContextData.[Context Number])<>[Fill of]));\n"
        "UNION SELECT DISTINCT ContextData.[Fill of] AS SearchTerm, ContextData.[Fill of] AS LocateNo, \"Intervention\" AS Status "
        "FROM ContextData WHERE (((ContextData.[Fill of])=:aSearchTerm3));\n"
        "UNION SELECT StratigraphicGroups.[SG Number] AS SearchTerm, StratigraphicGroups.[SG Number] AS LocateOn, "
        "\"Stratigraphic Group Deposit\" AS Status FROM StratigraphicGroups WHERE (((StratigraphicGroups.[SG Number])=:aSearchTerm4 "
        "And (StratigraphicGroups.[SG Number])<>[Feature]));\n"
        "UNION SELECT FindsSummaries.[Object Number] AS SearchTerm, ContextData.[Fill of] AS LocateNO, \"Object\" AS Status "
        "FROM FindsSummaries INNER JOIN ContextData ON FindsSummaries.Deposit = ContextData.[Context Number] "
        "WHERE (((FindsSummaries.[Object Number])=:aSearchTerm5));\n"
        "UNION SELECT RegisteredSamples.[Sample Number] AS SearchTerm, ContextData.[Fill of] AS LocateNo, \"Sample\" AS Status "
        "FROM RegisteredSamples INNER JOIN ContextData ON RegisteredSamples.[Context Number] = ContextData.[Context Number] "
        "WHERE (((RegisteredSamples.[Sample Number])=:aSearchTerm6));");
    // Each member of the union has its own parameter, and all six get the same number. At the
    // default size 500123 matches only the object member, as find i = 123, so the other five are
    // timed finding nothing.
    data::QueryParameters numbers;
    for (int i = 1; i <= 6; ++i)
        numbers.set(QStringLiteral("aSearchTerm%1").arg(i), 500123);
    // The recordset is not kept, so releasing it falls inside this timing, unlike in the rounds
    // above.
    const double searchTime = best(3, [&] { db.openRecordset(search, numbers); });
    row("number search (six-member union)", searchTime);
    const QString featureFinds = QStringLiteral(
        "SELECT StratigraphicGroups.[SG Number], ContextData.[Fill of] AS Intervention, \n"
        "ContextData.[Context Number], StratigraphicGroups.SGRank, \n"
        "ContextData.Interpretation, SGData.[Formation Category], \n"
        "FindsSummaries.Material, FindsSummaries.[Object Number], \n"
        "FindsSummaries.FabricType, FindsSummaries.Object, \n"
        "FindsSummaries.[Object Subgroup], FindsSummaries.Type, \n"
        "FindsSummaries.[Type Sub Type], FindsSummaries.AB_Species, \n"
        "FindsSummaries.W_Species, FindsSummaries.FlintClassification, \n"
        "FindsSummaries.ObjectCount, FindsSummaries.Weight, \n"
        "FindsSummaries.FindDescription,\n"
        "FindsSummaries.TypeDate, PermittedDating.[Lower Date Value], \n"
        "PermittedDating.[Upper Date Value]\n"
        "FROM (SGData LEFT JOIN ((ContextData LEFT JOIN FindsSummaries ON ContextData.[Context Number] = FindsSummaries.Deposit) "
        "LEFT JOIN PermittedDating ON FindsSummaries.TypeDate = PermittedDating.[Specific Date]) ON SGData.[SG Number] = "
        "ContextData.[SG Number]) RIGHT JOIN (Features LEFT JOIN StratigraphicGroups ON Features.Feature = "
        "StratigraphicGroups.Feature) ON SGData.[SG Number] = StratigraphicGroups.[SG Number]\n"
        "WHERE (((Features.Feature)=:aFeature))\n"
        "ORDER BY Features.Feature, StratigraphicGroups.SGRank DESC;");
    data::QueryParameters feature;
    // Feature 1005 has groups 20015 to 20017, which hold contexts 100045 to 100053. Nine contexts
    // with about ten finds each give around 90 rows.
    feature.set(QStringLiteral("aFeature"), 1005);
    int featureRows = 0;
    const double featureTime = best(3, [&] { featureRows = db.openRecordset(featureFinds, feature)->recordCount(); });
    row(qPrintable(QStringLiteral("a feature's finds (%1 rows)").arg(featureRows)), featureTime);
    return 0;
}
