/*
 * Turns the text of a Jet query into SQL for SQLite and throws a DataError for text it cannot
 * read. translateJetSql drives the path: tokenize cuts the text and already converts literals and
 * bracketed names, a mapping pass replaces parameters, constants and function names, buildTree
 * nests the tokens by parentheses, and emitLevel writes the nested levels out again. While
 * writing, emitLevel moves TOP to a LIMIT, has the joins of a FROM clause rearranged and has "&"
 * turned into "||". Later steps rely on the earlier ones: token text is already SQLite text and
 * must not be quoted a second time, and the nesting depth is checked before the recursive steps
 * start. splitClosingOrder works on the same mapped tokens to offer the statement without its
 * closing ORDER BY.
 */
#include "data/uJetSql.h"

#include "data/uDataError.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QTime>

#include <functional>
#include <memory>

#include <vector>

namespace data {
namespace {

/// Parentheses nested deeper than this are refused (the text is read recursively).
constexpr int kMaxNesting = 200;

// A Word is unquoted and may be a keyword, a function or a name; a Name came in brackets or
// backquotes and is not taken for a keyword. A Param holds the name without its colon, or nothing
// for "?".
enum class Kind { Space, String, Name, Word, Number, Date, Param, Op, Semicolon, LParen, RParen, Comma };

struct Token {
    Kind kind;
    QString text;  ///< the SQLite text of the token (strings already in single quotes)
};

[[noreturn]] void fail(const QString &message)
{
    throw DataError(DataErrorKind::SqlError, message);
}

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Doubles the quotes inside, so it's becomes 'it''s'.
QString singleQuoted(const QString &value)
{
    QString out = value;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

/// A Jet date literal's content (without the #) as the copy's date text.
QString dateLiteral(const QString &content)
{
    // Groups 1 to 3 are month, day and year, 4 to 6 the ISO year, month and day, 7 to 10 hour,
    // minute, second and AM or PM. Date and time are each optional, so the pattern also accepts
    // blank content; that is refused separately below.
    static const QRegularExpression us(QStringLiteral(
        R"(^\s*(?:(\d{1,2})/(\d{1,2})/(\d{2,4})|(\d{4})-(\d{1,2})-(\d{1,2}))?\s*(?:(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?\s*$)"));
    const auto m = us.match(content);
    if (!m.hasMatch() || content.trimmed().isEmpty())
        fail(QStringLiteral("The date #%1# in the SQL text cannot be read.").arg(content));
    // Day zero of Jet's dates, kept when the literal holds a time alone: #14:30# becomes
    // '1899-12-30 14:30:00'.
    QDate date(1899, 12, 30);
    if (!m.captured(1).isEmpty()) {
        int year = m.captured(3).toInt();
        // Two-digit years are split at 30: 29 is read as 2029 and 30 as 1930.
        if (m.captured(3).size() <= 2)
            year += year < 30 ? 2000 : 1900;
        // The slash form is month first, whatever the system's locale: #3/4/2020# is the fourth of
        // March.
        date = QDate(year, m.captured(1).toInt(), m.captured(2).toInt());
    } else if (!m.captured(4).isEmpty()) {
        date = QDate(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    }
    QTime time(0, 0);
    if (!m.captured(7).isEmpty()) {
        int hour = m.captured(7).toInt();
        const QString half = m.captured(10).toUpper();
        // 12 PM stays 12 and 12 AM becomes 0. Without either mark the hour is taken as a 24-hour
        // one.
        if (half == QLatin1String("PM") && hour < 12)
            hour += 12;
        if (half == QLatin1String("AM") && hour == 12)
            hour = 0;
        time = QTime(hour, m.captured(8).toInt(), m.captured(9).isEmpty() ? 0 : m.captured(9).toInt());
    }
    // The pattern checks the number of digits, not their range, so #13/40/2020# gets this far and
    // is refused here.
    if (!date.isValid() || !time.isValid())
        fail(QStringLiteral("The date #%1# in the SQL text is not a valid date.").arg(content));
    return singleQuoted(date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
                        + time.toString(QStringLiteral("hh:mm:ss")));
}

std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> tokens;
    const int n = static_cast<int>(s.size());
    int i = 0;
    // Tells whether a dot followed by a digit starts a number or follows a name. The pointer leads
    // into the vector, so it must not be kept across a push_back.
    const auto lastSignificant = [&tokens]() -> const Token * {
        for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
            if (it->kind != Kind::Space)
                return &*it;
        }
        return nullptr;
    };
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            int j = i;
            while (j < n && s.at(j).isSpace())
                ++j;
            tokens.push_back({Kind::Space, s.mid(i, j - i)});
            i = j;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString value;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s.at(j) == c) {
                    // A doubled quote stands for one quote character. "say ""hi""" comes out as
                    // 'say "hi"'; the single quotes matter, since SQLite reads double quotes as a
                    // name first.
                    if (j + 1 < n && s.at(j + 1) == c) {
                        value += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                value += s.at(j++);
            }
            if (!closed)
                fail(QStringLiteral("The SQL text has a string without its closing quote."));
            tokens.push_back({Kind::String, singleQuoted(value)});
            i = j;
        } else if (c == QLatin1Char('[') || c == QLatin1Char('`')) {
            // There is no escape inside brackets, so the name ends at the first closing one.
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('`');
            const int j = static_cast<int>(s.indexOf(close, i + 1));
            if (j < 0)
                fail(QStringLiteral("The SQL text has a name without its closing bracket."));
            const QString name = s.mid(i + 1, j - i - 1);
            tokens.push_back({Kind::Name, sqliteQuotedName(name)});
            i = j + 1;
        } else if (c == QLatin1Char('#')) {
            // Strings and bracketed names are consumed by the branches above, so a "#" inside them
            // does not get here.
            const int j = static_cast<int>(s.indexOf(QLatin1Char('#'), i + 1));
            if (j < 0)
                fail(QStringLiteral("The SQL text has a date without its closing #."));
            tokens.push_back({Kind::Date, dateLiteral(s.mid(i + 1, j - i - 1))});
            i = j + 1;
        } else if (c == QLatin1Char(':') && i + 1 < n && isWordStart(s.at(i + 1))) {
            int j = i + 1;
            while (j < n && isWordChar(s.at(j)))
                ++j;
            tokens.push_back({Kind::Param, s.mid(i + 1, j - i - 1)});
            i = j;
        } else if (c == QLatin1Char('?')) {
            // The empty name keeps question marks apart: translateJetSql gives each its own
            // parameter slot.
            tokens.push_back({Kind::Param, QString()});
            ++i;
        } else if (c == QLatin1Char('&') && i + 2 < n && (s.at(i + 1) == QLatin1Char('H') || s.at(i + 1) == QLatin1Char('h'))
                   && isxdigit(s.at(i + 2).toLatin1())) {
            // This branch must come before the operators, which would otherwise take the "&" as a
            // concatenation. &H1F becomes 31.
            int j = i + 2;
            while (j < n && s.at(j).toLatin1() && isxdigit(s.at(j).toLatin1()))
                ++j;
            bool ok = false;
            // The conversion fails for values beyond a signed 64-bit number.
            const qlonglong value = s.mid(i + 2, j - i - 2).toLongLong(&ok, 16);
            if (!ok)
                fail(QStringLiteral("The SQL text has a hexadecimal number that is too large."));
            tokens.push_back({Kind::Number, QString::number(value)});
            i = j;
        } else if (c.isDigit()
                   || (c == QLatin1Char('.') && i + 1 < n && s.at(i + 1).isDigit()
                       && !(lastSignificant() && (lastSignificant()->kind == Kind::Word
                                                  || lastSignificant()->kind == Kind::Name
                                                  || lastSignificant()->kind == Kind::RParen)))) {
            // A dot after a word, a name or a closing parenthesis does not reach this point; there
            // it is the separator between table and column.
            int j = i;
            while (j < n && s.at(j).isDigit())
                ++j;
            if (j < n && s.at(j) == QLatin1Char('.')) {
                ++j;
                while (j < n && s.at(j).isDigit())
                    ++j;
            }
            if (j < n && (s.at(j) == QLatin1Char('e') || s.at(j) == QLatin1Char('E'))) {
                // k looks ahead, and j follows once a digit is found after the "e" and its
                // optional sign. "2e+5" is one number, while "2e" gives the number 2 and the word
                // e.
                int k = j + 1;
                if (k < n && (s.at(k) == QLatin1Char('+') || s.at(k) == QLatin1Char('-')))
                    ++k;
                if (k < n && s.at(k).isDigit()) {
                    while (k < n && s.at(k).isDigit())
                        ++k;
                    j = k;
                }
            }
            tokens.push_back({Kind::Number, s.mid(i, j - i)});
            i = j;
        } else if (isWordStart(c)) {
            int j = i;
            while (j < n && isWordChar(s.at(j)))
                ++j;
            tokens.push_back({Kind::Word, s.mid(i, j - i)});
            i = j;
        } else if (c == QLatin1Char(';')) {
            tokens.push_back({Kind::Semicolon, QStringLiteral(";")});
            ++i;
        } else if (c == QLatin1Char('(')) {
            tokens.push_back({Kind::LParen, QStringLiteral("(")});
            ++i;
        } else if (c == QLatin1Char(')')) {
            tokens.push_back({Kind::RParen, QStringLiteral(")")});
            ++i;
        } else if (c == QLatin1Char(',')) {
            tokens.push_back({Kind::Comma, QStringLiteral(",")});
            ++i;
        } else {
            QString op(c);
            // Two-character operators must stay one token, as isBoundary compares whole texts.
            // "!=" is folded into "<>", so later code has one spelling to know.
            if (i + 1 < n) {
                const QString two = s.mid(i, 2);
                if (two == QLatin1String("<>") || two == QLatin1String("<=") || two == QLatin1String(">=")
                    || two == QLatin1String("!="))
                    op = two;
            }
            if (op == QLatin1String("!="))
                op = QStringLiteral("<>");
            tokens.push_back({Kind::Op, op});
            i += op.size() == 2 || s.mid(i, 2) == QLatin1String("!=") ? 2 : 1;
        }
    }
    return tokens;
}

