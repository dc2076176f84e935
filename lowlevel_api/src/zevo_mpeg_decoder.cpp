#include "zevo_mpeg_decoder.h"

#include "zevo_debug.h"
#include "zevo_mpeg_tables.h"

#include <string.h>

namespace Zevo {

void mpegResetState(MPEGDecoderState* state)
{
    memset(state, 0, sizeof(*state));
    state->previousFrameSize = -1;
    state->synthOffset = 1;
}

ZEVO_RESULT mpegDecodeHeader(MPEGDecoderState* state, const MPEGDecodeContext& context,
    const unsigned char* bytes, int* rate, int* channels, int* readSize)
{
    const uint32_t h
        = (uint32_t)bytes[0] << 24 | (uint32_t)bytes[1] << 16 | (uint32_t)bytes[2] << 8 | bytes[3];
    if ((h & 0xFFE00000u) != 0xFFE00000u)
        return ZEVO_ERR_FORMAT;
    MPEGFrameHeader hd;
    memset(&hd, 0, sizeof(hd));
    hd.raw = h;
    if (h & (1u << 20)) {
        hd.lsf = (h & (1u << 19)) ? 0 : 1;
    } else {
        if (h & (1u << 19))
            return ZEVO_ERR_FORMAT;
        hd.lsf = 1;
        hd.mpeg25 = 1;
    }
    hd.layer = 4 - (int)((h >> 17) & 3);
    if (hd.layer != 2 && hd.layer != 3)
        return ZEVO_ERR_FORMAT;
    if (state->firstLayer == 0)
        state->firstLayer = hd.layer;
    else if (state->firstLayer != hd.layer)
        return ZEVO_ERR_FORMAT;
    const int rateField = (int)((h >> 10) & 3);
    if (rateField == 3)
        return ZEVO_ERR_FORMAT;
    hd.rateIndex = hd.mpeg25 ? rateField + 6 : rateField + 3 * hd.lsf;
    const int sampleRate = kMpegSampleRates[hd.rateIndex];
    if (rate)
        *rate = sampleRate;
    hd.bitrateIndex = (int)((h >> 12) & 15);
    if (hd.bitrateIndex == 0 || hd.bitrateIndex == 15)
        return ZEVO_ERR_FORMAT;
    hd.protection = (h & (1u << 16)) ? 0 : 1;
    hd.padding = (int)((h >> 9) & 1);
    hd.privateBit = (int)((h >> 8) & 1);
    hd.mode = (int)((h >> 6) & 3);
    hd.modeExtension = (int)((h >> 4) & 3);
    hd.copyright = (int)((h >> 3) & 1);
    hd.original = (int)((h >> 2) & 1);
    hd.emphasis = (int)(h & 3);
    hd.channels = hd.mode == 3 ? 1 : 2;
    const int kbps = kMpegBitrates[hd.lsf][hd.layer - 2][hd.bitrateIndex];

    if (hd.layer == 2) {
        if (!context.container) {
            const int l2 = kMpegBitrates[hd.lsf][0][hd.bitrateIndex];
            if (hd.mode != 3 && (l2 == 32 || l2 == 48 || l2 == 56 || l2 == 80))
                return ZEVO_ERR_FORMAT;
            if (hd.mode == 3 && l2 >= 224)
                return ZEVO_ERR_FORMAT;
        }
        if (hd.modeExtension && hd.mode != 1)
            return ZEVO_ERR_FORMAT;
    }
    if (channels)
        *channels = hd.channels;
    else if (!context.givenChannels && hd.channels != context.soundChannels)
        return ZEVO_ERR_FORMAT;

    int size;
    if (hd.layer == 2) {
        if (hd.lsf) {
            hd.layer2Table = 4;
        } else {
            static const uint8_t choice[3][2][16] = {
                { { 0, 2, 2, 2, 2, 2, 2, 0, 0, 0, 1, 1, 1, 1, 1, 0 },
                    { 0, 2, 2, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0 } },
                { { 0, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
                    { 0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
                { { 0, 3, 3, 3, 3, 3, 3, 0, 0, 0, 1, 1, 1, 1, 1, 0 },
                    { 0, 3, 3, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0 } },
            };
            hd.layer2Table = choice[hd.rateIndex][hd.channels == 1][hd.bitrateIndex];
        }
        hd.sblimit = mpegLayer2Table(hd.layer2Table).subbands;
        hd.jsbound = hd.mode == 1 ? 4 + 4 * hd.modeExtension : hd.sblimit;
        if (hd.jsbound > hd.sblimit)
            hd.jsbound = hd.sblimit;
        size = kbps * 144000 / sampleRate;
    } else {
        size = kbps * 144000 / (sampleRate << hd.lsf);
    }
    size += hd.padding - 4;
    if (size < 16 || size > MPEG_MAX_FRAME)
        return ZEVO_ERR_FORMAT;
    hd.frameSize = size;

    int read = size;
    if (context.container) {
        if (context.soundChannels > 2) {
            const int larger = size > state->previousFrameSize ? size : state->previousFrameSize;
            read = ((larger + 4 + 15) & ~15) - 4;
        } else if (hd.layer == 3) {
            read = ((size + 4 + 3) & ~3) - 4;
        }
    }
    if (readSize)
        *readSize = read;
    state->header = hd;
    state->frameSizeToDecode = size;
    return ZEVO_OK;
}

ZEVO_RESULT mpegDecodeFrame(MPEGDecoderState* state, const MPEGDecodeContext& context,
    const unsigned char* frame, short* out, int stride, unsigned int* samples)
{
    if (samples)
        *samples = 0;
    const unsigned char* data = frame;
    if (!state->frameSizeToDecode) {
        ZEVO_CHECK_RESULT(mpegDecodeHeader(state, context, frame, nullptr, nullptr, nullptr));
        data = frame + 4;
    }
    ZEVO_RESULT result;
    unsigned int count = 0;
    if (state->header.layer == 3)
        state->reservoirIndex ^= 1;
    unsigned char* buffer = state->reservoir[state->reservoirIndex] + MPEG_RESERVOIR_FRONT;
    memcpy(buffer, data, (size_t)state->header.frameSize);
    memset(buffer + state->header.frameSize, 0, 8);
    if (state->header.layer == 2) {
        result = mpegDecodeLayer2(state, out, stride);
        count = 1152;
    } else {
        result = mpegDecodeLayer3(state, out, stride, &count);
    }
    state->previousFrameSize = state->header.frameSize;
    state->frameSizeToDecode = 0;
    if (result != ZEVO_OK)
        return result;
    if (samples)
        *samples = count;
    return ZEVO_OK;
}

} // namespace Zevo
