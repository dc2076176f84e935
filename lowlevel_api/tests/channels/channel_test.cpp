// Voices: handles and their staleness, priorities, positions, loops, frequency and the stop sequence.
#include "channel_test_support.h"

#include "zevo_channel_emulated.h"
#include "zevo_sound.h"

#include <limits>

using namespace Zevo;

namespace ChannelTest {

namespace {

// Adds one generator unit to the base fixture and offers two ways to get a voice. play() uses the
// pool's feeding channels, so the result can be mixed and measured; takeVoice() binds a real
// channel that the test owns itself, usually a ChannelEmulated on the stack.
class VoiceTest : public ChannelFixture
{
protected:
    void SetUp() override
    {
        ChannelFixture::SetUp();
        // A failed ASSERT in the base SetUp() only leaves that function, so the failure is checked
        // here before makeGenerator() uses the engine pointer.
        if (HasFatalFailure())
            return;
        unit = makeGenerator(&generator);
        ASSERT_NE(unit, nullptr);
    }

    /// Takes the first free voice, counts it as playing and binds `real` to it.
    ChannelI* takeVoice(ChannelReal* real)
    {
        // Needs a voice left in the free list. Unlike play(), this neither starts the voice nor
        // refreshes its handle; the caller goes on with startDSP() or startSound().
        ChannelI* voice = (ChannelI*)s->mChannelFreeHead.getNext()->getData();
        s->mChannelUsedHead.addTail(&voice->mNode);
        s->mNumChannelsPlaying++;
        voice->mRealChannel = real;
        return voice;
    }

    /// A 16-bit PCM sound of `channels` at 48 kHz, `length` frames long.
    static void describePcm16Sound(SoundI* sound, int channels, unsigned int length, unsigned int mode)
    {
        // Samples are 2 bytes, so a frame takes 2 x `channels` bytes: 4 for stereo, which the byte
        // positions below rely on.
        sound->mFormat = 2;
        sound->mChannels = channels;
        sound->mDefaultFrequency = 48000;
        sound->mLength = length;
        sound->mMode = mode;
    }

