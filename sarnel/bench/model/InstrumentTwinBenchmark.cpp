// 1,000 single sounds with their settings placed on a game parameter and routed into a track's
// bus, becoming valid and torn down through their twins, against making and destroying the
// same runtime instruments through the runtime's handles directly.
#include "TwinBenchProject.h"

#include "Model/NewObject.h"
#include "Model/Runtime/RuntimeAudioTrack.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "Model/Runtime/RuntimeParameter.h"
#include "Model/Runtime/RuntimeSingleSound.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "Model/WorkspaceModelClasses.h"
#include "ObjectGraphBatch.h"
#include "SoundSystem.h"
#include "Workspace.h"

#include "zevo_runtime_manager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace persistence_test;

namespace {

// Both benchmarks use this count, which keeps their times directly comparable.
constexpr int kSounds = 1000;

// A new project whose data set runs a sound system, with an event twin, a game parameter and a
// track on an event mixer's master bus, all valid.
struct TwinBench : TwinBenchProject
{
    // The track is linked to both the event and the bus, and the parameter gets its range before
    // its owner. The range of 0 to 10 has room for the sounds, which start at 0 to 9 and last 1.
    TwinBench()
    {
        event = std::make_unique<RuntimeObject>(workspace);
        bus = std::make_unique<RuntimeMasterBus>(QUuid::createUuid(), workspace, RuntimeBus::EventMixerBus);
        track = std::make_unique<RuntimeGroupTrack>(workspace);
        track->findLink("event")->setTarget(event.get());
        track->findLink("mixerStrip")->setTarget(bus.get());
        parameter = std::make_unique<RuntimeGameParameter>(QUuid::createUuid(), 0, workspace);
        parameter->setRange(0.0, 10.0);
        parameter->setOwner(event.get());
    }
    // The twins go in the reverse order of their making, so the track is gone before the bus and
    // the event it links to. The project comes last, because the twins were made with its
    // workspace.
    ~TwinBench()
    {
        parameter.reset();
        track.reset();
        bus.reset();
        event.reset();
        project.reset();
    }
    bool ready() { return system->runtime() && track->isValid() && parameter->isValid(); }

    // Stands for the event: valid on its own, with no runtime object.
    std::unique_ptr<RuntimeObject> event;
    std::unique_ptr<RuntimeMasterBus> bus;
    std::unique_ptr<RuntimeGroupTrack> track;
    std::unique_ptr<RuntimeGameParameter> parameter;
};

// Start positions repeat every ten sounds: index 37 starts at 7 and ends at 8, so 100 of the 1,000
// sounds share each start. The values here have counterparts in the handle benchmark; change both
// together.
void configure(RuntimeSingleSound& sound, int index)
{
    sound.setStart(index % 10);
    sound.setLength(1.0);
    sound.setVolume(-6.0f);
    sound.setPitch(2.0f);
    sound.setLooping(true);
    sound.setMaxVoices(8);
    sound.setTriggerProbability(50.0f);
    sound.setLeftTrim(0.25);
}

void BM_InstrumentTwinsBuildAndTearDown(benchmark::State& state)
{
    registerWorkspaceModelClasses();
    TwinBench bench;
    if (!bench.ready()) {
        state.SkipWithError("no runtime");
        return;
    }
    // Everything except the parameter link is done before the loop. The sounds wait with settings
    // and track in place, so that setting the one remaining link is what the loop measures.
    std::vector<std::unique_ptr<RuntimeSingleSound>> sounds;
    for (int i = 0; i < kSounds; ++i) {
        sounds.push_back(std::make_unique<RuntimeSingleSound>(QUuid::createUuid(), bench.workspace));
        configure(*sounds.back(), i);
        sounds.back()->findLink("audioTrack")->setTarget(bench.track.get());
    }
    for (auto _ : state) {
        // All sounds are placed on the parameter before the first is taken off, so the list grows
        // to 1,000 in each pass. Setting the link back to null leaves the twins ready for the next
        // pass.
        for (auto& sound : sounds)
            sound->findLink("parameter")->setTarget(bench.parameter.get());
        for (auto& sound : sounds)
            sound->findLink("parameter")->setTarget(nullptr);
    }
    state.counters["sounds"] = kSounds;
    sounds.clear();
}

// The same instruments, settings, placement and routing made through the handles.
void BM_InstrumentsThroughHandles(benchmark::State& state)
{
    registerWorkspaceModelClasses();
    TwinBench bench;
    if (!bench.ready()) {
        state.SkipWithError("no runtime");
        return;
    }
    Zevo::Manager* manager = bench.system->runtime();
    // The bus input and the parameter's instrument list are looked up once, so the loop times the
    // work on the instruments and not these lookups.
    Zevo::BusWithInputsHandle input = bench.bus->busWithInputsHandle();
    Zevo::ParameterLayoutInstrumentListHandle layout = bench.parameter->parameterLayoutHandle().instruments();
    std::vector<QUuid> ids;
    for (int i = 0; i < kSounds; ++i)
        ids.push_back(QUuid::createUuid());
    std::vector<Zevo::WaveformInstrumentHandle> handles(kSounds);
    for (auto _ : state) {
        for (int i = 0; i < kSounds; ++i) {
            Zevo::WaveformInstrumentHandle& h = handles[size_t(i)];
            manager->createWaveformInstrument(QUuid_toZevoGuid(ids[size_t(i)]), &h);
            h.setResource(Zevo::LooseWaveformResourceHandle());
            h.setOutputChannelLayout(2, 1);
            input.add(h);
            // The position follows the same index % 10 as configure(), and 1.0f is the length set
            // there.
            layout.add(h, float(i % 10), 1.0f);
            h.setTriggerChance(50.0f);
            h.setTriggerDelay(0.0f, 0.0f);
            h.setQuantization(0, 0);
            h.setInitialSeekPercent(0.0f);
            h.setLeftTrimOffset(12000);
            h.setMaximumPolyphony(8);
            h.setCutoff(false);
            h.setPolyphonyLimitBehavior(2);
            h.setVolume(-6.0f);
            h.setPitch(2.0f);
            // Stands against setLooping(true) on the twin's side.
            h.setLoopCount(-1);
        }
        for (int i = 0; i < kSounds; ++i) {
            Zevo::WaveformInstrumentHandle& h = handles[size_t(i)];
            // The instrument is removed with the same position and length it was added with. It
            // then leaves the bus, gives up its resource and is destroyed, so the next pass can
            // create instruments with the same ids in the same handles.
            layout.remove(h, float(i % 10), 1.0f);
            input.remove(h);
            h.setResource(Zevo::LooseWaveformResourceHandle());
            h.destroy();
        }
    }
    state.counters["sounds"] = kSounds;
}

} // namespace

// No argument is passed, since both functions take their size from kSounds.
BENCHMARK(BM_InstrumentTwinsBuildAndTearDown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstrumentsThroughHandles)->Unit(benchmark::kMillisecond);
