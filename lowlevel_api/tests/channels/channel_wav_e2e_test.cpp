// End to end through the non-real-time WAV writer: a generator on a voice inside nested groups, one block
// written per System::update, the file read back and compared sample for sample.
#include "channel_test_support.h"
#include "temp_path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace Zevo;

namespace ChannelTest {

namespace {

const int kFloatDriver = 4;

/// Reads the float samples of the "data" chunk of a RIFF/WAVE file written as 32-bit float.
bool readFloatWav(const std::string& path, int* channels, std::vector<float>* samples)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<unsigned char> bytes;
    unsigned char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    fclose(file);
    if (bytes.size() < 12 || memcmp(bytes.data(), "RIFF", 4) != 0 || memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    auto u32 = [&](size_t at) {
        return (uint32_t)bytes[at] | (uint32_t)bytes[at + 1] << 8 | (uint32_t)bytes[at + 2] << 16
               | (uint32_t)bytes[at + 3] << 24;
    };
    size_t at = 12;
    bool isFloat = false;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = u32(at + 4);
        if (memcmp(bytes.data() + at, "fmt ", 4) == 0 && at + 24 <= bytes.size()) {
            const int tag = bytes[at + 8] | bytes[at + 9] << 8;
            *channels = bytes[at + 10] | bytes[at + 11] << 8;
            const int bits = bytes[at + 22] | bytes[at + 23] << 8;
            isFloat = bits == 32 && (tag == 3 || tag == 0xFFFE);
        } else if (memcmp(bytes.data() + at, "data", 4) == 0) {
            if (!isFloat || at + 8 + size > bytes.size())
                return false;
            samples->resize(size / 4);
            memcpy(samples->data(), bytes.data() + at + 8, samples->size() * 4);
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

class WavOutputTest : public ChannelFixture
{
protected:
    WavOutputTest()
    {
        std::string patternText = zevoTempPath("zevo-channels-XXXXXX");
        char* pattern = &patternText[0];
        const char* dir = mkdtemp(pattern);
        folder = dir ? dir : "";
        path = folder + "/mix.wav";
        outputType = ZEVO_OUTPUTTYPE_WAVWRITER_NRT;
        driver = kFloatDriver;
        driverData = (void*)path.c_str();
    }
    ~WavOutputTest() override
    {
        unlink(path.c_str());
        rmdir(folder.c_str());
    }

    /// Runs `blocks` updates; each writes one block.
    void run(int blocks)
    {
        for (int i = 0; i < blocks; i++)
            ASSERT_EQ(system->update(), ZEVO_OK);
    }

    /// Left channel of the whole file, after the instance is released.
    std::vector<float> finish()
    {
        EXPECT_EQ(voice->stopEx(0x5B), ZEVO_OK);
        for (DSPI* unit : units)
            EXPECT_EQ(unit->release(), ZEVO_OK);
        units.clear();
        EXPECT_EQ(system->release(), ZEVO_OK);
        system = nullptr;
        s = nullptr;
        int channels = 0;
        std::vector<float> all;
        EXPECT_TRUE(readFloatWav(path, &channels, &all));
        EXPECT_EQ(channels, 2);
        std::vector<float> left;
        for (size_t i = 0; channels > 0 && i + 1 < all.size(); i += (size_t)channels)
            left.push_back(all[i]);
        return left;
    }

    std::string folder;
    std::string path;
    Generator generator;
    ChannelI* voice = nullptr;
};

TEST_F(WavOutputTest, VolumesMuteAndFadePointsReachTheFile)
{
    ASSERT_FALSE(folder.empty());
    ChannelGroupI* outer = makeGroup("outer", s->mMasterChannelGroup);
    ChannelGroupI* inner = makeGroup("inner", outer);
    generator.value = 0.5f;
    voice = play(makeGenerator(&generator), inner);
    ASSERT_NE(voice, nullptr);
    const unsigned int block = s->mDSPBlockSize;

    ASSERT_EQ(inner->setVolume(0.5f, false), ZEVO_OK);
    ASSERT_EQ(outer->setVolume(0.8f, false), ZEVO_OK);
    // The writer's first update writes a block of silence before the first mixed one (found below as `lead`).
    run(2); // mixed block 0: 0.2 from its first frame (nothing was heard before it to ramp from)
    ASSERT_EQ(voice->setMute(true), ZEVO_OK);
    run(1); // block 1: ramps to silence
    ASSERT_EQ(voice->setMute(false), ZEVO_OK);
    run(1); // block 2: back to 0.2
    ASSERT_EQ(outer->setPaused(true), ZEVO_OK);
    run(1); // block 3: the paused group is silent
    ASSERT_EQ(outer->setPaused(false), ZEVO_OK);
    run(1); // block 4
    const unsigned long long fadeStart = s->mMasterChannelGroup->mDSPHead->mDSPClockEnd;
    const unsigned int fadeFrames = block + block / 2;
    ASSERT_EQ(outer->addFadePoint(fadeStart, 1.0f), ZEVO_OK);
    ASSERT_EQ(outer->addFadePoint(fadeStart + ((unsigned long long)fadeFrames << 20), 0.0f), ZEVO_OK);
    run(3); // blocks 5-7: a linear fade over one and a half blocks, then silence

    std::vector<float> left = finish();
    // The writer may put silence ahead of the first mixed block; the voice sounds from its first frame on.
    size_t lead = 0;
    while (lead < left.size() && left[lead] == 0.0f)
        lead++;
    ASSERT_EQ(lead % block, 0u) << "the file starts on a block boundary";
    ASSERT_GE(left.size(), lead + (size_t)block * 8);
    EXPECT_NEAR(left[lead], 0.2f, 1e-5f) << "the volumes set before the first block hold from its first frame";
    auto blockEnd = [&](int b) { return left[lead + (size_t)(b + 1) * block - 1]; };
    EXPECT_NEAR(blockEnd(0), 0.2f, 1e-5f);
    EXPECT_NEAR(blockEnd(1), 0.0f, 1e-6f);
    EXPECT_NEAR(blockEnd(2), 0.2f, 1e-5f);
    for (unsigned int f = 0; f < block; f++)
        ASSERT_EQ(left[lead + 3 * (size_t)block + f], 0.0f) << "paused block, frame " << f;
    EXPECT_NEAR(blockEnd(4), 0.2f, 1e-5f);
    const size_t start = (size_t)(fadeStart >> 20);
    ASSERT_EQ(start, (size_t)block * 5) << "the mixer clock counts the mixed blocks";
    for (unsigned int n = 0; n < 3 * block; n++) {
        const float gain = n < fadeFrames ? 1.0f - (float)n / (float)fadeFrames : 0.0f;
        ASSERT_NEAR(left[lead + start + n], 0.2f * gain, 1e-5f) << "fade frame " << n;
    }
}

} // namespace

} // namespace ChannelTest
