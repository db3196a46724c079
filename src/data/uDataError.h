#pragma once

// The one error type of the attribute data layer. Every failure of opening, importing or
// querying a database reaches callers as a DataError whose kind says what went wrong, so
// that, for example, the version read can tell a missing version table from a broken file.

#include <QString>

#include <exception>
#include <string>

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
class DataError : public std::exception {
public:
    DataError(DataErrorKind kind, QString message)
        : m_kind(kind), m_message(std::move(message)), m_utf8(m_message.toStdString()) {}

    DataErrorKind kind() const noexcept { return m_kind; }
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    DataErrorKind m_kind;
    QString m_message;
    std::string m_utf8;
};

} // namespace data
