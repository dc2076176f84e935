// Bounded reads of a module held in memory: bytes past the end read as 0.
#pragma once

#include <stdint.h>

namespace Zevo {

struct TrackerBytes
{
    const uint8_t* data;
    unsigned int size;

    uint8_t u8(unsigned int at) const { return at < size ? data[at] : 0; }
    unsigned int le16(unsigned int at) const { return u8(at) | (u8(at + 1) << 8); }
    unsigned int be16(unsigned int at) const { return (u8(at) << 8) | u8(at + 1); }
    unsigned int le32(unsigned int at) const { return le16(at) | (le16(at + 2) << 16); }
    /// Bytes that the file holds from `at` on, at most `wanted`.
    unsigned int available(unsigned int at, unsigned int wanted) const
    {
        if (at >= size)
            return 0;
        return size - at < wanted ? size - at : wanted;
    }
    void copyText(char* out, unsigned int at, unsigned int length) const
    {
        for (unsigned int i = 0; i < length; i++) {
            uint8_t c = u8(at + i);
            out[i] = (c < 0x20 || c > 0x7F) ? 0 : (char)c;
        }
        out[length] = 0;
    }
};

/// A module read whole into memory for an open; the memory goes with the object.
struct TrackerFile : TrackerBytes
{
    TrackerFile() : TrackerBytes { nullptr, 0 } {}
    ~TrackerFile();
    TrackerFile(const TrackerFile&) = delete;
    TrackerFile& operator=(const TrackerFile&) = delete;
};

} // namespace Zevo
