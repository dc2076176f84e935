// ZADPCM encoder: per group of 32 samples, the coefficient pair and shift whose reconstruction is closest to the
// source; blocks of 256 samples per channel, one frame of blocks per 256 sample frames.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <vector>

namespace VqzBank {

/// Encodes interleaved 16-bit frames; `reconstruction` (optional) receives what a decoder will produce for
/// the `frames` frames.
std::vector<uint8_t> encodeZadpcm(const std::vector<int16_t>& samples, int channels, uint32_t frames,
                                  std::vector<int16_t>* reconstruction = nullptr);

} // namespace VqzBank
