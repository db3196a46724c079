/*
 * Builds query texts by plain joining: text values go through queryText(), and both list forms end
 * in queryInOperands().
 */
#include "engine/GisQueryText.h"

namespace gis {

QString queryText(const QString &value)
{
    QString quoted = value;
    // Doubling must come before the outer quotes are added, or those would be doubled too.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString queryEquals(const QString &field, const QString &value)
{
    return field + QStringLiteral(" = ") + queryText(value);
}

QString queryInOperands(const QString &field, const QStringList &operands, const QString &keyword)
{
    // The keyword brings the opening bracket, so only the closing one is added: ID with 3 and 7
    // gives "ID In (3,7)".
    return field + keyword + operands.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString queryIn(const QString &field, const QStringList &values, const QString &keyword)
{
    QStringList operands;
    operands.reserve(values.size());
    for (const QString &value : values)
        operands << queryText(value);
    return queryInOperands(field, operands, keyword);
}

QString queryIn(const QString &field, const std::vector<std::int64_t> &numbers, const QString &keyword)
{
    QStringList operands;
    operands.reserve(qsizetype(numbers.size()));
    for (const std::int64_t number : numbers)
        operands << QString::number(number);
    return queryInOperands(field, operands, keyword);
}

} // namespace gis
