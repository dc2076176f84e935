/*
 * Drives the wave-table DSP unit directly, block by block, and checks the frames it puts out for
 * loops, reversal, end of data, interpolation and unaligned data. The fixture wires one channel to
 * one in-memory sound; a test fills that sound with known values, attaches it, picks interpolation
 * and frequency, then plays blocks. Many checks use a ramp whose value names its frame, so a wrong
 * position shows up as a wrong number. Loop settings sit on the channel, while position, direction
 * and end state sit in the unit, so tests that run several cases reset the unit between them.
 */
#include "voices_test_support.h"
#include "zevo_channel_real.h"
#include "zevo_dsp_resampler.h"
#include "zevo_dsp_wavetable.h"
#include "zevo_codec.h"
#include "zevo_sample_software.h"
#include "zevo_output.h"
#include "zevo_sound.h"

#include <algorithm>
#include <math.h>
#include <string.h>

using namespace Zevo;
using namespace VoicesTest;

namespace {

// The channel points at the sound and the sound at borrowed memory, so whatever buffer a test
// passes to use() has to live until its last processBlock call.
class WaveTableTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // If creation fails the assertion ends SetUp with wave still null, which is why TearDown
        // checks the pointer before releasing it.
        ASSERT_EQ(DSPWaveTable::create(s, nullptr, &wave), ZEVO_OK);
        rate = s->mSampleRate;
        channel.mSound = &sound;
        sound.mDataIsUserMemory = true;
    }
    void TearDown() override
    {
        // A test may have attached a vector local to its body, which is already destroyed here, so
        // the dangling pointer is dropped before anything else is torn down.
        sound.mData = nullptr;
        if (wave) {
            EXPECT_EQ(wave->release(), ZEVO_OK);
        }
        EngineFixture::TearDown();
    }
    /// A float sample whose frame i holds the value i (per channel: i + 1000 * c).
    void rampSample(int frames, int channels = 1)
    {
        // With two channels frame 3 is stored as 3, 1003. Whole numbers of this size are exact in
        // a float, so tests may compare with plain equality.
        data.assign((size_t)frames * channels, 0.0f);
        for (int i = 0; i < frames; i++)
            for (int c = 0; c < channels; c++)
                data[(size_t)i * channels + c] = (float)(i + 1000 * c);
        use(data.data(), ZEVO_SOUND_FORMAT_PCMFLOAT, channels, frames);
    }
    // Fills in the fixture's sound, then attaches whatever channel.mSound points to. A test that
    // has put another sound on the channel must set it back to the fixture's sound first, or these
    // fields describe one sound and the unit plays another.
    void use(void* memory, int format, int channels, int frames)
    {
        sound.mData = memory;
        sound.mFormat = format;
        sound.mChannels = channels;
        sound.mLength = (unsigned int)frames;
        ASSERT_EQ(wave->setSound(&channel), ZEVO_OK);
    }
    // The buffer is sized from the fixture sound's channel count, so this helper suits only tests
    // that play that sound. The fill value -7 occurs in no expected output, so a frame that
    // processBlock leaves unwritten fails the caller's comparison.
    std::vector<float> play(unsigned int frames)
    {
        std::vector<float> out((size_t)frames * (size_t)(sound.mChannels > 0 ? sound.mChannels : 1), -7.0f);
        EXPECT_EQ(wave->processBlock(out.data(), frames), ZEVO_OK);
        return out;
    }

    DSPWaveTable* wave = nullptr;
    ChannelReal channel;
    SoundI sound;
    std::vector<float> data;
    int rate = 48000;
};

// With frequency equal to the mix rate each output frame advances exactly one source frame, so
// even the spline kind must return the stored samples unchanged. The position keeps whole frames
// in its upper 32 bits and the fraction below, hence the shift before comparing with 60.
TEST_F(WaveTableTest, PlaysPcmInPlaceAtTheChannelRate)
{
    rampSample(100, 2);
    wave->mInterpolation = RESAMPLER_INTERP_SPLINE;
    wave->setFrequency((float)rate);
    std::vector<float> out = play(60);
    for (int i = 0; i < 60; i++) {
        ASSERT_EQ(out[(size_t)i * 2], (float)i);
        ASSERT_EQ(out[(size_t)i * 2 + 1], (float)(i + 1000));
    }
    EXPECT_EQ(wave->mWavePosition >> 32, 60u);
}

