// Shared pieces of the effect tests: an engine instance on the non-real-time silent output, units made
// from class descriptions, and block runs through a unit's processing entry.
#pragma once

#include "zevo.h"
#include "zevo_dspi.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <vector>

namespace EffectsTest {

class EffectFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// A unit of `cls`, released by the fixture.
    Zevo::DSPI* makeUnit(const Zevo::DSPClassDescription* cls);
    void releaseUnits();
    /// Runs `input` (interleaved, `channels` wide) through the unit in blocks of `blockFrames` frames.
    std::vector<float> runBlocks(Zevo::DSPI* unit, const std::vector<float>& input, int channels,
                                 unsigned int blockFrames);
    /// Resets the unit and runs the queued command, as the mixer would before its next block.
    void resetUnit(Zevo::DSPI* unit);

    Zevo::System* system = nullptr;
    Zevo::SystemI* s = nullptr;
    std::vector<Zevo::DSPI*> units;
};

} // namespace EffectsTest