/// Jet functions and the names they run under in SQLite.
const QHash<QString, QString> &functionNames()
{
    // Keys are lower case because translateJetSql looks up the lowered word. The jet_ names must
    // match those registerJetFunctions sets up; the others are SQLite's own functions.
    // conditionTables recognises the jet_ prefix as well, so a new function without it may need an
    // entry there.
    static const QHash<QString, QString> names = {
        {QStringLiteral("nz"), QStringLiteral("jet_nz")},       {QStringLiteral("iif"), QStringLiteral("iif")},
        {QStringLiteral("left"), QStringLiteral("jet_left")},   {QStringLiteral("right"), QStringLiteral("jet_right")},
        {QStringLiteral("mid"), QStringLiteral("substr")},      {QStringLiteral("len"), QStringLiteral("length")},
        {QStringLiteral("ucase"), QStringLiteral("upper")},     {QStringLiteral("lcase"), QStringLiteral("lower")},
        {QStringLiteral("cstr"), QStringLiteral("jet_cstr")},   {QStringLiteral("cint"), QStringLiteral("jet_cint")},
        {QStringLiteral("clng"), QStringLiteral("jet_cint")},   {QStringLiteral("cdbl"), QStringLiteral("jet_cdbl")},
        {QStringLiteral("csng"), QStringLiteral("jet_cdbl")},   {QStringLiteral("int"), QStringLiteral("jet_int")},
        {QStringLiteral("fix"), QStringLiteral("jet_fix")},     {QStringLiteral("val"), QStringLiteral("jet_val")},
        {QStringLiteral("instr"), QStringLiteral("jet_instr")}, {QStringLiteral("isnull"), QStringLiteral("jet_isnull")},
        {QStringLiteral("str"), QStringLiteral("jet_str")},     {QStringLiteral("cbool"), QStringLiteral("jet_cbool")},
    };
    return names;
}

