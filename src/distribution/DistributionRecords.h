#pragma once

// The finds or samples a distribution map counts, each with the feature and the intervention
// it belongs to through the records' links: its context belongs to a stratigraphic group,
// the group to a feature; the context fills an intervention ("Fill of"). Where a record lies
// on the map plays no part in that.

#include <QList>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace data {
class AttributeDatabase;
}

namespace gis {
class GisMap;
}

namespace distribution {

enum class RecordKind { Find, Sample };

struct UnitRecord {
    qint64 number = 0;        ///< find (object) or sample number
    qint64 context = 0;       ///< 0 when it has none
    qint64 feature = 0;       ///< 0 when its context reaches no feature
    qint64 intervention = 0;  ///< 0 when its context fills none
    std::optional<double> objects;  ///< Object Count (finds only; Null stays empty)
    std::optional<double> weight;   ///< Weight (finds only; Null stays empty)
    std::optional<QPointF> position; ///< its own coordinates, when it has any (none at 0, 0)
};

struct RecordTable {
    RecordKind kind = RecordKind::Find;
    std::vector<UnitRecord> rows;
};

/// Reads every find or sample with its links from `database`, on whatever thread owns that
/// connection. `cancelled` is asked now and then (may be empty; a cancelled read returns
/// what it had). Throws DataError when a table the links need is missing.
RecordTable readRecords(const data::AttributeDatabase &database, RecordKind kind, const std::function<bool()> &cancelled = {});

/// Keeps only the records whose numbers are in `numbers` (all of them when `numbers` is empty);
/// `missing` (when given) receives how many of `numbers` named no record.
RecordTable selectRecords(const RecordTable &table, const QList<qint64> &numbers, int *missing = nullptr);

/// The numbers of the finds a query text of the Explore panel selects (the command line's
/// QUERY), through the finds index of `database` and the facts of `map`; none for an empty
/// text. Throws ProgramError for a text that cannot be read (naming its part), for samples
/// (a query selects finds) and for a query that selects no find.
QList<qint64> recordsOfQuery(const QString &query, RecordKind kind, const data::AttributeDatabase &database,
                             const gis::GisMap &map);

/// "finds" or "samples"; "find" or "sample" for one.
QString recordWord(RecordKind kind, bool plural = true);

} // namespace distribution
