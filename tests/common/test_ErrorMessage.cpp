/*
 * Checks the text that errorMessage gives for an exception object or pointer: the message of a
 * ProgramError, the what() text of a standard exception read as UTF-8, a fixed sentence for other
 * thrown values, and an empty string for a null pointer.
 */
#include "common/ErrorMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

class LayerError : public ProgramError {
public:
    using ProgramError::ProgramError;
};

// Really throws and catches, because current_exception is null unless an exception is being
// handled. Gives null if raise returns normally.
std::exception_ptr thrown(const std::function<void()> &raise)
{
    try {
        raise();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

TEST(ErrorMessage, OwnErrorsGiveTheirMessageAndOthersTheirText)
{
    const QString message = QStringLiteral("The layer \u201CFen\u201D cannot be read");
    const LayerError own(message);
    EXPECT_EQ(errorMessage(own), message);
    EXPECT_STREQ(own.what(), message.toUtf8().constData());

    struct Case {
        std::exception_ptr error;
        QString expected;
    };
    const Case cases[] = {
        {thrown([&] { throw LayerError(message); }), message},
        {thrown([] { throw std::runtime_error("Caf\xC3\xA9 closed"); }), QStringLiteral("Caf\u00E9 closed")},
        {thrown([] { throw 42; }), QStringLiteral("An unexpected error occurred.")},
        {nullptr, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(errorMessage(c.error), c.expected);
}
