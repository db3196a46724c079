/*
 * Turns a SELECT statement into MSysQueries rows by cutting it into parts, without interpreting
 * the expressions. parseSelectQuery trims the text and has tokenize split it; Parser::parse then
 * finds the top-level clause keywords and hands the ranges between them to parseColumns and
 * parseFromList. Tokens carry their positions, so expressions are copied from the source with
 * spacing and case intact. Tables and joins collect in members while the FROM clause is read, and
 * parse puts all parts out in the order of their attribute numbers.
 */
#include "mdb/QueryDefinition.h"

#include <QStringList>

#include <algorithm>

namespace mdbwriter::jet {

namespace {

struct Token {
    // The kind tells a keyword from a quoted name: [Order] is Bracketed, so isWord does not take
    // it for a keyword. A String leaves text empty, because its contents are reached only through
    // start and end.
    enum Kind { Word, Bracketed, String, Punct } kind;
    qsizetype start;
    qsizetype end;     ///< one past the last character
    QString text;      ///< a word in upper case; a bracketed name without its brackets
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'@';
}

bool tokenize(const QString &sql, std::vector<Token> &tokens, QString *error)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'[') {
            const qsizetype close = sql.indexOf(u']', i + 1);
            if (close < 0) {
                *error = QStringLiteral("unclosed [ in the query");
                return false;
            }
            tokens.push_back({Token::Bracketed, i, close + 1, sql.mid(i + 1, close - i - 1)});
            i = close + 1;
        } else if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            for (;;) {
                if (j >= n) {
                    *error = QStringLiteral("unclosed quote in the query");
                    return false;
                }
                if (sql[j] == c) {
                    // A doubled quote stands for one quote inside the string: in 'it''s' the scan
                    // jumps over the pair and ends at the last quote. The other kind of quote is
                    // plain text here.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            tokens.push_back({Token::String, i, j + 1, QString()});
            i = j + 1;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql[j])) {
                ++j;
            }
            tokens.push_back({Token::Word, i, j, sql.mid(i, j - i).toUpper()});
            i = j;
        } else {
            tokens.push_back({Token::Punct, i, i + 1, QString(c)});
            ++i;
        }
    }
    return true;
}

class Parser {
public:
    // Keeps a reference to the text, which must outlive the parser and be the same text the tokens
    // were cut from.
    Parser(const QString &sql, std::vector<Token> tokens) : m_sql(sql), m_tokens(std::move(tokens)) {}

    bool parse(std::vector<QueryRow> &rows, QString *error);

private:
    struct Range {
        std::size_t begin;
        std::size_t end;
        bool empty() const { return begin >= end; }
    };
    struct FromNode {
        QStringList references; ///< names by which the node's tables are referred to
    };

    bool isWord(std::size_t i, const char *word) const
    {
        // The bounds check lets callers look past the last token. The word must be given in upper
        // case, like the token text.
        return i < m_tokens.size() && m_tokens[i].kind == Token::Word && m_tokens[i].text == QLatin1String(word);
    }
    bool isPunct(std::size_t i, char16_t c) const
    {
        return i < m_tokens.size() && m_tokens[i].kind == Token::Punct && m_tokens[i].text[0] == c;
    }
    QString text(Range r) const
    {
        if (r.empty()) {
            return QString();
        }
        return m_sql.mid(m_tokens[r.begin].start, m_tokens[r.end - 1].end - m_tokens[r.begin].start).trimmed();
    }
    QString name(std::size_t i) const
    {
        // A word's text is in upper case, so its original spelling is fetched from the source.
        return m_tokens[i].kind == Token::Bracketed ? m_tokens[i].text
                                                    : m_sql.mid(m_tokens[i].start, m_tokens[i].end - m_tokens[i].start);
    }
    bool isName(std::size_t i) const
    {
        return i < m_tokens.size() && (m_tokens[i].kind == Token::Word || m_tokens[i].kind == Token::Bracketed);
    }
    std::vector<Range> splitCommas(Range r) const;
    bool joinKeyword(std::size_t i, int *type, std::size_t *after) const;
    bool parseColumns(Range r, int *options, QString *top, std::vector<QueryRow> &rows, QString *error);
    bool parseFromList(Range r, QString *error);
    bool parseJoin(std::size_t &pos, std::size_t end, FromNode &node, QString *error);
    bool parsePrimary(std::size_t &pos, std::size_t end, FromNode &node, QString *error);

    const QString &m_sql;
    std::vector<Token> m_tokens;
    std::vector<QueryRow> m_tables;
    std::vector<QueryRow> m_joins;
};

