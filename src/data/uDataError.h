#pragma once

// The one error type of the attribute data layer. Every failure of opening, importing or
// querying a database reaches callers as a DataError whose kind says what went wrong, so
// that, for example, the version read can tell a missing version table from a broken file.

#include "common/ErrorMessage.h"

namespace data {

enum class DataErrorKind {
    FileMissing,        ///< the database file does not exist
    FileUnreadable,     ///< it exists but cannot be read (permissions, a folder, ...)
    NotAccessDatabase,  ///< its bytes are not an Access (Jet) database
    PasswordProtected,  ///< the database carries a password
    Truncated,          ///< the file is shorter than its own structure says
    Damaged,            ///< the reader failed, crashed or stalled on the file
    ImporterMissing,    ///< the helper program that reads Access files cannot be run
    CacheUnwritable,    ///< the copy of the database cannot be written to the cache folder
    BadConnectionString,///< the connection string names no data source
    MissingTable,       ///< the SQL names a table or query the database does not hold
    MissingParameter,   ///< a parameter of the SQL was given no value
    SqlError,           ///< any other failure of a query
    NotOpen,            ///< the connection or recordset is not open
    FileWriteFailed,    ///< a file (XML export) could not be written
};

/// An error of the data layer: a kind and a message in the program's words.
class DataError : public ProgramError {
public:
    DataError(DataErrorKind kind, QString message) : ProgramError(std::move(message)), m_kind(kind) {}

    DataErrorKind kind() const noexcept { return m_kind; }

private:
    DataErrorKind m_kind;
};

} // namespace data
