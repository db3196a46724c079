/*
 * Holds the result of an SQLite query in memory, column by column, and sorts, filters, searches
 * and walks it. Rows are first copied into tagged byte blocks, which two storers turn into typed
 * columns, each storer its own share; settleColumns() then fixes the types known only from values.
 * fromStatement() reads everything before it returns, while readInBlocks() leaves the reading to a
 * worker whose blocks drain() takes in on the recordset's thread. A stored row keeps its arrival
 * number: sorting reorders these numbers in m_order, and m_visible lists those that pass the
 * filter, mask or subset.
 */
#include "data/uRecordset.h"

#include "data/uDataError.h"
#include "data/uJetFunctions.h"
#include "data/uMemoPreview.h"
#include "data/uNumberText.h"
#include "data/uRecordsetFilter.h"

#include "common/ThreadPools.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>

#include <condition_variable>
#include <mutex>

#include <sqlite3.h>

#include <algorithm>
#include <deque>
#include <exception>
#include <cmath>
#include <cstring>
#include <memory>
#include <cmath>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>

namespace data {

namespace {

// Unknown stands for a column without a usable declared type that has held nothing but nulls so
// far. No value vector grows in that state, so convert() has to fill in the earlier rows once the
// first value settles the kind.
enum class Storage { Unknown, Int, Real, Text, Blob };

// The is_transparent members of this hash and of the comparison below let the text dictionary be
// searched with a string_view, so looking up a repeated text allocates no std::string.
struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view v) const noexcept { return std::hash<std::string_view>{}(v); }
};
struct ViewEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

// Booleans share the integer storage, and dates are held there as milliseconds since 1970 in UTC.
// Currency and Decimal are held as doubles.
Storage storageOf(FieldType type)
{
    switch (type) {
    case FieldType::Boolean:
    case FieldType::Byte:
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::DateTime:
        return Storage::Int;
    case FieldType::Single:
    case FieldType::Double:
    case FieldType::Currency:
    case FieldType::Decimal:
        return Storage::Real;
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Guid:
        return Storage::Text;
    case FieldType::Binary:
        return Storage::Blob;
    }
    return Storage::Text;
}

/// The field type a declared column type of the copy stands for; nullopt when unknown.
std::optional<std::pair<FieldType, int>> typeFromDeclared(const char *declared)
{
    // SQLite gives no declared type for a result column that is an expression, so such columns end
    // up inferred from their values.
    if (!declared)
        return std::nullopt;
    const QString d = QString::fromUtf8(declared).trimmed().toUpper();
    // Takes the first number in brackets: VARCHAR(50) gives 50, DECIMAL(18,4) gives 18, and a type
    // without brackets gives 0. Only the text and binary types below use it.
    static const QRegularExpression sized(QStringLiteral(R"(\((\d+)\s*(?:,\s*\d+)?\))"));
    const auto m = sized.match(d);
    const int size = m.hasMatch() ? m.captured(1).toInt() : 0;
    // The exact names must be tested before the affinity rules further down. TINYINT, for one,
    // contains INT and would otherwise become an Integer instead of a Byte.
    if (d == QLatin1String("BOOLEAN") || d == QLatin1String("BIT") || d == QLatin1String("YESNO"))
        return std::make_pair(FieldType::Boolean, 2);
    if (d == QLatin1String("TINYINT") || d == QLatin1String("BYTE"))
        return std::make_pair(FieldType::Byte, 1);
    if (d == QLatin1String("SMALLINT"))
        return std::make_pair(FieldType::SmallInt, 2);
    if (d == QLatin1String("CURRENCY") || d == QLatin1String("MONEY"))
        return std::make_pair(FieldType::Currency, 8);
    if (d.startsWith(QLatin1String("DECIMAL")) || d.startsWith(QLatin1String("NUMERIC")))
        return std::make_pair(FieldType::Decimal, 16);
    if (d == QLatin1String("DATETIME") || d == QLatin1String("DATE") || d == QLatin1String("TIMESTAMP"))
        return std::make_pair(FieldType::DateTime, 8);
    if (d == QLatin1String("GUID"))
        return std::make_pair(FieldType::Guid, 38);
    if (d == QLatin1String("LONGTEXT") || d == QLatin1String("MEMO") || d == QLatin1String("CLOB"))
        return std::make_pair(FieldType::Memo, 0);
    if (d == QLatin1String("LONGBINARY") || d.startsWith(QLatin1String("VARBINARY")) || d.contains(QLatin1String("BLOB")))
        return std::make_pair(FieldType::Binary, size);
    if (d == QLatin1String("FLOAT") || d == QLatin1String("SINGLE") || d == QLatin1String("REAL4"))
        return std::make_pair(FieldType::Single, 4);
    // SQLite's own affinity rules for anything else.
    if (d.contains(QLatin1String("INT")))
        return std::make_pair(FieldType::Integer, 4);
    // A character type without a length has no upper bound to go by, so it counts as a memo:
    // VARCHAR(50) is a Text of 50, plain VARCHAR or TEXT a Memo.
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) || d.contains(QLatin1String("CLOB")))
        return std::make_pair(size > 0 ? FieldType::Text : FieldType::Memo, size);
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB")))
        return std::make_pair(FieldType::Double, 8);
    // No type here makes describe() mark the column as inferred: its cells are then read in
    // whatever kind SQLite reports for each value.
    return std::nullopt;
}

