/*
 * Compiles a filter expression into a tree of nodes and runs it over the rows of an attribute
 * table. Text is cut into tokens, a recursive descent parser reads them, and for each predicate
 * the builders pick the cheapest node that can answer it: a constant, a per-value table for text
 * fields, a plain numeric loop, or a generic row-by-row comparison. Results are three-valued
 * inside the tree and become selected or not selected only at the root. Nodes keep field indices
 * and dictionary codes but no table, so a query has to be run on the table it was compiled for.
 */
#include "engine/GisQuery.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace gis {
namespace {

// Three-valued logic: F < U < T, so AND is the minimum, OR the maximum and NOT is 2 - x.
constexpr std::uint8_t F = 0, U = 1, T = 2;

// Each NOT and each opening parenthesis adds one level of recursion in the parser; the limit keeps
// a long run of them from exhausting the call stack.
constexpr int kMaxDepth = 200;

enum class Op { Eq, Ne, Lt, Gt, Le, Ge };

// The kind tells which member counts. A fresh Value is Null, and code that returns one untouched
// relies on that.
struct Value {
    enum Kind { Null, Number, Text } kind = Null;
    double number = 0;
    QString text;
};

std::optional<double> readNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || std::isnan(v))
        return std::nullopt;
    return v;
}

