// Sample preparation: the low-pass design and its zero-phase use, the resampler and converter, stretching and
// padding to whole blocks with loop points and markers moved along, and the analyser's rate search and peak.
#include "bank_analyser.h"
#include "bank_lowpass.h"
#include "bank_prepare.h"
#include "bank_resampler.h"
#include "zevo_common.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace VqzBank;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Interleaved 16-bit sine whose channels are each shifted by one more radian, so they differ. The
// loop end is inclusive and set to the last frame, which needs at least one frame: with 0 the
// unsigned subtraction would wrap. A level of 0 gives silence.
BankRawSound sine(int rate, uint32_t frames, int channels, double hz, double level = 0.5)
{
    BankRawSound s;
    s.channels = channels;
    s.rate = rate;
    s.frames = frames;
    s.loopEnd = frames - 1;
    for (uint32_t i = 0; i < frames; i++)
        for (int c = 0; c < channels; c++)
            s.samples.push_back((int16_t)std::lround(level * 32767.0 * std::sin(2 * kPi * hz * i / rate + c)));
    return s;
}

// Repeatable full-range noise from a linear congruential generator with a fixed seed. The
// multiplication wraps modulo 2^32 by the rules of unsigned arithmetic, and the upper 16 bits are
// taken because the low bits of such a generator repeat after short periods.
BankRawSound noise(int rate, uint32_t frames)
{
    BankRawSound s;
    s.channels = 1;
    s.rate = rate;
    s.frames = frames;
    s.loopEnd = frames - 1;
    uint32_t x = 12345;
    for (uint32_t i = 0; i < frames; i++) {
        x = x * 1664525u + 1013904223u;
        s.samples.push_back((int16_t)(x >> 16));
    }
    return s;
}

