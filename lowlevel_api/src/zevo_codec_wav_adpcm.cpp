// IMA ADPCM block decoding of the WAV codec.
#include "zevo_codec_wav.h"

namespace Zevo {

namespace {

// ImaChannel::index selects the entry, 0 to 88. Neighbouring steps differ by roughly a tenth at
// the larger sizes, so a few codes are enough to follow a loud or a quiet passage.
const int IMA_STEP_TABLE[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767
};
// Indexed by the low three bits of a code; the sign bit plays no part. Magnitudes 0 to 3 shrink
// the next step slightly, 4 to 7 enlarge it quickly.
const int IMA_INDEX_TABLE[8] = { -1, -1, -1, -1, 2, 4, 6, 8 };
const int IMA_MAX_INDEX = 88;

// Running state of one channel. Each code changes both fields, so codes must be decoded in stream
// order, and readHeader must set the state afresh at the start of a block.
struct ImaChannel
{
    int predictor;
    int index;

    // Builds the difference from shifted copies of the step, then clamps the sum to 16 bits. With
    // predictor 0, index 0 and code 7, the step is 7, the difference is 0 + 1 + 3 + 7 = 11, and
    // the index becomes 8.
    short decode(unsigned int code)
    {
        int step = IMA_STEP_TABLE[index];
        int diff = step >> 3;
        if (code & 1)
            diff += step >> 2;
        if (code & 2)
            diff += step >> 1;
        if (code & 4)
            diff += step;
        if (code & 8)
            diff = -diff;
        predictor += diff;
        if (predictor > 32767)
            predictor = 32767;
        else if (predictor < -32768)
            predictor = -32768;
        index += IMA_INDEX_TABLE[code & 7];
        if (index < 0)
            index = 0;
        else if (index > IMA_MAX_INDEX)
            index = IMA_MAX_INDEX;
        return (short)predictor;
    }
};

// Reads a channel header (predictor, step index); a step index above 88 is a broken block.
bool readHeader(const unsigned char* header, ImaChannel* channel)
{
    // The cast through short restores the sign: bytes FF FF give -1, not 65535.
    channel->predictor = (short)(uint16_t)(header[0] | (header[1] << 8));
    channel->index = header[2];
    return channel->index <= IMA_MAX_INDEX;
}

} // namespace

// Writes one channel, stride shorts apart, so a caller can fill one lane of an interleaved buffer.
// A broken header ends the call, with the blocks before it already written.
ZEVO_RESULT imaAdpcmDecodeMono(const unsigned char* blocks, short* destination, unsigned int blockCount,
                               unsigned int blockBytes, unsigned int samplesPerBlock, int stride)
{
    if (!blocks || !destination || samplesPerBlock == 0 || stride <= 0)
        return ZEVO_ERR_INVALID_PARAM;
    // The header and every code of a block must lie inside it.
    if (4ull + (samplesPerBlock - 1 + 1) / 2 > blockBytes)
        return ZEVO_ERR_FILE_BAD;
    for (unsigned int b = 0; b < blockCount; b++) {
        const unsigned char* block = blocks + (size_t)b * blockBytes;
        ImaChannel channel;
        if (!readHeader(block, &channel))
            return ZEVO_ERR_FILE_BAD;
        short* out = destination + (size_t)b * samplesPerBlock * (size_t)stride;
        // The header's predictor is itself the first sample, so a block holds samplesPerBlock - 1
        // codes.
        out[0] = (short)channel.predictor;
        unsigned int written = 1;
        const unsigned char* codes = block + 4;
        while (written < samplesPerBlock) {
            unsigned int byte = *codes++;
            out[(size_t)written++ * stride] = channel.decode(byte & 0xF);
            // The low nibble comes first. With 4 samples per block there are 3 codes in 2 bytes,
            // and the last high nibble is skipped.
            if (written < samplesPerBlock)
                out[(size_t)written++ * stride] = channel.decode(byte >> 4);
        }
    }
    return ZEVO_OK;
}

ZEVO_RESULT imaAdpcmDecodeStereo(const unsigned char* blocks, short* destination, unsigned int blockCount,
                                 unsigned int blockBytes, unsigned int samplesPerBlock)
{
    if (!blocks || !destination || samplesPerBlock == 0)
        return ZEVO_ERR_INVALID_PARAM;
    // Codes come in groups of eight frames, rounded up: 10 samples leave 9 codes, hence 2 groups
    // and 8 + 16 = 24 bytes at least.
    unsigned long long groups = (samplesPerBlock - 1 + 7) / 8;
    if (8ull + groups * 8 > blockBytes)
        return ZEVO_ERR_FILE_BAD;
    for (unsigned int b = 0; b < blockCount; b++) {
        const unsigned char* block = blocks + (size_t)b * blockBytes;
        ImaChannel channel[2];
        if (!readHeader(block, &channel[0]) || !readHeader(block + 4, &channel[1]))
            return ZEVO_ERR_FILE_BAD;
        short* out = destination + (size_t)b * samplesPerBlock * 2;
        out[0] = (short)channel[0].predictor;
        out[1] = (short)channel[1].predictor;
        const unsigned char* group = block + 8;
        unsigned int remaining = samplesPerBlock - 1;
        unsigned int frame = 1;
        while (remaining > 0) {
            unsigned int count = remaining < 8 ? remaining : 8;
            for (int ch = 0; ch < 2; ch++) {
                // Each group holds four bytes for channel 0, then four for channel 1.
                const unsigned char* codes = group + ch * 4;
                for (unsigned int k = 0; k < count; k++) {
                    unsigned int byte = codes[k / 2];
                    unsigned int code = (k & 1) ? (byte >> 4) : (byte & 0xF);
                    out[(size_t)(frame + k) * 2 + ch] = channel[ch].decode(code);
                }
            }
            frame += count;
            remaining -= count;
            group += 8;
        }
    }
    return ZEVO_OK;
}

} // namespace Zevo
