// Fuzzes the record browser's filter (parse, compile against fields of every kind,
// evaluate), the Jet SQL translation and Jet's Like: none may crash or hang on any text.
#include "data/uAttributeDatabase.h"
#include "data/uDataError.h"
#include "data/uJetFunctions.h"
#include "data/uJetSql.h"
#include "data/uRecordsetFilter.h"
#include "data/SqliteHandles.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Every input shares this one recordset, so building the table costs only the first run and a
// filter set by one input is still in place when the next arrives. Its columns cover whole number,
// double, short text, memo, Yes/No, date and binary; the second row is Null in all but the Yes/No
// column.
data::Recordset &recordset()
{
    static std::unique_ptr<data::Recordset> rs = [] {
        sqlite3 *raw = nullptr;
        sqlite3_open(":memory:", &raw);
        const data::SqliteDatabase handle(raw);
        sqlite3 *db = handle.get();
        sqlite3_exec(db,
                     "CREATE TABLE t (n INTEGER, x DOUBLE, s VARCHAR(20) COLLATE NOCASE, m LONGTEXT, b BOOLEAN, "
                     "d DATETIME, o LONGBINARY);"
                     "INSERT INTO t VALUES (1, 1.5, 'Bone', 'long text', -1, '2015-06-24 00:00:00', x'00'),"
                     "(NULL, NULL, NULL, NULL, 0, NULL, NULL), (3, -2, 'O''Brien', '', 0, '1760-06-05 13:05:00', NULL);",
                     nullptr, nullptr, nullptr);
        // Declared after the database handle, so it is destroyed before it. The recordset outlives
        // both and is used after they are gone.
        const data::SqliteStatement stmt = data::prepareStatement(db, "SELECT * FROM t");
        return data::Recordset::fromStatement(stmt.get());
    }();
    return *rs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *bytes, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(bytes), static_cast<qsizetype>(size));
    try {
        data::parseFilter(text);
    } catch (const data::DataError &) {
    }
    try {
        // A text the filter refuses throws here and skips locate, which therefore runs only with
        // accepted filters.
        recordset().setFilter(text);
        recordset().locate(QStringLiteral("s"), text, data::LocateMode::AnyPart);
    } catch (const data::DataError &) {
    }
    try {
        data::translateJetSql(text);
    } catch (const data::DataError &) {
    }
    // An odd length gives the pattern the extra character: 5 splits into a value of 2 and a
    // pattern of 3.
    const qsizetype half = text.size() / 2;
    data::jetLike(text.left(half), text.mid(half));
    return 0;
}
