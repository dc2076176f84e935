// The built-in table of Vorbis setup headers, one per encoder configuration, keyed by the CRC-32 of the packet.
// An entry is a whole packet or a patch over a whole packet of the same length.
#pragma once

#include <stdint.h>

namespace Zevo {

struct PackedCodecSetup
{
    const uint8_t* data;   // the packet (whole entry) or the patch bytes
    uint32_t length;       // bytes of the resulting packet
    uint32_t crc;
    const uint8_t* base;   // null for a whole entry
    uint32_t patchOffset;
    uint32_t patchLength;
    uint16_t shortBlock;   // block sizes of the configuration's identification header
    uint16_t longBlock;
};

int packedCodecSetupCount() noexcept;
const PackedCodecSetup* packedCodecSetup(int index) noexcept;
/// The entry of a CRC, or null.
const PackedCodecSetup* findPackedCodecSetup(uint32_t crc) noexcept;
/// Writes the entry's packet (length bytes).
void assemblePackedCodecSetup(const PackedCodecSetup& entry, uint8_t* out) noexcept;
/// Longest packet and largest long block of the table.
uint32_t packedCodecSetupMaxLength() noexcept;
int packedCodecSetupMaxLongBlock() noexcept;

} // namespace Zevo
