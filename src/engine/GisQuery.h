#pragma once

// The query language of display sections, scopes and highlights, compiled once against a
// layer's attribute table and evaluated without parsing per shape.
//
// Grammar (keywords and field names in any letter case):
//   expr      := term { OR term }
//   term      := factor { AND factor }
//   factor    := NOT factor | "(" expr ")" | predicate
//   predicate := operand [NOT] IN "(" operand { "," operand } ")"
//              | operand [NOT] LIKE operand
//              | operand IS [NOT] NULL
//              | operand [NOT] BETWEEN operand AND operand
//              | operand ( "=" | "<>" | "!=" | "<" | ">" | "<=" | ">=" ) operand
//   operand   := field | [field name] | "name" | 'text' ('' inside for ') | [-]number
//                | TRUE | FALSE | NULL
// A double-quoted word names a field when the layer has one, else it is a text. A name the
// layer does not have is unknown: a comparison with it selects no shape (so
// "Landscape = Anything" selects none). Texts compare without regard to case; a number
// compared with a text compares as a number when the text reads as one, and otherwise the two
// are unequal and have no order. A missing text reads as empty. LIKE takes % and *
// for any run of characters and _ and ? for one. Comparisons follow three-valued logic: a
// missing number or an unknown name is neither true nor false, and NOT keeps it so.

#include "engine/GisAttributeTable.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace gis {

class GisQuery {
public:
    /// A query that selects every shape.
    GisQuery();
    ~GisQuery();
    GisQuery(GisQuery &&) noexcept;
    GisQuery &operator=(GisQuery &&) noexcept;
    GisQuery(const GisQuery &) = delete;
    GisQuery &operator=(const GisQuery &) = delete;

    /// Parses `text` and binds its names to `table`'s fields. Never throws: a text that
    /// cannot be parsed gives a query that selects nothing, with error() saying why.
    static GisQuery compile(const QString &text, const GisAttributeTable &table);

    /// False when the text could not be parsed.
    bool isValid() const { return m_error.isEmpty(); }
    /// Why the text could not be parsed (empty when it could).
    const QString &error() const { return m_error; }
    /// True for an empty text, which selects every shape.
    bool selectsAll() const;
    const QString &text() const { return m_text; }

    /// Whether row `row` of the table the query was compiled against satisfies it.
    bool matches(const GisAttributeTable &table, std::uint32_t row) const;
    /// For every row of the table, 1 when it satisfies the query, else 0 (`out` is resized).
    void evaluate(const GisAttributeTable &table, std::vector<std::uint8_t> &out) const;

    struct Node;

private:
    QString m_text;
    QString m_error;
    std::unique_ptr<Node> m_root; // null: selects all (valid) or none (invalid)
};

} // namespace gis
