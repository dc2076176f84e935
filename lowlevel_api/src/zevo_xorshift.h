// The xorshift128 generator over four 32-bit words, as the engine's random source and the noise oscillator use it.
#pragma once

#include <stdint.h>

namespace Zevo {

/// Advances the four words one step and returns the new last word.
inline uint32_t xorshift128Step(uint32_t* s) noexcept
{
    const uint32_t t = s[0] ^ (s[0] << 11);
    s[0] = s[1];
    s[1] = s[2];
    s[2] = s[3];
    s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
    return s[3];
}

} // namespace Zevo
