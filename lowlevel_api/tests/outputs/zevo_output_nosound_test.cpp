// The no-sound outputs (real time and per update) and the driver lists of the engine's own outputs.
#include "zevo_output.h"
#include "zevo_systemi.h"

#include "zevo_output_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace ZevoOutputTest;

// This output mixes inside update itself, so the counts can be compared for equality straight
// after each call, with no waiting: after the third update both the pre-mix and the post-mix count
// must read 3.
TEST(OutputNoSoundNRT, MixesExactlyOneBlockPerUpdate)
{
    Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(s.system->init(0, 0, nullptr), ZEVO_OK);
    EXPECT_FALSE(s->mOutput->mMixerThread.isRunning()) << "no thread mixes between updates";
    // The counter is made only after init, because its count has to stand at zero when the first
    // update runs. A block counted earlier would put each comparison in the loop off by one.
    MixCounter counter(s.get());
    for (int i = 1; i <= 5; i++) {
        ASSERT_EQ(s.system->update(), ZEVO_OK);
        EXPECT_EQ(counter.preMix(), i);
        EXPECT_EQ(counter.postMix(), i);
    }
}

TEST(OutputNoSound, MixesInRealTimeWithoutUpdates)
{
    Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    // Here the counter is made before init, because init starts the mixer thread and blocks can
    // come from that moment on.
    MixCounter counter(s.get());
    ASSERT_EQ(s.system->init(0, 0, nullptr), ZEVO_OK);
    EXPECT_TRUE(s->mOutput->mMixerThread.isRunning());
    EXPECT_STREQ(s->mOutput->mMixerThread.getName(), "Zevo mixer thread");
    // The play cursor follows the clock: blocks keep coming with nobody calling update.
    EXPECT_TRUE(counter.waitForPostMix(4, std::chrono::seconds(10)));
    // The system is released by hand while the counter still exists. The order matters: release,
    // clear the pointer so that nothing later reaches the released system through it, then detach
    // the counter before its destructor runs at the end of the scope.
    EXPECT_EQ(s.system->release(), ZEVO_OK);
    s.system = nullptr;
    counter.detach();
}

// The output's own lock callback is called directly, with offsets and lengths in bytes. The test
// covers a range inside the ring, one across its end and one that starts beyond it.
TEST(OutputNoSound, BufferIsARingOfTheDeviceBlocks)
{
    Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND), ZEVO_OK);
    ASSERT_EQ(s.system->init(0, ZEVO_INIT_MIX_FROM_UPDATE, nullptr), ZEVO_OK);
    ZEVO_OUTPUT_STATE* state = &s->mOutput->mState;
    // The product is 16384 bytes, so one block of 1024 frames takes 4096 bytes.
    const unsigned int size = 1024 * 4 * 2 * 2; // 4 blocks of 16-bit stereo
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned int l1 = 0, l2 = 0;
    // Bytes 4096 to 8191 are the second block and lie wholly inside the ring, so the lock needs
    // one part and the second pointer must come back null.
    ASSERT_EQ(s->mOutput->mDescription.lock(state, 4096, 4096, &p1, &p2, &l1, &l2), ZEVO_OK);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(l1, 4096u);
    EXPECT_EQ(l2, 0u);
    // This is the address of byte 4096, not of the ring's first byte, which is why the check
    // further down subtracts 4096 to get the start of the ring.
    void* start = p1;
    // The range starts at byte 16284, where 100 bytes are left before the end. The other 200 of
    // the 300 bytes have to come from the start of the ring.
    ASSERT_EQ(s->mOutput->mDescription.lock(state, size - 100, 300, &p1, &p2, &l1, &l2), ZEVO_OK);
    EXPECT_EQ(l1, 100u);
    EXPECT_EQ(l2, 200u);
    EXPECT_EQ((char*)p2, (char*)start - 4096) << "the second part starts at the ring's start";
    // Offset 20480 is past the end, and 20480 modulo 16384 is 4096, so the address must equal that
    // of the first lock.
    ASSERT_EQ(s->mOutput->mDescription.lock(state, size + 4096, 16, &p1, &p2, &l1, &l2), ZEVO_OK);
    EXPECT_EQ(p1, start) << "offsets wrap at the ring size";
}

// One row gives an output type, the speaker mode proposed to its init callback, and the mode and
// channel count that must stand in the same variables afterwards.
struct SpeakerCase
{
    int type;
    int mode;
    int expectedMode;
    int expectedChannels;
};

class OutputSpeakerDefault : public ::testing::TestWithParam<SpeakerCase>
{
};

