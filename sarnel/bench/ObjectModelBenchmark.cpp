// Undoable edits against plain QObject properties: 100,000 objects with one to-many
// relationship each, a float set on each inside one macro, then undo and redo.
#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "Model.h"
#include "ModelReader.h"
#include "UndoMacroScope.h"
#include "UndoStack.h"
#include "bench_minimal.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace zevo_test_paths {
extern const char OBJECTMODEL_TEST_DATA[];
}

namespace {
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Up to this count, `float(i) + 0.5f` is exact in a float, so the check after the redo can compare
// with `!=`.
constexpr int kObjects = 100000;
// Children per parent: object i goes under object (i - 1) / 256, so 1 to 256 hang from object 0,
// 257 starts on object 1, and the last, 99999, goes under 390.
constexpr int kFanOut = 256;

void BM_MacroEditUndoRedo(benchmark::State& state)
{
    // Seconds summed over the iterations; they are divided by the iteration count only after the
    // loop.
    double create = 0, edit = 0, undo = 0, redo = 0, plain = 0;
    for (auto _ : state) {
        Model* model = ModelReader::readFile(QString::fromUtf8(zevo_test_paths::OBJECTMODEL_TEST_DATA) + QStringLiteral("/objects.model"));
        model->finalize();
        auto* dataSet = new ManagedObjectDataSet(model);
        Entity* nodeEntity = model->entity(QStringLiteral("Node"));
        std::vector<ManagedObjectPtr> nodes;
        // Reserved before the clock starts, so that growing the vector does not count as creation
        // time.
        nodes.reserve(kObjects);

        auto start = Clock::now();
        for (int i = 0; i < kObjects; ++i) {
            nodes.emplace_back(nodeEntity->createInstance(QUuid::createUuid()));
            if (i > 0)
                nodes[size_t((i - 1) / kFanOut)]->addRelationshipDestination("children", nodes.back().data());
        }
        create += secondsSince(start);

        start = Clock::now();
        {
            // The scope closes before the clock is read, so ending the macro counts as part of the
            // edit.
            UndoMacroScope scope(QStringLiteral("Set values"));
            for (int i = 0; i < kObjects; ++i)
                nodes[size_t(i)]->setPropertyValue("value", float(i) + 0.5f);
        }
        edit += secondsSince(start);

        start = Clock::now();
        // A single call has to take back all 100,000 sets, which relies on the macro above having
        // grouped them.
        dataSet->undoStack()->undo();
        undo += secondsSince(start);

        start = Clock::now();
        dataSet->undoStack()->redo();
        redo += secondsSince(start);

        // The same value on the same objects through a plain dynamic property.
        for (int i = 0; i < kObjects; ++i)
            nodes[size_t(i)]->setProperty("plainValue", QVariant(float(i)));
        // The untimed pass above has already added the dynamic property, so this one times
        // changing an existing value, and the added 0.5 makes each value differ.
        start = Clock::now();
        for (int i = 0; i < kObjects; ++i)
            nodes[size_t(i)]->setProperty("plainValue", QVariant(float(i) + 0.5f));
        plain += secondsSince(start);

        // Samples the last node only, expecting 99999.5. A failure does not leave the loop body,
        // so the cleanup below still runs.
        if (nodes.back()->floatPropertyValue("value") != float(kObjects - 1) + 0.5f)
            state.SkipWithError("redo did not restore the edits");

        // The handles go first, while the model their objects belong to still exists.
        nodes.clear();
        delete dataSet;
        delete model; // detaches and frees every node
    }
    const double runs = double(state.iterations());
    state.counters["create_ms"] = 1e3 * create / runs;
    state.counters["edit_ms"] = 1e3 * edit / runs;
    state.counters["undo_ms"] = 1e3 * undo / runs;
    state.counters["redo_ms"] = 1e3 * redo / runs;
    // Nanoseconds for one set: an edit of 0.1 s per run gives 1e9 * 0.1 / 100000 = 1000.
    state.counters["undoable_set_ns"] = 1e9 * edit / runs / kObjects;
    state.counters["plain_set_ns"] = 1e9 * plain / runs / kObjects;
    // The ratios need no division by runs, since both sums cover the same iterations.
    state.counters["set_cost_ratio"] = edit / plain;
    state.counters["undo_over_edit"] = undo / edit;
    state.counters["redo_over_edit"] = redo / edit;
}
BENCHMARK(BM_MacroEditUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(ZevoBench::iterations(3));
} // namespace
