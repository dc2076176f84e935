// The audio-endpoint output and the default-output choice, on ALSA devices that a test configuration defines:
// a file-backed device over the discarding "null" device, so the render loop runs without sound hardware.
#include "zevo_os_audio_endpoint.h"
#include "zevo_output.h"
#include "zevo_systemi.h"

#include "zevo_output_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace ZevoOutputTest;

// With an empty configuration the endpoint output is still chosen. The choice rests on whether the
// device list can be read, not on how many devices it holds.
TEST(OutputDefault, TheEndpointOutputIsTheAutomaticChoice)
{
    EXPECT_EQ(ZEVO_OS_Output_GetDefault(nullptr), ZEVO_ERR_INVALID_PARAM);
    TempDir dir;
    AlsaConfig config(dir, "");
    // Starts at -1 so that the check below can pass only if the call wrote the type.
    int type = -1;
    ASSERT_EQ(ZEVO_OS_Output_GetDefault(&type), ZEVO_OK);
    EXPECT_EQ(type, ZEVO_OUTPUTTYPE_WASAPI) << "the device list can be read even when it is empty";
}

TEST(OutputDefault, WithoutADeviceTheEngineRunsOnTheNoSoundOutput)
{
    TempDir dir;
    AlsaConfig config(dir, "");
    Instance s;
    // Counting from before the mixer thread starts: the callbacks are not changed while it reads them.
    MixCounter counter(s.get());
    ZevoTest::LogCapture capture(ZEVO_DEBUG_WARNING);
    ASSERT_EQ(s.system->init(0, 0, nullptr), ZEVO_OK);
    EXPECT_TRUE(capture.contains("No output sound devices found - switching output mode to ZEVO_OUTPUTTYPE_NOSOUND"));
    int type = 0;
    ASSERT_EQ(s.system->getOutput(&type), ZEVO_OK);
    EXPECT_EQ(type, ZEVO_OUTPUTTYPE_NOSOUND);
    EXPECT_TRUE(counter.waitForPostMix(2, std::chrono::seconds(10))) << "the no-sound output mixes";
    // The engine is released before the counter is detached, so the mixer is no longer calling
    // into the counter when its callbacks are removed.
    EXPECT_EQ(s.system->release(), ZEVO_OK);
    s.system = nullptr;
    counter.detach();
}

// The callback is called directly through the description, so its own error is visible instead of
// the engine's fallback to the no-sound output. Close has to succeed after that failed init, and
// again when there is nothing left to close.
TEST(OutputEndpoint, InitWithoutDevicesReportsNoDrivers)
{
    TempDir dir;
    AlsaConfig config(dir, "");
    Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_WASAPI), ZEVO_OK);
    int count = -1;
    ASSERT_EQ(s.system->getNumDrivers(&count), ZEVO_OK);
    EXPECT_EQ(count, 0) << "the discarding null device is no driver";
    ZEVO_OUTPUT_STATE* state = &s->mOutput->mState;
    int rate = 48000;
    ZEVO_SPEAKERMODE mode = ZEVO_SPEAKERMODE_STEREO;
    int channels = 2;
    ZEVO_SOUND_FORMAT format = ZEVO_SOUND_FORMAT_PCM16;
    EXPECT_EQ(s->mOutput->mDescription.init(state, 0, 0, &rate, &mode, &channels, &format, 1024, 4, nullptr),
              ZEVO_ERR_OUTPUT_NO_DRIVERS);
    EXPECT_EQ(s->mOutput->mDescription.close(state), ZEVO_OK);
    EXPECT_EQ(s->mOutput->mDescription.close(state), ZEVO_OK);
}

