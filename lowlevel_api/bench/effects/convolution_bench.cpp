// The convolution reverb against a direct time-domain convolution of the same impulse length, one mixer block
// at a time with flush-to-zero on as on the mixer thread, and the time to build a 2-s stereo impulse (built
// outside the DSP lock; the mixer waits only for the swap). Counters: time per frame per channel
// ("per_sample"), processor time for one second of 48 kHz stereo ("per_stereo_second"; 10 ms is 1 % of a
// core) and the slowest block seen ("worst_block_us").
#include "zevo.h"
#include "zevo_dsp_convolutionreverb.h"
#include "zevo_dspi.h"
#include "zevo_systemi.h"

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

using namespace Zevo;

namespace {

std::vector<unsigned char> stereoImpulse(size_t frames)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> tap(-4000, 4000);
    std::vector<unsigned char> b(2 + frames * 4);
    b[0] = 2;
    for (size_t i = 0; i < frames * 2; ++i) {
        const int16_t v = (int16_t)(tap(random) * (double)(frames - i / 2) / (double)frames);
        b[2 + 2 * i] = (unsigned char)(v & 0xff);
        b[3 + 2 * i] = (unsigned char)(((uint16_t)v >> 8) & 0xff);
    }
    return b;
}

void setCounters(benchmark::State& state, unsigned int block, double worstSeconds)
{
    const double samples = (double)state.iterations() * block * 2;
    state.counters["per_sample"] = benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["per_stereo_second"] =
        benchmark::Counter(samples / (2.0 * 48000.0), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["worst_block_us"] = worstSeconds * 1e6;
}

/// Argument: impulse frames (stereo impulse, stereo input, channels separate).
void BM_ConvolutionReverb(benchmark::State& state)
{
    const unsigned int csr = _mm_getcsr();
    _mm_setcsr(csr | 0x8040);
    System* system = nullptr;
    createSystem(&system);
    system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
    SystemI* s = (SystemI*)system;
    DSPI* unit = nullptr;
    unsigned int block = 0;
    if (system->init(0, ZEVO_INIT_NORMAL, nullptr) != ZEVO_OK
        || s->createDSPInternal(convolutionReverbGetDescription(), nullptr, &unit, true) != ZEVO_OK) {
        state.SkipWithError("init failed");
        system->release();
        _mm_setcsr(csr);
        return;
    }
    s->getDSPBufferSize(&block, nullptr);
    std::vector<unsigned char> impulse = stereoImpulse((size_t)state.range(0));
    unit->setParameterBool(3, false);
    if (unit->setParameterData(0, impulse.data(), (unsigned int)impulse.size()) != ZEVO_OK)
        state.SkipWithError("impulse refused");
    s->flushDSPQueue(true);
    std::vector<float> in((size_t)block * 2), out(in.size());
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (float& x : in)
        x = noise(random);
    int inChannels = 2, outChannels = 2;
    unsigned int inMask = 0, outMask = 0;
    float* inBuffer = in.data();
    float* outBuffer = out.data();
    ZEVO_DSP_BUFFER_ARRAY inArray = {1, &inChannels, &inMask, &inBuffer, 0};
    ZEVO_DSP_BUFFER_ARRAY outArray = {1, &outChannels, &outMask, &outBuffer, 0};
    double worst = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        unit->mProcess(&unit->mState, block, &inArray, &outArray, 0, ZEVO_DSP_PROCESS_QUERY);
        unit->mProcess(&unit->mState, block, &inArray, &outArray, 0, ZEVO_DSP_PROCESS_PERFORM);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    setCounters(state, block, worst);
    state.counters["block"] = block;
    unit->release();
    system->release();
    _mm_setcsr(csr);
}

/// Argument: impulse frames. The same stereo work as above, convolved directly in the time domain.
void BM_DirectConvolution(benchmark::State& state)
{
    const unsigned int block = 1024;
    const size_t taps = (size_t)state.range(0);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> h(taps * 2), history((taps + block) * 2, 0.0f), out((size_t)block * 2);
    for (float& x : h)
        x = noise(random) * 0.1f;
    for (float& x : history)
        x = noise(random);
    double worst = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int c = 0; c < 2; ++c) {
            const float* hc = h.data() + (size_t)c * taps;
            const float* xc = history.data() + (size_t)c * (taps + block);
            for (unsigned int n = 0; n < block; ++n) {
                float acc = 0.0f;
                const float* x = xc + n + taps - 1;
                for (size_t k = 0; k < taps; ++k)
                    acc += hc[k] * x[-(ptrdiff_t)k];
                out[(size_t)n * 2 + (size_t)c] = acc;
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    setCounters(state, block, worst);
}

/// Building a 2-s stereo impulse (96,000 frames at 48 kHz): the work done on the calling thread.
void BM_ConvolutionSetImpulse(benchmark::State& state)
{
    System* system = nullptr;
    createSystem(&system);
    system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
    SystemI* s = (SystemI*)system;
    DSPI* unit = nullptr;
    if (system->init(0, ZEVO_INIT_NORMAL, nullptr) != ZEVO_OK
        || s->createDSPInternal(convolutionReverbGetDescription(), nullptr, &unit, true) != ZEVO_OK) {
        state.SkipWithError("init failed");
        system->release();
        return;
    }
    std::vector<unsigned char> impulse = stereoImpulse(96000);
    for (auto _ : state)
        benchmark::DoNotOptimize(unit->setParameterData(0, impulse.data(), (unsigned int)impulse.size()));
    unit->release();
    system->release();
}

BENCHMARK(BM_ConvolutionReverb)->Arg(256)->Arg(4096)->Arg(96000);
BENCHMARK(BM_DirectConvolution)->Arg(256)->Arg(4096);
BENCHMARK(BM_ConvolutionSetImpulse)->Unit(benchmark::kMillisecond);

} // namespace
