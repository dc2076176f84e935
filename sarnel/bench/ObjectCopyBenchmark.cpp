// Copying a folder of 2,000 cues with 4 sounds each (10,000 objects below the folder) with
// the data-set delegate, against creating and setting the same objects through the factory
// in the same run. Goal: the copy takes at most 3 times as long.
#include "DataSetCopyDelegate.h"
#include "Entity.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectFactory.h"
#include "Model.h"
#include "ModelReader.h"
#include "ObjectPasteContext.h"
#include "bench_minimal.h"

#include <QUuid>

#include <benchmark/benchmark.h>

#include <chrono>

namespace zevo_test_paths {
extern const char OBJECTMODEL_TEST_DATA[];
}

namespace {
using Clock = std::chrono::steady_clock;

constexpr int kCues = 2000;
constexpr int kSoundsPerCue = 4;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The folder with its cues and sounds, made and set through the factory.
ManagedObjectPtr createGraph(Model* model)
{
    const ManagedObjectFactory factory(model);
    Entity* folderEntity = model->entity(QStringLiteral("Folder"));
    Entity* cueEntity = model->entity(QStringLiteral("Cue"));
    Entity* soundEntity = model->entity(QStringLiteral("Sound"));
    ManagedObjectPtr folder(factory.create(*folderEntity, QUuid::createUuid()));
    folder->setPropertyValue("name", QStringLiteral("Cues"));
    for (int c = 0; c < kCues; ++c) {
        ManagedObjectPtr cue(factory.create(*cueEntity, QUuid::createUuid()));
        cue->setPropertyValue("name", QStringLiteral("Cue %1").arg(c));
        cue->setPropertyValue("guid", QUuid::createUuid());
        cue->setPropertyValue("volume", float(c % 80) - 80.0f);
        for (int s = 0; s < kSoundsPerCue; ++s) {
            ManagedObjectPtr sound(factory.create(*soundEntity, QUuid::createUuid()));
            sound->setPropertyValue("name", QStringLiteral("Sound %1").arg(s));
            cue->addRelationshipDestination("sounds", sound.data());
        }
        folder->addRelationshipDestination("items", cue.data());
    }
    return folder;
}

void BM_CopyEventGraphAgainstCreatingIt(benchmark::State& state)
{
    double create = 0;
    double copy = 0;
    for (auto _ : state) {
        Model* model = ModelReader::readFile(
            QString::fromUtf8(zevo_test_paths::OBJECTMODEL_TEST_DATA) + QStringLiteral("/copy.model"));
        model->finalize();
        auto* dataSet = new ManagedObjectDataSet(model);

        auto start = Clock::now();
        ManagedObjectPtr folder = createGraph(model);
        create += secondsSince(start);

        start = Clock::now();
        {
            ObjectPasteContext context({ folder.data() });
            DataSetCopyDelegate delegate(model);
            context.pasteInto(&delegate);
            copy += secondsSince(start);
            const int copies = context.result().copies.size();
            if (copies != 1 + kCues * (1 + kSoundsPerCue))
                state.SkipWithError("not every object was copied");
        }
        folder.reset();
        delete dataSet;
        delete model; // detaches and frees every object
    }
    const double runs = double(state.iterations());
    state.counters["create_ms"] = 1e3 * create / runs;
    state.counters["copy_ms"] = 1e3 * copy / runs;
    state.counters["copy_over_create"] = copy / create;
    // The goal is judged on full runs; the exit test's single small iteration, run beside other tests, measures
    // too little to judge it, and its error would fail that test at random.
    if (!ZevoBench::minimal() && copy > 3.0 * create)
        state.SkipWithError("copying takes more than 3 times as long as creating");
}
BENCHMARK(BM_CopyEventGraphAgainstCreatingIt)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ZevoBench::iterations(3));
} // namespace
