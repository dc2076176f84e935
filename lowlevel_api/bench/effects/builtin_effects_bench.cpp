// Every built-in effect of this area at its defaults on one mixer block (1024 frames) of a tone with a little
// noise, stereo and 8 channels, with flush-to-zero and denormals-are-zero on as on the mixer thread.
// Counters: time per frame per channel ("per_sample"), and the processor time one second of 48 kHz stereo takes
// ("per_stereo_second"; 10 ms is 1 % of a core).
#include "zevo.h"
#include "zevo_dsp_chorus.h"
#include "zevo_dsp_compressor.h"
#include "zevo_dsp_delay.h"
#include "zevo_dsp_echo.h"
#include "zevo_dsp_envelopefollower.h"
#include "zevo_dsp_fft.h"
#include "zevo_dsp_flange.h"
#include "zevo_dsp_itecho.h"
#include "zevo_dsp_limiter.h"
#include "zevo_dsp_loudness_meter.h"
#include "zevo_dsp_oscillator.h"
#include "zevo_dsp_pitchshift.h"
#include "zevo_dsp_tremolo.h"
#include "zevo_dspi.h"
#include "zevo_systemi.h"

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace Zevo;

namespace {

const unsigned int kBlock = 1024;

// `setup` adjusts the unit before the run (null: defaults only).
void runEffect(benchmark::State& state, const DSPClassDescription* cls, void (*setup)(DSPI*, int) = nullptr)
{
    const unsigned int csr = _mm_getcsr();
    _mm_setcsr(csr | 0x8040);
    System* system = nullptr;
    createSystem(&system);
    system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
    if (system->init(0, ZEVO_INIT_NORMAL, nullptr) != ZEVO_OK) {
        state.SkipWithError("init failed");
        _mm_setcsr(csr);
        return;
    }
    SystemI* s = (SystemI*)system;
    DSPI* unit = nullptr;
    if (s->createDSPInternal(cls, nullptr, &unit, true) != ZEVO_OK) {
        state.SkipWithError("unit failed");
        system->release();
        _mm_setcsr(csr);
        return;
    }
    const int channels = (int)state.range(0);
    if (setup)
        setup(unit, channels);
    s->flushDSPQueue(true);
    unit->mLastChannels = channels;
    std::vector<float> in((size_t)kBlock * (size_t)channels);
    std::vector<float> out(in.size());
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    for (size_t i = 0; i < in.size(); i++)
        in[i] = 0.5f * std::sin(0.0575f * (float)(i / (size_t)channels)) + noise(random);
    int inChannels = channels, outChannels = channels;
    unsigned int inMask = 0, outMask = 0;
    float* inBuffer = in.data();
    float* outBuffer = out.data();
    ZEVO_DSP_BUFFER_ARRAY inArray = {1, &inChannels, &inMask, &inBuffer, 0};
    ZEVO_DSP_BUFFER_ARRAY outArray = {1, &outChannels, &outMask, &outBuffer, 0};
    const bool hook = (unit->mClass.mHookMask & DSP_HOOK_CLOCK) && unit->mClass.mHook;
    for (auto _ : state) {
        if (hook)
            unit->mClass.mHook(&unit->mState, DSP_HOOK_CLOCK, nullptr, nullptr);
        outChannels = channels;
        unit->mProcess(&unit->mState, kBlock, &inArray, &outArray, 0, ZEVO_DSP_PROCESS_PERFORM);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double samples = (double)state.iterations() * kBlock * channels;
    state.counters["per_sample"] = benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["per_stereo_second"] =
        benchmark::Counter(samples / (2.0 * 48000.0), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed((int64_t)state.iterations() * kBlock);
    unit->release();
    system->release();
    _mm_setcsr(csr);
}

void BM_Echo(benchmark::State& state) { runEffect(state, DSPEcho::getDescription()); }
void BM_Delay(benchmark::State& state) { runEffect(state, DSPDelay::getDescription()); }
void BM_Compressor(benchmark::State& state) { runEffect(state, DSPCompressor::getDescription()); }
void BM_EnvelopeFollower(benchmark::State& state) { runEffect(state, DSPEnvelopeFollower::getDescription()); }
void BM_Limiter(benchmark::State& state) { runEffect(state, DSPLimiter::getDescription()); }
void BM_Oscillator(benchmark::State& state) { runEffect(state, DSPOscillator::getDescription()); }
void BM_Tremolo(benchmark::State& state) { runEffect(state, DSPTremolo::getDescription()); }
void BM_Chorus(benchmark::State& state) { runEffect(state, DSPChorus::getDescription()); }
void BM_Flange(benchmark::State& state) { runEffect(state, DSPFlange::getDescription()); }
void BM_ITEcho(benchmark::State& state) { runEffect(state, DSPITEcho::getDescription()); }
void BM_FFT(benchmark::State& state) { runEffect(state, DSPFFT::getDescription()); }
void BM_LoudnessMeter(benchmark::State& state) { runEffect(state, DSPLoudnessMeter::getDescription()); }
// The pitch shifter holds the output's channel count by default; 8 channels need "Max channels" 8 to be shifted
// rather than passed through.
void BM_PitchShift(benchmark::State& state)
{
    runEffect(state, DSPPitchShift::getDescription(), [](DSPI* unit, int channels) {
        unit->setParameterFloat(DSPPitchShift::PARAM_MAXCHANNELS, (float)channels);
        unit->setParameterFloat(DSPPitchShift::PARAM_PITCH, 1.5f);
    });
}

// One evaluation of the gated statistics as the meter runs it every 100 ms: gated loudness and the histogram of
// the gating list and the range percentiles, over a list of `range(0)` blocks (36,000 is an hour).
void BM_LoudnessEvaluation(benchmark::State& state)
{
    System* system = nullptr;
    createSystem(&system);
    LoudnessBlockList list;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> loudness(-45.0f, -5.0f);
    const int nodes = (int)state.range(0);
    // Built from sorted values, so that building stays linear.
    std::vector<float> values((size_t)nodes);
    for (float& v : values)
        v = std::pow(10.0f, (loudness(random) + 0.691f) * 0.1f);
    std::sort(values.begin(), values.end(), [](float a, float b) { return a > b; });
    for (float v : values)
        list.insert(v, -70.0f);
    float histogram[66];
    for (auto _ : state) {
        float low = 0.0f, high = 0.0f;
        benchmark::DoNotOptimize(list.gatedLoudness(10.0f));
        list.percentiles(20.0f, 10.0f, 95.0f, &low, &high);
        list.histogram(-60.0f, 6.0f, 66, histogram);
        benchmark::DoNotOptimize(low);
        benchmark::DoNotOptimize(high);
        benchmark::ClobberMemory();
    }
    state.counters["nodes"] = (double)list.count();
    list.empty();
    system->release();
}

BENCHMARK(BM_Echo)->Arg(2)->Arg(8);
BENCHMARK(BM_Delay)->Arg(2)->Arg(8);
BENCHMARK(BM_Compressor)->Arg(2)->Arg(8);
BENCHMARK(BM_EnvelopeFollower)->Arg(2)->Arg(8);
BENCHMARK(BM_Limiter)->Arg(2)->Arg(8);
BENCHMARK(BM_Oscillator)->Arg(2)->Arg(8);
BENCHMARK(BM_Tremolo)->Arg(2)->Arg(8);
BENCHMARK(BM_Chorus)->Arg(2)->Arg(8);
BENCHMARK(BM_Flange)->Arg(2)->Arg(8);
BENCHMARK(BM_ITEcho)->Arg(2)->Arg(8);
BENCHMARK(BM_FFT)->Arg(2)->Arg(8);
BENCHMARK(BM_LoudnessMeter)->Arg(2)->Arg(8);
BENCHMARK(BM_PitchShift)->Arg(2)->Arg(8);
BENCHMARK(BM_LoudnessEvaluation)->Arg(36000)->Arg(360000)->Unit(benchmark::kMicrosecond);

} // namespace
