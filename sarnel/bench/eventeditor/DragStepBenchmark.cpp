// One step of dragging a selection of instruments along a track of overlapping instruments,
// each pair crossfaded, as the event editor moves them: 500 instruments against 10 in one run.
// The cost of a step is linear when the per-instrument ratio stays near 1.
#include "Model/AutomationModelClasses.h"
#include "Model/Event.h"
#include "Model/EventModelClasses.h"
#include "Model/GroupTrack.h"
#include "Model/MasterEventFolder.h"
#include "Model/Module.h"
#include "Model/NewObject.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"
#include "Model/WorkspaceModelClasses.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "ToolSettingsClasses.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"
#include "bench_minimal.h"
#include "../BenchFixture.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <memory>

namespace {

// An event whose first group track holds a row of instruments, each overlapping the next.
struct DragRow
{
    explicit DragRow(int count)
    {
        project = std::make_unique<WorkspaceDataSet>();
        Workspace* workspace = project->workspace();
        UndoMacroScope macro(QStringLiteral("Bench"));
        ManagedObjectPtr made = createNewObject(workspace->masterEventFolder(), QStringLiteral("Event"));
        held.append(made);
        event = qobject_cast<Event*>(made.data());
        event->setUpNewEvent(workspace, true);
        event->addGroupTrack(QString());
        GroupTrack* track = event->groupTracks().first();
        for (int i = 0; i < count; ++i) {
            ManagedObjectPtr sound = createNewObject(event, QStringLiteral("SingleSound"));
            held.append(sound);
            auto* module = qobject_cast<Module*>(sound.data());
            module->setAudioTrack(track, false);
            module->setParameter(event->timeline(), false);
            module->setStart(i * 1.0, false);
            module->setLength(1.5, true);
            modules.append(module);
        }
    }

    // One move of every instrument by the delta, in one undo step as a drag's move is.
    void step(double delta)
    {
        UndoMacroScope macro(QStringLiteral("Move Selection"));
        for (Module* module : qAsConst(modules))
            module->setStart(module->start() + delta, true);
    }

    std::unique_ptr<WorkspaceDataSet> project;
    QList<ManagedObjectPtr> held;
    Event* event = nullptr;
    QList<Module*> modules;
};

struct DragRows
{
    DragRows()
    {
        registerAutomationModelClasses();
        registerProjectModelClasses();
        registerWorkspaceModelClasses();
        registerEventModelClasses();
        registerToolSettingsClasses();
        ModelManager::instance();
        small = std::make_unique<DragRow>(10);
        large = std::make_unique<DragRow>(500);
    }
    std::unique_ptr<DragRow> small;
    std::unique_ptr<DragRow> large;
};

void BM_DragStepOf500InstrumentsAgainst10(benchmark::State& state)
{
    DragRows& rows = ZevoBench::fixture<DragRows>();
    double smallSeconds = 0;
    double largeSeconds = 0;
    double direction = 0.01;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        rows.small->step(direction);
        smallSeconds += timer.nsecsElapsed() * 1e-9;
        timer.restart();
        rows.large->step(direction);
        largeSeconds += timer.nsecsElapsed() * 1e-9;
        direction = -direction;
    }
    const double iterations = double(state.iterations());
    state.counters["ms500"] = largeSeconds / iterations * 1e3;
    state.counters["ms10"] = smallSeconds / iterations * 1e3;
    // The cost per instrument of the large step over the small one's.
    state.counters["perItemRatio"] = (largeSeconds / 500.0) / (smallSeconds / 10.0);
}
BENCHMARK(BM_DragStepOf500InstrumentsAgainst10)->Unit(benchmark::kMillisecond)->Iterations(ZevoBench::iterations(20));

} // namespace
