// Allocation cost of the global pool (C runtime behind a header) and of a private heap pool.
#include "zevo_memory.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_GlobalPoolAllocFree(benchmark::State& state)
{
    Zevo::MemPool* pool = Zevo::gGlobals->mMemPool;
    int size = (int)state.range(0);
    for (auto _ : state) {
        void* p = pool->alloc(size, "bench", 1, 0, false);
        benchmark::DoNotOptimize(p);
        pool->free(p, "bench", 2);
    }
}
BENCHMARK(BM_GlobalPoolAllocFree)->Arg(16)->Arg(256)->Arg(4096);

void BM_HeapPoolAllocFree(benchmark::State& state)
{
    // Set up outside the timed loop, so the cost of `init` stays out of the result.
    Zevo::MemPool pool;
    if (pool.init(nullptr, 262144, true, 0) != ZEVO_OK) {
        state.SkipWithError("pool init failed");
        return;
    }
    int size = (int)state.range(0);
    for (auto _ : state) {
        void* p = pool.alloc(size, "bench", 1, 0, false);
        benchmark::DoNotOptimize(p);
        pool.free(p, "bench", 2);
    }
}
BENCHMARK(BM_HeapPoolAllocFree)->Arg(16)->Arg(256)->Arg(4096);

// Many live blocks of mixed sizes, freed in a scattered order: exercises bins and coalescing.
void BM_HeapPoolChurn(benchmark::State& state)
{
    Zevo::MemPool pool;
    if (pool.init(nullptr, 262144, true, 0) != ZEVO_OK) {
        state.SkipWithError("pool init failed");
        return;
    }
    std::vector<void*> blocks(1024, nullptr);
    // A fixed seed repeats the same sequence of slots and sizes on every run, which keeps results
    // comparable.
    unsigned int seed = 1;
    for (auto _ : state) {
        for (size_t i = 0; i < blocks.size(); i++) {
            seed = seed * 1103515245u + 12345u;
            // Slot and size come from different bits of one draw. The first seed is 1103527590,
            // giving slot 638 and 16 + 28 = 44 bytes; sizes run from 16 to 1039.
            size_t slot = (seed >> 8) % blocks.size();
            // Each draw toggles its slot: a held block is freed, an empty slot filled. Null marks
            // empty, so a slot whose allocation gave null is simply tried again when next drawn.
            if (blocks[slot]) {
                pool.free(blocks[slot], "bench", 1);
                blocks[slot] = nullptr;
            } else {
                blocks[slot] = pool.alloc((int)(16 + (seed >> 20) % 1024), "bench", 2, 0, false);
            }
        }
    }
    // Blocks stay live from one iteration to the next, so those still held are returned here,
    // untimed, while the pool exists.
    for (void* p : blocks)
        if (p)
            pool.free(p, "bench", 3);
    // One item is one alloc or one free, 1024 per iteration.
    state.SetItemsProcessed(state.iterations() * (int64_t)blocks.size());
}
BENCHMARK(BM_HeapPoolChurn);

} // namespace

