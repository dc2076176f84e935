// IT sample decompression against the test's own compressor: 8-bit and 16-bit, IT 2.14 and 2.15, fixed widths
// and explicit width changes, blocks and damaged spans.
#include "tracker_song_writer.h"

#include "zevo_codec_it.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zevo;
using namespace TrackerTest;

namespace {

std::vector<int> wave(size_t count, int bits, unsigned int seed)
{
    std::vector<int> out(count);
    const int range = 1 << (bits - 1);
    unsigned int x = seed;
    for (size_t i = 0; i < count; i++) {
        x = x * 1103515245u + 12345u;
        out[i] = (int)((x >> 8) % (unsigned int)(2 * range)) - range;
    }
    return out;
}

/// A triangle of steps of 1 (8-bit) or 3 (16-bit): its steps, and steps of steps, fit narrow widths.
std::vector<int> smooth(size_t count, int bits)
{
    std::vector<int> out(count);
    const int step = bits == 8 ? 1 : 3;
    for (size_t i = 0; i < count; i++) {
        const int t = (int)(i % 32) < 16 ? (int)(i % 32) : 32 - (int)(i % 32);
        out[i] = step * (t - 8);
    }
    return out;
}

template <typename Sample>
std::vector<int> decode(const Bytes& data, size_t count, int bits, bool delta, int stride, ZEVO_RESULT* result)
{
    std::vector<Sample> out(count * (size_t)stride, (Sample)0x55);
    ITSampleCursor cursor = { data.data(), data.data() + data.size() };
    if (bits == 8)
        *result = CodecIT::decompressSample8(&cursor, (int8_t*)out.data(), (unsigned int)count, delta, stride);
    else
        *result = CodecIT::decompressSample16(&cursor, (int16_t*)out.data(), (unsigned int)count, delta, stride);
    std::vector<int> values;
    for (size_t i = 0; i < count; i++)
        values.push_back(out[i * (size_t)stride]);
    return values;
}

TEST(TrackerITSamples, CompressedSamplesEqualTheEncodersInput)
{
    struct Case
    {
        const char* name;
        int bits;
        bool delta;
        size_t count;
        bool smoothSignal;
        std::vector<std::pair<size_t, int>> widths;
    };
    const Case cases[] = {
        { "8-bit 2.14 at width 9", 8, false, 3000, false, {} },
        { "8-bit 2.15 at width 9", 8, true, 3000, false, {} },
        { "8-bit over two blocks", 8, false, 0x8000 + 500, false, {} },
        { "16-bit 2.14 at width 17", 16, false, 3000, false, {} },
        { "16-bit 2.15 over two blocks", 16, true, 0x4000 + 700, false, {} },
        { "8-bit widths 9, 7, 8, 5, 9", 8, false, 2000, true, { { 100, 7 }, { 400, 8 }, { 800, 5 }, { 1500, 9 } } },
        { "8-bit 2.15 widths 9, 3, 6, 9", 8, true, 2000, true, { { 10, 3 }, { 600, 6 }, { 1200, 9 } } },
        { "16-bit widths 17, 12, 16, 6, 17", 16, false, 3000, true,
          { { 50, 12 }, { 700, 16 }, { 1400, 6 }, { 2100, 17 } } },
        { "16-bit 2.15 widths 17, 8, 4, 17", 16, true, 3000, true, { { 5, 8 }, { 900, 4 }, { 2000, 17 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> input = c.smoothSignal ? smooth(c.count, c.bits) : wave(c.count, c.bits, 7);
        const Bytes packed = compressIT(input, c.bits, c.delta, c.widths);
        ASSERT_FALSE(packed.empty()) << "the signal fits the widths";
        ZEVO_RESULT result = ZEVO_ERR_INTERNAL;
        const std::vector<int> output = c.bits == 8 ? decode<int8_t>(packed, c.count, 8, c.delta, 1, &result)
                                                    : decode<int16_t>(packed, c.count, 16, c.delta, 1, &result);
        EXPECT_EQ(result, ZEVO_OK);
        ASSERT_EQ(output.size(), input.size());
        for (size_t i = 0; i < input.size(); i++)
            ASSERT_EQ(output[i], input[i]) << i;
        if (!c.widths.empty()) {
            const Bytes fixed = compressIT(input, c.bits, c.delta, {});
            EXPECT_LT(packed.size(), fixed.size()) << "narrow widths pack smaller";
        }
    }
}

TEST(TrackerITSamples, StridesAndDamagedSpans)
{
    // A stride of 2 fills every other sample (one channel of a stereo sample).
    const std::vector<int> input = wave(500, 8, 3);
    const Bytes packed = compressIT(input, 8, false, {});
    ZEVO_RESULT result = ZEVO_ERR_INTERNAL;
    std::vector<int8_t> out(1000, 0x55);
    ITSampleCursor cursor = { packed.data(), packed.data() + packed.size() };
    ASSERT_EQ(CodecIT::decompressSample8(&cursor, out.data(), 500, false, 2), ZEVO_OK);
    for (size_t i = 0; i < 500; i++) {
        ASSERT_EQ(out[i * 2], input[i]) << i;
        ASSERT_EQ(out[i * 2 + 1], 0x55) << i;
    }
    EXPECT_EQ(cursor.at, packed.data() + packed.size());

    // A block longer than the span ends the channel; what was not decoded stays as it was.
    Bytes cut = packed;
    cut.resize(cut.size() / 2);
    const std::vector<int> partial = decode<int8_t>(cut, 500, 8, false, 1, &result);
    EXPECT_EQ(result, ZEVO_ERR_FORMAT);
    for (int v : partial)
        ASSERT_EQ(v, 0x55);
    // A block whose bits run out reads zeros past its stored bytes: the remaining deltas are 0.
    Bytes shortBlock = packed;
    const unsigned int stored = shortBlock[0] | (shortBlock[1] << 8);
    const unsigned int keep = stored / 2;
    shortBlock[0] = (uint8_t)keep;
    shortBlock[1] = (uint8_t)(keep >> 8);
    shortBlock.resize(2 + keep);
    const std::vector<int> held = decode<int8_t>(shortBlock, 500, 8, false, 1, &result);
    EXPECT_EQ(result, ZEVO_OK);
    const size_t whole = keep * 8 / 9;
    for (size_t i = 0; i < whole; i++)
        ASSERT_EQ(held[i], input[i]) << i;
    for (size_t i = whole + 1; i < 500; i++)
        ASSERT_EQ(held[i], held[whole]) << i;
    // A width above the format's (from width 9: 0x100 | 0xFF asks for 256) ends with a format error.
    Bytes wide = { 2, 0, 0xFF, 0x01 };
    decode<int8_t>(wide, 10, 8, false, 1, &result);
    EXPECT_EQ(result, ZEVO_ERR_FORMAT);
    // No cursor or destination.
    EXPECT_EQ(CodecIT::decompressSample8(nullptr, out.data(), 1, false, 1), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(CodecIT::decompressSample16(&cursor, nullptr, 1, false, 1), ZEVO_ERR_INVALID_PARAM);
}

} // namespace
