#include "zevo_codec_it.h"

namespace Zevo {

namespace {

/// One compressed block: its stored bytes and a reader of bits, least significant first (as from consecutive
/// little-endian 32-bit words). Nothing past the stored bytes is read: bits there are 0.
struct BlockReader
{
    const uint8_t* bytes;
    unsigned int length;
    unsigned long long bit;

    unsigned int read(int n)
    {
        unsigned int value = 0;
        for (int i = 0; i < n; i++, bit++) {
            const unsigned long long byte = bit >> 3;
            if (byte < length && (bytes[byte] >> (bit & 7)) & 1)
                value |= 1u << i;
        }
        return value;
    }
};

/// Takes the next block at the cursor: a u16 byte length and that many bytes, all inside the span.
bool takeBlock(ITSampleCursor* cursor, BlockReader* block)
{
    if (cursor->end - cursor->at < 2)
        return false;
    const unsigned int length = cursor->at[0] | (cursor->at[1] << 8);
    if ((unsigned long long)(cursor->end - cursor->at - 2) < length)
        return false;
    block->bytes = cursor->at + 2;
    block->length = length;
    block->bit = 0;
    cursor->at += 2 + length;
    return true;
}

/// The shared scheme; `Bits` is 8 or 16.
template <int Bits, typename Sample>
ZEVO_RESULT decompress(ITSampleCursor* cursor, Sample* destination, unsigned int count, bool delta, int stride)
{
    if (!cursor || !destination || stride < 1)
        return ZEVO_ERR_INVALID_PARAM;
    const int topWidth = Bits + 1;
    const int escapeBits = Bits == 8 ? 3 : 4;
    const unsigned int blockSamples = Bits == 8 ? 0x8000 : 0x4000;
    const unsigned int mask = (1u << Bits) - 1;
    unsigned int done = 0;
    while (done < count) {
        BlockReader block;
        if (!takeBlock(cursor, &block))
            return ZEVO_ERR_FORMAT;
        const unsigned int todo = count - done < blockSamples ? count - done : blockSamples;
        int width = topWidth;
        unsigned int first = 0, second = 0;
        unsigned int produced = 0;
        while (produced < todo) {
            if (width > topWidth)
                return ZEVO_ERR_FORMAT;
            const unsigned int v = block.read(width);
            if (width < 7) {
                if (v == 1u << (width - 1)) {
                    const int e = (int)block.read(escapeBits) + 1;
                    width = e >= width ? e + 1 : e;
                    continue;
                }
            } else if (width < topWidth) {
                const unsigned int border = (mask >> (topWidth - width)) - (Bits == 8 ? 4u : 8u);
                if (v > border && v <= border + (Bits == 8 ? 8u : 16u)) {
                    const int next = (int)(v - border);
                    width = next >= width ? next + 1 : next;
                    continue;
                }
            } else if (v & (1u << Bits)) {
                width = (int)(v & 0xFF) + 1;
                continue;
            }
            unsigned int value;
            if (width < Bits) {
                const int shift = 32 - width;
                value = (unsigned int)((int)(v << shift) >> shift);
            } else {
                value = v & mask;
            }
            first = (first + value) & mask;
            second = (second + first) & mask;
            destination[(size_t)(done + produced) * (size_t)stride] = (Sample)(delta ? second : first);
            produced++;
        }
        done += produced;
    }
    return ZEVO_OK;
}

} // namespace

ZEVO_RESULT CodecIT::decompressSample8(ITSampleCursor* cursor, int8_t* destination, unsigned int count, bool delta,
                                       int stride)
{
    return decompress<8>(cursor, destination, count, delta, stride);
}

ZEVO_RESULT CodecIT::decompressSample16(ITSampleCursor* cursor, int16_t* destination, unsigned int count, bool delta,
                                        int stride)
{
    return decompress<16>(cursor, destination, count, delta, stride);
}

} // namespace Zevo
