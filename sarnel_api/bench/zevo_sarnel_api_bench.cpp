// The public runtime interface: one queued command (a listener weight) submitted and carried out by the next
// update, per call, in a synchronous runtime; and event instances created, started, stopped and released
// through the public calls, with one update per batch.
#include "public_api_support.h"
#include "zevo.h"
#include "zevo_debug.h"
#include "zevo_sarnel.h"
#include "zevo_test_support.h"

#include <benchmark/benchmark.h>

using namespace Zevo;

namespace {

Sarnel::System* startSystem()
{
    initializeDebug(0, ZEVO_DEBUG_MODE_DEBUGGER, nullptr, nullptr);
    Sarnel::System* system = nullptr;
    Sarnel::System::create(&system);
    Zevo::System* engine = nullptr;
    system->getLowLevelSystem(&engine);
    engine->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT);
    system->initialize(256, 0, 0, nullptr);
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

} // namespace
