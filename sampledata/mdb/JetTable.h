#pragma once

// A table as it is laid out in the file: the columns with their stored types, positions in
// the row and sizes, for the user's tables and for the system tables alike.

#include "mdb/JetFormat.h"
#include "mdb/MdbWriter.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace mdbwriter::jet {

struct JetColumn {
    QString name;
    ColumnCode code = ColumnCode::Long;
    int maxChars = 0;         ///< Text: the most characters a value may have
    int number = 0;           ///< position in the table, 0-based
    bool fixed = true;
    int fixedOffset = 0;      ///< fixed columns: byte offset within the fixed part of a row
    int fixedSize = 0;        ///< fixed columns: bytes taken in the row (0 for Boolean)
    int varIndex = 0;         ///< variable columns: their position among variable columns;
                              ///< fixed columns: how many variable columns come before them
    int storedLength = 0;     ///< the length field of the column entry
    bool compressedUnicode = false;
};

struct JetTable {
    QString name;
    bool system = false;
    std::vector<JetColumn> columns;
    int fixedSize = 0;        ///< bytes of the fixed part of every row
    int varCount = 0;
    std::int64_t rowCount = 0;
    std::function<void(std::int64_t, std::vector<Value> &)> row;
};

/// A column of a system table (raw stored type; Binary and Ole columns hold only NULL).
struct SystemColumn {
    const char *name;
    ColumnCode code;
    int maxChars = 0;
};

/// Lays out a user table. Precondition: the description was validated.
JetTable layoutUserTable(const Table &table);

/// Lays out a system table with the given rows.
JetTable layoutSystemTable(const QString &name, const std::vector<SystemColumn> &columns,
                           std::vector<std::vector<Value>> rows);

/// The stored column type of a public column type.
ColumnCode columnCode(ColumnType type);

} // namespace mdbwriter::jet
