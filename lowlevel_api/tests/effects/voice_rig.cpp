/*
 * Builds a small engine instance by hand, plays looping test tones through it and returns the
 * mixed samples for measuring. `start` has to come first, since the other methods use the system,
 * pool and folder it sets up; `loadTones` then makes a sound, `play` ties a voice to one of the
 * rig's own channels and `mix` pulls blocks from the master group. `finish` takes it all down and
 * leaves the rig ready for another `start`.
 */
#include "voice_rig.h"
#include "zevo_test_support.h"

#include "zevo_dsp_buffer.h"
#include "zevo_dsp_graph.h"
#include "zevo_memory.h"
#include "zevo_output.h"
#include "temp_path.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <unistd.h>

using namespace Zevo;

namespace EffectsTest {

namespace {

const double kPi = 3.14159265358979323846;

} // namespace

// A failed ASSERT leaves only this function, with the rig half built; `finish` copes with that by
// testing the pointers it uses.
void VoiceRig::start(unsigned int initFlags)
{
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    s = (SystemI*)system;
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(system->init(8, ZEVO_INIT_STREAM_FROM_UPDATE | initFlags, nullptr), ZEVO_OK);
    pool = (ChannelPool*)ZEVO_Memory_Calloc(sizeof(ChannelPool));
    ASSERT_NE(pool, nullptr);
    new (pool) ChannelPool();
    ASSERT_EQ(pool->init(s, nullptr, 4), ZEVO_OK);
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(pool->setChannel(i, &channels[i]), ZEVO_OK);
    std::string dirText = zevoTempPath("zevo_effects_XXXXXX");
    // mkdtemp writes the final name over the X characters in place, so it needs the string's own
    // writable buffer.
    char* dir = &dirText[0];
    ASSERT_NE(mkdtemp(dir), nullptr);
    folder = dir;
    rate = s->mSampleRate;
}

// Voices stop before their sounds are released, and the pool goes before the system. The
// destructor calls this too, so a second run must find only null pointers and empty lists.
void VoiceRig::finish()
{
    for (int i = 0; s && i < s->mNumChannels; i++) {
        ChannelI* voice = &s->mChannelPool[i];
        if (voice->mRealChannel) {
            EXPECT_EQ(voice->stopEx(0x5B), ZEVO_OK);
        }
    }
    for (SoundI* sound : sounds)
        sound->release();
    sounds.clear();
    // The channels are used again by the next start: back to as-constructed.
    for (ChannelSoftware& c : channels) {
        c.close();
        c.~ChannelSoftware();
        new (&c) ChannelSoftware();
    }
    if (pool) {
        // The channels are members of the rig, so their pointers are taken out before the pool is
        // released.
        for (int i = 0; i < pool->mNumChannels; i++)
            pool->mChannel[i] = nullptr;
        pool->release();
        pool = nullptr;
    }
    if (system) {
        EXPECT_EQ(system->release(), ZEVO_OK);
        system = nullptr;
        s = nullptr;
    }
    for (const std::string& f : files)
        unlink(f.c_str());
    files.clear();
    // rmdir removes only an empty folder, so the files have to be deleted first.
    if (!folder.empty())
        rmdir(folder.c_str());
    folder.clear();
    pass = 0;
}

SoundI* VoiceRig::loadTones(const std::vector<std::pair<double, double>>& tones)
{
    // The sample lasts exactly one second, so a tone of a whole number of hertz loops without a
    // click.
    std::vector<float> samples((size_t)rate, 0.0f);
    for (size_t i = 0; i < samples.size(); i++)
        for (const auto& t : tones)
            samples[i] += (float)(t.second * std::sin(2.0 * kPi * t.first * (double)i / rate));
    const std::string path = folder + "/tones" + std::to_string(files.size()) + ".wav";
    EXPECT_TRUE(ZevoTest::writeMonoFloatWav(path, rate, samples));
    files.push_back(path);
    SoundI* sound = nullptr;
    EXPECT_EQ(s->createSound(path.c_str(), ZEVO_CREATESAMPLE | CHANNEL_MODE_LOOP_NORMAL, nullptr, &sound), ZEVO_OK);
    if (sound)
        sounds.push_back(sound);
    return sound;
}

ChannelI* VoiceRig::play(SoundI* sound)
{
    if (s->mChannelFreeHead.isEmpty())
        return nullptr;
    ChannelI* voice = (ChannelI*)s->mChannelFreeHead.getNext()->getData();
    s->mChannelUsedHead.addTail(&voice->mNode);
    s->mNumChannelsPlaying++;
    ChannelReal* real = nullptr;
    // The real channel comes from the rig's pool, so the voice plays on one of the four members in
    // `channels`.
    EXPECT_EQ(pool->allocateChannel(&real, -1, false), ZEVO_OK);
    if (!real)
        return nullptr;
    voice->mRealChannel = real;
    EXPECT_EQ(voice->startSound(sound, nullptr, false, true, false), ZEVO_OK);
    EXPECT_EQ(voice->updateHandle(true), ZEVO_OK);
    return voice;
}

std::vector<float> VoiceRig::mix(unsigned int length)
{
    std::vector<float> all;
    for (unsigned int done = 0; done < length; done += 512) {
        // The last block may be short: 1200 frames are mixed as 512, 512 and 176.
        const unsigned int n = length - done < 512 ? length - done : 512;
        DSPBufferHandle result;
        EXPECT_EQ(mixDSPGraph(s, s->mMasterChannelGroup->mDSPHead, n, ++pass, &result), ZEVO_OK);
        // A block without a buffer counts as silence, so the result keeps its length in stereo.
        std::vector<float> block((size_t)n * 2, 0.0f);
        if (result.getBuffer())
            block.assign(result.getBuffer(), result.getBuffer() + (size_t)n * (size_t)result.mChannels);
        if (s->mOutput)
            s->mOutput->mMixTick++;
        all.insert(all.end(), block.begin(), block.end());
    }
    return all;
}

void VoiceRig::flush()
{
    ASSERT_EQ(s->flushDSPQueue(true), ZEVO_OK);
}

// Correlates the channel with a sine and a cosine, so the phase of the tone doesn't matter. A sine
// of amplitude A gives sn = A * n / 2 and cs = 0, and the scaling returns A.
double amplitudeAt(const std::vector<float>& block, int channels, int channel, double hz, int rate)
{
    double sn = 0.0, cs = 0.0;
    const size_t n = block.size() / (size_t)channels;
    for (size_t i = 0; i < n; i++) {
        const double phase = 2.0 * kPi * hz * (double)i / rate;
        const double x = block[i * (size_t)channels + (size_t)channel];
        sn += x * std::sin(phase);
        cs += x * std::cos(phase);
    }
    return 2.0 * std::sqrt(sn * sn + cs * cs) / (double)n;
}

std::vector<float> frames(const std::vector<float>& block, int channels, size_t from, size_t to)
{
    return std::vector<float>(block.begin() + (ptrdiff_t)(from * (size_t)channels),
                              block.begin() + (ptrdiff_t)(to * (size_t)channels));
}

} // namespace EffectsTest
