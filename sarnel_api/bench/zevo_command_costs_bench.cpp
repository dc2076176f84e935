// What one public call costs as the game sees it: a bus stopping every event routed through it, beside 1,000
// and 8,000 playing instances in one process (the cost must grow as the count does, no faster); and a game's
// createInstance in the asynchronous mode while the update thread carries out a large batch that filled the
// command buffer (the game must not wait for the batch).
#include "public_api_support.h"
#include "zevo.h"
#include "zevo_debug.h"
#include "zevo_sarnel.h"
#include "zevo_test_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace Zevo;

namespace {

double secondsNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/// The test bank (with its group bus) in a synchronous runtime whose engine mixes on its own thread, so that
/// an update measures the runtime's work alone.
struct Runtime
{
    ZevoTest::TempFolder folder;
    Sarnel::System* system = nullptr;
    Sarnel::EventDescription* description = nullptr;
    Sarnel::Bus* bus = nullptr;
    std::vector<Sarnel::EventInstance*> instances;

    bool load(benchmark::State& state, int count)
    {
        PublicApiTest::TestBank bank;
        if (!PublicApiTest::writeTestBank(folder.path(), 48000 * 20, &bank, true)) {
            state.SkipWithError("no bank");
            return false;
        }
        initializeDebug(0, ZEVO_DEBUG_MODE_DEBUGGER, nullptr, nullptr);
        Sarnel::System::create(&system);
        Zevo::System* engine = nullptr;
        system->getLowLevelSystem(&engine);
        engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND);
        Sarnel::Bank* loaded = nullptr;
        if (system->initialize(256, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr) != ZEVO_OK
            || system->loadBankFile(bank.bankPath.c_str(), 0, &loaded) != ZEVO_OK
            || system->getEvent("event:/Test", &description) != ZEVO_OK
            || system->getBus("bus:/Group", &bus) != ZEVO_OK) {
            state.SkipWithError("no event or bus");
            return false;
        }
        instances.resize((size_t)count);
        for (Sarnel::EventInstance*& instance : instances)
            if (description->createInstance(&instance) != ZEVO_OK) {
                state.SkipWithError("createInstance failed");
                return false;
            }
        return system->update() == ZEVO_OK;
    }
    ~Runtime()
    {
        if (system)
            system->release();
    }
};

/// `Bus::stopAllEvents` with every instance playing through the bus, carried out by one update, in two
/// runtimes side by side: 1,000 instances in one, `range(0)` in the other. The instances are started again
/// (untimed) before each stop. "ratio" is the second's time over the first's; linear: about the count's ratio.
void BM_BusStopAllEvents(benchmark::State& state)
{
    const int many = (int)state.range(0);
    Runtime few, lots;
    if (!few.load(state, 1000) || !lots.load(state, many))
        return;
    auto stopAll = [&](Runtime& r) {
        for (Sarnel::EventInstance* instance : r.instances)
            instance->start();
        r.system->update();
        const double start = secondsNow();
        if (r.bus->stopAllEvents(ZEVO_SARNEL_STOP_IMMEDIATE) != ZEVO_OK || r.system->update() != ZEVO_OK)
            state.SkipWithError("stopAllEvents failed");
        return secondsNow() - start;
    };
    double fewSeconds = 0, manySeconds = 0;
    for (auto _ : state) {
        fewSeconds += stopAll(few);
        manySeconds += stopAll(lots);
    }
    const double iterations = (double)state.iterations();
    state.counters["instances"] = many;
    state.counters["ms_1000"] = fewSeconds / iterations * 1e3;
    state.counters["ms_many"] = manySeconds / iterations * 1e3;
    state.counters["ratio"] = manySeconds / fewSeconds;
}
BENCHMARK(BM_BusStopAllEvents)->Arg(8000)->Iterations(10)->Unit(benchmark::kMillisecond);

std::atomic<bool> sBatchRunning { false };

ZEVO_RESULT noteCreated(uint32_t type, Sarnel::EventInstance*, void*)
{
    if (type == ZEVO_SARNEL_EVENT_CALLBACK_CREATED)
        sBatchRunning = true;
    return ZEVO_OK;
}

/// Asynchronous update on a real-time (silent) output: a batch of `range(0)` instances created and started
/// fills the command buffer and is published; once the update thread is carrying it out (the first creation's
/// callback has run), the game creates and starts as many again, each call timed. A fresh runtime each
/// iteration, so that every batch finds the buffer at its first size. "max_us" is the slowest call's time,
/// "mean_us" the mean of every call.
void BM_CreateInstanceWhileTheUpdateRuns(benchmark::State& state)
{
    const int batch = (int)state.range(0);
    ZevoTest::TempFolder folder;
    PublicApiTest::TestBank bank;
    if (!PublicApiTest::writeTestBank(folder.path(), 4800, &bank)) {
        state.SkipWithError("no bank");
        return;
    }
    initializeDebug(0, ZEVO_DEBUG_MODE_DEBUGGER, nullptr, nullptr);
    double worst = 0, total = 0;
    long calls = 0;
    for (auto _ : state) {
        Sarnel::System* system = nullptr;
        Sarnel::System::create(&system);
        Zevo::System* engine = nullptr;
        system->getLowLevelSystem(&engine);
        engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND);
        Sarnel::Bank* loaded = nullptr;
        Sarnel::EventDescription* description = nullptr;
        if (system->initialize(1024, 0, 0, nullptr) != ZEVO_OK
            || system->loadBankFile(bank.bankPath.c_str(), 0, &loaded) != ZEVO_OK
            || system->getEvent("event:/Test", &description) != ZEVO_OK || system->flushCommands() != ZEVO_OK) {
            state.SkipWithError("no runtime");
            system->release();
            return;
        }
        sBatchRunning = false;
        for (int i = 0; i < batch; i++) {
            Sarnel::EventInstance* instance = nullptr;
            description->createInstance(&instance);
            if (i == 0)
                instance->setCallback(&noteCreated);
            instance->start();
            instance->release();
        }
        system->update();
        const double waitEnd = secondsNow() + 10;
        while (!sBatchRunning && secondsNow() < waitEnd)
            std::this_thread::yield();
        const double start = secondsNow();
        for (int i = 0; i < batch; i++) {
            const double before = secondsNow();
            Sarnel::EventInstance* instance = nullptr;
            description->createInstance(&instance);
            const double took = secondsNow() - before;
            worst = std::max(worst, took);
            total += took;
            calls++;
            instance->start();
            instance->release();
        }
        state.SetIterationTime(secondsNow() - start);
        system->flushCommands();
        system->release();
    }
    state.counters["max_us"] = worst * 1e6;
    state.counters["mean_us"] = calls ? total / (double)calls * 1e6 : 0;
}
BENCHMARK(BM_CreateInstanceWhileTheUpdateRuns)->Arg(4000)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
