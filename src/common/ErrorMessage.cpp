/*
 * Turns exceptions into text for the user: the pointer version rethrows to learn the type and
 * passes a std::exception to the reference version.
 */
#include "common/ErrorMessage.h"

QString errorMessage(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const ProgramError *>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

QString errorMessage(const std::exception_ptr &error)
{
    // Rethrowing an empty pointer is undefined, so it is answered first.
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return errorMessage(e);
    } catch (...) {
        return QStringLiteral("An unexpected error occurred.");
    }
}
