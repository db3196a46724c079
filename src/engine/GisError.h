#pragma once

// The map engine's error: every failure the engine raises to the program is one of these,
// with a message in the program's words (library messages are folded into it). Turn any
// exception into a text with errorMessage() (common/ErrorMessage.h).

#include "common/ErrorMessage.h"

namespace gis {

class GisError : public ProgramError {
public:
    explicit GisError(const QString &message) : ProgramError(message) {}
};

} // namespace gis
