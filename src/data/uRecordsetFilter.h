#pragma once

// The filter language of the record browser, as ADO recordsets take it:
//
//   filter     := orTerm
//   orTerm     := andTerm ("Or" andTerm)*
//   andTerm    := factor ("And" factor)*
//   factor     := "(" filter ")" | comparison
//   comparison := field op value
//   field      := "[" name "]" | word
//   op         := "=" | "<>" | "<" | ">" | "<=" | ">=" | "Like"
//   value      := 'text' (a doubled quote inside stands for one) | #date# | number
//               | Null | True | False
//
// Keywords ignore case. A bare Null matches empty cells with "=" and every other cell with
// "<>"; the quoted 'Null' is the four-letter text. An empty cell holds no value: "<>" with a
// value keeps it (it is not that value), every other comparison leaves it out. Texts compare
// without regard to case.
// "Like" takes * (or %) for any run of characters and ? (or _) for one.

#include "data/uField.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace data {

enum class FilterOp { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual, Like };

struct FilterValue {
    enum Kind { Null, Text, Number, Date, Boolean } kind = Null;
    QString text;     ///< Text, and the source text of a Date
    double number = 0;///< Number; Boolean as -1/0
};

/// A parsed filter: a tree of And/Or over comparisons.
struct FilterNode {
    enum Kind { And, Or, Compare } kind = Compare;
    std::unique_ptr<FilterNode> left;
    std::unique_ptr<FilterNode> right;
    QString field;
    FilterOp op = FilterOp::Equal;
    FilterValue value;
};

/// Parses a filter text. Throws DataError (SqlError) with a message naming the place of
/// the fault; never crashes, whatever the text (nesting deeper than 200 is refused).
std::unique_ptr<FilterNode> parseFilter(const QString &text);

/// The filter term the record browser builds for "filter on selected value":
/// "(([" + field + "]" + op + value + "))", the value in single quotes for text fields
/// (a single quote inside doubled, so the term stays balanced) and bare otherwise; a Null
/// cell gives the bare word Null whatever the field's type, so it matches the empty cells.
/// `op` is "=" or "<>". `valueText` is the value as the grid writes it.
QString filterTerm(const Field &field, const QString &op, bool isNull, const QString &valueText);

/// The filter after adding `term`: the term alone when `current` is empty, else
/// "(" + current + ") And " + term.
QString appendFilterTerm(const QString &current, const QString &term);

} // namespace data
