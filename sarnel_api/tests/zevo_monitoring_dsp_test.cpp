// The capture of the mix: packet layout, peak scaling and the silence threshold, and the unit a runtime puts
// at the head of its master group while the capture is asked for.
#include "playback_test_support.h"

#include <gtest/gtest.h>

#include "zevo_memory.h"
#include "zevo_monitoring_dsp.h"
#include "zevo_monitoring_module.h"
#include "zevo_profile.h"
#include "zevo_runtime_manager.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace Zevo;
using PlaybackTest::PlaybackRuntime;

namespace {

struct Capture
{
    uint32_t size, version, length, channels, rate;
    uint64_t clock;
    float peak;
    std::vector<int16_t> samples;
};

Capture decode(const ProfilePacketHeader* packet)
{
    const uint8_t* p = (const uint8_t*)packet;
    Capture c;
    memcpy(&c.size, p, 4);
    memcpy(&c.version, p + 12, 4);
    memcpy(&c.clock, p + 32, 8);
    memcpy(&c.length, p + 40, 4);
    memcpy(&c.channels, p + 44, 4);
    memcpy(&c.peak, p + 48, 4);
    memcpy(&c.rate, p + 52, 4);
    c.samples.resize((c.size - 56) / 2);
    memcpy(c.samples.data(), p + 56, c.samples.size() * 2);
    return c;
}

} // namespace

TEST(MonitoringCapture, SamplesAreScaledToTheBlockPeakAndTruncated)
{
    struct Case
    {
        const char* name;
        std::vector<float> in;
        float peak;
        std::vector<int16_t> out;
    };
    const Case cases[] = {
        { "peak on a positive sample", { 0.5f, -0.25f, 0.1f, 0.0f }, 0.5f, { 32767, -16383, 6553, 0 } },
        { "peak on a negative sample", { -2.0f, 1.0f }, 2.0f, { -32767, 16383 } },
        { "loud mix keeps its peak", { 4.0f, 3.0f }, 4.0f, { 32767, 24575 } },
        { "at the silence threshold", { 1.1920929e-7f, -1.0e-8f }, 1.1920929e-7f, { 0, 0 } },
        { "just above it", { 2.4e-7f, 0.0f }, 2.4e-7f, { 32767, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfilePacketHeader* packet = nullptr;
        ASSERT_EQ(Monitoring::createCapturePacket(c.in.data(), (unsigned)c.in.size() / 2, 2, 4096, 44100, NULL_GUID,
                                                  &packet),
                  ZEVO_OK);
        EXPECT_EQ(packet->type, 8);
        EXPECT_EQ(packet->subtype, 4);
        EXPECT_EQ(packet->version, 3);
        EXPECT_EQ(packet->time, 0u);
        const Capture got = decode(packet);
        EXPECT_EQ(got.size, 56 + 2 * c.in.size());
        EXPECT_EQ(got.version, 2u);
        EXPECT_EQ(got.clock, 4096u);
        EXPECT_EQ(got.length, c.in.size() / 2);
        EXPECT_EQ(got.channels, 2u);
        EXPECT_EQ(got.rate, 44100u);
        EXPECT_EQ(got.peak, c.peak);
        EXPECT_EQ(got.samples, c.out);
        ZEVO_Memory_Free(packet);
    }
}

TEST(MonitoringCapture, ARuntimeCapturesEachBlockWhileAskedAndRemovesTheUnitAfter)
{
    PlaybackRuntime rt(48000, false);
    ASSERT_TRUE(rt.loadEventBank(1, 48000));
    EventInstance* instance = nullptr;
    ASSERT_EQ(rt.playback()->createEventInstance(PlaybackTest::eventId(0), &instance), ZEVO_OK);
    ASSERT_EQ(instance->start(), ZEVO_OK);
    Monitoring::Module* module = rt.manager()->monitoring();
    struct Log
    {
        std::vector<Capture> blocks;
        static ZEVO_RESULT collect(const void* packet, bool, void* user)
        {
            const ProfilePacketHeader* header = (const ProfilePacketHeader*)packet;
            if (header->subtype == Monitoring::OutputCapture)
                ((Log*)user)->blocks.push_back(decode(header));
            return ZEVO_OK;
        }
    } log;
    ASSERT_EQ(module->setDataCallback(&Log::collect, &log), ZEVO_OK);
    ASSERT_EQ(module->setDataSubTypeEnabled(Monitoring::OutputCapture, true), ZEVO_OK);
    rt.update(6);
    ASSERT_GE(log.blocks.size(), 4u);
    const Capture& last = log.blocks.back();
    EXPECT_EQ(last.length, (uint32_t)rt.blockLength());
    EXPECT_EQ(last.rate, 48000u);
    EXPECT_EQ(last.samples.size(), (size_t)last.length * last.channels);
    EXPECT_GT(last.peak, 0.0f) << "the waveform plays";
    for (size_t i = 1; i < log.blocks.size(); i++)
        EXPECT_EQ(log.blocks[i].clock, log.blocks[i - 1].clock + log.blocks[i - 1].length) << "one packet per block";

    ASSERT_EQ(module->setDataSubTypeEnabled(Monitoring::OutputCapture, false), ZEVO_OK);
    rt.update(1);
    const size_t captured = log.blocks.size();
    rt.update(3);
    EXPECT_EQ(log.blocks.size(), captured) << "the unit is gone once the capture is no longer asked for";
    ASSERT_EQ(module->setDataCallback(nullptr, nullptr), ZEVO_OK);
}