// Each init call breaks one argument and keeps the others usable: in turn the channel count, the
// cut-off, the rate and the format. The failed calls must leave the filter uninitialised, which
// the three processing calls then confirm.
TEST(BankLowpass, DesignRefusesWhatItCannotFilter)
{
    BankLowpass f;
    EXPECT_EQ(f.init(1000, 48000, ZEVO_SOUND_FORMAT_PCM16, 17), VQZBANK_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(f.init(0, 48000, ZEVO_SOUND_FORMAT_PCM16, 1), VQZBANK_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(f.init(1000, 0, ZEVO_SOUND_FORMAT_PCM16, 1), VQZBANK_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(f.init(1000, 48000, 16, 1), VQZBANK_RESULT_INVALID_ARGUMENT);
    float out[4];
    int16_t in[4] = {};
    bool within = false;
    EXPECT_EQ(f.processForward(in, out, 4), VQZBANK_RESULT_NOT_INITIALIZED);
    EXPECT_EQ(f.processBackward(in, out, 4), VQZBANK_RESULT_NOT_INITIALIZED);
    EXPECT_EQ(f.compareToSource(in, out, 4, 60, &within), VQZBANK_RESULT_NOT_INITIALIZED);
}

TEST(BankLowpass, OrderFollowsTheCutOffAndItsLimit)
{
    // Pairs of requested cut-off and expected filter order.
    const float cases[][2] = { { 2000, 4 }, { 4000, 6 }, { 10000, 8 } };
    for (const auto& c : cases) {
        BankLowpass f;
        ASSERT_EQ(f.init(c[0], 48000, ZEVO_SOUND_FORMAT_PCM16, 1), VQZBANK_RESULT_OK);
        EXPECT_EQ(f.order(), (int)c[1]) << c[0];
        // The design uses nine tenths of the requested frequency: a request of 2000 Hz gives 1800
        // Hz.
        EXPECT_FLOAT_EQ(f.cutoff(), c[0] * 0.9f);
        // Unity gain at DC: the numerator's sum equals the denominator's.
        double b = 0, a = 0;
        // A filter of order n has n + 1 coefficients on each side, hence the inclusive bound. At
        // DC the delay terms are all 1, so the gain is the plain quotient of the two sums.
        for (int i = 0; i <= f.order(); i++) {
            b += f.numerator()[i];
            a += f.denominator()[i];
        }
        EXPECT_NEAR(b / a, 1.0, 1e-3) << c[0];
    }
    // Nine tenths of 30000 is 27000 Hz, above the 22050 Hz that a rate of 44100 can hold. The
    // other request is divided by 0.9 so that it lands on exactly 22050 Hz; equal coefficients
    // show that the higher one was limited to that value.
    BankLowpass above, limit;
    ASSERT_EQ(above.init(30000, 44100, ZEVO_SOUND_FORMAT_PCM16, 1), VQZBANK_RESULT_OK);
    ASSERT_EQ(limit.init(22050 / 0.9f, 44100, ZEVO_SOUND_FORMAT_PCM16, 1), VQZBANK_RESULT_OK);
    for (int i = 0; i <= 8; i++) {
        EXPECT_FLOAT_EQ(above.numerator()[i], limit.numerator()[i]) << i;
        EXPECT_FLOAT_EQ(above.denominator()[i], limit.denominator()[i]) << i;
    }
}

TEST(BankLowpass, ForwardThenBackwardIsSymmetricAboutAnImpulse)
{
    // The impulse at frame 1000 of 2001 has 1000 frames on each side, so neither end of the buffer
    // favours one direction.
    const uint32_t n = 2001;
    std::vector<float> x(n, 0.0f), y(n);
    x[1000] = 1.0f;
    BankLowpass f;
    ASSERT_EQ(f.init(3000, 48000, ZEVO_SOUND_FORMAT_PCMFLOAT, 1), VQZBANK_RESULT_OK);
    ASSERT_EQ(f.processForward(x.data(), y.data(), n), VQZBANK_RESULT_OK);
    // Setting the filter up again makes the backward pass start fresh, without what the forward
    // pass left in it.
    ASSERT_EQ(f.init(3000, 48000, ZEVO_SOUND_FORMAT_PCMFLOAT, 1), VQZBANK_RESULT_OK);
    // Source and destination are the same buffer here, so the backward pass has to work in place.
    ASSERT_EQ(f.processBackward(y.data(), y.data(), n), VQZBANK_RESULT_OK);
    EXPECT_GT(y[1000], 0.05f);
    // A forward pass alone would leave nothing ahead of the impulse and smear it to later frames.
    // Matching values on both sides show that the second pass cancels the delay of the first.
    for (int k = 1; k < 200; k++)
        ASSERT_NEAR(y[1000 - k], y[1000 + k], 1e-4f) << k; // float filter rounding
}

TEST(BankLowpass, ComparisonPassesWhatTheFilterKeepsAndFailsWhatItRemoves)
{
    // 0x40000000 is 2^30, half of the 2^31 that stands for full scale. The three bytes below are
    // little-endian 0x800000, the lowest signed 24-bit value, which maps to exactly -1.
    const int32_t half = 0x40000000;
    EXPECT_FLOAT_EQ(pcmSampleToFloat(&half, 0, ZEVO_SOUND_FORMAT_PCM32), 0.5f);
    const uint8_t low24[3] = { 0x00, 0x00, 0x80 };
    EXPECT_FLOAT_EQ(pcmSampleToFloat(low24, 0, ZEVO_SOUND_FORMAT_PCM24), -1.0f);

    struct Case
    {
        double hz;
        bool within;
    };
    // With a cut-off request of 4000 Hz, the tone of 200 Hz passes nearly unchanged, while the one
    // of 9000 Hz is mostly removed and so differs from its source.
    for (const Case& c : { Case { 200, true }, Case { 9000, false } }) {
        BankRawSound s = sine(48000, 4800, 1, c.hz);
        std::vector<float> y(s.samples.size());
        BankLowpass f;
        ASSERT_EQ(f.init(4000, 48000, ZEVO_SOUND_FORMAT_PCM16, 1), VQZBANK_RESULT_OK);
        ASSERT_EQ(f.processForward(s.samples.data(), y.data(), s.frames), VQZBANK_RESULT_OK);
        // The format given to init is that of the input of the next call: 16-bit for the forward
        // pass, float for the backward pass over its output, and 16-bit again for the comparison
        // with the source.
        ASSERT_EQ(f.init(4000, 48000, ZEVO_SOUND_FORMAT_PCMFLOAT, 1), VQZBANK_RESULT_OK);
        ASSERT_EQ(f.processBackward(y.data(), y.data(), s.frames), VQZBANK_RESULT_OK);
        ASSERT_EQ(f.init(4000, 48000, ZEVO_SOUND_FORMAT_PCM16, 1), VQZBANK_RESULT_OK);
        // Starts as the opposite of the expected answer, so a call that leaves it unwritten fails
        // the test.
        bool within = !c.within;
        ASSERT_EQ(f.compareToSource(s.samples.data(), y.data(), s.frames, 40, &within), VQZBANK_RESULT_OK);
        EXPECT_EQ(within, c.within) << c.hz;
    }
    // Twenty frames, and fewer than sixteen, are not compared.
    for (uint32_t frames : { 20u, 5u }) {
        // A loud source against pure silence would fail any real comparison, so a result of true
        // means that it was skipped.
        std::vector<int16_t> loud(frames, 30000);
        std::vector<float> zero(frames, 0.0f);
        BankLowpass f;
        ASSERT_EQ(f.init(4000, 48000, ZEVO_SOUND_FORMAT_PCM16, 1), VQZBANK_RESULT_OK);
        bool within = false;
        ASSERT_EQ(f.compareToSource(loud.data(), zero.data(), frames, 60, &within), VQZBANK_RESULT_OK);
        EXPECT_TRUE(within) << frames;
    }
}

TEST(BankResampler, StepAndConversions)
{
    BankResampler r;
    float in[16] = {}, out[4];
    EXPECT_EQ(r.process(in + 4, out, 2), VQZBANK_RESULT_NOT_INITIALIZED);
    r.init(0.5, 1);
    // The step is the ratio in fixed point with 32 fractional bits: 0.5 x 2^32 is 0x80000000. A
    // ratio of 2 gives 0x200000000, which needs more than 32 bits.
    EXPECT_EQ(r.step(), 0x80000000ull);
    r.init(2.0, 1);
    EXPECT_EQ(r.step(), 0x200000000ull);

    BankConverter c;
    EXPECT_EQ(c.process(in, out, 1), VQZBANK_RESULT_NOT_INITIALIZED);
    // Covers both ends of the range, a value beyond it and two whose scaled form has a fraction.
    // Scaled by 32768, 0.49999 becomes 16383.67 and is cut to 16383, not rounded up; 1.0 and 1.5
    // would exceed the type and are held at 32767.
    const float floats[] = { 1.0f, -1.0f, 0.49999f, 1.5f, 0.99999f };
    int16_t sixteen[5];
    c.init(ZEVO_SOUND_FORMAT_PCMFLOAT, ZEVO_SOUND_FORMAT_PCM16, 1);
    ASSERT_EQ(c.process(floats, sixteen, 5), VQZBANK_RESULT_OK);
    EXPECT_EQ(sixteen[0], 32767);
    EXPECT_EQ(sixteen[1], -32768);
    EXPECT_EQ(sixteen[2], 16383);
    EXPECT_EQ(sixteen[3], 32767);
    EXPECT_EQ(sixteen[4], 32767);
    int32_t thirtyTwo[2];
    c.init(ZEVO_SOUND_FORMAT_PCMFLOAT, ZEVO_SOUND_FORMAT_PCM32, 1);
    ASSERT_EQ(c.process(floats, thirtyTwo, 2), VQZBANK_RESULT_OK);
    EXPECT_EQ(thirtyTwo[0], 2147483647);
    // One above the lowest 32-bit value, unlike the 16-bit conversion, where -1.0 reaches -32768.
    EXPECT_EQ(thirtyTwo[1], -2147483647);
    uint8_t twentyFour[6];
    // Values chosen to be whole 24-bit steps: the first is 0x123456, stored low byte first as 56
    // 34 12, and the second is -1, stored as three bytes of FF.
    const float small[] = { 1.0f / 8388608.0f * 0x123456, -1.0f / 8388608.0f };
    c.init(ZEVO_SOUND_FORMAT_PCMFLOAT, ZEVO_SOUND_FORMAT_PCM24, 1);
    ASSERT_EQ(c.process(small, twentyFour, 2), VQZBANK_RESULT_OK);
    EXPECT_EQ(std::vector<uint8_t>(twentyFour, twentyFour + 6), std::vector<uint8_t>({ 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF }));
    c.init(ZEVO_SOUND_FORMAT_PCM16, ZEVO_SOUND_FORMAT_PCM8, 1);
    // A direct conversion from 16-bit to 8-bit is refused, and process is the call that reports
    // it.
    EXPECT_EQ(c.process(sixteen, twentyFour, 1), VQZBANK_RESULT_ENGINE_ERROR);
}

TEST(BankResampler, UpAndDownSamplingKeepAToneInsideTheBand)
{
    struct Case
    {
        int from;
        int to;
    };
    // One small step up, one halving and one larger step down with an uneven ratio.
    for (const Case& c : { Case { 44100, 48000 }, Case { 96000, 48000 }, Case { 48000, 22050 } }) {
        SCOPED_TRACE(c.from);
        // A tenth of a second at either rate, which divides evenly for all the rates listed.
        const uint32_t inFrames = (uint32_t)c.from / 10;
        const uint32_t outFrames = (uint32_t)c.to / 10;
        BankRawSound s = sine(c.from, inFrames, 1, 500.0);
        std::vector<int16_t> out(outFrames);
        ASSERT_EQ(resampleSamples(s.samples.data(), inFrames * 2, ZEVO_SOUND_FORMAT_PCM16, 1, (float)c.from, out.data(),
                                  outFrames * 2, true),
                  VQZBANK_RESULT_OK);
        // 500 Hz over exactly 50 periods: the wrap-around is seamless and the tone comes out at the new rate.
        double error = 0, energy = 0;
        // The output is compared with an ideal sine computed at the new rate, phase included, so a
        // delay of the resampler would count as error as much as distortion does.
        for (uint32_t i = 0; i < outFrames; i++) {
            const double want = 0.5 * 32767.0 * std::sin(2 * kPi * 500.0 * i / c.to);
            error += (out[i] - want) * (out[i] - want);
            energy += want * want;
        }
        // 40 dB means that the energy of the error stays below a ten-thousandth of the tone's,
        // about one percent in amplitude.
        EXPECT_GT(10 * std::log10(energy / error), 40.0);
    }
    // A sound shorter than the wrap-around repeats into it.
    const int16_t tiny[3] = { 1000, -1000, 500 };
    // Three frames become six, so the first output frame falls exactly on the first input frame
    // and must keep its value of 1000.
    std::vector<int16_t> out(6);
    EXPECT_EQ(resampleSamples(tiny, 6, ZEVO_SOUND_FORMAT_PCM16, 1, 8000, out.data(), 12, false), VQZBANK_RESULT_OK);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(resampleSamples(nullptr, 6, ZEVO_SOUND_FORMAT_PCM16, 1, 8000, out.data(), 12, false),
              VQZBANK_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(resampleSamples(tiny, 6, ZEVO_SOUND_FORMAT_PCM16, 0, 8000, out.data(), 12, false),
              VQZBANK_RESULT_INVALID_ARGUMENT);
}

/// The resampling as one pass over whole-sound buffers: the sound with its wrap-around copied out, low-passed
/// forward and backward (or converted) into floats of the whole padded sound, resampled from them, converted
/// back; a sound of the same length is copied.
std::vector<uint8_t> resampleWholeBuffers(const std::vector<uint8_t>& source, int format, int channels, float rate,
                                          uint64_t outFrames, bool lowpass)
{
    const uint64_t frameBytes = (uint64_t)pcmBytesPerSample(format) * (uint64_t)channels;
    // Equal sizes skip filtering and conversion altogether, so the bytes come back exactly as they
    // were.
    if (outFrames * frameBytes == source.size())
        return source;
    const uint64_t inFrames = source.size() / frameBytes;
    const uint64_t wrap = 8, padded = inFrames + 2 * wrap;
    const double ratio = (double)source.size() / (double)(outFrames * frameBytes);
    std::vector<uint8_t> wrapped(padded * frameBytes);
    // Copies the sound with 8 frames of wrap-around on each side. Adding inFrames x 8 before
    // subtracting 8 keeps the unsigned index from going below zero without changing the remainder:
    // for 3 frames, f = 0 gives 16 % 3 = 1, the frame that lies 8 before the start of a repeating
    // sound.
    for (uint64_t f = 0; f < padded; f++)
        memcpy(wrapped.data() + f * frameBytes, source.data() + ((f + inFrames * wrap - wrap) % inFrames) * frameBytes,
               frameBytes);
    std::vector<float> floats(padded * (uint64_t)channels);
    // The ratio is input frames per output frame, so the filter applies when the rate drops or
    // stays. The cut-off is half the new rate: going from 48000 to 22050 puts it at about 11025
    // Hz.
    if (ratio >= 1.0 && lowpass) {
        BankLowpass filter;
        const float cutoff = (float)(rate / ratio * 0.5);
        EXPECT_EQ(filter.init(cutoff, rate, format, channels), VQZBANK_RESULT_OK);
        filter.processForward(wrapped.data(), floats.data(), (uint32_t)padded);
        // Set up a second time because the backward pass reads floats and must not inherit the
        // state of the forward pass.
        EXPECT_EQ(filter.init(cutoff, rate, ZEVO_SOUND_FORMAT_PCMFLOAT, channels), VQZBANK_RESULT_OK);
        filter.processBackward(floats.data(), floats.data(), (uint32_t)padded);
    } else {
        BankConverter c;
        c.init(format, ZEVO_SOUND_FORMAT_PCMFLOAT, channels);
        c.process(wrapped.data(), floats.data(), (uint32_t)padded);
    }
    std::vector<float> out(outFrames * (uint64_t)channels);
    BankResampler r;
    r.init(ratio, channels);
    // Starts behind the leading wrap-around frames, so the resampler finds neighbours both before
    // the first frame and after the last.
    EXPECT_EQ(r.process(floats.data() + wrap * (uint64_t)channels, out.data(), (uint32_t)outFrames),
              VQZBANK_RESULT_OK);
    std::vector<uint8_t> bytes(outFrames * frameBytes);
    BankConverter back;
    back.init(ZEVO_SOUND_FORMAT_PCMFLOAT, format, channels);
    back.process(out.data(), bytes.data(), (uint32_t)outFrames);
    return bytes;
}

TEST(BankResampler, BlocksOfAnySizeGiveTheBytesOfOnePassOverTheWholeSound)
{
    struct Ratio
    {
        const char* label;
        float rate;
        double scale; // output frames per input frame
        bool lowpass;
    };
    // The last two scales barely change the length: 1.01 turns 2500 frames into 2525, but leaves
    // 17 at 17, which exercises the plain copy; 0.999 turns 17 into 16.
    const Ratio ratios[] = { { "down, filtered", 48000, 22050.0 / 48000, true },
                             { "down, unfiltered", 48000, 22050.0 / 48000, false },
                             { "down by 32", 96000, 3000.0 / 96000, true },
                             { "up", 22050, 48000.0 / 22050, true },
                             { "up by 24", 8000, 24.0, true },
                             { "padded to whole blocks", 44100, 1.01, true },
                             { "cut short", 44100, 0.999, true } };
    const int formats[] = { ZEVO_SOUND_FORMAT_PCM8, ZEVO_SOUND_FORMAT_PCM16, ZEVO_SOUND_FORMAT_PCM24,
                            ZEVO_SOUND_FORMAT_PCM32, ZEVO_SOUND_FORMAT_PCMFLOAT };
    // Blocks of one or a few frames are shorter than the 8 frames of wrap-around, so what the
    // resampler needs spans several blocks. The last entry is the library's own block size.
    const uint32_t blocks[] = { 1, 2, 5, 7, 64, 1000, kResampleBlockFrames };
    uint32_t x = 99;
    int round = 0;
    for (const Ratio& ratio : ratios)
        for (int format : formats)
            for (uint32_t frames : { 3u, 17u, 2500u }) {
                const int channels = 1 + (round++ % 3) * 2; // 1, 3 and 5 in turn
                SCOPED_TRACE(std::string(ratio.label) + ", format " + std::to_string(format) + ", "
                             + std::to_string(frames) + " frames, " + std::to_string(channels) + " channels");
                const int bytes = pcmBytesPerSample(format);
                std::vector<uint8_t> source((size_t)frames * (size_t)channels * (size_t)bytes);
                for (size_t i = 0; i < source.size(); i += (size_t)bytes) {
                    x = x * 1664525u + 1013904223u;
                    if (format == ZEVO_SOUND_FORMAT_PCMFLOAT) {
                        // The upper 24 bits divided by 2^23, less 1, give values from -1 up to
                        // just below 1. Random bytes used as floats directly could be infinite or
                        // not a number, and those never compare reliably.
                        const float v = (float)((double)(x >> 8) / 8388608.0 - 1.0);
                        memcpy(&source[i], &v, 4);
                    } else {
                        // Takes the bytes of x from the top down: shift 24 for the first, then 16,
                        // 8 and 0. Narrow formats thus use the better upper bits of the generator.
                        for (int b = 0; b < bytes; b++)
                            source[i + (size_t)b] = (uint8_t)(x >> (8 * (3 - b % 4)));
                    }
                }
                // At least one frame must come out: 3 frames scaled by 1/32 would otherwise be cut
                // to none.
                const uint64_t outFrames = std::max<uint64_t>(1, (uint64_t)(frames * ratio.scale));
                const std::vector<uint8_t> whole =
                    resampleWholeBuffers(source, format, channels, ratio.rate, outFrames, ratio.lowpass);
                for (uint32_t block : blocks) {
                    // Filled with a pattern first, so that bytes the call leaves unwritten show up
                    // as a difference from the reference.
                    std::vector<uint8_t> got(whole.size(), 0xA5);
                    ASSERT_EQ(resampleSamplesInBlocks(source.data(), source.size(), format, channels, ratio.rate,
                                                      got.data(), got.size(), ratio.lowpass, block),
                              VQZBANK_RESULT_OK)
                        << block;
                    // Compared as a condition, so a mismatch reports the block size and not two
                    // long dumps of bytes.
                    EXPECT_TRUE(got == whole) << "blocks of " << block << " frames";
                }
            }
}

TEST(BankPrepare, LoopingSoundsStretchToWholeBlocksOthersPadWithSilence)
{
    PrepareRequest request;
    request.targetRate = 44100;
    request.samplesPerBlock = 512;
    // The target rate equals that of the source, so just the block size changes the length: 1000
    // frames go up to the next multiple of 512, which is 1024. The flag decides whether the extra
    // 24 frames come from stretching or from silence.
    for (bool seamless : { true, false }) {
        SCOPED_TRACE(seamless);
        BankRawSound s = sine(44100, 1000, 1, 300.0);
        // Kept aside because prepareSamples changes the sound in place.
        const std::vector<int16_t> source = s.samples;
        unsigned int flags = seamless ? 0 : VQZBANK_BUILD_NOSEAMLESSLOOP;
        // Starts at a value other than the expected one, so the call has to write it.
        int code = -1;
        std::string warning;
        ASSERT_EQ(prepareSamples(s, request, &flags, &code, &warning), VQZBANK_RESULT_OK);
        EXPECT_EQ(code, VQZBANK_RESULT_OK);
        EXPECT_EQ(s.frames, 1024u);
        EXPECT_EQ(s.samples.size(), 1024u);
        EXPECT_EQ(s.rate, 44100);
        EXPECT_EQ(s.loopStart, 0u);
        if (seamless) {
            EXPECT_EQ(s.loopEnd, 1023u);
            EXPECT_FALSE(std::equal(source.begin(), source.end(), s.samples.begin())) << "stretched";
        } else {
            // The loop end stays on the last frame of the original sound, which keeps the 24
            // frames of silence outside the loop.
            EXPECT_EQ(s.loopEnd, 999u);
            EXPECT_TRUE(std::equal(source.begin(), source.end(), s.samples.begin())) << "copied as it is";
            for (size_t i = 1000; i < 1024; i++)
                ASSERT_EQ(s.samples[i], 0) << i;
        }
    }
}

TEST(BankPrepare, TooShortForSeamlessLoopingWarnsOrFails)
{
    PrepareRequest request;
    request.targetRate = 48000;
    request.samplesPerBlock = 1024;
    // 300 frames are fewer than one block of 1024. Both passes report the same code and warning;
    // strict decides whether the code also becomes the result of the call.
    for (bool strict : { false, true }) {
        request.strict = strict;
        BankRawSound s = sine(48000, 300, 2, 440.0);
        unsigned int flags = 0;
        int code = 0;
        std::string warning;
        const VQZBANK_RESULT r = prepareSamples(s, request, &flags, &code, &warning);
        EXPECT_EQ(code, VQZBANK_RESULT_LOOP_TOO_SHORT);
        EXPECT_EQ(warning, "Source file must be larger than 1024 samples for seamless looping. Looping disabled.");
        if (strict) {
            EXPECT_EQ(r, VQZBANK_RESULT_LOOP_TOO_SHORT);
            // When the call fails, the sound still has its original length.
            EXPECT_EQ(s.frames, 300u);
        } else {
            ASSERT_EQ(r, VQZBANK_RESULT_OK);
            // The call raises the flag itself, so the caller learns through it that seamless
            // looping was given up, and the sound is padded like one that never asked for it.
            EXPECT_TRUE(flags & VQZBANK_BUILD_NOSEAMLESSLOOP);
            EXPECT_EQ(s.frames, 1024u);
            // Two interleaved channels, so the silence starts at sample 600 and not at 300.
            for (size_t i = 300 * 2; i < s.samples.size(); i++)
                ASSERT_EQ(s.samples[i], 0) << i;
        }
    }
}

TEST(BankPrepare, HalvingTheRateMovesLoopsAndMarkers)
{
    BankRawSound s = sine(48000, 1000, 1, 200.0);
    s.loopStart = 200;
    s.loopEnd = 799;
    s.markers = { { 0, "start" }, { 100, "hit" } };
    PrepareRequest request;
    // The block size keeps its default here, so the length follows from the rate alone: 1000 x
    // 24000 / 48000 = 500.
    request.targetRate = 24000;
    unsigned int flags = 0;
    int code = 0;
    std::string warning;
    ASSERT_EQ(prepareSamples(s, request, &flags, &code, &warning), VQZBANK_RESULT_OK);
    EXPECT_EQ(s.frames, 500u);
    EXPECT_EQ(s.rate, 24000);
    EXPECT_EQ(s.loopStart, 100u); // trunc(200.5 x 0.5)
    EXPECT_EQ(s.loopEnd, 399u);   // 100 + trunc(600 x 0.5 + 0.5) - 1
    EXPECT_EQ(s.markers[0].frame, 0u);
    // Markers scale with the rate like the loop points: frame 100 x 0.5 = 50.
    EXPECT_EQ(s.markers[1].frame, 50u);
}

TEST(BankAnalyser, AnalysedRateComesFromTargetSearchOrSource)
{
    const BankRawSound s = sine(44100, 4410, 1, 300.0);
    BankAnalysis a;
    // An explicit target wins over the automatic search, although the flag for the search is set.
    ASSERT_EQ(BankAnalyser::analyse(s, VQZBANK_BUILD_AUTORATE, 22050, 0, nullptr, &a), VQZBANK_RESULT_OK);
    EXPECT_EQ(a.rate, 22050);
    ASSERT_EQ(BankAnalyser::analyse(s, 0, 0, 0, nullptr, &a), VQZBANK_RESULT_OK);
    EXPECT_EQ(a.rate, 44100);
    float optimised = 0;
    ASSERT_EQ(BankAnalyser::findOptimisedRate(s, 60, nullptr, &optimised), VQZBANK_RESULT_OK);
    EXPECT_LT(optimised, 44100.0f) << "a 300 Hz tone needs far less than its source rate";
    // 600 Hz is twice the tone's frequency, the lowest rate that could represent it at all.
    EXPECT_GT(optimised, 600.0f);
    // With no target given, the search decides, and the value of 50 halves the rate it found.
    ASSERT_EQ(BankAnalyser::analyse(s, VQZBANK_BUILD_AUTORATE, 0, 50, nullptr, &a), VQZBANK_RESULT_OK);
    EXPECT_FLOAT_EQ(a.rate, optimised * 0.5f);
}

TEST(BankAnalyser, SearchBisectsBetween3000HzAndTheSourceRate)
{
    float rate = 0;
    BankRawSound silent = sine(44100, 4410, 1, 300.0, 0.0);
    ASSERT_EQ(BankAnalyser::findOptimisedRate(silent, 60, nullptr, &rate), VQZBANK_RESULT_OK);
    // Each passing candidate moves the upper limit halfway towards 3000. After six halvings of the
    // 41100 Hz between the limits, 3000 + 41100 / 64 = 3642.1875 remains.
    EXPECT_FLOAT_EQ(rate, 3642.1875f) << "every candidate passes";
    ASSERT_EQ(BankAnalyser::findOptimisedRate(noise(44100, 4410), 60, nullptr, &rate), VQZBANK_RESULT_OK);
    // Noise fills the whole band, so each reduced rate loses something audible to the comparison
    // and the source rate itself is returned.
    EXPECT_FLOAT_EQ(rate, 44100.0f) << "no candidate passes";
    // Set before the call, so the search has to notice it by itself; the same silent sound
    // succeeded above without it.
    std::atomic<bool> cancel { true };
    EXPECT_EQ(BankAnalyser::findOptimisedRate(silent, 60, &cancel, &rate), VQZBANK_RESULT_CANCELLED);
}

TEST(BankAnalyser, PeakIsRelativeToFullScale)
{
    // A silent sound, so the one sample changed below decides the peak. The divisor is 32768,
    // which makes the expected values exact in float and plain equality sufficient. -32768 is the
    // case to watch: its magnitude does not fit in 16 bits.
    BankRawSound s = sine(48000, 100, 1, 300.0, 0.0);
    EXPECT_EQ(BankAnalyser::measurePeak(s), 0.0f);
    s.samples[40] = -32768;
    EXPECT_EQ(BankAnalyser::measurePeak(s), 1.0f);
    s.samples[40] = 16384;
    EXPECT_EQ(BankAnalyser::measurePeak(s), 0.5f);
}

} // namespace
