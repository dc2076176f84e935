// 1,000 events built in the runtime and torn down again through their twins (event, timeline,
// master bus, input bus, settings, and four sounds on the timeline whose volumes the timeline
// automates), against the same runtime objects made and destroyed through the runtime's handles
// directly, in the same run. Both sides run in two orders: each event torn down as soon as it
// is built, or all built before the first is torn down (a project's open and close).
#include "../../tests/persistence/ProjectGraph.h"

#include "LinearCurveStrategy.h"
#include "Model/Runtime/RuntimeAudioTrack.h"
#include "Model/Runtime/RuntimeAutomatableObjectProperty.h"
#include "Model/Runtime/RuntimeAutomationCurve.h"
#include "Model/Runtime/RuntimeAutomationScale.h"
#include "Model/Runtime/RuntimeAutomationTrack.h"
#include "Model/Runtime/RuntimeEvent.h"
#include "Model/Runtime/RuntimeEventAutomatableProperties.h"
#include "Model/Runtime/RuntimeEventMasterBus.h"
#include "Model/Runtime/RuntimeGuid.h"
#include "Model/Runtime/RuntimeSingleSound.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "Model/Runtime/RuntimeTimeline.h"
#include "Model/NewObject.h"
#include "Model/WorkspaceModelClasses.h"
#include "ObjectGraphBatch.h"
#include "SoundSystem.h"
#include "Workspace.h"

#include "zevo_runtime_manager.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace persistence_test;

namespace {

// A new project whose root is in the object graph, with a running sound system.
struct RunningProject
{
    RunningProject()
        : project(folder.path())
    {
        workspace = qobject_cast<Workspace*>(project.create(QStringLiteral("Workspace")));
        initializeNewObject(workspace);
        workspace->objectCreated();
        project.dataSet->setRootObject(workspace);
        project.dataSet->recoverSingletons();
        sound = new SoundSystem(project.dataSet);
        sound->reinitialize();
    }

    QTemporaryDir folder;
    Project project;
    Workspace* workspace = nullptr;
    SoundSystem* sound = nullptr;
};

// Sound settings as a designer leaves them; the sounds follow one another on the timeline.
void configure(RuntimeSingleSound& sound, int index)
{
    sound.setStart(index);
    sound.setLength(1.0);
    sound.setVolume(-6.0f);
    sound.setPitch(2.0f);
    sound.setMaxVoices(8);
}

// A sound on the event's track and timeline, its volume automated by a two-point curve.
struct AutomatedSound
{
    AutomatedSound(QObject* parent, int index, RuntimeObject* track, RuntimeTimeline* timeline,
        RuntimeAutomationScale* scale)
        : sound(QUuid::createUuid(), parent)
        , volume(QStringLiteral("volume"), parent)
        , automation(QUuid::createUuid(), parent)
        , curve(QUuid::createUuid(), parent)
    {
        configure(sound, index);
        sound.findLink("audioTrack")->setTarget(track);
        sound.findLink("parameter")->setTarget(timeline);
        volume.mOwner.setTarget(&sound);
        volume.mScale.setTarget(scale);
        volume.setCombiningBehaviour(0);
        automation.mAutomatableObjectProperty.setTarget(&volume);
        curve.addPoint(QUuid::createUuid(), index, 0.0f, 0.0f, false);
        curve.addPoint(QUuid::createUuid(), index + 1.0, -12.0f, 0.0f, false);
        curve.mAutomationTrack.setTarget(&automation);
        curve.mParameter.setTarget(timeline);
    }

    RuntimeSingleSound sound;
    RuntimeAutomatableObjectProperty volume;
    RuntimeAutomationTrack automation;
    RuntimeAutomationCurve curve;
};

// One event's twins, linked as the event model links them, held invalid until the run.
struct EventTwins
{
    EventTwins(QObject* parent, RuntimeAutomationScale* scale, int soundCount)
        : event(QUuid::createUuid(), nullptr, parent)
        , timeline(QUuid::createUuid(), parent)
        , masterBus(QUuid::createUuid(), parent)
        , input(QUuid::createUuid(), parent)
        , properties(QUuid::createUuid(), parent)
    {
        event.setHeldInvalid(true);
        timeline.setOwner(&event);
        masterBus.mOwnerOfEventMasterBus.setTarget(&event);
        properties.mOwner.setTarget(&event);
        event.mInput.setTarget(&input);
        if (soundCount == 0)
            return;
        track = std::make_unique<RuntimeGroupTrack>(parent);
        track->findLink("event")->setTarget(&event);
        track->findLink("mixerStrip")->setTarget(&masterBus);
        for (int i = 0; i < soundCount; ++i)
            sounds.push_back(std::make_unique<AutomatedSound>(parent, i, track.get(), &timeline, scale));
    }

