#pragma once

// What a check of a dataset finds: problems of a known kind, each naming the record, file or
// layer involved and saying how the window can lead the user to it.

#include <QString>
#include <QtGlobal>

#include <vector>

namespace checks {

/// Where a problem's record can be shown.
enum class Target {
    None,               ///< nothing on the map or in a record window shows it
    FeatureRecord,      ///< the record window of feature `targetNumber`
    LocateFeature,      ///< the shapes of "Features" whose Feature is `targetNumber`
    LocateIntervention, ///< the shapes of the base mapping whose Context_ID is `targetNumber`
    LocateGroup,        ///< the interventions the contexts of group `targetNumber` fill
};

/// One problem: its kind (a stable identifier, see CheckKinds.h), the record involved as the
/// user names it ("Find 1234"), what is wrong with it, and where it can be shown.
struct CheckProblem {
    QString kind;
    QString record;
    QString detail;
    Target target = Target::None;
    qint64 targetNumber = 0;

    bool operator==(const CheckProblem &) const = default;
};

using CheckProblems = std::vector<CheckProblem>;

} // namespace checks
