// Voices rendered into the non-real-time WAV writer: the file the engine writes is read back and compared with
// what the generated source, the voice's volume, pan and fade points make of it.
#include "voices_test_support.h"
#include "zevo_test_support.h"
#include "zevo_channel_software.h"
#include "zevo_channelgroupi.h"
#include "zevo_channeli.h"
#include "zevo_channelpool.h"
#include "zevo_sound.h"
#include "temp_path.h"

#include <math.h>
#include <new>
#include <stdio.h>
#include <string>
#include <unistd.h>

using namespace Zevo;
using namespace VoicesTest;

namespace {

// Runs a whole engine that writes to a file in a private temporary folder. The test supplies its
// own pool of two software channels and ties voices to them by hand, so finish() has to undo that
// wiring in order before the engine goes.
class WavWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string dirText = zevoTempPath("zevo_wavout_XXXXXX");
        // mkdtemp writes the final name over the trailing X characters, so it needs the string's
        // own writable buffer.
        char* dir = &dirText[0];
        ASSERT_NE(mkdtemp(dir), nullptr);
        folder = dir;
        output = folder + "/mix.wav";
        ASSERT_EQ(createSystem(&system), ZEVO_OK);
        s = (SystemI*)system;
        ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
        // The writer gets its file path through init's extra driver data pointer.
        ASSERT_EQ(system->init(8, ZEVO_INIT_STREAM_FROM_UPDATE, (void*)output.c_str()), ZEVO_OK);
        rate = s->mSampleRate;
        pool = (ChannelPool*)ZEVO_Memory_Calloc(sizeof(ChannelPool));
        ASSERT_NE(pool, nullptr);
        // The pool is constructed in memory from the library's allocator and is ended through its
        // release(), never with delete.
        new (pool) ChannelPool();
        ASSERT_EQ(pool->init(s, nullptr, 2), ZEVO_OK);
        for (int i = 0; i < 2; i++)
            ASSERT_EQ(pool->setChannel(i, &channels[i]), ZEVO_OK);
    }
    /// Stops the voices, closes the engine (which finishes the file) and reads the file back.
    std::vector<float> finish(int* outChannels)
    {
        // Voices are stopped first, then the sound and the channels they used are let go, then the
        // pool, and the engine last. Each pointer is cleared on the way, so TearDown can tell that
        // this has already run.
        for (int i = 0; s && i < s->mNumChannels; i++) {
            ChannelI* voice = &s->mChannelPool[i];
            if (voice->mRealChannel) {
                EXPECT_EQ(voice->stopEx(0x5B), ZEVO_OK);
            }
        }
        if (sound)
            sound->release();
        sound = nullptr;
        for (ChannelSoftware& c : channels)
            c.close();
        if (pool) {
            // The channels are members of this fixture, not heap objects, so they are taken out of
            // the pool before it is released.
            for (int i = 0; i < pool->mNumChannels; i++)
                pool->mChannel[i] = nullptr;
            pool->release();
            pool = nullptr;
        }
        if (system) {
            EXPECT_EQ(system->release(), ZEVO_OK);
        }
        system = nullptr;
        s = nullptr;
        return ZevoTest::readWavSamples(output, outChannels);
    }
    void TearDown() override
    {
        int ch = 0;
        // The engine is still there only when the test left early on a failed assertion. Files go
        // before the folder, because rmdir removes only an empty one.
        if (system)
            finish(&ch);
        unlink(source.c_str());
        unlink(output.c_str());
        rmdir(folder.c_str());
    }
    // Does by hand what starting a sound needs: moves a voice from the free list to the used list,
    // counts it as playing, gives it a real channel from the test's pool, starts the sound and
    // renews the handle. It expects a free voice and a loaded sound.
    ChannelI* play()
    {
        ChannelI* voice = (ChannelI*)s->mChannelFreeHead.getNext()->getData();
        s->mChannelUsedHead.addTail(&voice->mNode);
        s->mNumChannelsPlaying++;
        ChannelReal* real = nullptr;
        EXPECT_EQ(pool->allocateChannel(&real, -1, false), ZEVO_OK);
        voice->mRealChannel = real;
        EXPECT_EQ(voice->startSound(sound, nullptr, true, true, false), ZEVO_OK);
        EXPECT_EQ(voice->updateHandle(true), ZEVO_OK);
        return voice;
    }

    System* system = nullptr;
    SystemI* s = nullptr;
    ChannelPool* pool = nullptr;
    ChannelSoftware channels[2];
    SoundI* sound = nullptr;
    std::string folder, output, source;
    int rate = 48000;
};

