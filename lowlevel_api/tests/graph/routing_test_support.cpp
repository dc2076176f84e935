/*
 * Builds a small engine that renders a looping constant signal into a float WAV file, so that
 * routing tests can compare exact samples. A test calls start, adds units to the two groups, then
 * calls finish, which mixes the blocks, tears everything down and hands back the left channel. The
 * rig's unit list carries what was added over to that teardown.
 */
#include "routing_test_support.h"

#include "zevo_sound.h"

#include <gtest/gtest.h>

using namespace Zevo;

namespace RoutingTest {

// A failed assertion only returns from here, so the caller has to check that the system exists
// before going on.
void Rig::start(const ZevoTest::TempFolder& folder, const char* name)
{
    mix = folder.file(name);
    const std::string source = folder.file(std::string("source_") + name);
    ASSERT_TRUE(ZevoTest::writeMonoFloatWav(source, kRate, std::vector<float>(kRate, kSource)));
    ASSERT_EQ(createSystem(&system), ZEVO_OK);
    ASSERT_EQ(system->setSoftwareFormat(kRate, ZEVO_SPEAKERMODE_STEREO, 0), ZEVO_OK);
    ASSERT_EQ(system->setOutput(ZEVO_OUTPUTTYPE_WAVWRITER_NRT), ZEVO_OK);
    ASSERT_EQ(system->setDriver(4), ZEVO_OK); // 32-bit float file
    ASSERT_EQ(system->init(8, 0, (void*)mix.c_str()), ZEVO_OK);
    ASSERT_EQ(system->createSound(source.c_str(), ZEVO_CREATESAMPLE | ZEVO_LOOP_FORWARD | ZEVO_MODE_2D, nullptr,
                                  &this->source),
              ZEVO_OK);
    ASSERT_EQ(system->createChannelGroup("Dry", &dry), ZEVO_OK);
    ASSERT_EQ(system->createChannelGroup("Wet", &wet), ZEVO_OK);
    Channel* channel = nullptr;
    ASSERT_EQ(system->playSound(this->source, dry, false, &channel), ZEVO_OK);
}

void Rig::add(ChannelGroup* group, int index, DSP* unit)
{
    ASSERT_EQ(group->addDSP(index, unit), ZEVO_OK);
    // Reached only once the unit is in the chain, so finish never removes one that failed to join.
    units.emplace_back(group, unit);
}

void Rig::addBeforeFader(ChannelGroup* group, DSP* unit)
{
    int count = 0;
    ASSERT_EQ(group->getNumDSPs(&count), ZEVO_OK);
    add(group, count, unit);
}

// Passing 0 mixes nothing more and only tears down; a second call returns an empty vector.
std::vector<float> Rig::finish(int blocks)
{
    if (!system)
        return {};
    for (int i = 0; i < blocks; i++)
        EXPECT_EQ(system->update(), ZEVO_OK);
    // The engine frees no unit of the caller's: each leaves its chain and is released before the engine goes.
    for (auto it = units.rbegin(); it != units.rend(); ++it) {
        EXPECT_EQ(it->first->removeDSP(it->second), ZEVO_OK);
        EXPECT_EQ(it->second->release(), ZEVO_OK);
    }
    units.clear();
    if (source) {
        EXPECT_EQ(source->release(), ZEVO_OK);
    }
    source = nullptr;
    EXPECT_EQ(system->release(), ZEVO_OK);
    system = nullptr;
    std::vector<float> stereo = ZevoTest::readFloatData(mix);
    std::vector<float> left;
    for (size_t i = 0; i + 1 < stereo.size(); i += 2)
        left.push_back(stereo[i]);
    return left;
}

// Counts back from the given block, not the end of the data: blocks 8 and count 2 give frames 6 *
// kBlock up to 8 * kBlock.
std::vector<float> lastBlocks(const std::vector<float>& left, int blocks, int count)
{
    if (left.size() < (size_t)blocks * kBlock)
        return {};
    return std::vector<float>(left.begin() + (long)(blocks - count) * kBlock, left.begin() + (long)blocks * kBlock);
}

} // namespace RoutingTest
