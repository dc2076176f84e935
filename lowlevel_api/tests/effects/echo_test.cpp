// The echo unit: its parameter records, delays and line lengths in frames, repeats through the 16-bit line,
// crossfaded delay changes, line growth that keeps the history, and the tail countdown.
#include "effects_test_support.h"

#include "zevo_dsp_echo.h"

#include <cmath>
#include <cstring>

using namespace Zevo;
using EffectsTest::EffectFixture;

namespace {

// Each test creates a fresh echo unit on a silent engine, sets parameters, feeds impulses or
// constants in blocks of at most 1024 frames and compares the output with frames worked out by
// hand. Parameter sets are queued, so a test must flush the queue before it reads gains or runs a
// block that depends on them. The line stores 16-bit samples, so wet output is compared within a
// step or two of 1/32767, the constant below, while dry output and silence are compared exactly.
constexpr double kStep = 1.0 / 32767.0;

class EchoTest : public EffectFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it assigns the engine pointer used next. The frame
        // numbers in most tests hold only at 48000 Hz, where 500 ms is 24000 frames.
        EffectFixture::SetUp();
        ASSERT_EQ(s->mSampleRate, 48000);
    }

    // The downcast holds because the unit is built from the echo's own description. The fixture
    // keeps ownership, so tests must not release the result.
    DSPEcho* makeEcho() { return (DSPEcho*)makeUnit(DSPEcho::getDescription()); }

    /// Mono blocks of 1024 frames from an impulse of `height` at frame `at`, for `frames` frames.
    std::vector<float> impulseResponse(DSPEcho* echo, size_t frames, size_t at = 0, float height = 0.5f)
    {
        // The index `at` must be below `frames`. The result includes the dry impulse as well as
        // its repeats unless the dry level was turned down first.
        std::vector<float> in(frames, 0.0f);
        in[at] = height;
        return readBlocks(echo, in, 1, 1024);
    }
};

TEST_F(EchoTest, DescriptionRecordsAndClass)
{
    const DSPClassDescription* cls = DSPEcho::getDescription();
    EXPECT_EQ(cls, DSPEcho::getDescription());
    EXPECT_EQ(cls->mType, ZEVO_DSP_TYPE_ECHO);
    EXPECT_EQ(cls->mType, 6);
    EXPECT_EQ(cls->mHookMask, 3);
    EXPECT_NE(cls->mHook, nullptr);
    EffectsTest::expectFloatParameters(
        cls->mDescription, "Zevo Echo",
        {
            { "Delay", "ms", 5.0f, 5000.0f, 500.0f, "Echo delay in ms.  5 to 5000.  Default = 500." },
            { "Feedback", "%", 0.0f, 100.0f, 50.0f,
              "Echo decay per delay.  0 to 100.  100.0 = No decay, 0.0 = total decay.  Default = 50.0" },
            { "DryLevel", "dB", -80.0f, 10.0f, 0.0f,
              "Volume of original signal to pass to output.  -80.0f to 10.0f. Default = 0.0." },
            { "WetLevel", "dB", -80.0f, 10.0f, 0.0f,
              "Volume of echo delay signal to pass to output.  -80.0f to 10.0f. Default = 0.0." },
        });
    const ZEVO_DSP_DESCRIPTION* d = cls->mDescription;
    // The echo is a read-style unit without a process callback, which is why these tests drive it
    // with readBlocks and not runBlocks.
    EXPECT_NE(d->read, nullptr);
    EXPECT_EQ(d->process, nullptr);
    EXPECT_NE(d->shouldiprocess, nullptr);
}

