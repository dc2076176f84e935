/*
 * Checks that a pool of codec units lends out its units, and that a unit decodes, seeks, loops and
 * ends a compressed sample correctly, first by itself and then as part of a playing voice. A fake
 * codec reads plain PCM and records its callbacks in one global log, so a test can compare the
 * output with a formula and also see which calls the engine made. The first fixture builds a
 * sample, sets up a unit from the pool and reads it directly. The second restarts the engine with
 * voices, puts a software channel on the same pool and mixes the graph itself. Units must be back
 * in the pool before the pool, the sample's codec and the engine are released, in that order.
 */
#include "voices_test_support.h"
#include "zevo_dsp_buffer.h"
#include "zevo_dsp_codec.h"
#include "zevo_dsp_graph.h"
#include "zevo_output.h"
#include "zevo_sound.h"
#include "zevo_test_support.h"

#include <new>
#include <string.h>

using namespace Zevo;
using namespace VoicesTest;

namespace {

// A codec of our own whose "compressed" data is 16-bit mono PCM, decoded in blocks of 16 frames.
struct FakeCodecLog
{
    int resets = 0;
    int inits = 0;
    int releases = 0;
    std::vector<unsigned int> seeks;
};
FakeCodecLog gLog;

// A pool can only be set up with a codec that has this callback; without it `pool.init` answers
// ZEVO_ERR_PLUGIN. The block of 16 frames is what the seek test's expected position rests on.
ZEVO_RESULT fakeContext(ZEVO_CODEC_STATE*, int, unsigned int* memory, unsigned int* block, unsigned int* type, void*)
{
    *memory = 48;
    *block = 16;
    *type = 0;
    return ZEVO_OK;
}

// One frame is two bytes, so the byte count is doubled on the way in and halved on the way out.
ZEVO_RESULT fakeRead(ZEVO_CODEC_STATE* state, void* buffer, unsigned int samples, unsigned int* read)
{
    unsigned int bytes = 0;
    ZEVO_RESULT result = state->fileread(state->filehandle, buffer, samples * 2, &bytes);
    *read = bytes / 2;
    // A short read that still brought frames is a success, and the end is reported only when
    // nothing was read. With 4 frames left, a request for 16 gives ZEVO_OK and 4; the next one
    // gives ZEVO_ERR_FILE_EOF.
    if (result == ZEVO_ERR_FILE_EOF || *read < samples)
        return *read ? ZEVO_OK : ZEVO_ERR_FILE_EOF;
    return result;
}

// The position comes in frames and is logged before the seek, so a seek that fails is counted too.
// Frame 32 becomes byte 64.
ZEVO_RESULT fakeSetPosition(ZEVO_CODEC_STATE* state, int, unsigned int position, unsigned int)
{
    gLog.seeks.push_back(position);
    return state->fileseek(state->filehandle, position * 2);
}

ZEVO_RESULT fakeReset(ZEVO_CODEC_STATE*)
{
    gLog.resets++;
    return ZEVO_OK;
}

ZEVO_RESULT fakeInit(ZEVO_CODEC_STATE*, int, int, int, void* memory, ZEVO_CODEC_STATE*, void*)
{
    // A call without decoder memory adds 100, so a test that expects a count of 1 or 2 also proves
    // that memory was handed over each time.
    gLog.inits += memory ? 1 : 100;
    return ZEVO_OK;
}

ZEVO_RESULT fakeRelease(ZEVO_CODEC_STATE*, void*)
{
    gLog.releases++;
    return ZEVO_OK;
}

ZEVO_CODEC_DESCRIPTION fakeDescription(bool withContext)
{
    ZEVO_CODEC_DESCRIPTION d;
    // Callbacks not assigned below stay null.
    memset(&d, 0, sizeof(d));
    d.name = "test block codec";
    d.type = 77;
    d.read = fakeRead;
    d.setposition = fakeSetPosition;
    d.reset = fakeReset;
    d.initfromparent = fakeInit;
    d.releasefromparent = fakeRelease;
    d.getcontextinfo = withContext ? fakeContext : nullptr;
    return d;
}

class CodecPoolTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // The log is global and outlives a test, so each one starts from zero counts and no seeks.
        gLog = FakeCodecLog();
        description = fakeDescription(true);
    }
    void TearDown() override
    {
        // The pool goes first: its units may still hold decoder state set up from `soundCodec`,
        // which is released next, while the engine both belong to is still there.
        EXPECT_EQ(pool.release(), ZEVO_OK);
        if (soundCodec)
            soundCodec->release(true);
        EngineFixture::TearDown();
    }
    /// A compressed sample of `frames` frames whose frame i holds i * 10.
    void makeSound(int frames)
    {
        pcm.resize((size_t)frames);
        // The 16-bit value holds up to frame 3276 (32760). A longer sample would wrap and no
        // longer match `value()`.
        for (int i = 0; i < frames; i++)
            pcm[(size_t)i] = (int16_t)(i * 10);
        memset(&format, 0, sizeof(format));
        format.format = ZEVO_SOUND_FORMAT_PCM16;
        format.channels = 1;
        format.frequency = s->mSampleRate;
        format.lengthpcm = (unsigned int)frames;
        ASSERT_EQ(createCodecObject(&description, &soundCodec), ZEVO_OK);
        // The codec keeps a pointer to the fixture's `format`, and the sound below one to the
        // contents of `pcm`, so neither may change while a unit plays the sample.
        soundCodec->waveformat = &format;
        sound.mCodec = soundCodec;
        sound.mData = pcm.data();
        sound.mDataBytes = (unsigned int)(pcm.size() * 2);
        sound.mDataIsUserMemory = true;
        sound.mLength = (unsigned int)frames;
        // This overwrites the mode, so a test adds its loop flags after calling `makeSound`.
        sound.mMode = ZEVO_CREATECOMPRESSEDSAMPLE;
    }
    std::vector<float> play(DSPCodec* unit, unsigned int frames)
    {
        // The fill value is neither silence nor any decoded value, so a frame the unit leaves
        // unwritten fails the comparison.
        std::vector<float> out(frames, -7.0f);
        int channels = 1;
        EXPECT_EQ(unit->read(out.data(), frames, &channels), ZEVO_OK);
        return out;
    }
    // 16-bit PCM scaled to float: frame 37 holds 370, which reads as 370 / 32768, about 0.0113.
    static float value(int frame) { return (float)(frame * 10) / 32768.0f; }

    DSPCodecPool pool;
    ZEVO_CODEC_DESCRIPTION description;
    Codec* soundCodec = nullptr;
    ZEVO_CODEC_WAVEFORMAT format;
    SoundI sound;
    std::vector<int16_t> pcm;
};

