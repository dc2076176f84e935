// A rig for units that route signal between channel groups: a constant source plays on a "dry" group of an engine
// that writes its mix to a float WAV file without real time; units go on the dry and "wet" groups' chains.
#pragma once

#include "zevo.h"
#include "zevo_test_support.h"

#include <string>
#include <utility>
#include <vector>

namespace RoutingTest {

constexpr int kRate = 48000;
constexpr unsigned int kBlock = 1024;
constexpr float kSource = 0.25f;

struct Rig
{
    Zevo::System* system = nullptr;
    Zevo::ChannelGroup* dry = nullptr;
    Zevo::ChannelGroup* wet = nullptr;
    Zevo::Sound* source = nullptr;
    std::string mix;
    /// Units put on a chain through the rig, with their group; `finish` takes them off and releases them.
    std::vector<std::pair<Zevo::ChannelGroup*, Zevo::DSP*>> units;

    /// Makes the engine, the groups and the source playing on the dry group (gtest failures on the way).
    void start(const ZevoTest::TempFolder& folder, const char* name = "mix.wav");
    /// Puts a unit at `index` of a group's chain.
    void add(Zevo::ChannelGroup* group, int index, Zevo::DSP* unit);
    /// Puts a unit at the input end of a group's chain, before its fader.
    void addBeforeFader(Zevo::ChannelGroup* group, Zevo::DSP* unit);
    /// Mixes `blocks` blocks, releases the units, the source and the engine and gives the left channel of the
    /// written mix.
    std::vector<float> finish(int blocks);
};

/// The frames of the last `count` of `blocks` blocks (empty when the mix is shorter).
std::vector<float> lastBlocks(const std::vector<float>& left, int blocks, int count);

} // namespace RoutingTest
