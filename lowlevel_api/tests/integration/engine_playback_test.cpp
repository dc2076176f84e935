// End to end through the public entries only: a generated 16-bit stereo WAV file is played into a channel
// group and mixed by the non-real-time WAV writer; the written file holds the expected samples.
#include "zevo.h"
#include "zevo_dsp.h"
#include "zevo_sound.h"
#include "zevo_test_support.h"

#include "zevo_mpeg_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Zevo;
using ZevoTest::readFloatData;
using ZevoTest::TempFolder;
using ZevoTest::encodeMpeg;
using ZevoTest::writePcmWav;

namespace {

constexpr int kRate = 48000;
constexpr unsigned int kBlock = 1024; // the engine's default mix block
constexpr int16_t kLeft = 8192;       // 0.25
constexpr int16_t kRight = -16384;    // -0.5

void put(std::vector<unsigned char>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back((unsigned char)(v >> (8 * i)));
}

// A 16-bit stereo PCM file whose every frame is (kLeft, kRight).
void writeStereoWav(const std::string& path, unsigned int frames)
{
    std::vector<unsigned char> out = { 'R', 'I', 'F', 'F' };
    put(out, 36 + frames * 4, 4);
    out.insert(out.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    put(out, 16, 4);
    put(out, 1, 2); // PCM
    put(out, 2, 2); // channels
    put(out, kRate, 4);
    put(out, kRate * 4, 4);
    put(out, 4, 2);
    put(out, 16, 2);
    out.insert(out.end(), { 'd', 'a', 't', 'a' });
    put(out, frames * 4, 4);
    for (unsigned int i = 0; i < frames; i++) {
        put(out, (uint16_t)kLeft, 2);
        put(out, (uint16_t)kRight, 2);
    }
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(out.data(), 1, out.size(), f), out.size());
    fclose(f);
}

// The float frames of a WAV file's "data" chunk (stereo interleaved).
// Every frame of block `block` equals (left, right).
void expectBlock(const std::vector<float>& samples, unsigned int block, float left, float right)
{
    ASSERT_GE(samples.size(), (size_t)(block + 1) * kBlock * 2) << "block " << block << " was not written";
    for (unsigned int f = block * kBlock; f < (block + 1) * kBlock; f++) {
        ASSERT_NEAR(samples[f * 2], left, 1e-4f) << "frame " << f;
        ASSERT_NEAR(samples[f * 2 + 1], right, 1e-4f) << "frame " << f;
    }
}

struct PlaybackCase
{
    const char* name;
    unsigned int mode;
    int adpcmPoolSize; // 0 leaves the advanced settings alone
};

class EnginePlaybackModes : public ::testing::TestWithParam<PlaybackCase>
{
};

TEST_P(EnginePlaybackModes, GroupAndChannelControlsShapeTheWrittenMix)
{
    const PlaybackCase& c = GetParam();
    TempFolder folder;
    const std::string source = folder.file("source.wav");
    const std::string mix = folder.file("mix.wav");
    ASSERT_NO_FATAL_FAILURE(writeStereoWav(source, (unsigned int)kRate * 2));

    int blocksWithSound = 0;
    {
        System* system = nullptr;
        ASSERT_EQ(createSystem(&system), ZEVO_OK);
        ASSERT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
        ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
        ASSERT_EQ(system->setDriver(4), ZEVO_OK); // 32-bit float file
        if (c.adpcmPoolSize) {
            ZEVO_ADVANCEDSETTINGS settings;
            memset(&settings, 0, sizeof(settings));
            settings.cbSize = (int)sizeof(settings);
            ASSERT_EQ(system->getAdvancedSettings(&settings), ZEVO_OK);
            settings.adpcmCodecPoolSize = c.adpcmPoolSize;
            ASSERT_EQ(system->setAdvancedSettings(&settings), ZEVO_OK);
        }
        ASSERT_EQ(system->init(8, 0, (void*)mix.c_str()), ZEVO_OK);

        Sound* sound = nullptr;
        ASSERT_EQ(system->createSound(source.c_str(), c.mode | ZEVO_MODE_2D | ZEVO_LOOP_DISABLED, nullptr, &sound),
                  ZEVO_OK);
        ChannelGroup* group = nullptr;
        ASSERT_EQ(system->createChannelGroup("Effects", &group), ZEVO_OK);
        ChannelGroup* parent = nullptr;
        ChannelGroup* master = nullptr;
        ASSERT_EQ(group->getParentGroup(&parent), ZEVO_OK);
        ASSERT_EQ(system->getMasterChannelGroup(&master), ZEVO_OK);
        EXPECT_EQ(parent, master) << "a new group sits under the master group";

        Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(sound, group, true, &channel), ZEVO_OK);
        // A constant signal stays constant at any pitch, so the pitch path is checked without resampling error.
        ASSERT_EQ(channel->setVolume(0.5f), ZEVO_OK);
        ASSERT_EQ(channel->setPitch(1.5f), ZEVO_OK);
        ASSERT_EQ(group->setVolume(0.5f), ZEVO_OK);
        ASSERT_EQ(channel->setPaused(false), ZEVO_OK);
        float pitch = 0.0f;
        ASSERT_EQ(channel->getPitch(&pitch), ZEVO_OK);
        EXPECT_FLOAT_EQ(pitch, 1.5f);

        for (int i = 0; i < 4; i++)
            ASSERT_EQ(system->update(), ZEVO_OK);
        bool playing = false;
        ASSERT_EQ(channel->isPlaying(&playing), ZEVO_OK);
        EXPECT_TRUE(playing);

        // Pausing the group silences the mix; the channel keeps its place.
        ASSERT_EQ(group->setPaused(true), ZEVO_OK);
        for (int i = 0; i < 3; i++)
            ASSERT_EQ(system->update(), ZEVO_OK);
        blocksWithSound = 4;

        ASSERT_EQ(sound->release(), ZEVO_OK);
        ASSERT_EQ(group->release(), ZEVO_OK);
        ASSERT_EQ(system->release(), ZEVO_OK);
    }

