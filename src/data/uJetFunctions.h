#pragma once

// Jet's own functions and its Like operator, made available to SQLite on a connection so
// that stored queries and the program's texts keep their meaning (see uJetSql.h for the
// names they take).

#include <QString>

struct sqlite3;

namespace data {

/// Registers the Jet functions on `db` and replaces like() with Jet's Like. Returns false
/// when SQLite refuses one of them.
bool registerJetFunctions(sqlite3 *db);

/// Jet's Like: `*` any run of characters, `?` one character, `#` one digit, `[abc]`,
/// `[a-z]` and `[!abc]` one character of (or not of) a set; letters match without regard
/// to case.
bool jetLike(const QString &value, const QString &pattern);

} // namespace data
