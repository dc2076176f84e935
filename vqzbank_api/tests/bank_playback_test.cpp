// ZADPCM and Vorbis containers played by the engine: a sample decoded at load, a sample kept compressed and
// decoded by the format's decoder pool while it plays, and a stream give the same mix, looping included, so a
// looping stream is sample-exact at its seam.
#include "vqzbank.h"
#include "zevo.h"
#include "zevo_codec_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Zevo;
using namespace ZevoTest;

namespace {

// Used for both the source files and the mixer, so neither side asks for a change of rate.
constexpr int kRate = 48000;

// One sound to build and play. The loop end is inclusive: a loop over all of 700 frames runs from
// 0 to 699.
struct PlayCase
{
    const char* name;
    unsigned int channels;
    unsigned int frames;
    unsigned int loopStart; // with loopEnd 0: no loop
    unsigned int loopEnd;
    int format = VQZBANK_FORMAT_ZADPCM;
};

// Interleaved 16-bit little-endian samples. Each channel has its own pitch, 0.031 radians per
// frame for the first and 0.048 for the second, so mixed-up channels would change the result. The
// two sines add up to at most 15000, well inside the 16-bit range.
Bytes toneBytes(unsigned int frames, unsigned int channels)
{
    Bytes out;
    for (unsigned int i = 0; i < frames; i++)
        for (unsigned int c = 0; c < channels; c++) {
            const int v = (int)(12000.0 * std::sin(i * (0.031 + 0.017 * c)) + 3000.0 * std::sin(i * 0.0041));
            out.push_back((uint8_t)(v & 0xFF));
            out.push_back((uint8_t)((v >> 8) & 0xFF));
        }
    return out;
}

/// Plays sub-sound 0 of the container for `updates` mixes of 1024 frames.
std::vector<float> render(TempFolder& folder, const std::string& bank, unsigned int mode, bool loop, int updates,
                          const std::string& name)
{
    // Each call writes to a file of its own name, so the three renders of a test do not overwrite
    // each other. The checks below are EXPECT and not ASSERT because an ASSERT can't return from a
    // function with a result; null tests guard the later steps instead.
    const std::string mix = folder.file(name);
    System* system = nullptr;
    EXPECT_EQ(createSystem(&system), ZEVO_OK);
    EXPECT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    // The mix advances with the update calls and not with the clock, so renders with the same
    // number of updates have the same length.
    EXPECT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
    EXPECT_EQ(system->setDriver(4), ZEVO_OK); // float samples in the written file
    ZEVO_ADVANCEDSETTINGS settings;
    memset(&settings, 0, sizeof(settings));
    // Set after the memset, which would clear it, and before the struct is handed to the engine.
    // Reading the current settings first means that just the two pool sizes change.
    settings.cbSize = (int)sizeof(settings);
    EXPECT_EQ(system->getAdvancedSettings(&settings), ZEVO_OK);
    settings.zadpcmCodecPoolSize = 2;
    settings.vorbisCodecPoolSize = 2;
    EXPECT_EQ(system->setAdvancedSettings(&settings), ZEVO_OK);
    EXPECT_EQ(system->init(8, 0, (void*)mix.c_str()), ZEVO_OK);
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(bank.c_str(), mode | ZEVO_MODE_2D | (loop ? ZEVO_LOOP_FORWARD : ZEVO_LOOP_DISABLED),
                                  nullptr, &sound),
              ZEVO_OK);
    Sound* play = nullptr;
    if (sound) {
        EXPECT_EQ(sound->getSubSound(0, &play), ZEVO_OK);
    }
    // Without this check, a sample that was decoded at load after all would still match, and the
    // comparison would prove nothing about decoding while playing.
    if (play && (mode & ZEVO_CREATECOMPRESSEDSAMPLE)) {
        unsigned int kept = 0;
        EXPECT_EQ(play->getMode(&kept), ZEVO_OK);
        EXPECT_TRUE(kept & ZEVO_CREATECOMPRESSEDSAMPLE) << "the sample stays compressed";
    }
    Channel* channel = nullptr;
    if (play) {
        EXPECT_EQ(system->playSound(play, nullptr, false, &channel), ZEVO_OK);
    }
    for (int i = 0; i < updates; i++)
        EXPECT_EQ(system->update(), ZEVO_OK);
    // The container is released; the sub-sound taken from it is not released separately.
    if (sound) {
        EXPECT_EQ(sound->release(), ZEVO_OK);
    }
    // The engine is released before the file is read, so the writer has finished with it.
    EXPECT_EQ(system->release(), ZEVO_OK);
    return readFloatData(mix);
}