// Asks for 80 frames of a 50-frame sound: 50 come from the ramp and 30 are zero fill, and the
// position stops at 50. The block holding the last samples still has to be heard, so isFinished
// stays false until the mix tick advances.
TEST_F(WaveTableTest, NonLoopingSoundEndsWithSilenceAndFinishesAfterTheTick)
{
    rampSample(50);
    wave->setFrequency((float)rate);
    std::vector<float> out = play(80);
    for (int i = 0; i < 50; i++)
        ASSERT_EQ(out[i], (float)i);
    for (int i = 50; i < 80; i++)
        ASSERT_EQ(out[i], 0.0f);
    EXPECT_EQ(wave->mWavePosition >> 32, 50u);
    EXPECT_FALSE(wave->isFinished());
    s->mOutput->mMixTick++;
    EXPECT_TRUE(wave->isFinished());
}

// A loop count of 2 means two jumps back, so frames 5 to 9 are heard three times. The tally is 5
// frames before the loop, 15 in it and 10 after it, which leaves the last 10 of the 40 silent and
// the count at 0.
TEST_F(WaveTableTest, NormalLoopWithCountPlaysTheRegionThreeTimes)
{
    rampSample(20);
    channel.mMode = 2;
    channel.mLoopStart = 5;
    channel.mLoopLength = 5;
    channel.mLoopCount.set(2);
    wave->setFrequency((float)rate);
    std::vector<float> out = play(40);
    const float expected[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 5, 6, 7, 8, 9, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                              14, 15, 16, 17, 18, 19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 40; i++)
        ASSERT_EQ(out[i], expected[i]) << i;
    EXPECT_EQ(channel.mLoopCount.get(), 0);
}

// Blocks of 13 over a loop of 8 make the wrap fall at a different offset in each block; the second
// block, for instance, starts at frame 13 % 8 = 5. A count of -1 never runs out.
TEST_F(WaveTableTest, EndlessLoopKeepsPlayingAcrossBlocks)
{
    rampSample(8);
    channel.mMode = 2;
    channel.mLoopStart = 0;
    channel.mLoopLength = 8;
    channel.mLoopCount.set(-1);
    wave->setFrequency((float)rate);
    for (int block = 0; block < 5; block++) {
        std::vector<float> out = play(13);
        for (int i = 0; i < 13; i++)
            ASSERT_EQ(out[i], (float)((block * 13 + i) % 8)) << block << "/" << i;
    }
    EXPECT_FALSE(wave->isFinished());
}

// The loop covers frames 4 to 7 and turns at frame 8, which is itself played once as the turning
// point. Direction 1 is backwards and 0 forwards. The blocks are cut so that the first ends right
// at the turn and the next ones show the reversal and the return.
TEST_F(WaveTableTest, PingPongLoopReversesAndKeepsDirectionOnFrequencyChange)
{
    rampSample(20);
    channel.mMode = 4;
    channel.mLoopStart = 4;
    channel.mLoopLength = 4;
    channel.mLoopCount.set(-1);
    wave->setFrequency((float)rate);
    std::vector<float> out = play(8);
    // Forwards to the loop end (frame 8), reflected about it: 8 - (8 - 8) = 8, then 7, 6, ...
    const float first[] = {0, 1, 2, 3, 4, 5, 6, 7};
    for (int i = 0; i < 8; i++)
        ASSERT_EQ(out[i], first[i]) << i;
    out = play(4);
    EXPECT_EQ(wave->mDirection, 1);
    const float second[] = {8, 7, 6, 5};
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(out[i], second[i]) << i;
    wave->setFrequency((float)rate); // a positive frequency keeps a ping-pong loop's direction
    EXPECT_EQ(wave->mDirection, 1);
    out = play(3);
    const float third[] = {4, 5, 6}; // reflected about the loop start: 2 * 4 - 3 = 5
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(out[i], third[i]) << i;
    EXPECT_EQ(wave->mDirection, 0);
}