TEST_F(CodecPoolTest, SizeAndCodecAreChecked)
{
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    // One more than the largest size allowed.
    EXPECT_EQ(pool.init(s, 7, &description, 257, 2), ZEVO_ERR_INVALID_PARAM);
    EXPECT_TRUE(log.contains("Maximum DSP codec pool size is 256."));
    ZEVO_CODEC_DESCRIPTION bare = fakeDescription(false);
    EXPECT_EQ(pool.init(s, 7, &bare, 4, 2), ZEVO_ERR_PLUGIN);
    EXPECT_TRUE(log.contains("Codec of type 77 not set up for use with ZEVO_CREATECOMPRESSEDSAMPLE."));
    ASSERT_EQ(pool.init(s, 7, &description, 4, 2), ZEVO_OK);
    // Setting up again with the same size is accepted; another size is refused and the pool keeps
    // its 4 units.
    EXPECT_EQ(pool.init(s, 7, &description, 4, 2), ZEVO_OK);
    EXPECT_EQ(pool.init(s, 7, &description, 5, 2), ZEVO_ERR_INTERNAL);
    int count = 0, inUse = -1;
    EXPECT_EQ(pool.getInfo(&count, &inUse), ZEVO_OK);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(inUse, 0);
}

TEST_F(CodecPoolTest, HandsOutEveryUnitOnceAndTakesThemBack)
{
    ASSERT_EQ(pool.init(s, 7, &description, 3, 2), ZEVO_OK);
    DSPCodec* units[3] = {};
    for (DSPCodec*& u : units) {
        ASSERT_EQ(pool.alloc(&u), ZEVO_OK);
        u->setFinished(false, false); // playing
    }
    EXPECT_NE(units[0], units[1]);
    EXPECT_NE(units[1], units[2]);
    DSPCodec* none = nullptr;
    EXPECT_EQ(pool.alloc(&none), ZEVO_ERR_CHANNEL_ALLOC);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(pool.anyFree(), ZEVO_ERR_CHANNEL_ALLOC);
    int inUse = 0;
    pool.getInfo(nullptr, &inUse);
    EXPECT_EQ(inUse, 3);
    ASSERT_EQ(pool.giveBack(units[1]), ZEVO_OK);
    pool.getInfo(nullptr, &inUse);
    EXPECT_EQ(inUse, 2);
    EXPECT_EQ(pool.anyFree(), ZEVO_OK);
    DSPCodec* again = nullptr;
    ASSERT_EQ(pool.alloc(&again), ZEVO_OK);
    // The unit given back is the only free one, so it must be the one handed out again.
    EXPECT_EQ(again, units[1]);
    DSPCodecPool other;
    // A pool takes back only units of its own.
    EXPECT_EQ(other.giveBack(units[0]), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(CodecPoolTest, DecodesTheSampleAndEndsWithSilence)
{
    makeSound(100);
    ASSERT_EQ(pool.init(s, 7, &description, 1, 2), ZEVO_OK);
    DSPCodec* unit = nullptr;
    ASSERT_EQ(pool.alloc(&unit), ZEVO_OK);
    ASSERT_EQ(unit->setupForSound(&sound), ZEVO_OK);
    EXPECT_EQ(gLog.inits, 1);
    unit->setFinished(false, false);
    unit->setFrequency((float)s->mSampleRate);
    // 30 frames more than the sample has: the read still succeeds and the rest is filled with
    // zeros. The sample's last block is a partial one, as 100 is 6 blocks of 16 and 4 frames.
    std::vector<float> out = play(unit, 130);
    for (int i = 0; i < 100; i++)
        ASSERT_FLOAT_EQ(out[(size_t)i], value(i)) << i;
    for (int i = 100; i < 130; i++)
        ASSERT_EQ(out[(size_t)i], 0.0f) << i;
    // The unit is read directly here and not by a mix, so the test moves the mix tick on by hand
    // before it asks whether the unit has finished.
    s->mOutput->mMixTick++;
    EXPECT_TRUE(unit->isFinished());
    // Setting up again releases the decoder state of the previous sound first.
    ASSERT_EQ(unit->setupForSound(&sound), ZEVO_OK);
    EXPECT_EQ(gLog.releases, 1);
    EXPECT_EQ(gLog.inits, 2);
}

TEST_F(CodecPoolTest, SeekLandsOnTheBlockStartAndSkipsToTheTarget)
{
    makeSound(200);
    ASSERT_EQ(pool.init(s, 7, &description, 1, 2), ZEVO_OK);
    DSPCodec* unit = nullptr;
    ASSERT_EQ(pool.alloc(&unit), ZEVO_OK);
    ASSERT_EQ(unit->setupForSound(&sound), ZEVO_OK);
    // At the engine's own rate one output frame is one source frame, which lets the output be
    // compared frame by frame.
    unit->setFrequency((float)s->mSampleRate);
    ASSERT_EQ(unit->setResamplerPosition(0), ZEVO_OK);
    ASSERT_EQ(unit->setCodecPosition(37), ZEVO_OK);
    std::vector<float> out = play(unit, 20);
    ASSERT_EQ(gLog.seeks.size(), 1u);
    // 37 / 16 is block 2, which starts at frame 32; the 5 frames before the target are decoded and
    // dropped, so the first one heard is 37.
    EXPECT_EQ(gLog.seeks[0], 32u) << "the codec block of 16 frames holding frame 37";
    EXPECT_EQ(gLog.resets, 1);
    for (int i = 0; i < 20; i++)
        ASSERT_FLOAT_EQ(out[(size_t)i], value(37 + i)) << i;
}

TEST_F(CodecPoolTest, LoopCountRepeatsTheLoopThenRunsToTheEnd)
{
    makeSound(64);
    sound.mLoopStart = 16;
    sound.mLoopLength = 16;
    sound.mMode |= ZEVO_MODE_LOOP_NORMAL;
    ASSERT_EQ(pool.init(s, 7, &description, 1, 2), ZEVO_OK);
    DSPCodec* unit = nullptr;
    ASSERT_EQ(pool.alloc(&unit), ZEVO_OK);
    ASSERT_EQ(unit->setupForSound(&sound), ZEVO_OK);
    // A count of 1 is one repeat: frames 0 to 31, back to 16, then on to 63. That makes 32 + 48 =
    // 80 frames, and the last 16 of the 96 read are silent.
    unit->setCodecLoopCount(1);
    unit->setFrequency((float)s->mSampleRate);
    std::vector<float> out = play(unit, 96);
    std::vector<int> expected;
    for (int i = 0; i < 32; i++)
        expected.push_back(i);
    for (int i = 16; i < 64; i++)
        expected.push_back(i);
    for (size_t i = 0; i < expected.size(); i++)
        ASSERT_FLOAT_EQ(out[i], value(expected[i])) << i;
    for (size_t i = expected.size(); i < out.size(); i++)
        ASSERT_EQ(out[i], 0.0f) << i;
}

} // namespace

#include "zevo_channel_software.h"
#include "zevo_channelgroupi.h"
#include "zevo_channeli.h"
#include "zevo_channelpool.h"

namespace {

// Plays the sample through a real voice. The channel pool has a single slot, filled with the
// fixture's own `channel`, so a test can look at the codec unit that channel holds.
class CompressedVoiceTest : public CodecPoolTest
{
protected:
    void SetUp() override
    {
        CodecPoolTest::SetUp();
        // Voices need an engine with a voice pool.
        EXPECT_EQ(system->release(), ZEVO_OK);
        ASSERT_EQ(createSystem(&system), ZEVO_OK);
        s = (SystemI*)system;
        ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ASSERT_EQ(system->init(4, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
        // The pool is constructed in engine memory and ended by its own `release()`, never by
        // `delete`.
        channelPool = (ChannelPool*)ZEVO_Memory_Calloc(sizeof(ChannelPool));
        ASSERT_NE(channelPool, nullptr);
        new (channelPool) ChannelPool();
        ASSERT_EQ(channelPool->init(s, nullptr, 1), ZEVO_OK);
        ASSERT_EQ(channelPool->setChannel(0, &channel), ZEVO_OK);
    }
    void TearDown() override
    {
        // Voices still playing are stopped first, as that is what returns their codec unit before
        // the base fixture releases the codec pool.
        for (int i = 0; i < s->mNumChannels; i++) {
            ChannelI* voice = &s->mChannelPool[i];
            if (voice->mRealChannel) {
                EXPECT_EQ(voice->stopEx(0x5B), ZEVO_OK);
            }
        }
        channel.close();
        // `channel` is a member of the fixture, so its slot is emptied before the channel pool is
        // released.
        channelPool->mChannel[0] = nullptr;
        channelPool->release();
        CodecPoolTest::TearDown();
    }
    // Does by hand what precedes a voice's start: takes the first free voice, moves it to the used
    // list, counts it and gives it the one real channel. `channel` needs its codec pool before
    // this call. `out` is set even if the start fails.
    ZEVO_RESULT start(ChannelI** out)
    {
        ChannelI* voice = (ChannelI*)s->mChannelFreeHead.getNext()->getData();
        s->mChannelUsedHead.addTail(&voice->mNode);
        s->mNumChannelsPlaying++;
        ChannelReal* real = nullptr;
        EXPECT_EQ(channelPool->allocateChannel(&real, -1, false), ZEVO_OK);
        voice->mRealChannel = real;
        *out = voice;
        return voice->startSound(&sound, nullptr, false, true, false);
    }

    ChannelPool* channelPool = nullptr;
    ChannelSoftware channel;
};

TEST_F(CompressedVoiceTest, DecodesThroughAPooledUnitAndNeverPlaysBackwards)
{
    makeSound(3000);
    sound.mDefaultFrequency = s->mSampleRate;
    sound.mMode |= 0x1; // loop off
    {
        // Without a pool for its format a compressed sample cannot play.
        ChannelSoftware alone;
        ASSERT_EQ(alone.init(0, s, nullptr), ZEVO_OK);
        alone.mSound = &sound;
        alone.mMode = sound.mMode;
        EXPECT_EQ(alone.alloc(), ZEVO_ERR_DSP_NOTFOUND);
        // `alone` only borrowed the sound, so it lets go of it before closing.
        alone.mSound = nullptr;
        alone.close();
    }
    ChannelI* voice = nullptr;

    ASSERT_EQ(pool.init(s, 7, &description, 1, 2), ZEVO_OK);
    channel.setCodecPool(&pool);
    ASSERT_EQ(start(&voice), ZEVO_OK);
    ASSERT_NE(channel.mCodecUnit, nullptr);
    int inUse = 0;
    pool.getInfo(nullptr, &inUse);
    EXPECT_EQ(inUse, 1);
    EXPECT_EQ(channel.mMinFrequency, 100.0f);
    // A negative frequency would mean playing backwards; for a compressed voice it ends at the
    // minimum of 100 with the direction unchanged.
    ASSERT_EQ(channel.setFrequency(-500.0f), ZEVO_OK);
    EXPECT_EQ(channel.mCodecUnit->mDirection, 0);
    EXPECT_FLOAT_EQ(channel.mCodecUnit->getFrequency(), 100.0f);
    ASSERT_EQ(channel.setFrequency((float)s->mSampleRate), ZEVO_OK);
    ASSERT_EQ(channel.setPosition(37, CHANNEL_TIMEUNIT_PCM), ZEVO_OK);

    std::vector<float> out((size_t)512 * 2);
    DSPBufferHandle result;
    ASSERT_EQ(mixDSPGraph(s, s->mMasterChannelGroup->mDSPHead, 512, 1, &result), ZEVO_OK);
    ASSERT_NE(result.getBuffer(), nullptr);
    const float* mixed = result.getBuffer();
    // Frame 37 on: the decoded values, routed alike to both sides.
    const float gain = mixed[(size_t)100 * 2] / value(37 + 100);
    EXPECT_GT(gain, 0.5f);
    // Only the left sample of each pair is compared. Neighbouring frames differ by 10 / 32768,
    // about 3e-4, before the gain, so the tolerance of 1e-5 still catches a shift of one frame.
    for (int i = 64; i < 512; i++)
        ASSERT_NEAR(mixed[(size_t)i * 2], gain * value(37 + i), 1e-5f) << i;
    // Starting the voice caused no seek; the only one comes from `setPosition`.
    ASSERT_EQ(gLog.seeks.size(), 1u);
    EXPECT_EQ(gLog.seeks[0], 32u);

    EXPECT_EQ(voice->stopEx(0x5B), ZEVO_OK);
    pool.getInfo(nullptr, &inUse);
    EXPECT_EQ(inUse, 0) << "the unit goes back to its pool";
    EXPECT_EQ(channel.mCodecUnit, nullptr);
}

} // namespace
