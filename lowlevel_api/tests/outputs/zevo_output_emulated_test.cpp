// The emulated output: its pool of emulated channels, how the engine takes voices from it when no real channel
// is free, and how those voices keep time while they are virtual.
#include "zevo.h"
#include "zevo_channel_emulated.h"
#include "zevo_channelpool.h"
#include "zevo_sound.h"
#include "zevo_memory.h"
#include "zevo_output.h"
#include "zevo_systemi.h"

#include "zevo_output_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

using namespace Zevo;
using namespace ZevoOutputTest;

// Creation accepts a null engine; init is where it is refused, before any pool exists. A limit of
// 0 is a success that allocates nothing, so later requests must cope with a missing pool.
TEST(OutputEmulated, InitNeedsAnEngineAndALimit)
{
    OutputEmulated* output = nullptr;
    ASSERT_EQ(OutputEmulated::create(nullptr, &output), ZEVO_OK);
    {
        ZevoTest::LogCapture capture(ZEVO_DEBUG_ERROR);
        EXPECT_EQ(output->init(4), ZEVO_ERR_NOT_STARTED);
        EXPECT_TRUE(capture.contains("This command failed because System::init or System::setDriver was not called."));
    }
    EXPECT_EQ(output->mChannelPool, nullptr);
    output->release();

    Instance s;
    ASSERT_EQ(OutputEmulated::create(s.get(), &output), ZEVO_OK);
    EXPECT_EQ(output->init(0), ZEVO_OK);
    EXPECT_EQ(output->mChannelPool, nullptr) << "a limit of 0 makes nothing";
    EXPECT_EQ(output->mChannels, nullptr);
    ChannelReal* channel = nullptr;
    EXPECT_EQ(output->getFreeChannel(&channel, false), ZEVO_ERR_CHANNEL_ALLOC) << "no pool, no channel";
    // The null argument is reported even though there is no pool either, so the argument check
    // comes first.
    EXPECT_EQ(output->getFreeChannel(nullptr, false), ZEVO_ERR_INVALID_PARAM);
    output->release();
}

TEST(OutputEmulated, ThePoolHandsOutEachChannelOnceUntilItStops)
{
    Instance s;
    // Measured after the engine exists, so the comparison at the end covers only what the emulated
    // output allocates and frees.
    const unsigned int before = gGlobals->mMemPool->getCurrentAlloced();
    OutputEmulated* output = nullptr;
    ASSERT_EQ(OutputEmulated::create(s.get(), &output), ZEVO_OK);
    ASSERT_EQ(output->init(3), ZEVO_OK);
    ASSERT_NE(output->mChannelPool, nullptr);
    EXPECT_EQ(output->mChannelPool->mNumChannels, 3);
    EXPECT_EQ(output->mDescription.outputtype, 0) << "no device: nothing ever drives it";
    EXPECT_EQ(output->mDescription.mixer, nullptr);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(output->mChannelPool->mChannel[i], &output->mChannels[i]) << "channel " << i << " in slot " << i;
        EXPECT_EQ(output->mChannels[i].mOutput, output);
        EXPECT_EQ(output->mChannels[i].mIndex, i);
        bool isVirtual = false;
        EXPECT_EQ(output->mChannels[i].isVirtual(&isVirtual), ZEVO_OK);
        EXPECT_TRUE(isVirtual);
    }

    std::vector<ChannelReal*> taken;
    for (int i = 0; i < 3; i++) {
        ChannelReal* channel = nullptr;
        ASSERT_EQ(output->getFreeChannel(&channel, false), ZEVO_OK);
        // Each channel is allocated and started before the next request, since it is channels in
        // use that the pool must skip.
        ASSERT_EQ(channel->alloc(), ZEVO_OK);
        ASSERT_EQ(channel->start(), ZEVO_OK);
        for (ChannelReal* other : taken)
            EXPECT_NE(other, channel) << "a channel in use is not handed out again";
        taken.push_back(channel);
    }
    int inUse = 0;
    EXPECT_EQ(output->getNumVoices(&inUse), ZEVO_OK);
    EXPECT_EQ(inUse, 3);

    // Exhausted: the request fails and hands out nothing.
    ChannelReal* none = nullptr;
    EXPECT_EQ(output->getFreeChannel(&none, false), ZEVO_ERR_CHANNEL_ALLOC);
    EXPECT_EQ(none, nullptr);
    for (ChannelReal* channel : taken)
        EXPECT_TRUE(channel->loadFlags() & CHANNELREAL_FLAG_PLAYING) << "the channels in use are left alone";

    // A stopped channel is free again, and it is the one handed out next.
    ASSERT_EQ(taken[1]->stop(), ZEVO_OK);
    EXPECT_EQ(output->getNumVoices(&inUse), ZEVO_OK);
    EXPECT_EQ(inUse, 2);
    ChannelReal* again = nullptr;
    ASSERT_EQ(output->getFreeChannel(&again, false), ZEVO_OK);
    // With the other two still playing, the stopped channel is the only one the pool can return.
    EXPECT_EQ(again, taken[1]);

    EXPECT_EQ(output->update(), ZEVO_OK);
    output->release();
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), before) << "pool, channels and object are freed";
}

