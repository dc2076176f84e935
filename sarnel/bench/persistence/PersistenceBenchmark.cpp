// Opening a project of 10,000 object files against parsing the same files (object files
// and per-user files) with pugixml alone, and saving one changed object in a large and in a small project.
#include "../../tests/persistence/ProjectGraph.h"

#include "ManagedObjectXmlWriter.h"
#include "UndoMacroScope.h"
#include "bench_minimal.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDirIterator>
#include <QFile>

#include <pugixml.hpp>

#include <map>
#include <memory>

using namespace persistence_test;

namespace {

// One generated project per size, made once per run.
QString projectOf(int files)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> sProjects;
    auto& folder = sProjects[files];
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        Project project(folder->path());
        buildMinimalProject(project);
        addEventFolders(project, files);
        if (!project.unit->save())
            qFatal("could not generate the benchmark project");
    }
    return folder->path();
}

// Every file an open reads: the object files and their per-user companion files.
QStringList objectFiles(const QString& folder)
{
    QStringList files;
    for (const QString& sub : { QStringLiteral("Metadata"), QStringLiteral(".user") }) {
        QDirIterator it(QDir(folder).filePath(sub), { QStringLiteral("*.xml") }, QDir::Files | QDir::Hidden,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
    }
    return files;
}

void BM_ParseWithPugixmlAlone(benchmark::State& state)
{
    const QStringList files = objectFiles(projectOf(int(state.range(0))));
    for (auto _ : state) {
        size_t nodes = 0;
        for (const QString& path : files) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            pugi::xml_document document;
            document.load_buffer(bytes.constData(), size_t(bytes.size()));
            nodes += document.first_child() ? 1 : 0;
        }
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["files"] = double(files.size());
}

void BM_OpenProject(benchmark::State& state)
{
    const QString folder = projectOf(int(state.range(0)));
    for (auto _ : state) {
        auto project = std::make_unique<Project>(folder);
        project->registry()->load();
        benchmark::DoNotOptimize(project->root());
        // Closing is not part of the open.
        state.PauseTiming();
        project.reset();
        state.ResumeTiming();
    }
}

void BM_SaveOneChangedObject(benchmark::State& state)
{
    const QString folder = projectOf(int(state.range(0)));
    Project project(folder);
    project.registry()->load();
    ManagedObject* master = project.root()->relationshipDestinations("masterEventFolder").value(0);
    ManagedObject* edited = master->relationshipDestinations("items").value(int(state.range(0)) / 2);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            UndoMacroScope scope(QStringLiteral("Rename"));
            edited->setPropertyValue("name", QStringLiteral("Edited %1").arg(++round));
        }
        state.ResumeTiming();
        if (!project.unit->save())
            state.SkipWithError("save failed");
    }
}

} // namespace

BENCHMARK(BM_ParseWithPugixmlAlone)->Arg(ZevoBench::sized(10000, 200))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenProject)->Arg(ZevoBench::sized(10000, 200))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOneChangedObject)
    ->Arg(100)
    ->Arg(ZevoBench::sized(10000, 200))
    ->Unit(benchmark::kMillisecond);

namespace {

// The quick header read of a project file whose root element carries this many attributes before its
// model name (a damaged or hostile file): linear in their number.
void BM_ReadHeaderOfManyAttributes(benchmark::State& state)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Game%1.kavro").arg(state.range(0)));
    if (!QFile::exists(path)) {
        QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<objects";
        for (int64_t i = 0; i < state.range(0); ++i)
            bytes += " a" + QByteArray::number(qlonglong(i)) + "=\"x\"";
        bytes += " serializationModel=\"Sarnel.01.09.00\"/>\n";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("could not write the benchmark file");
    }
    for (auto _ : state) {
        if (readObjectFileHeader(path) != QLatin1String("Sarnel.01.09.00"))
            state.SkipWithError("the model name was not read");
    }
}

} // namespace

BENCHMARK(BM_ReadHeaderOfManyAttributes)->Arg(ZevoBench::sized(100000, 1000))->Unit(benchmark::kMillisecond);
