#pragma once

// Errors as the user reads them. The program's own errors (the map engine's GisError, the
// data layer's DataError) derive from ProgramError and carry a message in the program's
// words; errorMessage() turns any exception into a text fit for a message box or a report.

#include <QByteArray>
#include <QString>

#include <exception>
#include <utility>

/// An error of this program: a message in its words, ready to show.
class ProgramError : public std::exception {
public:
    explicit ProgramError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    /// The message as the user should read it.
    const QString &message() const noexcept { return m_message; }
    /// The message in UTF-8.
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

/// The message of any exception for the user: a ProgramError's own message, else the
/// library's text (taken as UTF-8).
QString errorMessage(const std::exception &error);
/// The same for an exception caught with `catch (...)` (std::current_exception()); one that
/// is no std::exception gives a general text. An empty pointer gives an empty text.
QString errorMessage(const std::exception_ptr &error);