// The default device gets an entry of its own next to the device it points to, so two defined
// devices give three drivers.
TEST(OutputEndpoint, TheDefaultDeviceIsDriverZeroAndListedOnce)
{
    TempDir dir;
    AlsaConfig config(dir, fileDevice("zevotest", dir.file("a.raw"), "Zevo test device")
                               + fileDevice("zevoother", dir.file("b.raw"), "Other device")
                               + defaultDevice("zevotest"));
    Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_WASAPI), ZEVO_OK);
    int count = 0;
    ASSERT_EQ(s.system->getNumDrivers(&count), ZEVO_OK);
    ASSERT_EQ(count, 3);
    std::vector<std::string> names;
    std::vector<ZEVO_GUID> guids;
    for (int i = 0; i < count; i++) {
        char name[64];
        ZEVO_GUID guid;
        int rate = 0, channels = 0;
        ZEVO_SPEAKERMODE mode = ZEVO_SPEAKERMODE_DEFAULT;
        ASSERT_EQ(s.system->getDriverInfo(i, name, sizeof(name), &guid, &rate, &mode, &channels), ZEVO_OK);
        names.push_back(name);
        guids.push_back(guid);
        EXPECT_EQ(rate, 48000);
        EXPECT_EQ(channels, 2);
        EXPECT_EQ(mode, ZEVO_SPEAKERMODE_STEREO);
    }
    EXPECT_EQ(names[0], "Default device");
    EXPECT_EQ(names[1], "Zevo test device");
    EXPECT_EQ(names[2], "Other device");
    // Compares each pair once. Drivers 0 and 1 lead to the same device and must still have
    // different ids.
    for (int i = 0; i < count; i++)
        for (int j = i + 1; j < count; j++)
            EXPECT_NE(memcmp(&guids[i], &guids[j], sizeof(ZEVO_GUID)), 0) << i << " and " << j;

    // Ids are built from the device names: a new listing gives the same GUIDs.
    Instance again;
    ASSERT_EQ(again.system->setOutput(ZEVO_OUTPUTTYPE_WASAPI), ZEVO_OK);
    ZEVO_GUID guid;
    // Every output except the GUID is passed as null, so callers may ask for just the values they
    // need.
    ASSERT_EQ(again.system->getDriverInfo(2, nullptr, 0, &guid, nullptr, nullptr, nullptr), ZEVO_OK);
    EXPECT_EQ(memcmp(&guid, &guids[2], sizeof(guid)), 0);
    // Index 3 is one past the last of the three drivers.
    EXPECT_EQ(again.system->getDriverInfo(3, nullptr, 0, &guid, nullptr, nullptr, nullptr), ZEVO_ERR_INVALID_PARAM);
}

TEST(OutputEndpoint, TheDeviceCountFollowsTheDeviceList)
{
    TempDir dir;
    {
        // Limited to its own scope so that the empty configuration is gone before the next one is
        // set up.
        AlsaConfig config(dir, "");
        EXPECT_EQ(Zevo::ZEVO_OS_AudioEndpoint_GetRenderDeviceCount(), 0);
    }
    AlsaConfig config(dir, fileDevice("zevotest", dir.file("a.raw"), "One") + fileDevice("zevoother", dir.file("b.raw"), "Two"));
    // No default device is defined here, so the count is just the two devices.
    EXPECT_EQ(Zevo::ZEVO_OS_AudioEndpoint_GetRenderDeviceCount(), 2);
}

// The entry for the default device appears only if the configuration defines one; the single
// device is then driver 0 and the count is 1.
TEST(OutputEndpoint, WithoutADefaultDeviceTheOthersAreListed)
{
    TempDir dir;
    AlsaConfig config(dir, fileDevice("zevotest", dir.file("a.raw"), "Only device"));
    Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_WASAPI), ZEVO_OK);
    int count = 0;
    ASSERT_EQ(s.system->getNumDrivers(&count), ZEVO_OK);
    EXPECT_EQ(count, 1);
}

