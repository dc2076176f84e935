// Fader processing of one 1,024-frame stereo block: at unity, along a long linear fade, and through a block
// that crosses many fade points (the four-point cache refills inside the block). Reported per block.
#include "zevo.h"
#include "zevo_dsp_connectioni.h"
#include "zevo_dsp_fader.h"
#include "zevo_systemi.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Zevo;

namespace {

const unsigned int kBlock = 1024;

// Owns the system, the fader and the sample buffers for one benchmark run. The constructor reports
// no error; the benchmarks test the fader for null before they time anything.
struct Setup
{
    System* system = nullptr;
    DSPFader* fader = nullptr;
    std::vector<float> in = std::vector<float>(kBlock * 2, 0.5f);
    std::vector<float> out = std::vector<float>(kBlock * 2, 0.0f);

    Setup()
    {
        createSystem(&system);
        system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
        system->init(0, ZEVO_INIT_STREAM_FROM_UPDATE, nullptr);
        DSPFader::create((SystemI*)system, nullptr, false, &fader);
    }
    ~Setup()
    {
        // The fader was created on the system, so it is released first.
        if (fader)
            fader->release();
        if (system)
            system->release();
    }

    // Runs the fader over one full block, calling it directly instead of through a mix. The
    // block's range is set before updateHook and processBlock run, and the clock moves on last, so
    // the next call continues where this one ended.
    void block(benchmark::State& state)
    {
        int inChannels = 2, outChannels = 2;
        unsigned int inMask = 0, outMask = 0;
        float* inBuffer = in.data();
        float* outBuffer = out.data();
        ZEVO_DSP_BUFFER_ARRAY inArray = { 1, &inChannels, &inMask, &inBuffer, 0 };
        ZEVO_DSP_BUFFER_ARRAY outArray = { 1, &outChannels, &outMask, &outBuffer, 0 };
        fader->mBlockOffset = 0;
        fader->mBlockLength = kBlock;
        fader->updateHook();
        if (fader->processBlock(kBlock, &inArray, &outArray) != ZEVO_OK)
            state.SkipWithError("process failed");
        benchmark::DoNotOptimize(out.data());
        // The clock counts frames shifted left by 20 bits: a block of 1,024 frames adds 2^30.
        fader->mDSPClock += (unsigned long long)kBlock << 20;
    }
};

void BM_FaderUnity(benchmark::State& state)
{
    Setup setup;
    if (!setup.fader) {
        state.SkipWithError("no fader");
        return;
    }
    for (auto _ : state)
        setup.block(state);
}
BENCHMARK(BM_FaderUnity);

// A stage whose volume lifts the level: its output is held within the fader's bound as well.
void BM_FaderAmplifying(benchmark::State& state)
{
    Setup setup;
    if (!setup.fader || !setup.fader->mConnection) {
        state.SkipWithError("no fader");
        return;
    }
    // The target and the current volume are set alike. An input of 0.5 times 4 is 2.0, beyond full
    // scale, so the bound has work to do.
    setup.fader->mConnection->mVolume = 4.0f;
    setup.fader->mConnection->mVolumeCurrent = 4.0f;
    for (auto _ : state)
        setup.block(state);
}
BENCHMARK(BM_FaderAmplifying);

void BM_FaderLongFade(benchmark::State& state)
{
    Setup setup;
    if (!setup.fader) {
        state.SkipWithError("no fader");
        return;
    }
    setup.fader->addFadePoint(0, 1.0f);
    // The end point lies at 2^62 - 1, about 2^32 blocks away, so the timed blocks stay inside the
    // fade.
    setup.fader->addFadePoint(~0ull >> 2, 0.0f);
    for (auto _ : state)
        setup.block(state);
}
BENCHMARK(BM_FaderLongFade);

void BM_FaderManyPointsPerBlock(benchmark::State& state)
{
    Setup setup;
    if (!setup.fader) {
        state.SkipWithError("no fader");
        return;
    }
    const int points = (int)state.range(0);
    for (auto _ : state) {
        // Replacing the points is kept out of the measured time. The old ones must go, since the
        // clock has passed them.
        state.PauseTiming();
        setup.fader->removeFadePoints(0, ~0ull, true);
        const unsigned long long start = setup.fader->mDSPClock;
        // Spreads the points evenly over the coming block: 4 points fall on frames 0, 256, 512 and
        // 768, 64 points on every 16th frame. The gains alternate between 1 and 0.25, so the level
        // keeps changing from point to point.
        for (int i = 0; i < points; i++)
            setup.fader->addFadePoint(start + ((unsigned long long)(i * (int)kBlock / points) << 20),
                                      (i & 1) ? 0.25f : 1.0f);
        state.ResumeTiming();
        setup.block(state);
    }
}
BENCHMARK(BM_FaderManyPointsPerBlock)->Arg(4)->Arg(16)->Arg(64);

} // namespace

