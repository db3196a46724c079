// The checks of the attribute database alone: links between its tables, the date vocabulary,
// group ranks and repeated key numbers.
#include "checks/CheckRun.h"

#include "data/uAttributeDatabase.h"

#include <sqlite3.h>


#include <cmath>
#include <map>

namespace checks {
namespace {

/// A column of the current row as text (empty for Null).
QString text(sqlite3_stmt *row, int column)
{
    // The text call has to come before the byte count: it may convert the value to UTF-8, and the
    // count then measures that converted form. Passing the length also keeps text with an embedded
    // zero byte whole.
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
    return bytes ? QString::fromUtf8(bytes, sqlite3_column_bytes(row, column)) : QString();
}

/// Finalizes a statement on every path out.
struct StatementCloser {
    // Serves as the deleter of the unique_ptr in readRecords, so a statement is released even when
    // a row callback or a cancellation throws.
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};

/// A whole number held by a column of the current row; none for Null, a fraction or a text
/// that is no number.
std::optional<qint64> wholeNumber(sqlite3_stmt *row, int column)
{
    // Filled by the float and text cases, which both go on to the whole-number test after the
    // switch.
    double number = 0;
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL:
        return std::nullopt;
    // Integers return directly without passing through a double, so values beyond 2^53 keep all
    // their digits.
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(row, column));
    case SQLITE_FLOAT:
        number = sqlite3_column_double(row, column);
        break;
    // Text is parsed as a number first and tested afterwards: "12.0" gives 12, while "12.5", "abc"
    // and empty text give none.
    default: {
        bool ok = false;
        number = text(row, column).toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    }
    // The finite test is needed because infinity equals its own floor and would otherwise reach
    // the cast. 12.5 fails the second test, since its floor is 12; -3.0 passes.
    if (!std::isfinite(number) || std::floor(number) != number)
        return std::nullopt;
    return qint64(number);
}

/// A column of the current row as a number; none for Null.
std::optional<double> realNumber(sqlite3_stmt *row, int column)
{
    if (sqlite3_column_type(row, column) == SQLITE_NULL)
        return std::nullopt;
    // A fraction is kept here, unlike in wholeNumber. Text is converted by SQLite, which yields 0
    // when it does not start with a number.
    return sqlite3_column_double(row, column);
}

QString numberText(qint64 n) { return QString::number(n); }

/// Reports every number of `numbers` that appears more than once, at its first place.
template <typename Items, typename NumberOf, typename Report>
void reportRepeats(const Items &items, NumberOf numberOf, Report report)
{
    // Counting takes a full pass of its own, because the report at a number's first place already
    // needs the total. For 5, 7, 5, 5 the counts are 5:3 and 7:1, and the first 5 is reported with
    // 3.
    std::unordered_map<qint64, int> counts;
    counts.reserve(items.size());
    for (const auto &item : items)
        ++counts[numberOf(item)];
    for (const auto &item : items) {
        // This lookup cannot miss, since the first pass counted each item under the same key.
        const auto found = counts.find(numberOf(item));
        if (found->second > 1) {
            report(item, found->second);
            // Zero fails the test above, so later items with this number pass silently.
            found->second = 0; // once
        }
    }
}

} // namespace

