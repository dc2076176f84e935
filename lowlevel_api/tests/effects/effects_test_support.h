// Shared pieces of the effect tests: an engine instance on the non-real-time silent output, units made
// from class descriptions, and block runs through a unit's processing entry.
#pragma once

#include "zevo.h"
#include "zevo_dspi.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EffectsTest {

/// One float parameter record as an effect must describe it.
struct FloatParameterRow
{
    const char* name;
    const char* label;
    float minimum;
    float maximum;
    float defaultValue;
    const char* description;
};

/// Checks a description's name, version, buffers and parameter count (the rows' count unless given), and its
/// first float parameter records (mapping kind 1) row by row.
void expectFloatParameters(const ZEVO_DSP_DESCRIPTION* description, const char* name,
                           const std::vector<FloatParameterRow>& rows, int parameterCount = -1);

/// Checks one float parameter record (mapping kind 1) against a row.
void expectFloatParameter(const ZEVO_DSP_PARAMETER_DESC* parameter, const FloatParameterRow& row);

/// Value and text of a float parameter through the engine's getter.
struct ParameterReading
{
    float value;
    std::string text;
};
ParameterReading readParameter(Zevo::DSPI* unit, int index);

/// While alive, every allocation of the global pool fails (frees and reallocations work as by default).
struct FailingAllocations
{
    FailingAllocations();
    ~FailingAllocations();
};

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
    /// Sets a float parameter and runs the queued commands, as the mixer would before its next block.
    void setAndApply(Zevo::DSPI* unit, int index, float value);
    /// One mixer pass of a read-style unit: the class hook's event 1 when the class asks for it, the read
    /// callback, and the channel count the mixer then records for the unit.
    std::vector<float> readBlock(Zevo::DSPI* unit, const std::vector<float>& input, int channels,
                                 ZEVO_RESULT expected = ZEVO_OK);
    /// Runs `input` through readBlock in blocks of `blockFrames` frames.
    std::vector<float> readBlocks(Zevo::DSPI* unit, const std::vector<float>& input, int channels,
                                  unsigned int blockFrames);

    Zevo::System* system = nullptr;
    Zevo::SystemI* s = nullptr;
    std::vector<Zevo::DSPI*> units;
};

} // namespace EffectsTest
