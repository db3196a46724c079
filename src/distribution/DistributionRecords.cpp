/*
 * Turns rows of the attribute database into one flat table of finds or samples, each already
 * carrying the feature and the intervention it belongs to. readRecords() first loads the groups
 * and the contexts into hashes, then walks the finds or samples once and resolves their links by
 * lookup. selectRecords() narrows such a table to a list of numbers, which recordsOfQuery() can
 * supply from a query text. An empty list means no restriction to selectRecords(), so a query that
 * matches nothing has to throw instead of returning one.
 */
#include "distribution/DistributionRecords.h"

#include "common/ErrorMessage.h"
#include "data/SqliteHandles.h"
#include "data/uAttributeDatabase.h"
#include "explore/FindIndexLoader.h"
#include "explore/FindQuery.h"
#include "explore/FindSearch.h"

#include <QHash>
#include <QSet>

namespace distribution {
namespace {

using data::DataError;
using data::DataErrorKind;

// Looks for the table before compiling the SQL, so that a missing table is reported as
// MissingTable and a failed compilation as SqlError with SQLite's own message. The statement
// returned is never null.
data::SqliteStatement prepare(const data::AttributeDatabase &database, const char *sql, const QString &table)
{
    if (!database.hasTable(table))
        throw DataError(DataErrorKind::MissingTable,
                        QStringLiteral("The attribute database has no table %1, which a distribution map needs.").arg(table));
    data::SqliteStatement statement = data::prepareStatement(database.handle(), sql);
    if (!statement)
        throw DataError(DataErrorKind::SqlError, QStringLiteral("The table %1 cannot be read: %2")
                                                     .arg(table, QString::fromUtf8(sqlite3_errmsg(database.handle()))));
    return statement;
}

// The type is tested first because sqlite3_column_double() turns NULL into 0.0, and a Null weight
// must stay distinct from a weight of 0.
std::optional<double> optionalDouble(sqlite3_stmt *s, int column)
{
    if (sqlite3_column_type(s, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_double(s, column);
}

struct ContextLink {
    qint64 group = 0;
    qint64 intervention = 0;
};

} // namespace

RecordTable readRecords(const data::AttributeDatabase &database, RecordKind kind, const std::function<bool()> &cancelled)
{
    if (!database.isOpen())
        throw DataError(DataErrorKind::NotOpen, QStringLiteral("No attribute database is open."));
    // True at most once in 16384 rows (0x3FFF is 16383), which keeps the callback's cost out of
    // the loop.
    auto stop = [&cancelled](qint64 row) { return cancelled && (row & 0x3FFF) == 0 && cancelled(); };

    // Group -> feature, context -> group and intervention: the first row of a number counts.
    QHash<qint64, qint64> featureOfGroup;
    {
        const auto s = prepare(database, "SELECT \"SG Number\", Feature FROM StratigraphicGroups", QStringLiteral("StratigraphicGroups"));
        while (sqlite3_step(s.get()) == SQLITE_ROW)
            featureOfGroup.insert(sqlite3_column_int64(s.get(), 0), sqlite3_column_int64(s.get(), 1));
    }
    QHash<qint64, ContextLink> contexts;
    {
        const auto s = prepare(database, "SELECT \"Context Number\", \"SG Number\", \"Fill of\" FROM ContextData", QStringLiteral("ContextData"));
        while (sqlite3_step(s.get()) == SQLITE_ROW) {
            const qint64 number = sqlite3_column_int64(s.get(), 0);
            if (!contexts.contains(number))
                contexts.insert(number, {sqlite3_column_int64(s.get(), 1), sqlite3_column_int64(s.get(), 2)});
        }
    }

    RecordTable table;
    table.kind = kind;
    const bool finds = kind == RecordKind::Find;
    const auto s = finds ? prepare(database,
                                   "SELECT \"Object Number\", Deposit, ObjectCount, Weight, XCoord, YCoord FROM FindsSummaries",
                                   QStringLiteral("FindsSummaries"))
                         : prepare(database, "SELECT \"Sample Number\", \"Context Number\" FROM RegisteredSamples",
                                   QStringLiteral("RegisteredSamples"));
    qint64 row = 0;
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
        if (stop(++row))
            break;
        UnitRecord r;
        r.number = sqlite3_column_int64(s.get(), 0);
        r.context = sqlite3_column_int64(s.get(), 1);
        // A record whose context is not in the hash keeps 0 for both links. A known context whose
        // group is not listed still gives the intervention, and only the feature becomes 0.
        if (const auto link = contexts.constFind(r.context); link != contexts.constEnd()) {
            r.intervention = link->intervention;
            r.feature = featureOfGroup.value(link->group, 0);
        }
        // The statement for samples has just two columns, so columns 2 to 5 may be read for finds
        // alone; a sample's optional fields stay empty.
        if (finds) {
            r.objects = optionalDouble(s.get(), 2);
            r.weight = optionalDouble(s.get(), 3);
            const auto x = optionalDouble(s.get(), 4);
            const auto y = optionalDouble(s.get(), 5);
            // Only the pair 0, 0 counts as no position: a find at 0, 12.5 keeps its own.
            if (x && y && !(*x == 0 && *y == 0))
                r.position = QPointF(*x, *y);
        }
        table.rows.push_back(r);
    }
    return table;
}

RecordTable selectRecords(const RecordTable &table, const QList<qint64> &numbers, int *missing)
{
    // Cleared before the early return below, which skips the count.
    if (missing)
        *missing = 0;
    if (numbers.isEmpty())
        return table;
    const QSet<qint64> wanted(numbers.begin(), numbers.end());
    RecordTable out;
    out.kind = table.kind;
    QSet<qint64> found;
    for (const UnitRecord &r : table.rows) {
        if (wanted.contains(r.number)) {
            out.rows.push_back(r);
            found.insert(r.number);
        }
    }
    // Both sets hold distinct numbers: asking for 7, 7 and 9 when only 7 exists gives 2 wanted
    // less 1 found, so 1 missing, however many rows are numbered 7.
    if (missing)
        *missing = int(wanted.size() - found.size());
    return out;
}

QList<qint64> recordsOfQuery(const QString &query, RecordKind kind, const data::AttributeDatabase &database,
                            const gis::GisMap &map)
{
    // Tested before the kind, so that samples without a query get the empty list and not the
    // exception below.
    if (query.trimmed().isEmpty())
        return {};
    if (kind != RecordKind::Find)
        throw ProgramError(QStringLiteral("A query selects finds: map the samples without one, or give them with --samples --finds FILE."));
    // Parsing comes before the index is loaded, so a malformed text fails without that work.
    const explore::ParsedQuery parsed = explore::parseQuery(query);
    if (!parsed.query)
        throw ProgramError(parsed.error);
    const auto index = explore::loadFindIndex(database.copyPath(), explore::readMapFacts(map));
    const QList<qint64> numbers = explore::objectNumbers(*index, explore::runQuery(*index, *parsed.query));
    // No number would mean every record to the callers: a query that selects nothing says so.
    if (numbers.isEmpty())
        throw ProgramError(QStringLiteral("The query \"%1\" selects no finds.").arg(query));
    return numbers;
}

QString recordWord(RecordKind kind, bool plural)
{
    if (kind == RecordKind::Find)
        return plural ? QStringLiteral("finds") : QStringLiteral("find");
    return plural ? QStringLiteral("samples") : QStringLiteral("sample");
}

} // namespace distribution