QString numberText(double v)
{
    // Whole numbers are written without a fraction, so 12.0 becomes "12" and LIKE '12' matches it.
    // The size limit keeps the cast to qint64 in range; infinity fails it and takes the other
    // path.
    if (v == std::floor(v) && std::abs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

// Only the sign of c matters, so the result of QString::compare can be passed in directly.
std::uint8_t fromOrder(int c, Op op)
{
    bool r = false;
    switch (op) {
    case Op::Eq: r = c == 0; break;
    case Op::Ne: r = c != 0; break;
    case Op::Lt: r = c < 0; break;
    case Op::Gt: r = c > 0; break;
    case Op::Le: r = c <= 0; break;
    case Op::Ge: r = c >= 0; break;
    }
    return r ? T : F;
}

std::uint8_t compareValues(const Value &a, Op op, const Value &b)
{
    // This comes before every other case, so even NULL = NULL is unknown. Only IS NULL can find
    // missing values.
    if (a.kind == Value::Null || b.kind == Value::Null)
        return U;
    if (a.kind == Value::Number && b.kind == Value::Number)
        return fromOrder(a.number < b.number ? -1 : (a.number > b.number ? 1 : 0), op);
    // Letter case is ignored for order as well as for equality: 'road' equals 'ROAD'.
    if (a.kind == Value::Text && b.kind == Value::Text)
        return fromOrder(a.text.compare(b.text, Qt::CaseInsensitive), op);
    // A number against a text: as numbers when the text reads as one.
    const Value &num = a.kind == Value::Number ? a : b;
    const Value &txt = a.kind == Value::Number ? b : a;
    const auto n = readNumber(txt.text);
    // For the number 5 and the text 'abc', = gives F, <> gives T and < gives U.
    if (!n) {
        // A text that is no number equals no number and has no order against one.
        if (op == Op::Eq)
            return F;
        return op == Op::Ne ? T : U;
    }
    int c = num.number < *n ? -1 : (num.number > *n ? 1 : 0);
    // c was worked out with the number on the left. For '10' < 9 the number 9 is below 10, so c is
    // -1; turned round it is 1, and the result is F.
    if (a.kind != Value::Number)
        c = -c;
    return fromOrder(c, op);
}

// Translates a LIKE pattern into a regular expression that has to cover the whole text: 'Ab%'
// becomes \AAb.*\z. Characters that are not wildcards are escaped, so a dot in the pattern matches
// only a dot. There is no way to write a literal wildcard.
QRegularExpression likePattern(const QString &pattern)
{
    QString re;
    re.reserve(pattern.size() * 2 + 4);
    re += QLatin1String("\\A");
    for (const QChar ch : pattern) {
        if (ch == QLatin1Char('%') || ch == QLatin1Char('*'))
            re += QLatin1String(".*");
        else if (ch == QLatin1Char('_') || ch == QLatin1Char('?'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(ch));
    }
    // Unlike $, \z does not match before a final line break. Together with the dot option below,
    // line breaks are treated as ordinary characters.
    re += QLatin1String("\\z");
    return QRegularExpression(re, QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

// Base of all expression nodes. test() answers for one row; eval() fills n results and by default
// calls test() for each row, so a node overrides it only where a faster loop exists. Both have to
// give the same F, U or T. The caller provides room for n results, and n must not exceed the
// table's rows.
struct GisQuery::Node {
    virtual ~Node() = default;
    virtual std::uint8_t test(const GisAttributeTable &t, std::uint32_t row) const = 0;
    virtual void eval(const GisAttributeTable &t, std::uint8_t *out, std::uint32_t n) const
    {
        for (std::uint32_t i = 0; i < n; ++i)
            out[i] = test(t, i);
    }
    /// 1 where the result is true, else 0 (a node at the root may answer this directly).
    virtual void evalSelected(const GisAttributeTable &t, std::uint8_t *out, std::uint32_t n) const
    {
        eval(t, out, n);
        // T (2) -> 1, U (1) and F (0) -> 0.
        for (std::uint32_t i = 0; i < n; ++i)
            out[i] = std::uint8_t(out[i] >> 1);
    }
};

namespace {

using Node = GisQuery::Node;
using NodePtr = std::unique_ptr<Node>;

// A result that is the same for every row, such as a comparison of two literals or one with an
// unknown field name.
struct ConstNode final : Node {
    explicit ConstNode(std::uint8_t v) : value(v) {}
    std::uint8_t test(const GisAttributeTable &, std::uint32_t) const override { return value; }
    void eval(const GisAttributeTable &, std::uint8_t *out, std::uint32_t n) const override
    {
        std::fill(out, out + n, value);
    }
    std::uint8_t value;
};

struct NotNode final : Node {
    explicit NotNode(NodePtr c) : child(std::move(c)) {}
    std::uint8_t test(const GisAttributeTable &t, std::uint32_t row) const override
    {
        // 2 - x swaps T and F and leaves U as it is, so the negation of an unknown result still
        // does not select the row.
        return std::uint8_t(T - child->test(t, row));
    }
    void eval(const GisAttributeTable &t, std::uint8_t *out, std::uint32_t n) const override
    {
        // The child writes into out and the values are turned round in place, so no second buffer
        // is needed.
        child->eval(t, out, n);
        for (std::uint32_t i = 0; i < n; ++i)
            out[i] = std::uint8_t(T - out[i]);
    }
    NodePtr child;
};

// AND or OR over a list of children. The list must not be empty, because eval() starts from the
// first child; the parser builds this node with two or more.
struct LogicNode final : Node {
    LogicNode(bool isAnd, std::vector<NodePtr> c) : conjunction(isAnd), children(std::move(c)) {}
    std::uint8_t test(const GisAttributeTable &t, std::uint32_t row) const override
    {
        std::uint8_t r = conjunction ? T : F;
        for (const NodePtr &c : children) {
            const std::uint8_t v = c->test(t, row);
            r = conjunction ? std::min(r, v) : std::max(r, v);
            // F settles an AND and T settles an OR, so the remaining children cannot change the
            // result. U settles neither: U AND F is F, U OR T is T.
            if (r == (conjunction ? F : T))
                break;
        }
        return r;
    }
    void eval(const GisAttributeTable &t, std::uint8_t *out, std::uint32_t n) const override
    {
        children.front()->eval(t, out, n);
        // One scratch buffer serves all further children. Unlike test(), every child is evaluated
        // for all rows here, with no early stop.
        std::vector<std::uint8_t> tmp(n);
        for (std::size_t k = 1; k < children.size(); ++k) {
            children[k]->eval(t, tmp.data(), n);
            if (conjunction) {
                for (std::uint32_t i = 0; i < n; ++i)
                    out[i] = std::min(out[i], tmp[i]);
            } else {
                for (std::uint32_t i = 0; i < n; ++i)
                    out[i] = std::max(out[i], tmp[i]);
            }
        }
    }
    bool conjunction;
    std::vector<NodePtr> children;
};

/// A predicate on one text field, answered per distinct value at compile time.
struct CodeTableNode final : Node {
    CodeTableNode(int f, std::vector<std::uint8_t> tbl) : field(f), table(std::move(tbl)) {}
    std::uint8_t test(const GisAttributeTable &t, std::uint32_t row) const override
    {
        const std::uint32_t c = t.code(row, field);
        // The table was sized from the dictionary at compile time; a code beyond it has no stored
        // answer and counts as unknown.
        return c < table.size() ? table[c] : U;
    }
    void eval(const GisAttributeTable &t, std::uint8_t *out, std::uint32_t n) const override
    {
        const std::uint32_t *codes = t.codes(field).data();
        const std::uint8_t *tbl = table.data();
        const auto size = std::uint32_t(table.size());
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t c = codes[i];
            out[i] = c < size ? tbl[c] : U;
        }
    }
    int field;
    std::vector<std::uint8_t> table;
};

/// A numeric field compared with a number.
struct NumberCompareNode final : Node {
    // Used when one side is a numeric field and the other a literal that reads as a number.
    // Missing numbers are stored as NaN in the column and have to come out as U.
    NumberCompareNode(int f, Op o, double v) : field(f), op(o), value(v) {}
    static std::uint8_t cmp(double x, Op op, double v)
    {
        // Checked first because NaN != v is true in C++, which would make a missing number satisfy
        // <>.
        if (std::isnan(x))
            return U;
        switch (op) {
        case Op::Eq: return x == v ? T : F;
        case Op::Ne: return x != v ? T : F;
        case Op::Lt: return x < v ? T : F;
        case Op::Gt: return x > v ? T : F;
        case Op::Le: return x <= v ? T : F;
        case Op::Ge: return x >= v ? T : F;
        }
        return F;
    }
    std::uint8_t test(const GisAttributeTable &t, std::uint32_t row) const override
    {
        return cmp(t.number(row, field), op, value);
    }
    // The two terms must not both be 1, or the result would be 3, outside F, U and T. A cmp that
    // is true for NaN therefore has to exclude it itself.
    template <typename Cmp>
    static void run(const double *x, std::uint8_t *out, std::uint32_t n, Cmp cmp)
    {
        // T (2) when the comparison holds, U (1) for no value, else F (0); no branches.
        for (std::uint32_t i = 0; i < n; ++i)
            out[i] = std::uint8_t(2 * std::uint8_t(cmp(x[i])) + std::uint8_t(x[i] != x[i]));
    }
    void eval(const GisAttributeTable &t, std::uint8_t *out, std::uint32_t n) const override
    {
        const double *x = t.numbers(field).data();
        const double v = value;
        switch (op) {
        case Op::Eq: run(x, out, n, [v](double a) { return a == v; }); break;
        // With a missing number, a != v alone is true; a == a is false only for NaN, so the result
        // is 0 + 1 = U.
        case Op::Ne: run(x, out, n, [v](double a) { return a != v && a == a; }); break;
        case Op::Lt: run(x, out, n, [v](double a) { return a < v; }); break;
        case Op::Gt: run(x, out, n, [v](double a) { return a > v; }); break;
        case Op::Le: run(x, out, n, [v](double a) { return a <= v; }); break;
        case Op::Ge: run(x, out, n, [v](double a) { return a >= v; }); break;
        }
    }
    template <typename Cmp>
    static void select(const double *x, std::uint8_t *out, std::uint32_t n, Cmp cmp)
    {
        for (std::uint32_t i = 0; i < n; ++i)
            out[i] = std::uint8_t(cmp(x[i]));
    }
    // At the root, unknown and false both mean not selected, so the 0 or 1 is written directly and
    // the second pass of the base class is saved.
    void evalSelected(const GisAttributeTable &t, std::uint8_t *out, std::uint32_t n) const override
    {
        // A missing number (NaN) fails every comparison here, as it must.
        const double *x = t.numbers(field).data();
        const double v = value;
        switch (op) {
        case Op::Eq: select(x, out, n, [v](double a) { return a == v; }); break;
        case Op::Ne: select(x, out, n, [v](double a) { return a != v && a == a; }); break;
        case Op::Lt: select(x, out, n, [v](double a) { return a < v; }); break;
        case Op::Gt: select(x, out, n, [v](double a) { return a > v; }); break;
        case Op::Le: select(x, out, n, [v](double a) { return a <= v; }); break;
        case Op::Ge: select(x, out, n, [v](double a) { return a >= v; }); break;
        }
    }
    int field;
    Op op;
    double value;
};

/// A numeric field tested against a list of numbers.
struct NumberInNode final : Node {
    NumberInNode(int f, std::vector<double> v) : field(f), values(std::move(v))
    {
        // Needed by the binary search in test().
        std::sort(values.begin(), values.end());
    }
    std::uint8_t test(const GisAttributeTable &t, std::uint32_t row) const override
    {
        const double x = t.number(row, field);
        if (std::isnan(x))
            return U;
        // Short lists are scanned and longer ones searched by halving; both give the same answer,
        // so the limit affects speed only.
        if (values.size() <= 8)
            return std::find(values.begin(), values.end(), x) != values.end() ? T : F;
        return std::binary_search(values.begin(), values.end(), x) ? T : F;
    }
    int field;
    std::vector<double> values;
};

/// Anything else: operands read per row.
struct Operand {
    // The default, a Literal whose value is Null, is what the keyword NULL parses to. Unknown
    // stands for a name that matches no field.
    enum Kind { Field, Literal, Unknown } kind = Literal;
    int field = -1;
    Value literal;

    Value get(const GisAttributeTable &t, std::uint32_t row) const
    {
        Value v;
        if (kind == Literal)
            return literal;
        if (kind == Unknown)
            return v;
        if (t.isNumeric(field)) {
            // NaN in a numeric column is turned into Null here, so compareValues() gets no NaN
            // from a field.
            const double x = t.number(row, field);
            if (!std::isnan(x)) {
                v.kind = Value::Number;
                v.number = x;
            }
        } else {
            // An empty text stays a Text and is compared as one; only IS NULL treats it as
            // missing.
            v.kind = Value::Text;
            v.text = t.dictionary(field)[t.code(row, field)];
        }
        return v;
    }
};

struct GenericCompareNode final : Node {
    // Serves what the column loops cannot: two fields compared with each other, or a numeric field
    // against a text that is no number.
    GenericCompareNode(Operand l, Op o, Operand r) : lhs(std::move(l)), op(o), rhs(std::move(r)) {}
    std::uint8_t test(const GisAttributeTable &t, std::uint32_t row) const override
    {
        return compareValues(lhs.get(t, row), op, rhs.get(t, row));
    }
    Operand lhs;
    Op op;
    Operand rhs;
};

struct GenericInNode final : Node {
    GenericInNode(Operand l, std::vector<Operand> v) : lhs(std::move(l)), values(std::move(v)) {}
    std::uint8_t test(const GisAttributeTable &t, std::uint32_t row) const override
    {
        const Value a = lhs.get(t, row);
        std::uint8_t r = F;
        // The maximum over the equalities is the same as joining them with OR: one match gives T,
        // otherwise one unknown comparison gives U, and F is left when all of them fail.
        for (const Operand &o : values)
            r = std::max(r, compareValues(a, Op::Eq, o.get(t, row)));
        return r;
    }
    Operand lhs;
    std::vector<Operand> values;
};

struct GenericLikeNode final : Node {
    GenericLikeNode(Operand l, Operand p) : lhs(std::move(l)), pattern(std::move(p)) {}
    std::uint8_t test(const GisAttributeTable &t, std::uint32_t row) const override
    {
        const Value a = lhs.get(t, row);
        const Value p = pattern.get(t, row);
        if (a.kind == Value::Null || p.kind == Value::Null)
            return U;
        // LIKE works on text, so numbers on either side are written out first: 12.0 is matched as
        // "12".
        const QString at = a.kind == Value::Number ? numberText(a.number) : a.text;
        const QString pt = p.kind == Value::Number ? numberText(p.number) : p.text;
        // The pattern may come from a field and differ from row to row, so the expression is built
        // anew for each row. makeLike() avoids this cost for a text field with a fixed pattern.
        return likePattern(pt).match(at).hasMatch() ? T : F;
    }
    Operand lhs;
    Operand pattern;
};

struct GenericIsNullNode final : Node {
    explicit GenericIsNullNode(Operand o) : operand(std::move(o)) {}
    std::uint8_t test(const GisAttributeTable &t, std::uint32_t row) const override
    {
        // Must come before get(), which returns Null for an unknown name and would make IS NULL
        // true for every row.
        if (operand.kind == Operand::Unknown)
            return U;
        const Value v = operand.get(t, row);
        // Missing texts have no marker of their own, so an empty text counts as null.
        return v.kind == Value::Null || (v.kind == Value::Text && v.text.isEmpty()) ? T : F;
    }
    Operand operand;
};

// ---------------------------------------------------------------------------------------
// Tokens

struct Token {
    // pos counts from 0, while the messages add 1 for the reader. For quoted and bracketed tokens,
    // text holds the content without its delimiters.
    enum Type { Name, QuotedName, BracketName, String, Number, Symbol, End } type = End;
    QString text;
    double number = 0;
    int pos = 0;
};

// Used only inside compile(), which turns it into the query's error message.
class ParseError {
public:
    explicit ParseError(QString m) : message(std::move(m)) {}
    QString message;
};

// Splits the expression into tokens and ends the list with an End token. Keywords come out as
// plain names; the parser tells them apart, which lets [and] or "and" still name a field.
std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> out;
    const int n = int(s.size());
    int i = 0;
    auto isNameStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (isNameStart(c)) {
            int j = i + 1;
            while (j < n && isNameChar(s[j]))
                ++j;
            t.type = Token::Name;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            // Digits and dots are taken greedily, so 1.2.3 becomes one token that fails to convert
            // and is reported, rather than being split into two numbers.
            int j = i;
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.')))
                ++j;
            if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-')))
                    ++k;
                // The exponent is taken only when a digit follows: 5e3 is one number, but 5e gives
                // the number 5 and then the name e.
                if (k < n && s[k].isDigit()) {
                    while (k < n && s[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            bool ok = false;
            t.type = Token::Number;
            t.text = s.mid(i, j - i);
            t.number = t.text.toDouble(&ok);
            if (!ok)
                throw ParseError(QStringLiteral("the number \"%1\" at position %2 cannot be read").arg(t.text).arg(i + 1));
            i = j;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString text;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s[j] == c) {
                    // A doubled quote stands for one quote inside the text: 'it''s' gives it's.
                    // Only the quote character that opened the text counts, so the other kind can
                    // appear freely.
                    if (j + 1 < n && s[j + 1] == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                text += s[j++];
            }
            if (!closed)
                throw ParseError(QStringLiteral("a quoted text starting at position %1 is not closed").arg(i + 1));
            // Single quotes always give a text. Double quotes give a field name if the table has
            // such a field, which parseOperand() decides.
            t.type = c == QLatin1Char('\'') ? Token::String : Token::QuotedName;
            t.text = text;
            i = j;
        } else if (c == QLatin1Char('[')) {
            // The name runs to the first closing bracket, so a field name containing one cannot be
            // written in this form.
            const int close = int(s.indexOf(QLatin1Char(']'), i + 1));
            if (close < 0)
                throw ParseError(QStringLiteral("a name in brackets at position %1 is not closed").arg(i + 1));
            t.type = Token::BracketName;
            t.text = s.mid(i + 1, close - i - 1).trimmed();
            i = close + 1;
        } else {
            static const char *const two[] = {"<>", "<=", ">=", "!=", "=="};
            t.type = Token::Symbol;
            bool matched = false;
            // Two-character operators are tried before single ones; otherwise <= would be read as
            // < followed by =.
            for (const char *op : two) {
                if (i + 1 < n && s[i] == QLatin1Char(op[0]) && s[i + 1] == QLatin1Char(op[1])) {
                    t.text = QLatin1String(op);
                    i += 2;
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                if (QStringLiteral("=<>(),-+").contains(c)) {
                    t.text = QString(c);
                    ++i;
                } else {
                    throw ParseError(QStringLiteral("the character \"%1\" at position %2 is not understood").arg(c).arg(i + 1));
                }
            }
        }
        out.push_back(std::move(t));
    }
    // The End token makes the list non-empty, which peek() and take() need when they stop at the
    // last entry.
    Token end;
    end.pos = n;
    out.push_back(end);
    return out;
}

// ---------------------------------------------------------------------------------------
// Parser and compiler

class Compiler {
public:
    // Tokenizing happens here, so the constructor can already throw ParseError.
    Compiler(const QString &text, const GisAttributeTable &table) : m_tokens(tokenize(text)), m_table(table) {}

    NodePtr parseAll()
    {
        NodePtr root = parseOr(0);
        // Whatever remains after a complete expression is an error: in "a = 1 b" the name b is
        // reported as unexpected.
        if (peek().type != Token::End)
            fail(QStringLiteral("unexpected"));
        return root;
    }

private:
    const Token &peek(int ahead = 0) const
    {
        // Looking past the end yields the End token instead of running out of the list.
        const std::size_t i = std::min(m_pos + std::size_t(ahead), m_tokens.size() - 1);
        return m_tokens[i];
    }
    // Returns the current token and moves on. The reference stays valid because the token list is
    // not changed after construction.
    const Token &take() { return m_tokens[std::min(m_pos++, m_tokens.size() - 1)]; }
    bool isKeyword(const Token &t, const char *word) const
    {
        return t.type == Token::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const Token &t, const char *sym) const
    {
        return t.type == Token::Symbol && t.text == QLatin1String(sym);
    }
    // Reports the token that has not been taken yet, so callers must check with peek() and call
    // this before take().
    [[noreturn]] void fail(const QString &what) const
    {
        const Token &t = peek();
        if (t.type == Token::End)
            throw ParseError(QStringLiteral("the text ends too early"));
        throw ParseError(QStringLiteral("%1 \"%2\" at position %3").arg(what, t.text).arg(t.pos + 1));
    }
    void expectSymbol(const char *sym)
    {
        if (!isSymbol(peek(), sym))
            fail(QStringLiteral("expected \"%1\" but found").arg(QLatin1String(sym)));
        take();
    }

    // OR binds weakest: each item is a whole AND chain, so a = 1 OR b = 2 AND c = 3 is read as a =
    // 1 OR (b = 2 AND c = 3).
    NodePtr parseOr(int depth)
    {
        std::vector<NodePtr> items;
        items.push_back(parseAnd(depth));
        while (isKeyword(peek(), "OR")) {
            take();
            items.push_back(parseAnd(depth));
        }
        return combine(false, std::move(items));
    }

    NodePtr parseAnd(int depth)
    {
        std::vector<NodePtr> items;
        items.push_back(parseFactor(depth));
        while (isKeyword(peek(), "AND")) {
            take();
            items.push_back(parseFactor(depth));
        }
        return combine(true, std::move(items));
    }

    NodePtr combine(bool conjunction, std::vector<NodePtr> items)
    {
        // A single item is passed through unwrapped, so a lone predicate stays at the root and can
        // use its own evalSelected().
        if (items.size() == 1)
            return std::move(items.front());
        return std::make_unique<LogicNode>(conjunction, std::move(items));
    }

    NodePtr parseFactor(int depth)
    {
        // Depth starts at 0 and 200 is still allowed, so 200 nested parentheses pass and one more
        // fails.
        if (depth > kMaxDepth)
            throw ParseError(QStringLiteral("the expression is nested too deeply"));
        if (isKeyword(peek(), "NOT")) {
            take();
            // NOT covers just the next factor: NOT a = 1 AND b = 2 negates only the first
            // comparison.
            return negate(parseFactor(depth + 1));
        }
        if (isSymbol(peek(), "(")) {
            // A parenthesised expression, unless it is an operand in parentheses followed by
            // an operator; that form is not part of the language, so "(" always opens one.
            take();
            NodePtr inner = parseOr(depth + 1);
            expectSymbol(")");
            return inner;
        }
        return parsePredicate();
    }

    static NodePtr negate(NodePtr n)
    {
        // A constant is folded at once instead of being wrapped; U stays U, because 2 - 1 is 1.
        if (auto *c = dynamic_cast<ConstNode *>(n.get()))
            return std::make_unique<ConstNode>(std::uint8_t(T - c->value));
        return std::make_unique<NotNode>(std::move(n));
    }

    Operand parseOperand()
    {
        const Token &t = peek();
        Operand o;
        // A sign is allowed only directly before a number. There is no arithmetic, so -[field] and
        // 2 + 3 are errors.
        if (isSymbol(t, "-") || isSymbol(t, "+")) {
            const bool minus = isSymbol(t, "-");
            take();
            if (peek().type != Token::Number)
                fail(QStringLiteral("expected a number but found"));
            o.literal.kind = Value::Number;
            o.literal.number = minus ? -take().number : take().number;
            return o;
        }
        switch (t.type) {
        case Token::Number:
            o.literal.kind = Value::Number;
            o.literal.number = take().number;
            return o;
        case Token::String:
            o.literal.kind = Value::Text;
            o.literal.text = take().text;
            return o;
        case Token::QuotedName: {
            const QString name = take().text;
            const int f = m_table.fieldIndex(name);
            // A double-quoted word that names no field is taken as a text, so name = "Main" works
            // like name = 'Main' unless the table has a field called Main.
            if (f >= 0) {
                o.kind = Operand::Field;
                o.field = f;
            } else {
                o.literal.kind = Value::Text;
                o.literal.text = name;
            }
            return o;
        }
        case Token::BracketName:
        case Token::Name: {
            if (t.type == Token::Name) {
                // These words cannot stand for a field when written bare; in brackets or double
                // quotes they can.
                for (const char *reserved : {"AND", "OR", "NOT", "IN", "LIKE", "IS", "BETWEEN"}) {
                    if (isKeyword(t, reserved))
                        fail(QStringLiteral("expected a value but found"));
                }
                if (isKeyword(t, "NULL")) {
                    take();
                    return o; // a literal with no value
                }
                if (isKeyword(t, "TRUE") || isKeyword(t, "FALSE")) {
                    // Truth values are the numbers 1 and 0, so they can be compared with numeric
                    // fields.
                    o.literal.kind = Value::Number;
                    o.literal.number = isKeyword(t, "TRUE") ? 1 : 0;
                    take();
                    return o;
                }
            }
            const QString name = take().text;
            const int f = m_table.fieldIndex(name);
            // An unknown name is no error. The predicates built on it come out as unknown, so the
            // query still compiles and they select no rows, negated or not.
            o.kind = f >= 0 ? Operand::Field : Operand::Unknown;
            o.field = f;
            return o;
        }
        default:
            fail(QStringLiteral("expected a value but found"));
        }
    }

    NodePtr parsePredicate()
    {
        Operand lhs = parseOperand();
        bool negated = false;
        if (isKeyword(peek(), "NOT")) {
            take();
            negated = true;
            // NOT after the operand is valid only before these three words; it is applied once the
            // predicate is built.
            if (!isKeyword(peek(), "IN") && !isKeyword(peek(), "LIKE") && !isKeyword(peek(), "BETWEEN"))
                fail(QStringLiteral("expected IN, LIKE or BETWEEN but found"));
        }
        NodePtr node;
        if (isKeyword(peek(), "IN")) {
            take();
            expectSymbol("(");
            std::vector<Operand> list;
            list.push_back(parseOperand());
            while (isSymbol(peek(), ",")) {
                take();
                list.push_back(parseOperand());
            }
            expectSymbol(")");
            node = makeIn(std::move(lhs), std::move(list));
        } else if (isKeyword(peek(), "LIKE")) {
            take();
            node = makeLike(std::move(lhs), parseOperand());
        } else if (isKeyword(peek(), "BETWEEN")) {
            take();
            Operand lo = parseOperand();
            // This AND belongs to BETWEEN and is taken here, before parseAnd() could read it as
            // the link to another condition.
            if (!isKeyword(peek(), "AND"))
                fail(QStringLiteral("expected AND but found"));
            take();
            Operand hi = parseOperand();
            std::vector<NodePtr> both;
            // Both limits are included. The first call copies lhs and only the second moves it, so
            // their order matters.
            both.push_back(makeCompare(lhs, Op::Ge, std::move(lo)));
            both.push_back(makeCompare(std::move(lhs), Op::Le, std::move(hi)));
            node = std::make_unique<LogicNode>(true, std::move(both));
        } else if (isKeyword(peek(), "IS")) {
            take();
            bool isNot = false;
            if (isKeyword(peek(), "NOT")) {
                take();
                isNot = true;
            }
            if (!isKeyword(peek(), "NULL"))
                fail(QStringLiteral("expected NULL but found"));
            take();
            node = makeIsNull(std::move(lhs));
            if (isNot)
                node = negate(std::move(node));
        } else {
            const Token &t = peek();
            Op op;
            if (isSymbol(t, "=") || isSymbol(t, "=="))
                op = Op::Eq;
            else if (isSymbol(t, "<>") || isSymbol(t, "!="))
                op = Op::Ne;
            else if (isSymbol(t, "<"))
                op = Op::Lt;
            else if (isSymbol(t, ">"))
                op = Op::Gt;
            else if (isSymbol(t, "<="))
                op = Op::Le;
            else if (isSymbol(t, ">="))
                op = Op::Ge;
            else
                fail(QStringLiteral("expected a comparison but found"));
            take();
            node = makeCompare(std::move(lhs), op, parseOperand());
        }
        return negated ? negate(std::move(node)) : std::move(node);
    }

    // -- node builders ------------------------------------------------------------------

    static Op mirror(Op op)
    {
        switch (op) {
        case Op::Lt: return Op::Gt;
        case Op::Gt: return Op::Lt;
        case Op::Le: return Op::Ge;
        case Op::Ge: return Op::Le;
        default: return op;
        }
    }

    /// A text field's predicate evaluated once per distinct value.
    template <typename Pred>
    NodePtr codeTable(int field, Pred pred) const
    {
        // The predicate runs once for each dictionary entry and the answers are stored by code.
        // With 100000 rows and 50 distinct texts it runs 50 times, and evaluation is a lookup per
        // row.
        const std::vector<QString> &dict = m_table.dictionary(field);
        std::vector<std::uint8_t> table(dict.size());
        for (std::size_t i = 0; i < dict.size(); ++i) {
            Value v;
            v.kind = Value::Text;
            v.text = dict[i];
            table[i] = pred(v);
        }
        return std::make_unique<CodeTableNode>(field, std::move(table));
    }

    NodePtr makeCompare(Operand lhs, Op op, Operand rhs) const
    {
        if (lhs.kind == Operand::Unknown || rhs.kind == Operand::Unknown)
            return std::make_unique<ConstNode>(U);
        // Puts the field on the left so that the cases below need to handle only one arrangement.
        if (lhs.kind == Operand::Literal && rhs.kind == Operand::Field) {
            std::swap(lhs, rhs);
            op = mirror(op);
        }
        if (lhs.kind == Operand::Literal) // two literals
            return std::make_unique<ConstNode>(compareValues(lhs.literal, op, rhs.literal));
        if (rhs.kind == Operand::Literal) {
            const Value lit = rhs.literal;
            if (lit.kind == Value::Null)
                return std::make_unique<ConstNode>(U);
            // The literal is converted once here, so height > '10' runs as a plain numeric loop.
            // If the text is no number, control falls through to the generic node, which applies
            // the rules of compareValues().
            if (m_table.isNumeric(lhs.field)) {
                std::optional<double> n;
                if (lit.kind == Value::Number)
                    n = lit.number;
                else
                    n = readNumber(lit.text);
                if (n)
                    return std::make_unique<NumberCompareNode>(lhs.field, op, *n);
            } else {
                return codeTable(lhs.field, [&](const Value &v) { return compareValues(v, op, lit); });
            }
        }
        return std::make_unique<GenericCompareNode>(std::move(lhs), op, std::move(rhs));
    }

    NodePtr makeIn(Operand lhs, std::vector<Operand> list) const
    {
        if (lhs.kind == Operand::Unknown)
            return std::make_unique<ConstNode>(U);
        // A field inside the list changes from row to row and rules out both shortcuts below.
        const bool allLiterals = std::all_of(list.begin(), list.end(), [](const Operand &o) { return o.kind == Operand::Literal; });
        if (lhs.kind == Operand::Field && allLiterals) {
            if (!m_table.isNumeric(lhs.field)) {
                return codeTable(lhs.field, [&](const Value &v) {
                    std::uint8_t r = F;
                    for (const Operand &o : list)
                        r = std::max(r, compareValues(v, Op::Eq, o.literal));
                    return r;
                });
            }
            std::vector<double> numbers;
            bool allNumbers = true;
            for (const Operand &o : list) {
                if (o.literal.kind == Value::Number)
                    numbers.push_back(o.literal.number);
                else if (const auto n = o.literal.kind == Value::Text ? readNumber(o.literal.text) : std::nullopt)
                    numbers.push_back(*n);
                else if (o.literal.kind != Value::Null)
                    allNumbers = false;
            }
            // One text that does not read as a number sends the whole list to the generic node.
            if (allNumbers)
                return std::make_unique<NumberInNode>(lhs.field, std::move(numbers));
        }
        return std::make_unique<GenericInNode>(std::move(lhs), std::move(list));
    }

    NodePtr makeLike(Operand lhs, Operand pattern) const
    {
        if (lhs.kind == Operand::Unknown || pattern.kind == Operand::Unknown)
            return std::make_unique<ConstNode>(U);
        if (lhs.kind == Operand::Field && !m_table.isNumeric(lhs.field) && pattern.kind == Operand::Literal
            && pattern.literal.kind != Value::Null) {
            // The pattern is translated once and then matched against each distinct text, instead
            // of being rebuilt for every row.
            const QRegularExpression re = likePattern(pattern.literal.kind == Value::Number
                                                          ? numberText(pattern.literal.number)
                                                          : pattern.literal.text);
            return codeTable(lhs.field, [&](const Value &v) { return re.match(v.text).hasMatch() ? T : F; });
        }
        return std::make_unique<GenericLikeNode>(std::move(lhs), std::move(pattern));
    }

    NodePtr makeIsNull(Operand operand) const
    {
        // Numeric fields and literals go to the generic node, which recognises a missing number by
        // its Null value.
        if (operand.kind == Operand::Field && !m_table.isNumeric(operand.field))
            return codeTable(operand.field, [](const Value &v) { return v.text.isEmpty() ? T : F; });
        return std::make_unique<GenericIsNullNode>(std::move(operand));
    }

    std::vector<Token> m_tokens;
    std::size_t m_pos = 0;
    // Used only while compiling; the finished nodes hold no reference to it and receive the table
    // anew on each call.
    const GisAttributeTable &m_table;
};

} // namespace

// These are defined here, where Node is a complete type, because destroying the owned tree needs
// its definition.
GisQuery::GisQuery() = default;
GisQuery::~GisQuery() = default;
GisQuery::GisQuery(GisQuery &&) noexcept = default;
GisQuery &GisQuery::operator=(GisQuery &&) noexcept = default;

GisQuery GisQuery::compile(const QString &text, const GisAttributeTable &table)
{
    GisQuery q;
    q.m_text = text;
    // A blank filter is no error: it leaves the query without a root, which matches() and
    // evaluate() take as selecting every row.
    if (text.trimmed().isEmpty())
        return q;
    try {
        // The compiler is constructed inside the try block so that errors from the tokenizer are
        // caught as well as those from the parser.
        Compiler compiler(text, table);
        q.m_root = compiler.parseAll();
    } catch (const ParseError &e) {
        q.m_root.reset();
        q.m_error = e.message;
    }
    return q;
}

bool GisQuery::selectsAll() const
{
    return isValid() && !m_root;
}

// Answers for a single row; an invalid query matches nothing.
bool GisQuery::matches(const GisAttributeTable &table, std::uint32_t row) const
{
    if (!isValid())
        return false;
    if (!m_root)
        return true;
    // Only T counts as a match, so an unknown result leaves the row out.
    return m_root->test(table, row) == T;
}

// Writes 1 for each selected row and 0 for the others, replacing what out held and fitting its
// size to the row count. It agrees with matches() row by row but works through whole columns where
// the nodes allow it.
void GisQuery::evaluate(const GisAttributeTable &table, std::vector<std::uint8_t> &out) const
{
    const std::uint32_t n = table.rowCount();
    out.resize(n);
    if (!isValid()) {
        std::fill(out.begin(), out.end(), std::uint8_t(0));
        return;
    }
    if (!m_root) {
        std::fill(out.begin(), out.end(), std::uint8_t(1));
        return;
    }
    m_root->evalSelected(table, out.data(), n);
}

} // namespace gis
