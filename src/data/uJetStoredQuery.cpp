/*
 * Turns the rows of one saved query back into Jet SQL text. The type row and the flag row are read
 * first and decide the path: a union is put together from its two stored parts, any other kind but
 * a select ends early with a problem text. For a select, the clauses are then appended in the
 * order SQL demands, each drawn from the rows by its attribute number. Most clauses are plain
 * lists, while the FROM clause has to fold the join rows step by step into nested items.
 */
#include "data/uJetStoredQuery.h"

#include "data/uJetSql.h"

#include <QStringList>

namespace data {
namespace {

// Row kinds of MSysQueries.
constexpr int kTypeRow = 1;
constexpr int kParameterRow = 2;
constexpr int kFlagRow = 3;
constexpr int kTableRow = 5;
constexpr int kColumnRow = 6;
constexpr int kJoinRow = 7;
constexpr int kWhereRow = 8;
constexpr int kGroupByRow = 9;
constexpr int kHavingRow = 10;
constexpr int kOrderByRow = 11;

// Query types (flag of the type row).
constexpr int kSelectType = 1;
constexpr int kUnionType = 9;

// Bits of the flag row.
constexpr int kSelectStar = 0x01;
constexpr int kDistinct = 0x02;
constexpr int kTop = 0x10;
constexpr int kPercent = 0x20;
// The same bit as kDistinct. The query type decides which meaning holds, so this one is tested
// only in the union branch.
constexpr int kUnionDistinct = 0x02;

// Keeps the stored order of the rows, on which the order of columns, tables and sort keys in the
// text rests.
QVector<StoredQueryRow> rowsOf(const QVector<StoredQueryRow> &rows, int attribute)
{
    QVector<StoredQueryRow> out;
    for (const StoredQueryRow &row : rows) {
        if (row.attribute == attribute)
            out << row;
    }
    return out;
}

/// A FROM item while joins are being assembled: its text and the tables (by name or
/// alias) it covers.
struct FromItem {
    QString text;
    // After a join this holds the names of both sides, so a later join row finds the combined item
    // by any table in it.
    QStringList names;
    bool joined = false;
};

// An unknown flag gives an empty keyword, which fromClause reports as a join it cannot read.
QString joinKeyword(int flag)
{
    switch (flag) {
    case 1:
        return QStringLiteral("INNER JOIN");
    case 2:
        return QStringLiteral("LEFT JOIN");
    case 3:
        return QStringLiteral("RIGHT JOIN");
    default:
        return {};
    }
}

// Starts with one item per table and lets each join replace two items by one. With tables A, B, C
// and joins A-B (flag 1) and B-C (flag 2), the first leaves C and "A INNER JOIN B ON ..."; the
// second finds the latter under B and gives "(A INNER JOIN B ON ...) LEFT JOIN C ON ...". Items
// left over are separated by commas.
QString fromClause(const QVector<StoredQueryRow> &rows, QString *problem)
{
    QVector<FromItem> items;
    for (const StoredQueryRow &table : rowsOf(rows, kTableRow)) {
        FromItem item;
        item.text = jetQuotedName(table.name1);
        if (!table.name2.isEmpty())
            item.text += QStringLiteral(" AS ") + jetQuotedName(table.name2);
        // A table with an alias is known by the alias alone, so join rows must use it.
        item.names << (table.name2.isEmpty() ? table.name1 : table.name2);
        items << item;
    }
    // Removes the item it returns, so no table is used twice. A join row whose two tables already
    // sit in one item finds no right side and ends as a problem.
    const auto take = [&items](const QString &name) -> std::optional<FromItem> {
        for (int i = 0; i < items.size(); ++i) {
            if (items[i].names.contains(name, Qt::CaseInsensitive)) {
                FromItem item = items[i];
                items.remove(i);
                return item;
            }
        }
        return std::nullopt;
    };

    // Joins between the same two tables on several columns are one join.
    const QVector<StoredQueryRow> joinRows = rowsOf(rows, kJoinRow);
    QVector<QVector<StoredQueryRow>> joins;
    for (const StoredQueryRow &join : joinRows) {
        bool merged = false;
        for (auto &group : joins) {
            if (group.front().name1.compare(join.name1, Qt::CaseInsensitive) == 0
                && group.front().name2.compare(join.name2, Qt::CaseInsensitive) == 0) {
                group << join;
                merged = true;
            }
        }
        if (!merged)
            joins << QVector<StoredQueryRow>{join};
    }
    for (const auto &group : joins) {
        const StoredQueryRow &join = group.front();
        QString condition = join.expression;
        if (group.size() > 1) {
            QStringList parts;
            for (const StoredQueryRow &row : group)
                parts << QLatin1Char('(') + row.expression + QLatin1Char(')');
            // The brackets keep an OR inside one expression from mixing with the AND between them.
            // A single condition needs none.
            condition = parts.join(QStringLiteral(" AND "));
        }
        const QString keyword = joinKeyword(join.flag.value_or(0));
        auto left = take(join.name1);
        auto right = take(join.name2);
        if (keyword.isEmpty() || !left || !right) {
            *problem = QStringLiteral("a join of %1 and %2 cannot be read").arg(join.name1, join.name2);
            return {};
        }
        // A join used as an operand is bracketed, so the nesting built here is the one that is
        // read.
        const auto operand = [](const FromItem &item) {
            return item.joined ? QLatin1Char('(') + item.text + QLatin1Char(')') : item.text;
        };
        FromItem combined;
        combined.text = operand(*left) + QLatin1Char(' ') + keyword + QLatin1Char(' ') + operand(*right)
            + QStringLiteral(" ON ") + condition;
        combined.names = left->names + right->names;
        combined.joined = true;
        items << combined;
    }
    QStringList parts;
    for (const FromItem &item : items)
        parts << item.text;
    return parts.join(QStringLiteral(", "));
}

// Returns an empty text when there is no such row, which the callers take as a sign to leave the
// clause out. For sort keys, a "D" in name1 marks descending order.
QString joinedExpressions(const QVector<StoredQueryRow> &rows, int attribute, bool orderBy = false)
{
    QStringList parts;
    for (const StoredQueryRow &row : rowsOf(rows, attribute)) {
        QString text = row.expression;
        if (orderBy && row.name1.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0)
            text += QStringLiteral(" DESC");
        parts << text;
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

// A caller has to look at `problem` as well as `isSelect`: a select that asks for parameters, for
// example, has isSelect set but no SQL.
StoredQuerySql storedQuerySql(const QVector<StoredQueryRow> &rows)
{
    StoredQuerySql result;
    const QVector<StoredQueryRow> typeRows = rowsOf(rows, kTypeRow);
    // A missing type row, or one without a flag, counts as a select.
    const int type = typeRows.isEmpty() ? kSelectType : typeRows.front().flag.value_or(kSelectType);
    const QVector<StoredQueryRow> flagRows = rowsOf(rows, kFlagRow);
    const int flags = flagRows.isEmpty() ? 0 : flagRows.front().flag.value_or(0);

    if (type == kUnionType) {
        QStringList parts;
        // In a union the table rows carry a whole SELECT each in `expression`, not a table name.
        for (const StoredQueryRow &row : rowsOf(rows, kTableRow))
            parts << row.expression.trimmed();
        if (parts.size() != 2) {
            result.problem = QStringLiteral("the parts of the union cannot be read");
            return result;
        }
        result.isSelect = true;
        const QString keyword = (flags & kUnionDistinct) ? QStringLiteral("UNION") : QStringLiteral("UNION ALL");
        result.sql = parts[0] + QLatin1Char('\n') + keyword + QLatin1Char('\n') + parts[1];
        const QString order = joinedExpressions(rows, kOrderByRow, true);
        if (!order.isEmpty())
            result.sql += QStringLiteral("\nORDER BY ") + order;
        return result;
    }
    if (type != kSelectType) {
        result.problem = QStringLiteral("it is not a select query");
        return result;
    }
    result.isSelect = true;
    // An SQLite view cannot hold parameters, so such a query is refused before any text is built.
    if (!rowsOf(rows, kParameterRow).isEmpty()) {
        result.problem = QStringLiteral("it asks for parameters");
        return result;
    }

    QString sql = QStringLiteral("SELECT ");
    if (flags & kDistinct)
        sql += QStringLiteral("DISTINCT ");
    // The number of rows stands in name1 of the flag row. That row exists here, since without it
    // flags would be 0. Flags 0x32 with name1 "10" give "SELECT DISTINCT TOP 10 PERCENT ".
    if (flags & kTop) {
        const QVector<StoredQueryRow> f = flagRows;
        sql += QStringLiteral("TOP ") + f.front().name1 + ((flags & kPercent) ? QStringLiteral(" PERCENT ") : QStringLiteral(" "));
    }
    QStringList columns;
    if (flags & kSelectStar)
        columns << QStringLiteral("*");
    for (const StoredQueryRow &column : rowsOf(rows, kColumnRow)) {
        QString text = column.expression;
        if (!column.name1.isEmpty())
            text += QStringLiteral(" AS ") + jetQuotedName(column.name1);
        columns << text;
    }
    if (columns.isEmpty()) {
        result.problem = QStringLiteral("it selects no column");
        return result;
    }
    sql += columns.join(QStringLiteral(", "));
    // The problem is passed separately because an empty FROM text is valid: a select without
    // tables has none.
    QString problem;
    const QString from = fromClause(rows, &problem);
    if (!problem.isEmpty()) {
        result.problem = problem;
        return result;
    }
    if (!from.isEmpty())
        sql += QStringLiteral("\nFROM ") + from;
    const QString where = joinedExpressions(rows, kWhereRow);
    if (!where.isEmpty())
        sql += QStringLiteral("\nWHERE ") + where;
    const QString groupBy = joinedExpressions(rows, kGroupByRow);
    if (!groupBy.isEmpty())
        sql += QStringLiteral("\nGROUP BY ") + groupBy;
    const QString having = joinedExpressions(rows, kHavingRow);
    if (!having.isEmpty())
        sql += QStringLiteral("\nHAVING ") + having;
    const QString orderBy = joinedExpressions(rows, kOrderByRow, true);
    if (!orderBy.isEmpty())
        sql += QStringLiteral("\nORDER BY ") + orderBy;
    result.sql = sql;
    return result;
}

} // namespace data
