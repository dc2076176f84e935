// The nine built-in outputs in their fixed order, and the platform outputs' fallback to the no-sound output on a
// machine with no device of theirs.
#include "zevo_os_asio.h"
#include "zevo_os_audio_endpoint.h"
#include "zevo_output.h"
#include "zevo_systemi.h"

#include "zevo_output_test_support.h"
#include "zevo_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Zevo;
using namespace ZevoOutputTest;

TEST(OutputPlatform, TheNineOutputsTakeHandlesOneToNineInTheirFixedOrder)
{
    // The rows stand in registration order, because the loop uses one index for the plugin list
    // and for this table. Row 0 belongs to handle 1 and row 8 to handle 9.
    const struct
    {
        const char* name;
        int type;
    } expected[] = {{"Zevo DirectSound Output", ZEVO_OUTPUTTYPE_DSOUND},
                    {"Zevo WinMM Output", ZEVO_OUTPUTTYPE_WINMM},
                    {"Zevo WASAPI Output", ZEVO_OUTPUTTYPE_WASAPI},
                    {"Zevo ASIO Output", ZEVO_OUTPUTTYPE_ASIO},
                    {"Zevo Atmos Output", ZEVO_OUTPUTTYPE_ATMOS},
                    {"Zevo WavWriter Output", ZEVO_OUTPUTTYPE_WAVWRITER},
                    {"Zevo WavWriter Output - Non real-time", ZEVO_OUTPUTTYPE_WAVWRITER_NRT},
                    {"Zevo NoSound Output", ZEVO_OUTPUTTYPE_NOSOUND},
                    {"Zevo NoSound Output - Non real-time", ZEVO_OUTPUTTYPE_NOSOUND_NRT}};
    Instance s;
    ASSERT_EQ(s->initPlugins(), ZEVO_OK);
    int count = 0;
    ASSERT_EQ(s.system->getNumPlugins(ZEVO_PLUGINTYPE_OUTPUT, &count), ZEVO_OK);
    // A different count ends the test here, which keeps the loop's fixed bound of 9 right for both
    // the table and the plugin list.
    ASSERT_EQ(count, 9);
    for (int i = 0; i < 9; i++) {
        unsigned int handle = 0;
        ASSERT_EQ(s.system->getPluginHandle(ZEVO_PLUGINTYPE_OUTPUT, i, &handle), ZEVO_OK);
        EXPECT_EQ(handle, (unsigned int)i + 1);
        char name[128];
        int kind = -1;
        unsigned int version = 0;
        ASSERT_EQ(s.system->getPluginInfo(handle, &kind, name, sizeof(name), &version), ZEVO_OK);
        EXPECT_STREQ(name, expected[i].name);
        // The same system, not yet initialised, is switched through all nine outputs in turn. Each
        // selection must replace the previous one and show at once in mOutputType.
        ASSERT_EQ(s.system->setOutputByPlugin(handle), ZEVO_OK);
        EXPECT_EQ(s->mOutputType, (unsigned int)expected[i].type) << expected[i].name;
    }
}

TEST(OutputPlatform, WithoutTheirDevicesThePlatformOutputsFallBackToNoSound)
{
    TempDir dir;
    ZEVO_OS_Registry_Clear();
    const int types[] = {ZEVO_OUTPUTTYPE_DSOUND, ZEVO_OUTPUTTYPE_WINMM, ZEVO_OUTPUTTYPE_WASAPI, ZEVO_OUTPUTTYPE_ASIO,
                         ZEVO_OUTPUTTYPE_ATMOS};
    {
        // This empty configuration lives only in the inner block, so it is gone before the one
        // with a device is set up below.
        AlsaConfig none(dir, "");
        for (int type : types) {
            // Each type gets a fresh engine, since a successful init replaces the chosen output
            // with the no-sound one.
            Instance s;
            ASSERT_EQ(s.system->setOutput(type), ZEVO_OK);
            // Starting at -1 separates a count of 0 that the call really wrote from a variable it
            // never touched.
            int drivers = -1;
            ASSERT_EQ(s.system->getNumDrivers(&drivers), ZEVO_OK);
            EXPECT_EQ(drivers, 0) << type;
            // Init has to succeed even though the chosen output lists no driver. The fallback
            // shows only in mOutputType, not in the result code.
            ASSERT_EQ(s.system->init(4, 0, nullptr), ZEVO_OK) << type;
            EXPECT_EQ(s->mOutputType, (unsigned int)ZEVO_OUTPUTTYPE_NOSOUND) << type;
        }
    }
    // A device that plays PCM only: still no DirectSound, ASIO or Atmos driver, while WinMM and WASAPI play on it.
    AlsaConfig one(dir, fileDevice("zevotest", dir.file("a.raw"), "Zevo test device") + defaultDevice("zevotest"));
    for (int type : types) {
        Instance s;
        ASSERT_EQ(s.system->setOutput(type), ZEVO_OK);
        int drivers = -1;
        ASSERT_EQ(s.system->getNumDrivers(&drivers), ZEVO_OK);
        // For the two outputs that find the device only the driver count is checked. They are not
        // initialised here, so the test says nothing about their playback.
        const bool plays = type == ZEVO_OUTPUTTYPE_WINMM || type == ZEVO_OUTPUTTYPE_WASAPI;
        EXPECT_EQ(drivers > 0, plays) << type;
        if (!plays) {
            ASSERT_EQ(s.system->init(4, 0, nullptr), ZEVO_OK) << type;
            EXPECT_EQ(s->mOutputType, (unsigned int)ZEVO_OUTPUTTYPE_NOSOUND) << type;
        }
    }
}

