// One runtime update with 1,000 playing single-sound event instances against the engine's own update with
// 1,000 channels of that sound, in the same run (the goal is at most twice as long), and with those channels each
// in a group of its own, the engine's share of the playback update; and how many event instances a second can be
// created, started, stopped and released.
#include "bench_minimal.h"
#include "manager_bank_support.h"
#include "sample_bank_support.h"
#include "test_ids.h"
#include "zevo.h"
#include "zevo_banksource.h"
#include "zevo_eventmodel.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_event.h"
#include "zevo_runtime_manager.h"
#include "zevo_shadow_bank.h"
#include "zevo_waveform_instance.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

using namespace Zevo;

namespace {

const int kVoices = 1000;

/// A silent synchronous runtime with one event that plays 30 seconds of one waveform, without voice limit.
struct Runtime
{
    Runtime()
    {
        SampleBankTest::SampleBankSpec spec;
        spec.waveforms = 1;
        spec.events = true;
        // In the minimal mode, which runs one update, a short sound.
        spec.frames = 48000 * ZevoBench::sized(30, 2);
        const std::vector<uint8_t> bytes = SampleBankTest::sampleBankFile(spec);
        block = aligned_alloc(32, (bytes.size() + 31) / 32 * 32);
        memcpy(block, bytes.data(), bytes.size());
        if (Manager::create(false, &manager) != ZEVO_OK || manager->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT)
            || manager->init(kVoices + 24, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE | ZEVO_SARNEL_INIT_NO_LOADER_THREADS, 0,
                             nullptr)) {
            ok = false;
            return;
        }
        BankSource source;
        source.location = BankSource::MemoryPoint;
        source.memory.buffer = block;
        source.memory.length = (int32_t)bytes.size();
        ShadowBank* shadow = BankTest::queueBank(manager, source, 7);
        ok = shadow && BankTest::settleBankLoads(manager) && shadow->mLoadResult == ZEVO_OK;
        event = ok ? manager->models().lookup()->get<EventModel>(RuntimeTest::guid(2000)) : nullptr;
        ok = ok && event;
        if (ok)
            event->mMaximumPolyphony = 2147483647;
        WaveformResourceInstance* instance = nullptr;
        ok = ok
             && manager->playbackSystem()->getWaveformResourceInstance(manager->models().lookup(), RuntimeTest::guid(100),
                                                                       &instance)
                    == ZEVO_OK
             && instance->addReference() == ZEVO_OK;
        waveform = ok ? static_cast<SampleWaveformResourceInstance*>(instance) : nullptr;
        for (int i = 0; ok && i < 100 && !waveform->sound(); i++)
            ok = manager->update() == ZEVO_OK;
        ok = ok && waveform->playableSound(&sound) == ZEVO_OK && sound;
    }
    ~Runtime()
    {
        if (waveform)
            waveform->releaseReference(0);
        if (manager)
            manager->release();
        free(block);
    }

    Manager* manager = nullptr;
    EventModel* event = nullptr;
    SampleWaveformResourceInstance* waveform = nullptr;
    Sound* sound = nullptr;
    void* block = nullptr;
    bool ok = true;
};

void BM_PlaybackUpdate1000Events(benchmark::State& state)
{
    Runtime runtime;
    if (!runtime.ok) {
        state.SkipWithError("runtime set-up failed");
        return;
    }
    PlaybackSystem* playback = runtime.manager->playbackSystem();
    for (int i = 0; i < kVoices; i++) {
        EventInstance* instance = nullptr;
        if (playback->createEventInstance(RuntimeTest::guid(2000), &instance) != ZEVO_OK || instance->start() != ZEVO_OK) {
            state.SkipWithError("start failed");
            return;
        }
    }
    runtime.manager->update();
    for (auto _ : state)
        runtime.manager->update();
    // Every instance must still be playing for the comparison to hold.
    const EventInstanceContainer* container = playback->findContainer(RuntimeTest::guid(2000));
    if (!container || container->startedCount() != kVoices)
        state.SkipWithError("instances stopped during the run");
    state.counters["voices"] = kVoices;
}

void BM_EngineUpdate1000Channels(benchmark::State& state)
{
    Runtime runtime;
    if (!runtime.ok) {
        state.SkipWithError("runtime set-up failed");
        return;
    }
    System* system = runtime.manager->system();
    for (int i = 0; i < kVoices; i++) {
        Channel* channel = nullptr;
        if (system->playSound(runtime.sound, nullptr, false, &channel) != ZEVO_OK) {
            state.SkipWithError("play failed");
            return;
        }
    }
    system->update();
    for (auto _ : state)
        system->update();
    state.counters["voices"] = kVoices;
}

// The engine's update with the same 1,000 channels, each in a channel group of its own below one group, as
// the runtime gives each event instance a group below its bus: the engine's share of the playback update,
// which the runtime cannot make smaller.
void BM_EngineUpdate1000ChannelsInGroups(benchmark::State& state)
{
    Runtime runtime;
    if (!runtime.ok) {
        state.SkipWithError("runtime set-up failed");
        return;
    }
    System* system = runtime.manager->system();
    ChannelGroup* bus = nullptr;
    if (system->createChannelGroup("bus", &bus) != ZEVO_OK) {
        state.SkipWithError("group failed");
        return;
    }
    for (int i = 0; i < kVoices; i++) {
        ChannelGroup* group = nullptr;
        Channel* channel = nullptr;
        if (system->createChannelGroup("instance", &group) != ZEVO_OK
            || bus->addGroup(group, true, nullptr) != ZEVO_OK
            || system->playSound(runtime.sound, group, false, &channel) != ZEVO_OK) {
            state.SkipWithError("play failed");
            return;
        }
    }
    system->update();
    for (auto _ : state)
        system->update();
    state.counters["voices"] = kVoices;
}

void BM_CreateStartStopRelease(benchmark::State& state)
{
    Runtime runtime;
    if (!runtime.ok) {
        state.SkipWithError("runtime set-up failed");
        return;
    }
    PlaybackSystem* playback = runtime.manager->playbackSystem();
    int sinceUpdate = 0;
    for (auto _ : state) {
        EventInstance* instance = nullptr;
        if (playback->createEventInstance(RuntimeTest::guid(2000), &instance) != ZEVO_OK || instance->start() != ZEVO_OK
            || instance->stop(StopMode_Immediate, false) != ZEVO_OK || instance->release() != ZEVO_OK) {
            state.SkipWithError("cycle failed");
            return;
        }
        // The engine frees released channel groups in its update.
        if (++sinceUpdate == 64) {
            sinceUpdate = 0;
            runtime.manager->update();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_PlaybackUpdate1000Events)->Unit(benchmark::kMicrosecond)->Iterations(ZevoBench::iterations(400));
BENCHMARK(BM_EngineUpdate1000Channels)->Unit(benchmark::kMicrosecond)->Iterations(ZevoBench::iterations(400));
BENCHMARK(BM_EngineUpdate1000ChannelsInGroups)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(ZevoBench::iterations(400));
BENCHMARK(BM_CreateStartStopRelease)->Unit(benchmark::kMicrosecond);
