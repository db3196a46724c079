#pragma once

// Query texts built from values: the one place where a value becomes part of a where-text,
// so that every text the program builds reads back as the value it was made from. A text
// value is put between single quotes with every single quote inside it doubled
// ("Fen's edge" becomes 'Fen''s edge'); a number is written bare, in decimal.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace gis {

/// `value` as a text operand of a query: in single quotes, inner single quotes doubled.
QString queryText(const QString &value);

/// field = 'value', the value quoted as queryText() does.
QString queryEquals(const QString &field, const QString &value);

/// field In (v1,v2,...) of text values, each quoted as queryText() does. `keyword` is the
/// spelling the caller wants between the field and the list ("In (", "In(", "IN("...).
QString queryIn(const QString &field, const QStringList &values, const QString &keyword = QStringLiteral(" In ("));

/// field In (n1,n2,...) of numbers, written bare in decimal.
QString queryIn(const QString &field, const std::vector<std::int64_t> &numbers, const QString &keyword = QStringLiteral(" In ("));

/// field In (...) of operands already written as queries write them (quoted texts, bare numbers).
QString queryInOperands(const QString &field, const QStringList &operands, const QString &keyword = QStringLiteral(" In ("));

} // namespace gis