/// Devices that take the Atmos bitstream (8 channels at 192 kHz of the MAT sub-format) and nothing else.
struct BitstreamReceivers : AudioEndpointBitstreamDevices
{
    // The object registers itself for as long as it lives and its destructor sets the pointer back
    // to null. It must therefore outlive the engines that ask it, which is why the test creates
    // its Instance in an inner block after it.
    BitstreamReceivers() { ZEVO_OS_AudioEndpoint_SetBitstreamDevices(this); }
    ~BitstreamReceivers() override { ZEVO_OS_AudioEndpoint_SetBitstreamDevices(nullptr); }
    ZEVO_ENDPOINT_STATUS isSupported(const char*, const AudioEndpointBitstreamFormat* format) override
    {
        // All three conditions must hold. A format with 8 channels at 48000 Hz, for example, is
        // refused because of its rate.
        return format->channels == 8 && format->rate == 192000 && format->subFormat.Data1 == 0x0000000C
                   ? ZEVO_ENDPOINT_OK
                   : ZEVO_ENDPOINT_E_UNSUPPORTED_FORMAT;
    }
    // Support is reported above, yet opening fails each time and the stream pointer is left
    // unwritten. That produces an endpoint that is listed but cannot be started.
    ZEVO_ENDPOINT_STATUS open(const char*, const AudioEndpointBitstreamFormat*, AudioEndpointBitstreamStream**) override
    {
        return ZEVO_ENDPOINT_E_DEVICE_IN_USE;
    }
};

TEST(OutputPlatform, TheAtmosOutputListsOnlyEndpointsThatTakeItsBitstream)
{
    TempDir dir;
    AlsaConfig one(dir, fileDevice("zevotest", dir.file("a.raw"), "Zevo receiver") + defaultDevice("zevotest"));
    BitstreamReceivers receivers;
    {
        Instance s;
        ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_ATMOS), ZEVO_OK);
        int drivers = 0;
        ASSERT_EQ(s.system->getNumDrivers(&drivers), ZEVO_OK);
        EXPECT_EQ(drivers, 2) << "the device and the default over it";
        char name[128] = "";
        int rate = 0, channels = 0;
        ZEVO_OUTPUT_DESCRIPTION* d = &s->mOutput->mDescription;
        // The callback is asked directly for driver 0. It must report 48000 Hz with 8 channels,
        // although the bitstream format these devices accept runs at 192000 Hz.
        ASSERT_EQ(d->getdriverinfo(&s->mOutput->mState, 0, name, sizeof(name), nullptr, &rate, nullptr, &channels),
                  ZEVO_OK);
        EXPECT_NE(std::string(name).find("Zevo receiver"), std::string::npos) << name;
        EXPECT_EQ(rate, 48000);
        EXPECT_EQ(channels, 8);
        // Held by another exclusive client.
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        // With drivers in the list there is no fallback to the no-sound output: the failed open
        // must come out of init as an error. The log capture is created first so that it catches
        // the message written during this call.
        EXPECT_EQ(s.system->init(4, 0, nullptr), ZEVO_ERR_OUTPUT_IN_USE);
        EXPECT_TRUE(log.contains("IAudioClient::Initialize returned AUDCLNT_E_DEVICE_IN_USE."));
    }
}

} // namespace