// Words that end an operand of "&" in emitPlain; the caller passes upper case. LEFT and RIGHT can
// be listed because the functions of that name have become jet_left and jet_right before this is
// asked. Arithmetic operators do not count as boundaries, so a + 1 & b joins the sum with b.
bool isBoundaryWord(const QString &upper)
{
    static const QStringList words = {
        QStringLiteral("AND"),    QStringLiteral("OR"),     QStringLiteral("NOT"),     QStringLiteral("XOR"),
        QStringLiteral("LIKE"),   QStringLiteral("IS"),     QStringLiteral("IN"),      QStringLiteral("BETWEEN"),
        QStringLiteral("SELECT"), QStringLiteral("FROM"),   QStringLiteral("WHERE"),   QStringLiteral("AS"),
        QStringLiteral("ON"),     QStringLiteral("JOIN"),   QStringLiteral("ORDER"),   QStringLiteral("BY"),
        QStringLiteral("GROUP"),  QStringLiteral("HAVING"), QStringLiteral("UNION"),   QStringLiteral("CASE"),
        QStringLiteral("WHEN"),   QStringLiteral("THEN"),   QStringLiteral("ELSE"),    QStringLiteral("END"),
        QStringLiteral("DISTINCT"), QStringLiteral("ALL"),  QStringLiteral("ESCAPE"),  QStringLiteral("INNER"),
        QStringLiteral("LEFT"),   QStringLiteral("RIGHT"),  QStringLiteral("OUTER"),   QStringLiteral("LIMIT"),
        QStringLiteral("ASC"),    QStringLiteral("DESC"),   QStringLiteral("TOP"),
    };
    return words.contains(upper);
}

// Either a single token or a parenthesised group. In a group, token is the opening parenthesis and
// children the content. closed stays false when the text ended before the ")", so that none is
// added on output.
struct Node {
    Token token;
    bool group = false;
    bool closed = false;
    std::vector<Node> children;
};

/// Nests the tokens by parentheses.
std::vector<Node> buildTree(const std::vector<Token> &tokens, size_t &pos, bool inner)
{
    // pos is shared by the whole recursion. An inner call returns with pos on its ")" and leaves
    // it to the caller, which uses it to mark the group as closed.
    std::vector<Node> nodes;
    while (pos < tokens.size()) {
        const Token &t = tokens[pos];
        if (t.kind == Kind::LParen) {
            ++pos;
            Node group{t, true, false, {}};
            group.children = buildTree(tokens, pos, true);
            if (pos < tokens.size() && tokens[pos].kind == Kind::RParen) {
                group.closed = true;
                ++pos;
            }
            nodes.push_back(std::move(group));
        } else if (t.kind == Kind::RParen) {
            if (inner)
                return nodes;
            // A ")" without a partner at the outer level is kept as a node, so it still reaches
            // SQLite.
            nodes.push_back({t, false, false, {}});
            ++pos;
        } else {
            nodes.push_back({t, false, false, {}});
            ++pos;
        }
    }
    return nodes;
}

void append(QString &out, const QString &piece)
{
    if (piece.isEmpty())
        return;
    // Keep "-" "-" and "/" "*" apart: to SQLite they would start a comment.
    if (!out.isEmpty()) {
        // A double minus arrives as two tokens: 5--3 is written as 5- -3.
        const QChar last = out.back();
        const QChar first = piece.front();
        if ((last == QLatin1Char('-') && first == QLatin1Char('-')) || (last == QLatin1Char('/') && first == QLatin1Char('*')))
            out += QLatin1Char(' ');
    }
    out += piece;
}

// Takes its nodes by value because takeTop erases from them. It is declared ahead because the
// writers call one another: emitLevel uses emitPlain, that uses emitNodes, and emitNodes comes
// back here for the content of a group.
QString emitLevel(std::vector<Node> nodes);
QString emitPlain(const std::vector<Node> &nodes);

QString emitNodes(const std::vector<const Node *> &nodes)
{
    QString out;
    for (const Node *node : nodes) {
        if (node->group) {
            append(out, QStringLiteral("("));
            // The content is written as a level of its own, so a subquery gets its own TOP and
            // join handling.
            out += emitLevel(node->children);
            if (node->closed)
                out += QLatin1Char(')');
        } else {
            append(out, node->token.text);
        }
    }
    return out;
}

// Comparisons and keywords bind more loosely than "&", so they end its operands: a & b = c
// compares the joined text with c. A group belongs to the operand it stands in.
bool isBoundary(const Node &node)
{
    if (node.group)
        return false;
    const Token &t = node.token;
    switch (t.kind) {
    case Kind::Comma:
    case Kind::Semicolon:
    case Kind::RParen:
        return true;
    case Kind::Op:
        return t.text == QLatin1String("=") || t.text == QLatin1String("<>") || t.text == QLatin1String("<")
            || t.text == QLatin1String(">") || t.text == QLatin1String("<=") || t.text == QLatin1String(">=");
    case Kind::Word:
        return isBoundaryWord(t.text.toUpper());
    default:
        return false;
    }
}

