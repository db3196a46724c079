#pragma once

// A writer of Access 2000-2003 (Jet 4) databases, for the sample datasets and the test
// fixtures. The program itself only reads this format.
//
// Tables are described up front and their rows are produced on demand by a callback, so
// that a table of hundreds of thousands of rows with long memo texts is never held in
// memory as a whole.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

namespace mdbwriter {

/// Column types, as Access names them.
enum class ColumnType {
    Boolean,  ///< Yes/No
    Integer,  ///< 16-bit signed
    Long,     ///< Long Integer, 32-bit signed
    Double,
    Currency, ///< fixed point, four decimals
    DateTime,
    Text,     ///< Text(n), unicode, n = Column::size characters (1..255)
    Memo,     ///< long text
};

struct Column {
    QString name;  ///< up to 64 characters, spaces allowed
    ColumnType type = ColumnType::Long;
    int size = 0;  ///< characters, for Text only
};

/// A currency amount in ten-thousandths (12.3456 is 123456).
struct Currency {
    std::int64_t tenThousandths = 0;
};

/// One cell. std::monostate is NULL. bool for Boolean; std::int64_t for Integer and Long;
/// double for Double; Currency; QDateTime for DateTime; QString for Text and Memo.
/// (An invalid QDateTime is NULL too; a NULL Boolean is stored as No, as Yes/No columns
/// cannot hold NULL. A Double column also takes std::int64_t.)
using Value = std::variant<std::monostate, bool, std::int64_t, double, Currency, QDateTime, QString>;

struct Table {
    QString name;
    std::vector<Column> columns;
    std::int64_t rowCount = 0;
    /// Fills `values` (one per column, already sized) for row `index` (0 .. rowCount-1).
    /// May be called more than once for the same row.
    std::function<void(std::int64_t index, std::vector<Value> &values)> row;

    /// A table whose rows are given in full (for small tables and tests).
    static Table fromRows(QString name, std::vector<Column> columns, std::vector<std::vector<Value>> rows);
};

/// A stored SELECT query, kept as Access keeps a saved query.
struct SavedQuery {
    QString name;
    QString sql; ///< a SELECT statement in Access SQL
};

struct Database {
    std::vector<Table> tables;
    std::vector<SavedQuery> queries;
    /// When the database and its objects were created. An invalid value (the default)
    /// stands for 2000-01-01 00:00, so that the same description gives the same file.
    QDateTime created;
};

/// Writes `database` to `path`: into a temporary file beside it, renamed over `path` when
/// complete, so that `path` is never left half-written. Returns false with a message in
/// `error` on failure (bad description, disk full, rename refused).
bool writeDatabase(const Database &database, const QString &path, QString *error);

} // namespace mdbwriter