// The init callback is called directly rather than through the system's init, so the test sees
// what the output itself writes back through the rate, mode and channel pointers.
TEST_P(OutputSpeakerDefault, DefaultBecomesStereoOtherModesStay)
{
    const SpeakerCase& c = GetParam();
    Instance s;
    ASSERT_EQ(s.system->setOutput(c.type), ZEVO_OK);
    ZEVO_OUTPUT_STATE* state = &s->mOutput->mState;
    int rate = 44100;
    ZEVO_SPEAKERMODE mode = (ZEVO_SPEAKERMODE)c.mode;
    // The default mode is proposed with 0 channels, so the 2 expected in those rows can only have
    // been filled in by the callback. For 5.1 the count goes in as 6 and must come out unchanged.
    int channels = c.mode == ZEVO_SPEAKERMODE_5POINT1 ? 6 : 0;
    ZEVO_SOUND_FORMAT format = ZEVO_SOUND_FORMAT_PCM16;
    TempDir dir;
    // The path is passed as the last argument of init for each row, including the no-sound rows,
    // so one test body serves all the output types.
    std::string name = dir.file("speakers.wav");
    ASSERT_EQ(s->mOutput->mDescription.init(state, 0, 0, &rate, &mode, &channels, &format, 256, 4,
                                            (void*)name.c_str()),
              ZEVO_OK);
    EXPECT_EQ(mode, c.expectedMode);
    EXPECT_EQ(channels, c.expectedChannels);
    EXPECT_EQ(rate, 44100) << "the rate stays as proposed";
    EXPECT_EQ(s->mOutput->mDescription.close(state), ZEVO_OK);
    EXPECT_EQ(s->mOutput->mDescription.close(state), ZEVO_OK) << "a second close finds nothing to free";
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputSpeakerDefault,
    ::testing::Values(SpeakerCase{ ZEVO_OUTPUTTYPE_NOSOUND, ZEVO_SPEAKERMODE_DEFAULT, ZEVO_SPEAKERMODE_STEREO, 2 },
                      SpeakerCase{ ZEVO_OUTPUTTYPE_NOSOUND, ZEVO_SPEAKERMODE_5POINT1, ZEVO_SPEAKERMODE_5POINT1, 6 },
                      SpeakerCase{ ZEVO_OUTPUTTYPE_NOSOUND_NRT, ZEVO_SPEAKERMODE_DEFAULT, ZEVO_SPEAKERMODE_STEREO, 2 },
                      SpeakerCase{ ZEVO_OUTPUTTYPE_NOSOUND_NRT, ZEVO_SPEAKERMODE_5POINT1, ZEVO_SPEAKERMODE_5POINT1,
                                   6 },
                      SpeakerCase{ ZEVO_OUTPUTTYPE_WAVWRITER, ZEVO_SPEAKERMODE_DEFAULT, ZEVO_SPEAKERMODE_STEREO, 2 },
                      SpeakerCase{ ZEVO_OUTPUTTYPE_WAVWRITER_NRT, ZEVO_SPEAKERMODE_5POINT1,
                                   ZEVO_SPEAKERMODE_5POINT1, 6 }),
    [](const ::testing::TestParamInfo<SpeakerCase>& info) {
        // GoogleTest wants unique test names made of letters, digits and underscores. No two rows
        // share both type and mode, so the two numbers are enough to tell them apart.
        return "Output" + std::to_string(info.param.type) + "Mode" + std::to_string(info.param.mode);
    });

// One row names an output, the number of drivers it must list, and one driver of that list with
// its expected name and the first word of its GUID.
struct DriverCase
{
    int type;
    int count;
    int id;
    const char* name;
    unsigned int guidWord;
};

class OutputDriverList : public ::testing::TestWithParam<DriverCase>
{
};