/// Handles SELECT TOP n at the start of one nesting level: drops it and returns n.
QString takeTop(std::vector<Node> &nodes)
{
    // Walks over SELECT and an optional DISTINCT or ALL to TOP. A level that does not start this
    // way is returned from unchanged, with an empty text meaning that no limit applies.
    size_t i = 0;
    const auto skipSpace = [&]() {
        while (i < nodes.size() && !nodes[i].group && nodes[i].token.kind == Kind::Space)
            ++i;
    };
    skipSpace();
    if (i >= nodes.size() || nodes[i].group || nodes[i].token.kind != Kind::Word
        || nodes[i].token.text.toUpper() != QLatin1String("SELECT"))
        return {};
    ++i;
    skipSpace();
    if (i < nodes.size() && !nodes[i].group && nodes[i].token.kind == Kind::Word
        && (nodes[i].token.text.toUpper() == QLatin1String("DISTINCT") || nodes[i].token.text.toUpper() == QLatin1String("ALL"))) {
        ++i;
        skipSpace();
    }
    if (i >= nodes.size() || nodes[i].group || nodes[i].token.kind != Kind::Word
        || nodes[i].token.text.toUpper() != QLatin1String("TOP"))
        return {};
    const size_t topAt = i;
    ++i;
    skipSpace();
    // A parameter passes as well, because translateJetSql has already turned it into a Number
    // token such as ?1.
    if (i >= nodes.size() || nodes[i].group || nodes[i].token.kind != Kind::Number)
        fail(QStringLiteral("TOP in the SQL text must be followed by a number."));
    const QString count = nodes[i].token.text;
    const size_t numberAt = i;
    ++i;
    skipSpace();
    if (i < nodes.size() && !nodes[i].group && nodes[i].token.kind == Kind::Word
        && nodes[i].token.text.toUpper() == QLatin1String("PERCENT"))
        fail(QStringLiteral("TOP ... PERCENT is not supported."));
    // emitLevel puts the LIMIT at the end of the level, where it would cut the whole union and not
    // the one SELECT that has the TOP.
    for (const Node &node : nodes) {
        if (!node.group && node.token.kind == Kind::Word && node.token.text.toUpper() == QLatin1String("UNION"))
            fail(QStringLiteral("TOP in a UNION query is not supported."));
    }
    // The white space after the number goes too, as the space before TOP remains: SELECT TOP 5 a
    // becomes SELECT a.
    nodes.erase(nodes.begin() + static_cast<long>(topAt), nodes.begin() + static_cast<long>(numberAt) + 1);
    if (topAt < nodes.size() && !nodes[topAt].group && nodes[topAt].token.kind == Kind::Space)
        nodes.erase(nodes.begin() + static_cast<long>(topAt));
    return count;
}

QString emitPlain(const std::vector<Node> &nodes)
{

    // Split the level into segments between boundary tokens; a segment holding "&" is a
    // concatenation whose operands count Null as an empty text.
    QString out;
    // Holds pointers into nodes, which therefore must not change while the level is written.
    std::vector<const Node *> segment;
    const auto flush = [&]() {
        bool concat = false;
        for (const Node *node : segment) {
            if (!node->group && node->token.kind == Kind::Op && node->token.text == QLatin1String("&"))
                concat = true;
        }
        if (!concat) {
            append(out, emitNodes(segment));
        } else {
            // Keep the segment's outer white space, wrap each operand.
            size_t first = 0;
            size_t last = segment.size();
            // Outer white space stays outside the new parentheses. The trailing part separates the
            // expression from a following word such as FROM.
            while (first < last && !segment[first]->group && segment[first]->token.kind == Kind::Space)
                append(out, segment[first++]->token.text);
            QString trailing;
            while (last > first && !segment[last - 1]->group && segment[last - 1]->token.kind == Kind::Space)
                trailing.prepend(segment[--last]->token.text);
            QStringList operands;
            std::vector<const Node *> operand;
            for (size_t k = first; k < last; ++k) {
                const Node *node = segment[k];
                if (!node->group && node->token.kind == Kind::Op && node->token.text == QLatin1String("&")) {
                    operands << emitNodes(operand).trimmed();
                    operand.clear();
                } else {
                    operand.push_back(node);
                }
            }
            operands << emitNodes(operand).trimmed();
            QStringList wrapped;
            for (const QString &o : operands) {
                // Two "&" in a row, or one at either end of a segment, leave an empty operand.
                if (o.isEmpty())
                    fail(QStringLiteral("The SQL text has an & without a value on one side."));
                // In SQLite "||" with a null gives null, hence the ifnull around each operand. a &
                // b becomes (ifnull(a,'') || ifnull(b,'')), and the outer parentheses hold it
                // together against neighbouring operators.
                wrapped << QStringLiteral("ifnull(%1,'')").arg(o);
            }
            append(out, QLatin1Char('(') + wrapped.join(QStringLiteral(" || ")) + QLatin1Char(')'));
            out += trailing;
        }
        segment.clear();
    };
    for (const Node &node : nodes) {
        if (isBoundary(node)) {
            flush();
            append(out, node.token.text);
        } else {
            segment.push_back(&node);
        }
    }
    // The last segment has no boundary after it to write it out.
    flush();
    return out;
}


// ---- Joins ----------------------------------------------------------------------------
//
// Access writes joins fully parenthesised and uses RIGHT JOIN freely; SQLite runs a
// parenthesised join as a materialised subquery and a RIGHT JOIN by scanning, which on a
// large database turns a feature's finds into minutes. The FROM clause is therefore parsed
// into a join tree, each "A RIGHT JOIN B ON c" becomes "B LEFT JOIN A ON c", and a join
// nested on the right is unnested where that keeps the result:
//   X op1 (Y op2 Z ON c2) ON c1  ==  (X op1 Y ON c1) op2 Z ON c2
// when op2 is LEFT (with c2 an equality-style condition, which is never true for a
// null-extended Y) or both are INNER, and c1 names no table of Z. Anything the parser does
// not follow is left as written.

