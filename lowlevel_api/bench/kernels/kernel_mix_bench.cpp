// Throughput of the matrix mixing kernels over 1,024-frame blocks against memcpy of the same bytes.
// Bytes processed = bytes of the input block, for the kernels and for memcpy alike.

#include "zevo_kernels.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Static initialisation registers a memcpy baseline for 1, 2 and 6 channels, the input widths of
// the shapes, then each shape with each available table in add and replace form. A run allocates
// its own aligned buffers, fills the gain matrix, fetches the kernel from the table and times it
// on the same block over and over.
constexpr unsigned int kFrames = 1024;
constexpr int kRow = 32;

float* allocFloats(size_t count)
{
    // aligned_alloc wants a size that is a multiple of the alignment, so the byte count is rounded
    // up to 64: one float takes 64 bytes, 17 take 128. The caller releases the block with
    // std::free.
    void* p = std::aligned_alloc(64, ((count * sizeof(float) + 63) / 64) * 64);
    float* f = static_cast<float*>(p);
    for (size_t k = 0; k < count; ++k)
        f[k] = static_cast<float>((k * 7919) % 1000) / 1000.0f - 0.5f;
    return f;
}

struct Shape
{
    const char* name;
    // A pointer to a member rather than a function, so that one shape picks the matching kernel
    // out of whichever table it is applied to.
    Zevo::MixKernel Zevo::VectorKernelTable::*kernel;
    int ins;
    int outs;
    bool diagonal;
};

void runMix(benchmark::State& state, const Zevo::VectorKernelTable* table, Shape shape, int replace)
{
    float* in = allocFloats(kFrames * shape.ins);
    float* out = allocFloats(kFrames * shape.outs);
    std::vector<float> m(kRow * kRow, 0.0f);
    for (int o = 0; o < shape.outs; ++o) {
        for (int i = 0; i < shape.ins; ++i) {
            // Rows are outputs, kRow floats apart. For the diagonal stereo shape just m[0] = 0.5
            // and m[33] = 0.52 are set; the full one also has 0.51 in m[1] and m[32].
            if (!shape.diagonal || o == i)
                m[o * kRow + i] = 0.5f + 0.01f * (o + i);
        }
    }
    const Zevo::MixKernel kernel = table->*shape.kernel;
    for (auto _ : state) {
        kernel(in, out, kFrames, m.data(), shape.ins, shape.outs, replace);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFrames * shape.ins * sizeof(float));
    std::free(in);
    std::free(out);
}

void runMemcpy(benchmark::State& state, int ins)
{
    const size_t bytes = static_cast<size_t>(kFrames) * ins * sizeof(float);
    float* in = allocFloats(kFrames * ins);
    float* out = allocFloats(kFrames * ins);
    for (auto _ : state) {
        std::memcpy(out, in, bytes);
        // Without this and the clobber the compiler could drop a copy whose result is never read.
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    std::free(in);
    std::free(out);
}

bool registerAll()
{
    const Shape shapes[] = {
        { "mono_to_stereo/mix1To2", &Zevo::VectorKernelTable::mix1To2, 1, 2, false },
        { "stereo_to_stereo/mix2To2Diagonal", &Zevo::VectorKernelTable::mix2To2Diagonal, 2, 2, true },
        { "stereo_to_stereo/mix2To2", &Zevo::VectorKernelTable::mix2To2, 2, 2, false },
        { "5.1_to_stereo/mixMatrix", &Zevo::VectorKernelTable::mixMatrix, 6, 2, false },
    };
    struct Table
    {
        const char* name;
        const Zevo::VectorKernelTable* table;
        bool available;
    };
    const Table tables[] = {
        { "Scalar", &Zevo::gVectorKernelsScalar, true },
        { "SSE3", &Zevo::gVectorKernelsSSE3, static_cast<bool>(__builtin_cpu_supports("sse3")) },
        { "AVX", &Zevo::gVectorKernelsAVX, static_cast<bool>(__builtin_cpu_supports("avx")) },
    };
    for (int ins : { 1, 2, 6 }) {
        benchmark::RegisterBenchmark(("memcpy/" + std::to_string(ins) + "ch").c_str(), runMemcpy, ins);
    }
    for (const Shape& shape : shapes) {
        for (const Table& t : tables) {
            if (!t.available)
                continue;
            for (int replace : { 0, 1 }) {
                const std::string name = std::string(shape.name) + "/" + t.name + (replace ? "/replace" : "/add");
                // The shape is passed by value because the array is gone by the time the benchmark
                // runs.
                benchmark::RegisterBenchmark(name.c_str(), runMix, t.table, shape, replace);
            }
        }
    }
    return true;
}

const bool sRegistered = registerAll();

} // namespace

