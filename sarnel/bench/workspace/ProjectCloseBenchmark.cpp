// Closing a project whose master asset folder lists every audio file of it, at 2,000 and 16,000
// files: the teardown's time per file (items per second) stays the same for a cost that grows with
// the files, not their square.
#include "AudioBin/ModelHelpers.h"
#include "ManagedObjectFactory.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"
#include "../ModelClasses.h"
#include "bench_minimal.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

void BM_CloseAProjectOfAudioFiles(benchmark::State& state)
{
    static QTemporaryDir userData;
    qputenv("LOCALAPPDATA", userData.path().toUtf8());
    ZevoBench::registerModelClasses();
    const int files = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto* project = new WorkspaceDataSet(nullptr);
        if (!project->workspace()) {
            delete project;
            state.SkipWithError("no new project");
            return;
        }
        {
            ManagedObjectFactory factory(project->model());
            for (int i = 0; i < files; ++i)
                createAudioFileAsset(factory, QStringLiteral("Bench/%1.wav").arg(i), false, QUuid::createUuid());
        }
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
        delete project;
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * files);
}

} // namespace

BENCHMARK(BM_CloseAProjectOfAudioFiles)
    ->Arg(ZevoBench::sized(2000, 20))
    ->Arg(ZevoBench::sized(16000, 40))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ZevoBench::iterations(3));