// Starting at frame 10 and moving back, frames 10 down to 0 give 11 samples; past the start of the
// data the remaining 4 of the 15 are silence.
TEST_F(WaveTableTest, NegativeFrequencyPlaysBackwards)
{
    rampSample(30);
    wave->setFrequency(-(float)rate);
    ASSERT_EQ(wave->setWavePosition(10), ZEVO_OK);
    std::vector<float> out = play(15);
    for (int i = 0; i <= 10; i++)
        ASSERT_EQ(out[i], (float)(10 - i)) << i;
    for (int i = 11; i < 15; i++)
        ASSERT_EQ(out[i], 0.0f) << i;
}

TEST_F(WaveTableTest, PositionsAreClampedAndNeedASound)
{
    // No sound has been attached yet, so both calls are refused. processBlock is called directly
    // here because play() expects it to succeed.
    EXPECT_EQ(wave->setWavePosition(3), ZEVO_ERR_INVALID_PARAM);
    std::vector<float> none(16);
    EXPECT_EQ(wave->processBlock(none.data(), 4), ZEVO_ERR_INVALID_PARAM);
    rampSample(10);
    ASSERT_EQ(wave->setWavePosition(500), ZEVO_OK);
    // The request for 500 is clamped to the length, 10, which is one past the last frame. That is
    // a legal position, and playing from it gives silence at once.
    EXPECT_EQ(wave->mPendingPosition, 10);
    wave->setFrequency((float)rate);
    std::vector<float> out = play(4);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
}

// The length claims 1000 frames while only 32 are asked for, so the silence and the finish must
// come from the null data pointer and not from reaching the end.
TEST_F(WaveTableTest, SoundWithoutDataIsSilentAndFinishes)
{
    use(nullptr, ZEVO_SOUND_FORMAT_PCM16, 2, 1000);
    wave->setFrequency((float)rate);
    std::vector<float> out = play(32);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
    s->mOutput->mMixTick++;
    EXPECT_TRUE(wave->isFinished());
}

// At twice the mix rate each output frame advances two source frames, so a 1000 Hz tone is heard
// at 2000 Hz with its amplitude kept. A quarter second of output consumes half a second of source.
TEST_F(WaveTableTest, InterpolatesPcm16AtPitchTwoWithEachKind)
{
    std::vector<float> tone = sine(1000.0, rate, rate);
    std::vector<int16_t> pcm(tone.size());
    for (size_t i = 0; i < tone.size(); i++)
        pcm[i] = (int16_t)lrintf(tone[i] * 32767.0f);
    for (int kind : {RESAMPLER_INTERP_NONE, RESAMPLER_INTERP_LINEAR, RESAMPLER_INTERP_CUBIC,
                     RESAMPLER_INTERP_SPLINE}) {
        // Clears the position and end state left by the previous kind, so each kind starts from
        // the same place.
        wave->resetUnit();
        use(pcm.data(), ZEVO_SOUND_FORMAT_PCM16, 1, (int)pcm.size());
        wave->mInterpolation = kind;
        wave->setFrequency(rate * 2.0f);
        std::vector<float> out = play((unsigned int)rate / 4);
        EXPECT_NEAR(measureFrequency(out, 1, 0, rate), 2000.0, 2.0) << kind;
        EXPECT_NEAR(toneAmplitude(out, 1, 2000.0, rate), 0.5, 0.01) << kind;
    }
}