/// "yyyy-MM-dd[ hh:mm:ss]" (also with a T) as milliseconds; nullopt when not such a text.
std::optional<qint64> parseCopyDate(std::string_view s)
{
    // Reads `count` decimal digits from position `at`. It fails when the text is too short or
    // holds another character, so signs and blanks are refused, which toInt() would let through.
    const auto digits = [&s](size_t at, size_t count, int &out) {
        if (at + count > s.size())
            return false;
        out = 0;
        for (size_t i = at; i < at + count; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
    if (s.size() < 10 || !digits(0, 4, y) || s[4] != '-' || !digits(5, 2, mo) || s[7] != '-' || !digits(8, 2, d))
        return std::nullopt;
    // A text of 10 to 18 characters counts as a date alone and gives midnight. From 19 characters
    // on the time must be digits, but the characters between its parts are not compared, which is
    // how both a blank and a T pass.
    if (s.size() >= 19 && !(digits(11, 2, h) && digits(14, 2, mi) && digits(17, 2, se)))
        return std::nullopt;
    const QDate date(y, mo, d);
    if (!date.isValid())
        return std::nullopt;
    // UTC is used here, in parseFilterDate() and when the value is shown, so the clock time comes
    // back as it was written, untouched by the machine's time zone. "1970-01-02" gives 86400000.
    return QDateTime(date, QTime(h, mi, se), Qt::UTC).toMSecsSinceEpoch();
}

/// Date texts of filters: ISO, or month/day/year as Jet writes date literals.
std::optional<qint64> parseFilterDate(const QString &text)
{
    const QString t = text.trimmed();
    const QByteArray utf8 = t.toUtf8();
    if (auto iso = parseCopyDate(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size()))))
        return iso;
    // The month comes first: 3/5/2024 14:30 is 5 March 2024, 14:30:00. Groups that did not take
    // part are empty and convert to 0, so a date alone means midnight.
    static const QRegularExpression us(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    const auto m = us.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

// Tries 15, 16 and 17 digits and stops at the first text that reads back as the same double; 17
// are enough for any double. 0.1 stays "0.1", while 0.1 + 0.2 needs all 17 and shows
// 0.30000000000000004. Infinities and NaN stop at once, since NaN never equals itself and would
// run the loop for nothing.
QString numberText(double v)
{
    QString text;
    for (int digits = 15; digits <= 17; ++digits) {
        text = QString::number(v, 'g', digits);
        if (text.toDouble() == v || !std::isfinite(v))
            break;
    }
    return text;
}

/// The values of a recordset, column by column. Texts are kept once per distinct value
/// (memos excepted), which keeps large results small and makes sorting and filtering
/// texts cheap.
class RecordsetStorage {
public:
    // Once the storage is known, every row has one entry in `nulls` and one in the vector of that
    // storage, a placeholder where the cell is null. A raw row number therefore indexes all of
    // them alike. Text columns use `ids` into `pool` when interned, and `starts` with `lengths`
    // when not.
    struct Column {
        Storage storage = Storage::Unknown;
        bool intern = true;
        std::vector<qint64> ints;
        std::vector<double> reals;
        std::vector<quint32> ids;
        std::vector<QByteArray> blobs;
        std::vector<QString> pool;
        /// Texts that are not shared (memos): their UTF-8 bytes one after the other in
        /// chunks that never move, made into a QString only when asked for.
        std::vector<std::unique_ptr<char[]>> chunks;
        size_t chunkUsed = 0;
        size_t chunkSize = 0;
        std::vector<const char *> starts;
        std::vector<quint32> lengths;
        std::vector<quint8> nulls;
        // Finds the pool entry of a text while rows are being stored. settleColumns() empties it
        // afterwards, as the finished column is read through `ids` alone.
        std::unordered_map<std::string, quint32, ViewHash, ViewEqual> index;
        // The longest pooled text in UTF-16 units. settleColumns() uses it as the size of an
        // inferred text column and to tell a text from a memo.
        int maxLength = 0;
        mutable std::vector<quint32> rank; ///< sort rank of each pool entry, made on demand

        // Returns the pool number of a text, adding it if it is new. The numbers follow the order
        // of first arrival and never change, so rows can hold them: "x", "y", "x" gives 0, 1, 0.
        quint32 addText(std::string_view utf8)
        {
            if (intern) {
                const auto found = index.find(utf8);
                if (found != index.end())
                    return found->second;
            }
            const auto id = static_cast<quint32>(pool.size());
            pool.push_back(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
            maxLength = std::max(maxLength, static_cast<int>(pool.back().size()));
            if (intern)
                index.emplace(std::string(utf8), id);
            return id;
        }

        /// Appends a row's text: shared through the pool, or (memos) into the arena.
        void pushText(std::string_view utf8)
        {
            if (intern) {
                ids.push_back(addText(utf8));
                return;
            }
            constexpr size_t kChunk = 4 << 20;
            // A text is never split over two chunks: when it does not fit, the rest of the current
            // chunk stays unused and a new one starts. One larger than 4 MiB gets a chunk of its
            // own size. When `chunks` itself grows, only the owning pointers move, so the
            // addresses in `starts` stay valid.
            if (chunks.empty() || chunkUsed + utf8.size() > chunkSize) {
                chunkSize = std::max(kChunk, utf8.size());
                chunks.push_back(std::unique_ptr<char[]>(new char[chunkSize])); // left uninitialised: filled below
                chunkUsed = 0;
            }
            char *at = chunks.back().get() + chunkUsed;
            // An empty text may come with a null data pointer, which memcpy must not be given. The
            // row still gets a start and a length of 0, so the indexes stay in step.
            if (!utf8.empty())
                std::memcpy(at, utf8.data(), utf8.size());
            chunkUsed += utf8.size();
            starts.push_back(at);
            lengths.push_back(static_cast<quint32>(utf8.size()));
        }

        quint32 addQString(const QString &text)
        {
            const QByteArray utf8 = text.toUtf8();
            return addText(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
        }

        // Takes a raw row number, not a visible one, and does not look at `nulls`. Booleans and
        // dates come out as their stored integers here, which is why Recordset::text() deals with
        // those types before calling it.
        QString textAt(int row) const
        {
            switch (storage) {
            case Storage::Text:
                if (!intern)
                    return QString::fromUtf8(starts[row], static_cast<qsizetype>(lengths[row]));
                return pool[ids[row]];
            case Storage::Int:
                return QString::number(ints[row]);
            case Storage::Real:
                return numberText(reals[row]);
            default:
                return {};
            }
        }

        /// Changes the storage to `to`, converting the rows held so far.
        void convert(Storage to, int rows)
        {
            if (storage == to)
                return;
            // A column still Unknown has had only nulls, so its earlier rows need nothing but
            // placeholders. With 3 nulls before a first integer, `ints` becomes 0, 0, 0 and the
            // caller then appends the value as the fourth.
            if (storage == Storage::Unknown) {
                storage = to;
                switch (to) {
                case Storage::Int:
                    ints.assign(rows, 0);
                    break;
                case Storage::Real:
                    reals.assign(rows, 0);
                    break;
                case Storage::Text:
                    ids.assign(rows, addText({}));
                    break;
                case Storage::Blob:
                    blobs.assign(rows, QByteArray());
                    break;
                default:
                    break;
                }
                return;
            }
            // Integers widen to doubles in place of becoming text, so a column of 1 and 2.5 stays
            // numeric and sorts by value.
            if (storage == Storage::Int && to == Storage::Real) {
                reals.assign(ints.begin(), ints.end());
                ints.clear();
                storage = Storage::Real;
                return;
            }
            // Anything else becomes text.
            std::vector<quint32> converted(rows);
            // Every earlier row is rewritten as text and interned. Null rows get the text of their
            // placeholder, which does no harm because readers look at `nulls` first.
            for (int r = 0; r < rows; ++r)
                converted[r] = addQString(storage == Storage::Blob ? QString::fromUtf8(blobs[r]) : textAt(r));
            ints.clear();
            reals.clear();
            blobs.clear();
            ids = std::move(converted);
            storage = Storage::Text;
        }

        // Numbers the pool entries in sorting order without regard to case, so that sorting rows
        // compares integers instead of texts. Entries differing only in case share a rank: a pool
        // of "b", "A", "a" gets the ranks 1, 0, 0. Rows holding "A" and "a" then tie, and the next
        // sort key or the earlier order decides.
        void ensureRank() const
        {
            // The pool only ever grows, so equal sizes mean that the ranks are up to date. A pool
            // that grew since the last sort is ranked anew as a whole.
            if (rank.size() == pool.size())
                return;
            std::vector<quint32> order(pool.size());
            std::iota(order.begin(), order.end(), 0u);
            std::sort(order.begin(), order.end(), [this](quint32 a, quint32 b) {
                const int c = pool[a].compare(pool[b], Qt::CaseInsensitive);
                // Texts equal but for case still need a fixed order among themselves, or the
                // sorted sequence would depend on the algorithm. It does not affect their rank.
                return c != 0 ? c < 0 : pool[a] < pool[b];
            });
            rank.assign(pool.size(), 0);
            quint32 r = 0;
            for (size_t k = 0; k < order.size(); ++k) {
                if (k > 0 && pool[order[k]].compare(pool[order[k - 1]], Qt::CaseInsensitive) != 0)
                    ++r;
                rank[order[k]] = r;
            }
        }
    };

    std::vector<Column> columns;
    int rows = 0;
};

/// A filter compiled against the recordset's fields.
struct CompiledFilterNode {
    // And and Or nodes use only `left` and `right`; a Compare node uses the members after them.
    // setFilter() fills them so that matches() need not look at field types or convert values for
    // each row.
    FilterNode::Kind kind = FilterNode::Compare;
    std::unique_ptr<CompiledFilterNode> left;
    std::unique_ptr<CompiledFilterNode> right;
    int field = -1;
    FilterOp op = FilterOp::Equal;
    // Set for a comparison with Null. matches() then answers from the null marks alone, and only
    // Equal and NotEqual can be true.
    bool valueNull = false;
    bool compareText = false;
    // Both sides are reduced to zero or not zero before they are compared, so a stored 1 and a
    // stored -1 both equal True.
    bool compareBool = false;
    double number = 0;
    QString text;
    mutable std::vector<qint8> cache; ///< per pool entry: -1 unknown, 0 no, 1 yes
};

namespace {

// Turns a three-way comparison, negative, zero or positive, into the answer of the operator.
// Texts, numbers and dates all come through here, so they treat the operators alike.
bool applyOrder(FilterOp op, int c)
{
    switch (op) {
    case FilterOp::Equal:
        return c == 0;
    case FilterOp::NotEqual:
        return c != 0;
    case FilterOp::Less:
        return c < 0;
    case FilterOp::Greater:
        return c > 0;
    case FilterOp::LessEqual:
        return c <= 0;
    case FilterOp::GreaterEqual:
        return c >= 0;
    case FilterOp::Like:
        return c == 0;
    }
    return false;
}

bool textMatches(const CompiledFilterNode &node, const QString &cell)
{
    if (node.op == FilterOp::Like)
        return jetLike(cell, node.text);
    return applyOrder(node.op, cell.compare(node.text, Qt::CaseInsensitive));
}

} // namespace

Recordset::Recordset() : m_storage(std::make_shared<RecordsetStorage>()) {}



/// How one column's cells are taken from the statement.
enum class CellRead : quint8 { Int, Real, Text, Blob, Native };

// The tag is the first byte of each cell in a block and decides how many bytes follow: none for a
// null, eight for a number, a four-byte length and the bytes themselves for a text or blob.
enum CellTag : char { TagNull, TagInt, TagReal, TagText, TagBlob };

/// Rows copied out of the statement, their cells one after the other: a tag, then the value
/// (eight bytes for a number, a length and the bytes for a text or blob). Copying a row is
/// quick; making columns of it is not, and is done on another thread while SQLite steps on.
struct RowBlock {
    // The cells follow one another without padding or an index, so a block can only be read from
    // its start and in column order. An integer takes 9 bytes and the text "abc" 8: tag, length
    // and three characters.
    std::vector<char> bytes;
    int rows = 0;
};

namespace {

void putBytes(std::vector<char> &out, const void *data, size_t size)
{
    const auto *c = static_cast<const char *>(data);
    out.insert(out.end(), c, c + size);
}

void putSized(std::vector<char> &out, CellTag tag, const void *data, int size)
{
    out.push_back(tag);
    // SQLite returns a null pointer for an empty blob, so a null pointer is written as length 0
    // and its bytes are not touched.
    const quint32 length = data ? static_cast<quint32>(size) : 0;
    putBytes(out, &length, sizeof length);
    if (length > 0)
        putBytes(out, data, length);
}

/// Copies the current row of `statement` to the end of `block`.
void copyRow(sqlite3_stmt *statement, const std::vector<CellRead> &reads, RowBlock &block)
{
    std::vector<char> &out = block.bytes;
    for (int c = 0; c < static_cast<int>(reads.size()); ++c) {
        // The type has to be asked before any value is fetched: fetching a value in another kind
        // may convert it inside SQLite, after which the reported type is no longer defined.
        const int type = sqlite3_column_type(statement, c);
        if (type == SQLITE_NULL) {
            out.push_back(TagNull);
            continue;
        }
        const bool native = reads[c] == CellRead::Native;
        CellRead read = reads[c];
        if (native)
            read = type == SQLITE_INTEGER ? CellRead::Int
                : type == SQLITE_FLOAT    ? CellRead::Real
                : type == SQLITE_BLOB     ? CellRead::Blob
                                          : CellRead::Text;
        // A declared column is fetched in its declared kind whatever the row holds, and SQLite
        // converts where needed. Its cells thus all carry one tag apart from nulls, and the column
        // never changes its storage.
        switch (read) {
        case CellRead::Int: {
            out.push_back(TagInt);
            const qint64 v = sqlite3_column_int64(statement, c);
            putBytes(out, &v, sizeof v);
            break;
        }
        case CellRead::Real: {
            out.push_back(TagReal);
            const double v = sqlite3_column_double(statement, c);
            putBytes(out, &v, sizeof v);
            break;
        }
        case CellRead::Blob: {
            // The pointer is fetched before the byte count, since the fetch may convert the value
            // and change its length. The bytes must be copied at once, because the next step makes
            // the pointer invalid.
            const void *p = sqlite3_column_blob(statement, c);
            putSized(out, TagBlob, p, sqlite3_column_bytes(statement, c));
            break;
        }
        default: {
            const void *p = sqlite3_column_text(statement, c);
            putSized(out, TagText, p, sqlite3_column_bytes(statement, c));
            break;
        }
        }
        // A column whose kind is only seen from its values becomes text when its kinds mix:
        // its numbers are then kept as SQLite writes them.
        if (native && (type == SQLITE_INTEGER || type == SQLITE_FLOAT)) {
            // The number has already been copied, so converting it to text now cannot spoil it. An
            // inferred integer 7 takes 15 bytes in all: 9 for the number and 6 for its text, made
            // of tag, length and one digit. RowStorer::store() expects this second part under the
            // same condition.
            const void *p = sqlite3_column_text(statement, c);
            putSized(out, TagText, p, sqlite3_column_bytes(statement, c));
        }
    }
    ++block.rows;
}

/// One cell read back from a block.
struct Cell {
    // The two views point into the block's bytes and are valid only while the block lives; the
    // storer copies what it keeps.
    CellTag tag = TagNull;
    qint64 integer = 0;
    double real = 0;
    std::string_view bytes;      ///< text or blob
    std::string_view numberText; ///< a number's text, for columns of unknown kind
};

// Reads a length and its bytes and moves `p` past both. The length is copied with memcpy because
// it can start at any address, aligned or not.
std::string_view takeSized(const char *&p)
{
    quint32 length = 0;
    std::memcpy(&length, p, sizeof length);
    p += sizeof length;
    const std::string_view bytes(p, length);
    p += length;
    return bytes;
}

} // namespace

/// Makes columns of the rows copied from a statement.
class RowStorer {
public:
    /// Stores the columns marked in `mine` (all when empty).
    RowStorer(RecordsetStorage &store, const std::vector<Field> &fields, const std::vector<bool> &inferred,
              std::vector<bool> mine = {})
        : m_store(store), m_fields(fields), m_inferred(inferred), m_mine(std::move(mine))
    {
        // The fill value is worked out before the resize, so an empty `mine` becomes all true,
        // while a list that already has one entry for each column stays as given.
        m_mine.resize(m_store.columns.size(), m_mine.empty());
    }

    // Counts every row of the blocks seen, also when none of its cells belonged to this storer.
    // Two storers given the same blocks therefore agree on the count.
    int rows() const { return m_rows; }

    void store(const RowBlock &block)
    {
        const char *p = block.bytes.data();
        const size_t count = m_store.columns.size();
        // `m_rows` goes up only after a whole row, so while a cell is stored it equals the number
        // of rows already in the column. convert() relies on this to fill or rewrite exactly the
        // earlier ones.
        for (int r = 0; r < block.rows; ++r, ++m_rows) {
            for (size_t c = 0; c < count; ++c) {
                Cell cell;
                cell.tag = static_cast<CellTag>(*p++);
                switch (cell.tag) {
                case TagInt:
                    std::memcpy(&cell.integer, p, sizeof cell.integer);
                    p += sizeof cell.integer;
                    break;
                case TagReal:
                    std::memcpy(&cell.real, p, sizeof cell.real);
                    p += sizeof cell.real;
                    break;
                case TagText:
                case TagBlob:
                    cell.bytes = takeSized(p);
                    break;
                case TagNull:
                    break;
                }
                // Cells of other storers must be read too, as only reading a cell tells where the
                // next begins. The condition has to mirror the one in copyRow(), which writes a
                // number's text only for native columns; describe() marks a column inferred
                // exactly when it reads it as native.
                if (m_inferred[c] && (cell.tag == TagInt || cell.tag == TagReal)) {
                    ++p; // the tag of the number's text
                    cell.numberText = takeSized(p);
                }
                if (m_mine[c])
                    storeCell(static_cast<int>(c), cell);
            }
        }
    }

private:
    void storeCell(int c, const Cell &cell)
    {
        RecordsetStorage::Column &col = m_store.columns[static_cast<size_t>(c)];
        if (cell.tag == TagNull) {
            // A null still appends a placeholder to the value vector, or later rows would sit at
            // the wrong index. An Unknown column has no such vector yet and catches up in
            // convert().
            col.nulls.push_back(1);
            switch (col.storage) {
            case Storage::Int:
                col.ints.push_back(0);
                break;
            case Storage::Real:
                col.reals.push_back(0);
                break;
            case Storage::Text:
                col.pushText({});
                break;
            case Storage::Blob:
                col.blobs.emplace_back();
                break;
            case Storage::Unknown:
                break;
            }
            return;
        }
        col.nulls.push_back(0);
        if (m_inferred[static_cast<size_t>(c)]) {
            const Storage wanted = cell.tag == TagInt ? Storage::Int
                : cell.tag == TagReal                 ? Storage::Real
                : cell.tag == TagBlob                 ? Storage::Blob
                                                      : Storage::Text;
            // The storage only widens: from Unknown to the first kind seen, from Int to Real, and
            // from any other mix to Text. The values 1, 2.5, "x" make the column Int, then Real
            // with 1 and 2.5, then Text with "1", "2.5" and "x". An integer arriving in a Real
            // column leaves it Real.
            if (col.storage == Storage::Unknown || (col.storage == Storage::Int && wanted == Storage::Real))
                col.convert(wanted, m_rows);
            else if (col.storage != wanted && !(col.storage == Storage::Real && wanted == Storage::Int))
                col.convert(Storage::Text, m_rows);
        }
        // A number can reach a Text column only when the column is inferred, and for those the
        // block carries the number's text as well.
        const bool number = cell.tag == TagInt || cell.tag == TagReal;
        switch (col.storage) {
        case Storage::Int:
            if (m_fields[static_cast<size_t>(c)].type() == FieldType::DateTime) {
                // Dates are fetched as text and parsed here. A text that is no date makes the cell
                // null: the mark appended above is set back to 1, and the 0 stays as its
                // placeholder.
                const auto ms = parseCopyDate(cell.bytes);
                col.ints.push_back(ms.value_or(0));
                if (!ms)
                    col.nulls.back() = 1;
            } else {
                col.ints.push_back(cell.integer);
            }
            break;
        case Storage::Real:
            col.reals.push_back(cell.tag == TagInt ? static_cast<double>(cell.integer) : cell.real);
            break;
        case Storage::Text:
            col.pushText(number ? cell.numberText : cell.bytes);
            break;
        case Storage::Blob:
            col.blobs.emplace_back(cell.bytes.data(), static_cast<qsizetype>(cell.bytes.size()));
            break;
        case Storage::Unknown:
            break;
        }
    }

    RecordsetStorage &m_store;
    const std::vector<Field> &m_fields;
    const std::vector<bool> &m_inferred;
    std::vector<bool> m_mine;
    int m_rows = 0;
};

namespace {

/// Blocks handed to the storers and not yet stored, at most.
constexpr size_t kMaxQueued = 32;

/// Work run on another thread (concurrency::immediatePool(), where it starts at once) and
/// joined by its starter on every path: the destructor waits for it, so whatever the work
/// uses of its starter outlives it. Nothing of the work is left when the wait returns.
class SideTask {
public:
    explicit SideTask(std::function<void()> work) : m_state(std::make_shared<State>())
    {
        concurrency::immediatePool()->start([state = m_state, work = std::move(work)]() mutable {
            std::exception_ptr failure;
            try {
                // The work is moved into a temporary that ends with this statement, so its
                // captures are destroyed before `done` is set. Otherwise the starter could go on
                // while the pool thread still held references to its locals.
                std::exchange(work, nullptr)();
            } catch (...) {
                failure = std::current_exception();
            }
            // The lambda holds its own share of the state, so the mutex and the condition outlive
            // a starter that wakes and leaves at once.
            std::lock_guard lock(state->mutex);
            state->failure = failure;
            state->done = true;
            state->ended.notify_all();
        });
    }
    ~SideTask() { wait(); }
    SideTask(const SideTask &) = delete;
    SideTask &operator=(const SideTask &) = delete;

    /// Waits for the work and rethrows what it threw.
    void join()
    {
        // The failure is taken out as it is rethrown, so a second join() would only wait. The
        // destructor waits without reporting, as it must not throw.
        wait();
        if (std::exception_ptr failure = std::exchange(m_state->failure, nullptr))
            std::rethrow_exception(failure);
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        std::exception_ptr failure;
    };
    void wait()
    {
        std::unique_lock lock(m_state->mutex);
        m_state->ended.wait(lock, [this]() { return m_state->done; });
    }
    std::shared_ptr<State> m_state;
};

/// The blocks read and not yet stored, a queue for each storer.
struct BlockHandoff {
    std::mutex mutex;
    std::condition_variable changed;
    // Each block is put into every queue as the same shared object, since a storer picks its own
    // columns from it. The bytes are freed when the last storer lets go.
    std::vector<std::deque<std::shared_ptr<const RowBlock>>> queues;
    bool closed = false; ///< no more blocks come
    bool failed = false; ///< a storer failed: the reading stops

    /// The next block of storer `k`; null once the blocks have ended.
    std::shared_ptr<const RowBlock> take(size_t k)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&]() { return !queues[k].empty() || closed || failed; });
        // After a plain close the blocks still queued are handed out until the queue is empty.
        // After a failure they are left where they are, so that all storers end soon.
        if (queues[k].empty() || failed)
            return nullptr;
        std::shared_ptr<const RowBlock> block = std::move(queues[k].front());
        queues[k].pop_front();
        // The reader may be waiting for room in the queues, on the same condition as the storers.
        changed.notify_all();
        return block;
    }
    void close(bool failure)
    {
        std::lock_guard lock(mutex);
        closed = true;
        failed = failed || failure;
        changed.notify_all();
    }
};

/// Steps `statement` to its end on this thread while the storers make columns of the rows on
/// threads of their own (each storer its own columns, storing its blocks in order), so that
/// reading a large result costs little more than SQLite's own stepping. The storers are
/// joined on every path before this returns. A result of one block is stored here without
/// other threads.
int readRows(sqlite3_stmt *statement, const std::vector<CellRead> &reads, const std::vector<RowStorer *> &storers)
{
    constexpr int kBlockRows = 2048;
    BlockHandoff handoff;
    handoff.queues.resize(storers.size());
    std::vector<std::unique_ptr<SideTask>> tasks;
    // Declared after the tasks, so that on any path the storers are told the end before they
    // are waited for.
    const auto ending = qScopeGuard([&handoff]() { handoff.close(std::uncaught_exceptions() > 0); });

    const auto hand = [&](RowBlock &&filled) {
        // The storers start only with the first full block, so a result of fewer than 2048 rows
        // costs no thread. Each task loops over its own queue in order, and a failure in one
        // closes the handoff for the reader and the other storer.
        if (tasks.empty()) {
            for (size_t k = 0; k < storers.size(); ++k) {
                tasks.push_back(std::make_unique<SideTask>([&handoff, k, storer = storers[k]]() {
                    try {
                        while (const std::shared_ptr<const RowBlock> block = handoff.take(k))
                            storer->store(*block);
                    } catch (...) {
                        handoff.close(true);
                        throw;
                    }
                }));
            }
        }
        const auto shared = std::make_shared<const RowBlock>(std::move(filled));
        std::unique_lock lock(handoff.mutex);
        for (auto &queue : handoff.queues)
            queue.push_back(shared);
        handoff.changed.notify_all();
        // Holds the reading back until no queue has more than 32 blocks, which bounds the memory
        // when SQLite delivers faster than columns can be made. A failed storer ends the wait, as
        // it would never empty its queue.
        handoff.changed.wait(lock, [&handoff]() {
            return handoff.failed || std::all_of(handoff.queues.begin(), handoff.queues.end(),
                                                 [](const auto &queue) { return queue.size() <= kMaxQueued; });
        });
        return !handoff.failed;
    };

    RowBlock block;
    int rc = SQLITE_ROW;
    bool going = true;
    while (going && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        copyRow(statement, reads, block);
        if (block.rows < kBlockRows)
            continue;
        // The size is taken before the block is moved away and serves as a guess for the next one,
        // with an eighth to spare: after 80000 bytes, 90000 are reserved, which saves repeated
        // growing.
        const size_t size = block.bytes.size();
        going = hand(std::move(block));
        block = RowBlock();
        block.bytes.reserve(size + size / 8);
    }
    // The last, partly filled block goes the same way as the others, then the queues are closed so
    // that take() can return null. Without the close, the joins would wait for ever.
    if (!tasks.empty()) {
        if (going && block.rows > 0)
            hand(std::move(block));
        handoff.close(false);
        for (const std::unique_ptr<SideTask> &task : tasks)
            task->join(); // rethrows a storer's failure
        return rc;
    }
    if (block.rows > 0) {
        for (RowStorer *storer : storers)
            storer->store(block); // all of it in one block: no other thread was needed
    }
    return rc;
}

} // namespace

namespace {

/// The columns shared out between two storers by what they cost to store: texts are looked
/// up in their column's dictionary, numbers only copied.
std::pair<std::vector<bool>, std::vector<bool>> shareColumns(const std::vector<bool> &inferred, const std::vector<CellRead> &reads)
{
    const size_t count = reads.size();
    std::vector<bool> first(count, false);
    std::vector<bool> second(count, false);
    int firstCost = 0;
    int secondCost = 0;
    for (size_t c = 0; c < count; ++c) {
        // Each column goes to the storer with less work so far, the first one on a tie. Text, Int,
        // Int, Text cost 4, 1, 1, 4: the first storer gets the first text, the second the other
        // three columns. Dates count as text here, because they are read as such.
        const int cost = (inferred[c] || reads[c] == CellRead::Text) ? 4 : 1;
        if (firstCost <= secondCost) {
            first[c] = true;
            firstCost += cost;
        } else {
            second[c] = true;
            secondCost += cost;
        }
    }
    return {first, second};
}

} // namespace

// Sets up fields, storages and reading kinds from the statement's columns alone, without stepping
// it. The storers refer to m_fields and m_inferred and find a storage column for each field, so
// this must run before they are made.
void Recordset::describe(sqlite3_stmt *statement)
{
    RecordsetStorage &store = *m_storage;
    const int count = sqlite3_column_count(statement);
    m_inferred.assign(count, false);
    m_reads.assign(count, static_cast<quint8>(CellRead::Native));
    store.columns.resize(count);
    for (int c = 0; c < count; ++c) {
        const QString name = QString::fromUtf8(sqlite3_column_name(statement, c));
        const auto declared = typeFromDeclared(sqlite3_column_decltype(statement, c));
        if (declared) {
            m_fields.emplace_back(name, declared->first, declared->second);
            const Storage storage = storageOf(declared->first);
            store.columns[c].storage = storage;
            // A date is stored as an integer but read as text, the form parseCopyDate()
            // understands.
            const CellRead read = storage == Storage::Int ? (declared->first == FieldType::DateTime ? CellRead::Text : CellRead::Int)
                : storage == Storage::Real                ? CellRead::Real
                : storage == Storage::Blob                ? CellRead::Blob
                                                          : CellRead::Text;
            m_reads[c] = static_cast<quint8>(read);
        } else {
            m_fields.emplace_back(name, FieldType::Text, 0);
            m_inferred[c] = true;
        }
        // Memos are rarely repeated and can be long, so they bypass the pool. An inferred column
        // starts as Text and is therefore interned, even if it turns out to hold memos.
        store.columns[c].intern = m_fields.back().type() != FieldType::Memo;
    }
}

// Runs once when all rows are in. Until then an inferred field calls itself Text with size 0,
// whatever its values have been.
void Recordset::settleColumns()
{
    RecordsetStorage &store = *m_storage;
    const int rows = store.rows;
    for (size_t c = 0; c < store.columns.size(); ++c) {
        RecordsetStorage::Column &col = store.columns[c];
        col.index = {};
        // Empty results and columns of nothing but nulls end here as Text, so no finished column
        // is left Unknown.
        if (col.storage == Storage::Unknown)
            col.convert(Storage::Text, rows);
        if (m_inferred[c]) {
            FieldType type = FieldType::Text;
            int size = col.maxLength;
            switch (col.storage) {
            case Storage::Int:
                type = FieldType::Integer;
                size = 4;
                break;
            case Storage::Real:
                type = FieldType::Double;
                size = 8;
                break;
            case Storage::Blob:
                type = FieldType::Binary;
                size = 0;
                break;
            default:
                // More than 255 characters in any value makes the inferred column a Memo, the
                // longest text still allowed being a Text of size 255. Only the field's type
                // changes: the texts stay in the pool.
                type = col.maxLength > 255 ? FieldType::Memo : FieldType::Text;
                break;
            }
            // The display settings a window gave the field meanwhile stay.
            const Field old = m_fields[c];
            Field settled(old.name(), type, size);
            settled.setDisplayLabel(old.displayLabel() == old.name() ? QString() : old.displayLabel());
            settled.setDisplayWidth(old.displayWidth());
            settled.setDisplayTextHook(old.displayTextHook());
            m_fields[c] = std::move(settled);
        }
    }
}

// Reads the whole result before returning and throws DataError when stepping ends in anything but
// SQLITE_DONE. The statement stays the caller's. The storers refer to members of the new
// recordset, and readRows() has joined their threads before those are used again.
std::unique_ptr<Recordset> Recordset::fromStatement(sqlite3_stmt *statement)
{
    std::unique_ptr<Recordset> rs(new Recordset());
    RecordsetStorage &store = *rs->m_storage;
    rs->describe(statement);
    std::vector<CellRead> reads;
    for (quint8 r : rs->m_reads)
        reads.push_back(static_cast<CellRead>(r));
    const auto [first, second] = shareColumns(rs->m_inferred, reads);
    RowStorer firstStorer(store, rs->m_fields, rs->m_inferred, first);
    RowStorer secondStorer(store, rs->m_fields, rs->m_inferred, second);
    const int rc = readRows(statement, reads, {&firstStorer, &secondStorer});
    const int rows = firstStorer.rows();
    if (rc != SQLITE_DONE) {
        sqlite3 *db = sqlite3_db_handle(statement);
        throw DataError(DataErrorKind::SqlError,
                        QStringLiteral("Reading the query's rows failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    }
    store.rows = rows;
    rs->settleColumns();
    rs->m_queryOrder.resize(rows);
    std::iota(rs->m_queryOrder.begin(), rs->m_queryOrder.end(), 0);
    // All three lists start as 0, 1, 2 and so on. m_queryOrder is what a cleared sort returns to,
    // m_order is the sorted sequence, and m_visible is that sequence after filtering.
    rs->m_order = rs->m_queryOrder;
    rs->m_visible = rs->m_order;
    rs->m_current = rows > 0 ? 0 : -1;
    return rs;
}

/// How long the interface thread takes in rows at a time while they arrive (ms).
constexpr int kDrainBudgetMs = 8;

/// Blocks of rows a worker has read, waiting to be taken in by the recordset's thread.
struct BlockFeed {
    std::mutex mutex;
    std::condition_variable arrived; ///< a block came, or the worker ended
    std::deque<RowBlock> blocks;
    bool done = false;  ///< the worker has ended (its connection closed): nothing more comes
    QString error;
    Recordset *owner = nullptr; ///< null once the recordset is gone: the worker stops
    sqlite3 *reading = nullptr; ///< the connection the worker steps, while it steps it
    // True while a drain is queued or under way, so that many blocks arriving together cause one
    // event, not one each. drain() clears it under the mutex when it finds the queue empty, and
    // the next block then posts again.
    bool drainPosted = false;

    /// Has the owner take in the blocks after the events that came meanwhile (mutex held).
    void postDrain();
};

// `describeStatement` is only described on the calling thread; the rows come from the statement
// that `worker` passes to its callback on a pool thread. The worker shares nothing with the
// recordset but the feed, which both keep alive. `order` is applied by drain() once all rows are
// in.
std::unique_ptr<Recordset> Recordset::readInBlocks(sqlite3_stmt *describeStatement, WorkerStatement worker,
                                                   std::vector<SortKey> order)
{
    std::unique_ptr<Recordset> rs(new Recordset());
    rs->describe(describeStatement);
    rs->m_loading = true;
    rs->m_loadOrder = std::move(order);
    std::vector<CellRead> reads;
    for (quint8 r : rs->m_reads)
        reads.push_back(static_cast<CellRead>(r));
    const auto [firstColumns, secondColumns] = shareColumns(rs->m_inferred, reads);
    rs->m_storer = std::make_unique<RowStorer>(*rs->m_storage, rs->m_fields, rs->m_inferred, firstColumns);
    rs->m_secondStorer = std::make_unique<RowStorer>(*rs->m_storage, rs->m_fields, rs->m_inferred, secondColumns);
    auto feed = std::make_shared<BlockFeed>();
    feed->owner = rs.get();
    rs->m_feed = feed;

    // On the pool whose tasks start at once: the recordset waits for the worker when it is
    // dropped or asked for all its rows.
    concurrency::immediatePool()->start([feed, worker = std::move(worker), reads]() {
        // Hands a block over; false when the recordset is gone.
        const auto hand = [&feed](RowBlock &&block) {
            std::lock_guard lock(feed->mutex);
            if (!feed->owner)
                return false;
            feed->blocks.push_back(std::move(block));
            feed->arrived.notify_all();
            feed->postDrain();
            return true;
        };
        QString error;
        try {
            worker([&](sqlite3_stmt *statement) {
                {
                    // The recordset may be dropped before the pool gets to this work, so the owner
                    // is checked before the first step. Publishing the connection under the same
                    // lock leaves no gap in which the destructor could miss it.
                    std::lock_guard lock(feed->mutex);
                    if (!feed->owner)
                        return;
                    // A recordset dropped meanwhile interrupts the step under way.
                    feed->reading = sqlite3_db_handle(statement);
                }
                // The connection is withdrawn before the callback returns and its owner can close
                // it, so that the destructor never interrupts a closed connection.
                const auto stopReading = qScopeGuard([&feed]() {
                    std::lock_guard lock(feed->mutex);
                    feed->reading = nullptr;
                });
                // A small first block, for a first screen at once; then larger ones.
                int blockRows = 128;
                RowBlock block;
                int rc = SQLITE_ROW;
                while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
                    copyRow(statement, reads, block);
                    if (block.rows < blockRows)
                        continue;
                    if (!hand(std::move(block)))
                        return;
                    block = RowBlock();
                    blockRows = 4096;
                }
                if (rc != SQLITE_DONE)
                    error = QStringLiteral("Reading the query's rows failed: %1")
                                .arg(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement))));
                else if (block.rows > 0)
                    hand(std::move(block));
            });
        } catch (const std::exception &e) {
            error = errorMessage(e);
        }
        // The worker's connection is closed by now: the recordset may go.
        std::lock_guard lock(feed->mutex);
        // `done` is set on every path, including an exception or an early stop, because the
        // destructor and waitUntilLoaded() wait for it. The last postDrain() lets the recordset
        // finish even if no rows came.
        feed->done = true;
        feed->error = error;
        feed->arrived.notify_all();
        feed->postDrain();
    });
    return rs;
}

