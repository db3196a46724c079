#pragma once

// Builds the finds index of a dataset: the finds, their contexts, groups and date terms read
// from the cached SQLite copy of the attribute database on a connection of the loader's own
// (so it runs on any thread), and what the map says of features and interventions, read from
// the map beforehand on the thread that owns it.

#include "explore/FindIndex.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace gis {
class GisMap;
}

namespace explore {

/// What the map tells of the finds' places: the landscape of every feature drawn on the layer
/// "Features", and the interventions drawn on "Archaeological base mapping".
struct MapFacts {
    QHash<std::int32_t, QString> featureLandscape;
    QSet<std::int32_t> mappedInterventions;
    bool hasFeatures = false;
    bool hasBaseMapping = false;
};

/// Reads the facts from `map` (under its read lock). A map without these layers gives none.
MapFacts readMapFacts(const gis::GisMap &map);

/// Called now and then by long work; throws (concurrency::JobCancelled) to end it.
using StopCheck = std::function<void()>;

/// Builds the index from the SQLite copy at `sqlitePath`. The finds table is required; the
/// contexts, groups and the date vocabulary are read when present (without them the finds
/// are unplaced or undated). Throws ProgramError with the reason when the copy or the finds
/// cannot be read. `stop` is called now and then and may throw to end the work.
std::shared_ptr<const FindIndex> loadFindIndex(const QString &sqlitePath, const MapFacts &facts,
                                               const StopCheck &stop = {});

} // namespace explore