// A normal loop's guard copies the loop start over the frames after the loop end. Once the loops run out the
// voice plays on through those frames: it must hear the sample's own data, for every interpolation kind and
// for pitches that land on and between frames.
TEST_F(WaveTableTest, PlayingOnPastAFinishedLoopHearsTheDataTheGuardCovers)
{
    const int frames = 200;
    const unsigned int loopStart = 40, loopLength = 60;
    ZEVO_CODEC_WAVEFORMAT wf;
    memset(&wf, 0, sizeof(wf));
    wf.format = ZEVO_SOUND_FORMAT_PCM16;
    wf.channels = 2;
    wf.frequency = rate;
    wf.lengthpcm = frames;
    SampleSoftware* sample = nullptr;
    ASSERT_EQ(SampleSoftware::create(s, 0, &wf, &sample), ZEVO_OK);
    std::vector<int16_t> original((size_t)frames * 2);
    // Gives values from -10000 to 9999 that jump between neighbours, for example -10000, -9189,
    // -8378, so that a frame taken from the wrong place differs clearly from the right one.
    for (size_t i = 0; i < original.size(); i++)
        original[i] = (int16_t)(((int)i * 811) % 20000 - 10000);
    // The data has to be in place before the loop mode is set, because the guard is built from it;
    // copying afterwards would overwrite the guard with the original frames.
    memcpy(sample->mData, original.data(), original.size() * sizeof(int16_t));
    sample->mMode = 0;
    ASSERT_EQ(sample->setLoopPoints(loopStart, loopLength), ZEVO_OK);
    ASSERT_EQ(sample->setMode(0x2), ZEVO_OK);
    // Proves that the two runs below really start from different memory. Without a guard in the
    // sample they would agree trivially.
    ASSERT_NE(memcmp(sample->mData, original.data(), original.size() * sizeof(int16_t)), 0)
        << "the guard is in place";

    struct Case
    {
        int kind;
        float pitch;
    };
    const Case cases[] = {{RESAMPLER_INTERP_NONE, 1.0f},   {RESAMPLER_INTERP_LINEAR, 1.37f},
                          {RESAMPLER_INTERP_CUBIC, 0.61f}, {RESAMPLER_INTERP_SPLINE, 1.37f},
                          {RESAMPLER_INTERP_SPLINE, 2.5f}};
    for (const Case& c : cases) {
        std::vector<float> heard[2];
        for (int run = 0; run < 2; run++) {
            // Run 0: the sample with its guard; run 1: the untouched data as plain memory.
            wave->resetUnit();
            channel.mMode = 2;
            channel.mLoopStart = loopStart;
            channel.mLoopLength = loopLength;
            // Playing counts this down, so it is set again for each run. One repeat plays frames
            // 40 to 99 twice and then 100 to 199, 260 source frames in all.
            channel.mLoopCount.set(1);
            if (run == 0) {
                channel.mSound = sample;
                ASSERT_EQ(wave->setSound(&channel), ZEVO_OK);
            } else {
                // Must come before use(), which attaches the channel's current sound.
                channel.mSound = &sound;
                use(original.data(), ZEVO_SOUND_FORMAT_PCM16, 2, frames);
            }
            wave->mInterpolation = c.kind;
            wave->setFrequency(rate * c.pitch);
            // Several blocks, so that block edges fall on both sides of the covered frames.
            for (int block = 0; block < 12; block++) {
                std::vector<float> out((size_t)37 * 2, -7.0f);
                ASSERT_EQ(wave->processBlock(out.data(), 37), ZEVO_OK);
                heard[run].insert(heard[run].end(), out.begin(), out.end());
            }
        }
        ASSERT_EQ(heard[0].size(), heard[1].size());
        for (size_t i = 0; i < heard[0].size(); i++)
            // The kernels and the edge loop round differently in the last bits.
            ASSERT_NEAR(heard[0][i], heard[1][i], 1e-6f) << "kind " << c.kind << " pitch " << c.pitch << " sample " << i;
    }
    channel.mSound = &sound;
    EXPECT_EQ(sample->release(), ZEVO_OK);
}

