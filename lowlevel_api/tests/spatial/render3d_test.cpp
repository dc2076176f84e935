// A moving 3D scene rendered through the WAV writer: a fader that mixes straight into its reader must give the
// mix of the two passes (into its own buffer, then through its output connection) in every speaker mode.
#include "engine_group_support.h"
#include "spatial_test_support.h"
#include "voices_test_support.h"

#include "zevo_channelgroupi.h"
#include "zevo_sound.h"

#include <math.h>

using namespace Zevo;
using namespace SpatialTest;

namespace {

// Renders the scene for `updates` updates and returns the written samples.
std::vector<float> renderScene(int speakerMode, bool oneFaderPass, int updates, int* channels)
{
    Engine engine;
    const std::string output = engine.folder.file("scene.wav");
    EXPECT_EQ(createSystem(&engine.system), ZEVO_OK);
    engine.s = (SystemI*)engine.system;
    engine.s->mFaderMixesIntoReader = oneFaderPass;
    EXPECT_EQ(engine.system->setSoftwareFormat(48000, speakerMode, 0), ZEVO_OK);
    EXPECT_EQ(engine.system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
    EXPECT_EQ(engine.system->init(32, ZEVO_INIT_STREAM_FROM_UPDATE, (void*)output.c_str()), ZEVO_OK);
    engine.makeSound(VoicesTest::sine(440.0, 48000, 48000, 1, 0.3f));

    // A group with one voice (its fader has a single input) and a group with two.
    ChannelGroupI* single = nullptr;
    ChannelGroupI* pair = nullptr;
    EXPECT_EQ(ZevoTest::createEngineGroup(engine.system, "single", &single), ZEVO_OK);
    EXPECT_EQ(ZevoTest::createEngineGroup(engine.system, "pair", &pair), ZEVO_OK);

    std::vector<ChannelI*> voices;
    for (int i = 0; i < 8; i++) {
        ChannelI* voice = engine.play(true);
        EXPECT_NE(voice, nullptr);
        if (!voice)
            break;
        EXPECT_EQ(voice->set3DMinMaxDistance(1.0f, 200.0f), ZEVO_OK);
        EXPECT_EQ(voice->setPitch(0.75f + 0.1f * (float)i), ZEVO_OK);
        if (i == 1) {
            EXPECT_EQ(voice->set3DLevel(0.5f), ZEVO_OK);
        }
        if (i == 2) {
            EXPECT_EQ(voice->setChannelGroup(single), ZEVO_OK);
        }
        if (i == 3 || i == 4) {
            EXPECT_EQ(voice->setChannelGroup(pair), ZEVO_OK);
        }
        voices.push_back(voice);
    }
    // A 2D voice with its own matrix, and a delayed 3D voice that starts inside a block.
    const std::string flatPath = engine.folder.file("flat.wav");
    EXPECT_TRUE(ZevoTest::writeMonoFloatWav(flatPath, 48000, VoicesTest::sine(660.0, 48000, 48000, 1, 0.3f)));
    SoundI* flatSound = nullptr;
    EXPECT_EQ(engine.s->createSound(flatPath.c_str(), ZEVO_CREATESAMPLE | ZEVO_LOOP_FORWARD, nullptr, &flatSound),
              ZEVO_OK);
    ChannelI* flat = nullptr;
    EXPECT_EQ(engine.s->playSound(flatSound, nullptr, true, &flat), ZEVO_OK);
    const float matrix[2 * 32] = { 0.8f };
    EXPECT_EQ(flat->setMixMatrix(matrix, 2, 1, 32, true), ZEVO_OK);
    EXPECT_EQ(flat->setPaused(false), ZEVO_OK);
    // Voices outside the two groups play under the master group, whose clock times their delays and fades.
    ChannelGroupI* master = nullptr;
    EXPECT_EQ(engine.s->getMasterChannelGroup(&master), ZEVO_OK);
    unsigned long long parentClock = 0;
    EXPECT_EQ(master->getDSPClock(&parentClock, nullptr), ZEVO_OK);
    EXPECT_EQ(voices[5]->setDelay(parentClock + 700, 0, false), ZEVO_OK);

    for (int step = 0; step < updates; step++) {
        for (size_t i = 0; i < voices.size(); i++) {
            const float angle = 0.05f * (float)step + 0.8f * (float)i;
            const float radius = 2.0f + (float)i;
            const ZEVO_VECTOR at = vec(radius * cosf(angle), 0.0f, radius * sinf(angle));
            const ZEVO_VECTOR velocity = vec(-radius * sinf(angle) * 2.4f, 0.0f, radius * cosf(angle) * 2.4f);
            EXPECT_EQ(voices[i]->set3DAttributes(&at, &velocity), ZEVO_OK);
            if (step == 0) {
                EXPECT_EQ(voices[i]->setPaused(false), ZEVO_OK);
            }
        }
        if (step == 10) {
            // A fade down and back up over the next updates, and a volume step on another voice.
            EXPECT_EQ(master->getDSPClock(&parentClock, nullptr), ZEVO_OK);
            EXPECT_EQ(voices[6]->addFadePoint(parentClock + 100, 1.0f), ZEVO_OK);
            EXPECT_EQ(voices[6]->addFadePoint(parentClock + 3000, 0.2f), ZEVO_OK);
            EXPECT_EQ(voices[6]->addFadePoint(parentClock + 6000, 0.9f), ZEVO_OK);
            EXPECT_EQ(voices[7]->setVolume(0.4f, false), ZEVO_OK);
        }
        if (step == 20) {
            EXPECT_EQ(voices[0]->setPaused(true), ZEVO_OK);
        }
        if (step == 25) {
            EXPECT_EQ(voices[0]->setPaused(false), ZEVO_OK);
        }
        engine.update();
    }
    if (flatSound)
        flatSound->release();
    engine.stop();
    return ZevoTest::readWavSamples(output, channels);
}

TEST(Render3D, OneFaderPassMixesWhatTheTwoPassesMix)
{
    const struct
    {
        int mode;
        int channels;
    } cases[] = { { ZEVO_SPEAKERMODE_STEREO, 2 }, { ZEVO_SPEAKERMODE_QUAD, 4 }, { ZEVO_SPEAKERMODE_5POINT1, 6 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        int onePassChannels = 0, twoPassChannels = 0;
        const std::vector<float> onePass = renderScene(c.mode, true, 60, &onePassChannels);
        const std::vector<float> twoPass = renderScene(c.mode, false, 60, &twoPassChannels);
        ASSERT_EQ(onePassChannels, c.channels);
        ASSERT_EQ(twoPassChannels, c.channels);
        ASSERT_EQ(onePass.size(), twoPass.size());
        ASSERT_GT(onePass.size(), (size_t)c.channels * 48000 / 2);
        double energy = 0.0, worst = 0.0;
        size_t worstAt = 0;
        for (size_t k = 0; k < onePass.size(); k++) {
            energy += (double)twoPass[k] * twoPass[k];
            const double difference = fabs((double)onePass[k] - (double)twoPass[k]);
            if (difference > worst) {
                worst = difference;
                worstAt = k;
            }
        }
        // Every speaker carries the scene, so a dropped or doubled pass cannot hide in a silent channel.
        for (int channel = 0; channel < c.channels; channel++) {
            if (c.mode == ZEVO_SPEAKERMODE_5POINT1 && channel == 3)
                continue;
            double channelEnergy = 0.0;
            for (size_t k = (size_t)channel; k < twoPass.size(); k += (size_t)c.channels)
                channelEnergy += (double)twoPass[k] * twoPass[k];
            EXPECT_GT(channelEnergy, 1.0) << "channel " << channel;
        }
        EXPECT_GT(energy, 10.0);
        EXPECT_LE(worst, 1e-6) << "frame " << worstAt / (size_t)c.channels << " channel "
                               << worstAt % (size_t)c.channels;
    }
}

} // namespace