void BlockFeed::postDrain()
{
    if (!owner || drainPosted)
        return;
    drainPosted = true;
    Recordset *target = owner;
    // Posted while the owner lives (it clears `owner` under the mutex before it goes); an
    // event still waiting when it goes is dropped with it.
    QMetaObject::invokeMethod(target, [target]() { target->drain(kDrainBudgetMs); }, Qt::QueuedConnection);
}

Recordset::~Recordset()
{
    // Once loading has finished, drain() has released the feed and there is nothing to wait for.
    // Before that, clearing the owner makes the next hand-over fail, and the interrupt ends a long
    // step that would not reach one soon.
    if (m_feed) {
        // The worker stops at once (an interrupted step, or its next block) and is waited for.
        std::unique_lock lock(m_feed->mutex);
        m_feed->owner = nullptr;
        if (m_feed->reading)
            sqlite3_interrupt(m_feed->reading);
        m_feed->arrived.wait(lock, [this]() { return m_feed->done; });
    }
}

// Stores the waiting blocks on the recordset's thread and finishes the loading after the last one.
// A budget of 0 means no time limit, as waitUntilLoaded() asks. An event that arrives after the
// loading has ended returns at once.
void Recordset::drain(int budgetMs)
{
    if (!m_loading || !m_feed)
        return;
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    QString error;
    for (;;) {
        RowBlock block;
        {
            std::lock_guard lock(m_feed->mutex);
            if (m_feed->blocks.empty()) {
                // The flag is cleared and `done` is read under one lock. A block handed over just
                // afterwards therefore finds the flag down and posts a new drain, and none is left
                // lying.
                m_feed->drainPosted = false;
                done = m_feed->done;
                error = m_feed->error;
                break;
            }
            // The time is checked between blocks, so a block once begun is stored completely and
            // may overrun the budget. The flag stays up because the event posted here takes the
            // place of the old one.
            if (budgetMs > 0 && clock.elapsed() >= budgetMs) {
                // More is waiting: taken in after the events that came meanwhile.
                m_feed->drainPosted = true;
                QMetaObject::invokeMethod(this, [this, budgetMs]() { drain(budgetMs); }, Qt::QueuedConnection);
                break;
            }
            block = std::move(m_feed->blocks.front());
            m_feed->blocks.pop_front();
        }
        // The storing runs without the mutex, so the worker can hand over further blocks
        // meanwhile. The new rows are those from `before` up to the storer's count: 128 rows held
        // and a block of 4096 give the raw rows 128 to 4223.
        const int before = m_storage->rows;
        if (block.rows >= 1024) {
            // Half the columns stored on another thread meanwhile, joined on every path.
            SideTask other([this, &block]() { m_secondStorer->store(block); });
            m_storer->store(block);
            other.join();
        } else {
            m_storer->store(block);
            m_secondStorer->store(block);
        }
        const int after = m_storer->rows();
        m_storage->rows = after;
        std::vector<int> shown;
        for (int raw = before; raw < after; ++raw) {
            m_queryOrder.push_back(raw);
            m_order.push_back(raw);
            if (keeps(raw))
                shown.push_back(raw);
        }
        if (!shown.empty()) {
            // The slots of these may drop this recordset, or take in the rest of the rows.
            const QPointer<Recordset> alive(this);
            const int first = recordCount();
            // The signal before the change carries the first and last new visible row, and
            // recordCount() changes only after it. A listener can thus announce the rows to a view
            // before they appear.
            Q_EMIT rowsAboutToBeAppended(first, first + static_cast<int>(shown.size()) - 1);
            m_visible.insert(m_visible.end(), shown.begin(), shown.end());
            Q_EMIT rowsAppended();
            // `alive` has to be tested first, as m_loading may not be read once the object is
            // gone. If a slot made the loading finish, the nested drain() has done everything
            // below already.
            if (!alive || !m_loading)
                return;
            if (m_current < 0)
                setCurrentRow(0);
            if (!alive || !m_loading)
                return;
        }
    }
    if (!done)
        return;
    // Loading is marked as ended before the columns are settled and ordered, so that slots of the
    // signals from sorting which ask for all rows do not wait. The storers go first, as they refer
    // to the columns now being settled.
    m_loading = false;
    m_loadError = error;
    m_storer.reset();
    m_secondStorer.reset();
    m_feed.reset();
    settleColumns();
    // After an error the rows that did arrive stay, in the order they came. Otherwise the sort
    // keeps the current record, so a reader still at the top is moved to the new first row
    // afterwards.
    if (!m_loadOrder.empty() && error.isEmpty()) {
        // Still on the first row: the first row of the query's order (not the same record).
        const bool atTop = m_current <= 0;
        orderAsQuery(m_loadOrder);
        if (atTop)
            first();
    }
    Q_EMIT loaded();
}

