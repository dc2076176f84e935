// Building and destroying 1,000 events through the tool runtime's creation family and handles (timeline,
// master track, input bus, four waveform instruments with resources, a parameter with its layout, a
// controller with its curve), against allocating and freeing the same model objects directly.
#include "zevo_curvemodel.h"
#include "zevo_debug.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_parametermodel.h"
#include "zevo_resourcemodel.h"
#include "zevo_runtime_manager.h"
#include "zevo_timelinemodel.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace Zevo;

namespace {

const int kEvents = 1000;
const int kPerEvent = 14; // ids used per event

ZEVO_GUID idOf(uint32_t n)
{
    uint32_t words[4] = {n * 2654435761u + 1u, n, ~n, 0x9e3779b9u};
    ZEVO_GUID id;
    memcpy(&id, words, sizeof(id));
    return id;
}

struct EventSet
{
    EventHandle event;
    TimelineHandle timeline;
    MasterBusHandle master;
    InputBusHandle input;
    WaveformInstrumentHandle instruments[4];
    LooseWaveformResourceHandle resources[4];
    ParameterHandle parameter;
    ParameterLayoutHandle layout;
    ControllerHandle controller;
};

void BM_FamilyAndHandles(benchmark::State& state)
{
    initializeDebug(0, ZEVO_DEBUG_MODE_DEBUGGER, nullptr, nullptr);
    Manager* m = nullptr;
    if (Manager::create(true, &m) != ZEVO_OK || m->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT) != ZEVO_OK
        || m->init(64, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, ZEVO_INIT_THREAD_UNSAFE, nullptr) != ZEVO_OK) {
        state.SkipWithError("no runtime");
        return;
    }
    std::vector<EventSet> sets(kEvents);
    for (auto _ : state) {
        bool ok = true;
        for (int e = 0; e < kEvents; e++) {
            EventSet& s = sets[(size_t)e];
            const uint32_t base = (uint32_t)(e * kPerEvent) + 1;
            ok &= m->createEvent(idOf(base), &s.event) == ZEVO_OK;
            ok &= m->createTimeline(idOf(base + 1), &s.timeline) == ZEVO_OK;
            ok &= m->createMasterBus(idOf(base + 2), false, &s.master) == ZEVO_OK;
            ok &= m->createInputBus(idOf(base + 3), &s.input) == ZEVO_OK;
            for (uint32_t i = 0; i < 4; i++) {
                ok &= m->createWaveformInstrument(idOf(base + 4 + i), &s.instruments[i]) == ZEVO_OK;
                ok &= m->createLooseWaveformResource(idOf(base + 8 + i), &s.resources[i]) == ZEVO_OK;
            }
            ok &= m->createParameter(idOf(base + 12), false, 0, &s.parameter) == ZEVO_OK;
            ok &= m->createParameterLayout(idOf(base + 12), &s.layout) == ZEVO_OK;
            ok &= m->createController(idOf(base + 13), idOf(base + 13), &s.controller) == ZEVO_OK;
            // Link them as the tool does: the event's timeline, master track and input bus, the layout's parameter.
            ok &= s.event.assignTimeline(s.timeline) == ZEVO_OK;
            ok &= s.event.assignMasterTrack(s.master) == ZEVO_OK;
            ok &= s.event.assignInputBus(s.input) == ZEVO_OK;
            ok &= s.layout.connectParameter(s.parameter) == ZEVO_OK;
            ok &= s.event.parameterLayouts().add(s.layout) == ZEVO_OK;
            ok &= static_cast<ControllerOwnerHandle&>(s.layout).controllers().add(s.controller) == ZEVO_OK;
            for (uint32_t i = 0; i < 4; i++) {
                ok &= s.instruments[i].setResource(s.resources[i]) == ZEVO_OK;
                ok &= s.timeline.timeLockedInstruments().add(s.instruments[i], i * 48000, 48000) == ZEVO_OK;
            }
        }
        for (EventSet& s : sets) {
            for (int i = 0; i < 4; i++) {
                ok &= s.instruments[i].destroy() == ZEVO_OK;
                ok &= s.resources[i].destroy() == ZEVO_OK;
            }
            ok &= s.controller.destroy() == ZEVO_OK; // also releases its curve
            ok &= s.layout.destroy() == ZEVO_OK;
            ok &= s.parameter.destroy() == ZEVO_OK;
            ok &= s.input.destroy() == ZEVO_OK;
            // The event's release also releases its timeline and master track.
            ok &= s.event.destroy() == ZEVO_OK;
        }
        if (!ok) {
            state.SkipWithError("a creation or release failed");
            break;
        }
    }
    m->release();
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_FamilyAndHandles)->Unit(benchmark::kMillisecond);

template <typename T, typename... A> T* allocate(A... args)
{
    void* block = ZEVO_Memory_Calloc(sizeof(T));
    return new (block) T(args...);
}

void BM_DirectAllocation(benchmark::State& state)
{
    initializeDebug(0, ZEVO_DEBUG_MODE_DEBUGGER, nullptr, nullptr);
    std::vector<ModelBase*> made;
    made.reserve((size_t)kEvents * 16);
    for (auto _ : state) {
        for (int e = 0; e < kEvents; e++) {
            const uint32_t base = (uint32_t)(e * kPerEvent) + 1;
            EventModel* event = allocate<EventModel>(idOf(base), NULL_GUID);
            TimelineModel* timeline = allocate<TimelineModel>(idOf(base + 1));
            MasterBusModel* master = allocate<MasterBusModel>(idOf(base + 2), false);
            InputBusModel* input = allocate<InputBusModel>(idOf(base + 3));
            event->mTimeline = timeline->id();
            timeline->mOwner = event->id();
            event->mMasterTrack = master->id();
            master->mOwnerEvent = event->id();
            event->mInputBus = input->id();
            input->mOwnerEvent = event->id();
            made.push_back(event);
            made.push_back(timeline);
            made.push_back(master);
            made.push_back(input);
            for (uint32_t i = 0; i < 4; i++) {
                WaveformInstrumentModel* instrument = allocate<WaveformInstrumentModel>(idOf(base + 4 + i));
                LooseWaveformResourceModel* resource = allocate<LooseWaveformResourceModel>(idOf(base + 8 + i));
                instrument->mResource = resource->id();
                instrument->mTimeline = timeline->id();
                timeline->mTimeLockedInstruments.add(TimelineEntry { instrument->id(), i * 48000, 48000 });
                made.push_back(instrument);
                made.push_back(resource);
            }
            ParameterModel* parameter = allocate<ParameterModel>(idOf(base + 12), false, 0u);
            ParameterLayoutModel* layout = allocate<ParameterLayoutModel>(idOf(base + 12));
            parameter->mLayouts.add(layout->id());
            layout->mParameter = parameter->id();
            ControllerModel* controller = allocate<ControllerModel>(idOf(base + 13));
            layout->mParent = event->id();
            event->mParameterLayouts.add(layout->id());
            layout->mControllers.add(controller->id());
            controller->mInput = layout->id();
            made.push_back(parameter);
            made.push_back(layout);
            made.push_back(controller);
            made.push_back(allocate<CurveModel>(idOf(base + 13), idOf(base + 13)));
        }
        benchmark::DoNotOptimize(made.data());
        for (ModelBase* model : made) {
            model->~ModelBase();
            ZEVO_Memory_Free(model);
        }
        made.clear();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_DirectAllocation)->Unit(benchmark::kMillisecond);

} // namespace
