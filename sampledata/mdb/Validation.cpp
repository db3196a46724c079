/*
 * Checks the tables and then the queries of a database description, and stops at the first fault
 * with its message in error. Names pass two tests: checkName looks at the spelling alone, while
 * the claim step in validateDatabase looks for clashes across the whole database. Column names
 * need to be unique only within their table. Nothing in the description is changed.
 */
#include "mdb/Validation.h"

#include "mdb/QueryDefinition.h"

#include <QSet>

#include <limits>

namespace mdbwriter::jet {

namespace {

constexpr int kMaxNameLength = 64;
constexpr int kMaxColumns = 255;

// An empty fault stands for a good name, so each test only has to fill it in. The length test
// counts UTF-16 units, as QString does, so a character outside the basic plane counts as two.
bool checkName(const QString &name, const QString &what, QString *error)
{
    QString fault;
    if (name.isEmpty()) {
        fault = QStringLiteral("is empty");
    } else if (name.size() > kMaxNameLength) {
        fault = QStringLiteral("is longer than %1 characters").arg(kMaxNameLength);
    } else if (name.startsWith(u' ')) {
        fault = QStringLiteral("starts with a space");
    } else {
        for (QChar c : name) {
            if (c.unicode() < 0x20 || c == u'.' || c == u'!' || c == u'`' || c == u'[' || c == u']') {
                fault = QStringLiteral("contains a character Access does not allow in names");
                break;
            }
        }
    }
    if (fault.isEmpty()) {
        return true;
    }
    *error = QStringLiteral("The %1 name \"%2\" %3").arg(what, name, fault);
    return false;
}

bool checkTable(const Table &table, QString *error)
{
    if (!checkName(table.name, QStringLiteral("table"), error)) {
        return false;
    }
    if (table.columns.empty() || table.columns.size() > std::size_t(kMaxColumns)) {
        *error = QStringLiteral("The table \"%1\" has %2 columns; a table has 1 to %3")
                     .arg(table.name).arg(table.columns.size()).arg(kMaxColumns);
        return false;
    }
    QSet<QString> columnNames;
    for (const Column &c : table.columns) {
        if (!checkName(c.name, QStringLiteral("column"), error)) {
            return false;
        }
        // Compared in lower case, so "Site" and "SITE" clash.
        if (columnNames.contains(c.name.toLower())) {
            *error = QStringLiteral("The table \"%1\" has two columns named \"%2\"").arg(table.name, c.name);
            return false;
        }
        columnNames.insert(c.name.toLower());
        if (c.type == ColumnType::Text && (c.size < 1 || c.size > 255)) {
            *error = QStringLiteral("The Text column \"%1\" of \"%2\" has size %3; Text sizes are 1 to 255")
                         .arg(c.name, table.name).arg(c.size);
            return false;
        }
    }
    // The definition page stores the row count in 32 bits, hence the upper limit. A table with no
    // rows may come without a row callback.
    if (table.rowCount < 0 || table.rowCount > std::numeric_limits<std::int32_t>::max()
        || (table.rowCount > 0 && !table.row)) {
        *error = QStringLiteral("The table \"%1\" has a bad row count or no rows to give").arg(table.name);
        return false;
    }
    return true;
}

} // namespace

bool validateDatabase(const Database &database, QString *error)
{
    // Tables and queries share this one set, so a query cannot take a table's name either. The
    // entries must be in lower case, because claim looks names up that way.
    QSet<QString> names {QStringLiteral("msysobjects"), QStringLiteral("msysaces"), QStringLiteral("msysqueries"),
                         QStringLiteral("msysrelationships")};
    auto claim = [&](const QString &name) {
        if (names.contains(name.toLower())) {
            *error = QStringLiteral("The name \"%1\" is used twice or is reserved").arg(name);
            return false;
        }
        names.insert(name.toLower());
        return true;
    };
    for (const Table &table : database.tables) {
        // The name is claimed only after the table has passed its own checks, so a malformed name
        // is reported as such and not as a duplicate.
        if (!checkTable(table, error) || !claim(table.name)) {
            return false;
        }
    }
    for (const SavedQuery &query : database.queries) {
        if (!checkName(query.name, QStringLiteral("query"), error) || !claim(query.name)) {
            return false;
        }
        std::vector<QueryRow> rows;
        QString why;
        // Parsed only for the verdict: the rows are dropped, and the parser's reason goes into the
        // message.
        if (!parseSelectQuery(query.sql, rows, &why)) {
            *error = QStringLiteral("The query \"%1\" cannot be saved: %2").arg(query.name, why);
            return false;
        }
    }
    return true;
}

} // namespace mdbwriter::jet
