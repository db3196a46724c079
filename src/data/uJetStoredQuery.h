#pragma once

// The SQL text of a query saved in an Access database. Access keeps a saved query not as
// text but as rows of its system table MSysQueries (one row per table, column, join,
// condition, ...); this puts the text back together from those rows.

#include <QString>
#include <QVector>

#include <optional>

namespace data {

/// One row of MSysQueries belonging to one query.
struct StoredQueryRow {
    int attribute = 0;          ///< what the row describes (see the .cpp)
    QString name1;
    QString name2;
    QString expression;
    std::optional<int> flag;
};

/// The outcome of rebuilding one query.
struct StoredQuerySql {
    bool isSelect = false;      ///< a SELECT or UNION query (the kinds that become views)
    QString sql;                ///< the Jet SQL text (empty when not a select)
    QString problem;            ///< why the query cannot become a view, if it cannot
};

/// Rebuilds the Jet SQL of a query from its MSysQueries rows (in their stored order).
StoredQuerySql storedQuerySql(const QVector<StoredQueryRow> &rows);

} // namespace data
