// The per-channel low-pass end to end: public entries, the engine's own software voices and the non-real-time
// WAV writer; the written file is read back and its tones measured.
#include "voice_rig.h"
#include "zevo_test_support.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace Zevo;
using namespace EffectsTest;
using ZevoTest::readFloatData;
using ZevoTest::TempFolder;

namespace {

const int kRate = 48000;
const unsigned int kBlock = 1024;
const double kPi = 3.14159265358979323846;

struct Case
{
    const char* name;
    unsigned int flags;
    double lowMin, lowMax;   // change of the 100 Hz tone
    double highMin, highMax; // change of the 8 kHz tone
};

class ChannelFilterWav : public ::testing::TestWithParam<Case>
{
};

TEST_P(ChannelFilterWav, LowPassGainFiltersTheWrittenMix)
{
    const Case& c = GetParam();
    TempFolder folder;
    const std::string source = folder.file("tones.wav");
    const std::string mix = folder.file("mix.wav");
    std::vector<float> tones((size_t)kRate);
    for (size_t i = 0; i < tones.size(); i++)
        tones[i] = (float)(0.3 * std::sin(2.0 * kPi * 100.0 * (double)i / kRate)
                           + 0.3 * std::sin(2.0 * kPi * 8000.0 * (double)i / kRate));
    ASSERT_TRUE(ZevoTest::writeMonoFloatWav(source, kRate, tones));

    const unsigned int changeBlock = 12;
    {
        System* system = nullptr;
        ASSERT_EQ(createSystem(&system), ZEVO_OK);
        ASSERT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
        ASSERT_EQ(system->setDriver(4), ZEVO_OK); // 32-bit float file
        ASSERT_EQ(system->init(8, c.flags, (void*)mix.c_str()), ZEVO_OK);
        Sound* sound = nullptr;
        ASSERT_EQ(system->createSound(source.c_str(), ZEVO_CREATESAMPLE | ZEVO_MODE_2D | ZEVO_LOOP_FORWARD, nullptr,
                                      &sound),
                  ZEVO_OK);
        Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
        for (unsigned int i = 0; i < changeBlock; i++)
            ASSERT_EQ(system->update(), ZEVO_OK);
        // 22050 x 0.2^2: a cutoff of 882 Hz.
        ASSERT_EQ(channel->setLowPassGain(0.2f), ZEVO_OK);
        for (unsigned int i = 0; i < 12; i++)
            ASSERT_EQ(system->update(), ZEVO_OK);
        ASSERT_EQ(sound->release(), ZEVO_OK);
        ASSERT_EQ(system->release(), ZEVO_OK);
    }
    const std::vector<float> samples = readFloatData(mix);
    ASSERT_GE(samples.size(), (size_t)2 * 24 * kBlock);

    // 4800 frames hold whole periods of both tones; each window starts well after its change settled.
    const size_t before = 4 * kBlock, after = (changeBlock + 4) * kBlock;
    const std::vector<float> a = frames(samples, 2, before, before + 4800);
    const std::vector<float> b = frames(samples, 2, after, after + 4800);
    const double low = amplitudeAt(b, 2, 0, 100.0, kRate) / amplitudeAt(a, 2, 0, 100.0, kRate);
    const double high = amplitudeAt(b, 2, 0, 8000.0, kRate) / amplitudeAt(a, 2, 0, 8000.0, kRate);
    ASSERT_GT(amplitudeAt(a, 2, 0, 100.0, kRate), 0.05);
    EXPECT_GT(low, c.lowMin);
    EXPECT_LT(low, c.lowMax);
    EXPECT_GT(high, c.highMin);
    EXPECT_LT(high, c.highMax);
}

INSTANTIATE_TEST_SUITE_P(Flags, ChannelFilterWav,
                         ::testing::Values(
                             // Without the per-channel low-pass the low-pass gain changes nothing.
                             Case{"NoFilter", 0, 0.99, 1.01, 0.99, 1.01},
                             Case{"LowPass", ZEVO_INIT_CHANNEL_LOWPASS, 0.95, 1.01, 0.0, 0.03}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
