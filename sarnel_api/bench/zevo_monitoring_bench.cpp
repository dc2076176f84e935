// The monitoring step of one runtime update (system, event and mixer records for an in-process reader, as the
// tool's own runtime builds them) with 100 playing event instances, against the playback update of the same
// runtime in the same run; the goal is a monitoring step of at most 20 % of the playback update.
#include "bench_minimal.h"
#include "manager_bank_support.h"
#include "sample_bank_support.h"
#include "test_ids.h"
#include "zevo.h"
#include "zevo_banksource.h"
#include "zevo_eventmodel.h"
#include "zevo_monitoring_module.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_event.h"
#include "zevo_playbacksystem.h"
#include "zevo_runtime_manager.h"
#include "zevo_shadow_bank.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdlib.h>
#include <string.h>
#include <vector>

using namespace Zevo;

namespace {

const int kEvents = 50;
const int kInstancesPerEvent = 2;

ZEVO_RESULT ignorePacket(const void*, bool, void*) { return ZEVO_OK; }

/// The length of each event's sound (in the minimal mode, which runs one update, a short one).
const unsigned kSeconds = ZevoBench::sized(30u, 2u);

/// A silent synchronous runtime with 50 events of 30 seconds each, two instances of each playing.
struct Runtime
{
    Runtime()
    {
        SampleBankTest::SampleBankSpec spec;
        spec.waveforms = kEvents;
        spec.events = true;
        spec.frames = 48000 * kSeconds;
        const std::vector<uint8_t> bytes = SampleBankTest::sampleBankFile(spec);
        block = aligned_alloc(32, (bytes.size() + 31) / 32 * 32);
        memcpy(block, bytes.data(), bytes.size());
        ok = Manager::create(false, &manager) == ZEVO_OK
             && manager->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT) == ZEVO_OK
             && manager->init(256, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE | ZEVO_SARNEL_INIT_NO_LOADER_THREADS, 0,
                              nullptr)
                    == ZEVO_OK;
        if (!ok)
            return;
        BankSource source;
        source.location = BankSource::MemoryPoint;
        source.memory.buffer = block;
        source.memory.length = (int32_t)bytes.size();
        ShadowBank* shadow = BankTest::queueBank(manager, source, 7);
        ok = shadow && BankTest::settleBankLoads(manager) && shadow->mLoadResult == ZEVO_OK;
        for (int e = 0; ok && e < kEvents; e++)
            for (int i = 0; ok && i < kInstancesPerEvent; i++) {
                EventInstance* instance = nullptr;
                ok = manager->playbackSystem()->createEventInstance(RuntimeTest::guid(2000 + 4 * (uint32_t)e),
                                                                   &instance)
                         == ZEVO_OK
                     && instance->start() == ZEVO_OK;
                instances.push_back(instance);
            }
        unsigned int blockLength = 0;
        int buffers = 0;
        ok = ok && manager->system()->getDSPBufferSize(&blockLength, &buffers) == ZEVO_OK && blockLength > 0;
        // Each update mixes one block: the sounds are restarted well before they run out (a third before).
        restartEvery = ok ? (int)(kSeconds * 2u / 3u * 48000u / blockLength) : 0;
        for (int i = 0; ok && i < 50; i++)
            ok = manager->update() == ZEVO_OK;
        // The tool's own runtime: records go to an in-process reader, instruments and event buses included.
        Monitoring::Module* module = manager->monitoring();
        ok = ok && module->setDataCallback(ignorePacket, nullptr) == ZEVO_OK;
    }
    ~Runtime()
    {
        if (manager)
            manager->release();
        free(block);
    }
    /// Starts every instance again from the top and lets the restart settle, outside what is measured.
    bool restart()
    {
        for (EventInstance* instance : instances)
            if (instance->stop(StopMode_Immediate, true) != ZEVO_OK || instance->start() != ZEVO_OK)
                return false;
        for (int i = 0; i < 20; i++)
            if (manager->update() != ZEVO_OK)
                return false;
        return true;
    }
    /// Instances that play now.
    int playing() const
    {
        int count = 0;
        for (const EventInstance* instance : instances)
            count += instance->playbackState() == PlaybackState_Playing ? 1 : 0;
        return count;
    }
    /// Asks for the subtypes of `mask` (bit n: subtype n), or for none.
    void request(bool on, int mask)
    {
        for (int subType : { Monitoring::SystemStatistics, Monitoring::EventInstances, Monitoring::Buses })
            manager->monitoring()->setDataSubTypeEnabled(subType, on && (mask & (1 << subType)));
    }

    Manager* manager = nullptr;
    void* block = nullptr;
    std::vector<EventInstance*> instances;
    int restartEvery = 0;
    bool ok = false;
};

// The two measured steps as functions of their own, so that an instruction count (callgrind's inclusive cost
// of each, per call) compares exactly what the timers compare.
__attribute__((noinline)) ZEVO_RESULT playbackUpdate(Manager* manager) { return manager->update(); }
__attribute__((noinline)) ZEVO_RESULT monitoringStep(Manager* manager) { return manager->updateMonitoring(); }

void BM_MonitoringStepAgainstPlaybackUpdate(benchmark::State& state)
{
    Runtime rt;
    if (!rt.ok) {
        state.SkipWithError("the runtime does not start");
        return;
    }
    using Clock = std::chrono::steady_clock;
    double playback = 0.0, monitoring = 0.0;
    int sinceRestart = 0, leastPlaying = (int)rt.instances.size();
    for (auto _ : state) {
        if (++sinceRestart >= rt.restartEvery) {
            leastPlaying = std::min(leastPlaying, rt.playing());
            sinceRestart = 0;
            if (!rt.restart()) {
                state.SkipWithError("the instances do not start again");
                return;
            }
        }
        rt.request(false, 0);
        const Clock::time_point a = Clock::now();
        if (playbackUpdate(rt.manager) != ZEVO_OK) {
            state.SkipWithError("update failed");
            return;
        }
        const Clock::time_point b = Clock::now();
        rt.request(true, (int)state.range(0));
        const Clock::time_point c = Clock::now();
        if (monitoringStep(rt.manager) != ZEVO_OK) {
            state.SkipWithError("monitoring failed");
            return;
        }
        const Clock::time_point d = Clock::now();
        playback += std::chrono::duration<double, std::micro>(b - a).count();
        monitoring += std::chrono::duration<double, std::micro>(d - c).count();
        state.SetIterationTime(std::chrono::duration<double>(d - c).count());
    }
    const double n = (double)state.iterations();
    state.counters["playback_us"] = playback / n;
    state.counters["monitoring_us"] = monitoring / n;
    state.counters["monitoring_pct"] = playback > 0.0 ? 100.0 * monitoring / playback : 0.0;
    state.counters["instances"] = rt.manager->playbackSystem()->eventInstanceCount();
    // The fewest instances found playing: the figures are of a runtime that plays them all.
    state.counters["playing"] = std::min(leastPlaying, rt.playing());
    state.counters["buses"] = rt.manager->playbackSystem()->busInstanceCount();
}
// The whole step (system, event and mixer records), then each record alone.
BENCHMARK(BM_MonitoringStepAgainstPlaybackUpdate)
    ->Arg((1 << 1) | (1 << 2) | (1 << 6))
    ->Arg(1 << 1)
    ->Arg(1 << 2)
    ->Arg(1 << 6)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(ZevoBench::minTime(1.0));

} // namespace
