// The simple low-pass and high-pass units on one mixer block (1024 frames) of white noise, for the channel
// counts with dedicated loops and one without (3). Reported as processed frames per second.
#include "zevo.h"
#include "zevo_dsp_highpass_simple.h"
#include "zevo_dsp_lowpass_simple.h"
#include "zevo_dspi.h"
#include "zevo_systemi.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

using namespace Zevo;

namespace {

// Calls a filter unit's process callback directly, so the engine is only needed to create the
// unit. Both benchmarks hand their class description to one shared runner, which makes a block of
// noise once and feeds that same block to the unit in each iteration.
const unsigned int kBlock = 1024;

void runFilter(benchmark::State& state, const DSPClassDescription* cls)
{
    System* system = nullptr;
    createSystem(&system);
    system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
    if (system->init(0, ZEVO_INIT_NORMAL, nullptr) != ZEVO_OK) {
        state.SkipWithError("init failed");
        return;
    }
    SystemI* s = (SystemI*)system;
    DSPI* unit = nullptr;
    // Parameter 0 is set before timing starts; a unit that refuses the value ends the run just as
    // a failed creation does.
    if (s->createDSPInternal(cls, nullptr, &unit, true) != ZEVO_OK || unit->setParameterFloat(0, 2000.0f) != ZEVO_OK) {
        state.SkipWithError("unit failed");
        system->release();
        return;
    }
    const int channels = (int)state.range(0);
    // One float per frame and channel: 3 channels take 1024 * 3 = 3072 floats.
    std::vector<float> in((size_t)kBlock * (size_t)channels);
    std::vector<float> out(in.size());
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (float& v : in)
        v = noise(random);
    int inChannels = channels, outChannels = channels;
    unsigned int inMask = 0, outMask = 0;
    float* inBuffer = in.data();
    float* outBuffer = out.data();
    // The arrays point at the locals above, which therefore have to outlive the timed loop.
    ZEVO_DSP_BUFFER_ARRAY inArray = {1, &inChannels, &inMask, &inBuffer, 0};
    ZEVO_DSP_BUFFER_ARRAY outArray = {1, &outChannels, &outMask, &outBuffer, 0};
    for (auto _ : state) {
        unit->mProcess(&unit->mState, kBlock, &inArray, &outArray, 0, ZEVO_DSP_PROCESS_PERFORM);
        // Makes the output count as used, so the compiler cannot drop the work.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Frames, not samples: an iteration counts 1024 for mono and for 8 channels alike.
    state.SetItemsProcessed((int64_t)state.iterations() * kBlock);
    state.SetLabel("frames");
    unit->release();
    system->release();
}

void BM_LowPassSimple(benchmark::State& state) { runFilter(state, DSPLowPassSimple::getDescription()); }
void BM_HighPassSimple(benchmark::State& state) { runFilter(state, DSPHighPassSimple::getDescription()); }

BENCHMARK(BM_LowPassSimple)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(5)->Arg(6)->Arg(8);
BENCHMARK(BM_HighPassSimple)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Arg(5)->Arg(6)->Arg(8);

} // namespace

