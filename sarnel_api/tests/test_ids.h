// Model ids for tests and benchmarks: a distinct valid id per number.
#pragma once

#include "zevo_common.h"

#include <stdint.h>
#include <string.h>

namespace RuntimeTest {

/// The id whose four little-endian words are w0..w3.
inline ZEVO_GUID guidFromWords(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3)
{
    uint32_t words[4] = { w0, w1, w2, w3 };
    ZEVO_GUID id;
    memcpy(&id, words, sizeof(id));
    return id;
}

inline ZEVO_GUID guid(uint32_t n) { return guidFromWords(n * 2654435761u + 1u, n, 0x1234u ^ n, 0xABCD0000u + n); }

} // namespace RuntimeTest
