// Byte layout of the "VQZ5" sample-bank container, shared by the container writer and the engine's reader:
// main header, packed sub-sound header words, metadata chunk heads, rate and channel codes, chunk types and
// the 32-byte alignment of the data. All values are little-endian.
#pragma once

#include <stdint.h>
#include <string.h>

namespace Zevo {
namespace Vqz5 {

constexpr unsigned int kMainHeaderBytes = 60;
constexpr unsigned int kSubVersion = 1;
constexpr unsigned int kDataAlign = 32;
constexpr unsigned int kWordBytes = 8;
constexpr unsigned int kChunkHeadBytes = 4;
constexpr unsigned int kMaxChunkPayload = 0xFFFFFFu;
constexpr unsigned int kMaxLengthField = 0x3FFFFFFFu;
constexpr unsigned int kMaxDataOffsetUnits = (1u << 27) - 1;
constexpr unsigned int kSyncNameBytes = 256;
constexpr unsigned int kSyncRecordBytes = 4 + kSyncNameBytes;
constexpr unsigned int kSyncNoNameRecordBytes = 4;

/// Header flag bits.
enum : uint32_t
{
    FLAG_BIG_ENDIAN = 0x1,
    FLAG_NON_INTERLEAVED = 0x2
};

/// Metadata chunk types.
enum : unsigned int
{
    CHUNK_LENGTH = 0,
    CHUNK_CHANNELS8 = 1,
    CHUNK_FREQUENCY = 2,
    CHUNK_LOOP = 3,
    CHUNK_SYNC = 4,
    CHUNK_SYNC_NONAME = 5,
    CHUNK_XMA_SEEK = 6,
    CHUNK_SPEAKERMAP = 8,
    CHUNK_AT9_SETUP = 9,
    CHUNK_VORBIS_SETUP = 11,
    CHUNK_PEAK = 13,
    CHUNK_CHANNELS = 14
};

struct MainHeader
{
    char magic[4];
    uint32_t subVersion;
    int32_t numSubSounds;
    uint32_t headerChunkSize;
    uint32_t namesChunkSize;
    uint32_t dataChunkSize;
    uint32_t format;
    uint32_t dataVersion;
    uint32_t flags;
    uint8_t identity[16];
};

inline void putLE32(uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

inline uint32_t getLE32(const uint8_t* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

inline void putLE64(uint8_t* p, uint64_t v)
{
    putLE32(p, (uint32_t)v);
    putLE32(p + 4, (uint32_t)(v >> 32));
}

inline uint64_t getLE64(const uint8_t* p) { return (uint64_t)getLE32(p) | ((uint64_t)getLE32(p + 4) << 32); }

/// The 60 bytes of a main header; the reserved bytes 36..43 are zero.
inline void packMainHeader(const MainHeader& h, uint8_t out[kMainHeaderBytes])
{
    memset(out, 0, kMainHeaderBytes);
    memcpy(out, h.magic, 4);
    putLE32(out + 4, h.subVersion);
    putLE32(out + 8, (uint32_t)h.numSubSounds);
    putLE32(out + 12, h.headerChunkSize);
    putLE32(out + 16, h.namesChunkSize);
    putLE32(out + 20, h.dataChunkSize);
    putLE32(out + 24, h.format);
    putLE32(out + 28, h.dataVersion);
    putLE32(out + 32, h.flags);
    memcpy(out + 44, h.identity, 16);
}

inline void unpackMainHeader(const uint8_t in[kMainHeaderBytes], MainHeader* h)
{
    memcpy(h->magic, in, 4);
    h->subVersion = getLE32(in + 4);
    h->numSubSounds = (int32_t)getLE32(in + 8);
    h->headerChunkSize = getLE32(in + 12);
    h->namesChunkSize = getLE32(in + 16);
    h->dataChunkSize = getLE32(in + 20);
    h->format = getLE32(in + 24);
    h->dataVersion = getLE32(in + 28);
    h->flags = getLE32(in + 32);
    memcpy(h->identity, in + 44, 16);
}

/// Fields of one sub-sound header word.
struct SubSoundWord
{
    bool hasChunks;
    unsigned int rateCode;
    unsigned int channelCode;
    unsigned int dataOffsetUnits;
    unsigned int length;
};

/// Packs a word; every field is cut to its width (callers check the limits first).
inline uint64_t packSubSoundWord(const SubSoundWord& w)
{
    return (uint64_t)(w.hasChunks ? 1u : 0u) | ((uint64_t)(w.rateCode & 0xFu) << 1)
        | ((uint64_t)(w.channelCode & 0x3u) << 5) | ((uint64_t)(w.dataOffsetUnits & kMaxDataOffsetUnits) << 7)
        | ((uint64_t)(w.length & kMaxLengthField) << 34);
}

inline SubSoundWord unpackSubSoundWord(uint64_t v)
{
    SubSoundWord w;
    w.hasChunks = (v & 1u) != 0;
    w.rateCode = (unsigned int)((v >> 1) & 0xFu);
    w.channelCode = (unsigned int)((v >> 5) & 0x3u);
    w.dataOffsetUnits = (unsigned int)((v >> 7) & kMaxDataOffsetUnits);
    w.length = (unsigned int)((v >> 34) & kMaxLengthField);
    return w;
}

struct ChunkHead
{
    bool more;
    unsigned int size;
    unsigned int type;
};

inline uint32_t packChunkHead(const ChunkHead& c)
{
    return (c.more ? 1u : 0u) | ((c.size & kMaxChunkPayload) << 1) | ((c.type & 0x7Fu) << 25);
}

inline ChunkHead unpackChunkHead(uint32_t v)
{
    ChunkHead c;
    c.more = (v & 1u) != 0;
    c.size = (v >> 1) & kMaxChunkPayload;
    c.type = (v >> 25) & 0x7Fu;
    return c;
}

constexpr int kRates[11] = { 4000, 8000, 11000, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 96000 };
constexpr int kChannelCounts[4] = { 1, 2, 6, 8 };

/// Rate code of a rate in Hz, or -1 when the rate has none.
inline int rateCodeOf(int hz)
{
    for (int i = 0; i < 11; i++)
        if (kRates[i] == hz)
            return i;
    return -1;
}

/// Rate of a code; codes 11 to 15 have none (0).
inline int rateOfCode(unsigned int code) { return code < 11 ? kRates[code] : 0; }

inline int channelCodeOf(int channels)
{
    for (int i = 0; i < 4; i++)
        if (kChannelCounts[i] == channels)
            return i;
    return -1;
}

inline int channelsOfCode(unsigned int code) { return kChannelCounts[code & 3u]; }

/// Bytes of zero padding that bring `position` to the next multiple of 32.
inline unsigned int paddingTo32(uint64_t position) { return (unsigned int)((kDataAlign - position % kDataAlign) % kDataAlign); }

/// Byte reversal of the bits of a byte (bit 0 with bit 7, ...).
inline uint8_t reverseBits(uint8_t b)
{
    b = (uint8_t)(((b & 0xF0u) >> 4) | ((b & 0x0Fu) << 4));
    b = (uint8_t)(((b & 0xCCu) >> 2) | ((b & 0x33u) << 2));
    b = (uint8_t)(((b & 0xAAu) >> 1) | ((b & 0x55u) << 1));
    return b;
}

} // namespace Vqz5
} // namespace Zevo
