// Times writing a database shaped like the large sample dataset (200 000 finds with memo
// descriptions, the other record tables in proportion) and reading every table of it back
// to CSV with mdb-export, the tool a user would reach for.
//
//   bench_mdbwriter [--rows N] [--keep FILE]

#include "mdb/MdbWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace mdbwriter;

namespace {

/// A small deterministic generator, so that every run writes the same file.
std::uint32_t mix(std::int64_t row, std::uint32_t salt)
{
    // The row is cut to 32 bits and multiplication binds tighter than the exclusive or, so the row
    // and the salt are scrambled separately before they meet. The unsigned arithmetic wraps by
    // definition, which keeps the result the same on every platform. A different salt gives the
    // same row another value.
    auto x = std::uint32_t(row) * 2654435761u ^ salt * 40503u;
    // Multiplying carries bits only upwards, so the shifts bring the high bits down to where the
    // callers' small remainders look.
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return x;
}

// N comes from the array itself, so adding a word to a list also changes which word the existing
// rows get. The same row and salt give the same word each time.
template <std::size_t N>
QString pick(const QString (&words)[N], std::int64_t row, std::uint32_t salt)
{
    return words[mix(row, salt) % N];
}

const QString kMaterials[] = {QStringLiteral("Pottery"), QStringLiteral("Animal bone"), QStringLiteral("Flint"),
                              QStringLiteral("Iron"), QStringLiteral("Copper alloy"), QStringLiteral("Glass"),
                              QStringLiteral("Ceramic building material"), QStringLiteral("Worked stone")};
const QString kObjects[] = {QStringLiteral("Sherd"), QStringLiteral("Nail"), QStringLiteral("Flake"),
                            QStringLiteral("Brooch"), QStringLiteral("Tile fragment"), QStringLiteral("Bead")};
// PermittedDating reads this list directly by row number for its 8 rows, so it must keep at least
// 8 entries.
const QString kDates[] = {QStringLiteral("Late Iron Age"), QStringLiteral("Roman"), QStringLiteral("Early Roman"),
                          QStringLiteral("Late Roman"), QStringLiteral("Saxon"), QStringLiteral("Medieval"),
                          QStringLiteral("Post-medieval"), QStringLiteral("Neolithic")};
// Each phrase ends in a space because description() joins them without a separator.
const QString kPhrases[] = {QStringLiteral("Body sherd in a sandy oxidised fabric, abraded. "),
                            QStringLiteral("Rim of a jar with everted lip; sooting on the exterior. "),
                            QStringLiteral("Fragment with incised chevron decoration, «burnished» surface. "),
                            QStringLiteral("Corroded shank, head missing. "),
                            QStringLiteral("Secondary flake with cortex on the dorsal face. ")};

QString description(std::int64_t row)
{
    // This one number decides both whether the text is empty (about one row in ten) and how long
    // it is.
    const std::uint32_t r = mix(row, 7);
    if (r % 10 == 0) {
        return QString(); // empty description
    }
    QString text;
    // Gives 1 to 12 phrases: r = 25 leaves 1 and makes 2 phrases, r = 24 leaves 0 and makes 1.
    const int phrases = 1 + int(r % 12);
    for (int i = 0; i < phrases; ++i) {
        // The salts 11 to 22 choose each phrase separately, so a phrase can occur more than once
        // in a text.
        text += pick(kPhrases, row, std::uint32_t(i) + 11);
    }
    return text;
}

Column text(const char *name, int size)
{
    return {QString::fromLatin1(name), ColumnType::Text, size};
}
Column number(const char *name)
{
    return {QString::fromLatin1(name), ColumnType::Long, 0};
}

// Describes the table and how to make a row, but makes no rows itself. The values are matched to
// the columns by position alone, so inserting or moving a column means renumbering the v[] indices
// below.
Table findsSummaries(std::int64_t rows, std::int64_t contexts)
{
    Table t;
    t.name = QStringLiteral("FindsSummaries");
    t.columns = {number("SourceRecID"), text("Sourcetable", 20), number("Object Number"), number("Deposit"),
                 text("Material", 25), text("Specialism", 25), text("FabricGroup", 10), text("FabricType", 5),
                 text("Object", 100), text("Object Subgroup", 200), text("Type", 254), text("Type Sub Type", 254),
                 text("Pottery_Part", 50), text("AB_Species", 30), text("W_Species", 30),
                 text("FlintClassification", 140), text("Completeness", 20), number("Object Length"),
                 number("Object Width"), number("Object Thickness"), number("ObjectCount"), number("Weight"),
                 text("Condition", 20), text("PotteryDecoration", 254), text("TypeDate", 50),
                 text("MaterialDate", 80), text("FlintDate", 50), text("PotteryDate", 50),
                 {QStringLiteral("FindDescription"), ColumnType::Memo, 0}, {QStringLiteral("XCoord"), ColumnType::Double, 0},
                 {QStringLiteral("YCoord"), ColumnType::Double, 0}, {QStringLiteral("ZCoord"), ColumnType::Double, 0}};
    t.rowCount = rows;
    // The function is stored in the table and called after this one has returned, so contexts is
    // captured by value. It writes up to v[31] without checking and needs a vector of at least 32
    // values. Columns 11, 13 to 15, 23, 26 and 27 are not assigned and keep what the caller's
    // vector held.
    t.row = [contexts](std::int64_t i, std::vector<Value> &v) {
        const std::uint32_t r = mix(i, 1);
        // One flag governs columns 5, 6, 7, 10 and 12, so they are filled together or empty
        // together, in about a third of the rows.
        const bool pottery = r % 3 == 0;
        v[0] = i + 1;
        v[1] = QStringLiteral("Finds");
        v[2] = 10000 + i;
        // Stays within 1000 to 999 + contexts, the numbers ContextData hands out, so each find
        // refers to an existing context. contexts must not be 0 here.
        v[3] = std::int64_t(1000 + mix(i, 2) % std::uint32_t(contexts));
        v[4] = pick(kMaterials, i, 3);
        v[5] = pottery ? Value(QStringLiteral("Pottery")) : Value();
        v[6] = pottery ? Value(QStringLiteral("SAND")) : Value();
        // r is a multiple of 3 whenever pottery holds, so the remainder by 9 can only be 0, 3 or
        // 6: the values are S0, S3 and S6.
        v[7] = pottery ? Value(QStringLiteral("S%1").arg(r % 9)) : Value();
        v[8] = pick(kObjects, i, 4);
        v[9] = r % 4 == 0 ? Value(QStringLiteral("Vessel")) : Value();
        v[10] = pottery ? Value(QStringLiteral("Jar")) : Value();
        v[12] = pottery ? Value(QStringLiteral("Body")) : Value();
        v[16] = QStringLiteral("Fragment");
        // The column index doubles as the salt, which gives the three measurements different
        // values from 0 to 199. The test on r is shared, so all three are empty in the same rows.
        for (int k : {17, 18, 19}) {
            v[std::size_t(k)] = r % 5 == 0 ? Value() : Value(std::int64_t(mix(i, std::uint32_t(k)) % 200));
        }
        v[20] = std::int64_t(1 + r % 12);
        v[21] = std::int64_t(mix(i, 21) % 5000);
        v[22] = QStringLiteral("Good");
        v[24] = pick(kDates, i, 24);
        v[25] = pick(kDates, i, 25);
        v[28] = description(i);
        // Dividing as double keeps two decimals: the values run from 451000.00 to 451999.99 in
        // steps of 0.01.
        v[29] = 451000.0 + double(mix(i, 29) % 100000) / 100.0;
        v[30] = 206000.0 + double(mix(i, 30) % 100000) / 100.0;
        v[31] = 12.0 + double(mix(i, 31) % 500) / 100.0;
    };
    return t;
}

// fill must assign values in the order of columns. It is moved into the table and runs later, so
// it must not capture local variables by reference.
Table simple(const char *name, std::vector<Column> columns, std::int64_t rows,
             std::function<void(std::int64_t, std::vector<Value> &)> fill)
{
    Table t;
    t.name = QString::fromLatin1(name);
    t.columns = std::move(columns);
    t.rowCount = rows;
    t.row = std::move(fill);
    return t;
}

Database largeSample(std::int64_t finds)
{
    // The other tables scale with the finds: 200000 finds give 2000 features, 5001 groups, 40001
    // contexts and 5001 samples. The lower bound of 1 here and the + 1 below keep the divisors
    // used in the row functions above zero, even for 0 finds.
    const std::int64_t features = std::max<std::int64_t>(1, finds / 100);
    const std::int64_t groups = finds / 40 + 1;
    const std::int64_t contexts = finds / 5 + 1;
    const std::int64_t samples = finds / 40 + 1;
    Database db;
    db.tables.push_back(simple("Features", {number("Feature"), {QStringLiteral("HasPhotos"), ColumnType::Boolean, 0},
                                            {QStringLiteral("HasSections"), ColumnType::Boolean, 0},
                                            {QStringLiteral("HasPlans"), ColumnType::Boolean, 0}},
                               features, [](std::int64_t i, std::vector<Value> &v) {
                                   v[0] = i + 1; v[1] = i % 2 == 0; v[2] = i % 3 == 0; v[3] = false;
                               }));
    db.tables.push_back(simple("StratigraphicGroups", {number("SG Number"), number("Feature"), number("SGRank"),
                                                       {QStringLiteral("SGRankLabel"), ColumnType::Double, 0}},
                               groups, [features](std::int64_t i, std::vector<Value> &v) {
                                   // Feature runs cyclically through 1 to features, so each group
                                   // belongs to a row of Features.
                                   v[0] = 500 + i; v[1] = 1 + i % features;
                                   v[2] = i % 17 == 0 ? Value() : Value(std::int64_t(i % 6));
                                   // The label joins the rank and the group number: row 7 gives 1
                                   // + 507 / 100000 = 1.00507. It is set even where the rank
                                   // itself is left empty.
                                   v[3] = double(i % 6) + double(500 + i) / 100000.0;
                               }));
    db.tables.push_back(simple("SGData", {number("SG Number"), text("Interpretation", 50), text("SGDeposit Date", 50),
                                          text("Where date from", 50), text("Dating Probability", 20),
                                          text("Formation Category", 50)},
                               groups, [](std::int64_t i, std::vector<Value> &v) {
                                   v[0] = 500 + i; v[1] = QStringLiteral("Ditch fill"); v[2] = pick(kDates, i, 2);
                                   v[3] = QStringLiteral("Pottery"); v[4] = QStringLiteral("Probable");
                                   v[5] = QStringLiteral("Natural silting");
                               }));
    db.tables.push_back(simple("SGText", {number("SG Number"), text("Comment Theme", 50),
                                          {QStringLiteral("SG Comment"), ColumnType::Memo, 0}},
                               groups * 2, [](std::int64_t i, std::vector<Value> &v) {
                                   // Two rows share each group: rows 0 and 1 both give 500, the
                                   // even one as Description and the odd one as Dating.
                                   v[0] = 500 + i / 2; v[1] = i % 2 ? QStringLiteral("Dating") : QStringLiteral("Description");
                                   // Joining two neighbouring texts gives up to 24 phrases, and an
                                   // empty comment only when both are empty.
                                   v[2] = description(i) + description(i + 1);
                               }));
    db.tables.push_back(simple("ContextData", {number("Context Number"), number("SG Number"), number("Fill of"),
                                               text("Interpretation", 50)},
                               contexts, [groups](std::int64_t i, std::vector<Value> &v) {
                                   // Contexts come in fours, a cut followed by three fills of it:
                                   // row 6 is context 1006, a fill of 1004. The cut, row 4, names
                                   // itself.
                                   v[0] = 1000 + i; v[1] = 500 + i % groups; v[2] = 1000 + i - i % 4;
                                   v[3] = i % 4 == 0 ? QStringLiteral("Cut") : QStringLiteral("Fill");
                               }));
    db.tables.push_back(simple("ContextRegister", {number("Context Number"), text("Site Code", 20)}, contexts,
                               [](std::int64_t i, std::vector<Value> &v) { v[0] = 1000 + i; v[1] = QStringLiteral("QA%1").arg(i % 3); }));
    db.tables.push_back(simple("Photographs", {{QStringLiteral("View Number"), ColumnType::Double, 0},
                                               text("Description", 255), text("Scale", 20), text("ViewFrom", 20)},
                               contexts / 5, [](std::int64_t i, std::vector<Value> &v) {
                                   v[0] = double(i + 1); v[1] = QStringLiteral("Section through ditch %1").arg(i);
                                   v[2] = QStringLiteral("1m"); v[3] = QStringLiteral("North");
                               }));
    // Steps of 4 pick out the contexts that ContextData marks as cuts, and contexts / 4 rows keep
    // the last one within range.
    db.tables.push_back(simple("ContextsPhotos", {number("Intervention"), {QStringLiteral("View Number"), ColumnType::Double, 0}},
                               contexts / 4, [](std::int64_t i, std::vector<Value> &v) { v[0] = 1000 + 4 * i; v[1] = double(i % 1000 + 1); }));
    db.tables.push_back(simple("ContextSections", {{QStringLiteral("Section Number"), ColumnType::Double, 0}, number("Intervention")},
                               contexts / 10, [](std::int64_t i, std::vector<Value> &v) { v[0] = double(i + 1); v[1] = 1000 + 4 * i; }));
    db.tables.push_back(findsSummaries(finds, contexts));
    db.tables.push_back(simple("PermittedDating", {text("Specific Date", 50), number("Lower Date Value"), number("Upper Date Value")},
                               8, [](std::int64_t i, std::vector<Value> &v) {
                                   // Neighbouring ranges share a bound: row 0 covers -100 to 100,
                                   // row 1 covers 100 to 300, and row 7 ends at 1500.
                                   v[0] = kDates[i]; v[1] = -100 + 200 * i; v[2] = 100 + 200 * i;
                               }));
    db.tables.push_back(simple("RegisteredSamples",
                               {number("Sample Number"), number("Parent Sample"), number("Context Number"), text("Sample Type", 50),
                                text("Sample Collected for", 50), {QStringLiteral("Whole of Deposit"), ColumnType::Boolean, 0},
                                text("Reason Collected", 255), text("Type of Process", 50),
                                {QStringLiteral("Processing Comments"), ColumnType::Memo, 0}, text("FinalStatus", 20)},
                               samples, [contexts](std::int64_t i, std::vector<Value> &v) {
                                   // Every ninth row after the first has the preceding sample as
                                   // its parent: row 9 is sample 10 with parent 9.
                                   v[0] = 1 + i; v[1] = i % 9 == 0 && i > 0 ? Value(std::int64_t(i)) : Value();
                                   v[2] = 1000 + i % contexts; v[3] = QStringLiteral("Bulk");
                                   v[4] = QStringLiteral("Charred plant remains"); v[5] = i % 2 == 0;
                                   v[6] = QStringLiteral("Dating"); v[7] = QStringLiteral("Flotation");
                                   v[8] = description(i); v[9] = QStringLiteral("Assessed");
                               }));
    db.tables.push_back(simple("SampleResults", {number("Sample Number"), text("EcofactResult", 20), number("ResultQuantity")},
                               samples * 3, [](std::int64_t i, std::vector<Value> &v) {
                                   // Three results per sample: rows 0 to 2 belong to sample 1,
                                   // rows 3 to 5 to sample 2.
                                   v[0] = 1 + i / 3; v[1] = QStringLiteral("Cereal grain"); v[2] = i % 40;
                               }));
    db.tables.push_back(simple("tblDLV_Version", {number("DatabaseVersion")}, 1,
                               [](std::int64_t, std::vector<Value> &v) { v[0] = std::int64_t(2); }));
    return db;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::int64_t rows = 200000;
    QString keep;
    const QStringList args = app.arguments();
    // Stops one short of the end so that args[i + 1] exists; an option given last, without a
    // value, is ignored. A value for --rows that is not a number becomes 0.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows")) {
            rows = args[i + 1].toLongLong();
        } else if (args[i] == QLatin1String("--keep")) {
            keep = args[i + 1];
        }
    }
    // The folder and the database in it are deleted when main returns, on failure too; a file
    // named with --keep stays.
    QTemporaryDir dir;
    const QString path = keep.isEmpty() ? dir.filePath(QStringLiteral("large.mdb")) : keep;
    // Only sets up the table descriptions. The rows are generated during the write, so their cost
    // counts in the write time.
    const Database db = largeSample(rows);

    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!writeDatabase(db, path, &error)) {
        std::fprintf(stderr, "write failed: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 writeMs = timer.elapsed();

    timer.restart();
    // Adds up the declared row counts; the output of mdb-export is not counted.
    std::int64_t exported = 0;
    for (const Table &t : db.tables) {
        QProcess process;
        // Discarding the CSV keeps disk writes and buffering in this process out of the read time,
        // which does include starting one process per table.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("mdb-export"), {path, t.name});
        // Waits without a time limit. The wait also fails when mdb-export cannot be started, for
        // example because it is not installed.
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            std::fprintf(stderr, "mdb-export failed on %s\n", qPrintable(t.name));
            return 1;
        }
        exported += t.rowCount;
    }
    const qint64 exportMs = timer.elapsed();

    std::printf("database: %lld finds rows, %lld rows in %zu tables, %.1f MiB\n", static_cast<long long>(rows),
                static_cast<long long>(exported), db.tables.size(), double(QFileInfo(path).size()) / (1024.0 * 1024.0));
    std::printf("write (mdbwriter):          %8lld ms\n", static_cast<long long>(writeMs));
    std::printf("read back (mdb-export CSV): %8lld ms\n", static_cast<long long>(exportMs));
    // The lower bound of 1 ms avoids dividing by zero on tiny databases. The target is only
    // printed: a higher ratio does not change the exit code.
    std::printf("write / read:               %8.2f (target <= 2)\n", double(writeMs) / double(std::max<qint64>(exportMs, 1)));
    return 0;
}
