// Command-line validation of a project of 500 events against loading every object file of the
// same project with the loader alone. The processor times are those of the whole process: the
// validation and the loader both work on more than one thread.
#include "../../tests/app/BuildTestProject.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ProjectValidator.h"
#include "bench_minimal.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <fcntl.h>
#include <unistd.h>

namespace {

// 500 events, or SARNEL_BENCH_EVENTS for a smaller run under a profiler.
int eventCount()
{
    const int given = qEnvironmentVariableIntValue("SARNEL_BENCH_EVENTS");
    return given > 0 ? given : 500;
}

// One generated project per run.
QString projectFile()
{
    static std::unique_ptr<QTemporaryDir> sFolder;
    static QString sFile;
    if (!sFolder) {
        sFolder = std::make_unique<QTemporaryDir>();
        qputenv("LOCALAPPDATA", QDir(sFolder->path()).filePath(QStringLiteral("user")).toUtf8());
        loadProjectModel();
        BuildTestProject project;
        for (int i = 0; i < eventCount(); ++i)
            project.addEvent(QStringLiteral("Folder %1").arg(i % 10), QStringLiteral("Event %1").arg(i));
        sFile = QDir(sFolder->path()).filePath(QStringLiteral("Project/Bench.kavro"));
        if (!project.dataSet->saveAs(sFile))
            qFatal("could not save the benchmark project");
    }
    return sFile;
}

// Standard output goes nowhere while it lives: the validation prints a line per file.
class QuietOutput
{
public:
    QuietOutput()
    {
        std::fflush(stdout);
        mSaved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietOutput()
    {
        std::fflush(stdout);
        dup2(mSaved, STDOUT_FILENO);
        close(mSaved);
    }

private:
    int mSaved;
};

bool isReadInFull(const ManagedObjectFileMapper* mapper)
{
    const ManagedObject* root = mapper->rootObject();
    return root && (root->state() == ManagedObject::Inserted || root->state() == ManagedObject::Removed);
}

// The open runs the loader, which reads lazily loaded files (the events) only as skeletons;
// each of those is then read in full, as the validation reads it. Both benchmarks leave the
// data set's teardown out of the time, as the event benchmarks do: the loader's would destroy
// every object read in full, the validation's only skeletons.
void BM_LoadEveryObjectFileWithTheLoader(benchmark::State& state)
{
    const QString file = projectFile();
    for (auto _ : state) {
        auto dataSet = std::make_unique<WorkspaceDataSet>(file, nullptr);
        const QSet<ManagedObjectFileMapper*> mappers = dataSet->workspace()->dataSetRegistry()->fileMappers();
        QList<ManagedObject*> roots;
        for (ManagedObjectFileMapper* mapper : mappers) {
            if (!isReadInFull(mapper))
                roots.append(mapper->rootObject());
        }
        ManagedObject::ensureAllLoaded(roots);
        const int readInFull = int(std::count_if(mappers.begin(), mappers.end(), isReadInFull));
        if (readInFull != mappers.size() || roots.size() < eventCount())
            state.SkipWithError("not every object file was read in full");
        state.counters["files"] = double(readInFull);
        benchmark::DoNotOptimize(dataSet->workspace());
        state.PauseTiming();
        dataSet.reset();
        state.ResumeTiming();
    }
}

void BM_ValidateOnTheCommandLine(benchmark::State& state)
{
    const QString file = projectFile();
    for (auto _ : state) {
        auto quiet = std::make_unique<QuietOutput>();
        auto dataSet = std::make_unique<WorkspaceDataSet>(file, nullptr);
        {
            ProjectValidatorCommandLine validator(dataSet->workspace());
            if (!validator.validate()) {
                state.SkipWithError("the project did not validate");
                break;
            }
        }
        state.PauseTiming();
        dataSet.reset();
        quiet.reset();
        state.ResumeTiming();
    }
}

// A project whose event lies below a chain of nested folders as deep as the argument, one per depth.
QString nestedProjectFile(int depth)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> sFolders;
    auto& folder = sFolders[depth];
    const QString file = folder ? QDir(folder->path()).filePath(QStringLiteral("Project/Nested.kavro")) : QString();
    if (folder)
        return file;
    folder = std::make_unique<QTemporaryDir>();
    qputenv("LOCALAPPDATA", QDir(folder->path()).filePath(QStringLiteral("user")).toUtf8());
    loadProjectModel();
    QStringList path;
    for (int i = 0; i < depth; ++i)
        path.append(QStringLiteral("F%1").arg(i));
    {
        BuildTestProject project;
        project.addEvent(path.join(QLatin1Char('/')), QStringLiteral("Deep"));
        if (!project.dataSet->saveAs(QDir(folder->path()).filePath(QStringLiteral("Project/Nested.kavro"))))
            qFatal("could not save the nested benchmark project");
    }
    return QDir(folder->path()).filePath(QStringLiteral("Project/Nested.kavro"));
}

// The close of a project of nested folders: each folder released takes the ones below it out of the graph,
// which must cost in proportion to the folders, not to the square of the chain's depth.
void BM_CloseNestedFolders(benchmark::State& state)
{
    const QString file = nestedProjectFile(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto dataSet = std::make_unique<WorkspaceDataSet>(file, nullptr);
        if (!dataSet->workspace()) {
            state.SkipWithError("the nested project did not open");
            break;
        }
        state.ResumeTiming();
        dataSet.reset();
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_CloseNestedFolders)
    ->Unit(benchmark::kMillisecond)
    ->Arg(ZevoBench::sized(1000, 50))
    ->Arg(ZevoBench::sized(2000, 100))
    ->Arg(ZevoBench::sized(4000, 200))
    ->Complexity(benchmark::oN)
    ->Iterations(ZevoBench::iterations(3));
BENCHMARK(BM_LoadEveryObjectFileWithTheLoader)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(ZevoBench::iterations(5));
BENCHMARK(BM_ValidateOnTheCommandLine)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(ZevoBench::iterations(5));