// Fills the lists and lookup sets that checkRecords works on, so it has to run first. Each table
// also gets a flag that is true only when it was read to its end. The version must be read before
// the pictures, whose query depends on it.
void CheckRun::readRecords(const data::AttributeDatabase &database)
{
    // Each table on its own, straight from the copy's statements (the tables' names and the
    // bracketed column names read in SQLite as in Jet): one that is missing or damaged is one
    // problem.
    sqlite3 *connection = database.handle();
    // Runs one query and hands each row to the callback. The result is true only if the last row
    // was reached; a failure is reported here, so callers just store the flag and go on to the
    // next table.
    const auto read = [&](const QString &table, const QString &sql, const std::function<void(sqlite3_stmt *)> &row) {
        throwIfCancelled();
        sqlite3_stmt *prepared = nullptr;
        // On failure SQLite leaves the statement null, so the finalize does nothing and the error
        // text read next is still that of the prepare.
        if (sqlite3_prepare_v2(connection, sql.toUtf8().constData(), -1, &prepared, nullptr) != SQLITE_OK) {
            sqlite3_finalize(prepared);
            report(kinds::TableUnreadable, QStringLiteral("Table %1").arg(table),
                   QStringLiteral("it cannot be read: %1").arg(QString::fromUtf8(sqlite3_errmsg(connection))));
            return false;
        }
        // Takes ownership before the first step, as both the callback and the cancellation check
        // below can leave by an exception.
        const std::unique_ptr<sqlite3_stmt, StatementCloser> statement(prepared);
        // Declared outside the loop because the code that ended it tells a normal end from an
        // error.
        int rc = SQLITE_ROW;
        for (qint64 n = 1; (rc = sqlite3_step(prepared)) == SQLITE_ROW; ++n) {
            // Looks for a cancellation once every 65,536 rows, which keeps the check cheap;
            // shorter tables rely on the one made before the prepare.
            if ((n & 0xFFFF) == 0)
                throwIfCancelled();
            row(prepared);
        }
        // Rows delivered before the error stay in the lists. The false result is what keeps the
        // cross-table checks from treating them as the full table.
        if (rc != SQLITE_DONE) {
            report(kinds::TableUnreadable, QStringLiteral("Table %1").arg(table),
                   QStringLiteral("reading it stopped: %1").arg(QString::fromUtf8(sqlite3_errmsg(connection))));
            return false;
        }
        return true;
    };

    // Version 1 stands when the table is absent, cannot be read or holds no whole number. Asking
    // hasTable first keeps an absent version table from being reported as a problem.
    m_version = 1;
    if (database.hasTable(QStringLiteral("tblDLV_Version"))) {
        read(QStringLiteral("tblDLV_Version"), QStringLiteral("SELECT DatabaseVersion FROM tblDLV_Version"),
             [this](sqlite3_stmt *row) {
                 if (const auto v = wholeNumber(row, 0))
                     m_version = int(*v); // the last row wins
             });
    }

    m_featuresRead = read(QStringLiteral("Features"), QStringLiteral("SELECT Feature FROM Features"), [this](sqlite3_stmt *row) {
        if (const auto n = wholeNumber(row, 0)) {
            // The list keeps row order and duplicates for the repeat check, while the set answers
            // whether a feature exists.
            m_featureList.push_back(*n);
            m_features.insert(*n);
        }
    });
    m_groupsRead = read(QStringLiteral("StratigraphicGroups"), QStringLiteral("SELECT [SG Number], Feature, SGRank FROM StratigraphicGroups"),
                        [this](sqlite3_stmt *row) {
                            const auto n = wholeNumber(row, 0);
                            if (!n)
                                return;
                            // A group without a usable feature number is filed under feature 0 and
                            // looked up as such later. The rank stays optional, so an absent rank
                            // differs from rank 0.
                            m_groupList.push_back({*n, wholeNumber(row, 1).value_or(0), wholeNumber(row, 2)});
                            m_groups.insert(*n);
                            m_featureOf.emplace(*n, m_groupList.back().feature);
                        });
    m_contextsRead = read(QStringLiteral("ContextData"), QStringLiteral("SELECT [Context Number], [SG Number], [Fill of] FROM ContextData"),
                          [this](sqlite3_stmt *row) {
                              const auto n = wholeNumber(row, 0);
                              if (!n)
                                  return;
                              // Both links stay optional so that checkRecords can tell a missing
                              // group from an unknown one. An empty fill link never equals the
                              // context's number, so such a row does not count as an intervention.
                              const Context c{*n, wholeNumber(row, 1), wholeNumber(row, 2)};
                              m_contextList.push_back(c);
                              if (c.fillOf)
                                  m_fillOf.emplace(c.number, *c.fillOf);
                              if (c.group)
                                  m_groupOf.emplace(c.number, *c.group);
                              // An intervention is a context that fills itself.
                              if (c.fillOf == c.number && m_interventions.insert(c.number).second)
                                  m_interventionList.push_back(c.number);
                          });
    m_findsRead = read(QStringLiteral("FindsSummaries"), QStringLiteral("SELECT [Object Number], Deposit, TypeDate FROM FindsSummaries"),
                       [this](sqlite3_stmt *row) {
                           if (const auto n = wholeNumber(row, 0))
                               m_finds.push_back({*n, wholeNumber(row, 1), text(row, 2).trimmed()});
                       });
    m_samplesRead = read(QStringLiteral("RegisteredSamples"), QStringLiteral("SELECT [Sample Number], [Context Number] FROM RegisteredSamples"),
                         [this](sqlite3_stmt *row) {
                             if (const auto n = wholeNumber(row, 0))
                                 m_samples.push_back({*n, wholeNumber(row, 1), {}});
                         });
    m_datesRead = read(QStringLiteral("PermittedDating"),
                       QStringLiteral("SELECT [Specific Date], [Lower Date Value], [Upper Date Value] FROM PermittedDating"),
                       [this](sqlite3_stmt *row) {
                           // Terms are trimmed just as the finds' dates are, so stray spaces alone
                           // cannot make a date miss the vocabulary.
                           m_dates.push_back({text(row, 0).trimmed(), wholeNumber(row, 1), wholeNumber(row, 2)});
                       });

    // The pictures as the image windows list them: linked to interventions, filed under the
    // intervention's site code in databases other than version 1.
    const bool bySite = m_version != 1;
    const auto images = [&](const QString &table, const QString &numberField, std::vector<ListedImage> &into) {
        // The left join keeps pictures whose intervention has no register row; their site code
        // comes out empty. Both names go in through one arg call, which fills each %1 with the
        // table name.
        const QString sql = bySite ? QStringLiteral("SELECT %1.[%2], %1.Intervention, ContextRegister.[Site Code] FROM %1 LEFT JOIN "
                                                    "ContextRegister ON ContextRegister.[Context Number] = %1.Intervention")
                                         .arg(table, numberField)
                                   : QStringLiteral("SELECT %1.[%2], %1.Intervention FROM %1").arg(table, numberField);
        return read(table, sql, [&into, bySite](sqlite3_stmt *row) {
            // Read as a real number, so a picture numbered 12.5 is kept rather than dropped.
            const std::optional<double> number = realNumber(row, 0);
            if (!number)
                return;
            // Column 2 exists only in the joined query, hence the test before reading it. A
            // missing intervention becomes 0.
            into.push_back({*number, wholeNumber(row, 1).value_or(0), bySite ? text(row, 2) : QString()});
        });
    };
    m_photosRead = images(QStringLiteral("ContextsPhotos"), QStringLiteral("View Number"), m_photos);
    m_sectionsRead = images(QStringLiteral("ContextSections"), QStringLiteral("Section Number"), m_sections);
}

