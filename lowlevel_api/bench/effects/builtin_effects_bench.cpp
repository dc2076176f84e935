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
#include "zevo_dsp_highpass.h"
#include "zevo_dsp_itecho.h"
#include "zevo_dsp_limiter.h"
#include "zevo_dsp_loudness_meter.h"
#include "zevo_dsp_lowpass.h"
#include "zevo_dsp_lowpass2.h"
#include "zevo_dsp_multiband_eq.h"
#include "zevo_dsp_normalize.h"
#include "zevo_dsp_oscillator.h"
#include "zevo_dsp_parameq.h"
#include "zevo_dsp_pitchshift.h"
#include "zevo_dsp_sfxreverb.h"
#include "zevo_dsp_three_eq.h"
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
        // The mixer's query runs should-I-process, which keeps tail-counting units running.
        unit->mProcess(&unit->mState, kBlock, &inArray, &outArray, 0, ZEVO_DSP_PROCESS_QUERY);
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
void BM_SfxReverb(benchmark::State& state) { runEffect(state, DSPSfxReverb::getDescription()); }
void BM_ITLowPass(benchmark::State& state) { runEffect(state, DSPITLowPass::getDescription()); }
void BM_LowPass(benchmark::State& state) { runEffect(state, DSPLowPass::getDescription()); }
void BM_HighPass(benchmark::State& state) { runEffect(state, DSPHighPass::getDescription()); }
void BM_ParamEQ(benchmark::State& state) { runEffect(state, DSPParamEQ::getDescription()); }
/// Defaults: 24 dB per octave, six sections per sample and channel.
void BM_ThreeEQ(benchmark::State& state) { runEffect(state, DSPThreeEQ::getDescription()); }
void BM_Normalize(benchmark::State& state) { runEffect(state, DSPNormalize::getDescription()); }
/// The multiband equaliser at its defaults (one 12 dB low-pass band) and with all five bands as peaking bands.
void BM_MultibandEq(benchmark::State& state) { runEffect(state, multibandEqGetClassDescription()); }
void BM_MultibandEqFiveBands(benchmark::State& state)
{
    runEffect(state, multibandEqGetClassDescription(), [](DSPI* unit, int) {
        for (int b = 0; b < 5; b++) {
            unit->setParameterInt(b * 4, MULTIBAND_EQ_PEAKING);
            unit->setParameterFloat(b * 4 + 1, 200.0f * (float)(b + 1));
            unit->setParameterFloat(b * 4 + 3, 6.0f);
        }
    });
}

/// The yardstick for the filters and equalisers: `sections` direct-form biquads per channel, one after the
/// other, written plainly over the interleaved block.
void BM_NaiveBiquadCascade(benchmark::State& state)
{
    const int channels = (int)state.range(0);
    const int sections = (int)state.range(1);
    const unsigned int csr = _mm_getcsr();
    _mm_setcsr(csr | 0x8040);
    std::vector<float> in((size_t)kBlock * (size_t)channels), out(in.size());
    for (size_t i = 0; i < in.size(); i++)
        in[i] = 0.5f * std::sin(0.0575f * (float)(i / (size_t)channels));
    const float b0 = 0.2f, b1 = 0.4f, b2 = 0.2f, a1 = -0.6f, a2 = 0.2f;
    std::vector<float> history((size_t)channels * (size_t)sections * 4, 0.0f);
    for (auto _ : state) {
        for (unsigned int i = 0; i < kBlock; i++) {
            for (int c = 0; c < channels; c++) {
                float x = in[(size_t)i * (size_t)channels + (size_t)c];
                for (int k = 0; k < sections; k++) {
                    float* h = &history[((size_t)c * (size_t)sections + (size_t)k) * 4];
                    const float y = b0 * x + b1 * h[0] + b2 * h[1] - a1 * h[2] - a2 * h[3];
                    h[1] = h[0];
                    h[0] = x;
                    h[3] = h[2];
                    h[2] = y;
                    x = y;
                }
                out[(size_t)i * (size_t)channels + (size_t)c] = x;
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double samples = (double)state.iterations() * kBlock * channels;
    state.counters["per_sample"] = benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    _mm_setcsr(csr);
}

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
BENCHMARK(BM_SfxReverb)->Arg(2)->Arg(8);
BENCHMARK(BM_ITLowPass)->Arg(2)->Arg(8);
BENCHMARK(BM_LowPass)->Arg(2)->Arg(8);
BENCHMARK(BM_HighPass)->Arg(2)->Arg(8);
BENCHMARK(BM_ParamEQ)->Arg(2)->Arg(8);
BENCHMARK(BM_ThreeEQ)->Arg(2)->Arg(8);
BENCHMARK(BM_Normalize)->Arg(2)->Arg(8);
BENCHMARK(BM_MultibandEq)->Arg(2)->Arg(8);
BENCHMARK(BM_MultibandEqFiveBands)->Arg(2)->Arg(8);
// Arguments: channels, sections (1 = second order, 2 = fourth order, 5 = five bands, 6 = the three-band EQ's
// six sections at 24 dB per octave).
BENCHMARK(BM_NaiveBiquadCascade)
    ->Args({2, 1})->Args({8, 1})->Args({2, 2})->Args({8, 2})->Args({2, 5})->Args({8, 5})->Args({2, 6})->Args({8, 6});
BENCHMARK(BM_LoudnessMeter)->Arg(2)->Arg(8);
BENCHMARK(BM_PitchShift)->Arg(2)->Arg(8);
BENCHMARK(BM_LoudnessEvaluation)->Arg(36000)->Arg(360000)->Unit(benchmark::kMicrosecond);

} // namespace
