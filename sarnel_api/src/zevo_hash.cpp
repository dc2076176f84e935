/*
 * Folds a run of bytes into two 32-bit results and joins them into one 64-bit key for a text.
 * Twelve bytes at a time are added to three running words and stirred by mix; the last one to
 * twelve bytes go through finalMix instead. Words are built byte by byte, so the result depends on
 * neither the alignment of the input nor the machine's byte order.
 */
#include "zevo_hash.h"

#include <string.h>

namespace Zevo {

// k has to stay within 1 to 31: at 0 or 32 one of the two shifts would be by the full width, which
// is undefined.
static inline uint32_t rotate(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

static inline void mix(uint32_t& a, uint32_t& b, uint32_t& c)
{
    a -= c; a ^= rotate(c, 4); c += b;
    b -= a; b ^= rotate(a, 6); a += c;
    c -= b; c ^= rotate(b, 8); b += a;
    a -= c; a ^= rotate(c, 16); c += b;
    b -= a; b ^= rotate(a, 19); a += c;
    c -= b; c ^= rotate(b, 4); b += a;
}

static inline void finalMix(uint32_t& a, uint32_t& b, uint32_t& c)
{
    c ^= b; c -= rotate(b, 14);
    a ^= c; a -= rotate(c, 11);
    b ^= a; b -= rotate(a, 25);
    c ^= b; c -= rotate(b, 16);
    a ^= c; a -= rotate(c, 4);
    b ^= a; b -= rotate(a, 14);
    c ^= b; c -= rotate(b, 24);
}

/// Little-endian word of up to four bytes.
static inline uint32_t word(const uint8_t* p, size_t n)
{
    uint32_t w = 0;
    for (size_t i = 0; i < n; i++)
        w |= (uint32_t)p[i] << (8 * i);
    return w;
}

void hashLittle2(const void* key, size_t length, uint32_t* primary, uint32_t* secondary)
{
    const uint8_t* k = static_cast<const uint8_t*>(key);
    uint32_t a = 0xdeadbeefu + (uint32_t)length + *primary;
    uint32_t b = a;
    uint32_t c = a + *secondary;
    // Strictly greater, so a full last block is left for finalMix: 24 bytes take one round here
    // and leave 12, not 0.
    while (length > 12) {
        a += word(k, 4);
        b += word(k + 4, 4);
        c += word(k + 8, 4);
        mix(a, b, c);
        length -= 12;
        k += 12;
    }
    // Reached only by an empty input, since the loop leaves at least one byte; the seeded words
    // are returned unstirred.
    if (length == 0) {
        *primary = c;
        *secondary = b;
        return;
    }
    a += word(k, length < 4 ? length : 4);
    if (length > 4)
        b += word(k + 4, length < 8 ? length - 4 : 4);
    if (length > 8)
        c += word(k + 8, length - 8);
    finalMix(a, b, c);
    *primary = c;
    *secondary = b;
}

uint64_t hashString64(const char* text)
{
    uint32_t primary = 0;
    uint32_t secondary = 0;
    hashLittle2(text, strlen(text), &primary, &secondary);
    return ((uint64_t)secondary << 32) | primary;
}

} // namespace Zevo
