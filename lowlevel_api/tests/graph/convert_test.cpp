// Sample format conversion and channel reordering.
#include "zevo_dsp_convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Zevo;

namespace {

// One float sample, multiplied by the gain and converted to the given format. The expected value
// is a long long, which is wide enough for the limits of each format tested.
struct FromFloatCase
{
    const char* name;
    int format;
    float sample;
    float gain;
    long long expected;
};

// Reads one stored sample back as a signed number, so the tests can compare all formats in the
// same way.
long long readInteger(const uint8_t* p, int format)
{
    switch (format) {
    case ZEVO_SOUND_FORMAT_PCM8:
        return (int8_t)p[0];
    case ZEVO_SOUND_FORMAT_PCM16: {
        int16_t v;
        memcpy(&v, p, 2);
        return v;
    }
    case ZEVO_SOUND_FORMAT_PCM24: {
        // Puts the three bytes together with the lowest first, then extends the sign by hand:
        // 0x800000 has the top bit set and becomes 0x800000 - 0x1000000 = -8388608.
        int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
        return (v & 0x800000) ? v - 0x1000000 : v;
    }
    default: {
        int32_t v;
        memcpy(&v, p, 4);
        return v;
    }
    }
}

class FloatToInteger : public ::testing::TestWithParam<FromFloatCase>
{
};

TEST_P(FloatToInteger, SaturatesAndTruncatesAsTheFormatSays)
{
    const FromFloatCase& c = GetParam();
    uint8_t out[8] = {};
    ASSERT_EQ(convertSampleFormat(out, &c.sample, c.format, ZEVO_SOUND_FORMAT_PCMFLOAT, 1, 1, 1, c.gain, false),
              ZEVO_OK);
    EXPECT_EQ(readInteger(out, c.format), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FloatToInteger,
    ::testing::Values(FromFloatCase { "pcm16_full_scale", ZEVO_SOUND_FORMAT_PCM16, 1.0f, 1.0f, 32767 },
                      FromFloatCase { "pcm16_negative_full_scale", ZEVO_SOUND_FORMAT_PCM16, -1.0f, 1.0f, -32768 },
                      FromFloatCase { "pcm16_gain", ZEVO_SOUND_FORMAT_PCM16, 0.25f, 2.0f, 16384 },
                      FromFloatCase { "pcm32_full_scale", ZEVO_SOUND_FORMAT_PCM32, 1.0f, 1.0f, 2147483647 },
                      FromFloatCase { "pcm32_negative_full_scale", ZEVO_SOUND_FORMAT_PCM32, -1.0f, 1.0f, -2147483647 },
                      FromFloatCase { "pcm24_over", ZEVO_SOUND_FORMAT_PCM24, 1.5f, 1.0f, 8388607 },
                      FromFloatCase { "pcm24_under", ZEVO_SOUND_FORMAT_PCM24, -1.5f, 1.0f, -8388608 },
                      FromFloatCase { "pcm24_truncates", ZEVO_SOUND_FORMAT_PCM24, -0.5f / 8388608.0f * 3.0f, 1.0f, -1 },
                      FromFloatCase { "pcm8_truncates_toward_zero", ZEVO_SOUND_FORMAT_PCM8, 0.999f / 128.0f * 5.0f,
                                      1.0f, 4 },
                      FromFloatCase { "pcm8_over", ZEVO_SOUND_FORMAT_PCM8, 2.0f, 1.0f, 127 }),
    [](const ::testing::TestParamInfo<FromFloatCase>& info) { return std::string(info.param.name); });

TEST(ConvertToFloat, ScalesEachIntegerFormat)
{
    // The divisors are powers of two, so exact comparison is possible: -128 / 128 = -1, 16384 /
    // 32768 with gain 2 = 1, and 1073741824 / 2147483648 = 0.5. The 24-bit bytes form 0xC00000,
    // which is -4194304 and gives -0.5.
    const int8_t pcm8 = -128;
    const int16_t pcm16 = 16384;
    const uint8_t pcm24[3] = { 0x00, 0x00, 0xC0 }; // -4194304
    const int32_t pcm32 = 1073741824;
    float out = 0.0f;
    ASSERT_EQ(convertSampleFormat(&out, &pcm8, ZEVO_SOUND_FORMAT_PCMFLOAT, ZEVO_SOUND_FORMAT_PCM8, 1, 1, 1, 1.0f, false),
              ZEVO_OK);
    EXPECT_EQ(out, -1.0f);
    ASSERT_EQ(convertSampleFormat(&out, &pcm16, ZEVO_SOUND_FORMAT_PCMFLOAT, ZEVO_SOUND_FORMAT_PCM16, 1, 1, 1, 2.0f, false),
              ZEVO_OK);
    EXPECT_EQ(out, 1.0f);
    ASSERT_EQ(convertSampleFormat(&out, pcm24, ZEVO_SOUND_FORMAT_PCMFLOAT, ZEVO_SOUND_FORMAT_PCM24, 1, 1, 1, 1.0f, false),
              ZEVO_OK);
    EXPECT_EQ(out, -0.5f);
    ASSERT_EQ(convertSampleFormat(&out, &pcm32, ZEVO_SOUND_FORMAT_PCMFLOAT, ZEVO_SOUND_FORMAT_PCM32, 1, 1, 1, 1.0f, false),
              ZEVO_OK);
    EXPECT_EQ(out, 0.5f);
}

TEST(ConvertToFloat, ClipOnlyLimitsFloatToFloat)
{
    const float in[2] = { 2.0f, -3.0f };
    float out[2] = {};
    // With the last argument true, values are held to the range -1 to 1; the same input without it
    // passes 2.0 through unchanged.
    ASSERT_EQ(convertSampleFormat(out, in, ZEVO_SOUND_FORMAT_PCMFLOAT, ZEVO_SOUND_FORMAT_PCMFLOAT, 2, 1, 1, 1.0f, true),
              ZEVO_OK);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], -1.0f);
    ASSERT_EQ(convertSampleFormat(out, in, ZEVO_SOUND_FORMAT_PCMFLOAT, ZEVO_SOUND_FORMAT_PCMFLOAT, 2, 1, 1, 1.0f, false),
              ZEVO_OK);
    EXPECT_EQ(out[0], 2.0f);
}

