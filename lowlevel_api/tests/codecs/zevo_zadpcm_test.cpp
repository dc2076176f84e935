// ZADPCM block decoding: codes, shifts, predictor pairs, history carried across groups, channel slots.
#include "zevo_zadpcm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Zevo;

namespace {

// A block whose every group uses `pair` and `shift`, starting from h1/h2, with the given first codes.
std::vector<uint8_t> block(int pair, int shift, int h1, int h2, const std::vector<int>& codes)
{
    std::vector<uint8_t> b(Zadpcm::kBlockBytes, 0);
    uint32_t pairs = 0, shifts = 0;
    for (int g = 0; g < 8; g++) {
        // The same nibble is repeated for all eight groups: shift 12 becomes 0xCCCCCCCC. Both
        // arguments must lie within 0 to 15, or they spill into the next group's nibble.
        pairs |= (uint32_t)pair << (4 * g);
        shifts |= (uint32_t)shift << (4 * g);
    }
    for (int i = 0; i < 4; i++) {
        b[(size_t)i] = (uint8_t)(pairs >> (8 * i));
        b[4 + (size_t)i] = (uint8_t)(shifts >> (8 * i));
    }
    b[8] = (uint8_t)h1;
    b[9] = (uint8_t)((unsigned)h1 >> 8);
    b[10] = (uint8_t)h2;
    b[11] = (uint8_t)((unsigned)h2 >> 8);
    // Two codes share a byte, the even-numbered one in the low nibble: { 1, -1, 7, -8 } gives
    // 0xF1, 0x87. Codes not given stay 0 from the vector's fill.
    for (size_t i = 0; i < codes.size(); i++)
        b[12 + i / 2] |= (uint8_t)((codes[i] & 0xF) << (4 * (i % 2)));
    return b;
}

TEST(Zadpcm, CodesScaledByShiftWithoutPrediction)
{
    std::vector<int16_t> out(256);
    Zadpcm::decodeBlock(block(0, 12, 0, 0, { 1, -1, 7, -8 }).data(), out.data(), 1);
    EXPECT_EQ(out[0], 4096);
    EXPECT_EQ(out[1], -4096);
    EXPECT_EQ(out[2], 28672);
    // -8 x 4096 is exactly the lowest 16-bit value. The next sample is 0 because pair 0 ignores
    // that history.
    EXPECT_EQ(out[3], -32768);
    EXPECT_EQ(out[4], 0);
}

TEST(Zadpcm, PredictionDecaysAndCarriesAcrossGroups)
{
    std::vector<int16_t> out(256);
    // All codes are 0, so the output is prediction alone, rounded down at each step. It reaches 0
    // at index 32; a later group that reloaded the block's starting history would give 60 again.
    Zadpcm::decodeBlock(block(1, 0, 64, 0, {}).data(), out.data(), 1);
    int expected = 64;
    for (int i = 0; i < 256; i++) {
        expected = expected * 60 >> 6;
        ASSERT_EQ(out[(size_t)i], expected) << i;
    }
    EXPECT_EQ(out[0], 60);
    EXPECT_EQ(out[1], 56);
    EXPECT_EQ(out[2], 52);
}

TEST(Zadpcm, SecondOrderPredictionClamps)
{
    // Pair 2 (122, 60) from a large rising history overshoots and must clamp, never wrap.
    std::vector<int16_t> out(256);
    Zadpcm::decodeBlock(block(2, 12, 32000, 20000, { 7, 7, 7 }).data(), out.data(), 1);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], 32767);
}

TEST(Zadpcm, ChannelsDecodeIntoTheirSlots)
{
    // 99 marks slots no decode has touched; a 0 in the last one shows that the second channel ran
    // to its end.
    std::vector<int16_t> out(512, 99);
    Zadpcm::decodeBlock(block(0, 12, 0, 0, { 1 }).data(), out.data(), 2);
    Zadpcm::decodeBlock(block(0, 12, 0, 0, { -1 }).data(), out.data() + 1, 2);
    EXPECT_EQ(out[0], 4096);
    EXPECT_EQ(out[1], -4096);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(out[511], 0);
}

} // namespace