    const std::vector<float> samples = readFloatData(mix);
    // Volume changes may ramp over the first block; the third and fourth are steady at 0.25 and -0.5 times
    // the channel's and the group's volume.
    const float gain = 0.5f * 0.5f;
    for (unsigned int block = 2; block < (unsigned int)blocksWithSound; block++)
        ASSERT_NO_FATAL_FAILURE(expectBlock(samples, block, 0.25f * gain, -0.5f * gain));
    // The group's pause ramps down within one block at most; the last paused block is silent.
    ASSERT_NO_FATAL_FAILURE(expectBlock(samples, (unsigned int)blocksWithSound + 2, 0.0f, 0.0f));
}

// A sample decoded into memory; PCM data asked to stay compressed has nothing to decode while playing, so it
// is loaded as PCM and plays the same, with or without the WAV codec's pool made at init.
INSTANTIATE_TEST_SUITE_P(Samples, EnginePlaybackModes,
                         ::testing::Values(PlaybackCase { "Decoded", ZEVO_CREATESAMPLE, 0 },
                                           PlaybackCase { "PcmAskedCompressedWithPool", ZEVO_CREATECOMPRESSEDSAMPLE, 4 },
                                           PlaybackCase { "PcmAskedCompressed", ZEVO_CREATECOMPRESSEDSAMPLE, 0 }),
                         [](const ::testing::TestParamInfo<PlaybackCase>& info) { return std::string(info.param.name); });

// A mono IMA ADPCM file of 36-byte blocks: predictor 8192, step index 0 and zero codes hold every sample at
// 8192, so decoding is exact.
void writeConstantAdpcmWav(const std::string& path, unsigned int blocks)
{
    std::vector<unsigned char> out = { 'R', 'I', 'F', 'F' };
    put(out, 4 + 8 + 20 + 8 + blocks * 36, 4);
    out.insert(out.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    put(out, 20, 4);
    put(out, 0x11, 2);
    put(out, 1, 2);
    put(out, kRate, 4);
    put(out, kRate * 36 / 65, 4);
    put(out, 36, 2);
    put(out, 4, 2);
    put(out, 2, 2);
    put(out, 65, 2); // samples per block
    out.insert(out.end(), { 'd', 'a', 't', 'a' });
    put(out, blocks * 36, 4);
    for (unsigned int b = 0; b < blocks; b++) {
        put(out, 8192, 2);
        put(out, 0, 2);
        out.insert(out.end(), 32, 0);
    }
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(out.data(), 1, out.size(), f), out.size());
    fclose(f);
}