// Shares the stored values and copies the row lists, so it costs little memory and later sorting
// or filtering of this recordset does not show in it. The filter comes along only as text and as
// the rows it left visible.
std::unique_ptr<const Recordset> Recordset::snapshot()
{
    waitUntilLoaded();
    std::unique_ptr<Recordset> copy(new Recordset);
    copy->m_storage = m_storage;
    copy->m_fields = m_fields;
    copy->m_queryOrder = m_queryOrder;
    copy->m_order = m_order;
    copy->m_visible = m_visible;
    copy->m_current = m_current;
    copy->m_sortText = m_sortText;
    copy->m_filterText = m_filterText;
    return copy;
}

// A second, independent cursor over the same values: it starts in query order on the first row,
// without the sort, filter, mask or subset set here.
std::unique_ptr<Recordset> Recordset::view()
{
    waitUntilLoaded();
    std::unique_ptr<Recordset> other(new Recordset);
    other->m_storage = m_storage;
    other->m_fields = m_fields;
    other->m_queryOrder = m_queryOrder;
    other->m_order = m_queryOrder;
    other->m_visible = m_queryOrder;
    other->m_current = other->m_visible.empty() ? -1 : 0;
    return other;
}

// Sleeps until a block or the end of the worker arrives and then stores it right here, without
// going through the event loop. The mutex is released before drain(), which locks it itself.
void Recordset::waitUntilLoaded()
{
    while (m_loading) {
        {
            std::unique_lock lock(m_feed->mutex);
            m_feed->arrived.wait(lock, [this]() { return !m_feed->blocks.empty() || m_feed->done; });
        }
        drain(0);
    }
    // The error is kept, so every later call that needs all rows throws it again.
    if (!m_loadError.isEmpty())
        throw DataError(DataErrorKind::SqlError, m_loadError);
}

