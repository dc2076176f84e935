/*
 * Starts an engine, gives it a looping sample, steps its mix by hand and shuts it down, and reads
 * the pan matrix of a voice. start has to run first, since it fills the system pointers the other
 * methods use, and makeSound has to run before play, which plays the sound made last. makeSound
 * and stop both release the sound held.
 */
#include "spatial_test_support.h"

#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_fader.h"
#include "zevo_sound.h"

using namespace Zevo;

namespace SpatialTest {

void Engine::start(int speakerMode, int maxChannels, unsigned int flags, int output, const std::string& wavPath)
{
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    s = (SystemI*)system;
    if (speakerMode != ZEVO_SPEAKERMODE_DEFAULT) {
        ASSERT_EQ(system->setSoftwareFormat(48000, speakerMode, 0), ZEVO_OK);
    }
    ASSERT_EQ(system->setOutput(output), ZEVO_OK);
    ASSERT_EQ(system->init(maxChannels, flags | ZEVO_INIT_STREAM_FROM_UPDATE,
                           wavPath.empty() ? nullptr : (void*)wavPath.c_str()),
              ZEVO_OK);
}

void Engine::makeSound(const std::vector<float>& samples, bool is3D)
{
    if (sound)
        sound->release();
    sound = nullptr;
    const std::string path = folder.file("source.wav");
    ASSERT_TRUE(ZevoTest::writeMonoFloatWav(path, 48000, samples));
    ASSERT_EQ(s->createSound(path.c_str(), ZEVO_CREATESAMPLE | ZEVO_LOOP_FORWARD | (is3D ? ZEVO_MODE_3D : 0u),
                             nullptr, &sound),
              ZEVO_OK);
}

ChannelI* Engine::play(bool paused)
{
    ChannelI* voice = nullptr;
    EXPECT_EQ(s->playSound(sound, nullptr, paused, &voice), ZEVO_OK);
    return voice;
}

void Engine::update(int times)
{
    for (int i = 0; i < times; i++)
        ASSERT_EQ(system->update(), ZEVO_OK);
}

void Engine::stop()
{
    // The sound goes before the system that created it. Clearing the pointers makes a second call
    // harmless, which the destructor relies on after an explicit stop.
    if (sound)
        sound->release();
    sound = nullptr;
    if (system) {
        EXPECT_EQ(system->release(), ZEVO_OK);
    }
    system = nullptr;
    s = nullptr;
}

void connectionMatrix(ChannelI* voice, float matrix[8 * 32], int* outputs, int* inputs)
{
    for (int i = 0; i < 8 * 32; i++)
        matrix[i] = 0.0f;
    *outputs = *inputs = 0;
    ASSERT_NE(voice->mDSPFader, nullptr);
    DSPConnectionI* connection = ((DSPFader*)voice->mDSPFader)->mConnection;
    ASSERT_NE(connection, nullptr);
    ASSERT_EQ(connection->getMixMatrix(matrix, outputs, inputs, 32), ZEVO_OK);
}

} // namespace SpatialTest
