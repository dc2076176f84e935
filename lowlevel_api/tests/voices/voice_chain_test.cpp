// A software voice's units in the graph: wave table -> fader -> pan -> head, mixed block by block.
#include "voices_test_support.h"
#include "zevo_channel_real.h"
#include "zevo_dsp_buffer.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_fader.h"
#include "zevo_dsp_graph.h"
#include "zevo_dsp_pan.h"
#include "zevo_dsp_wavetable.h"
#include "zevo_sound.h"

using namespace Zevo;
using namespace VoicesTest;

namespace {

// Holds the units of one voice and mixes them directly through mixDSPGraph instead of playing a
// sound through the engine. TearDown releases the units first, while the engine that created them
// still exists.
class VoiceChainTest : public EngineFixture
{
protected:
    void TearDown() override
    {
        for (DSPI* unit : units)
            EXPECT_EQ(unit->release(), ZEVO_OK);
        // The samples lived in a vector local to the test and are gone by now, while the SoundI
        // lasts until the fixture is destroyed.
        sound.mData = nullptr;
        EngineFixture::TearDown();
    }
    // Mixes one block under a new pass number and copies it out before the result handle leaves
    // scope. The vector is empty if the mix gave no buffer.
    std::vector<float> mix(DSPI* head, unsigned int length, int* channels)
    {
        DSPBufferHandle result;
        EXPECT_EQ(mixDSPGraph(s, head, length, ++pass, &result), ZEVO_OK);
        *channels = result.mChannels;
        std::vector<float> block;
        if (result.getBuffer())
            block.assign(result.getBuffer(), result.getBuffer() + (size_t)length * (size_t)result.mChannels);
        return block;
    }

    std::vector<DSPI*> units;
    ChannelReal channel;
    SoundI sound;
    int pass = 0;
};

// A constant signal stays flat through resampling and loop seams, so the output shows the gains
// alone: 0.8 * 0.5 from the fader is 0.4, all of it on the left.
TEST_F(VoiceChainTest, LoopedSampleIsFadedAndPannedIntoTheHead)
{
    // A float sample of one value, looped endlessly.
    std::vector<float> data(256, 0.8f);
    sound.mData = data.data();
    sound.mDataIsUserMemory = true;
    sound.mFormat = ZEVO_SOUND_FORMAT_PCMFLOAT;
    sound.mChannels = 1;
    sound.mLength = (unsigned int)data.size();
    channel.mSound = &sound;
    channel.mMode = 2;
    channel.mLoopLength = sound.mLength;
    channel.mLoopCount.set(-1);

    DSPI* head = nullptr;
    ASSERT_EQ(s->createDSPByType(ZEVO_DSP_TYPE_MIXER, &head), ZEVO_OK);
    ASSERT_EQ(head->setChannelFormat(0, 2, 0), ZEVO_OK);
    // Listed right after creation, so a later failed ASSERT still leaves the unit for TearDown to
    // release.
    units.push_back(head);
    DSPWaveTable* wave = nullptr;
    DSPFader* fader = nullptr;
    DSPPan* pan = nullptr;
    ASSERT_EQ(DSPWaveTable::create(s, nullptr, &wave), ZEVO_OK);
    units.push_back(wave);
    ASSERT_EQ(DSPFader::create(s, nullptr, false, &fader), ZEVO_OK);
    units.push_back(fader);
    ASSERT_EQ(DSPPan::create(s, &pan), ZEVO_OK);
    units.push_back(pan);

    ASSERT_EQ(wave->setSound(&channel), ZEVO_OK);
    // At 1.5 source frames per output frame, a 512-frame block reads 768 frames, three times round
    // the 256-frame loop.
    wave->setFrequency(s->mSampleRate * 1.5f);
    ASSERT_EQ(fader->mConnection->setMix(0.5f, 0, true, false), ZEVO_OK);
    ASSERT_EQ(pan->setParameterInt(ZEVO_DSP_PAN_MODE, 1), ZEVO_OK);
    ASSERT_EQ(pan->setParameterFloat(ZEVO_DSP_PAN_2D_STEREO_POSITION, -100), ZEVO_OK);
    ASSERT_EQ(DSPPan::updateChanged(s), ZEVO_OK);
    ASSERT_EQ(fader->addInput(wave, nullptr, 0, true, nullptr), ZEVO_OK);
    ASSERT_EQ(pan->addInput(fader, nullptr, 0, true, nullptr), ZEVO_OK);
    ASSERT_EQ(head->addInput(pan, nullptr, 0, true, nullptr), ZEVO_OK);
    for (DSPI* unit : units)
        ASSERT_EQ(unit->setActive(true, true), ZEVO_OK);

    int channels = 0;
    std::vector<float> block;
    // Each pass overwrites the block, so the checks below see the third one only.
    for (int b = 0; b < 3; b++)
        block = mix(head, 512, &channels);
    ASSERT_EQ(channels, 2);
    ASSERT_EQ(block.size(), 1024u);
    for (int i = 0; i < 512; i++) {
        ASSERT_NEAR(block[(size_t)i * 2], 0.4f, 1e-5f) << i;
        ASSERT_NEAR(block[(size_t)i * 2 + 1], 0.0f, 1e-5f) << i;
    }
    // The voice plays on: the wave table loops and never finishes.
    EXPECT_FALSE(wave->isFinished());
}

} // namespace