int Recordset::fieldCount() const
{
    return static_cast<int>(m_fields.size());
}

Field &Recordset::field(int index)
{
    return m_fields.at(static_cast<size_t>(index));
}

const Field &Recordset::field(int index) const
{
    return m_fields.at(static_cast<size_t>(index));
}

// Compares without case and returns the first match, so of two result columns with the same name
// the later one can be reached only by index.
int Recordset::fieldIndex(const QString &name) const
{
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name().compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

Field &Recordset::fieldByName(const QString &name)
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw DataError(DataErrorKind::SqlError, QStringLiteral("The recordset has no field named %1.").arg(name));
    return m_fields[static_cast<size_t>(index)];
}

int Recordset::recordCount() const
{
    return static_cast<int>(m_visible.size());
}

// Counts the stored rows whatever the filter hides. During loading these are the rows taken in so
// far.
int Recordset::totalRecordCount() const
{
    return m_storage->rows;
}

bool Recordset::isNull(int row, int field) const
{
    return m_storage->columns.at(static_cast<size_t>(field)).nulls.at(static_cast<size_t>(m_visible.at(static_cast<size_t>(row)))) != 0;
}

QVariant Recordset::value(int row, int fieldIndex) const
{
    // Callers count in visible rows, the columns in raw ones; m_visible translates. A row outside
    // the list throws std::out_of_range.
    const int raw = m_visible.at(static_cast<size_t>(row));
    const auto &col = m_storage->columns.at(static_cast<size_t>(fieldIndex));
    if (col.nulls[raw])
        return {};
    const FieldType type = m_fields[static_cast<size_t>(fieldIndex)].type();
    switch (col.storage) {
    case Storage::Int:
        if (type == FieldType::Boolean)
            return QVariant(col.ints[raw] != 0);
        if (type == FieldType::DateTime)
            return QVariant(QDateTime::fromMSecsSinceEpoch(col.ints[raw], Qt::UTC));
        return QVariant(static_cast<qlonglong>(col.ints[raw]));
    case Storage::Real:
        return QVariant(col.reals[raw]);
    case Storage::Text:
        return QVariant(col.textAt(raw));
    case Storage::Blob:
        return QVariant(col.blobs[raw]);
    case Storage::Unknown:
        break;
    }
    return {};
}

