// What a designer does to every event of a generated project (make_large_project's), at 250 and
// 4,000 events (SARNEL_BENCH_EVENTS sets the small size, the large one is 16 times it), in one run:
// the delete of every event as one edit, its undo and its redo: the processor seconds of each at
// both sizes and the large size's cost as a multiple of the small one's (16 for a linear cost).
#include "../../tests/app/ProjectTestSupport.h"
#include "AssetBrowser/AssetCommands.h"
#include "GeneratedProjects.h"
#include "ManagedObject.h"
#include "Model/Folder.h"
#include "UndoStack.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"
#include "bench_minimal.h"

#include "../ProcessorTime.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <map>
#include <memory>

namespace {

int smallEvents()
{
    const int given = qEnvironmentVariableIntValue("SARNEL_BENCH_EVENTS");
    return given > 0 ? given : ZevoBench::sized(250, 20);
}

QList<ManagedObject*> eventsOf(const WorkspaceDataSet& dataSet)
{
    QList<ManagedObject*> events;
    auto* root = dataSet.workspace() ? qobject_cast<Folder*>(dataSet.workspace()->masterEventFolder()) : nullptr;
    for (WorkspaceItem* item : root ? root->descendantLeafItems() : QList<WorkspaceItem*>())
        events.append(item);
    return events;
}

// The per-user folder of the tool for the whole run.
void useScratchUserData()
{
    static QTemporaryDir userData;
    qputenv("LOCALAPPDATA", userData.path().toUtf8());
}

struct EditCosts
{
    double remove = 0.0;
    double undo = 0.0;
    double redo = 0.0;
};

bool measureEdits(const GeneratedProject& p, EditCosts* costs)
{
    WorkspaceDataSet dataSet(p.file, nullptr);
    const QList<ManagedObject*> events = eventsOf(dataSet);
    ManagedObject::ensureAllLoaded(events);
    const QList<ManagedObjectPtr> held(events.cbegin(), events.cend());
    const auto inGraph = [&] {
        int count = 0;
        for (ManagedObject* event : events)
            count += event->isInGraph() ? 1 : 0;
        return count;
    };
    const Timing remove = timed([&] {
        DeleteCommand command(events);
        command.execute();
        return inGraph() == 0;
    });
    const Timing undo = timed([&] {
        dataSet.undoStack()->undo();
        return inGraph() == events.size();
    });
    const Timing redo = timed([&] {
        dataSet.undoStack()->redo();
        return inGraph() == 0;
    });
    costs->remove = remove.processor;
    costs->undo = undo.processor;
    costs->redo = redo.processor;
    return !events.isEmpty() && remove.wall >= 0.0 && undo.wall >= 0.0 && redo.wall >= 0.0;
}

void BM_DeleteUndoRedoEveryEvent(benchmark::State& state)
{
    useScratchUserData();
    const std::array<int, 2> sizes { smallEvents(), 16 * smallEvents() };
    std::array<EditCosts, 2> sums {};
    for (auto _ : state) {
        for (size_t i = 0; i < sizes.size(); ++i) {
            const GeneratedProject* p = generatedProject(sizes[i]);
            EditCosts costs;
            if (!p || !measureEdits(*p, &costs)) {
                state.SkipWithError("the events were not deleted, restored and deleted again");
                return;
            }
            sums[i].remove += costs.remove;
            sums[i].undo += costs.undo;
            sums[i].redo += costs.redo;
        }
    }
    const double n = double(state.iterations());
    const auto report = [&](const char* step, double EditCosts::*cost) {
        for (size_t i = 0; i < sizes.size(); ++i)
            state.counters[std::string(step) + "_" + std::to_string(sizes[i]) + "_cpu_s"] = sums[i].*cost / n;
        state.counters[std::string(step) + "_large_vs_small"]
            = sums[0].*cost > 0.0 ? sums[1].*cost / sums[0].*cost : 0.0;
    };
    report("delete", &EditCosts::remove);
    report("undo", &EditCosts::undo);
    report("redo", &EditCosts::redo);
}
BENCHMARK(BM_DeleteUndoRedoEveryEvent)->Unit(benchmark::kSecond)->Iterations(ZevoBench::iterations(1));

} // namespace