class BankPlayback : public ::testing::TestWithParam<PlayCase>
{
protected:
    void TearDown() override { VQZBank_Release(); }
    TempFolder mFolder;
};

TEST_P(BankPlayback, CompressedSampleSampleAndStreamMixTheSame)
{
    const PlayCase& c = GetParam();
    // An end of 0 stands for no loop, so a loop of just frame 0 can't be expressed in a case.
    const bool loop = c.loopEnd != 0;
    std::vector<Bytes> chunks = { fmtChunk(1, c.channels, kRate, 16), chunk("data", toneBytes(c.frames, c.channels)) };
    if (loop)
        chunks.push_back(smplChunk(1, c.loopStart, c.loopEnd));
    const std::string source = mFolder.file("tone.wav");
    ASSERT_TRUE(writeFile(source, riffWave(chunks)));
    ASSERT_EQ(VQZBank_Init(0, 0, 1, mFolder.file("cache").c_str()), VQZBANK_RESULT_OK);
    const char* path = source.c_str();
    VQZBANK_SUBSOUND_DESC desc;
    memset(&desc, 0, sizeof(desc));
    desc.sourcePaths = &path;
    desc.sourceCount = 1;
    const std::string bank = mFolder.file("bank.vqz");
    ASSERT_EQ(VQZBank_Build(&desc, 1, c.format, 0, 50, nullptr, bank.c_str()), VQZBANK_RESULT_OK);

    const int updates = 8;
    const std::vector<float> sample = render(mFolder, bank, ZEVO_CREATESAMPLE, loop, updates, "sample.wav");
    const std::vector<float> compressed
        = render(mFolder, bank, ZEVO_CREATECOMPRESSEDSAMPLE, loop, updates, "compressed.wav");
    // Eight updates of 1024 frames in stereo come to 16384 values; the bound of 8192 asks for half
    // of that.
    ASSERT_GE(sample.size(), (size_t)4096 * 2) << "a few thousand frames mixed";
    ASSERT_EQ(compressed.size(), sample.size());
    // Guards against two silent mixes passing as equal. The source peaks near 15000 of 32768,
    // about 0.46, so 0.1 leaves ample room.
    float loudest = 0;
    for (size_t i = 0; i < sample.size(); i++) {
        loudest = std::max(loudest, std::fabs(sample[i]));
        ASSERT_NEAR(compressed[i], sample[i], 1e-6f) << "compressed, sample " << i;
    }
    EXPECT_GT(loudest, 0.1f) << "the mixes hold the sound";
    // With 8192 frames mixed, the looping cases cross their seam several times: the loop over 700
    // frames wraps 11 times. A gap or a repeated frame at the seam would shift all that follows
    // and break the comparison.
    const std::vector<float> stream = render(mFolder, bank, ZEVO_CREATESTREAM, loop, updates, "stream.wav");
    ASSERT_EQ(stream.size(), sample.size());
    for (size_t i = 0; i < sample.size(); i++)
        ASSERT_NEAR(stream[i], sample[i], 1e-6f) << "stream, sample " << i;
}

// The sounds played once have 6000 frames, fewer than the 8192 mixed, so their end and the silence
// after it are compared as well. The loops cover both a part inside the sound and the whole of it,
// for each format.
INSTANTIATE_TEST_SUITE_P(Sounds, BankPlayback,
                         ::testing::Values(PlayCase { "StereoOnce", 2, 6000, 0, 0 },
                                           PlayCase { "MonoLoopInsideBlocks", 1, 1000, 300, 899 },
                                           PlayCase { "SixChannelsLoopingWhole", 6, 700, 0, 699 },
                                           PlayCase { "VorbisStereoOnce", 2, 6000, 0, 0, VQZBANK_FORMAT_VORBIS },
                                           PlayCase { "VorbisMonoLoopInside", 1, 3000, 777, 2222,
                                                      VQZBANK_FORMAT_VORBIS },
                                           PlayCase { "VorbisSixChannelsLoopingWhole", 6, 2500, 0, 2499,
                                                      VQZBANK_FORMAT_VORBIS }),
                         [](const ::testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

} // namespace
