// PCM encoders: 16-bit interleaved frames, little- or big-endian.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <vector>

namespace VqzBank {

std::vector<uint8_t> encodePcm16(const std::vector<int16_t>& samples, bool bigEndian);

} // namespace VqzBank
