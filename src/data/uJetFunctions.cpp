/*
 * Supplies the SQL functions that translated Jet queries call, as callbacks SQLite runs for a
 * row's values. A callback reads its arguments from argv, handles null first, computes with Qt or
 * the C++ maths functions and hands its answer back through the context. Text crosses between
 * SQLite and QString in textArg and resultText. jetLike stands apart from SQLite, so C++ code can
 * match by the same rules as the LIKE operator, which reaches it through likeFunction.
 * registerJetFunctions ties the callbacks to their SQL names and has to run on a connection before
 * a statement using those names is prepared there.
 */
#include "data/uJetFunctions.h"

#include <sqlite3.h>

#include <cmath>

namespace data {
namespace {

// Asks for the text before the byte count: the first call may convert the value to UTF-16, and the
// count then describes the converted text. Six bytes make three QChar units. The QString holds its
// own copy, so it outlives the SQLite value.
QString textArg(sqlite3_value *v)
{
    const auto *p = static_cast<const char16_t *>(sqlite3_value_text16(v));
    const int bytes = sqlite3_value_bytes16(v);
    return QString::fromUtf16(p, bytes / 2);
}

void resultText(sqlite3_context *ctx, const QString &text)
{
    // The length is given in bytes, two per UTF-16 unit. SQLITE_TRANSIENT makes SQLite copy the
    // text during the call, which is needed because callers pass temporary strings.
    sqlite3_result_text16(ctx, text.utf16(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    }
    return false;
}

// like(pattern, value [, escape]) as SQLite calls it for "value LIKE pattern".
void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // A null pattern or value makes the result null, so a WHERE clause drops the row. The
    // arguments arrive pattern first, which is why they are swapped for jetLike.
    if (anyNull(std::min(argc, 2), argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, jetLike(textArg(argv[1]), textArg(argv[0])) ? 1 : 0);
}

void nzFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Passing the value itself on keeps its type, so a number stays a number. Without a
    // replacement argument null becomes an empty text.
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

void leftFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (anyNull(2, argv))
        return sqlite3_result_null(ctx);
    // QString::left returns the whole string for a negative count, so the count is raised to 0 and
    // -1 gives an empty text.
    resultText(ctx, textArg(argv[0]).left(std::max(0, sqlite3_value_int(argv[1]))));
}

void rightFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (anyNull(2, argv))
        return sqlite3_result_null(ctx);
    // As in leftFunction, a negative count has to become 0 or the whole text would come back.
    resultText(ctx, textArg(argv[0]).right(std::max(0, sqlite3_value_int(argv[1]))));
}

void cstrFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Fifteen significant digits hide binary rounding and drop a trailing ".0": 0.1 + 0.2 gives
    // "0.3" and 2.0 gives "2", where SQLite's own conversion would give "2.0".
    if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT)
        return resultText(ctx, QString::number(sqlite3_value_double(argv[0]), 'g', 15));
    resultText(ctx, textArg(argv[0]));
}

/// Jet's CInt/CLng: to the nearest whole number, halves to the even one.
void cintFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
    // gives 4.
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::nearbyint(sqlite3_value_double(argv[0]))));
}

void cdblFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
}

void cboolFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // True is -1, the same number translateJetSql writes for the word True, so CBool(x) = True
    // compares equal.
    sqlite3_result_int(ctx, sqlite3_value_double(argv[0]) != 0 ? -1 : 0);
}

void intFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Rounds down, away from zero for negatives: -2.5 gives -3, where fixFunction gives -2.
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::floor(sqlite3_value_double(argv[0]))));
}

void fixFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::trunc(sqlite3_value_double(argv[0]))));
}

/// Jet's Val: the number at the start of a text, 0 when there is none.
void valFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const QString text = textArg(argv[0]).trimmed();
    int end = 0;
    // One sign, then digits and dots are taken as the number: "-12.5 kg" gives -12.5. A text
    // without a leading number leaves nothing to convert, so ok stays false and the result is 0.
    if (end < text.size() && (text[end] == QLatin1Char('-') || text[end] == QLatin1Char('+')))
        ++end;
    while (end < text.size() && (text[end].isDigit() || text[end] == QLatin1Char('.')))
        ++end;
    bool ok = false;
    const double value = text.left(end).toDouble(&ok);
    sqlite3_result_double(ctx, ok ? value : 0.0);
}

/// InStr([start,] text, sought): 1-based position without regard to case, 0 when absent.
void instrFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (anyNull(argc, argv))
        return sqlite3_result_null(ctx);
    int start = 1;
    int a = 0;
    if (argc == 3) {
        start = std::max(1, sqlite3_value_int(argv[0]));
        a = 1;
    }
    const QString text = textArg(argv[a]);
    const QString sought = textArg(argv[a + 1]);
    // The start is 1-based and indexOf 0-based; adding 1 also turns its -1 for "absent" into 0.
    // Seeking "B" in "abcabc" from 3 searches from index 2, finds index 4 and returns 5.
    sqlite3_result_int64(ctx, text.indexOf(sought, start - 1, Qt::CaseInsensitive) + 1);
}

void isnullFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_int(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? -1 : 0);
}

void strFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const double v = sqlite3_value_double(argv[0]);
    const QString text = QString::number(v, 'g', 15);
    // The space stands where a minus sign would be: 5 gives " 5" and -5 gives "-5".
    resultText(ctx, v >= 0 ? QLatin1Char(' ') + text : text);
}

bool matchSet(const QString &pattern, int &p, QChar c)
{
    // p is just after '['; leaves p after ']'.
    bool negate = false;
    if (p < pattern.size() && pattern[p] == QLatin1Char('!')) {
        negate = true;
        ++p;
    }
    bool found = false;
    const QChar folded = c.toCaseFolded();
    bool first = true;
    // The first flag lets a "]" directly after the opening count as a member instead of ending the
    // set.
    while (p < pattern.size() && (pattern[p] != QLatin1Char(']') || first)) {
        first = false;
        QChar low = pattern[p].toCaseFolded();
        QChar high = low;
        // A range needs a character after the dash other than "]"; in "[a-]" the dash is therefore
        // an ordinary member.
        if (p + 2 < pattern.size() && pattern[p + 1] == QLatin1Char('-') && pattern[p + 2] != QLatin1Char(']')) {
            high = pattern[p + 2].toCaseFolded();
            p += 3;
        } else {
            ++p;
        }
        // The loop runs on after a hit, because p must end up behind the "]" for the caller.
        if (folded >= low && folded <= high)
            found = true;
    }
    if (p < pattern.size())
        ++p; // the ']'
    return found != negate;
}

/// Whether one pattern element at p matches c; sets `next` to the element after it.
bool matchOne(const QString &pattern, int p, QChar c, int &next)
{
    const QChar pc = pattern[p];
    if (pc == QLatin1Char('?')) {
        next = p + 1;
        return true;
    }
    if (pc == QLatin1Char('#')) {
        next = p + 1;
        return c.isDigit();
    }
    // The search starts two places on, so a set has at least one member. Without a closing bracket
    // "[" falls through and is compared as an ordinary character.
    if (pc == QLatin1Char('[') && pattern.indexOf(QLatin1Char(']'), p + 2) > p) {
        int q = p + 1;
        const bool ok = matchSet(pattern, q, c);
        next = q;
        return ok;
    }
    next = p + 1;
    return pc.toCaseFolded() == c.toCaseFolded();
}

} // namespace

// For "abcbd" and "a*bd" the star is noted with starV 1. "b" fits, "c" does not fit "d", so the
// star takes over "b", then "c"; from index 3 "bd" fits and both texts end together.
bool jetLike(const QString &value, const QString &pattern)
{
    // Greedy matching with a return to the last star: linear in practice, never exponential.
    const int n = static_cast<int>(value.size());
    const int m = static_cast<int>(pattern.size());
    int v = 0;
    int p = 0;
    int starP = -1;
    int starV = 0;
    while (v < n) {
        // Stars are taken here before matchOne, which would compare them literally. The star
        // starts out covering nothing.
        if (p < m && pattern[p] == QLatin1Char('*')) {
            while (p < m && pattern[p] == QLatin1Char('*'))
                ++p;
            starP = p;
            starV = v;
            continue;
        }
        int next = p;
        if (p < m && matchOne(pattern, p, value[v], next)) {
            p = next;
            ++v;
            continue;
        }
        // Lets the last star cover one character more and tries again from there. starV grows with
        // each return, so the loop ends.
        if (starP >= 0) {
            p = starP;
            v = ++starV;
            continue;
        }
        return false;
    }
    while (p < m && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == m;
}

// Stops at the first refusal; the functions registered before it stay on the connection.
bool registerJetFunctions(sqlite3 *db)
{
    struct Entry {
        const char *name;
        int args;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
    };
    // SQLite picks a function by name and argument count, so optional arguments need an entry per
    // count. LIKE with ESCAPE calls the three-argument like.
    static const Entry entries[] = {
        {"like", 2, likeFunction},         {"like", 3, likeFunction},         {"jet_nz", 1, nzFunction},
        {"jet_nz", 2, nzFunction},         {"jet_left", 2, leftFunction},     {"jet_right", 2, rightFunction},
        {"jet_cstr", 1, cstrFunction},     {"jet_cint", 1, cintFunction},     {"jet_cdbl", 1, cdblFunction},
        {"jet_int", 1, intFunction},       {"jet_fix", 1, fixFunction},       {"jet_val", 1, valFunction},
        {"jet_instr", 2, instrFunction},   {"jet_instr", 3, instrFunction},   {"jet_isnull", 1, isnullFunction},
        {"jet_str", 1, strFunction},       {"jet_cbool", 1, cboolFunction},
    };
    for (const Entry &e : entries) {
        // SQLITE_DETERMINISTIC promises the same result for the same arguments, which lets SQLite
        // evaluate a constant call once; a function depending on time or state must not join this
        // table.
        if (sqlite3_create_function_v2(db, e.name, e.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, e.fn, nullptr,
                                       nullptr, nullptr)
            != SQLITE_OK)
            return false;
    }
    return true;
}

} // namespace data