bool isWord(const Node &node, const char *word)
{
    // A bracketed name is of kind Name, so a table called [Left] is not mistaken for the keyword.
    return !node.group && node.token.kind == Kind::Word && node.token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isSpace(const Node &node)
{
    return !node.group && node.token.kind == Kind::Space;
}

// Undoes sqliteQuotedName, so that [Orders] and Orders are the same table when names are compared.
QString unquotedName(const Token &token)
{
    if (token.kind == Kind::Name && token.text.size() >= 2) {
        QString inner = token.text.mid(1, token.text.size() - 2);
        inner.replace(QLatin1String("\"\""), QLatin1String("\""));
        return inner;
    }
    return token.text;
}

// A leaf is one table or subquery; otherwise left, right and condition are set. There is no mark
// for a RIGHT JOIN, since parseSource swaps its sides while reading. unnest changes copies of
// nodes, so subtrees can be shared between the old and the new tree.
struct JoinTree {
    bool leaf = true;
    QString text;          ///< leaf: the table reference as SQLite text
    QStringList names;     ///< leaf: the name columns are qualified with
    bool opaque = false;   ///< leaf whose names are unknown
    std::shared_ptr<JoinTree> left;
    std::shared_ptr<JoinTree> right;
    bool leftJoin = false; ///< LEFT JOIN, else INNER JOIN
    std::vector<Node> condition;
};
using JoinPtr = std::shared_ptr<JoinTree>;

// Words that cannot be a bare table name or an alias without AS. Without this test "a LEFT JOIN b"
// would read LEFT as the alias of a.
bool isClauseKeyword(const Node &node)
{
    static const char *words[] = {"WHERE", "GROUP", "HAVING", "ORDER", "UNION", "LIMIT", "ON", "INNER", "LEFT",
                                  "RIGHT", "JOIN", "OUTER", "FULL", "CROSS", "NATURAL", "AS"};
    for (const char *w : words) {
        if (isWord(node, w))
            return true;
    }
    return false;
}

// Recursive descent over one FROM clause: a source is a primary followed by any number of joins,
// and a primary is a table, a subquery or a source in parentheses. A null result at any depth is
// passed up, which makes rewriteFrom keep the clause as written. The node list is held by
// reference and must outlive the parser.
class JoinParser {
public:
    explicit JoinParser(const std::vector<Node> &nodes) : m_nodes(nodes) {}

    /// The whole node list as one join source; null when it is something else.
    JoinPtr parseAll()
    {
        JoinPtr tree = parseSource();
        skip();
        // Leftover nodes mean something the parser does not follow. In "a, b" it stops at the
        // comma, and the clause stays as it is.
        return (tree && m_pos == m_nodes.size()) ? tree : nullptr;
    }

private:
    void skip()
    {
        while (m_pos < m_nodes.size() && isSpace(m_nodes[m_pos]))
            ++m_pos;
    }

    /// Reads a join keyword; returns 0 none, 1 inner, 2 left, 3 right.
    int joinKeyword()
    {
        skip();
        const size_t start = m_pos;
        // A bare JOIN counts as an inner one.
        int kind = 1;
        if (m_pos < m_nodes.size() && isWord(m_nodes[m_pos], "INNER")) {
            ++m_pos;
        } else if (m_pos < m_nodes.size() && (isWord(m_nodes[m_pos], "LEFT") || isWord(m_nodes[m_pos], "RIGHT"))) {
            kind = isWord(m_nodes[m_pos], "LEFT") ? 2 : 3;
            ++m_pos;
            skip();
            if (m_pos < m_nodes.size() && isWord(m_nodes[m_pos], "OUTER"))
                ++m_pos;
        }
        skip();
        if (m_pos < m_nodes.size() && isWord(m_nodes[m_pos], "JOIN")) {
            ++m_pos;
            return kind;
        }
        // Goes back to the start, so words that turn out not to form a join keyword are left
        // unread.
        m_pos = start;
        return 0;
    }

    JoinPtr parsePrimary()
    {
        skip();
        if (m_pos >= m_nodes.size())
            return nullptr;
        const Node &node = m_nodes[m_pos];
        auto leaf = std::make_shared<JoinTree>();
        if (node.group) {
            if (!node.closed)
                return nullptr;
            ++m_pos;
            size_t first = 0;
            while (first < node.children.size() && isSpace(node.children[first]))
                ++first;
            // A subquery is written out whole. It stays opaque until an alias gives it a name,
            // because nobody can tell before that which qualifiers refer to it.
            if (first < node.children.size() && isWord(node.children[first], "SELECT")) {
                leaf->text = QLatin1Char('(') + emitLevel(node.children) + QLatin1Char(')');
                leaf->opaque = true;
            } else {
                JoinParser inner(node.children);
                JoinPtr tree = inner.parseAll();
                if (!tree)
                    return nullptr;
                // A join in parentheses is returned without looking for an alias. A single table
                // in parentheses goes on below, so "(a) AS b" is understood.
                if (!tree->leaf)
                    return tree;
                leaf = tree;
            }
        } else if (node.token.kind == Kind::Name || (node.token.kind == Kind::Word && !isClauseKeyword(node))) {
            ++m_pos;
            leaf->text = node.token.text;
            leaf->names << unquotedName(node.token);
        } else {
            return nullptr;
        }
        // An alias, with or without AS.
        skip();
        if (m_pos < m_nodes.size() && isWord(m_nodes[m_pos], "AS")) {
            ++m_pos;
            skip();
        }
        if (m_pos < m_nodes.size() && !m_nodes[m_pos].group
            && (m_nodes[m_pos].token.kind == Kind::Name
                || (m_nodes[m_pos].token.kind == Kind::Word && !isClauseKeyword(m_nodes[m_pos])))) {
            leaf->text += QStringLiteral(" AS ") + m_nodes[m_pos].token.text;
            // The alias replaces the table's own name, as columns can then be qualified with the
            // alias alone. For a subquery this also settles the name, so it is no longer opaque.
            leaf->names = QStringList{unquotedName(m_nodes[m_pos].token)};
            leaf->opaque = false;
            ++m_pos;
        }
        return leaf;
    }

    JoinPtr parseSource()
    {
        JoinPtr tree = parsePrimary();
        if (!tree)
            return nullptr;
        while (true) {
            const int kind = joinKeyword();
            if (kind == 0)
                return tree;
            JoinPtr right = parsePrimary();
            skip();
            // A join without ON is not followed.
            if (!right || m_pos >= m_nodes.size() || !isWord(m_nodes[m_pos], "ON"))
                return nullptr;
            ++m_pos;
            std::vector<Node> condition;
            // The condition runs to the next join word or the end of the list. FULL, CROSS and
            // NATURAL end it too; joinKeyword does not accept them, so parseAll then finds nodes
            // left over and gives up.
            while (m_pos < m_nodes.size()) {
                const Node &n = m_nodes[m_pos];
                if (isWord(n, "INNER") || isWord(n, "LEFT") || isWord(n, "RIGHT") || isWord(n, "JOIN") || isWord(n, "FULL")
                    || isWord(n, "CROSS") || isWord(n, "NATURAL"))
                    break;
                // A comma here starts another table beside the join, which the tree cannot
                // express.
                if (!n.group && (n.token.kind == Kind::Comma || n.token.kind == Kind::RParen))
                    return nullptr;
                condition.push_back(n);
                ++m_pos;
            }
            auto join = std::make_shared<JoinTree>();
            join->leaf = false;
            // Both outer kinds become a LEFT JOIN; for kind 3 the tree read so far moves to the
            // right-hand side below.
            join->leftJoin = kind != 1;
            join->condition = std::move(condition);
            if (kind == 3) {
                join->left = right;
                join->right = tree;
            } else {
                join->left = tree;
                join->right = right;
            }
            tree = join;
        }
    }

    const std::vector<Node> &m_nodes;
    size_t m_pos = 0;
};

/// The table names a condition qualifies columns with; false when it also names a column
/// without a table, or uses something that may be true for a missing row.
bool conditionTables(const std::vector<Node> &nodes, QStringList &tables, bool &nullSafe)
{
    // Adds to tables and clears nullSafe but does not reset either, so the caller starts with an
    // empty list and true. The recursion into groups relies on this.
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node &n = nodes[i];
        if (n.group) {
            if (!conditionTables(n.children, tables, nullSafe))
                return false;
            continue;
        }
        const Kind kind = n.token.kind;
        if (kind == Kind::Word) {
            const QString upper = n.token.text.toUpper();
            // These can make a condition true although an operand is null, unlike a plain
            // comparison. The test goes by the translated names, hence JET_ and IFNULL.
            if (upper == QLatin1String("OR") || upper == QLatin1String("IS") || upper == QLatin1String("NULL")
                || upper == QLatin1String("NOT") || upper.startsWith(QLatin1String("JET_")) || upper == QLatin1String("IFNULL")
                || upper == QLatin1String("IIF") || upper == QLatin1String("COALESCE"))
                nullSafe = false;
        }
        if (kind != Kind::Word && kind != Kind::Name)
            continue;
        size_t next = i + 1;
        while (next < nodes.size() && isSpace(nodes[next]))
            ++next;
        // In a.id = b.id the words a and b are followed by a dot and are collected, while both id
        // are preceded by one and skipped. A word before a group is a function or an IN.
        const bool qualifier = next < nodes.size() && !nodes[next].group && nodes[next].token.kind == Kind::Op
            && nodes[next].token.text == QLatin1String(".");
        const bool qualified = i > 0 && !nodes[i - 1].group && nodes[i - 1].token.kind == Kind::Op
            && nodes[i - 1].token.text == QLatin1String(".");
        const bool call = next < nodes.size() && nodes[next].group;
        if (qualifier) {
            tables << unquotedName(n.token);
        } else if (!qualified && !call) {
            // A column without a table could belong to any side of the join, so the condition
            // cannot be moved with confidence.
            if (kind == Kind::Name)
                return false;
            const QString upper = n.token.text.toUpper();
            if (upper != QLatin1String("AND") && upper != QLatin1String("OR") && upper != QLatin1String("NOT")
                && upper != QLatin1String("IS") && upper != QLatin1String("NULL") && upper != QLatin1String("IN")
                && upper != QLatin1String("LIKE") && upper != QLatin1String("BETWEEN"))
                return false;
        }
    }
    return true;
}

