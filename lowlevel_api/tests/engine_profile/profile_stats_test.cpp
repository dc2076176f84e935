// The profiler's statistics packet, read at its documented offsets.
#include "zevo.h"
#include "zevo_profile_stats.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Zevo;

namespace {

// Copies the bytes out with memcpy, so a field can be read at any offset without an aligned
// pointer or a cast between unrelated types.
template <typename T> T at(const uint8_t* bytes, size_t offset)
{
    T value;
    memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

TEST(ProfileStatsPacket, SeventyTwoBytesWithTheEngineFigures)
{
    System* system = nullptr;
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    ASSERT_EQ(system->init(12, 0, nullptr), ZEVO_OK);
    ASSERT_EQ(system->update(), ZEVO_OK);
    Profile* profile = nullptr;
    ASSERT_EQ(Profile::create(&profile, false, 0), ZEVO_OK);
    ProfileStats* stats = nullptr;
    ASSERT_EQ(ProfileStats::create(profile, (SystemI*)system, &stats), ZEVO_OK);
    EXPECT_EQ(stats->getType(), 9);

    ProfilePacketStats packet;
    // Presets a non-zero pattern, so a field that fill leaves unwritten shows up: an untouched
    // uint16_t would read 0xABAB instead of the 0 expected below.
    memset(&packet, 0xAB, sizeof(packet));
    ASSERT_EQ(stats->fill(&packet), ZEVO_OK);
    const uint8_t* bytes = (const uint8_t*)&packet;
    EXPECT_EQ(at<uint32_t>(bytes, 0), 72u);
    EXPECT_EQ(bytes[8], 9);
    EXPECT_EQ(bytes[9], 0);
    EXPECT_EQ(bytes[10], 0);
    float dsp = -1, stream = -1, geometry = -1, update = -1, total = -1;
    ASSERT_EQ(system->getCPUUsage(&dsp, &stream, &geometry, &update, &total), ZEVO_OK);
    EXPECT_GE(at<float>(bytes, 12), 0.0f);
    EXPECT_GE(at<float>(bytes, 20), 0.0f);
    // The expected 12 is the channel count passed to init at the top of the test.
    EXPECT_EQ(at<uint16_t>(bytes, 34), 12) << "the engine's channel count";
    // Steps through fourteen 16-bit fields, at offsets 36 to 62, ending just before the 32-bit
    // value at 64.
    for (size_t offset = 36; offset < 64; offset += 2)
        EXPECT_EQ(at<uint16_t>(bytes, offset), 0) << "no DSP codec pool exists: offset " << offset;
    int current = 0, peak = 0;
    ASSERT_EQ(getMemoryStats(&current, &peak, false), ZEVO_OK);
    EXPECT_GT(at<uint32_t>(bytes, 64), 0u);
    // Only the relation is checked: the value at 68 may equal the one at 64 but must not be lower.
    EXPECT_GE(at<uint32_t>(bytes, 68), at<uint32_t>(bytes, 64));

    // Sent through the transport like any packet: one write per call.
    ProfilePacketContext context = { profile, 0 };
    EXPECT_EQ(stats->sendPacket(&context), ZEVO_OK);
    EXPECT_EQ(context.mWriteCount, 1);
    EXPECT_EQ(profile->release(), ZEVO_OK);
    EXPECT_EQ(system->release(), ZEVO_OK);
}

} // namespace
