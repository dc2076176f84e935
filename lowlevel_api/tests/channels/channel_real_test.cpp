// Real channel base, emulated channel and channel pool, driven without an engine instance.
#include "zevo_channel_emulated.h"
#include "zevo_channel_real.h"
#include "zevo_channeli.h"
#include "zevo_channelpool.h"
#include "zevo_memory.h"
#include "zevo_sound.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

using namespace Zevo;

namespace {

struct SoundSetup
{
    int format;
    int channels;
    int frequency;
    unsigned int length;
};

// Works on a bare channel without init or pool. The sound is attached by use(), so a test that
// skips it runs with none, and an owner is set just where a test needs one.
class RealChannelTest : public ::testing::Test
{
protected:
    void use(const SoundSetup& setup)
    {
        sound.mFormat = setup.format;
        sound.mChannels = setup.channels;
        sound.mDefaultFrequency = setup.frequency;
        sound.mLength = setup.length;
        channel.mSound = &sound;
    }

    SoundI sound;
    ChannelReal channel;
};

TEST_F(RealChannelTest, PositionUnits)
{
    use({ 2, 2, 44100, 100000 });
    struct Case
    {
        unsigned int position;
        unsigned int unit;
        unsigned int frames;
    };
    // A 16-bit stereo frame is 4 bytes, so byte 4000 is frame 1000; 1000 ms at 44100 Hz is frame
    // 44100. The clamp goes to the length itself, 100000, one past the last frame.
    const Case cases[] = {
        { 4000, CHANNEL_TIMEUNIT_PCMBYTES, 1000 },
        { 1000, CHANNEL_TIMEUNIT_PCM, 1000 },
        { 1000, CHANNEL_TIMEUNIT_MS, 44100 },
        { 500000, CHANNEL_TIMEUNIT_PCM, 100000 }, // beyond the length: clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        ASSERT_EQ(channel.setPosition(c.position, c.unit), ZEVO_OK);
        EXPECT_EQ(channel.mPosition, c.frames);
    }
    ASSERT_EQ(channel.setPosition(4000, CHANNEL_TIMEUNIT_PCMBYTES), ZEVO_OK);
    unsigned int out = 0;
    EXPECT_EQ(channel.getPosition(&out, CHANNEL_TIMEUNIT_PCMBYTES), ZEVO_OK);
    EXPECT_EQ(out, 4000u) << "16-bit stereo: frame 1000 is byte 4000";
    EXPECT_EQ(channel.getPosition(&out, CHANNEL_TIMEUNIT_PCMBYTES | CHANNEL_TIMEUNIT_BUFFERED), ZEVO_OK);
    EXPECT_EQ(out, 4000u) << "the buffered bit is ignored";
    // Frame 1000 is 22.67 ms; the result is cut, not rounded.
    EXPECT_EQ(channel.getPosition(&out, CHANNEL_TIMEUNIT_MS), ZEVO_OK);
    EXPECT_EQ(out, 22u);

    for (unsigned int unit : { 3u, 8u, 16u }) {
        EXPECT_EQ(channel.setPosition(0, unit), ZEVO_ERR_FORMAT) << unit;
    }
    EXPECT_EQ(channel.getPosition(&out, 16), ZEVO_ERR_FORMAT);
    EXPECT_EQ(channel.getPosition(nullptr, CHANNEL_TIMEUNIT_PCM), ZEVO_ERR_INVALID_PARAM);
}

// 300 divides evenly by each sample size, so both the frame and the way back to bytes are exact.
// For format 3, 300 * 8 / 24 = 100 frames, and 100 * 24 / 8 gives 300 again.
TEST_F(RealChannelTest, ByteUnitsOfEachFormat)
{
    struct Case
    {
        int format;
        unsigned int bytes;
        unsigned int frame;
        unsigned int reported;
    };
    // Mono sounds: bytes per sample 1, 2, 3 (24-bit takes x8/24), 4, 4.
    const Case cases[] = {
        { 1, 300, 300, 300 },
        { 2, 300, 150, 300 },
        { 3, 300, 100, 300 },
        { 4, 300, 75, 300 },
        { 5, 300, 75, 300 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        use({ c.format, 1, 48000, 10000 });
        ASSERT_EQ(channel.setPosition(c.bytes, CHANNEL_TIMEUNIT_PCMBYTES), ZEVO_OK);
        EXPECT_EQ(channel.mPosition, c.frame);
        unsigned int out = 0;
        ASSERT_EQ(channel.getPosition(&out, CHANNEL_TIMEUNIT_PCMBYTES), ZEVO_OK);
        EXPECT_EQ(out, c.reported);
    }
}

TEST_F(RealChannelTest, WithoutSoundOrUnit)
{
    // use() has not run, so there is no sound: setting a position still succeeds, while reading
    // one or setting loop points has no length or format to go by and fails.
    EXPECT_EQ(channel.setPosition(10, CHANNEL_TIMEUNIT_PCM), ZEVO_OK) << "a unit voice ignores positions";
    unsigned int out = 7;
    EXPECT_EQ(channel.getPosition(&out, CHANNEL_TIMEUNIT_PCM), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(channel.setLoopPoints(0, 10), ZEVO_ERR_INVALID_PARAM);
}

// The start must lie below the length, and start plus loop length may reach it but not pass it: in
// 1000 frames, 500 + 501 is refused and 500 + 500 accepted. A start of 1000 fails even with a zero
// loop length.
TEST_F(RealChannelTest, LoopPointsMustLieInsideTheSound)
{
    use({ 2, 1, 48000, 1000 });
    EXPECT_EQ(channel.setLoopPoints(1000, 0), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(channel.setLoopPoints(500, 501), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(channel.setLoopPoints(500, 500), ZEVO_OK);
    EXPECT_EQ(channel.mLoopStart, 500u);
    EXPECT_EQ(channel.mLoopLength, 500u);
}

TEST_F(RealChannelTest, ModeGroups)
{
    struct Case
    {
        unsigned int start;
        unsigned int given;
        unsigned int expected;
    };
    // Loop, head/world and rolloff bits form groups. If the new mode names two bits of a group,
    // one wins: LOOP_NORMAL over LOOP_BIDI, HEAD_RELATIVE over WORLD_RELATIVE, ROLLOFF_INVERSE
    // over ROLLOFF_CUSTOM. IGNORE_GEOMETRY differs: it goes when the new mode leaves it out, as in
    // the row that starts with it and 0x100 and ends with 0x100 alone.
    const Case cases[] = {
        { CHANNEL_MODE_LOOP_OFF, CHANNEL_MODE_LOOP_NORMAL | CHANNEL_MODE_LOOP_BIDI, CHANNEL_MODE_LOOP_NORMAL },
        { CHANNEL_MODE_HEAD_RELATIVE, CHANNEL_MODE_WORLD_RELATIVE, CHANNEL_MODE_WORLD_RELATIVE },
        { 0, CHANNEL_MODE_HEAD_RELATIVE | CHANNEL_MODE_WORLD_RELATIVE, CHANNEL_MODE_HEAD_RELATIVE },
        { CHANNEL_MODE_ROLLOFF_LINEAR, CHANNEL_MODE_ROLLOFF_INVERSE | CHANNEL_MODE_ROLLOFF_CUSTOM,
          CHANNEL_MODE_ROLLOFF_INVERSE },
        { CHANNEL_MODE_IGNORE_GEOMETRY | 0x100, 0, 0x100 },
        // Groups the new mode does not name keep their bits.
        { CHANNEL_MODE_LOOP_BIDI | CHANNEL_MODE_ROLLOFF_LINEAR, CHANNEL_MODE_HEAD_RELATIVE,
          CHANNEL_MODE_LOOP_BIDI | CHANNEL_MODE_ROLLOFF_LINEAR | CHANNEL_MODE_HEAD_RELATIVE },
        { CHANNEL_MODE_WORLD_RELATIVE, CHANNEL_MODE_VIRTUAL_PLAYFROMSTART | CHANNEL_MODE_ROLLOFF_CUSTOM,
          CHANNEL_MODE_WORLD_RELATIVE | CHANNEL_MODE_VIRTUAL_PLAYFROMSTART | CHANNEL_MODE_ROLLOFF_CUSTOM },
        { 0, CHANNEL_MODE_3D, CHANNEL_MODE_3D },
        { CHANNEL_MODE_3D, CHANNEL_MODE_2D, CHANNEL_MODE_3D }, // without an owner the 2D/3D bits stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        channel.mMode = c.start;
        ASSERT_EQ(channel.setMode(c.given), ZEVO_OK);
        EXPECT_EQ(channel.mMode, c.expected);
    }
}

// With an owner attached, 2D does replace 3D, and the owner's 3D results return to neutral: 1 for
// the gains and the Doppler factor, 0 for occlusion.
TEST_F(RealChannelTest, TwoDModeResetsTheOwnersThreeDResults)
{
    ChannelI voice;
    voice.mDistanceGain = 0.2f;
    voice.mConeGain = 0.3f;
    voice.mDopplerFactor = 2.0f;
    voice.mGeometryOcclusion[0] = 0.5f;
    channel.mParent = &voice;
    channel.mMode = CHANNEL_MODE_3D;
    ASSERT_EQ(channel.setMode(CHANNEL_MODE_2D), ZEVO_OK);
    EXPECT_EQ(channel.mMode, (unsigned int)CHANNEL_MODE_2D);
    EXPECT_EQ(voice.mDistanceGain, 1.0f);
    EXPECT_EQ(voice.mConeGain, 1.0f);
    EXPECT_EQ(voice.mDopplerFactor, 1.0f);
    EXPECT_EQ(voice.mGeometryOcclusion[0], 0.0f);
    // The voice lives on this function's stack and the channel in the fixture, so the link must go
    // before the voice does.
    channel.mParent = nullptr;
}

// ---- Emulated channel ----

class EmulatedTest : public ::testing::Test
{
protected:
    // init runs first and start last, once owner, sound, length and mode are in place. At 44100
    // Hz, an update of 1000 ms is worth 44100 frames.
    void SetUp() override
    {
        ASSERT_EQ(channel.init(0, nullptr, nullptr), ZEVO_OK);
        voice.mFrequency = 44100.0f;
        channel.mParent = &voice;
        sound.mLength = 100000;
        sound.mDefaultFrequency = 44100;
        channel.mSound = &sound;
        channel.mLength = sound.mLength;
        channel.mMode = CHANNEL_MODE_LOOP_OFF;
        ASSERT_EQ(channel.start(), ZEVO_OK);
    }
    void TearDown() override { channel.mParent = nullptr; }

    bool playing() const { return (channel.loadFlags() & CHANNELREAL_FLAG_PLAYING) != 0; }

    ChannelI voice;
    SoundI sound;
    ChannelEmulated channel;
};

TEST_F(EmulatedTest, IsVirtualAndAllowsNegativeRates)
{
    bool isVirtual = false;
    EXPECT_EQ(channel.isVirtual(&isVirtual), ZEVO_OK);
    EXPECT_TRUE(isVirtual);
    EXPECT_EQ(channel.isVirtual(nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(channel.mMinFrequency, -1000000.0f);
    EXPECT_EQ(channel.mMaxFrequency, 1000000.0f);
}

TEST_F(EmulatedTest, AdvancesByElapsedTimeWithIntegerDivision)
{
    // 1000 ms gives 44100 frames; 1 ms gives 44.1, cut to 44; 10 ms at pitch 2 gives 882.
    ASSERT_EQ(channel.update(1000), ZEVO_OK);
    EXPECT_EQ(channel.mPosition, 44100u);
    ASSERT_EQ(channel.update(1), ZEVO_OK);
    EXPECT_EQ(channel.mPosition, 44144u);
    voice.mPitch = 2.0f;
    ASSERT_EQ(channel.update(10), ZEVO_OK);
    EXPECT_EQ(channel.mPosition, 44144u + 882u);
}

TEST_F(EmulatedTest, DoesNotAdvanceWhilePausedOrBeforeThePassLookedAtIt)
{
    ASSERT_EQ(channel.setPaused(true), ZEVO_OK);
    ASSERT_EQ(channel.update(1000), ZEVO_OK);
    EXPECT_EQ(channel.mPosition, 0u);
    ASSERT_EQ(channel.setPaused(false), ZEVO_OK);

    voice.setFlagBits(CHANNELCONTROL_FLAG_EMULATED_START);
    ASSERT_EQ(channel.update(1000), ZEVO_OK);
    EXPECT_EQ(channel.mPosition, 0u) << "started on an emulated channel and not yet seen by the pass";
    // With this bit added the position moves again, although EMULATED_START has not been taken
    // away.
    voice.setFlagBits(CHANNELCONTROL_FLAG_FORCED_VIRTUAL);
    ASSERT_EQ(channel.update(1000), ZEVO_OK);
    EXPECT_EQ(channel.mPosition, 44100u);

    channel.mMode |= CHANNEL_MODE_VIRTUAL_PLAYFROMSTART;
    ASSERT_EQ(channel.update(1000), ZEVO_OK);
    EXPECT_EQ(channel.mPosition, 44100u) << "keeps its position while virtual";
}

// The time an update counts was spent paused when the update before it found the voice paused: the resume
// takes it up from where it paused, as a real voice is not mixed before its next block. A pause let go of
// before any update saw it (a voice moved onto this one paused and let go at once) loses nothing.
TEST_F(EmulatedTest, AResumedVoiceGoesOnFromWhereItPaused)
{
    struct Case
    {
        int pausedUpdates;
        unsigned int afterResume;
    };
    // 100 ms is 4410 frames. One paused update or three make no difference: the first update after
    // the resume is dropped, and the next adds 4410 again. The position builds up over the cases
    // to 8820, 13230 and 17640, far from the sound's end at 100000.
    const Case cases[] = { { 0, 4410u }, { 1, 0u }, { 3, 0u } };
    unsigned int at = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("updates while paused: " + std::to_string(c.pausedUpdates));
        ASSERT_EQ(channel.setPaused(true), ZEVO_OK);
        for (int i = 0; i < c.pausedUpdates; i++)
            ASSERT_EQ(channel.update(100), ZEVO_OK);
        EXPECT_EQ(channel.mPosition, at) << "held while paused";
        ASSERT_EQ(channel.setPaused(false), ZEVO_OK);
        ASSERT_EQ(channel.update(100), ZEVO_OK);
        EXPECT_EQ(channel.mPosition, at + c.afterResume) << "the update after the resume";
        ASSERT_EQ(channel.update(100), ZEVO_OK);
        EXPECT_EQ(channel.mPosition, at + c.afterResume + 4410u) << "and on from there";
        at = channel.mPosition;
    }
}

TEST_F(EmulatedTest, NonLoopingStopsAtTheEnd)
{
    ASSERT_EQ(channel.update(2000), ZEVO_OK);
    EXPECT_EQ(channel.mPosition, 88200u);
    EXPECT_TRUE(playing());
    // 88200 + 44100 = 132300 passes the end, so the position is held at the length and the playing
    // flag cleared.
    ASSERT_EQ(channel.update(1000), ZEVO_OK);
    EXPECT_EQ(channel.mPosition, 100000u);
    EXPECT_FALSE(playing());
}

TEST_F(EmulatedTest, ForwardLoopWithCountPlaysThreeTimes)
{
    channel.mMode = CHANNEL_MODE_LOOP_NORMAL;
    channel.mLoopStart = 0;
    channel.mLoopLength = 44100;
    // A count of 2 means two jumps back, hence three passes. Reaching 44100 wraps to 0 and lowers
    // the count to 1, then to 0; the third pass, in two halves of 22050, finds no jumps left and
    // stops.
    channel.mLoopCount.set(2);
    ASSERT_EQ(channel.update(1000), ZEVO_OK);
    EXPECT_TRUE(playing());
    EXPECT_EQ(channel.mPosition, 0u);
    EXPECT_EQ(channel.mLoopCount.get(), 1);
    ASSERT_EQ(channel.update(1000), ZEVO_OK);
    EXPECT_EQ(channel.mLoopCount.get(), 0);
    EXPECT_TRUE(playing());
    ASSERT_EQ(channel.update(500), ZEVO_OK);
    EXPECT_TRUE(playing());
    ASSERT_EQ(channel.update(500), ZEVO_OK);
    EXPECT_FALSE(playing()) << "the third pass ends the loop";
    EXPECT_EQ(channel.mPosition, 44100u) << "rests at loop start + length";
}

TEST_F(EmulatedTest, BackwardsWithoutLoopRestsAtZeroAndKeepsPlaying)
{
    voice.mFrequency = -44100.0f;
    // 1000 - 44100 is negative and the position is unsigned, so it has to stop at 0 rather than
    // wrap. Unlike the forward end, this leaves the playing flag set.
    channel.mPosition = 1000;
    ASSERT_EQ(channel.update(1000), ZEVO_OK);
    EXPECT_EQ(channel.mPosition, 0u);
    EXPECT_TRUE(playing());
}

TEST_F(EmulatedTest, DelayWindowHoldsAndStops)
{
    voice.mDelayStart = 5;
    ASSERT_EQ(channel.update(1000), ZEVO_OK);
    EXPECT_EQ(channel.mPosition, 0u) << "before the start clock nothing advances (no head: clock 0)";
    voice.mDelayStart = 0;
    // An end of 0 sets no limit: at clock 0 the voice still runs.
    voice.mDelayEnd = 0;
    ASSERT_EQ(channel.update(1000), ZEVO_OK);
    EXPECT_EQ(channel.mPosition, 44100u);
}

TEST_F(EmulatedTest, StopReturnsThePoolSlot)
{
    ChannelPool pool;
    // Set by hand as if the pool had given this channel out; stop must bring it back to 0 through
    // mPool.
    pool.mChannelsUsed = 1;
    channel.mPool = &pool;
    ASSERT_EQ(channel.stop(), ZEVO_OK);
    EXPECT_EQ(pool.mChannelsUsed, 0);
    EXPECT_TRUE(channel.loadFlags() & CHANNELREAL_FLAG_STOPPED);
    bool isPlaying = true;
    EXPECT_EQ(channel.isPlaying(&isPlaying), ZEVO_OK);
    EXPECT_FALSE(isPlaying);
    // The local pool is gone when the test returns, while the channel lives on until the fixture
    // goes.
    channel.mPool = nullptr;
}

// ---- Channel pool ----

class PoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pool is ended by release() in TearDown, with no delete, so it comes from the
        // library's allocator, and placement new then runs its constructor on that memory.
        pool = (ChannelPool*)ZEVO_Memory_Calloc(sizeof(ChannelPool));
        ASSERT_NE(pool, nullptr);
        new (pool) ChannelPool();
        ASSERT_EQ(pool->init(nullptr, nullptr, 3), ZEVO_OK);
        for (int i = 0; i < 3; i++)
            ASSERT_EQ(pool->setChannel(i, &channels[i]), ZEVO_OK);
    }
    void TearDown() override
    {
        // The channels are members of the fixture and not the pool's to dispose of, so their slots
        // are emptied before release() runs.
        for (int i = 0; i < 3; i++)
            pool->mChannel[i] = nullptr;
        pool->release();
    }

    ChannelPool* pool = nullptr;
    ChannelEmulated channels[3];
};

TEST_F(PoolTest, InitAndSetChannelChecks)
{
    ChannelPool other;
    EXPECT_EQ(other.init(nullptr, nullptr, -1), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(pool->setChannel(3, &channels[0]), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(pool->setChannel(-1, &channels[0]), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(pool->setChannel(0, nullptr), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(channels[1].mPool, pool);
    EXPECT_EQ(channels[1].mIndex, 1);
    EXPECT_EQ(channels[1].mMinFrequency, -1000000.0f) << "setChannel runs the channel's own init";
    int count = 0;
    EXPECT_EQ(pool->getNumChannels(&count), ZEVO_OK);
    EXPECT_EQ(count, 3);
}

TEST_F(PoolTest, AllocationSkipsBusyAndReservedChannels)
{
    // storeFlags replaces the whole word. Saved state alone makes channel 0 busy, and the reserved
    // bit hides channel 1 from a normal request, so channel 2 is what remains.
    channels[0].storeFlags(CHANNELREAL_FLAG_SAVED_STATE);
    channels[1].storeFlags(CHANNELREAL_FLAG_RESERVED | CHANNELREAL_FLAG_STOPPED);
    ChannelReal* taken = nullptr;
    ASSERT_EQ(pool->allocateChannel(&taken, -1, false), ZEVO_OK);
    EXPECT_EQ(taken, &channels[2]);
    EXPECT_EQ(taken->loadFlags() & (CHANNELREAL_FLAG_ALLOCATED | CHANNELREAL_FLAG_IN_USE),
        (unsigned int)(CHANNELREAL_FLAG_ALLOCATED | CHANNELREAL_FLAG_IN_USE));

    ChannelReal* reserved = nullptr;
    ASSERT_EQ(pool->allocateChannel(&reserved, -1, true), ZEVO_OK);
    EXPECT_EQ(reserved, &channels[1]);
    EXPECT_FALSE(reserved->loadFlags() & (CHANNELREAL_FLAG_RESERVED | CHANNELREAL_FLAG_STOPPED));
}

TEST_F(PoolTest, ExhaustedPoolMarksTheCallersChannelStopped)
{
    for (auto& c : channels) {
        ASSERT_EQ(c.start(), ZEVO_OK);
    }
    // The pointer goes in as well as out: when nothing is free, the channel it names is marked
    // stopped and loses its ALLOCATED and IN_USE bits, so it no longer counts as held by the
    // caller.
    ChannelReal* previous = &channels[0];
    channels[0].setFlagBits(CHANNELREAL_FLAG_ALLOCATED | CHANNELREAL_FLAG_IN_USE);
    EXPECT_EQ(pool->allocateChannel(&previous, -1, false), ZEVO_ERR_CHANNEL_ALLOC);
    EXPECT_TRUE(channels[0].loadFlags() & CHANNELREAL_FLAG_STOPPED);
    EXPECT_FALSE(channels[0].loadFlags() & (CHANNELREAL_FLAG_ALLOCATED | CHANNELREAL_FLAG_IN_USE));
    EXPECT_EQ(pool->allocateChannel(nullptr, -1, false), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(PoolTest, ExplicitIndexTakesThatSlot)
{
    ASSERT_EQ(channels[1].start(), ZEVO_OK);
    ChannelReal* taken = nullptr;
    // An explicit index bypasses the search for a free channel: slot 1 has been started and is
    // handed out all the same. An index past the end gives the allocation error, where setChannel
    // gives a parameter error.
    ASSERT_EQ(pool->allocateChannel(&taken, 1, false), ZEVO_OK);
    EXPECT_EQ(taken, &channels[1]);
    taken = nullptr;
    EXPECT_EQ(pool->allocateChannel(&taken, 3, false), ZEVO_ERR_CHANNEL_ALLOC);
}

TEST_F(PoolTest, UseCountFollowsAllocAndStop)
{
    ChannelReal* taken = nullptr;
    ASSERT_EQ(pool->allocateChannel(&taken, -1, false), ZEVO_OK);
    // The count is read after both steps, taking the slot and the channel's own alloc; stop then
    // lowers it through the pool pointer that setChannel stored.
    ASSERT_EQ(taken->alloc(), ZEVO_OK);
    int used = 0;
    EXPECT_EQ(pool->getNumUsed(&used), ZEVO_OK);
    EXPECT_EQ(used, 1);
    ASSERT_EQ(taken->stop(), ZEVO_OK);
    EXPECT_EQ(pool->getNumUsed(&used), ZEVO_OK);
    EXPECT_EQ(used, 0);
}

} // namespace
