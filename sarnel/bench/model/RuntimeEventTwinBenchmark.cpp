// 1,000 events built in the runtime and torn down again through their twins (event, timeline,
// master bus, input bus and settings), against the same runtime objects made and destroyed
// through the runtime's handles directly, in the same run.
#include "../../tests/persistence/ProjectGraph.h"

#include "Model/Runtime/RuntimeEvent.h"
#include "Model/Runtime/RuntimeEventAutomatableProperties.h"
#include "Model/Runtime/RuntimeEventMasterBus.h"
#include "Model/Runtime/RuntimeGuid.h"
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

// One event's twins, linked as the event model links them, held invalid until the run.
struct EventTwins
{
    explicit EventTwins(QObject* parent)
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
    }

    RuntimeEvent event;
    RuntimeTimeline timeline;
    RuntimeEventMasterBus masterBus;
    RuntimeInputBus input;
    RuntimeEventAutomatableProperties properties;
};

void BM_EventTwinsBuildAndTearDown(benchmark::State& state)
{
    registerWorkspaceModelClasses();
    RunningProject running;
    std::vector<std::unique_ptr<EventTwins>> events;
    for (int i = 0; i < int(state.range(0)); ++i)
        events.push_back(std::make_unique<EventTwins>(running.workspace));
    // The twins must really build, or the run measures nothing.
    EventTwins& first = *events.front();
    first.event.setHeldInvalid(false);
    const bool builds = first.masterBus.isValid() && first.properties.isValid() && first.event.eventHandle().model();
    first.event.setHeldInvalid(true);
    if (!builds) {
        state.SkipWithError("the twins did not become valid");
        return;
    }
    for (auto _ : state) {
        for (auto& twins : events)
            twins->event.setHeldInvalid(false);
        for (auto& twins : events)
            twins->event.setHeldInvalid(true);
    }
    state.counters["events"] = double(state.range(0));
}

void BM_SameObjectsThroughHandles(benchmark::State& state)
{
    registerWorkspaceModelClasses();
    RunningProject running;
    Zevo::Manager* runtime = running.sound->runtime();
    const int count = int(state.range(0));
    std::vector<ZEVO_GUID> ids;
    for (int i = 0; i < count * 4; ++i)
        ids.push_back(QUuid_toZevoGuid(QUuid::createUuid()));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            Zevo::InputBusHandle input;
            runtime->createInputBus(ids[i * 4], &input);
            input.setVolume(0.0f);
            Zevo::EventHandle event;
            runtime->createEvent(ids[i * 4 + 1], &event);
            Zevo::TimelineHandle timeline;
            runtime->createTimeline(ids[i * 4 + 2], &timeline);
            event.assignTimeline(timeline);
            Zevo::MasterBusHandle master;
            runtime->createMasterBus(ids[i * 4 + 3], false, &master);
            event.assignMasterTrack(master);
            event.assignInputBus(input);
            event.setSchedulingMode(0);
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
            event.destroy();
            input.destroy();
        }
    }
    state.counters["events"] = double(count);
}

} // namespace

BENCHMARK(BM_EventTwinsBuildAndTearDown)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameObjectsThroughHandles)->Arg(1000)->Unit(benchmark::kMillisecond);
