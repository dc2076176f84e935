// The public runtime interface: one queued command (a listener weight) submitted and carried out by the next
// update, per call, in a synchronous runtime; event instances created, started, stopped and released
// through the public calls, with one update per batch; one instance created and released beside 0 and beside
// 4,000 live ones (the cost must not grow with them); and an update with 128 and with 4,000 instances playing
// on 128 real channels. The last two report the ratio of the two costs, measured side by side in one run.
#include "public_api_support.h"
#include "zevo.h"
#include "zevo_debug.h"
#include "zevo_sarnel.h"
#include "zevo_test_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

using namespace Zevo;

namespace {

/// A synchronous runtime; with `mixerThread` the engine mixes on its own thread (a silent real-time output), so
/// that an update measures the runtime's work alone.
Sarnel::System* startSystem(int channels = 256, bool mixerThread = false)
{
    initializeDebug(0, ZEVO_DEBUG_MODE_DEBUGGER, nullptr, nullptr);
    Sarnel::System* system = nullptr;
    Sarnel::System::create(&system);
    Zevo::System* engine = nullptr;
    system->getLowLevelSystem(&engine);
    engine->setOutput(mixerThread ? ZEVO_OUTPUTTYPE_NOSOUND : ZEVO_OUTPUTTYPE_NOSOUND_NRT);
    system->initialize(channels, mixerThread ? ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE : 0, 0, nullptr);
    return system;
}

/// Submits `batch` commands, then one update executes them; reported per command.
void BM_CommandSubmitAndExecute(benchmark::State& state)
{
    const int batch = (int)state.range(0);
    Sarnel::System* system = startSystem();
    ZEVO_3D_ATTRIBUTES attributes = { {}, {}, { 0, 0, 1 }, { 0, 1, 0 } };
    for (auto _ : state) {
        for (int i = 0; i < batch; i++) {
            attributes.position.x = (float)i;
            if (system->setListenerAttributes(0, &attributes) != ZEVO_OK)
                state.SkipWithError("setListenerAttributes failed");
        }
        system->update();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    state.counters["ns_per_command"] =
        benchmark::Counter((double)state.iterations() * batch, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    system->release();
}
BENCHMARK(BM_CommandSubmitAndExecute)->Arg(1)->Arg(64)->Arg(1024);

/// Instances of the test event created and started, then stopped and released, `batch` per update.
void BM_InstancesCreatedAndStarted(benchmark::State& state)
{
    const int batch = (int)state.range(0);
    ZevoTest::TempFolder folder;
    PublicApiTest::TestBank bank;
    if (!PublicApiTest::writeTestBank(folder.path(), 4800, &bank)) {
        state.SkipWithError("no bank");
        return;
    }
    Sarnel::System* system = startSystem();
    Sarnel::Bank* loaded = nullptr;
    Sarnel::EventDescription* description = nullptr;
    if (system->loadBankFile(bank.bankPath.c_str(), 0, &loaded) != ZEVO_OK
        || system->getEvent("event:/Test", &description) != ZEVO_OK) {
        state.SkipWithError("no event");
        system->release();
        return;
    }
    std::vector<Sarnel::EventInstance*> instances((size_t)batch);
    for (auto _ : state) {
        for (Sarnel::EventInstance*& instance : instances) {
            description->createInstance(&instance);
            instance->start();
        }
        system->update();
        for (Sarnel::EventInstance* instance : instances) {
            instance->stop(ZEVO_SARNEL_STOP_IMMEDIATE);
            instance->release();
        }
        system->update();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    system->release();
}
BENCHMARK(BM_InstancesCreatedAndStarted)->Arg(1)->Arg(32)->Unit(benchmark::kMicrosecond);

/// The test bank loaded into a synchronous system of `channels` real channels whose engine mixes on its own
/// thread; false (with the benchmark skipped) on failure.
struct LoadedEvent
{
    ZevoTest::TempFolder folder;
    Sarnel::System* system = nullptr;
    Sarnel::EventDescription* description = nullptr;

    bool load(benchmark::State& state, int frames, int channels)
    {
        PublicApiTest::TestBank bank;
        if (!PublicApiTest::writeTestBank(folder.path(), frames, &bank)) {
            state.SkipWithError("no bank");
            return false;
        }
        system = startSystem(channels, true);
        Sarnel::Bank* loaded = nullptr;
        if (system->loadBankFile(bank.bankPath.c_str(), 0, &loaded) != ZEVO_OK
            || system->getEvent("event:/Test", &description) != ZEVO_OK) {
            state.SkipWithError("no event");
            return false;
        }
        return true;
    }
    ~LoadedEvent()
    {
        if (system)
            system->release();
    }
};

/// Seconds on a steady clock.
double secondsNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// One instance created and released, each carried out by an update, in two runtimes side by side: one
/// where the event has no other instance, one beside 4,000 live instances of it (created, not started). Each
/// iteration times one create-and-release in each; "ratio" is the second's time over the first's (the cost
/// must not grow with the live instances).
void BM_CreateAndReleaseBesideLiveInstances(benchmark::State& state)
{
    const int live = (int)state.range(0);
    LoadedEvent alone, beside;
    if (!alone.load(state, 4800, 256) || !beside.load(state, 4800, 256))
        return;
    std::vector<Sarnel::EventInstance*> kept((size_t)live);
    for (Sarnel::EventInstance*& instance : kept)
        beside.description->createInstance(&instance);
    beside.system->flushCommands();
    auto createAndRelease = [&](LoadedEvent& event) {
        const double start = secondsNow();
        Sarnel::EventInstance* instance = nullptr;
        if (event.description->createInstance(&instance) != ZEVO_OK)
            state.SkipWithError("createInstance failed");
        event.system->update();
        if (instance)
            instance->release();
        event.system->update();
        return secondsNow() - start;
    };
    double aloneSeconds = 0, besideSeconds = 0;
    for (auto _ : state) {
        aloneSeconds += createAndRelease(alone);
        besideSeconds += createAndRelease(beside);
    }
    const double iterations = (double)state.iterations();
    state.counters["live"] = live;
    state.counters["us_alone"] = aloneSeconds / iterations * 1e6;
    state.counters["us_beside"] = besideSeconds / iterations * 1e6;
    state.counters["ratio"] = besideSeconds / aloneSeconds;
}
BENCHMARK(BM_CreateAndReleaseBesideLiveInstances)->Arg(4000)->Unit(benchmark::kMicrosecond);

/// One runtime update in two runtimes side by side, each with instances of a twenty-second sound playing on
/// 128 real channels: 128 instances in one, `live` in the other (the event's polyphony keeps 32 audible, the
/// others virtual). Each iteration times one update of each; "ratio" is the second's time over the first's.
void BM_UpdateWithPlayingInstances(benchmark::State& state)
{
    const int live = (int)state.range(0);
    LoadedEvent few, many;
    if (!few.load(state, 48000 * 20, 128) || !many.load(state, 48000 * 20, 128))
        return;
    auto startInstances = [](LoadedEvent& event, int count) {
        for (int i = 0; i < count; i++) {
            Sarnel::EventInstance* instance = nullptr;
            event.description->createInstance(&instance);
            instance->start();
        }
        event.system->flushCommands();
        for (int i = 0; i < 8; i++)
            event.system->update();
    };
    startInstances(few, 128);
    startInstances(many, live);
    auto timedUpdate = [](LoadedEvent& event) {
        const double start = secondsNow();
        event.system->update();
        return secondsNow() - start;
    };
    double fewSeconds = 0, manySeconds = 0;
    for (auto _ : state) {
        fewSeconds += timedUpdate(few);
        manySeconds += timedUpdate(many);
    }
    const double iterations = (double)state.iterations();
    state.counters["live"] = live;
    state.counters["us_128"] = fewSeconds / iterations * 1e6;
    state.counters["us_live"] = manySeconds / iterations * 1e6;
    state.counters["ratio"] = manySeconds / fewSeconds;
}
BENCHMARK(BM_UpdateWithPlayingInstances)->Arg(4000)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace
