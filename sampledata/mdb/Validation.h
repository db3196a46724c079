#pragma once

// Checks a database description before anything is written.

#include "mdb/MdbWriter.h"

#include <QString>

namespace mdbwriter::jet {

/// True when `database` can be written; else false with a message naming the first fault:
/// a bad or duplicate table, column or query name (empty, longer than 64 characters, a
/// leading space, control characters or one of . ! ` [ ]), a table without columns or with
/// more than 255, a Text size outside 1..255, a negative row count or a missing row
/// callback, or a query that is not a SELECT the writer can store.
bool validateDatabase(const Database &database, QString *error);

} // namespace mdbwriter::jet
