/*
 * Computes CRC-32 one byte at a time through a 256-entry table that is built from the polynomial
 * at compile time.
 */
#include "zevo_crc32.h"

namespace Zevo {

namespace {

struct Crc32Table
{
    uint32_t entries[256];
    constexpr Crc32Table() : entries()
    {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[i] = c;
        }
    }
};

constexpr Crc32Table kTable;

} // namespace

uint32_t crc32Update(uint32_t crc, const void* data, size_t bytes) noexcept
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // Undoes the final inversion of the previous call, so chained calls equal one pass; a first
    // crc of 0 becomes all ones.
    crc = ~crc;
    for (size_t i = 0; i < bytes; i++)
        crc = kTable.entries[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

} // namespace Zevo