TEST_F(EchoTest, DefaultsAndTextsReadBack)
{
    DSPEcho* echo = makeEcho();
    struct Row
    {
        int index;
        float value;
        const char* text;
    };
    const Row rows[] = { { 0, 500.0f, "500.00" }, { 1, 50.0f, "50.0" }, { 2, 0.0f, "0.0" }, { 3, 0.0f, "0.0" } };
    for (const Row& r : rows) {
        const auto reading = EffectsTest::readParameter(echo, r.index);
        EXPECT_EQ(reading.value, r.value) << r.index;
        EXPECT_EQ(reading.text, r.text) << r.index;
    }
    // An out-of-range value is accepted and clamped, here 7000 to 5000, while NaN is refused with
    // an error. The getter already shows the clamped value although the queue has not been
    // flushed.
    ASSERT_EQ(echo->setParameterFloat(0, 7000.0f), ZEVO_OK);
    EXPECT_EQ(EffectsTest::readParameter(echo, 0).value, 5000.0f);
    EXPECT_EQ(echo->setParameterFloat(0, NAN), ZEVO_ERR_INVALID_FLOAT);
    EXPECT_EQ(echo->setParameterFloatInternal(4, 1.0f), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(EchoTest, DelayAndLineFramesFollowTheRounding)
{
    struct Case
    {
        float ms;
        int rate;
        int delay;
        int line;
    };
    // Delays land on multiples of 8 frames: 10.1 ms at 44100 Hz is 445.41 frames and becomes 448.
    // In these rows a delay under half a second gets a line of half a second, rounded up to a
    // multiple of 8 (22050 to 22056). From half a second on, the line is the delay plus half a
    // second, as in 192000 + 24000 = 216000.
    const Case cases[] = {
        { 500.0f, 48000, 24000, 48000 },  { 5.0f, 48000, 240, 24000 },     { 4000.0f, 48000, 192000, 216000 },
        { 1000.0f, 48000, 48000, 72000 }, { 10.1f, 44100, 448, 22050 + 6 }, { 5000.0f, 96000, 480000, 528000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ms << " ms at " << c.rate);
        EXPECT_EQ(DSPEcho::delayFrames(c.ms, c.rate), c.delay);
        EXPECT_EQ(DSPEcho::lineFrames(c.delay, c.rate), c.line);
        EXPECT_EQ(DSPEcho::lineFrames(c.delay, c.rate) % 8, 0);
    }
    // Without feedback, a 500 ms delay has a tail of 1.125 s, or 54000 frames at 48000 Hz. At one
    // half, each repeat loses 6.0206 dB, so the tail is one delay plus the 16.6 delays needed to
    // fall 100 dB, about 8.8 s. Full feedback never decays, and a negative result marks that.
    EXPECT_FLOAT_EQ(DSPEcho::tailSeconds(0.0f, 0.0f, 500.0f), 1.125f);
    EXPECT_FLOAT_EQ(DSPEcho::tailSeconds(0.5f, 0.0f, 500.0f), 0.5f * (1.0f + 100.0f / 6.0206f));
    EXPECT_LT(DSPEcho::tailSeconds(1.0f, 0.0f, 500.0f), 0.0f);
}

TEST_F(EchoTest, RepeatsFallByTheFeedbackOnceADelayApart)
{
    DSPEcho* echo = makeEcho();
    const std::vector<float> out = impulseResponse(echo, 24000 * 4 + 10, 5);
    EXPECT_EQ(echo->mDelayFrames, 24000);
    EXPECT_EQ(echo->mLineLength, 48000);
    EXPECT_EQ(out[5], 0.5f); // dry at 0 dB
    // Each repeat: the line holds trunc(v * 32767) / 32767, then the feedback of one half.
    double level = std::trunc(0.5 * 32767.0) * kStep;
    // The stored levels run 16383, 8191, 4095 steps: 0.5 * 32767 = 16383.5 is truncated, and each
    // halving truncates again. The first repeat carries no feedback loss. The neighbouring frames
    // must be exactly zero, so a repeat that is smeared or one frame off fails.
    for (int repeat = 1; repeat <= 3; repeat++) {
        SCOPED_TRACE(repeat);
        EXPECT_NEAR(out[5 + 24000 * repeat], level, 1.5 * kStep);
        EXPECT_EQ(out[4 + 24000 * repeat], 0.0f);
        EXPECT_EQ(out[6 + 24000 * repeat], 0.0f);
        level = std::trunc(level * 0.5 * 32767.0) * kStep;
    }
}

TEST_F(EchoTest, LevelsApplyAfterTheirQueuedPacketAndMinus80IsSilence)
{
    DSPEcho* echo = makeEcho();
    ASSERT_EQ(echo->setParameterFloat(DSPEcho::PARAM_DRYLEVEL, -80.0f), ZEVO_OK);
    EXPECT_EQ(echo->mDryGain, 1.0f); // not before the mixer ran the packet
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
    // The bottom of the range maps to a gain of exactly 0, not to the 0.0001 that -80 dB would
    // give, so the dry impulse can be compared with zero below.
    EXPECT_EQ(echo->mDryGain, 0.0f);
    setAndApply(echo, DSPEcho::PARAM_WETLEVEL, -6.0f);
    EXPECT_NEAR(echo->mWetGain, std::pow(10.0, -0.3), 1e-6);
    const std::vector<float> out = impulseResponse(echo, 24010, 3);
    EXPECT_EQ(out[3], 0.0f);
    EXPECT_NEAR(out[3 + 24000], std::pow(10.0, -0.3) * 0.5, 2 * kStep);
}

TEST_F(EchoTest, ShorterDelayKeepsTheLineAndCrossfadesOver2048Frames)
{
    DSPEcho* echo = makeEcho();
    setAndApply(echo, DSPEcho::PARAM_DELAY, 1000.0f);
    std::vector<float> silence(1024, 0.0f);
    readBlock(echo, silence, 1);
    ASSERT_EQ(echo->mDelayFrames, 48000);
    const int16_t* line = echo->mLine;
    const int length = echo->mLineLength;
    // 200 ms needs 9600 frames, which fit in the 72000-frame line allocated for one second. The
    // same pointer and length afterwards show that nothing was reallocated. One block of 1024 then
    // uses up half of the 2048-frame fade.
    setAndApply(echo, DSPEcho::PARAM_DELAY, 200.0f);
    readBlock(echo, silence, 1);
    EXPECT_EQ(echo->mLine, line);
    EXPECT_EQ(echo->mLineLength, length);
    EXPECT_EQ(echo->mDelayFrames, 9600);
    EXPECT_EQ(echo->mCrossfade, 2048 - 1024);
    // A change during the crossfade waits for its end.
    setAndApply(echo, DSPEcho::PARAM_DELAY, 300.0f);
    readBlock(echo, silence, 1);
    EXPECT_EQ(echo->mDelayFrames, 9600);
    EXPECT_EQ(echo->mCrossfade, 0);
    // The 300 ms request is picked up only in the block after the fade reached 0, and it starts a
    // full fade of its own.
    readBlock(echo, silence, 1);
    EXPECT_EQ(echo->mDelayFrames, 14400);
    EXPECT_EQ(echo->mCrossfade, 2048 - 1024);
}

TEST_F(EchoTest, CrossfadeBlendsTheOldAndNewReadPositions)
{
    DSPEcho* echo = makeEcho();
    setAndApply(echo, DSPEcho::PARAM_FEEDBACK, 0.0f);
    setAndApply(echo, DSPEcho::PARAM_DRYLEVEL, -80.0f);
    // A constant input fills the line; after a delay change both read positions see it, so the blend is flat.
    std::vector<float> in(1024 * 30, 0.25f);
    // The 30720 frames exceed the 24000-frame delay, so the old read position has passed the
    // initial silence before the change. Zero feedback keeps the line at the input level. Fade
    // weights that did not add up to one would show as a dip or bump away from 0.25.
    readBlocks(echo, in, 1, 1024);
    setAndApply(echo, DSPEcho::PARAM_DELAY, 100.0f);
    const std::vector<float> out = readBlocks(echo, std::vector<float>(4096, 0.25f), 1, 1024);
    for (size_t i = 0; i < out.size(); i++)
        ASSERT_NEAR(out[i], 0.25, 2 * kStep) << i;
}

TEST_F(EchoTest, LongerDelayGrowsTheLineAndKeepsTheHistory)
{
    DSPEcho* echo = makeEcho();
    setAndApply(echo, DSPEcho::PARAM_FEEDBACK, 0.0f);
    setAndApply(echo, DSPEcho::PARAM_DRYLEVEL, -80.0f);
    // An impulse 10000 frames before the change: with the new delay it comes back 192000 frames after it went in.
    std::vector<float> in(12288, 0.0f);
    in[2288] = 0.5f;
    std::vector<float> out = readBlocks(echo, in, 1, 1024);
    setAndApply(echo, DSPEcho::PARAM_DELAY, 4000.0f);
    // The line grows from 48000 to 216000 frames while the impulse is still inside it. Losing the
    // history would drop the repeat at frame 194288.
    const std::vector<float> later = readBlocks(echo, std::vector<float>(192000, 0.0f), 1, 1024);
    EXPECT_EQ(echo->mDelayFrames, 192000);
    EXPECT_EQ(echo->mLineLength, 216000);
    out.insert(out.end(), later.begin(), later.end());
    const size_t expected = 2288 + 192000;
    EXPECT_NEAR(out[expected], std::trunc(0.5 * 32767.0) * kStep, 2 * kStep);
    for (size_t i = 0; i < out.size(); i++) {
        // All other frames must be exactly zero, including 26288, where the repeat would have come
        // with the old delay of 24000.
        if (i != expected) {
            ASSERT_EQ(out[i], 0.0f) << i;
        }
    }
}

TEST_F(EchoTest, TailCountdownRunsTheUnitUntilTheEchoHasDecayed)
{
    DSPEcho* echo = makeEcho();
    setAndApply(echo, DSPEcho::PARAM_FEEDBACK, 0.0f);
    const ZEVO_DSP_DESCRIPTION* d = echo->mClass.mDescription;
    // The call with second argument 0 loads the countdown; the calls with 1 below run it down.
    // With zero feedback the count is 1.125 s * 48000 = 54000.
    EXPECT_EQ(d->shouldiprocess(&echo->mState, 0, 1024, 0, 1, 0), ZEVO_OK);
    EXPECT_EQ(echo->mTailCountdown, 54000);
    int running = 0;
    while (d->shouldiprocess(&echo->mState, 1, 1024, 0, 1, 0) == ZEVO_OK && running < 1000)
        running++;
    // 52 blocks cover 53248 frames, short of 54000, so a 53rd still runs. The cap of 1000 in the
    // loop only keeps a countdown that never ends from hanging the test.
    EXPECT_EQ(running, 53); // 54000 samples in blocks of 1024
    EXPECT_EQ(d->shouldiprocess(&echo->mState, 1, 1024, 0, 1, 0), ZEVO_ERR_DSP_SILENCE);
    // Endless at full feedback.
    setAndApply(echo, DSPEcho::PARAM_FEEDBACK, 100.0f);
    // 200 blocks are 204800 frames, far past the 54000 that ended the tail before.
    for (int i = 0; i < 200; i++)
        ASSERT_EQ(d->shouldiprocess(&echo->mState, 1, 1024, 0, 1, 0), ZEVO_OK);
}

TEST_F(EchoTest, ChannelChangeClearsTheEchoAndEveryChannelRepeats)
{
    DSPEcho* echo = makeEcho();
    impulseResponse(echo, 2048, 10); // a mono echo in the line
    for (int channels : { 2, 3, 8 }) {
        SCOPED_TRACE(channels);
        // 24100 frames leave room for the first repeat of each channel, the latest at frame 24014,
        // but not for a second one. Each channel has its own frame and height, so swapped channels
        // cannot pass.
        std::vector<float> in((size_t)channels * 24100, 0.0f);
        for (int c = 0; c < channels; c++)
            in[(size_t)(7 + c) * channels + c] = 0.1f * (float)(c + 1);
        const std::vector<float> out = readBlocks(echo, in, channels, 1024);
        EXPECT_EQ(echo->mLineChannels, channels);
        for (int c = 0; c < channels; c++) {
            const size_t at = (size_t)(7 + c + 24000) * channels + c;
            EXPECT_NEAR(out[at], 0.1 * (c + 1), 2 * kStep) << "channel " << c;
        }
        double energy = 0;
        for (size_t i = 0; i < out.size(); i++)
            energy += (double)out[i] * out[i];
        double expected = 0;
        for (int c = 0; c < channels; c++)
            expected += 2 * (0.1 * (c + 1)) * (0.1 * (c + 1));
        // Each impulse counts twice, once dry and once as its repeat: two channels give 2 * (0.01
        // + 0.04) = 0.1. A leftover echo from the previous channel count would raise the sum
        // beyond the tolerance.
        EXPECT_NEAR(energy, expected, 1e-4);
    }
}

TEST_F(EchoTest, LoudInputSaturatesInTheLineInsteadOfWrapping)
{
    DSPEcho* echo = makeEcho();
    setAndApply(echo, DSPEcho::PARAM_FEEDBACK, 0.0f);
    setAndApply(echo, DSPEcho::PARAM_DRYLEVEL, -80.0f);
    std::vector<float> in(24100, 0.0f);
    // Over-range samples are held at the 16-bit limits; wrapping would flip their sign or level.
    // The NaN must enter the line as 0, or it would come back one delay later.
    in[1] = 3.0f;
    in[2] = -3.0f;
    in[3] = NAN;
    const std::vector<float> out = readBlocks(echo, in, 1, 1024);
    EXPECT_NEAR(out[24001], 1.0, kStep);
    EXPECT_NEAR(out[24002], -1.0, 2 * kStep);
    EXPECT_EQ(out[24003], 0.0f);
}

TEST_F(EchoTest, EngineCreatesItByType)
{
    DSP* dsp = nullptr;
    ASSERT_EQ(system->createDSPByType(ZEVO_DSP_TYPE_ECHO, &dsp), ZEVO_OK);
    char name[64] = {};
    ASSERT_EQ(dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr), ZEVO_OK);
    EXPECT_STREQ(name, "Zevo Echo");
    // This unit was not made through makeUnit, so the fixture does not know it and the test
    // releases it before the engine goes down.
    EXPECT_EQ(dsp->release(), ZEVO_OK);
}

} // namespace