QString Recordset::text(int row, int fieldIndex) const
{
    const int raw = m_visible.at(static_cast<size_t>(row));
    const auto &col = m_storage->columns.at(static_cast<size_t>(fieldIndex));
    if (col.nulls[raw])
        return {};
    const FieldType type = m_fields[static_cast<size_t>(fieldIndex)].type();
    if (type == FieldType::Boolean)
        return col.ints[raw] != 0 ? QStringLiteral("True") : QStringLiteral("False");
    if (type == FieldType::DateTime) {
        const QDateTime dt = QDateTime::fromMSecsSinceEpoch(col.ints[raw], Qt::UTC);
        // A time of exactly midnight is left out, so a date stored with 00:00:00 shows as the date
        // alone.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    if (col.storage == Storage::Blob)
        return QStringLiteral("(Binary)");
    return col.textAt(raw);
}

// A hook set on the field takes precedence over the memo preview and gets the typed value, which
// is an invalid QVariant for a null cell.
QString Recordset::displayText(int row, int fieldIndex) const
{
    const Field &f = m_fields.at(static_cast<size_t>(fieldIndex));
    if (f.displayTextHook())
        return f.displayTextHook()(value(row, fieldIndex));
    if (f.type() == FieldType::Memo)
        return MemoPreview(text(row, fieldIndex));
    return text(row, fieldIndex);
}

void Recordset::setCurrentRow(int row)
{
    // The cursor may stand one place before the first row and one past the last: with 5 rows it
    // ranges from -1 to 5. Those two places are what isBof() and isEof() report. Moving to the
    // place already held sends no signal.
    const int clamped = std::clamp(row, -1, recordCount());
    if (clamped == m_current)
        return;
    m_current = clamped;
    Q_EMIT currentChanged(m_current);
}

void Recordset::first()
{
    setCurrentRow(recordCount() > 0 ? 0 : -1);
}

void Recordset::last()
{
    setCurrentRow(recordCount() - 1);
}

void Recordset::next()
{
    if (m_current < recordCount())
        setCurrentRow(m_current + 1);
}

void Recordset::prior()
{
    if (m_current >= 0)
        setCurrentRow(m_current - 1);
}

bool Recordset::isBof() const
{
    return m_current < 0 || recordCount() == 0;
}

bool Recordset::isEof() const
{
    return m_current >= recordCount() || recordCount() == 0;
}

QVariant Recordset::fieldValue(int fieldIndex) const
{
    // Off either end there is no record, so the answer is the same invalid QVariant as for a null
    // cell.
    if (m_current < 0 || m_current >= recordCount())
        return {};
    return value(m_current, fieldIndex);
}

QVariant Recordset::fieldValue(const QString &name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw DataError(DataErrorKind::SqlError, QStringLiteral("The recordset has no field named %1.").arg(name));
    return fieldValue(index);
}

// Takes a list such as "[Name] DESC, Age", which gives Name descending and then Age ascending. An
// empty text gives no keys and returns to the query order. An unknown field throws and a blob
// field returns false, both before anything has changed.
bool Recordset::setSort(const QString &sortText)
{
    waitUntilLoaded();
    std::vector<SortKey> keys;
    const QStringList parts = sortText.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &rawPart : parts) {
        QString part = rawPart.trimmed();
        if (part.isEmpty())
            continue;
        bool descending = false;
        static const QRegularExpression direction(QStringLiteral(R"(\s+(ASC|DESC)$)"),
                                                  QRegularExpression::CaseInsensitiveOption);
        const auto m = direction.match(part);
        if (m.hasMatch()) {
            descending = m.captured(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            part = part.left(m.capturedStart()).trimmed();
        }
        if (part.startsWith(QLatin1Char('[')) && part.endsWith(QLatin1Char(']')))
            part = part.mid(1, part.size() - 2);
        const int index = fieldIndex(part);
        if (index < 0)
            throw DataError(DataErrorKind::SqlError, QStringLiteral("The recordset cannot be sorted by %1: it has no such field.")
                                                         .arg(part));
        if (m_fields[static_cast<size_t>(index)].isBlob())
            return false;
        keys.push_back({index, descending});
    }
    sortBy(keys, sortText);
    return true;
}

void Recordset::sortBy(const std::vector<SortKey> &keys, const QString &sortText)
{
    // The raw number identifies the current record across the reordering, as its visible row will
    // change. -1 stands for no record and is found nowhere in m_visible.
    const int currentRaw = (m_current >= 0 && m_current < recordCount()) ? m_visible[static_cast<size_t>(m_current)] : -1;
    Q_EMIT aboutToReorder();
    m_sortText = sortText;
    // Each sort starts from the query order, not from the last sort. Together with the stable sort
    // this makes rows with equal keys appear in query order.
    m_order = m_queryOrder;
    if (!keys.empty()) {
        for (const SortKey &key : keys) {
            const auto &col = m_storage->columns[static_cast<size_t>(key.field)];
            // The comparison below reads `rank` directly, so the ranks must exist before the sort
            // begins. It goes through `ids`, which only interned columns fill, so a column of
            // unshared memos must not get this far.
            if (col.storage == Storage::Text)
                col.ensureRank();
        }
        const auto &columns = m_storage->columns;
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            for (const SortKey &key : keys) {
                const auto &col = columns[static_cast<size_t>(key.field)];
                const bool na = col.nulls[a] != 0;
                const bool nb = col.nulls[b] != 0;
                int c = 0;
                // Null comes before every value in ascending order and therefore last in
                // descending order. Two nulls tie, and the next key decides.
                if (na || nb) {
                    c = na == nb ? 0 : (na ? -1 : 1);
                } else {
                    switch (col.storage) {
                    case Storage::Int:
                        c = col.ints[a] < col.ints[b] ? -1 : (col.ints[a] > col.ints[b] ? 1 : 0);
                        break;
                    case Storage::Real:
                        c = col.reals[a] < col.reals[b] ? -1 : (col.reals[a] > col.reals[b] ? 1 : 0);
                        break;
                    case Storage::Text: {
                        const quint32 ra = col.rank[col.ids[a]];
                        const quint32 rb = col.rank[col.ids[b]];
                        c = ra < rb ? -1 : (ra > rb ? 1 : 0);
                        break;
                    }
                    default:
                        break;
                    }
                }
                if (c != 0)
                    return key.descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    rebuildVisible();
    Q_EMIT reordered();
    // The cursor follows its record to the new place, or goes to the first row if there was none.
    // If the record keeps its row number, currentChanged is not sent.
    const auto found = std::find(m_visible.begin(), m_visible.end(), currentRaw);
    setCurrentRow(found != m_visible.end() ? static_cast<int>(found - m_visible.begin()) : (recordCount() > 0 ? 0 : -1));
}

// Makes the sorted sequence the new query order, so that clearing a later sort comes back to it.
// The sort text stays empty, as this is not a sort the user chose. Unsuitable keys return false
// and change nothing.
bool Recordset::orderAsQuery(const std::vector<SortKey> &keys)
{
    for (const SortKey &key : keys) {
        if (key.field < 0 || key.field >= fieldCount() || m_fields[static_cast<size_t>(key.field)].isBlob())
            return false;
    }
    sortBy(keys, QString());
    m_queryOrder = m_order;
    return true;
}

void Recordset::rebuildVisible()
{
    if (!m_filterRoot && !m_subset && !m_rowMask) {
        m_visible = m_order;
        return;
    }
    m_visible.clear();
    for (int raw : m_order) {
        if (keeps(raw))
            m_visible.push_back(raw);
    }
}

// One number for each stored row in order of arrival, whatever the sort or filter, so it lines up
// with the mask of setRowMask(). Nulls and columns without numbers give `none`, and reals are
// rounded with halves away from zero: 2.5 gives 3. An unknown field gives an empty list.
std::vector<qint64> Recordset::arrivalIntegers(int field, qint64 none)
{
    waitUntilLoaded();
    std::vector<qint64> out;
    if (field < 0 || field >= fieldCount())
        return out;
    const auto &col = m_storage->columns[static_cast<size_t>(field)];
    out.resize(static_cast<size_t>(m_storage->rows), none);
    for (size_t raw = 0; raw < out.size(); ++raw) {
        if (col.nulls[raw])
            continue;
        if (col.storage == Storage::Int)
            out[raw] = col.ints[raw];
        else if (col.storage == Storage::Real)
            out[raw] = static_cast<qint64>(std::llround(col.reals[raw]));
    }
    return out;
}

// The mask has one entry for each raw row, not for each visible one; zero hides the row, and so
// does a mask that ends before it. It replaces a key subset but is combined with the filter. A
// null pointer removes it.
void Recordset::setRowMask(std::shared_ptr<const std::vector<char>> mask)
{
    waitUntilLoaded();
    const int currentRaw = (m_current >= 0 && m_current < recordCount()) ? m_visible[static_cast<size_t>(m_current)] : -1;
    Q_EMIT aboutToReorder();
    m_subset.reset();
    m_rowMask = std::move(mask);
    rebuildVisible();
    Q_EMIT reordered();
    const auto found = std::find(m_visible.begin(), m_visible.end(), currentRaw);
    // -2 lies outside the range setCurrentRow() allows, so its test for an unchanged row cannot
    // hold and currentChanged is always sent. The same row number may now mean another record.
    m_current = -2; // force the signal
    setCurrentRow(found != m_visible.end() ? static_cast<int>(found - m_visible.begin()) : (recordCount() > 0 ? 0 : -1));
}

// A row must pass the mask, the filter and the subset, as far as each is set. drain() uses this
// for rows as they arrive and rebuildVisible() for all of them.
bool Recordset::keeps(int raw) const
{
    if (m_rowMask && (static_cast<size_t>(raw) >= m_rowMask->size() || !(*m_rowMask)[static_cast<size_t>(raw)]))
        return false;
    if (m_filterRoot && !matches(*m_filterRoot, raw))
        return false;
    if (!m_subset)
        return true;
    const auto &col = m_storage->columns[static_cast<size_t>(m_subsetField)];
    if (col.nulls[raw])
        return false;
    // Keys held as doubles are rounded to whole numbers before the lookup, as arrivalIntegers()
    // does, so 42.0 finds the key 42.
    const qint64 key = col.storage == Storage::Int ? col.ints[raw] : static_cast<qint64>(std::llround(col.reals[raw]));
    return m_subset->contains(key);
}

// Shows only rows whose number in `field` is among the keys; nullopt removes the restriction, and
// an empty set hides every row. It replaces a row mask. The checks come before the first signal,
// so a throw leaves the recordset as it was.
void Recordset::setKeySubset(int field, std::optional<QSet<qint64>> keys)
{
    waitUntilLoaded();
    if (keys) {
        if (field < 0 || field >= fieldCount())
            throw DataError(DataErrorKind::SqlError, QStringLiteral("There is no field %1").arg(field));
        const auto storage = m_storage->columns[static_cast<size_t>(field)].storage;
        if (storage != Storage::Int && storage != Storage::Real)
            throw DataError(DataErrorKind::SqlError,
                            QStringLiteral("The field %1 holds no numbers").arg(m_fields[static_cast<size_t>(field)].name()));
    }
    const int currentRaw = (m_current >= 0 && m_current < recordCount()) ? m_visible[static_cast<size_t>(m_current)] : -1;
    Q_EMIT aboutToReorder();
    m_subset = std::move(keys);
    m_subsetField = field;
    m_rowMask.reset();
    rebuildVisible();
    Q_EMIT reordered();
    const auto found = std::find(m_visible.begin(), m_visible.end(), currentRaw);
    m_current = -2; // force the signal
    setCurrentRow(found != m_visible.end() ? static_cast<int>(found - m_visible.begin()) : (recordCount() > 0 ? 0 : -1));
}

// Evaluates the compiled tree for one raw row; And and Or skip the right side when the left one
// decides. Null cells are settled first, so the comparisons below work on real values only.
bool Recordset::matches(const CompiledFilterNode &node, int raw) const
{
    switch (node.kind) {
    case FilterNode::And:
        return matches(*node.left, raw) && matches(*node.right, raw);
    case FilterNode::Or:
        return matches(*node.left, raw) || matches(*node.right, raw);
    case FilterNode::Compare:
        break;
    }
    const auto &col = m_storage->columns[static_cast<size_t>(node.field)];
    const bool null = col.nulls[raw] != 0;
    if (node.valueNull) {
        if (node.op == FilterOp::Equal)
            return null;
        if (node.op == FilterOp::NotEqual)
            return !null;
        return false;
    }
    if (null)
        return node.op == FilterOp::NotEqual; // an empty cell holds no value, so not this one
    if (node.compareText) {
        // The answer is kept for each distinct text, so a filter over 10000 rows with 5 different
        // texts compares at most 5 times. Memos are not pooled and are compared row by row.
        if (col.storage == Storage::Text && col.intern) {
            const quint32 id = col.ids[raw];
            if (node.cache.size() < col.pool.size())
                node.cache.resize(col.pool.size(), -1);
            qint8 &cached = node.cache[id];
            if (cached < 0)
                cached = textMatches(node, col.pool[id]) ? 1 : 0;
            return cached == 1;
        }
        return textMatches(node, col.textAt(raw));
    }
    double cell = col.storage == Storage::Int ? static_cast<double>(col.ints[raw]) : col.reals[raw];
    // The result is 0 or 1 and carries no order, which is enough because setFilter() admits only
    // Equal and NotEqual for booleans.
    if (node.compareBool)
        return applyOrder(node.op, (cell != 0) == (node.number != 0) ? 0 : 1);
    return applyOrder(node.op, cell < node.number ? -1 : (cell > node.number ? 1 : 0));
}

// Parses and compiles the whole filter before it touches any state, so a bad filter throws and the
// earlier one stays in force. A blank text removes the filter. A mask or subset in place remains.
void Recordset::setFilter(const QString &filterText)
{
    waitUntilLoaded();
    std::unique_ptr<CompiledFilterNode> compiled;
    if (!filterText.trimmed().isEmpty()) {
        const std::unique_ptr<FilterNode> tree = parseFilter(filterText);
        std::function<std::unique_ptr<CompiledFilterNode>(const FilterNode &)> compile =
            [&](const FilterNode &node) -> std::unique_ptr<CompiledFilterNode> {
            auto out = std::make_unique<CompiledFilterNode>();
            out->kind = node.kind;
            if (node.kind != FilterNode::Compare) {
                out->left = compile(*node.left);
                out->right = compile(*node.right);
                return out;
            }
            out->field = fieldIndex(node.field);
            if (out->field < 0)
                throw DataError(DataErrorKind::SqlError,
                                QStringLiteral("The filter names the field %1, which the recordset does not have.").arg(node.field));
            out->op = node.op;
            const Field &f = m_fields[static_cast<size_t>(out->field)];
            const auto &col = m_storage->columns[static_cast<size_t>(out->field)];
            const FilterValue &v = node.value;
            const auto unsuitable = [&]() {
                return DataError(DataErrorKind::SqlError, QStringLiteral("The filter value %1 does not suit the field %2 (%3).")
                                                              .arg(v.kind == FilterValue::Text ? QLatin1Char('\'') + v.text + QLatin1Char('\'') : v.text,
                                                                   f.name(), fieldTypeName(f.type())));
            };
            if (v.kind == FilterValue::Null) {
                out->valueNull = true;
                return out;
            }
            if (col.storage == Storage::Blob)
                throw unsuitable();
            if (node.op == FilterOp::Like) {
                out->compareText = true;
                QString pattern = v.kind == FilterValue::Boolean ? (v.number != 0 ? QStringLiteral("True") : QStringLiteral("False")) : v.text;
                // SQL wildcards are rewritten as Jet ones, so both spellings work: Sm_th% becomes
                // Sm?th*.
                pattern.replace(QLatin1Char('%'), QLatin1Char('*')).replace(QLatin1Char('_'), QLatin1Char('?'));
                out->text = pattern;
                return out;
            }
            if (col.storage == Storage::Text) {
                out->compareText = true;
                out->text = v.kind == FilterValue::Boolean ? (v.number != 0 ? QStringLiteral("True") : QStringLiteral("False")) : v.text;
                return out;
            }
            if (f.type() == FieldType::Boolean) {
                out->compareBool = true;
                if (node.op != FilterOp::Equal && node.op != FilterOp::NotEqual)
                    throw unsuitable();
                if (v.kind == FilterValue::Boolean || v.kind == FilterValue::Number) {
                    out->number = v.number;
                } else if (v.text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0
                           || v.text.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0) {
                    // Any number other than 0 would do here, as matches() only asks whether it is
                    // zero.
                    out->number = -1;
                } else if (v.text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0
                           || v.text.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0) {
                    out->number = 0;
                } else {
                    throw unsuitable();
                }
                return out;
            }
            if (f.type() == FieldType::DateTime) {
                const auto ms = parseFilterDate(v.text);
                if (!ms || v.kind == FilterValue::Boolean)
                    throw unsuitable();
                // Dates are compared as milliseconds. A double holds these whole numbers exactly,
                // so equality works: 1/2/2020 becomes 1577923200000.
                out->number = static_cast<double>(*ms);
                return out;
            }
            if (v.kind == FilterValue::Number || v.kind == FilterValue::Boolean) {
                out->number = v.number;
                return out;
            }
            bool ok = false;
            // A quoted number is accepted for a numeric field: '12.5' compares as 12.5, while a
            // text that is not wholly a number is refused.
            out->number = v.text.trimmed().toDouble(&ok);
            if (!ok)
                throw unsuitable();
            return out;
        };
        compiled = compile(*tree);
    }
    const int currentRaw = (m_current >= 0 && m_current < recordCount()) ? m_visible[static_cast<size_t>(m_current)] : -1;
    Q_EMIT aboutToReorder();
    m_filterRoot = std::move(compiled);
    m_filterText = m_filterRoot ? filterText : QString();
    rebuildVisible();
    Q_EMIT reordered();
    const auto found = std::find(m_visible.begin(), m_visible.end(), currentRaw);
    m_current = -2; // force the signal
    setCurrentRow(found != m_visible.end() ? static_cast<int>(found - m_visible.begin()) : (recordCount() > 0 ? 0 : -1));
}

// Searches the visible rows from the first one, not from the current one, and moves to the first
// match, so a repeated call finds the same row again. Without a match the cursor stays. Null cells
// never match, and case is ignored in each mode.
bool Recordset::locate(const QString &fieldName, const QString &sought, LocateMode mode)
{
    waitUntilLoaded();
    const int index = fieldIndex(fieldName);
    if (index < 0)
        throw DataError(DataErrorKind::SqlError, QStringLiteral("The recordset has no field named %1.").arg(fieldName));
    const auto &col = m_storage->columns[static_cast<size_t>(index)];
    const auto matchesText = [&](const QString &cell) {
        switch (mode) {
        case LocateMode::WholeField:
            return cell.compare(sought, Qt::CaseInsensitive) == 0;
        case LocateMode::StartOfField:
            return cell.startsWith(sought, Qt::CaseInsensitive);
        case LocateMode::AnyPart:
            return cell.contains(sought, Qt::CaseInsensitive);
        }
        return false;
    };
    for (int row = 0; row < recordCount(); ++row) {
        const int raw = m_visible[static_cast<size_t>(row)];
        if (col.nulls[raw])
            continue;
        // Other columns are searched by the text the recordset shows for them, so a boolean is
        // found as True or False and a date as yyyy-MM-dd.
        const QString cell = col.storage == Storage::Text ? col.textAt(raw) : text(row, index);
        if (matchesText(cell)) {
            setCurrentRow(row);
            return true;
        }
    }
    return false;
}

} // namespace data
