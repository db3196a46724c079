/*
 * Parses filter text into a tree of comparisons by recursive descent, and also builds filter text
 * for single terms. Parsing goes down from Or through And to a factor, so And binds tighter, and
 * one cursor moves forward as each piece is consumed. Text the grammar refuses ends in a
 * DataError, and the partial tree is freed by its unique_ptr owners. The text builders rely on the
 * parser's quoting rules, so a change on one side has to be matched on the other.
 */
#include "data/uRecordsetFilter.h"

#include "data/uDataError.h"

namespace data {
namespace {

// Parenthesis levels allowed. The outermost factor has depth 0, so 200 nested opening parentheses
// pass and the 201st is refused before recursion can exhaust the stack.
constexpr int kMaxDepth = 200;
/// Comparisons in one filter at most (the tree is walked recursively).
constexpr int kMaxTerms = 1000;

// Holds the cursor and the term count for one filter text. It keeps only a reference to that text,
// so the string has to outlive the parser, and one object serves for one parse call.
class Parser {
public:
    explicit Parser(const QString &text) : m_text(text) {}

    std::unique_ptr<FilterNode> parse()
    {
        skipSpace();
        if (m_pos >= m_text.size())
            fail(QStringLiteral("The filter is empty."));
        auto node = parseOr(0);
        skipSpace();
        // parseOr stops without an error at the first thing it cannot continue with, so leftovers
        // are refused here: in "a=1 b=2" it stops before b, and position 5 is reported.
        if (m_pos < m_text.size())
            fail(QStringLiteral("Unexpected text in the filter at position %1.").arg(m_pos + 1));
        return node;
    }

private:
    [[noreturn]] void fail(const QString &message) const { throw DataError(DataErrorKind::SqlError, message); }

    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    /// Whether the keyword `word` stands at the current position (followed by a non-word
    /// character); consumes it when so.
    bool keyword(const char *word)
    {
        skipSpace();
        const QString w = QString::fromLatin1(word);
        if (m_text.mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        // A longer word that merely starts with the keyword is not taken: "Order" is not "Or". The
        // cursor then stays after the skipped space, so the caller can try something else.
        const qsizetype end = m_pos + w.size();
        if (end < m_text.size() && (m_text[end].isLetterOrNumber() || m_text[end] == QLatin1Char('_')))
            return false;
        m_pos = end;
        return true;
    }

    std::unique_ptr<FilterNode> combine(FilterNode::Kind kind, std::unique_ptr<FilterNode> left,
                                        std::unique_ptr<FilterNode> right)
    {
        auto node = std::make_unique<FilterNode>();
        node->kind = kind;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    // Builds a left-leaning tree: "a=1 Or b=2 Or c=3" becomes Or(Or(a, b), c). Such a chain grows
    // one level per term without raising depth, so kMaxTerms bounds its height, not kMaxDepth.
    std::unique_ptr<FilterNode> parseOr(int depth)
    {
        auto node = parseAnd(depth);
        while (keyword("Or"))
            node = combine(FilterNode::Or, std::move(node), parseAnd(depth));
        return node;
    }

    // Gathers all factors joined by And before parseOr looks for the next Or, so "a=1 Or b=2 And
    // c=3" gives Or(a, And(b, c)).
    std::unique_ptr<FilterNode> parseAnd(int depth)
    {
        auto node = parseFactor(depth);
        while (keyword("And"))
            node = combine(FilterNode::And, std::move(node), parseFactor(depth));
        return node;
    }

    // Parentheses are the one place where depth rises. They leave no node of their own: the inner
    // tree is returned as it is.
    std::unique_ptr<FilterNode> parseFactor(int depth)
    {
        if (depth > kMaxDepth)
            fail(QStringLiteral("The filter is nested too deeply."));
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('(')) {
            ++m_pos;
            auto node = parseOr(depth + 1);
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != QLatin1Char(')'))
                fail(QStringLiteral("A closing parenthesis is missing in the filter."));
            ++m_pos;
            return node;
        }
        return parseComparison();
    }

    QString parseField()
    {
        skipSpace();
        if (m_pos >= m_text.size())
            fail(QStringLiteral("A field name is missing at the end of the filter."));
        if (m_text[m_pos] == QLatin1Char('[')) {
            // The name runs to the first closing bracket, with no escape for one inside, and
            // blanks around it are kept.
            const qsizetype end = m_text.indexOf(QLatin1Char(']'), m_pos + 1);
            if (end < 0)
                fail(QStringLiteral("A closing bracket is missing in the filter."));
            const QString name = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
            if (name.trimmed().isEmpty())
                fail(QStringLiteral("A field name in the filter is empty."));
            return name;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == QLatin1Char('_')))
            ++m_pos;
        if (m_pos == start)
            fail(QStringLiteral("A field name is expected in the filter at position %1.").arg(start + 1));
        return m_text.mid(start, m_pos - start);
    }

