// Doppler through the whole engine: a 1 kHz tone on an approaching 3D voice, mixed into the non-real-time WAV
// writer, is measured in the written file.
#include "spatial_test_support.h"
#include "voices_test_support.h"

#include "zevo_dspi.h"

#include <math.h>

using namespace Zevo;
using namespace SpatialTest;

namespace {

/// Starts `engine` writing `output` and gives it a paused voice playing a 1 kHz tone 50 units ahead of the
/// listener, approaching at `speed` units per second; null when a step fails.
ChannelI* approachingTone(Engine& engine, const std::string& output, float speed)
{
    engine.start(ZEVO_SPEAKERMODE_STEREO, 8, 0, ZEVO_OUTPUTTYPE_WAVWRITER_NRT, output);
    engine.makeSound(VoicesTest::sine(1000.0, 48000, 48000, 1, 0.5f));
    ChannelI* voice = engine.play(true);
    if (!voice)
        return nullptr;
    const ZEVO_VECTOR at = vec(0.0f, 0.0f, 50.0f);
    const ZEVO_VECTOR velocity = vec(0.0f, 0.0f, -speed);
    if (voice->set3DMinMaxDistance(100.0f, 10000.0f) != ZEVO_OK || voice->set3DAttributes(&at, &velocity) != ZEVO_OK)
        return nullptr;
    return voice;
}

/// The written stereo file's second half second, long after the first block (empty when it is too short).
std::vector<float> writtenTail(const std::string& output)
{
    int channels = 0;
    const std::vector<float> mix = ZevoTest::readWavSamples(output, &channels);
    if (channels != 2 || mix.size() < (size_t)2 * 44000)
        return {};
    return std::vector<float>(mix.begin() + 2 * 20000, mix.begin() + 2 * 44000);
}

TEST(DopplerEndToEnd, ApproachingToneIsHeardHigherInTheWrittenFile)
{
    const struct
    {
        float speed; // units per second towards the listener
        double heard;
    } cases[] = { { 34.0f, 1100.0 }, { -34.0f, 900.0 }, { 0.0f, 1000.0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        Engine engine;
        const std::string output = engine.folder.file("mix.wav");
        ChannelI* voice = approachingTone(engine, output, c.speed);
        ASSERT_NE(voice, nullptr);
        ASSERT_EQ(voice->setPaused(false), ZEVO_OK);
        unsigned int block = 0;
        int count = 0;
        ASSERT_EQ(engine.s->getDSPBufferSize(&block, &count), ZEVO_OK);
        for (unsigned int done = 0; done < 48000; done += block)
            engine.update();
        engine.stop();
        const std::vector<float> tail = writtenTail(output);
        ASSERT_FALSE(tail.empty());
        EXPECT_NEAR(VoicesTest::measureFrequency(tail, 2, 0, 48000), c.heard, 1.0);
        EXPECT_NEAR(VoicesTest::measureFrequency(tail, 2, 1, 48000), c.heard, 1.0);
    }
}

// The voice's pitch multiplies the Doppler shift, whether it is set before the start or while the voice moves,
// and a unit put at the head of the voice's chain while it moves takes the pitch over from the old head.
TEST(DopplerEndToEnd, PitchMultipliesTheShiftThroughPitchChangesAndNewHeads)
{
    const int kLater = 5; // the update at which the later steps happen, well before the measured part
    const struct
    {
        float speed;
        float pitch;
        bool pitchLater;   // set at update kLater instead of before the start
        int headAt;        // update at which a unit becomes the head: -1 never, 0 before the start
        double heard;
    } cases[] = {
        { 34.0f, 0.5f, false, -1, 550.0 },  { -34.0f, 2.0f, true, -1, 1800.0 },
        { 34.0f, 1.5f, false, kLater, 1650.0 }, { 34.0f, 0.8f, true, 0, 880.0 },
        { 0.0f, 1.25f, true, kLater, 1250.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " pitch " << c.pitch << " later "
                                        << c.pitchLater << " head at " << c.headAt);
        Engine engine;
        const std::string output = engine.folder.file("mix.wav");
        ChannelI* voice = approachingTone(engine, output, c.speed);
        ASSERT_NE(voice, nullptr);
        DSPI* head = nullptr;
        if (c.headAt >= 0) {
            ASSERT_EQ(engine.s->createDSPByType(ZEVO_DSP_TYPE_CHANNELMIX, &head), ZEVO_OK);
        }
        if (c.headAt == 0) {
            ASSERT_EQ(voice->addDSP(0, head), ZEVO_OK);
        }
        if (!c.pitchLater) {
            ASSERT_EQ(voice->setPitch(c.pitch), ZEVO_OK);
        }
        ASSERT_EQ(voice->setPaused(false), ZEVO_OK);
        unsigned int block = 0;
        int count = 0;
        ASSERT_EQ(engine.s->getDSPBufferSize(&block, &count), ZEVO_OK);
        int updates = 0;
        for (unsigned int done = 0; done < 48000; done += block, updates++) {
            if (updates == kLater && c.pitchLater) {
                ASSERT_EQ(voice->setPitch(c.pitch), ZEVO_OK);
            }
            if (updates == kLater && c.headAt == kLater) {
                ASSERT_EQ(voice->addDSP(0, head), ZEVO_OK);
            }
            engine.update();
        }
        if (head) {
            EXPECT_EQ(voice->removeDSP(head), ZEVO_OK);
            EXPECT_EQ(head->release(), ZEVO_OK);
        }
        engine.stop();
        const std::vector<float> tail = writtenTail(output);
        ASSERT_FALSE(tail.empty());
        EXPECT_NEAR(VoicesTest::measureFrequency(tail, 2, 0, 48000), c.heard, 1.5);
    }
}

} // namespace