// The file behind the device records everything written to it, so its size shows whether a mixed
// block was lost or written twice.
TEST(OutputEndpoint, TheRenderLoopWritesEveryMixedBlockToTheDevice)
{
    TempDir dir;
    const std::string raw = dir.file("render.raw");
    AlsaConfig config(dir, fileDevice("zevotest", raw, "Zevo test device") + defaultDevice("zevotest"));
    int blocks = 0;
    {
        Instance s;
        ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_WASAPI), ZEVO_OK);
        // Attached before init starts the mixer thread, so the count includes the very first
        // block, which the size calculation below needs.
        MixCounter counter(s.get());
        // The test device takes data as fast as it comes: hold each block back once enough were seen.
        counter.throttleAfter(8);
        ZevoTest::LogCapture capture(ZEVO_DEBUG_LOG);
        ASSERT_EQ(s.system->init(0, 0, nullptr), ZEVO_OK);
        ASSERT_EQ(s->mOutputType, (unsigned int)ZEVO_OUTPUTTYPE_WASAPI);
        EXPECT_EQ(s->mOutput->mFormat, ZEVO_SOUND_FORMAT_PCMFLOAT);
        EXPECT_EQ(s->mOutput->mNumChannels, 2);
        EXPECT_EQ(s->mOutput->mRate, 48000);
        EXPECT_EQ(s->mOutput->mChannelMask, 0x3u);
        EXPECT_EQ(s->mOutput->mChannelOrder, 1);
        EXPECT_TRUE(s->mOutput->mMixerThread.isRunning());
        // At 48000 Hz, 4096 samples last 85.33 ms and one 1024-sample block lasts 21.33 ms.
        EXPECT_TRUE(capture.contains("Output buffer size: 4096 samples, latency: 85.33ms, period: 21.33ms, DSP buffer: 1024 * 4"));
        EXPECT_TRUE(counter.waitForPostMix(8, std::chrono::seconds(10)));
        // Released before the count is read and the file is opened: by then no further block can
        // be mixed, so the two numbers belong together.
        EXPECT_EQ(s.system->release(), ZEVO_OK);
        s.system = nullptr;
        counter.detach();
        blocks = counter.postMix();
    }
    // The buffer is primed with silence, then every mixed block follows: 2 float channels per frame.
    const size_t expected = (4096u + (size_t)blocks * 1024u) * 2u * sizeof(float);
    // With 8 blocks this is (4096 + 8192) * 8 = 98304 bytes.
    EXPECT_EQ(readFile(raw).size(), expected);
}

// Two steps are needed for a switch: getNumDrivers reads the changed device list, and the next
// update acts on it. With the watch thread off, the test decides when both happen.
TEST(OutputEndpoint, TheEngineFollowsTheDeviceListToTheNoSoundOutputAndBack)
{
    TempDir dir;
    // No watch thread: the environment changes below while the engine runs.
    WatchInterval noWatchThread(0);
    const std::string devices = fileDevice("zevotest", dir.file("a.raw"), "Zevo test device") + defaultDevice("zevotest");
    AlsaConfig config(dir, devices);
    Instance s;
    ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_WASAPI), ZEVO_OK);
    MixCounter counter(s.get());
    counter.throttleAfter(2);
    ASSERT_EQ(s.system->init(0, 0, nullptr), ZEVO_OK);
    ASSERT_EQ(s->mOutputType, (unsigned int)ZEVO_OUTPUTTYPE_WASAPI);
    int count = 0;
    ASSERT_EQ(s.system->getNumDrivers(&count), ZEVO_OK);
    // The device itself and the default entry that points to it.
    EXPECT_EQ(count, 2);
    {
        // Every device goes: the driver list is read again and the next update moves to the no-sound output.
        AlsaConfig none(dir, "");
        ASSERT_EQ(s.system->getNumDrivers(&count), ZEVO_OK);
        EXPECT_EQ(count, 0);
        ASSERT_EQ(s.system->update(), ZEVO_OK);
        EXPECT_EQ(s->mOutputType, (unsigned int)ZEVO_OUTPUTTYPE_NOSOUND);
        // Counted after the switch, so the two further blocks can come only from the no-sound
        // output.
        const int before = counter.postMix();
        EXPECT_TRUE(counter.waitForPostMix(before + 2, std::chrono::seconds(10))) << "the no-sound output mixes";
    }
    // The devices are back: the update returns to the output first asked for.
    AlsaConfig back(dir, devices);
    ASSERT_EQ(s.system->getNumDrivers(&count), ZEVO_OK);
    ASSERT_EQ(s.system->update(), ZEVO_OK);
    // The fallback did not replace the requested type: the engine goes back to the endpoint output
    // without another setOutput call.
    EXPECT_EQ(s->mOutputType, (unsigned int)ZEVO_OUTPUTTYPE_WASAPI);
    ASSERT_EQ(s.system->getNumDrivers(&count), ZEVO_OK);
    EXPECT_EQ(count, 2);
    // Released while the last configuration and the counter still exist, since both are in use
    // until the mixer stops.
    EXPECT_EQ(s.system->release(), ZEVO_OK);
    s.system = nullptr;
    counter.detach();
}

} // namespace
