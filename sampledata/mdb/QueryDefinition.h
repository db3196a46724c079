#pragma once

// A saved SELECT query as Access keeps it: not as SQL text but as rows of MSysQueries,
// one per part of the statement, each with an attribute number:
//   0 start, 1 query type (Flag 1 = select), 3 options (Flag: 1 all fields "*",
//   2 DISTINCT, 8 DISTINCTROW, 16 TOP, 32 PERCENT; Name1 the TOP count),
//   5 a table (Name1 name, Name2 alias), 6 an output column (Expression, Name1 alias),
//   7 a join (Name1 and Name2 the joined tables, Expression the ON condition,
//   Flag 1 inner, 2 left, 3 right), 8 WHERE, 9 a GROUP BY term, 10 HAVING,
//   11 an ORDER BY term (Name1 "D" when descending), 255 end.

#include <QString>

#include <optional>
#include <vector>

namespace mdbwriter::jet {

struct QueryRow {
    int attribute = 0;
    std::optional<int> flag;
    QString name1;      ///< null QString for NULL
    QString name2;
    QString expression;
};

/// Splits a SELECT statement in Access SQL into its MSysQueries rows. Understands
/// DISTINCT, DISTINCTROW, TOP n [PERCENT], output columns with AS aliases, tables with
/// aliases, nested INNER / LEFT / RIGHT joins, WHERE, GROUP BY, HAVING and ORDER BY.
/// False with a message for other statements (UNION, INTO, TRANSFORM, PARAMETERS, ...) or
/// a statement it cannot split.
bool parseSelectQuery(const QString &sql, std::vector<QueryRow> &rows, QString *error);

} // namespace mdbwriter::jet
