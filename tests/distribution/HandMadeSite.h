#pragma once

// A site small enough to count by hand: four features (one not on the map, one with nothing),
// their groups, contexts and interventions, six finds and two samples, in an SQLite copy of an
// attribute database and two layers in memory.
//
//   feature 1: square (0,0)-(10,10), group 10, contexts 100 (the intervention) and 101, both
//              filling intervention 100, square (0,0)-(5,5)
//   feature 2: square (20,0)-(30,10), group 20, context 200 filling intervention 200, (20,0)-(25,5)
//   feature 3: square (40,0)-(50,10): nothing
//   feature 4: not on the map; group 40, context 400 filling intervention 400 (not on the map)
//   context 500 belongs to no group and fills nothing; context 999 is in no table
//
//   find  context  ObjectCount  Weight  position
//     1     101        2          10     (1, 1)
//     2     101      Null        Null    none
//     3     200        5         7.5     (21, 1)
//     4     400        1           3     (60, 60)
//     5     500        1           1     (2, 2)
//     6     999        3         Null    none
//   sample 1 in context 200, sample 2 in context 100

#include "distribution/DistributionMap.h"

#include "data/uAttributeDatabase.h"

#include <QString>

#include <memory>

namespace testsite {

/// Writes the site's database to `file` (an SQLite copy) and opens it.
void writeDatabase(const QString &file);
/// The features and the interventions on the map.
distribution::UnitGeometry geometry();

} // namespace testsite