// After a normal loop wraps, the frames before its start that an interpolator reads are the loop's end: a
// looped sample sounds like the same sample with its loop written out, for every kind and pitch.
TEST_F(WaveTableTest, LoopedPlaybackMatchesTheLoopWrittenOut)
{
    struct Case
    {
        int kind;
        float pitch;
        unsigned int loopStart;
    };
    const Case cases[] = {{RESAMPLER_INTERP_CUBIC, 1.37f, 0},  {RESAMPLER_INTERP_SPLINE, 0.61f, 0},
                          {RESAMPLER_INTERP_SPLINE, 1.37f, 9}, {RESAMPLER_INTERP_LINEAR, 2.5f, 9},
                          {RESAMPLER_INTERP_CUBIC, 1.0f, 5}};
    const unsigned int loopLength = 23, repeats = 12;
    for (const Case& c : cases) {
        // The sample ends exactly at its loop end, so an interpolator looking ahead near the wrap
        // has to find the loop start there.
        std::vector<float> looped(c.loopStart + loopLength);
        for (size_t i = 0; i < looped.size(); i++)
            looped[i] = std::sin(0.7f * (float)i) + 0.1f * (float)(i % 5);
        // The frames before the loop appear once and the loop body 12 times; with a loop start of
        // 9 that makes 9 + 12 * 23 = 285 frames.
        std::vector<float> unrolled(looped.begin(), looped.begin() + c.loopStart);
        for (unsigned int r = 0; r < repeats; r++)
            unrolled.insert(unrolled.end(), looped.begin() + c.loopStart, looped.end());

        std::vector<float> heard[2];
        for (int run = 0; run < 2; run++) {
            wave->resetUnit();
            // Only run 0 loops. Run 1 reads the written-out copy straight through in mode 1, and
            // the loop fields set below have no part in its result.
            channel.mMode = run == 0 ? 2 : 1;
            channel.mLoopStart = c.loopStart;
            channel.mLoopLength = loopLength;
            channel.mLoopCount.set(-1);
            std::vector<float>& data = run == 0 ? looped : unrolled;
            use(data.data(), ZEVO_SOUND_FORMAT_PCMFLOAT, 1, (int)data.size());
            wave->mInterpolation = c.kind;
            wave->setFrequency(rate * c.pitch);
            for (int block = 0; block < 6; block++) {
                std::vector<float> out = play(29);
                heard[run].insert(heard[run].end(), out.begin(), out.end());
            }
        }
        // Compare while the written-out copy still has data after the window.
        const size_t frames = std::min(heard[0].size(), (size_t)(((double)unrolled.size() - 4.0) / c.pitch));
        ASSERT_GT(frames, (size_t)(3 * loopLength)) << "several wraps are compared";
        for (size_t i = 0; i < frames; i++)
            ASSERT_NEAR(heard[0][i], heard[1][i], 1e-5f)
                << "kind " << c.kind << " pitch " << c.pitch << " loop start " << c.loopStart << " frame " << i;
    }
}

// Calls the process entry directly in query mode, which writes the format through the pointers in
// the buffer array. Six channels give the mask with the low six bits set, 63, and the 5.1 speaker
// mode.
TEST_F(WaveTableTest, QueryReportsTheSoundFormat)
{
    rampSample(10, 6);
    int channels = 0;
    unsigned int mask = 0;
    ZEVO_DSP_BUFFER_ARRAY out = {1, &channels, &mask, nullptr, 0};
    EXPECT_EQ(wave->mProcess(&wave->mState, 64, nullptr, &out, 0, ZEVO_DSP_PROCESS_QUERY), ZEVO_OK);
    EXPECT_EQ(channels, 6);
    EXPECT_EQ(mask, 63u);
    EXPECT_EQ(out.speakermode, ZEVO_SPEAKERMODE_5POINT1);
    // Once the end flag is set a query answers with silence in place of a format, and that path
    // too leads to a finished voice after the next tick.
    wave->mEnded = 1;
    EXPECT_EQ(wave->mProcess(&wave->mState, 0, nullptr, &out, 0, ZEVO_DSP_PROCESS_QUERY), ZEVO_ERR_DSP_SILENCE);
    s->mOutput->mMixTick++;
    EXPECT_TRUE(wave->isFinished());
}

