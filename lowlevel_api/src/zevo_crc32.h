// CRC-32 with the reflected polynomial 0xEDB88320, initial value all ones and final inversion (the zlib one).
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace Zevo {

/// Continues a CRC over more bytes; start with crc = 0.
uint32_t crc32Update(uint32_t crc, const void* data, size_t bytes) noexcept;
inline uint32_t crc32(const void* data, size_t bytes) noexcept { return crc32Update(0, data, bytes); }

} // namespace Zevo
