#pragma once

// Jet SQL, as the program's query texts and an Access database's stored queries are written,
// turned into SQL that SQLite runs with the same meaning. The text is tokenised (strings,
// bracketed names, date literals, parameters), never rewritten with patterns over the whole
// text, so nothing inside a string or a name is ever touched:
//
//   "text"                  a string literal in Jet; becomes 'text' (in SQLite a double-quoted
//                           word that names a column would be that column)
//   #6/24/2015#             a date literal; becomes '2015-06-24 00:00:00', the form dates
//                           take in the SQLite copy
//   True, False             -1 and 0, the values Jet stores for Yes/No fields
//   a & b                   text concatenation, an empty text standing in for Null
//   Mod                     %
//   IIf, Nz, Left, Mid ...  functions of the same meaning (see uJetFunctions.h)
//   DISTINCTROW             dropped
//   SELECT TOP n ...        becomes ... LIMIT n
//   ;                       Jet ignores a semicolon inside the text (also between the members
//                           of a UNION), so it is dropped; a new statement after one is refused
//   :name and ?             parameters; each becomes a numbered SQLite parameter, so a value
//                           is always bound, never written into the SQL
//
// `Like` keeps its Jet wildcards (* ? # [..]): the connection replaces SQLite's like().

#include <QString>
#include <QStringList>

#include <vector>

namespace data {

/// One key of the ORDER BY that closes a statement: a column named plainly or with its table.
struct OrderKey {
    QString table; ///< empty when the name is not qualified
    QString column;
    bool descending = false;
};

/// The result of translating one statement.
struct TranslatedSql {
    /// The SQLite text. Its parameters are written ?1, ?2, ... in the order of `parameters`.
    QString sql;
    /// One entry per parameter slot: the name without its colon for ":name" (a name used
    /// twice shares one slot), empty for a positional "?" (each has its own slot).
    QStringList parameters;
    /// When the statement ends in an ORDER BY of column names only (and has no TOP): its keys,
    /// and the SQLite text without it (same parameters), for a caller that orders the rows
    /// itself. Empty otherwise.
    std::vector<OrderKey> order;
    QString sqlWithoutOrder;
};

/// Translates a Jet SQL statement. Throws DataError (SqlError) for an unterminated string,
/// name or date, or for a second statement after a semicolon.
TranslatedSql translateJetSql(const QString &jetSql);

/// `name` as a Jet identifier: unchanged when it is a plain word, else in square brackets.
QString jetQuotedName(const QString &name);

/// `name` as an SQLite identifier in double quotes (inner double quotes doubled).
QString sqliteQuotedName(const QString &name);

} // namespace data
