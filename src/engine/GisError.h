#pragma once

// The map engine's error: every failure the engine raises to the program is one of these,
// with a message in the program's words (library messages are folded into it).

#include <QString>

#include <stdexcept>

namespace gis {

class GisError : public std::runtime_error {
public:
    explicit GisError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    /// The message as the user should read it.
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

/// The message of any exception for the user: an engine error's own, else the library's text.
inline QString errorMessage(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const GisError *>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

} // namespace gis
