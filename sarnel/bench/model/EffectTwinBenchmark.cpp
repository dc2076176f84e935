// A built-in effect's property set through its twin (name to DSP parameter index, stored, pushed
// in the value's type), against setting the same runtime parameter through its handle directly.
#include "TwinBenchProject.h"

#include "Model/Runtime/RuntimeBuiltInEffect.h"
#include "Model/Runtime/RuntimeBusEffectChain.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "Model/WorkspaceModelClasses.h"

#include "zevo_modelhandle.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QVariant>

#include <memory>

namespace {

constexpr int kLowpassSimple = 19;

// A bus of an event's own mixer, its chain and a simple low-pass in it, all valid, in a new
// project running a sound system.
struct EffectBench : TwinBenchProject
{
    EffectBench()
    {
        bus = std::make_unique<RuntimeMasterBus>(QUuid::createUuid(), workspace, RuntimeBus::EventMixerBus);
        chain = std::make_unique<RuntimeBusEffectChain>(workspace);
        chain->mBus.setTarget(bus.get());
        filter = std::make_unique<RuntimeBuiltInEffect>(QUuid::createUuid(), kLowpassSimple, workspace);
        filter->setChainPosition(chain.get(), 0);
    }
    ~EffectBench()
    {
        filter.reset();
        chain.reset();
        bus.reset();
        project.reset();
    }
    bool ready() { return system->runtime() && filter->hasResolvedEffect(); }

    std::unique_ptr<RuntimeMasterBus> bus;
    std::unique_ptr<RuntimeBusEffectChain> chain;
    std::unique_ptr<RuntimeBuiltInEffect> filter;
};

void BM_EffectTwinSetPropertyValue(benchmark::State& state)
{
    registerWorkspaceModelClasses();
    EffectBench bench;
    if (!bench.ready()) {
        state.SkipWithError("no runtime effect");
        return;
    }
    const QString cutoff = QStringLiteral("cutoff");
    float value = 100.0f;
    for (auto _ : state) {
        bench.filter->setPropertyValue(cutoff, QVariant(value));
        value = value < 10000.0f ? value + 1.0f : 100.0f;
    }
}

void BM_EffectParameterHandleSetValueFloat(benchmark::State& state)
{
    registerWorkspaceModelClasses();
    EffectBench bench;
    if (!bench.ready()) {
        state.SkipWithError("no runtime effect");
        return;
    }
    Zevo::EffectParameterHandle parameter(
        QUuid_toZevoGuid(bench.filter->id()), bench.filter->effectHandle().mixinLookup(), 0);
    float value = 100.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parameter.setValueFloat(value));
        value = value < 10000.0f ? value + 1.0f : 100.0f;
    }
}

} // namespace

BENCHMARK(BM_EffectTwinSetPropertyValue);
BENCHMARK(BM_EffectParameterHandleSetValueFloat);
