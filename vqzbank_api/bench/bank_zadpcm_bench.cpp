// ZADPCM encode and decode of the same second of 48 kHz mono audio; the "realtime" counter is seconds of audio
// per second of work (goals: encode 100x per worker, decode 5,000x).
#include "bank_encoder_zadpcm.h"
#include "zevo_zadpcm.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Serves as both the sample rate and the frame count, so one pass covers exactly one second and
// the iteration rate reads directly as the realtime factor.
const unsigned int kRate = 48000;

std::vector<int16_t> testSignal()
{
    std::vector<int16_t> s(kRate);
    uint32_t x = 1;
    for (unsigned int i = 0; i < kRate; i++) {
        // Unsigned arithmetic wraps modulo 2^32, and the fixed seed makes the signal identical on
        // every run.
        x = x * 1664525u + 1013904223u;
        double noise = ((double)(x >> 16) / 32768.0 - 1.0) * 0.05;
        // Sine and noise together stay within 0.45 of full scale, so the cast to 16 bits cannot
        // overflow.
        s[i] = (int16_t)std::lround((0.4 * std::sin(2 * 3.14159265358979 * 440.0 * i / kRate) + noise) * 32767.0);
    }
    return s;
}

void BM_ZadpcmEncode(benchmark::State& state)
{
    std::vector<int16_t> s = testSignal();
    for (auto _ : state)
        benchmark::DoNotOptimize(VqzBank::encodeZadpcm(s, 1, kRate));
    state.counters["realtime"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZadpcmEncode)->Unit(benchmark::kMillisecond);

void BM_ZadpcmDecode(benchmark::State& state)
{
    std::vector<int16_t> s = testSignal();
    // Encoded once, outside the timed loop.
    std::vector<uint8_t> data = VqzBank::encodeZadpcm(s, 1, kRate);
    // Rounded up to whole 256-frame blocks: 48000 frames need 188 blocks, giving room for 48128.
    std::vector<int16_t> out(((kRate + 255) / 256) * 256);
    for (auto _ : state) {
        for (size_t b = 0; b * Zevo::Zadpcm::kBlockBytes < data.size(); b++)
            Zevo::Zadpcm::decodeBlock(data.data() + b * Zevo::Zadpcm::kBlockBytes, out.data() + b * 256, 1);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["realtime"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZadpcmDecode)->Unit(benchmark::kMicrosecond);

} // namespace