// Splits at commas outside parentheses, so Left(a, 2), b gives two parts. An empty range still
// gives one empty part, as does a stray comma, so callers have to deal with those.
std::vector<Parser::Range> Parser::splitCommas(Range r) const
{
    std::vector<Range> parts;
    int depth = 0;
    std::size_t start = r.begin;
    for (std::size_t i = r.begin; i < r.end; ++i) {
        if (isPunct(i, u'(')) {
            ++depth;
        } else if (isPunct(i, u')')) {
            --depth;
        } else if (depth == 0 && isPunct(i, u',')) {
            parts.push_back({start, i});
            start = i + 1;
        }
    }
    parts.push_back({start, r.end});
    return parts;
}

bool Parser::parseColumns(Range r, int *options, QString *top, std::vector<QueryRow> &rows, QString *error)
{
    std::size_t i = r.begin;
    // The options may come in any order and are OR-ed together. TOP takes exactly one token as its
    // count: TOP 10 PERCENT sets 0x10 and 0x20, together 48, and puts 10 in top.
    for (;;) {
        if (isWord(i, "DISTINCT")) {
            *options |= 0x02;
            ++i;
        } else if (isWord(i, "DISTINCTROW")) {
            *options |= 0x08;
            ++i;
        } else if (isWord(i, "ALL")) {
            ++i;
        } else if (isWord(i, "TOP") && i + 1 < r.end) {
            *options |= 0x10;
            *top = text({i + 1, i + 2});
            i += 2;
            if (isWord(i, "PERCENT")) {
                *options |= 0x20;
                ++i;
            }
        } else {
            break;
        }
    }
    for (const Range &item : splitCommas({i, r.end})) {
        if (item.empty()) {
            *error = QStringLiteral("an empty output column");
            return false;
        }
        // Only a lone * becomes the option bit and yields no row; t.* stays an ordinary output
        // column.
        if (item.end - item.begin == 1 && isPunct(item.begin, u'*')) {
            *options |= 0x01;
            continue;
        }
        // "expression AS alias", AS at the top level of the item
        std::size_t as = item.end;
        int depth = 0;
        for (std::size_t k = item.begin; k < item.end; ++k) {
            if (isPunct(k, u'(')) {
                ++depth;
            } else if (isPunct(k, u')')) {
                --depth;
            } else if (depth == 0 && isWord(k, "AS")) {
                as = k;
            }
        }
        QueryRow row {6, 0, QString(), QString(), text({item.begin, as})};
        if (as != item.end) {
            // An alias has to be exactly one name after AS, with an expression before it. For a +
            // 1 AS b, with begin 0, AS is token 3 and end is 5, so 3 + 2 matches.
            if (as + 2 != item.end || !isName(as + 1) || as == item.begin) {
                *error = QStringLiteral("cannot read the output column \"%1\"").arg(text(item));
                return false;
            }
            row.name1 = name(as + 1);
        }
        rows.push_back(row);
    }
    return true;
}

// Needs the whole phrase up to JOIN for a match, so a call such as Left(a, 1) is not taken for a
// join. OUTER is accepted only after LEFT or RIGHT. type and after are written only on success.
bool Parser::joinKeyword(std::size_t i, int *type, std::size_t *after) const
{
    int t = 0;
    if (isWord(i, "INNER")) {
        t = 1;
    } else if (isWord(i, "LEFT")) {
        t = 2;
    } else if (isWord(i, "RIGHT")) {
        t = 3;
    } else {
        return false;
    }
    std::size_t k = i + 1;
    if (t != 1 && isWord(k, "OUTER")) {
        ++k;
    }
    if (!isWord(k, "JOIN")) {
        return false;
    }
    *type = t;
    *after = k + 1;
    return true;
}

// Reads one operand of a join: a table with an optional alias, or a parenthesis, whose contents go
// back to parseJoin with the same node. On success pos is just behind the operand.
bool Parser::parsePrimary(std::size_t &pos, std::size_t end, FromNode &node, QString *error)
{
    if (isPunct(pos, u'(')) {
        ++pos;
        if (!parseJoin(pos, end, node, error)) {
            return false;
        }
        if (!isPunct(pos, u')')) {
            *error = QStringLiteral("a ( in the FROM clause is not closed");
            return false;
        }
        ++pos;
        return true;
    }
    if (pos >= end || !isName(pos)) {
        *error = QStringLiteral("a table name is missing in the FROM clause");
        return false;
    }
    QueryRow table {5, std::nullopt, name(pos), QString(), QString()};
    ++pos;
    int type = 0;
    std::size_t after = 0;
    if (isWord(pos, "AS") && isName(pos + 1)) {
        table.name2 = name(pos + 1);
        pos += 2;
    } else if (pos < end && isName(pos) && !isWord(pos, "ON") && !joinKeyword(pos, &type, &after)) {
        table.name2 = name(pos);
        ++pos;
    }
    // An alias replaces the table name as qualifier, so ON conditions are matched against the
    // alias alone.
    node.references.append(table.name2.isNull() ? table.name1 : table.name2);
    m_tables.push_back(table);
    return true;
}

