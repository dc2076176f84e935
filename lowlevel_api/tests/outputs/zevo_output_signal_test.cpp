// A known signal from a unit on the master channel group reaches the WAV writer's file sample for sample.
#include "zevo.h"
#include "zevo_dsp.h"
#include "zevo_dsp_description.h"
#include "zevo_output.h"
#include "zevo_systemi.h"

#include "zevo_output_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace ZevoOutputTest;

// Frames produced so far by the test generator; each frame is (n / 8192, -n / 8192) wrapped below 1.
unsigned int gProduced = 0;

// Counts up in steps of 1/8192, which a float holds exactly, and starts again after 4096 frames:
// frame 4095 gives about 0.4999 and frame 4096 gives 0. One step is almost four 16-bit steps, so a
// shift by a single frame is larger than the tolerance used below.
float rampAt(unsigned int frame)
{
    return (float)(frame % 4096u) / 8192.0f;
}

ZEVO_RESULT rampProcess(ZEVO_DSP_STATE*, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY*,
                        ZEVO_DSP_BUFFER_ARRAY* out, int, ZEVO_DSP_PROCESS_OPERATION op)
{
    // The query only states the output layout and may come without a buffer array. Any other
    // operation writes audio and needs out to be set.
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        if (out) {
            out->buffernumchannels[0] = 2;
            out->bufferchannelmask[0] = 0;
            out->speakermode = ZEVO_SPEAKERMODE_STEREO;
        }
        return ZEVO_OK;
    }
    float* samples = out->buffers[0];
    // gProduced is not reset between blocks, so the ramp continues from one call to the next.
    for (unsigned int k = 0; k < length; k++, gProduced++) {
        samples[k * 2] = rampAt(gProduced);
        samples[k * 2 + 1] = -rampAt(gProduced);
    }
    return ZEVO_OK;
}

// Zeroing the description leaves every callback not set here null. With no input buffer the unit
// is a pure generator. The eight-channel case reuses this and replaces the name and the process
// callback.
ZEVO_DSP_DESCRIPTION rampDescription()
{
    ZEVO_DSP_DESCRIPTION d;
    memset(&d, 0, sizeof(d));
    d.sdkversion = ZEVO_PLUGIN_SDK_VERSION;
    strcpy(d.name, "Test Ramp");
    d.numinputbuffers = 0;
    d.numoutputbuffers = 1;
    d.process = rampProcess;
    return d;
}

struct SignalCase
{
    const char* name;
    // Selects the writer's sample format: the cases below pair 4 with 32-bit float and 0 with
    // 16-bit samples.
    int driver;
    int bytesPerSample;
};

class OutputSignal : public ::testing::TestWithParam<SignalCase>
{
};

TEST_P(OutputSignal, TheNonRealTimeWriterHoldsTheUnitsSignal)
{
    const SignalCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("signal.wav");
    int blocks = 0;
    int withUnit = 0;
    // The counter is global and the test runs once per format, so it must start from 0 each time.
    gProduced = 0;
    {
        Instance s;
        ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
        ASSERT_EQ(s.system->setDriver(c.driver), ZEVO_OK);
        // Attached before init, so that no block is missed; the file size is checked against its
        // count.
        MixCounter counter(s.get());
        ASSERT_EQ(s.system->init(0, 0, (void*)path.c_str()), ZEVO_OK);
        ZEVO_DSP_DESCRIPTION description = rampDescription();
        Zevo::DSP* ramp = nullptr;
        ASSERT_EQ(s.system->createDSP(&description, &ramp), ZEVO_OK);
        Zevo::ChannelGroup* master = nullptr;
        ASSERT_EQ(s.system->getMasterChannelGroup(&master), ZEVO_OK);
        ASSERT_EQ(master->addDSP(0, ramp), ZEVO_OK);
        ASSERT_EQ(ramp->setActive(true), ZEVO_OK);
        for (int i = 0; i < 4; i++)
            ASSERT_EQ(s.system->update(), ZEVO_OK);
        // Read while the unit is still in the group, so this many blocks end with the last one the
        // unit filled.
        withUnit = counter.postMix();
        // The unit is the caller's: it leaves the group and is released before the engine.
        EXPECT_EQ(master->removeDSP(ramp), ZEVO_OK);
        EXPECT_EQ(ramp->release(), ZEVO_OK);
        EXPECT_EQ(s.system->release(), ZEVO_OK);
        s.system = nullptr;
        counter.detach();
        // Taken after the release, so it includes any blocks mixed while the unit and the engine
        // were taken down.
        blocks = counter.postMix();
    }
    const std::vector<unsigned char> data = readFile(path);
    // A 68-byte header comes before the samples. Four float blocks would give 68 + 4 * 1024 * 2 *
    // 4 = 32836 bytes.
    ASSERT_EQ(data.size(), 68u + (size_t)blocks * 1024u * 2u * (size_t)c.bytesPerSample);
    ASSERT_GT(gProduced, 0u) << "the unit ran";
    // Every frame the unit produced is in the file, in order, after the frames mixed before it was added;
    // blocks mixed after it left the group are silent.
    const size_t frames = (data.size() - 68) / (2u * (size_t)c.bytesPerSample);
    const size_t framesWithUnit = (size_t)withUnit * 1024u;
    ASSERT_GE(framesWithUnit, (size_t)gProduced);
    // The unit's frames end where framesWithUnit ends, so counting back gives their start. With 4
    // blocks counted and 3072 frames produced, the first is at 4096 - 3072 = 1024.
    const size_t first = framesWithUnit - gProduced;
    for (size_t f = 0; f < frames; f++) {
        float left = 0.0f;
        float right = 0.0f;
        const unsigned char* p = data.data() + 68 + f * 2u * (size_t)c.bytesPerSample;
        if (c.bytesPerSample == 4) {
            memcpy(&left, p, 4);
            memcpy(&right, p + 4, 4);
        } else {
            // Puts together two little-endian bytes; the cast to int16_t restores the sign. Bytes
            // 0x00 0xC0 give -16384, or about -0.5.
            left = (float)(int16_t)(p[0] | (p[1] << 8)) / 32767.0f;
            right = (float)(int16_t)(p[2] | (p[3] << 8)) / 32767.0f;
        }
        const float expected = f < first || f >= framesWithUnit ? 0.0f : rampAt((unsigned int)(f - first));
        // One 16-bit step is allowed, so it does not matter whether the writer rounds or cuts off.
        const float tolerance = c.bytesPerSample == 4 ? 1e-6f : 1.0f / 32767.0f;
        ASSERT_NEAR(left, expected, tolerance) << "frame " << f;
        ASSERT_NEAR(right, -expected, tolerance) << "frame " << f;
    }
}