// A point sound's data sits where the caller's memory and the file put it: a float data chunk at offset 58
// (a float format with its extra size and a fact chunk) lies 2 bytes past a 4-byte boundary, and caller
// memory may start 16-bit data at an odd address. Every interpolation, in the kernels and in the edge-safe
// loop, plays it exactly (a ramp interpolates to the ramp), and reads it without an unaligned load (run under
// UndefinedBehaviorSanitizer).
TEST_F(WaveTableTest, DataNotAlignedForItsSampleTypePlaysItsSamples)
{
    // The loops below combine 3 formats, 2 channel counts, 4 kinds and 2 pitches into 48 cases.
    struct Case
    {
        int format;
        int channels;
        int interpolation;
        float pitch;
    };
    std::vector<Case> cases;
    for (int format : { ZEVO_SOUND_FORMAT_PCMFLOAT, ZEVO_SOUND_FORMAT_PCM32, ZEVO_SOUND_FORMAT_PCM16 })
        for (int channels : { 1, 2 })
            for (int kind : { RESAMPLER_INTERP_NONE, RESAMPLER_INTERP_LINEAR, RESAMPLER_INTERP_CUBIC,
                              RESAMPLER_INTERP_SPLINE })
                for (float pitch : { 1.0f, 0.5f })
                    cases.push_back({ format, channels, kind, pitch });
    const int frames = 64;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " channels " << c.channels << " kind "
                                        << c.interpolation << " pitch " << c.pitch);
        // Values small enough that every encoding carries them exactly.
        const size_t bytesPerSample = c.format == ZEVO_SOUND_FORMAT_PCM16 ? 2 : 4;
        std::vector<uint8_t> bytes((size_t)frames * c.channels * bytesPerSample + 8);
        // Rounds the address up to a multiple of 4, then steps 1 byte past it for 16-bit data or 2
        // bytes for 32-bit data. That takes at most 5 of the 8 spare bytes allocated above.
        uint8_t* at = bytes.data() + (4 - (uintptr_t)bytes.data() % 4) % 4 + (bytesPerSample == 2 ? 1 : 2);
        for (int i = 0; i < frames; i++) {
            for (int ch = 0; ch < c.channels; ch++) {
                // The largest value is 163 / 1024, well below full scale. In 16 bits frame i of
                // the first channel is i * 32, so no encoding rounds.
                const float value = (float)(i + 100 * ch) / 1024.0f;
                const int32_t fixed = (int32_t)(value * 2147483648.0f);
                const int16_t short16 = (int16_t)(value * 32768.0f);
                const void* from = c.format == ZEVO_SOUND_FORMAT_PCMFLOAT ? (const void*)&value
                                   : c.format == ZEVO_SOUND_FORMAT_PCM32  ? (const void*)&fixed
                                                                          : (const void*)&short16;
                // Copied bytewise because the destination is misaligned on purpose; a typed store
                // would itself be undefined behaviour.
                memcpy(at + ((size_t)i * c.channels + ch) * bytesPerSample, from, bytesPerSample);
            }
        }
        wave->resetUnit();
        use(at, c.format, c.channels, frames);
        wave->mInterpolation = c.interpolation;
        wave->setFrequency((float)rate * c.pitch);
        // At pitch 1 the last position is 39 of 64 frames, so the end of the data plays no part.
        const unsigned int played = 40;
        std::vector<float> out = play(played);
        for (unsigned int k = 0; k < played; k++) {
            // Nearest takes the frame at or before the position; the others the ramp's value there, once their
            // window (two frames back) lies inside the data: before it they read silence.
            const float position = c.interpolation == RESAMPLER_INTERP_NONE ? floorf((float)k * c.pitch)
                                                                            : (float)k * c.pitch;
            if (position < 3.0f)
                continue;
            for (int ch = 0; ch < c.channels; ch++)
                ASSERT_NEAR(out[(size_t)k * c.channels + ch], (position + 100.0f * ch) / 1024.0f, 1e-4f)
                    << "frame " << k << " channel " << ch;
        }
    }
}

} // namespace
