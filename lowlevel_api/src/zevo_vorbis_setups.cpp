#include "zevo_vorbis_setups.h"

#include <string.h>

extern const unsigned char kZevoVorbisSetupBlob[];
extern const unsigned int kZevoVorbisSetupBlobSize;

namespace Zevo {

namespace {

const int kMaxEntries = 4096;

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }

/// The records of the generated blob: u32 crc, u32 length, u16 short, u16 long, i32 base, u32 patch offset,
/// u32 patch length, then the packet or the patch.
struct Table
{
    PackedCodecSetup entries[kMaxEntries];
    int count = 0;
    uint32_t maxLength = 0;
    int maxLong = 0;
    Table()
    {
        const uint8_t* p = kZevoVorbisSetupBlob;
        const uint8_t* end = p + kZevoVorbisSetupBlobSize;
        while (end - p >= 24 && count < kMaxEntries) {
            PackedCodecSetup& e = entries[count];
            e.crc = le32(p);
            e.length = le32(p + 4);
            e.shortBlock = (uint16_t)(p[8] | (p[9] << 8));
            e.longBlock = (uint16_t)(p[10] | (p[11] << 8));
            const int32_t base = (int32_t)le32(p + 12);
            e.patchOffset = base < 0 ? 0 : le32(p + 16);
            e.patchLength = base < 0 ? 0 : le32(p + 20);
            e.data = p + 24;
            e.base = base < 0 || base >= count ? nullptr : entries[base].data;
            p += 24 + (base < 0 ? e.length : e.patchLength);
            if (p > end)
                break;
            if (e.length > maxLength)
                maxLength = e.length;
            if (e.longBlock > maxLong)
                maxLong = e.longBlock;
            count++;
        }
    }
};

const Table& table()
{
    static const Table t;
    return t;
}

} // namespace

int packedCodecSetupCount() noexcept { return table().count; }

const PackedCodecSetup* packedCodecSetup(int index) noexcept
{
    return index >= 0 && index < table().count ? &table().entries[index] : nullptr;
}

const PackedCodecSetup* findPackedCodecSetup(uint32_t crc) noexcept
{
    const Table& t = table();
    for (int i = 0; i < t.count; i++)
        if (t.entries[i].crc == crc)
            return &t.entries[i];
    return nullptr;
}

void assemblePackedCodecSetup(const PackedCodecSetup& e, uint8_t* out) noexcept
{
    if (!e.base) {
        memcpy(out, e.data, e.length);
        return;
    }
    memcpy(out, e.base, e.length);
    memcpy(out + e.patchOffset, e.data, e.patchLength);
}

uint32_t packedCodecSetupMaxLength() noexcept { return table().maxLength; }
int packedCodecSetupMaxLongBlock() noexcept { return table().maxLong; }

} // namespace Zevo