TEST(ConvertStrides, OneChannelOfStereoPcm24IsReadAtSixByteSteps)
{
    // Left samples 1, 2, 3 (in units of 1/8388608); right samples are large and must be skipped.
    const uint8_t stereo[18] = { 1, 0, 0, 0xFF, 0xFF, 0x7F, 2, 0, 0, 0xFF, 0xFF, 0x7F, 3, 0, 0, 0xFF, 0xFF, 0x7F };
    float out[6] = {};
    // Converts three samples with both strides 2, counted in samples and not in bytes. The gain
    // 8388608 undoes the 24-bit scaling, so the left values come out as 1, 2 and 3.
    ASSERT_EQ(convertSampleFormat(out, stereo, ZEVO_SOUND_FORMAT_PCMFLOAT, ZEVO_SOUND_FORMAT_PCM24, 3, 2, 2, 8388608.0f,
                                  false),
              ZEVO_OK);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[2], 2.0f);
    EXPECT_EQ(out[4], 3.0f);
    EXPECT_EQ(out[1], 0.0f) << "the destination stride leaves the other channel alone";
}

TEST(ConvertStrides, OddCountsGiveTheSameResultAsSingleSamples)
{
    // An odd count leaves a remainder for any loop that converts several samples at once, and that
    // remainder must match the single conversions.
    std::vector<float> in(11);
    for (size_t i = 0; i < in.size(); i++)
        in[i] = (float)i * 0.07f - 0.3f;
    for (int format : { ZEVO_SOUND_FORMAT_PCM8, ZEVO_SOUND_FORMAT_PCM16, ZEVO_SOUND_FORMAT_PCM24, ZEVO_SOUND_FORMAT_PCM32 }) {
        // Both buffers start zeroed with four bytes per sample, so for the narrower formats the
        // full comparison also notices bytes written past the converted samples.
        std::vector<uint8_t> whole(in.size() * 4), single(in.size() * 4);
        // For the 8-bit and 16-bit formats the format constant itself serves as the byte count,
        // which requires those constants to equal 1 and 2.
        const int bytes = format == ZEVO_SOUND_FORMAT_PCM24 ? 3 : (format == ZEVO_SOUND_FORMAT_PCM32 ? 4 : format);
        ASSERT_EQ(convertSampleFormat(whole.data(), in.data(), format, ZEVO_SOUND_FORMAT_PCMFLOAT, 11, 1, 1, 0.9f, false),
                  ZEVO_OK);
        for (size_t i = 0; i < in.size(); i++)
            ASSERT_EQ(convertSampleFormat(single.data() + i * bytes, &in[i], format, ZEVO_SOUND_FORMAT_PCMFLOAT, 1, 1, 1,
                                          0.9f, false),
                      ZEVO_OK);
        EXPECT_EQ(whole, single) << "format " << format;
    }
}

