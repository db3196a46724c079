#pragma once

// The whole check of a dataset: every record, layer, category value and image file, read
// and never changed. It runs on the calling thread (a job's work, or the command line) on data
// of its own: its own connection to the attribute database's copy, the layer files read
// afresh, the category tree's records as given. Problems are handed over in batches as they
// are found; a table, layer or image that cannot be read is one problem and the check goes on.

#include "categories/uMyRec.h"
#include "checks/CheckProblem.h"
#include "common/ErrorMessage.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace checks {

/// What a check reads.
struct CheckSource {
    QString root;          ///< the dataset folder
    QString name;          ///< the dataset's name (its files are NAME.ini, NAME.dat, NAME.mdb)
    QString projectFile;   ///< the project file that lists the map's layers
    QString databaseFile;  ///< the Access file, read through its cached copy
    QString databaseCopy;  ///< an SQLite copy already made (the open dataset's); wins over databaseFile
    /// The category tree's records, in display order; none: read from treeFile.
    std::optional<std::vector<TMyRec>> treeRecords;
    QString treeFile;
};

/// What a check of the dataset whose project file is `projectFile` reads: the folder and
/// name from the file, the database "AttributeData/NAME.mdb" and the tree "NAME.dat" beside
/// it (found without regard to case).
CheckSource sourceOfProjectFile(const QString &projectFile);

/// How a running check talks to whoever runs it. Every member may be empty.
struct CheckHooks {
    /// Problems found, in report order within their kind; called on the checking thread.
    std::function<void(CheckProblems &&batch)> found;
    /// The step now under way, as the n-th of `steps`.
    std::function<void(const QString &step, int done, int steps)> progress;
    /// True when the check is to stop (it then throws concurrency::JobCancelled).
    std::function<bool()> cancelled;
};

/// The dataset cannot be checked at all: its project file or its database cannot be read.
class DatasetUnreadable : public ProgramError {
public:
    using ProgramError::ProgramError;
};

/// Runs every check of `source`, handing the problems to `hooks.found`. Returns how many were
/// found. Throws DatasetUnreadable, or concurrency::JobCancelled when `hooks.cancelled` said so.
qint64 runDatasetCheck(const CheckSource &source, const CheckHooks &hooks);

/// The same, collecting the problems (sorted into report order).
CheckProblems checkDataset(const CheckSource &source);

} // namespace checks