// Works only on what readRecords gathered. A check that looks for a link's target runs only if the
// tables it compares were read to the end; with half a table, valid links would be reported as
// broken.
void CheckRun::checkRecords()
{
    // Finds and samples whose context is not in the register.
    if (m_contextsRead) {
        // Built once, so each find and sample costs one lookup instead of a scan of the context
        // list.
        const std::unordered_set<qint64> contexts = [this] {
            std::unordered_set<qint64> set;
            set.reserve(m_contextList.size());
            for (const Context &c : m_contextList)
                set.insert(c.number);
            return set;
        }();
        const auto unknown = [&](const std::vector<Numbered> &items, const QString &kind, const QString &what) {
            for (const Numbered &item : items) {
                if (item.context && contexts.count(*item.context))
                    continue;
                report(kind, QStringLiteral("%1 %2").arg(what, numberText(item.number)),
                       item.context ? QStringLiteral("context %1 is not in the context table").arg(*item.context)
                                    : QStringLiteral("no context is given"));
            }
        };
        if (m_findsRead)
            unknown(m_finds, kinds::FindWithoutContext, QStringLiteral("Find"));
        if (m_samplesRead)
            unknown(m_samples, kinds::SampleWithoutContext, QStringLiteral("Sample"));
        if (m_groupsRead) {
            for (const Context &c : m_contextList) {
                // Passes only a group that is both given and known; the report's wording then
                // separates the two failures.
                if (c.group && m_groups.count(*c.group))
                    continue;
                report(kinds::ContextWithoutGroup, QStringLiteral("Context %1").arg(c.number),
                       c.group ? QStringLiteral("group %1 is not in the group table").arg(*c.group) : QStringLiteral("no group is given"),
                       c.fillOf ? Target::LocateIntervention : Target::None, c.fillOf.value_or(0));
            }
        }
    }
    throwIfCancelled();
    if (m_groupsRead && m_featuresRead) {
        for (const Group &g : m_groupList) {
            if (m_features.count(g.feature))
                continue;
            report(kinds::GroupWithoutFeature, QStringLiteral("Group %1").arg(g.number),
                   QStringLiteral("feature %1 is not in the feature table").arg(g.feature), Target::LocateGroup, g.number);
        }
    }

    // Typological dates and the vocabulary.
    if (m_datesRead) {
        QSet<QString> terms;
        for (const DateTerm &d : m_dates) {
            terms.insert(d.term);
            // Only a range with both ends can be reversed. 1200 to 1100 is reported; 1200 to 1200
            // is not.
            if (d.lower && d.upper && *d.lower > *d.upper)
                report(kinds::DateRangeReversed, QStringLiteral("Date \"%1\"").arg(d.term),
                       QStringLiteral("lower year %1 is above upper year %2").arg(*d.lower).arg(*d.upper));
        }
        if (m_findsRead) {
            for (const Numbered &f : m_finds) {
                // An undated find is no problem. The comparison is exact, so a difference in case
                // counts as a different term.
                if (f.date.isEmpty() || terms.contains(f.date))
                    continue;
                // Zero means there is no intervention to go to, and the report then carries no
                // target.
                const qint64 intervention = f.context ? interventionOf(*f.context) : 0;
                report(kinds::DateNotInVocabulary, QStringLiteral("Find %1").arg(f.number),
                       QStringLiteral("typological date \"%1\" is not in the vocabulary").arg(f.date),
                       intervention ? Target::LocateIntervention : Target::None, intervention);
            }
        }
    }
    throwIfCancelled();

    // Ranks that repeat within a feature (unranked groups, Null or -1, are left alone).
    if (m_groupsRead) {
        // Keyed by feature and rank together, so equal ranks in different features do not clash.
        // If groups 10 and 12 of feature 3 and group 15 of feature 4 all have rank 2, only 10 and
        // 12 are reported.
        std::map<std::pair<qint64, qint64>, std::vector<qint64>> byRank;
        for (const Group &g : m_groupList) {
            if (g.rank && *g.rank != -1)
                byRank[{g.feature, *g.rank}].push_back(g.number);
        }
        // Walks the group list again rather than the map, so reports follow the table's row order.
        for (const Group &g : m_groupList) {
            if (!g.rank || *g.rank == -1)
                continue;
            // Always found, because the same filter on rank was applied while filling the map.
            auto found = byRank.find({g.feature, *g.rank});
            if (found->second.size() < 2)
                continue;
            QStringList numbers;
            for (qint64 n : found->second)
                numbers << numberText(n);
            // The feature is offered as a target only when it has a row of its own to show.
            report(kinds::GroupRankRepeated, QStringLiteral("Feature %1").arg(g.feature),
                   QStringLiteral("groups %1 all have rank %2").arg(numbers.join(QStringLiteral(", "))).arg(*g.rank),
                   m_features.count(g.feature) ? Target::FeatureRecord : Target::None, g.feature);
            found->second.clear(); // once
        }
    }

    // Key numbers that repeat.
    const auto times = [](int n) { return QStringLiteral("%1 rows carry this number").arg(n); };
    // The repeat checks do not consult the read flags: a repeat among the rows read before a
    // failure is still a repeat, though its count covers only those rows.
    reportRepeats(m_featureList, [](qint64 n) { return n; }, [&](qint64 n, int count) {
        report(kinds::FeatureNumberRepeated, QStringLiteral("Feature %1").arg(n), times(count), Target::FeatureRecord, n);
    });
    reportRepeats(m_groupList, [](const Group &g) { return g.number; }, [&](const Group &g, int count) {
        report(kinds::GroupNumberRepeated, QStringLiteral("Group %1").arg(g.number), times(count), Target::LocateGroup, g.number);
    });
    // The callback receives the first row with the number, so the target comes from that row's
    // fill link even if later rows differ.
    reportRepeats(m_contextList, [](const Context &c) { return c.number; }, [&](const Context &c, int count) {
        report(kinds::ContextNumberRepeated, QStringLiteral("Context %1").arg(c.number), times(count),
               c.fillOf ? Target::LocateIntervention : Target::None, c.fillOf.value_or(0));
    });
    // Gives 0 for an item without a context, which the two checks below turn into a report without
    // a target.
    const auto located = [this](const Numbered &item) { return item.context ? interventionOf(*item.context) : 0; };
    reportRepeats(m_finds, [](const Numbered &f) { return f.number; }, [&](const Numbered &f, int count) {
        const qint64 at = located(f);
        report(kinds::FindNumberRepeated, QStringLiteral("Find %1").arg(f.number), times(count), at ? Target::LocateIntervention : Target::None, at);
    });
    reportRepeats(m_samples, [](const Numbered &s) { return s.number; }, [&](const Numbered &s, int count) {
        const qint64 at = located(s);
        report(kinds::SampleNumberRepeated, QStringLiteral("Sample %1").arg(s.number), times(count), at ? Target::LocateIntervention : Target::None, at);
    });
}

} // namespace checks
