// A voice in a muted channel group keeps in step with the mix: rendered through the non-real-time WAV writer,
// as fast as the updates come, it is heard again after the unmute at the frame the elapsed time puts there,
// whether it stayed on its real channel or went virtual while muted. The sound counts its frames, so every
// written sample tells which frame was played.
#include "zevo.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

using namespace Zevo;
using ZevoTest::TempFolder;

namespace {

constexpr long kFrames = 96000;

/// Frame i of the source: a value unique to the frame.
float frameValue(long i)
{
    return (float)(i + 1) / (float)kFrames * 0.5f;
}

/// The source frame a written sample holds, given the level the mix puts on the source.
long frameOf(float sample, double level)
{
    return lround(sample / level / 0.5 * kFrames) - 1;
}

struct MuteCase
{
    const char* name;
    unsigned int initFlags;
    /// At 32 kHz a mixer block lasts 32 ms, at 48 kHz 21 1/3 ms.
    int rate;
    /// Frames the voice may come back off the clock: a virtual voice moves on in whole milliseconds.
    long tolerance;
};

void PrintTo(const MuteCase& c, std::ostream* os)
{
    *os << c.name;
}

class EngineGroupMute : public ::testing::TestWithParam<MuteCase>
{
};

TEST_P(EngineGroupMute, AnUnmutedGroupResumesWhereTheClockPutsIt)
{
    const MuteCase& c = GetParam();
    const bool goesVirtual = (c.initFlags & ZEVO_INIT_VOL0_BECOMES_VIRTUAL) != 0;
    TempFolder folder;
    const std::string source = folder.file("count.wav");
    const std::string mix = folder.file("mix.wav");
    std::vector<float> samples((size_t)kFrames);
    for (long i = 0; i < kFrames; i++)
        samples[(size_t)i] = frameValue(i);
    ASSERT_TRUE(ZevoTest::writeMonoFloatWav(source, c.rate, samples));

    const int before = 10, muted = 20;
    unsigned int block = 0;
    {
        System* system = nullptr;
        ASSERT_EQ(createSystem(&system), ZEVO_OK);
        ASSERT_EQ(system->setSoftwareFormat(c.rate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
        ASSERT_EQ(system->setDriver(4), ZEVO_OK); // 32-bit float file
        ASSERT_EQ(system->init(8, c.initFlags, (void*)mix.c_str()), ZEVO_OK);
        ASSERT_EQ(system->getDSPBufferSize(&block, nullptr), ZEVO_OK);
        Sound* sound = nullptr;
        ASSERT_EQ(system->createSound(
                      source.c_str(), ZEVO_CREATESAMPLE | ZEVO_MODE_2D | ZEVO_LOOP_DISABLED, nullptr, &sound),
            ZEVO_OK);
        ChannelGroup* group = nullptr;
        ASSERT_EQ(system->createChannelGroup("muted", &group), ZEVO_OK);
        Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(sound, group, false, &channel), ZEVO_OK);
        auto run = [&](int blocks) {
            for (int i = 0; i < blocks; i++)
                ASSERT_EQ(system->update(), ZEVO_OK);
        };
        run(before);
        ASSERT_EQ(group->setMute(true), ZEVO_OK);
        ASSERT_NO_FATAL_FAILURE(run(muted));
        bool isVirtual = !goesVirtual;
        ASSERT_EQ(channel->isVirtual(&isVirtual), ZEVO_OK);
        EXPECT_EQ(isVirtual, goesVirtual) << "while muted";
        ASSERT_EQ(group->setMute(false), ZEVO_OK);
        ASSERT_NO_FATAL_FAILURE(run(2));
        ASSERT_EQ(channel->isVirtual(&isVirtual), ZEVO_OK);
        EXPECT_FALSE(isVirtual) << "unmuted";
        // On to the sound's end and a little beyond.
        ASSERT_NO_FATAL_FAILURE(run((int)(kFrames / block) - before - muted + 2));
        ASSERT_EQ(sound->release(), ZEVO_OK);
        ASSERT_EQ(system->release(), ZEVO_OK);
    }

    int channels = 0;
    const std::vector<float> all = ZevoTest::readWavSamples(mix, &channels);
    ASSERT_EQ(channels, 2);
    std::vector<float> left;
    for (size_t i = 0; i + 1 < all.size(); i += 2)
        left.push_back(all[i]);
    size_t onset = 0;
    while (onset < left.size() && left[onset] == 0.0f)
        onset++;
    ASSERT_EQ(onset % block, 0u) << "the voice starts with a block";
    ASSERT_GT(left.size(), onset + (size_t)kFrames + block);
    const double level = left[onset] / frameValue(0);
    ASSERT_GT(level, 0.1);
    // The writer's first update writes a block of silence ahead of the first mixed one.
    const long mixedBefore = (long)((before - 1) * block);
    for (long n = 0; n < mixedBefore; n++)
        ASSERT_EQ(frameOf(left[onset + (size_t)n], level), n) << "before the mute, frame " << n;

    // Two blocks after the unmute the group's ramp is long over: from there to its end the voice plays the
    // frames the clock says, or, virtual while muted, the same frames less than a millisecond off.
    const long resumed = mixedBefore + (long)((muted + 2) * block);
    const long offset = frameOf(left[onset + (size_t)resumed], level) - resumed;
    EXPECT_LE(labs(offset), c.tolerance) << "comes back " << offset << " frames off the clock";
    long end = resumed;
    for (; end < (long)(left.size() - onset) && left[onset + (size_t)end] != 0.0f; end++)
        ASSERT_EQ(frameOf(left[onset + (size_t)end], level), end + offset)
            << "after the unmute, frame " << end;
    EXPECT_EQ(end + offset, kFrames) << "the sound ends with its last frame";
}

INSTANTIATE_TEST_SUITE_P(Voices, EngineGroupMute,
    ::testing::Values(MuteCase { "real", 0u, 48000, 0 },
        MuteCase { "virtual_whole_ms_blocks", ZEVO_INIT_VOL0_BECOMES_VIRTUAL, 32000, 0 },
        MuteCase { "virtual", ZEVO_INIT_VOL0_BECOMES_VIRTUAL, 48000, 48000 / 1000 - 1 }),
    [](const ::testing::TestParamInfo<MuteCase>& info) { return std::string(info.param.name); });

} // namespace
