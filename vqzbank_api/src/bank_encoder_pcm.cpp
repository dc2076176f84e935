/*
 * Splits each 16-bit sample into bytes by shifts, so the host's byte order has no effect: 0x1234
 * gives 34 12, or 12 34 with bigEndian.
 */
#include "bank_encoder_pcm.h"

namespace VqzBank {

std::vector<uint8_t> encodePcm16(const std::vector<int16_t>& samples, bool bigEndian)
{
    std::vector<uint8_t> out(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); i++) {
        uint16_t u = (uint16_t)samples[i];
        out[2 * i + (bigEndian ? 1 : 0)] = (uint8_t)u;
        out[2 * i + (bigEndian ? 0 : 1)] = (uint8_t)(u >> 8);
    }
    return out;
}

} // namespace VqzBank