// Mono 16-bit WAV of `frames` frames at 48000 Hz.
void writeMonoWav(const std::string& path, unsigned int frames)
{
    std::vector<unsigned char> out;
    // Writes the low byte first, as WAV requires: put(48000, 4) gives 80 BB 00 00.
    auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; i++)
            out.push_back((unsigned char)(v >> (8 * i)));
    };
    auto tag = [&out](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the fmt chunk, 8
    // for the data header, then the samples. For 48000 frames that is 96036.
    put(36 + frames * 2, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(48000, 4);
    // Bytes per second: 48000 frames of one 2-byte sample. It has to agree with the rate, channel
    // count and sample size around it.
    put(96000, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(frames * 2, 4);
    for (unsigned int i = 0; i < frames; i++)
        put((uint16_t)(int16_t)((i % 100) * 100), 2);
    FILE* f = fopen(path.c_str(), "wb");
    // A fatal assertion returns only from this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(out.data(), 1, out.size(), f), out.size());
    fclose(f);
}

/// An engine with `realVoices` real voices, `channels` voices in all, mixing without a device.
struct SmallEngine
{
    Instance s;
    TempDir dir;
    Sound* sound = nullptr;

    // The output type and the number of real voices are set before System::init, which builds the
    // voices. Looping is disabled so that a voice can run past the end of the sound and finish.
    void init(int channels, int realVoices, unsigned int frames)
    {
        ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        s->mNumSoftwareChannels = realVoices;
        ASSERT_EQ(s.system->init(channels, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
        const std::string path = dir.file("tone.wav");
        ASSERT_NO_FATAL_FAILURE(writeMonoWav(path, frames));
        ASSERT_EQ(s.system->createSound(path.c_str(), ZEVO_CREATESAMPLE | ZEVO_MODE_2D | ZEVO_LOOP_DISABLED, nullptr, &sound),
                  ZEVO_OK);
    }
    // The body runs before the members are destroyed, so the sound is released while its engine is
    // still alive. The pointer is null if init failed early.
    ~SmallEngine()
    {
        if (sound)
            sound->release();
    }
    // Returns null when playing fails, so tests check the result before using it.
    Channel* play()
    {
        Channel* channel = nullptr;
        EXPECT_EQ(s.system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
        return channel;
    }
    int emulatedInUse()
    {
        int count = -1;
        EXPECT_EQ(s->mEmulatedOutput->getNumVoices(&count), ZEVO_OK);
        return count;
    }
};

// A failed query marks the test as failed and returns false, the same value as for a real voice.
bool isVirtual(Channel* channel)
{
    bool result = false;
    EXPECT_EQ(channel->isVirtual(&result), ZEVO_OK);
    return result;
}

unsigned int positionOf(Channel* channel)
{
    unsigned int position = 0;
    EXPECT_EQ(channel->getPosition(&position, ZEVO_TIMEUNIT_PCM), ZEVO_OK);
    return position;
}

// The pool is sized by the channel count given to init, 6, so every voice could be virtual at
// once. Closing the engine frees the output and clears the pointer.
TEST(OutputEmulatedEngine, TheEngineMakesOneEmulatedChannelPerVoice)
{
    Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ZevoTest::LogCapture capture(ZEVO_DEBUG_LOG);
    ASSERT_EQ(s.system->init(6, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr), ZEVO_OK);
    EXPECT_TRUE(capture.contains("Set up emulated output.  6 channels"));
    ASSERT_NE(s->mEmulatedOutput, nullptr);
    ASSERT_NE(s->mEmulatedOutput->mChannelPool, nullptr);
    EXPECT_EQ(s->mEmulatedOutput->mChannelPool->mNumChannels, 6);
    EXPECT_EQ(s->mEmulatedOutput->mSystem, s.get());
    capture.clear();
    EXPECT_EQ(s->close(false), ZEVO_OK);
    EXPECT_TRUE(capture.contains("Free emulated output."));
    EXPECT_EQ(s->mEmulatedOutput, nullptr);
}

// One real voice is available, so the second sound has to start on an emulated channel. Calling
// updateChannels directly with a time in milliseconds makes the expected positions exact, with no
// dependence on the clock.
TEST(OutputEmulatedEngine, AVoiceWithoutARealChannelKeepsTimeOnAnEmulatedOne)
{
    SmallEngine e;
    ASSERT_NO_FATAL_FAILURE(e.init(4, 1, 48000));
    Channel* real = e.play();
    Channel* emulated = e.play();
    ASSERT_TRUE(real && emulated);
    EXPECT_FALSE(isVirtual(real));
    EXPECT_TRUE(isVirtual(emulated));
    EXPECT_EQ(e.emulatedInUse(), 1);

    // A voice that started emulated waits for the engine's virtual-voice pass before it keeps time.
    ASSERT_EQ(e.s->updateChannels(100), ZEVO_OK);
    EXPECT_EQ(positionOf(emulated), 0u);
    ASSERT_TRUE(isVirtual(emulated));

    // 100 ms at the sound's 48000 Hz move the emulated voice on by 4800 frames.
    ASSERT_EQ(e.s->updateChannels(100), ZEVO_OK);
    EXPECT_EQ(positionOf(emulated), 4800u);
    ASSERT_EQ(emulated->setPitch(2.0f), ZEVO_OK);
    ASSERT_EQ(e.s->updateChannels(100), ZEVO_OK);
    EXPECT_EQ(positionOf(emulated), 4800u + 9600u) << "the pitch scales the pace";

    // Past the end of the sound the voice ends and its emulated channel is free again.
    ASSERT_EQ(e.s->updateChannels(1000), ZEVO_OK);
    bool playing = true;
    // Accepts either outcome for a finished voice: the handle is no longer valid, or the call
    // succeeds and reports that it isn't playing.
    EXPECT_NE(emulated->isPlaying(&playing) == ZEVO_OK && playing, true);
    EXPECT_EQ(e.emulatedInUse(), 0);
}

TEST(OutputEmulatedEngine, AVirtualVoiceMovesToARealChannelThatBecomesFree)
{
    SmallEngine e;
    ASSERT_NO_FATAL_FAILURE(e.init(4, 1, 48000));
    Channel* real = e.play();
    Channel* emulated = e.play();
    ASSERT_TRUE(real && emulated);
    ASSERT_TRUE(isVirtual(emulated));
    // A pass of 0 ms gets the voice over its initial wait without moving it. The following 50 ms
    // then count in full: 48000 * 0.05 = 2400 frames.
    ASSERT_EQ(e.s->updateChannels(0), ZEVO_OK);
    ASSERT_EQ(e.s->updateChannels(50), ZEVO_OK);
    const unsigned int position = positionOf(emulated);
    EXPECT_EQ(position, 2400u);

    ASSERT_EQ(real->stop(), ZEVO_OK);
    // The stopped real channel fades out over the next mixed blocks before it is free; each update mixes one.
    for (int i = 0; i < 4 && isVirtual(emulated); i++)
        ASSERT_EQ(e.s.system->update(), ZEVO_OK);
    EXPECT_FALSE(isVirtual(emulated)) << "the freed real channel goes to the virtual voice";
    // Only a lower bound is checked, because the voice may keep advancing during the updates.
    EXPECT_GE(positionOf(emulated), position) << "it carries on from where it was, not from the start";
    EXPECT_EQ(e.emulatedInUse(), 0);
}

// The voice limit and the emulated pool are both 3, with no real voices to fall back on.
TEST(OutputEmulatedEngine, EveryVoiceIsEmulatedWithoutRealChannels)
{
    SmallEngine e;
    ASSERT_NO_FATAL_FAILURE(e.init(3, 0, 48000));
    std::vector<Channel*> voices;
    for (int i = 0; i < 3; i++) {
        voices.push_back(e.play());
        ASSERT_NE(voices.back(), nullptr);
        EXPECT_TRUE(isVirtual(voices.back()));
    }
    EXPECT_EQ(e.emulatedInUse(), 3);
    // A fourth voice takes the place of the least important one; the pool never runs dry.
    Channel* fourth = e.play();
    ASSERT_NE(fourth, nullptr);
    EXPECT_TRUE(isVirtual(fourth));
    // Still 3 after the fourth sound, so the replaced voice gave its emulated channel back.
    EXPECT_EQ(e.emulatedInUse(), 3);
    ASSERT_EQ(e.s.system->update(), ZEVO_OK);
}

} // namespace