TEST(ConvertErrors, IntegerToIntegerIsRefusedAndWritesNothing)
{
    const int16_t in[2] = { 100, 200 };
    int8_t out[2] = { 5, 5 };
    EXPECT_EQ(convertSampleFormat(out, in, ZEVO_SOUND_FORMAT_PCM8, ZEVO_SOUND_FORMAT_PCM16, 2, 1, 1, 1.0f, false),
              ZEVO_ERR_DSP_FORMAT);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[1], 5);
    float f = 9.0f;
    // Unlike the integer pair above, an unrecognised source format returns ZEVO_OK, so the return
    // value alone does not tell a caller that data was written.
    EXPECT_EQ(convertSampleFormat(&f, in, ZEVO_SOUND_FORMAT_PCMFLOAT, 9, 1, 1, 1, 1.0f, false), ZEVO_OK);
    EXPECT_EQ(f, 9.0f) << "an unknown source format writes nothing";
}

TEST(ReorderChannels, SwapsTheChannelPairsOfOrdersOneAndFive)
{
    std::vector<float> frame8 = { 0, 1, 2, 3, 4, 5, 6, 7 };
    std::vector<float> buffer = frame8;
    // Order 1 exchanges channels 4 and 5 with 6 and 7; order 5 exchanges 2 and 3 with 4 and 5.
    // Each pair keeps its inner order.
    ASSERT_EQ(reorderChannels(buffer.data(), 1, 8, 1), ZEVO_OK);
    EXPECT_EQ(buffer, (std::vector<float> { 0, 1, 2, 3, 6, 7, 4, 5 }));
    buffer = frame8;
    ASSERT_EQ(reorderChannels(buffer.data(), 1, 8, 5), ZEVO_OK);
    EXPECT_EQ(buffer, (std::vector<float> { 0, 1, 4, 5, 2, 3, 6, 7 }));
    // Two frames with distinct values show that the exchange stays within each frame and steps on
    // by six samples.
    std::vector<float> six = { 0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15 };
    ASSERT_EQ(reorderChannels(six.data(), 2, 6, 5), ZEVO_OK);
    EXPECT_EQ(six, (std::vector<float> { 0, 1, 4, 5, 2, 3, 10, 11, 14, 15, 12, 13 }));
    buffer = frame8;
    ASSERT_EQ(reorderChannels(buffer.data(), 1, 6, 1), ZEVO_OK);
    EXPECT_EQ(buffer, frame8) << "order 1 applies to eight channels only";
}

} // namespace
