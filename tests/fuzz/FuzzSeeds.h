#pragma once

// Seeds a fuzz target offers to the bounded driver used when libFuzzer is not available.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
/// A null-terminated list of seed inputs.
extern "C" const char *const *DelvescopeFuzzSeeds();