// On false the list is incomplete and must not be used to rule a table out.
bool collectNames(const JoinTree &tree, QStringList &names)
{
    if (tree.leaf) {
        names << tree.names;
        return !tree.opaque;
    }
    return collectNames(*tree.left, names) && collectNames(*tree.right, names);
}

bool canUnnest(const JoinTree &outer, const JoinTree &right)
{
    // The refused case is X LEFT JOIN (Y INNER JOIN Z). Unnested, the inner join would come last
    // and drop the rows of X that have no partner.
    if (!(right.leftJoin || (!outer.leftJoin && !right.leftJoin)))
        return false;
    QStringList referenced;
    bool nullSafe = true;
    if (!conditionTables(outer.condition, referenced, nullSafe))
        return false;
    // After unnesting, c2 is also tested for rows of X without a Y. If it could be true for the
    // nulls standing in for Y, rows of Z would appear that the nested form does not give.
    if (outer.leftJoin && right.leftJoin) {
        QStringList ignored;
        bool innerNullSafe = true;
        if (!conditionTables(right.condition, ignored, innerNullSafe) || !innerNullSafe)
            return false;
    }
    QStringList zNames;
    if (!collectNames(*right.right, zNames))
        return false;
    // c1 will be evaluated before Z has been joined, so it must not refer to a table of Z.
    for (const QString &table : referenced) {
        if (zNames.contains(table, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

JoinPtr unnest(const JoinPtr &tree)
{
    if (tree->leaf)
        return tree;
    // Works on a copy and unnests both sides first, so the right side is as flat as it can be
    // before it is taken apart.
    auto join = std::make_shared<JoinTree>(*tree);
    join->left = unnest(tree->left);
    join->right = unnest(tree->right);
    if (!join->right->leaf && canUnnest(*join, *join->right)) {
        // Rotates the tree: a INNER JOIN (b LEFT JOIN c ON c2) ON c1 becomes a INNER JOIN b ON c1
        // LEFT JOIN c ON c2. The right join's copy moves to the top and keeps its kind and
        // condition. The result is unnested again because b may itself be a join that now stands
        // on the right.
        const JoinPtr right = join->right;
        auto inner = std::make_shared<JoinTree>(*join);
        inner->right = right->left;
        auto outer = std::make_shared<JoinTree>(*right);
        outer->left = inner;
        return unnest(outer);
    }
    return join;
}

QString emitJoin(const JoinTree &tree)
{
    if (tree.leaf)
        return tree.text;
    // Joins group from the left, so the left side needs no parentheses. A right side that could
    // not be unnested keeps them. Conditions go through emitLevel, so subqueries and "&" in them
    // are translated too.
    QString out = emitJoin(*tree.left);
    out += tree.leftJoin ? QStringLiteral(" LEFT JOIN ") : QStringLiteral(" INNER JOIN ");
    out += tree.right->leaf ? tree.right->text : QLatin1Char('(') + emitJoin(*tree.right) + QLatin1Char(')');
    out += QStringLiteral(" ON ") + emitLevel(tree.condition).trimmed();
    return out;
}

/// The FROM clause of one level rewritten, or an empty text to keep it as written.
QString rewriteFrom(const std::vector<Node> &clause)
{
    // Counts joins at every depth, those in subqueries included, before any parsing is done. The
    // lambda calls itself, which is why it is held in a std::function.
    int joins = 0;
    std::function<void(const std::vector<Node> &)> count = [&](const std::vector<Node> &nodes) {
        for (const Node &n : nodes) {
            if (n.group)
                count(n.children);
            else if (isWord(n, "JOIN"))
                ++joins;
        }
    };
    count(clause);
    // The tree is rewritten recursively; a FROM clause of more joins than Access allows is
    // left as written.
    if (joins == 0 || joins > 64)
        return {};
    JoinParser parser(clause);
    const JoinPtr tree = parser.parseAll();
    // A single table has nothing to rearrange.
    if (!tree || tree->leaf)
        return {};
    return emitJoin(*unnest(tree));
}

QString emitLevel(std::vector<Node> nodes)
{
    // TOP has to go first, since it removes nodes and the positions found below would shift.
    const QString top = takeTop(nodes);
    QString out;
    size_t from = nodes.size();
    for (size_t i = 0; i < nodes.size(); ++i) {
        // The first FROM of the level is the one rewritten. The search for its end stops at UNION,
        // so the SELECT after it is written by emitPlain with its joins as they stand.
        if (isWord(nodes[i], "FROM")) {
            from = i;
            break;
        }
    }
    if (from < nodes.size()) {
        size_t end = from + 1;
        while (end < nodes.size()) {
            const Node &n = nodes[end];
            if (isWord(n, "WHERE") || isWord(n, "GROUP") || isWord(n, "HAVING") || isWord(n, "ORDER")
                || isWord(n, "UNION") || isWord(n, "LIMIT")
                || (!n.group && (n.token.kind == Kind::RParen || n.token.kind == Kind::Semicolon)))
                break;
            ++end;
        }
        const std::vector<Node> clause(nodes.begin() + static_cast<long>(from) + 1, nodes.begin() + static_cast<long>(end));
        const QString rewritten = rewriteFrom(clause);
        if (!rewritten.isEmpty()) {
            // The level is put together from the part up to and including FROM, the rewritten
            // joins, and the rest from the next clause on.
            out = emitPlain(std::vector<Node>(nodes.begin(), nodes.begin() + static_cast<long>(from) + 1));
            out += QLatin1Char(' ') + rewritten;
            const std::vector<Node> rest(nodes.begin() + static_cast<long>(end), nodes.end());
            // White space before WHERE belonged to the clause and was trimmed away with its last
            // condition; without this space the two would run together.
            if (!rest.empty() && !isSpace(rest.front()))
                out += QLatin1Char(' ');
            out += emitPlain(rest);
        } else {
            out = emitPlain(nodes);
        }
    } else {
        out = emitPlain(nodes);
    }
    // SQLite wants the LIMIT after ORDER BY, so it goes to the end: SELECT TOP 5 a FROM t ORDER BY
    // a becomes SELECT a FROM t ORDER BY a LIMIT 5. In a subquery it lands before the ")", which
    // emitNodes adds afterwards.
    if (!top.isEmpty())
        out += QStringLiteral(" LIMIT ") + top;
    return out;
}

} // namespace

// Quotes unconditionally, so spaces and SQLite keywords in a name do no harm. A double quote
// inside is doubled.
QString sqliteQuotedName(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString jetQuotedName(const QString &name)
{
    // Brackets are left out for a name that starts with a letter or underscore and holds just
    // letters, digits and underscores. "Order Date" gets them, as do "2nd" and an empty name.
    bool plain = !name.isEmpty() && isWordStart(name.front());
    for (const QChar c : name)
        plain = plain && isWordChar(c);
    return plain ? name : QLatin1Char('[') + name + QLatin1Char(']');
}

/// A name token's column or table name: bracketed names were turned into quoted ones.
QString plainName(const Token &t)
{
    if (t.kind == Kind::Name && t.text.size() >= 2 && t.text.startsWith(QLatin1Char('"')))
        return t.text.mid(1, t.text.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return t.text;
}

/// Finds an ORDER BY of plain column names closing the statement (at the outer level, with
/// no TOP before it) and fills in `order` and `sqlWithoutOrder`.
void splitClosingOrder(const std::vector<Token> &tokens, TranslatedSql &result)
{
    const auto significant = [&tokens](size_t from) {
        while (from < tokens.size() && tokens[from].kind == Kind::Space)
            ++from;
        return from;
    };
    const auto isWord = [&tokens](size_t i, const char *word) {
        return i < tokens.size() && tokens[i].kind == Kind::Word && tokens[i].text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    const auto isName = [&tokens](size_t i) {
        return i < tokens.size() && (tokens[i].kind == Kind::Name || tokens[i].kind == Kind::Word);
    };
    // Each early return below leaves result untouched, so its two fields are filled together or
    // not at all. Parentheses are counted so that a TOP or ORDER BY in a subquery is passed over.
    int depth = 0;
    size_t orderAt = tokens.size();
    size_t keysAt = tokens.size();
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Kind::LParen)
            ++depth;
        else if (tokens[i].kind == Kind::RParen)
            --depth;
        else if (depth == 0 && isWord(i, "TOP"))
            return; // the rows kept depend on the order
        else if (depth == 0 && isWord(i, "ORDER") && isWord(significant(i + 1), "BY")) {
            // A later ORDER BY at the outer level replaces an earlier one.
            orderAt = i;
            keysAt = significant(i + 1) + 1;
        }
    }
    if (orderAt == tokens.size())
        return;
    std::vector<OrderKey> keys;
    size_t i = significant(keysAt);
    for (;;) {
        // A number or a parenthesis in place of a name, as in ORDER BY 1, ends the attempt.
        if (!isName(i))
            return;
        OrderKey key;
        key.column = plainName(tokens[i]);
        i = significant(i + 1);
        if (i < tokens.size() && tokens[i].kind == Kind::Op && tokens[i].text == QLatin1String(".")) {
            i = significant(i + 1);
            if (!isName(i))
                return;
            // A dot follows, so the name read first was the table: t.[Order Date] DESC gives table
            // t, column Order Date, descending.
            key.table = key.column;
            key.column = plainName(tokens[i]);
            i = significant(i + 1);
        }
        if (isWord(i, "ASC") || isWord(i, "DESC")) {
            key.descending = isWord(i, "DESC");
            i = significant(i + 1);
        }
        keys.push_back(key);
        // Success requires the keys to reach the very end of the statement; this is the one way
        // out of the loop that does not return.
        if (i == tokens.size())
            break;
        if (tokens[i].kind != Kind::Comma)
            return; // an expression, a collation, a LIMIT: left to SQLite
        i = significant(i + 1);
    }
    const std::vector<Token> head(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(orderAt));
    size_t pos = 0;
    // Built from the mapped tokens, so names and ?n numbers agree with result.sql. The removed
    // keys are plain names and cannot contain a parameter, so the parameter list fits both texts.
    result.sqlWithoutOrder = emitLevel(buildTree(head, pos, false)).trimmed();
    result.order = std::move(keys);
}

TranslatedSql translateJetSql(const QString &jetSql)
{
    std::vector<Token> tokens = tokenize(jetSql);
    TranslatedSql result;

    // Statement end: a semicolon at the outer level must only be followed by white space.
    int depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Kind kind = tokens[i].kind;
        if (kind == Kind::LParen) {
            // Checked before buildTree and emitLevel, whose recursion goes as deep as the
            // parentheses. A depth of 200 passes and 201 is refused.
            if (++depth > kMaxNesting)
                fail(QStringLiteral("The SQL text is nested too deeply."));
        } else if (kind == Kind::RParen && depth > 0)
            --depth;
        else if (kind == Kind::Semicolon && depth == 0) {
            // Jet reads on after a semicolon ("...;" then "UNION SELECT ..."), but a new
            // statement after it is refused.
            for (size_t j = i + 1; j < tokens.size(); ++j) {
                if (tokens[j].kind == Kind::Space || tokens[j].kind == Kind::Semicolon)
                    continue;
                static const QStringList starts = {
                    QStringLiteral("SELECT"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                    QStringLiteral("DROP"),   QStringLiteral("CREATE"), QStringLiteral("ALTER"),  QStringLiteral("ATTACH"),
                    QStringLiteral("DETACH"), QStringLiteral("PRAGMA"), QStringLiteral("WITH"),   QStringLiteral("REPLACE"),
                    QStringLiteral("VACUUM"), QStringLiteral("BEGIN"),  QStringLiteral("COMMIT"), QStringLiteral("TRANSFORM"),
                    QStringLiteral("PARAMETERS"), QStringLiteral("EXPLAIN"), QStringLiteral("REINDEX"), QStringLiteral("ANALYZE"),
                };
                // A symbol, number or name after the semicolon is refused as well; a word such as
                // UNION or ORDER passes.
                if (tokens[j].kind != Kind::Word || starts.contains(tokens[j].text.toUpper()))
                    fail(QStringLiteral("The SQL text holds more than one statement."));
                // The first token that counts decides. A further semicolon is examined when the
                // outer loop reaches it.
                break;
            }
        }
    }

    std::vector<Token> mapped;
    mapped.reserve(tokens.size());
    const auto nextSignificant = [&tokens](size_t i) -> const Token * {
        for (size_t j = i + 1; j < tokens.size(); ++j) {
            if (tokens[j].kind != Kind::Space)
                return &tokens[j];
        }
        return nullptr;
    };
    // Points at the original token, not the mapped one, and skips white space and dropped tokens.
    const Token *previous = nullptr;
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token t = tokens[i];
        // After a dot a word is a column name, so t.True or t.Mod is not translated.
        const bool qualified = previous && previous->kind == Kind::Op && previous->text == QLatin1String(".");
        if (t.kind == Kind::Semicolon) {
            // Dropped so that "...; UNION SELECT" reads as one statement and a LIMIT can be added
            // at the end.
            continue;
        } else if (t.kind == Kind::Param) {
            int slot = -1;
            // A repeated name shares its slot, a "?" does not: ":a, ?, :A" becomes "?1, ?2, ?1"
            // with two entries in parameters. Values must be bound in the order of that list.
            if (!t.text.isEmpty()) {
                for (int k = 0; k < result.parameters.size(); ++k) {
                    if (result.parameters[k].compare(t.text, Qt::CaseInsensitive) == 0)
                        slot = k;
                }
            }
            if (slot < 0) {
                result.parameters << t.text;
                slot = static_cast<int>(result.parameters.size()) - 1;
            }
            t = {Kind::Number, QStringLiteral("?%1").arg(slot + 1)};
        } else if (t.kind == Kind::Word && !qualified) {
            const QString lower = t.text.toLower();
            const Token *next = nextSignificant(i);
            const bool call = next && next->kind == Kind::LParen;
            if (lower == QLatin1String("true") && !call) {
                // Jet's True is -1, while SQLite's is 1. The parentheses keep the minus away from
                // an operator before it, as in x-(-1).
                t = {Kind::Number, QStringLiteral("(-1)")};
            } else if (lower == QLatin1String("false") && !call) {
                t = {Kind::Number, QStringLiteral("0")};
            } else if (lower == QLatin1String("mod")) {
                t = {Kind::Op, QStringLiteral("%")};
            } else if (lower == QLatin1String("distinctrow")) {
                // SQLite has no such word, so it is left out before takeTop looks for TOP behind
                // SELECT.
                continue;
            } else if (call && functionNames().contains(lower)) {
                t.text = functionNames().value(lower);
            }
        }
        mapped.push_back(t);
        if (t.kind != Kind::Space)
            previous = &tokens[i];
    }

    size_t pos = 0;
    const std::vector<Node> tree = buildTree(mapped, pos, false);
    result.sql = emitLevel(tree).trimmed();
    // Gets the mapped tokens rather than the finished text, as it has to cut them at the ORDER BY
    // and write the first part anew.
    splitClosingOrder(mapped, result);
    return result;
}

} // namespace data