    RuntimeEvent event;
    RuntimeTimeline timeline;
    RuntimeEventMasterBus masterBus;
    RuntimeInputBus input;
    RuntimeEventAutomatableProperties properties;
    // The sounds' track, only when there are sounds.
    std::unique_ptr<RuntimeGroupTrack> track;
    std::vector<std::unique_ptr<AutomatedSound>> sounds;
};

// The volume scale the automated sounds share: -80 to 10 dB.
std::unique_ptr<RuntimeAutomationScale> volumeScale(QObject* parent)
{
    auto scale = std::make_unique<RuntimeAutomationScale>(QUuid::createUuid(), parent);
    scale->updateMappingPoints(std::make_shared<LinearCurveStrategy>(-80.0f, -80.0f, 10.0f, 10.0f));
    return scale;
}

void BM_EventTwinsBuildAndTearDown(benchmark::State& state)
{
    registerWorkspaceModelClasses();
    RunningProject running;
    const std::unique_ptr<RuntimeAutomationScale> scale = volumeScale(running.workspace);
    std::vector<std::unique_ptr<EventTwins>> events;
    for (int i = 0; i < int(state.range(0)); ++i)
        events.push_back(std::make_unique<EventTwins>(running.workspace, scale.get(), int(state.range(1))));
    // The twins must really build, or the run measures nothing.
    EventTwins& first = *events.front();
    first.event.setHeldInvalid(false);
    bool builds = first.masterBus.isValid() && first.properties.isValid() && first.event.eventHandle().model();
    for (const auto& sound : first.sounds)
        builds = builds && sound->curve.isValid() && sound->sound.waveformInstrumentHandle().model();
    first.event.setHeldInvalid(true);
    if (!builds) {
        state.SkipWithError("the twins did not become valid");
        return;
    }
    const bool allThenTearDown = state.range(2) != 0;
    for (auto _ : state) {
        if (allThenTearDown) {
            for (auto& twins : events)
                twins->event.setHeldInvalid(false);
            for (auto& twins : events)
                twins->event.setHeldInvalid(true);
            continue;
        }
        for (auto& twins : events) {
            twins->event.setHeldInvalid(false);
            twins->event.setHeldInvalid(true);
        }
    }
    state.counters["events"] = double(state.range(0));
    state.counters["sounds"] = double(state.range(0) * state.range(1));
}

// The runtime objects of one event made through the handles, as the twins make them.
struct EventThroughHandles
{
    Zevo::InputBusHandle input;
    Zevo::EventHandle event;
    Zevo::TimelineHandle timeline;
    Zevo::MasterBusHandle master;
    std::vector<Zevo::WaveformInstrumentHandle> sounds;
    std::vector<Zevo::ControllerHandle> controllers;