// Plays `source` with `mode` for four updates and returns the written float samples.
std::vector<float> render(TempFolder& folder, const std::string& source, unsigned int mode, int adpcmPoolSize,
                          const char* name, int mpegPoolSize = 0)
{
    const std::string mix = folder.file(name);
    System* system = nullptr;
    EXPECT_EQ(createSystem(&system), ZEVO_OK);
    EXPECT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
    EXPECT_EQ(system->setDriver(4), ZEVO_OK);
    ZEVO_ADVANCEDSETTINGS settings;
    memset(&settings, 0, sizeof(settings));
    settings.cbSize = (int)sizeof(settings);
    EXPECT_EQ(system->getAdvancedSettings(&settings), ZEVO_OK);
    settings.adpcmCodecPoolSize = adpcmPoolSize;
    settings.mpegCodecPoolSize = mpegPoolSize;
    EXPECT_EQ(system->setAdvancedSettings(&settings), ZEVO_OK);
    EXPECT_EQ(system->init(8, 0, (void*)mix.c_str()), ZEVO_OK);
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(source.c_str(), mode | ZEVO_MODE_2D | ZEVO_LOOP_DISABLED, nullptr, &sound), ZEVO_OK);
    Channel* channel = nullptr;
    if (sound) {
        EXPECT_EQ(system->playSound(sound, nullptr, false, &channel), ZEVO_OK);
    }
    bool isVirtual = true;
    if (channel) {
        EXPECT_EQ(channel->isVirtual(&isVirtual), ZEVO_OK);
    }
    EXPECT_FALSE(isVirtual) << name << ": the sample plays on a real voice";
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(system->update(), ZEVO_OK);
    if (sound) {
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
    EXPECT_EQ(system->release(), ZEVO_OK);
    return readFloatData(mix);
}

// An ADPCM sample kept compressed decodes through a unit of the WAV codec's pool while it plays.
TEST(EnginePlayback, CompressedSampleDecodesThroughItsCodecPoolLikeTheDecodedSample)
{
    TempFolder folder;
    const std::string source = folder.file("adpcm.wav");
    ASSERT_NO_FATAL_FAILURE(writeConstantAdpcmWav(source, 1000));
    const std::vector<float> decoded = render(folder, source, ZEVO_CREATESAMPLE, 0, "decoded.wav");
    const std::vector<float> compressed = render(folder, source, ZEVO_CREATECOMPRESSEDSAMPLE, 2, "compressed.wav");
    ASSERT_GE(decoded.size(), (size_t)4 * kBlock * 2);
    ASSERT_EQ(compressed.size(), decoded.size());
    // Past the first block (volume ramps) both mixes hold the same non-silent signal.
    for (size_t i = 2 * kBlock * 2; i < 4 * kBlock * 2; i++) {
        ASSERT_GT(decoded[i], 0.05f) << "sample " << i;
        ASSERT_NEAR(compressed[i], decoded[i], 1e-5f) << "sample " << i;
    }
}

// An MP3 played as a compressed sample (decoded by the MPEG pool while it plays), as a sample and as a stream
// gives the same mix.
TEST(EnginePlayback, Mp3MixesAlikeAsCompressedSampleSampleAndStream)
{
    TempFolder folder;
    const std::string wav = folder.file("in.wav"), mp3 = folder.file("in.mp3");
    std::vector<short> pcm(kRate * 2);
    for (size_t i = 0; i < pcm.size(); i++)
        pcm[i] = (short)(12000.0 * std::sin(0.05 * (double)(i / 2)) + (i & 1 ? 3000 : -3000));
    ASSERT_TRUE(writePcmWav(wav, pcm, 2, kRate));
    ASSERT_TRUE(encodeMpeg("lame", "-b 192 -m s", wav, mp3)) << "scripts/setup.sh installs lame";
    const std::vector<float> sample = render(folder, mp3, ZEVO_CREATESAMPLE, 0, "sample.wav");
    const std::vector<float> compressed = render(folder, mp3, ZEVO_CREATECOMPRESSEDSAMPLE, 0, "compressed.wav", 2);
    const std::vector<float> stream = render(folder, mp3, ZEVO_CREATESTREAM, 0, "stream.wav");
    ASSERT_GE(sample.size(), (size_t)4 * kBlock * 2);
    ASSERT_EQ(compressed.size(), sample.size());
    ASSERT_EQ(stream.size(), sample.size());
    float loudest = 0;
    for (size_t i = 2 * kBlock * 2; i < 4 * kBlock * 2; i++) {
        loudest = std::max(loudest, std::fabs(sample[i]));
        ASSERT_NEAR(compressed[i], sample[i], 1e-4f) << "sample " << i;
        ASSERT_NEAR(stream[i], sample[i], 1e-4f) << "sample " << i;
    }
    EXPECT_GT(loudest, 0.1f);
}

