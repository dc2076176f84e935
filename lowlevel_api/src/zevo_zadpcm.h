// ZADPCM: 4-bit adaptive PCM in 140-byte blocks of 256 samples per channel, a two-tap predictor and a shift per
// group of 32 samples. The reconstruction step here is the one both the decoder and the encoder's search use.
#pragma once

#include <stdint.h>

namespace Zevo {
namespace Zadpcm {

constexpr unsigned int kBlockSamples = 256;
constexpr unsigned int kGroupSamples = 32;
constexpr unsigned int kGroups = 8;
constexpr unsigned int kBlockBytes = 140;
constexpr unsigned int kHeaderBytes = 12;
constexpr int kMaxShift = 12;
constexpr int kCoefficientPairs = 5;

/// Predictor coefficient pairs (6 fraction bits); indices 5 to 7 predict nothing.
constexpr int kCoefficient1[8] = { 0, 60, 122, 115, 98, 0, 0, 0 };
constexpr int kCoefficient2[8] = { 0, 0, 60, 52, 55, 0, 0, 0 };

/// One reconstructed sample from a signed 4-bit code and the two previous samples.
inline int reconstruct(int code, int shift, int pair, int h1, int h2)
{
    int scaled = (int)((uint32_t)code << 28) >> (22 - shift);
    int sample = (scaled + kCoefficient1[pair & 7] * h1 - kCoefficient2[pair & 7] * h2) >> 6;
    return sample < -32768 ? -32768 : sample > 32767 ? 32767 : sample;
}

/// Decodes one group: four little-endian words of eight codes each, into `out` every `stride` samples.
void decodeGroup(const uint32_t words[4], int16_t* out, int pair, int shift, int* h1, int* h2, int stride);

/// Decodes one 140-byte block of one channel into `out` every `stride` samples.
void decodeBlock(const uint8_t* block, int16_t* out, int stride);

} // namespace Zadpcm
} // namespace Zevo
