// MPEG audio frame decoder: layers II and III of MPEG-1, MPEG-2 and MPEG-2.5 in 32-bit float, with the bit
// reservoir and the polyphase synthesis, one frame per call into interleaved 16-bit PCM. Never allocates.
#pragma once

#include "zevo_common.h"

#include <stdint.h>
#include <string.h>

namespace Zevo {

struct MPEGFrameHeader
{
    int channels;
    int jsbound;
    int sblimit;
    int layer2Table;
    int lsf;
    int mpeg25;
    int layer;
    int protection;
    int bitrateIndex;
    int rateIndex;
    int padding;
    int privateBit;
    int mode;
    int modeExtension;
    int copyright;
    int original;
    int emphasis;
    int frameSize; ///< Bytes after the 4-byte header.
    uint32_t raw;
};

/// How the codec uses the decoder: container data, the sound's channels, channels given with the memory.
struct MPEGDecodeContext
{
    bool container;
    int soundChannels;
    int givenChannels;
};

enum
{
    MPEG_RESERVOIR_BYTES = 2304,
    MPEG_RESERVOIR_FRONT = 512,
    MPEG_MAX_FRAME = 1792
};

struct alignas(16) MPEGDecoderState
{
    float synth[2][16][64]; ///< Per channel the last 16 matrixed vectors (even and odd halves side by side).
    float overlap[2][576]; ///< Layer III hybrid filterbank overlap per channel.
    unsigned char reservoir[2][MPEG_RESERVOIR_BYTES + 16];
    int reservoirIndex;
    int mainDataBytes; ///< Bytes of main data the previous frame put at offset 512 of its buffer.
    int mainDataValid; ///< Bytes of main data valid in that buffer, ending at 512 + mainDataBytes.
    const unsigned char* readPointer;
    int readBit;
    MPEGFrameHeader header;
    int firstLayer;
    int frameSizeToDecode;
    int previousFrameSize;
    int synthOffset;
};

/// Clears a state as after a reset: no previous frame, synthesis offset 1, layer lock clear.
void mpegResetState(MPEGDecoderState* state);

/// Decodes and checks a 4-byte header. Out pointers may be null; a null channel count means the frame is
/// about to be decoded (the channel count must then suit the sound). 0 or ZEVO_ERR_FORMAT.
ZEVO_RESULT mpegDecodeHeader(MPEGDecoderState* state, const MPEGDecodeContext& context,
    const unsigned char* bytes, int* rate, int* channels, int* readSize);

/// Decodes one frame (header first, unless one is pending) into PCM16 at out[n * stride + c] (out may be
/// null). Reports 1152 samples for layer II, 576 per granule for layer III. 0, ZEVO_ERR_FILE_BAD or 19.
ZEVO_RESULT mpegDecodeFrame(MPEGDecoderState* state, const MPEGDecodeContext& context,
    const unsigned char* frame, short* out, int stride, unsigned int* samples);

// Parts of the decoder.
ZEVO_RESULT mpegDecodeLayer2(MPEGDecoderState* state, short* out, int stride);
ZEVO_RESULT mpegDecodeLayer3(MPEGDecoderState* state, short* out, int stride, unsigned int* samples);
/// One synthesis step: 32 subband samples per channel to 32 PCM samples per channel at out[n * stride + c].
void mpegSynthesis(
    MPEGDecoderState* state, const float* const* subbands, int channels, short* out, int stride);

/// A synthesis output as 16-bit PCM: scaled by 32767, saturated, truncated toward zero.
inline short mpegPcm16(float v)
{
    const float s = v * 32767.0f;
    if (s >= 32767.0f)
        return 32767;
    if (s <= -32768.0f)
        return -32768;
    return (short)s;
}

/// MSB-first reader over a buffer with at least 8 readable bytes behind `end`.
struct MpegBits
{
    const unsigned char* base;
    uint32_t pos;
    uint32_t end;

    /// The next 57 bits (at least) at the top, the rest of the 64 following them.
    inline uint64_t peek64() const
    {
        uint64_t v;
        memcpy(&v, base + (pos >> 3), 8);
        return __builtin_bswap64(v) << (pos & 7);
    }
    inline uint32_t peek32() const { return (uint32_t)(peek64() >> 32); }
    inline uint32_t get(int n)
    {
        if (!n)
            return 0;
        const uint32_t v = peek32() >> (32 - n);
        pos += (uint32_t)n;
        return v;
    }
    inline bool overrun() const { return pos > end; }
};

} // namespace Zevo