TEST(EnginePlayback, BuiltInUnitsAreCreatedByType)
{
    struct TypeCase
    {
        int type;
        const char* what;
    };
    const TypeCase cases[] = { { 7, "fader" }, { 27, "pan" }, { 33, "channel mix" } };
    System* system = nullptr;
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(system->init(4, 0, nullptr), ZEVO_OK);
    for (const TypeCase& c : cases) {
        DSP* unit = nullptr;
        ASSERT_EQ(system->createDSPByType(c.type, &unit), ZEVO_OK) << c.what;
        int type = -1;
        EXPECT_EQ(unit->getType(&type), ZEVO_OK) << c.what;
        EXPECT_EQ(type, c.type) << c.what;
        EXPECT_EQ(unit->release(), ZEVO_OK) << c.what;
    }
    EXPECT_EQ(system->release(), ZEVO_OK);
}

TEST(EnginePlayback, CodecPoolsOfTheDecodingCodecsInit)
{
    // The WAV, ZADPCM, Vorbis and MPEG codecs' pools can be made here.
    struct Case
    {
        int ZEVO_ADVANCEDSETTINGS::*field;
        ZEVO_RESULT expected;
    };
    const Case cases[] = { { &ZEVO_ADVANCEDSETTINGS::mpegCodecPoolSize, ZEVO_OK },
                           { &ZEVO_ADVANCEDSETTINGS::vorbisCodecPoolSize, ZEVO_OK } };
    for (const Case& c : cases) {
        System* system = nullptr;
        ASSERT_EQ(createSystem(&system), ZEVO_OK);
        ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
        ZEVO_ADVANCEDSETTINGS settings;
        memset(&settings, 0, sizeof(settings));
        settings.cbSize = (int)sizeof(settings);
        ASSERT_EQ(system->getAdvancedSettings(&settings), ZEVO_OK);
        settings.*c.field = 4;
        ASSERT_EQ(system->setAdvancedSettings(&settings), ZEVO_OK);
        EXPECT_EQ(system->init(4, 0, nullptr), c.expected);
        EXPECT_EQ(system->release(), ZEVO_OK);
    }
}

TEST(EnginePlayback, ChannelGroupCreationChecksItsArguments)
{
    System* system = nullptr;
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    ChannelGroup* group = nullptr;
    EXPECT_EQ(system->createChannelGroup("early", &group), ZEVO_ERR_NOT_STARTED) << "no master group before init";
    EXPECT_EQ(group, nullptr);
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(system->init(4, 0, nullptr), ZEVO_OK);
    EXPECT_EQ(system->createChannelGroup("x", nullptr), ZEVO_ERR_INVALID_PARAM);
    ASSERT_EQ(system->createChannelGroup(nullptr, &group), ZEVO_OK) << "a group needs no name";
    char name[16] = "unchanged";
    EXPECT_EQ(group->getName(name, (int)sizeof(name)), ZEVO_OK);
    EXPECT_STREQ(name, "");
    int groups = 0;
    ChannelGroup* master = nullptr;
    ASSERT_EQ(system->getMasterChannelGroup(&master), ZEVO_OK);
    ASSERT_EQ(master->getNumGroups(&groups), ZEVO_OK);
    EXPECT_EQ(groups, 1);
    // A group left alive goes with its engine.
    EXPECT_EQ(system->release(), ZEVO_OK);
}

} // namespace