// Reads an operand and then each join after it, from left to right: node gathers the names of the
// tables read so far and is the left side of the next join. Joins nested in parentheses reach
// m_joins before the one around them.
bool Parser::parseJoin(std::size_t &pos, std::size_t end, FromNode &node, QString *error)
{
    if (!parsePrimary(pos, end, node, error)) {
        return false;
    }
    int type = 0;
    std::size_t after = 0;
    while (pos < end && joinKeyword(pos, &type, &after)) {
        pos = after;
        FromNode right;
        if (!parsePrimary(pos, end, right, error)) {
            return false;
        }
        if (!isWord(pos, "ON")) {
            *error = QStringLiteral("a join without ON");
            return false;
        }
        const std::size_t condBegin = ++pos;
        int depth = 0;
        int dummy = 0;
        // The condition runs to the next join phrase, a comma or a ) that it did not open, which
        // is left to the caller. The outer loop tests for the join phrase again at pos, so
        // overwriting after here does not matter.
        for (; pos < end; ++pos) {
            if (isPunct(pos, u'(')) {
                ++depth;
            } else if (isPunct(pos, u')')) {
                if (depth == 0) {
                    break;
                }
                --depth;
            } else if (depth == 0 && (isPunct(pos, u',') || joinKeyword(pos, &dummy, &after))) {
                break;
            }
        }
        const Range cond {condBegin, pos};
        if (cond.empty()) {
            *error = QStringLiteral("a join with an empty ON condition");
            return false;
        }
        // The joined tables: the first ones the condition names on either side.
        QString leftName;
        QString rightName;
        // A qualifier is a name followed by a dot. In a INNER JOIN b ON a.x = b.x LEFT JOIN c ON
        // b.y = c.y the second join has a and b on its left; its condition names b, so the row
        // links b and c.
        for (std::size_t k = cond.begin; k + 1 < cond.end; ++k) {
            if (!isName(k) || !isPunct(k + 1, u'.')) {
                continue;
            }
            const QString q = name(k);
            if (leftName.isNull() && node.references.contains(q, Qt::CaseInsensitive)) {
                leftName = q;
            } else if (rightName.isNull() && right.references.contains(q, Qt::CaseInsensitive)) {
                rightName = q;
            }
        }
        // When the condition names no table of a side, the nearest one stands in: the last on the
        // left, the first on the right.
        if (leftName.isNull()) {
            leftName = node.references.last();
        }
        if (rightName.isNull()) {
            rightName = right.references.first();
        }
        m_joins.push_back({7, type, leftName, rightName, text(cond)});
        node.references.append(right.references);
    }
    return true;
}

bool Parser::parseFromList(Range r, QString *error)
{
    for (const Range &item : splitCommas(r)) {
        std::size_t pos = item.begin;
        FromNode node;
        if (!parseJoin(pos, item.end, node, error)) {
            return false;
        }
        if (pos != item.end) {
            *error = QStringLiteral("cannot read the FROM clause near \"%1\"").arg(text({pos, item.end}));
            return false;
        }
    }
    return true;
}

