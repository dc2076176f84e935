// Forward and inverse real FFT of one channel at the sizes spectrum analysis uses.
#include "zevo.h"
#include "zevo_fft.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace Zevo;

namespace {

// The FFT object takes its memory from the engine's pool, which an initialised engine provides.
struct Engine
{
    Engine()
    {
        // `ok` turns true only when create, output and init all succeed. A failed later step
        // leaves `system` set with `ok` false, so the destructor tests the pointer instead.
        if (createSystem(&system) == ZEVO_OK && system->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT) == ZEVO_OK)
            ok = system->init(0, 0, nullptr) == ZEVO_OK;
    }
    ~Engine()
    {
        if (system)
            system->release();
    }
    System* system = nullptr;
    bool ok = false;
};

void BM_FFT(benchmark::State& state, bool inverse)
{
    Engine engine;
    const unsigned int size = (unsigned int)state.range(0);
    FFT* fft = engine.ok ? FFT::create() : nullptr;
    // A null `fft` short-circuits before `init`; an object whose `init` fails still has to be
    // released below.
    if (!fft || fft->init(size) != ZEVO_OK) {
        state.SkipWithError("no FFT object");
        if (fft)
            fft->release();
        return;
    }
    std::vector<float> signal(size), spectrum(2 * size);
    for (unsigned int j = 0; j < size; j++)
        signal[j] = (float)sin(0.01 * j) + 0.25f * (float)cos(0.37 * j);
    // Fills `spectrum` before timing starts, so the inverse case transforms the signal's real
    // spectrum and not the zeros the vector was created with.
    fft->forward(signal.data(), spectrum.data(), nullptr, 1);
    for (auto _ : state) {
        if (inverse)
            fft->inverse(spectrum.data(), signal.data(), nullptr, 1);
        else
            fft->forward(signal.data(), spectrum.data(), nullptr, 1);
        benchmark::DoNotOptimize(spectrum.data());
        benchmark::DoNotOptimize(signal.data());
    }
    // Counts samples, not transforms: 10 iterations at size 1024 give 10,240 items, which keeps
    // the rates of different sizes comparable.
    state.SetItemsProcessed((int64_t)state.iterations() * size);
    // Must come before the function ends, since `engine`'s destructor then releases the system.
    fft->release();
}

void BM_FFTForward(benchmark::State& state) { BM_FFT(state, false); }
void BM_FFTInverse(benchmark::State& state) { BM_FFT(state, true); }

} // namespace

BENCHMARK(BM_FFTForward)->Arg(1024)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FFTInverse)->Arg(1024)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond);

