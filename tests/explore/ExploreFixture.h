#pragma once

// A small hand-made attribute database of five finds, written as the SQLite copy the program
// reads, and the map's facts beside it:
//
//   find  deposit  material  object      condition  date term        weight count  place
//   1     11       Pottery   Rim sherd   Good       AD1-400 (1..400)  10     1     intervention 10, feature 100 "Fen edge"
//   2     11       Pottery   Body sherd  Poor       One bin (26..50)  20     2     intervention 10, feature 100
//   3     20       Flint     Flake       Good       Late Iron Age     5      1     intervention 20 (no shape), feature 200 "Roddon"
//   4     99       Bone      Rib         Poor       (none)            -      3     no context
//   5     10       Pottery   Rim sherd   Good       Unknown term      40     1     intervention 10, feature 100

#include "explore/FindIndexLoader.h"
#include "support/TestSupport.h"

#include <memory>

namespace exploretest {

/// Writes the database into `dir`, without the tables named in `leaveOut` ("ContextData" leaves
/// out the groups too).
QString writeDatabase(const testsupport::TempDir &dir, const QStringList &leaveOut = {});

/// The map of the table above: features 100 and 200 with their landscapes, intervention 10 drawn.
explore::MapFacts mapFacts();

/// The index of the database; "map" in `leaveOut` also leaves out the map's facts.
std::shared_ptr<const explore::FindIndex> smallIndex(const QStringList &leaveOut = {});

} // namespace exploretest
