// Receiving and applying a live-update strip-volume command against calling the strip handle's setter
// directly, on the same tool runtime; the volume alternates so that every call changes the model.
#include "zevo_debug.h"
#include "zevo_liveupdate_commands.h"
#include "zevo_runtime_manager.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace Zevo;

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

void BM_SetVolumeThroughHandle(benchmark::State& state)
{
    Runtime rt;
    if (!rt.ok) {
        state.SkipWithError("no runtime");
        return;
    }
    MixerStripHandle& strip = rt.bus;
    float volume = -1.0f;
    for (auto _ : state) {
        volume = -volume;
        benchmark::DoNotOptimize(strip.setVolume(volume));
    }
}
BENCHMARK(BM_SetVolumeThroughHandle);

void BM_SetVolumeThroughLiveUpdate(benchmark::State& state)
{
    Runtime rt;
    if (!rt.ok) {
        state.SkipWithError("no runtime");
        return;
    }
    uint8_t packets[2][64];
    unsigned int sizes[2] = {};
    for (int i = 0; i < 2; i++) {
        MixerStripSetVolumeCommand command(rt.bus, i ? 1.0f : -1.0f);
        writeLiveUpdateCommand(
            &command, liveUpdateCommandTypeCount(), packets[i], sizeof(packets[i]), &sizes[i]);
    }
    DynamicArray<uint8_t> scratch;
    ObjectLookup* lookup = rt.m->models().lookup();
    int which = 0;
    for (auto _ : state) {
        which ^= 1;
        benchmark::DoNotOptimize(receiveLiveUpdateCommand(lookup, 3, packets[which], sizes[which], &scratch));
    }
}
BENCHMARK(BM_SetVolumeThroughLiveUpdate);

} // namespace