    FilterOp parseOp()
    {
        skipSpace();
        // Two-character operators are tried first; otherwise "<=" would be read as "<" and its "="
        // would then fail as a value.
        const QString two = m_text.mid(m_pos, 2);
        if (two == QLatin1String("<>") || two == QLatin1String("!=")) {
            m_pos += 2;
            return FilterOp::NotEqual;
        }
        if (two == QLatin1String("<=")) {
            m_pos += 2;
            return FilterOp::LessEqual;
        }
        if (two == QLatin1String(">=")) {
            m_pos += 2;
            return FilterOp::GreaterEqual;
        }
        if (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (c == QLatin1Char('=')) {
                ++m_pos;
                return FilterOp::Equal;
            }
            if (c == QLatin1Char('<')) {
                ++m_pos;
                return FilterOp::Less;
            }
            if (c == QLatin1Char('>')) {
                ++m_pos;
                return FilterOp::Greater;
            }
        }
        if (keyword("Like"))
            return FilterOp::Like;
        fail(QStringLiteral("A comparison (=, <>, <, >, <=, >=, Like) is expected in the filter at position %1.")
                 .arg(m_pos + 1));
    }

    FilterValue parseValue()
    {
        skipSpace();
        FilterValue value;
        if (m_pos >= m_text.size())
            fail(QStringLiteral("A value is missing at the end of the filter."));
        const QChar c = m_text[m_pos];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            ++m_pos;
            QString text;
            bool closed = false;
            while (m_pos < m_text.size()) {
                if (m_text[m_pos] == c) {
                    // A doubled mark adds one and goes on, so 'O''Brien' yields O'Brien. The other
                    // kind of quote mark is an ordinary character here.
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == c) {
                        text += c;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    closed = true;
                    break;
                }
                text += m_text[m_pos++];
            }
            if (!closed)
                fail(QStringLiteral("A closing quote is missing in the filter."));
            value.kind = FilterValue::Text;
            value.text = text;
            return value;
        }
        if (c == QLatin1Char('#')) {
            const qsizetype end = m_text.indexOf(QLatin1Char('#'), m_pos + 1);
            if (end < 0)
                fail(QStringLiteral("A closing # is missing in the filter."));
            value.kind = FilterValue::Date;
            // The text between the marks is kept as written; whether it is a date is not checked
            // here.
            value.text = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
            return value;
        }
        if (keyword("Null")) {
            value.kind = FilterValue::Null;
            return value;
        }
        if (keyword("True")) {
            value.kind = FilterValue::Boolean;
            value.number = -1;
            return value;
        }
        if (keyword("False")) {
            value.kind = FilterValue::Boolean;
            value.number = 0;
            return value;
        }
        const qsizetype start = m_pos;
        if (m_text[m_pos] == QLatin1Char('-') || m_text[m_pos] == QLatin1Char('+'))
            ++m_pos;
        // A sign counts inside the number only straight after e or E, so "1e-5" is taken whole
        // while "5-3" stops at 5. Looking back at m_pos - 1 stays within the number, since a
        // leading sign was already passed.
        while (m_pos < m_text.size()
               && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.') || m_text[m_pos] == QLatin1Char('e')
                   || m_text[m_pos] == QLatin1Char('E')
                   || ((m_text[m_pos] == QLatin1Char('-') || m_text[m_pos] == QLatin1Char('+'))
                       && (m_text[m_pos - 1] == QLatin1Char('e') || m_text[m_pos - 1] == QLatin1Char('E')))))
            ++m_pos;
        bool ok = false;
        value.number = m_text.mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("A value is expected in the filter at position %1.").arg(start + 1));
        value.kind = FilterValue::Number;
        value.text = m_text.mid(start, m_pos - start);
        return value;
    }

    std::unique_ptr<FilterNode> parseComparison()
    {
        // Counted over the whole text, inside and outside parentheses, so the 1001st comparison is
        // refused.
        if (++m_terms > kMaxTerms)
            fail(QStringLiteral("The filter has too many terms."));
        auto node = std::make_unique<FilterNode>();
        node->kind = FilterNode::Compare;
        node->field = parseField();
        node->op = parseOp();
        node->value = parseValue();
        return node;
    }

    const QString &m_text;
    qsizetype m_pos = 0;
    int m_terms = 0;
};

} // namespace

std::unique_ptr<FilterNode> parseFilter(const QString &text)
{
    return Parser(text).parse();
}

// Null is decided before the type, so no quotes or # marks get around it. For O'Brien in a text
// field called Name with "=", the result is (([Name]='O''Brien')), which parseFilter reads back as
// the same text.
QString filterTerm(const Field &field, const QString &op, bool isNull, const QString &valueText)
{
    QString value;
    if (isNull) {
        value = QStringLiteral("Null");
    } else if (isTextType(field.type())) {
        QString inner = valueText;
        inner.replace(QLatin1Char('\''), QLatin1String("''"));
        value = QLatin1Char('\'') + inner + QLatin1Char('\'');
    } else if (field.type() == FieldType::DateTime) {
        value = QLatin1Char('#') + valueText + QLatin1Char('#');
    } else {
        value = valueText;
    }
    return QStringLiteral("(([") + field.name() + QLatin1Char(']') + op + value + QStringLiteral("))");
}

// The parentheses keep an Or in the current filter together: "a=1 Or b=2" plus "(([c]=3))" gives
// "(a=1 Or b=2) And (([c]=3))". Without them And would bind to b=2 alone. Each added term wraps
// the older text once more, which counts toward kMaxDepth.
QString appendFilterTerm(const QString &current, const QString &term)
{
    if (current.trimmed().isEmpty())
        return term;
    return QLatin1Char('(') + current + QStringLiteral(") And ") + term;
}

} // namespace data
