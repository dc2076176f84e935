// One step of dragging a selection of instruments along a track of overlapping instruments,
// each pair crossfaded, as the event editor moves them: 500 instruments against 10 in one run.
// The cost of a step is linear when the per-instrument ratio stays near 1.
#include "InstrumentRow.h"
#include "bench_minimal.h"
#include "../BenchFixture.h"
#include "../ModelClasses.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <memory>

namespace {

// The row of instruments in a project of its own.
struct DragRow
{
    explicit DragRow(int count)
        : project(std::make_unique<WorkspaceDataSet>())
        , row(project.get(), count)
    {
    }

    // One move of every instrument by the delta, in one undo step as a drag's move is.
    void step(double delta)
    {
        UndoMacroScope macro(QStringLiteral("Move Selection"));
        for (Module* module : qAsConst(row.modules))
            module->setStart(module->start() + delta, true);
    }

    std::unique_ptr<WorkspaceDataSet> project;
    ZevoBench::InstrumentRow row;
};

struct DragRows
{
    DragRows()
    {
        ZevoBench::registerModelClasses();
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
