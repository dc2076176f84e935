// Shared pieces of the DSP graph tests: an engine instance on the non-real-time silent output, test
// units of our own (constant, sine and impulse generators, a gain effect, a sink without inputs) and a
// helper that mixes one block and copies it out.
#pragma once

#include "zevo.h"
#include "zevo_dsp_buffer.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dspi.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace GraphTest {

/// What a test unit does; the unit's user data points at it.
struct TestUnit
{
    enum Kind
    {
        Constant,
        Sine,
        Impulse,
        Gain
    };
    Kind kind = Constant;
    int channels = 1;
    float value = 1.0f;
    float frequency = 1000.0f;
    float gain = 1.0f;
    /// Gain units answer the query with the shared tail rule instead of always running.
    bool useTail = false;
    unsigned long long produced = 0;
    std::atomic<int> processCount { 0 };
    std::vector<unsigned int> positions;
};

/// Value of the sine generator at its n-th produced frame.
float sineAt(float frequency, unsigned long long n);

/// Descriptions of the test units (generators have no input buffers).
ZEVO_DSP_DESCRIPTION* generatorDescription();
ZEVO_DSP_DESCRIPTION* gainDescription();
/// A unit with parameters of every type: float "Level" -10..10, int "Mode" 0..5, bool "Flag", data "Blob".
ZEVO_DSP_DESCRIPTION* parameterDescription();
/// A unit that cannot take inputs, like an oscillator.
ZEVO_DSP_DESCRIPTION* noInputDescription();

/// Last values the parameter unit's setters received.
struct ParameterLog
{
    float lastFloat = 0.0f;
    int lastInt = 0;
    bool lastBool = false;
    void* lastData = nullptr;
    unsigned int lastLength = 0;
    int dataCalls = 0;
    ZEVO_DSP_PARAMETER_3DATTRIBUTES lastAttributes {};
};
extern ParameterLog gParameterLog;

class GraphFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// A unit of a test description with its TestUnit, activated (queued).
    Zevo::DSPI* makeUnit(ZEVO_DSP_DESCRIPTION* description, TestUnit* config);
    /// A plain summing unit ("Zevo Mixer unit"), activated, to serve as the head.
    Zevo::DSPI* makeMixer();
    /// Mixes `length` frames of the graph below `head`; returns the interleaved block.
    std::vector<float> mix(Zevo::DSPI* head, unsigned int length, int* channels = nullptr);

    /// Connections in use once the instance is up (the master group's own units hold some).
    int poolBaseline() const;

    Zevo::System* system = nullptr;
    Zevo::SystemI* s = nullptr;
    int pass = 0;
    std::vector<Zevo::DSPI*> units;

private:
    int mPoolBaseline = 0;
};

} // namespace GraphTest