TEST_P(OutputDriverList, NamesAndGuids)
{
    const DriverCase& c = GetParam();
    Instance s;
    ASSERT_EQ(s.system->setOutput(c.type), ZEVO_OK);
    int count = 0;
    ASSERT_EQ(s.system->getNumDrivers(&count), ZEVO_OK);
    EXPECT_EQ(count, c.count);
    char name[256];
    ZEVO_GUID guid;
    // The GUID is filled with a non-zero pattern first, so a byte that reads zero later was
    // written by the call and not merely left alone.
    memset(&guid, 0xAB, sizeof(guid));
    int rate = 0, channels = 0;
    ZEVO_SPEAKERMODE mode = ZEVO_SPEAKERMODE_DEFAULT;
    ASSERT_EQ(s.system->getDriverInfo(c.id, name, sizeof(name), &guid, &rate, &mode, &channels), ZEVO_OK);
    EXPECT_STREQ(name, c.name);
    unsigned int word = 0;
    memcpy(&word, &guid, sizeof(word));
    EXPECT_EQ(word, c.guidWord);
    // The loop starts after the word just compared and requires the rest of the GUID to be zero,
    // so the first word is the only part that can tell drivers apart.
    for (size_t i = sizeof(word); i < sizeof(guid); i++)
        EXPECT_EQ(((unsigned char*)&guid)[i], 0) << "byte " << i;
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(mode, ZEVO_SPEAKERMODE_STEREO);
    EXPECT_EQ(channels, 2);

    // A short buffer gets a cut, terminated name.
    char shortName[8];
    // The buffer holds 8 bytes, 7 characters and the terminator, so "NoSound Driver" must come
    // back as "NoSound". The same call shows that the GUID, rate, mode and channel pointers may be
    // null.
    ASSERT_EQ(s.system->getDriverInfo(c.id, shortName, sizeof(shortName), nullptr, nullptr, nullptr, nullptr),
              ZEVO_OK);
    EXPECT_EQ(std::string(shortName), std::string(c.name).substr(0, 7));
}

// The GUID word follows the driver id for the real-time WavWriter rows (0, 1 and 4), while the
// non-real-time rows expect 0 for ids 2 and 3 as well.
INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputDriverList,
    ::testing::Values(
        DriverCase{ ZEVO_OUTPUTTYPE_NOSOUND, 1, 0, "NoSound Driver", 0 },
        DriverCase{ ZEVO_OUTPUTTYPE_NOSOUND_NRT, 1, 0, "NoSound Driver", 0 },
        DriverCase{ ZEVO_OUTPUTTYPE_WAVWRITER, 5, 0,
                    "16 bit Integer PCM wave writer (default filename = zevooutput.wav)", 0 },
        DriverCase{ ZEVO_OUTPUTTYPE_WAVWRITER, 5, 1,
                    "8  bit Integer PCM wave writer (default filename = zevooutput.wav)", 1 },
        DriverCase{ ZEVO_OUTPUTTYPE_WAVWRITER, 5, 4,
                    "32 bit float   PCM wave writer (default filename = zevooutput.wav)", 4 },
        DriverCase{ ZEVO_OUTPUTTYPE_WAVWRITER_NRT, 5, 2,
                    "24 bit Integer PCM wave writer (default filename = zevooutput.wav)", 0 },
        DriverCase{ ZEVO_OUTPUTTYPE_WAVWRITER_NRT, 5, 3,
                    "32 bit Integer PCM wave writer (default filename = zevooutput.wav)", 0 }),
    [](const ::testing::TestParamInfo<DriverCase>& info) {
        // Several rows share an output type, so the driver id has to be part of the name to keep
        // it unique.
        return "Output" + std::to_string(info.param.type) + "Driver" + std::to_string(info.param.id);
    });

TEST(OutputRegistration, BuiltInOutputsInTheirFixedOrder)
{
    Instance s;
    // The system is never initialised in this test, so the plugins are registered by this direct
    // call before they are counted.
    ASSERT_EQ(s->initPlugins(), ZEVO_OK);
    int count = 0;
    ASSERT_EQ(s.system->getNumPlugins(ZEVO_PLUGINTYPE_OUTPUT, &count), ZEVO_OK);
    std::vector<std::string> names;
    for (int i = 0; i < count; i++) {
        unsigned int handle = 0;
        ASSERT_EQ(s.system->getPluginHandle(ZEVO_PLUGINTYPE_OUTPUT, i, &handle), ZEVO_OK);
        char name[256];
        int type = 0;
        unsigned int version = 0;
        ASSERT_EQ(s.system->getPluginInfo(handle, &type, name, sizeof(name), &version), ZEVO_OK);
        names.push_back(name);
    }
    // Only the last four names and the very first one are compared, so outputs registered between
    // them do not affect this test.
    const std::vector<std::string> tail = { "Zevo WavWriter Output", "Zevo WavWriter Output - Non real-time",
                                            "Zevo NoSound Output", "Zevo NoSound Output - Non real-time" };
    // This has to stop the test when there are fewer than four names, because end() - 4 below
    // would then point before the start of the vector.
    ASSERT_GE(names.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()), tail);
    EXPECT_EQ(names.front(), "Zevo DirectSound Output") << "the platform outputs come first";
}

} // namespace