    // The unit keeps a pointer to this, so a test can still change the signal after SetUp() has
    // made the unit.
    Generator generator;
    DSPI* unit = nullptr;
};

TEST_F(VoiceTest, FreshVoiceHandleLayout)
{
    // From the low end: bit 0, a 16-bit counter at bit 1, the voice index at bit 17, the instance
    // index at bit 29, a 16-bit wrap count at bit 32 and the serial at bit 48. For voice 5 the low
    // part is 0xA0000 + 0x2, the 2 being counter 1 shifted up by one.
    ChannelI* voice = &s->mChannelPool[5];
    const uint64_t expected
        = (5u << 17) | 0x2u | ((uint64_t)s->mIndex << 29) | ((uint64_t)s->mHandleSerial << 48);
    EXPECT_EQ(voice->mHandleCurrent, expected) << "counter 1, bit 0 clear";
    EXPECT_EQ(voice->mHandleIssued, expected);
    EXPECT_NE(voice->mDSPFader, nullptr);
    EXPECT_EQ(voice->mDSPHead, voice->mDSPFader);
    EXPECT_STREQ(voice->mDSPFader->getName(), "Channel Fader");
    EXPECT_TRUE(voice->mDSPFader->flags() & DSP_FLAG_RESERVED);
}

TEST_F(VoiceTest, StaleHandles)
{
    ChannelI* voice = play(unit, nullptr);
    ASSERT_NE(voice, nullptr);
    const uint64_t first = voice->mHandleCurrent;
    // Bit 0 is clear on a fresh voice and set once play() has returned.
    EXPECT_EQ(first & 1u, 1u);
    ChannelI* found = nullptr;
    EXPECT_EQ(ChannelI::validate(first, &found, nullptr), ZEVO_OK);
    EXPECT_EQ(found, voice);

    ASSERT_EQ(voice->stop(), ZEVO_OK);
    EXPECT_EQ(ChannelI::validate(first, &found, nullptr), ZEVO_ERR_INVALID_HANDLE) << "stopped since";
    // A failed lookup also clears the result; `found` still held the voice from the call before.
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(voice->mRealChannel, nullptr);

    // The same voice plays again: the old handle now names a reused voice.
    s->mChannelFreeHead.addHead(&voice->mNode);
    // play() takes the first free voice, so with this node at the head of the list it has to pick
    // the same one.
    ChannelI* again = play(unit, nullptr);
    ASSERT_EQ(again, voice);
    EXPECT_EQ(ChannelI::validate(first, &found, nullptr), ZEVO_ERR_CHANNEL_REUSED);
    // Setting bits 1 to 16 replaces only the counter; the index and the instance fields still come
    // from the old handle.
    const uint64_t wildcard = first | (0xFFFFu << 1);
    EXPECT_EQ(ChannelI::validate(wildcard, &found, nullptr), ZEVO_OK) << "counter 0xFFFF reaches the voice";
    EXPECT_EQ(found, voice);
}

TEST_F(VoiceTest, HandleCounterWrapsAndSkipsTheWildcard)
{
    ChannelI* voice = &s->mChannelPool[1];
    // The counter starts at 0xFFFE and the wrap count at 7. The next counter would be 0xFFFF,
    // which validate() accepts as matching any use of the voice, so the update goes on to 1 and
    // raises the wrap count to 8.
    voice->mHandleCurrent = makeChannelHandle(s->mIndex, 1, 0xFFFE, s->mHandleSerial, 7);
    ASSERT_EQ(voice->updateHandle(true), ZEVO_OK);
    EXPECT_EQ((voice->mHandleCurrent >> 1) & 0xFFFFu, 1u);
    EXPECT_EQ(voice->mHandleIssued, voice->mHandleCurrent);
    EXPECT_EQ((voice->mHandleCurrent >> 17) & 0xFFFu, 1u) << "the index stays";
    EXPECT_EQ((voice->mHandleCurrent >> 32) & 0xFFFFu, 8u) << "the wrap is counted";
    EXPECT_EQ(voice->mHandleCurrent >> 48, s->mHandleSerial) << "the instance's serial stays";
}

TEST_F(VoiceTest, StoppingReleasesTheVoiceAndItsRealChannel)
{
    const int freeBefore = s->mChannelFreeHead.count();
    ChannelI* voice = play(unit, nullptr);
    ASSERT_NE(voice, nullptr);
    // Kept aside because stopping clears the voice's own pointer, and the real channel is
    // inspected afterwards.
    ChannelReal* real = voice->mRealChannel;
    int used = 0;
    EXPECT_EQ(pool->getNumUsed(&used), ZEVO_OK);
    EXPECT_EQ(used, 1);
    int callbacks = 0;
    // The callback is a plain function pointer, so the lambda cannot capture; it reaches the local
    // counter through this static, which is set again on every run.
    static int* sCount = nullptr;
    sCount = &callbacks;
    ASSERT_EQ(voice->setCallback([](void*, int controlType, int callbackType, void*, void*) {
                  if (controlType == 0 && callbackType == 0)
                      (*sCount)++;
                  return ZEVO_OK;
              }),
              ZEVO_OK);
    ASSERT_EQ(voice->stop(), ZEVO_OK);
    EXPECT_EQ(callbacks, 1) << "the end callback ran once";
    EXPECT_EQ(s->mChannelFreeHead.count(), freeBefore);
    EXPECT_EQ(pool->getNumUsed(&used), ZEVO_OK);
    EXPECT_EQ(used, 0);
    EXPECT_TRUE(real->loadFlags() & CHANNELREAL_FLAG_STOPPED);
    EXPECT_EQ(real->mParent, nullptr);
    float volume = 0;
    EXPECT_EQ(voice->getVolume(&volume), ZEVO_ERR_INVALID_HANDLE) << "no real channel any more";
}

TEST_F(VoiceTest, PriorityRangeAndOrder)
{
    ChannelI* a = play(unit, nullptr);
    Generator g2;
    ChannelI* b = play(makeGenerator(&g2), nullptr);
    ASSERT_NE(b, nullptr);
    // 256 is the highest value accepted and the least important; 0 is the most important.
    EXPECT_EQ(a->setPriority(257), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(a->setPriority(256), ZEVO_OK);
    EXPECT_EQ(b->setPriority(0), ZEVO_OK);
    LinkedListNode* first = s->mChannelSortedHead.getNext();
    EXPECT_EQ(first->getData(), b) << "the most important voice leads the order";
    EXPECT_EQ(first->getNext()->getData(), a);
    // Now both voices have priority 0. b got there first, so a is placed behind it.
    ASSERT_EQ(a->setPriority(0), ZEVO_OK);
    EXPECT_EQ(s->mChannelSortedHead.getNext()->getData(), b) << "equal keys keep their arrival order";
    int priority = -1;
    EXPECT_EQ(a->getPriority(&priority), ZEVO_OK);
    EXPECT_EQ(priority, 0);
}

TEST_F(VoiceTest, LoopCountAndFrequencyLimits)
{
    ChannelI* voice = play(unit, nullptr);
    ASSERT_NE(voice, nullptr);
    // -1 is the lowest count accepted.
    EXPECT_EQ(voice->setLoopCount(-2), ZEVO_ERR_INVALID_PARAM);
    EXPECT_EQ(voice->setLoopCount(-1), ZEVO_OK);
    // The call succeeds although the value is out of range: the frequency is clamped, not refused.
    // Infinity below is refused with its own error code.
    EXPECT_EQ(voice->setFrequency(-44100.0f), ZEVO_OK);
    float hz = 0;
    EXPECT_EQ(voice->getFrequency(&hz), ZEVO_OK);
    EXPECT_EQ(hz, 100.0f) << "clamped to an audible channel's minimum";
    EXPECT_EQ(voice->setFrequency(std::numeric_limits<float>::infinity()), ZEVO_ERR_INVALID_FLOAT);
    EXPECT_EQ(voice->setPitch(300.0f), ZEVO_ERR_INVALID_PARAM) << "the head unit refuses pitches above 256";
    float pitch = 0;
    EXPECT_EQ(voice->getPitch(&pitch), ZEVO_OK);
    EXPECT_EQ(pitch, 1.0f) << "a refused pitch leaves the one before";
}

TEST_F(VoiceTest, EmulatedVoiceKeepsNegativeFrequencies)
{
    ChannelEmulated emulated;
    ASSERT_EQ(emulated.init(0, s, nullptr), ZEVO_OK);
    ChannelI* voice = takeVoice(&emulated);
    ASSERT_EQ(voice->startDSP(unit, nullptr, true, true, false), ZEVO_OK);
    ASSERT_EQ(voice->setFrequency(-44100.0f), ZEVO_OK);
    // The same call on a feeding channel ends at 100 Hz, as the test above shows. The limit
    // depends on the real channel bound to the voice.
    EXPECT_EQ(voice->mFrequency, -44100.0f);
    bool isVirtual = false;
    EXPECT_EQ(voice->isVirtual(&isVirtual), ZEVO_OK);
    EXPECT_TRUE(isVirtual);
    // `emulated` is a local, so the voice must let go of it before the test returns; otherwise
    // TearDown() would stop the voice through a dead object.
    ASSERT_EQ(voice->stopEx(0x5B), ZEVO_OK);
}

TEST_F(VoiceTest, PositionsOfASoundVoice)
{
    SoundI sound;
    describePcm16Sound(&sound, 2, 1000, CHANNEL_MODE_LOOP_OFF | CHANNEL_MODE_2D);
    ChannelEmulated emulated;
    ASSERT_EQ(emulated.init(0, s, nullptr), ZEVO_OK);
    ChannelI* voice = takeVoice(&emulated);
    ASSERT_EQ(voice->startSound(&sound, nullptr, true, true, false), ZEVO_OK);
    // The sound has 1000 frames, so the last valid position is 999.
    EXPECT_EQ(voice->setPosition(1000, CHANNEL_TIMEUNIT_PCM), ZEVO_ERR_INVALID_POSITION);
    EXPECT_EQ(voice->setPosition(999, CHANNEL_TIMEUNIT_PCM), ZEVO_OK);
    unsigned int position = 0;
    EXPECT_EQ(voice->getPosition(&position, CHANNEL_TIMEUNIT_PCMBYTES), ZEVO_OK);
    // Two channels of 2 bytes make 4 bytes a frame, so frame 999 starts at byte 3996.
    EXPECT_EQ(position, 999u * 4u);
    EXPECT_EQ(voice->setPosition(0, CHANNEL_TIMEUNIT_PCMFRACTION), ZEVO_ERR_FORMAT)
        << "passed through unchecked, refused by a non-stream channel";
    SoundI* current = nullptr;
    EXPECT_EQ(voice->getCurrentSound(&current), ZEVO_OK);
    EXPECT_EQ(current, &sound);
    ASSERT_EQ(voice->stopEx(0x5B), ZEVO_OK);
    // With no real channel this still succeeds and reports no sound, whereas getVolume() returns
    // an error in that state.
    EXPECT_EQ(voice->getCurrentSound(&current), ZEVO_OK);
    EXPECT_EQ(current, nullptr);
}

TEST_F(VoiceTest, SavedStateMovesToAnotherRealChannel)
{
    SoundI sound;
    describePcm16Sound(&sound, 1, 10000, CHANNEL_MODE_LOOP_NORMAL | CHANNEL_MODE_2D);
    sound.mPriority = 40;
    // The voice starts on `first` and is moved to `second`, keeping its settings.
    ChannelEmulated first, second;
    ASSERT_EQ(first.init(0, s, nullptr), ZEVO_OK);
    ASSERT_EQ(second.init(1, s, nullptr), ZEVO_OK);
    ChannelI* voice = takeVoice(&first);
    ASSERT_EQ(voice->startSound(&sound, nullptr, false, true, false), ZEVO_OK);
    int priority = 0;
    EXPECT_EQ(voice->getPriority(&priority), ZEVO_OK);
    EXPECT_EQ(priority, 40) << "the sound's default priority";
    // The second number is a length, not an end: the loop covers frames 100 to 999. Each value set
    // here differs from the others, so a mix-up in the restored state would show.
    ASSERT_EQ(voice->setLoopPoints(100, 900), ZEVO_OK);
    ASSERT_EQ(voice->setLoopCount(3), ZEVO_OK);
    ASSERT_EQ(voice->setPosition(1234, CHANNEL_TIMEUNIT_PCM), ZEVO_OK);
    ASSERT_EQ(voice->setVolume(0.25f, false), ZEVO_OK);

    // The order matters: save while the first channel is still bound, stop, bind the second, start
    // on it, then restore. The flag marks the first channel as holding saved state until
    // restoreState() has read it.
    ASSERT_EQ(voice->saveState(), ZEVO_OK);
    EXPECT_TRUE(first.loadFlags() & CHANNELREAL_FLAG_SAVED_STATE);
    ASSERT_EQ(voice->stopEx(CHANNELI_STOPFLAG_KEEP_CHAIN), ZEVO_OK);
    voice->mRealChannel = &second;
    // Passing the voice's own parent keeps it in the group it was in. It starts paused, and the
    // settings come back with restoreState().
    ASSERT_EQ(voice->startSound(&sound, voice->mParent, true, false, false), ZEVO_OK);
    ASSERT_EQ(voice->restoreState(), ZEVO_OK);
    EXPECT_EQ(second.mPosition, 1234u);
    EXPECT_EQ(second.mLoopStart, 100u);
    EXPECT_EQ(second.mLoopLength, 900u);
    EXPECT_EQ(second.mLoopCount.get(), 3);
    float volume = 0;
    EXPECT_EQ(voice->getVolume(&volume), ZEVO_OK);
    EXPECT_EQ(volume, 0.25f);
    EXPECT_FALSE(first.loadFlags() & CHANNELREAL_FLAG_SAVED_STATE)
        << "the old channel may be handed out again";
    ASSERT_EQ(voice->stopEx(0x5B), ZEVO_OK);
}

TEST_F(VoiceTest, UpdateAdvancesTheRealChannelAndTracksPauses)
{
    SoundI sound;
    // 480000 frames are ten seconds at 48 kHz, so the short updates below stay far from the end.
    describePcm16Sound(&sound, 1, 480000, CHANNEL_MODE_LOOP_OFF | CHANNEL_MODE_2D);
    ChannelEmulated emulated;
    ASSERT_EQ(emulated.init(0, s, nullptr), ZEVO_OK);
    ChannelI* voice = takeVoice(&emulated);
    ASSERT_EQ(voice->startSound(&sound, nullptr, true, true, false), ZEVO_OK);

    ASSERT_EQ(voice->update(100, false), ZEVO_OK);
    EXPECT_EQ(emulated.mPosition, 0u) << "a voice never unpaused does not advance";
    EXPECT_TRUE(voice->mFlags & CHANNELCONTROL_FLAG_PAUSED_ONCE);
    ASSERT_EQ(voice->update(100, false), ZEVO_OK);
    EXPECT_TRUE(voice->mFlags & CHANNELCONTROL_FLAG_PAUSED_TWICE) << "paused at two updates in a row";
    // Starts at 1 so that the zero checked below must have been written by the call.
    float audibility = 1.0f;
    ASSERT_EQ(voice->getAudibility(&audibility), ZEVO_OK);
    EXPECT_EQ(audibility, 0.0f);

    ASSERT_EQ(voice->setPaused(false), ZEVO_OK);
    EXPECT_FALSE(voice->mFlags & (CHANNELCONTROL_FLAG_PAUSED_ONCE | CHANNELCONTROL_FLAG_PAUSED_TWICE));
    EXPECT_NE(voice->mSortKey, -1) << "an unpaused voice takes its place in the order";
    EXPECT_TRUE(voice->mSortedNode.isLinked());
    ASSERT_EQ(voice->update(100, false), ZEVO_OK);
    EXPECT_EQ(emulated.mPosition, 0u) << "the time since the last update was spent paused";
    // Updates take milliseconds: 100 ms at 48000 frames a second is 4800 frames.
    ASSERT_EQ(voice->update(100, false), ZEVO_OK);
    EXPECT_EQ(emulated.mPosition, 4800u);
    ASSERT_EQ(voice->setPitch(2.0f), ZEVO_OK);
    ASSERT_EQ(voice->update(100, false), ZEVO_OK);
    EXPECT_EQ(emulated.mPosition, 4800u + 9600u) << "pitch scales the rate";
    bool playing = false;
    ASSERT_EQ(voice->isPlaying(&playing), ZEVO_OK);
    EXPECT_TRUE(playing);
    // At pitch 2 these 100 seconds are 9.6 million frames, twenty times the sound's length, and
    // the sound does not loop.
    ASSERT_EQ(voice->update(100000, false), ZEVO_OK);
    ASSERT_EQ(voice->isPlaying(&playing), ZEVO_OK);
    EXPECT_FALSE(playing) << "the end of the sound ends the voice";
    EXPECT_EQ(voice->mListPosition, -1) << "marked finished for the next update to stop";
    ASSERT_EQ(voice->stopEx(0x5B), ZEVO_OK);
}

TEST_F(VoiceTest, SoundWithSubSoundsIsRefused)
{
    SoundI sound;
    // The only child is null, so the refusal needs no child sound to look into.
    SoundI* children[1] = { nullptr };
    sound.mSubSound = children;
    sound.mNumSubSounds = 1;
    ChannelEmulated emulated;
    ASSERT_EQ(emulated.init(0, s, nullptr), ZEVO_OK);
    ChannelI* voice = &s->mChannelPool[0];
    voice->mRealChannel = &emulated;
    EXPECT_EQ(voice->startSound(&sound, nullptr, true, true, false), ZEVO_ERR_SUBSOUNDS);
    EXPECT_EQ(voice->startSound(nullptr, nullptr, true, true, false), ZEVO_ERR_INVALID_PARAM);
    // The voice was never taken from the free list or started, so it is unbound by hand;
    // TearDown() stops every voice that still has a real channel.
    voice->mRealChannel = nullptr;
    // `children` was declared after `sound` and is destroyed before it, so the sound must not keep
    // pointing at the array.
    sound.mSubSound = nullptr;
    sound.mNumSubSounds = 0;
}

TEST_F(VoiceTest, InputLevelsBecomeADiagonalMatrix)
{
    generator.channels = 2;
    ChannelI* voice = play(unit, nullptr);
    ASSERT_NE(voice, nullptr);
    mix(256);
    const float levels[1] = { 0.25f };
    ASSERT_EQ(voice->setInputLevels(levels, 1), ZEVO_OK);
    // This block may still ramp from the old level, so it is dropped and the next one is measured.
    mix(256);
    std::vector<float> block = mix(256);
    // Samples are interleaved: entries 0 and 1 are the two channels of the first frame. The
    // generator's value is 1, so each sample equals its level.
    EXPECT_NEAR(block[0], 0.25f, 1e-5f) << "the first input takes its level";
    EXPECT_NEAR(block[1], 1.0f, 1e-5f) << "inputs beyond the list keep 1";
    EXPECT_EQ(voice->setInputLevels(levels, 0), ZEVO_ERR_INVALID_PARAM);
}

TEST_F(VoiceTest, VoiceStartedPausedStaysSilentUntilUnpaused)
{
    // A signal that is not zero, so the silence measured below can only come from the pause.
    generator.value = 0.5f;
    ChannelI* voice = play(unit, nullptr, true);
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->mFlags & CHANNELCONTROL_FLAG_NEVER_UNPAUSED);
    mix(256);
    std::vector<float> block = mix(256);
    EXPECT_EQ(block[0], 0.0f);
    ASSERT_EQ(voice->setPaused(false), ZEVO_OK);
    EXPECT_FALSE(voice->mFlags & CHANNELCONTROL_FLAG_NEVER_UNPAUSED);
    mix(256);
    block = mix(256);
    EXPECT_NEAR(block[0], 0.5f, 1e-5f);
}

} // namespace

} // namespace ChannelTest
