// The cost of a pool of event instances: created through the public interface and not started, as a game
// keeps them ready. One update with no command, and one creation (with the update that carries it out and the
// release after it), each beside 500 and beside 4,000 live instances; both sides run in this process, each
// reported by its own median over the repetitions (neither may grow with the instances alive).
#include "public_api_support.h"
#include "zevo.h"
#include "zevo_debug.h"
#include "zevo_sarnel.h"
#include "zevo_test_support.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Zevo;

namespace {

/// A synchronous runtime with the test bank loaded and `live` instances of its event created, not started.
struct Pool
{
    ZevoTest::TempFolder folder;
    Sarnel::System* system = nullptr;
    Sarnel::EventDescription* description = nullptr;

    bool load(benchmark::State& state, int live)
    {
        PublicApiTest::TestBank bank;
        if (!PublicApiTest::writeTestBank(folder.path(), 4800, &bank)) {
            state.SkipWithError("no bank");
            return false;
        }
        initializeDebug(0, ZEVO_DEBUG_MODE_DEBUGGER, nullptr, nullptr);
        Sarnel::System::create(&system);
        Zevo::System* engine = nullptr;
        system->getLowLevelSystem(&engine);
        engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
        Sarnel::Bank* loaded = nullptr;
        if (system->initialize(256, 0, 0, nullptr) != ZEVO_OK
            || system->loadBankFile(bank.bankPath.c_str(), 0, &loaded) != ZEVO_OK
            || system->getEvent("event:/Test", &description) != ZEVO_OK) {
            state.SkipWithError("no event");
            return false;
        }
        for (int i = 0; i < live; i++) {
            Sarnel::EventInstance* instance = nullptr;
            if (description->createInstance(&instance) != ZEVO_OK) {
                state.SkipWithError("createInstance failed");
                return false;
            }
        }
        if (system->update() != ZEVO_OK) {
            state.SkipWithError("update failed");
            return false;
        }
        return true;
    }
    ~Pool()
    {
        if (system)
            system->release();
    }
};

/// One update with no command beside `live` created-not-started instances.
void BM_UpdateBesideIdlePool(benchmark::State& state)
{
    Pool pool;
    if (!pool.load(state, (int)state.range(0)))
        return;
    for (auto _ : state)
        if (pool.system->update() != ZEVO_OK)
            state.SkipWithError("update failed");
}
BENCHMARK(BM_UpdateBesideIdlePool)
    ->Arg(500)
    ->Arg(4000)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

/// One instance created beside `live` others, its creation carried out by an update; its release and the
/// update that carries that out are not timed, so the pool stays the same size.
void BM_CreateBesidePool(benchmark::State& state)
{
    Pool pool;
    if (!pool.load(state, (int)state.range(0)))
        return;
    for (auto _ : state) {
        Sarnel::EventInstance* instance = nullptr;
        if (pool.description->createInstance(&instance) != ZEVO_OK || pool.system->update() != ZEVO_OK)
            state.SkipWithError("creation failed");
        state.PauseTiming();
        if (instance)
            instance->release();
        pool.system->update();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateBesidePool)
    ->Arg(500)
    ->Arg(4000)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

} // namespace
