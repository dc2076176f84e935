// Receiving and applying a live-update strip-volume command against calling the strip handle's setter
// directly, on the same tool runtime; the volume alternates so that every call changes the model.
#include "zevo_debug.h"
#include "zevo_liveupdate_commands.h"
#include "zevo_runtime_manager.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>

using namespace Zevo;

// The thread's own CPU time: batches are short, and on a shared machine wall time mostly measures
// the other processes.
static double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

namespace {

struct Runtime
{
    Manager* m = nullptr;
    GroupBusHandle bus;
    bool ok = false;
    Runtime()
    {
        initializeDebug(0, ZEVO_DEBUG_MODE_DEBUGGER, nullptr, nullptr);
        const ZEVO_GUID id = { 0x12345678u, 1, 2, { 3, 4, 5, 6, 7, 8, 9, 10 } };
        ok = Manager::create(true, &m) == ZEVO_OK
            && m->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT) == ZEVO_OK
            && m->init(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, ZEVO_INIT_THREAD_UNSAFE, nullptr) == ZEVO_OK
            && m->createGroupBus(id, true, &bus) == ZEVO_OK;
    }
    ~Runtime()
    {
        if (m)
            m->release();
    }
};

// Batches of direct setter calls and of received commands alternate, so that both see the same
// machine; the ratio of their thread CPU times is the figure that counts.
void BM_SetVolumeThroughLiveUpdateAgainstHandle(benchmark::State& state)
{
    Runtime rt;
    if (!rt.ok) {
        state.SkipWithError("no runtime");
        return;
    }
    MixerStripHandle& strip = rt.bus;
    uint8_t packets[2][64];
    unsigned int sizes[2] = {};
    for (int i = 0; i < 2; i++) {
        MixerStripSetVolumeCommand command(rt.bus, i ? 1.0f : -1.0f);
        writeLiveUpdateCommand(
            &command, liveUpdateCommandTypeCount(), packets[i], sizeof(packets[i]), &sizes[i]);
    }
    DynamicArray<uint8_t> scratch;
    ObjectLookup* lookup = rt.m->models().lookup();
    const int batch = 256;
    double handleSeconds = 0.0, liveUpdateSeconds = 0.0;
    float volume = -1.0f;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        for (int i = 0; i < batch; i++) {
            volume = -volume;
            benchmark::DoNotOptimize(strip.setVolume(volume));
        }
        const double t1 = threadSeconds();
        for (int i = 0; i < batch; i++)
            benchmark::DoNotOptimize(receiveLiveUpdateCommand(lookup, 3, packets[i & 1], sizes[i & 1], &scratch));
        const double t2 = threadSeconds();
        handleSeconds += t1 - t0;
        liveUpdateSeconds += t2 - t1;
    }
    const double calls = double(state.iterations()) * batch;
    state.counters["handle_ns"] = handleSeconds / calls * 1e9;
    state.counters["live_update_ns"] = liveUpdateSeconds / calls * 1e9;
    state.counters["ratio"] = handleSeconds > 0.0 ? liveUpdateSeconds / handleSeconds : 0.0;
    state.counters["goal_ratio"] = 3.0;
}
BENCHMARK(BM_SetVolumeThroughLiveUpdateAgainstHandle)->Unit(benchmark::kMicrosecond);

} // namespace