// The source is a constant 0.5, so each sample in the file shows the gain directly: 0.5 * 0.8 =
// 0.4 on the left and nothing on the right.
TEST_F(WavWriterTest, VolumePanAndFadeReachTheFile)
{
    const int frames = rate;
    std::vector<float> dc((size_t)frames, 0.5f);
    source = folder + "/dc.wav";
    ASSERT_TRUE(ZevoTest::writeMonoFloatWav(source, rate, dc));
    ASSERT_EQ(s->createSound(source.c_str(), ZEVO_CREATESAMPLE | ZEVO_LOOP_FORWARD, nullptr, &sound), ZEVO_OK);
    ChannelI* voice = play();
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(voice->setVolume(0.8f, false), ZEVO_OK);
    ASSERT_EQ(voice->setPan(-1.0f), ZEVO_OK); // hard left
    unsigned long long clock = 0, parent = 0;
    ASSERT_EQ(voice->getDSPClock(&clock, &parent), ZEVO_OK);
    // Fade to silence over 4,800 frames, starting 9,600 frames in (clocks in samples shifted by 20 bits).
    const unsigned long long start = parent + (9600ull << 20);
    ASSERT_EQ(voice->addFadePoint(start, 1.0f), ZEVO_OK);
    ASSERT_EQ(voice->addFadePoint(start + (4800ull << 20), 0.0f), ZEVO_OK);
    // Playback begins only now, so volume, pan and both fade points already hold for the first
    // block that is mixed.
    ASSERT_EQ(voice->setPaused(false), ZEVO_OK);
    unsigned int block = 0;
    int count = 0;
    ASSERT_EQ(s->getDSPBufferSize(&block, &count), ZEVO_OK);
    // Advances the engine by whole blocks up to at least 24,000 frames; with blocks of 1,024 that
    // is 24 updates. The checks read 20,000 frames after the onset.
    for (unsigned int done = 0; done < 24000; done += block)
        ASSERT_EQ(system->update(), ZEVO_OK);
    int ch = 0;
    std::vector<float> mix = finish(&ch);
    ASSERT_EQ(ch, 2);
    ASSERT_GE(mix.size(), (size_t)2 * 20000);
    const float tolerance = 2.0f / 32768.0f;
    // The first block the writer takes can come before the voice's first mixed block: find where the
    // mix starts and measure the fade from there.
    size_t onset = 0;
    while (onset < mix.size() / 2 && mix[onset * 2] == 0.0f)
        onset++;
    ASSERT_LE(onset, (size_t)block);
    ASSERT_GE(mix.size() / 2, onset + 20000);
    for (size_t i = onset; i < onset + 9600; i++) {
        ASSERT_NEAR(mix[i * 2], 0.4f, tolerance) << i;
        ASSERT_NEAR(mix[i * 2 + 1], 0.0f, tolerance) << i;
    }
    // A linear fade over 4,800 frames, then silence.
    for (size_t k : {1200, 2400, 3600})
        EXPECT_NEAR(mix[(onset + 9600 + k) * 2], 0.4f * (1.0f - (float)k / 4800.0f), 0.002f) << k;
    // Skips 16 frames after the fade's nominal end, so a few frames of settling do not count as a
    // failure.
    for (size_t i = onset + 9600 + 4800 + 16; i < onset + 20000; i++)
        ASSERT_NEAR(mix[i * 2], 0.0f, tolerance) << i;
}

} // namespace
