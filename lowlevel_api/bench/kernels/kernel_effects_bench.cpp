// The echo and linked-compressor kernels over 1,024-frame blocks, per table: the vector tables' speed-up over the
// scalar one is the ratio of their times. Items processed = frames.

#include "zevo_kernels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Static initialisation at the end registers one echo and one compressor benchmark for each table
// the processor supports and each channel count, up to 24 in all. Each run builds its interleaved
// input first, then calls the table's kernel on that same block in the timed loop. Kernel state
// lives outside the loop and carries over from block to block.
constexpr int kFrames = 1024;

struct Table
{
    const char* name;
    const Zevo::VectorKernelTable* table;
};

const Table kTables[] = {
    { "Scalar", &Zevo::gVectorKernelsScalar },
    { "SSE3", &Zevo::gVectorKernelsSSE3 },
    { "AVX", &Zevo::gVectorKernelsAVX },
};

// A 440 Hz tone at 48 kHz with a little noise on every channel, as program material would be.
std::vector<float> signal(size_t count, int channels)
{
    std::vector<float> v(count);
    for (size_t k = 0; k < count; ++k) {
        const float noise = (float)((k * 7919) % 1000) / 1000.0f - 0.5f;
        // The integer division turns a sample index into a frame index, so the channels of a frame
        // share the tone's phase: in stereo, samples 2 and 3 both belong to frame 1. The noise is
        // taken per sample and stays within 0.005 of zero.
        v[k] = 0.5f * std::sin(6.2831853f * 440.0f * (float)(k / (size_t)channels) / 48000.0f) + 0.01f * noise;
    }
    return v;
}

void echo(benchmark::State& state, const Zevo::VectorKernelTable* table, int channels)
{
    const std::vector<float> in = signal((size_t)kFrames * channels, channels);
    std::vector<float> out(in.size());
    const int lineFrames = 48000;
    std::vector<int16_t> line((size_t)lineFrames * channels, 0);
    // The two positions start half the line apart. They are passed by value and by address, so
    // what the kernel stores becomes the next block's start.
    int r = 0, w = 24000;
    for (auto _ : state) {
        table->echoBlock(out.data(), in.data(), line.data(), r, w, &r, &w, lineFrames, 1.0f, 1.0f, 0.5f, kFrames,
                         channels);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void compress(benchmark::State& state, const Zevo::VectorKernelTable* table, int channels)
{
    const std::vector<float> in = signal((size_t)kFrames * channels, channels);
    std::vector<float> out(in.size());
    // Any count other than 1, 2 or 6 falls through to the 8-channel kernel, so a new count in the
    // registration list needs its own case here.
    Zevo::CompressLinkedKernel kernel = channels == 1   ? table->compressLinkedMono
                                        : channels == 2 ? table->compressLinkedStereo
                                        : channels == 6 ? table->compressLinked6
                                                        : table->compressLinked8;
    float first = 0.0f, env = 0.0f;
    for (auto _ : state) {
        kernel(in.data(), out.data(), in.data(), kFrames, &first, &env, -0.75f, 1.0f, 0.05f, 0.001f, 0.001f, 1000.0f);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

const int kRegistered = [] {
    for (const Table& t : kTables) {
        // A table built for instructions the processor lacks would stop the whole program with an
        // illegal instruction, so it is never registered.
        if ((t.table == &Zevo::gVectorKernelsSSE3 && !__builtin_cpu_supports("sse3")) ||
            (t.table == &Zevo::gVectorKernelsAVX && !__builtin_cpu_supports("avx")))
            continue;
        for (int channels : { 1, 2, 6, 8 }) {
            const std::string suffix = std::string(t.name) + "/" + std::to_string(channels) + "ch";
            benchmark::RegisterBenchmark(("EchoBlock/" + suffix).c_str(), echo, t.table, channels);
            benchmark::RegisterBenchmark(("CompressLinked/" + suffix).c_str(), compress, t.table, channels);
        }
    }
    return 0;
}();

} // namespace