// The last argument builds the name suffix from the case's name, which must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Formats, OutputSignal,
                         ::testing::Values(SignalCase{ "Float", 4, 4 }, SignalCase{ "Pcm16", 0, 2 }),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// A unit that gives every channel its own constant: channel c carries (c + 1) / 10.
ZEVO_RESULT channelProcess(ZEVO_DSP_STATE*, unsigned int length, const ZEVO_DSP_BUFFER_ARRAY*,
                           ZEVO_DSP_BUFFER_ARRAY* out, int, ZEVO_DSP_PROCESS_OPERATION op)
{
    if (op == ZEVO_DSP_PROCESS_QUERY) {
        if (out) {
            out->buffernumchannels[0] = 8;
            out->bufferchannelmask[0] = 0;
            out->speakermode = ZEVO_SPEAKERMODE_7POINT1;
        }
        return ZEVO_OK;
    }
    // The values do not change over time, so any frame filled by the unit shows the channel order.
    for (unsigned int k = 0; k < length; k++)
        for (int c = 0; c < 8; c++)
            out->buffers[0][k * 8 + (unsigned int)c] = (float)(c + 1) / 10.0f;
    return ZEVO_OK;
}

TEST(OutputSignalOrder, EightChannelFramesAreWrittenInTheFileOrder)
{
    TempDir dir;
    const std::string path = dir.file("order.wav");
    {
        Instance s;
        ASSERT_EQ(s.system->setSoftwareFormat(48000, ZEVO_SPEAKERMODE_7POINT1, 0), ZEVO_OK);
        ASSERT_EQ(s.system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
        ASSERT_EQ(s.system->setDriver(4), ZEVO_OK);
        ASSERT_EQ(s.system->init(0, 0, (void*)path.c_str()), ZEVO_OK);
        // With fewer output channels the eight values would not reach the file one to one.
        ASSERT_EQ(s->mOutput->mNumChannels, 8);
        ZEVO_DSP_DESCRIPTION description = rampDescription();
        strcpy(description.name, "Test Channels");
        description.process = channelProcess;
        Zevo::DSP* unit = nullptr;
        ASSERT_EQ(s.system->createDSP(&description, &unit), ZEVO_OK);
        Zevo::ChannelGroup* master = nullptr;
        ASSERT_EQ(s.system->getMasterChannelGroup(&master), ZEVO_OK);
        ASSERT_EQ(master->addDSP(0, unit), ZEVO_OK);
        ASSERT_EQ(unit->setActive(true), ZEVO_OK);
        for (int i = 0; i < 2; i++)
            ASSERT_EQ(s.system->update(), ZEVO_OK);
        EXPECT_EQ(master->removeDSP(unit), ZEVO_OK);
        EXPECT_EQ(unit->release(), ZEVO_OK);
    }
    // Read after the instance has gone out of scope, so the writer has finished with the file.
    const std::vector<unsigned char> data = readFile(path);
    ASSERT_GE(data.size(), 68u + 8u * 4u);
    // The last frame of the second update's block: engine channels 0, 1, 2, 3, 6, 7, 4, 5.
    ASSERT_GE(data.size(), 68u + 2u * 1024u * 8u * 4u);
    // Frame 2047 counted from 0, at 32 bytes per frame, starts at byte 68 + 65504 = 65572.
    const unsigned char* frame = data.data() + 68 + (2 * 1024 - 1) * 8 * 4;
    // Each value names its source: 0.7 in the fifth place is engine channel 6, as (6 + 1) / 10 =
    // 0.7.
    const float expected[8] = { 0.1f, 0.2f, 0.3f, 0.4f, 0.7f, 0.8f, 0.5f, 0.6f };
    for (int c = 0; c < 8; c++) {
        float v = 0.0f;
        memcpy(&v, frame + c * 4, 4);
        EXPECT_NEAR(v, expected[c], 1e-6f) << "channel " << c;
    }
}

} // namespace
