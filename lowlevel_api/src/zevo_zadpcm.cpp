/*
 * Turns one 140-byte block into 256 samples. decodeBlock reads a predictor nibble and a shift
 * nibble for each group and two starting samples from the header, then decodeGroup rebuilds each
 * sample from the two before it. That history runs on from group to group, so groups must be
 * decoded in order, while a block needs nothing from the block before it.
 */
#include "zevo_zadpcm.h"
#include <stddef.h>

namespace Zevo {
namespace Zadpcm {

namespace {

uint32_t le32(const uint8_t* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

} // namespace

void decodeGroup(const uint32_t words[4], int16_t* out, int pair, int shift, int* h1, int* h2, int stride)
{
    int a = *h1, b = *h2;
    for (int w = 0; w < 4; w++) {
        uint32_t word = words[w];
        for (int k = 0; k < 8; k++) {
            // Sign-extends nibble k, lowest first: word 0xF0 with k = 1 shifts to 0xF0000000 and
            // comes back as -1.
            int code = (int)((int32_t)(word << (28 - 4 * k)) >> 28);
            int sample = reconstruct(code, shift, pair, a, b);
            b = a;
            a = sample;
            *out = (int16_t)sample;
            out += stride;
        }
    }
    *h1 = a;
    *h2 = b;
}

void decodeBlock(const uint8_t* block, int16_t* out, int stride)
{
    uint32_t pairs = le32(block);
    uint32_t shifts = le32(block + 4);
    int h1 = (int16_t)((uint16_t)block[8] | ((uint16_t)block[9] << 8));
    int h2 = (int16_t)((uint16_t)block[10] | ((uint16_t)block[11] << 8));
    for (unsigned int g = 0; g < kGroups; g++) {
        const uint8_t* p = block + kHeaderBytes + 16 * g;
        uint32_t words[4] = { le32(p), le32(p + 4), le32(p + 8), le32(p + 12) };
        decodeGroup(words, out + (size_t)g * kGroupSamples * (size_t)stride, (int)((pairs >> (4 * g)) & 7u),
                    (int)((shifts >> (4 * g)) & 0xFu), &h1, &h2, stride);
    }
}

} // namespace Zadpcm
} // namespace Zevo