    void build(Zevo::Manager* runtime, const ZEVO_GUID* id, int soundCount, RuntimeAutomationScale* scale)
    {
        sounds.resize(size_t(soundCount));
        controllers.resize(size_t(soundCount));
        runtime->createInputBus(id[0], &input);
        input.setVolume(0.0f);
        runtime->createEvent(id[1], &event);
        runtime->createTimeline(id[2], &timeline);
        event.assignTimeline(timeline);
        runtime->createMasterBus(id[3], false, &master);
        event.assignMasterTrack(master);
        event.assignInputBus(input);
        event.setSchedulingMode(soundCount > 1 ? 1 : 0);
        master.setMaximumPolyphony(2147483647);
        master.setPolyphonyLimitBehavior(2);
        master.setPitch(0.0f);
        master.setMute(false);
        master.setVolume(0.0f);
        event.setMaximumPolyphony(2147483647);
        event.setPolyphonyLimitBehavior(2);
        event.setPriority(128);
        event.setTriggerCooldown(0.0f);
        event.setDopplerScale(0.0f);
        for (int s = 0; s < soundCount; ++s) {
            Zevo::WaveformInstrumentHandle& h = sounds[size_t(s)];
            runtime->createWaveformInstrument(id[4 + 2 * s], &h);
            h.setResource(Zevo::LooseWaveformResourceHandle());
            h.setOutputChannelLayout(2, 1);
            master.toBusWithInputs().add(h);
            timeline.timeLockedInstruments().add(h, uint32_t(s * 48000), 48000);
            h.setTriggerChance(100.0f);
            h.setTriggerDelay(0.0f, 0.0f);
            h.setQuantization(0, 0);
            h.setInitialSeekPercent(0.0f);
            h.setLeftTrimOffset(0);
            h.setMaximumPolyphony(8);
            h.setCutoff(false);
            h.setPolyphonyLimitBehavior(2);
            h.setVolume(-6.0f);
            h.setPitch(2.0f);
            h.setLoopCount(0);
            Zevo::PropertyHandle volume = h.volume();
            volume.setAutomationMethod(0);
            volume.setType(0);
            volume.assignMapping(scale->mappingHandle());
            Zevo::ControllerHandle& c = controllers[size_t(s)];
            runtime->createController(id[5 + 2 * s], id[5 + 2 * s], &c);
            volume.controllers().add(c);
            timeline.controllers().add(c);
            Zevo::CurveHandle curve(c.id(), c.lookup());
            int index = 0;
            curve.points().insert(uint32_t(s * 48000), 0.0f, 0.0f, 0, &index);
            curve.points().insert(uint32_t((s + 1) * 48000), -12.0f, 0.0f, 0, &index);
        }
    }

    void tearDown()
    {
        for (size_t s = 0; s < sounds.size(); ++s) {
            Zevo::WaveformInstrumentHandle& h = sounds[s];
            Zevo::CurveHandle curve(controllers[s].id(), controllers[s].lookup());
            curve.points().remove(0);
            curve.points().remove(0);
            controllers[s].destroy();
            timeline.timeLockedInstruments().remove(h);
            master.toBusWithInputs().remove(h);
            h.setResource(Zevo::LooseWaveformResourceHandle());
            h.destroy();
        }
        event.destroy();
        input.destroy();
    }
};

// Arguments: events, automated sounds per event, and whether every event is made before the
// first is destroyed (as the twins run does) or each is destroyed right after it is made.
void BM_SameObjectsThroughHandles(benchmark::State& state)
{
    registerWorkspaceModelClasses();
    RunningProject running;
    const std::unique_ptr<RuntimeAutomationScale> scale = volumeScale(running.workspace);
    Zevo::Manager* runtime = running.sound->runtime();
    const int count = int(state.range(0));
    const int soundCount = int(state.range(1));
    const bool allThenTearDown = state.range(2) != 0;
    const int idsPerEvent = 4 + 2 * soundCount;
    std::vector<ZEVO_GUID> ids;
    for (int i = 0; i < count * idsPerEvent; ++i)
        ids.push_back(QUuid_toZevoGuid(QUuid::createUuid()));
    std::vector<EventThroughHandles> events(size_t(allThenTearDown ? count : 1));
    for (auto _ : state) {
        if (allThenTearDown) {
            for (int i = 0; i < count; ++i)
                events[size_t(i)].build(runtime, &ids[size_t(i * idsPerEvent)], soundCount, scale.get());
            for (int i = 0; i < count; ++i)
                events[size_t(i)].tearDown();
            continue;
        }
        for (int i = 0; i < count; ++i) {
            events[0].build(runtime, &ids[size_t(i * idsPerEvent)], soundCount, scale.get());
            events[0].tearDown();
        }
    }
    state.counters["events"] = double(count);
    state.counters["sounds"] = double(count * soundCount);
}

} // namespace

// Arguments: events, automated sounds per event, and whether every event becomes valid before
// the first is torn down (1) or each is torn down right after it became valid (0), as the
// handle reference's third argument.
BENCHMARK(BM_EventTwinsBuildAndTearDown)
    ->Args({ 1000, 0, 0 })
    ->Args({ 1000, 4, 0 })
    ->Args({ 1000, 0, 1 })
    ->Args({ 1000, 4, 1 })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameObjectsThroughHandles)
    ->Args({ 1000, 0, 0 })
    ->Args({ 1000, 4, 0 })
    ->Args({ 1000, 0, 1 })
    ->Args({ 1000, 4, 1 })
    ->Unit(benchmark::kMillisecond);