bool Parser::parse(std::vector<QueryRow> &rows, QString *error)
{
    if (!isWord(0, "SELECT")) {
        *error = QStringLiteral("only SELECT queries can be saved");
        return false;
    }
    // Clause boundaries at the top level.
    enum Clause { From, Where, GroupBy, Having, OrderBy, ClauseCount };
    std::size_t at[ClauseCount];
    // Zero can mean absent because token 0 is SELECT and the search starts at 1.
    std::fill(std::begin(at), std::end(at), std::size_t(0));
    int depth = 0;
    int last = -1;
    for (std::size_t i = 1; i < m_tokens.size(); ++i) {
        if (isPunct(i, u'(')) {
            ++depth;
            continue;
        }
        if (isPunct(i, u')')) {
            --depth;
            continue;
        }
        // Keywords inside parentheses belong to subqueries, which stay whole within the expression
        // around them.
        if (depth != 0 || m_tokens[i].kind != Token::Word) {
            continue;
        }
        int clause = -1;
        const QString &w = m_tokens[i].text;
        if (w == QLatin1String("FROM")) {
            clause = From;
        } else if (w == QLatin1String("WHERE")) {
            clause = Where;
        } else if (w == QLatin1String("GROUP") && isWord(i + 1, "BY")) {
            clause = GroupBy;
        } else if (w == QLatin1String("HAVING")) {
            clause = Having;
        } else if (w == QLatin1String("ORDER") && isWord(i + 1, "BY")) {
            clause = OrderBy;
        } else if (w == QLatin1String("UNION") || w == QLatin1String("INTO") || w == QLatin1String("TRANSFORM")
                   || w == QLatin1String("PIVOT") || w == QLatin1String("PARAMETERS")) {
            *error = QStringLiteral("%1 queries cannot be saved, only plain SELECT queries").arg(w);
            return false;
        }
        if (clause < 0) {
            continue;
        }
        if (clause <= last) {
            *error = QStringLiteral("the clauses of the query are out of order");
            return false;
        }
        at[clause] = i;
        last = clause;
    }
    if (depth != 0) {
        *error = QStringLiteral("the parentheses of the query do not match");
        return false;
    }
    if (at[From] == 0) {
        *error = QStringLiteral("the query has no FROM clause");
        return false;
    }
    // A clause ends at the next one present. In SELECT a FROM t WHERE b = 1 ORDER BY c, WHERE is
    // token 4 and ORDER token 8, so a skip of 1 gives tokens 5 to 7. GROUP BY and ORDER BY are two
    // words and skip 2.
    auto clauseRange = [&](int clause, std::size_t skip) {
        std::size_t end = m_tokens.size();
        for (int c = clause + 1; c < ClauseCount; ++c) {
            if (at[c] != 0) {
                end = at[c];
                break;
            }
        }
        return Range {at[clause] + skip, end};
    };

    int options = 0;
    QString top;
    std::vector<QueryRow> columns;
    if (!parseColumns({1, at[From]}, &options, &top, columns, error)) {
        return false;
    }
    if (!parseFromList(clauseRange(From, 1), error)) {
        return false;
    }

    rows.push_back({0, 0, QString(), QString(), QString()});
    rows.push_back({1, 1, QString(), QString(), QString()});
    rows.push_back({3, options, top, QString(), QString()});
    rows.insert(rows.end(), m_tables.begin(), m_tables.end());
    rows.insert(rows.end(), columns.begin(), columns.end());
    rows.insert(rows.end(), m_joins.begin(), m_joins.end());
    if (at[Where] != 0) {
        rows.push_back({8, std::nullopt, QString(), QString(), text(clauseRange(Where, 1))});
    }
    if (at[GroupBy] != 0) {
        for (const Range &term : splitCommas(clauseRange(GroupBy, 2))) {
            rows.push_back({9, 0, QString(), QString(), text(term)});
        }
    }
    if (at[Having] != 0) {
        rows.push_back({10, std::nullopt, QString(), QString(), text(clauseRange(Having, 1))});
    }
    if (at[OrderBy] != 0) {
        for (Range term : splitCommas(clauseRange(OrderBy, 2))) {
            QString direction;
            // A direction is split off only when something stands before it, so a lone word DESC
            // remains the expression. ASC is dropped, which leaves Name1 null.
            if (term.end > term.begin + 1 && (isWord(term.end - 1, "DESC") || isWord(term.end - 1, "ASC"))) {
                if (isWord(term.end - 1, "DESC")) {
                    direction = QStringLiteral("D");
                }
                --term.end;
            }
            rows.push_back({11, std::nullopt, direction, QString(), text(term)});
        }
    }
    // Catches empty clauses and stray commas in GROUP BY or ORDER BY. The end row has attribute
    // 255 and no expression, so it must be added after this loop or it would fail the test.
    for (const QueryRow &row : rows) {
        if ((row.attribute >= 8 || row.attribute == 6) && row.expression.isEmpty()) {
            *error = QStringLiteral("the query has an empty clause");
            return false;
        }
    }
    rows.push_back({255, std::nullopt, QString(), QString(), QString()});
    return true;
}

} // namespace

// rows is emptied only once the text has been split into tokens, and a later failure may leave
// some rows in it, so use it only when this returns true. error must point to a string.
bool parseSelectQuery(const QString &sql, std::vector<QueryRow> &rows, QString *error)
{
    QString statement = sql.trimmed();
    while (statement.endsWith(u';')) {
        statement.chop(1);
        statement = statement.trimmed();
    }
    std::vector<Token> tokens;
    if (!tokenize(statement, tokens, error)) {
        return false;
    }
    Parser parser(statement, std::move(tokens));
    rows.clear();
    return parser.parse(rows, error);
}

} // namespace mdbwriter::jet
