// Creating 1,000 events with 4 group tracks and 8 single sounds each, saving the project and
// opening it again with every event read in full, against parsing the same object files
// with pugixml alone.
#include "../../tests/persistence/ProjectGraph.h"

#include "Model/Event.h"
#include "Model/EventModelClasses.h"
#include "Model/GroupTrack.h"
#include "Model/NewObject.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"
#include "Model/WorkspaceModelClasses.h"
#include "ObjectGraphBatch.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "bench_minimal.h"

#include <benchmark/benchmark.h>

#include <QDirIterator>
#include <QFile>

#include <pugixml.hpp>

#include <map>
#include <memory>

using namespace persistence_test;

namespace {

// This total includes the track an event already has after its setup: addEvent() counts from 1 and
// so adds only three more.
constexpr int kTracks = 4;
constexpr int kSounds = 8;

// The project's events: 1,000, or SARNEL_BENCH_EVENTS for a smaller run under a profiler.
int projectEvents()
{
    // Qt returns 0 when the variable is unset or is not a number, so those cases and negative
    // values all fall back to 1,000. Only the saved project that is parsed and opened uses this
    // count; the create and save benchmarks take theirs from their argument.
    const int given = qEnvironmentVariableIntValue("SARNEL_BENCH_EVENTS");
    return given > 0 ? given : 1000;
}

// The model with the workspace's and the events' own classes. The shared one of the persistence
// support knows neither the workspace's classes nor, once another benchmark made it first, the
// events': it binds each entity to a class as it reads the schema.
ModelManager& eventModelManager()
{
    // The lambda runs on the first call only, and the manager is never deleted, so the projects of
    // all benchmarks here can refer to it until the process ends. Registration has to stay ahead
    // of load().
    static ModelManager* sManager = [] {
        initSchemaResources();
        registerProjectModelClasses();
        registerWorkspaceModelClasses();
        registerEventModelClasses();
        auto* manager = new ModelManager;
        manager->load(QStringLiteral(":/ManagedObjectModel"));
        return manager;
    }();
    return *sManager;
}

// A project of the event model in the folder.
std::unique_ptr<Project> eventProject(const QString& folder)
{
    return std::make_unique<Project>(folder, eventModelManager());
}

// Returns null when the created object is not a Workspace. The pointer gives the caller no
// ownership, and callers use it only while the project is alive.
Workspace* openNewProject(Project& project)
{
    auto* workspace = qobject_cast<Workspace*>(project.create(QStringLiteral("Workspace")));
    if (!workspace)
        return nullptr;
    initializeNewObject(workspace);
    workspace->objectCreated();
    project.dataSet->setRootObject(workspace);
    project.dataSet->recoverSingletons();
    return workspace;
}

// One event the way the create command makes it, with its tracks and sounds.
void addEvent(Project& project, Workspace* workspace, int index)
{
    // The scope stays open until the function returns, so the event, its tracks and its sounds all
    // fall into the same macro.
    UndoMacroScope scope(QStringLiteral("New Event"));
    ManagedObjectPtr made(project.entity(QStringLiteral("Event"))->createInstance(QUuid::createUuid()));
    auto* event = qobject_cast<Event*>(made.data());
    event->objectCreated();
    // The flag alternates: events with an even index get true, the others false.
    event->setUpNewEvent(workspace, index % 2 == 0);
    // The index is padded with zeros to five digits, so index 7 gives "Event 00007" and names sort
    // in creation order.
    event->setName(QStringLiteral("Event %1").arg(index, 5, 10, QLatin1Char('0')));
    for (int t = 1; t < kTracks; ++t)
        event->addGroupTrack(QString());
    // Read only after the tracks were added, so that the list holds them. The at() below needs at
    // least kTracks entries.
    const QList<GroupTrack*> tracks = event->groupTracks();
    // The sounds are dealt out to the tracks in turn: 0 to 3 go to tracks 0 to 3, and 4 to 7 go
    // round again, which leaves two on each track.
    for (int s = 0; s < kSounds; ++s) {
        ManagedObjectPtr sound = createNewObject(event, QStringLiteral("SingleSound"), [&](ManagedObject* object) {
            object->addRelationshipDestination("audioTrack", tracks.at(s % kTracks));
            object->addRelationshipDestination("parameter", event->timeline());
        });
        auto* single = qobject_cast<SingleSound*>(sound.data());
        // Starts run from 0 to 10.5 in steps of 1.5 with length 2.0. Neighbouring sounds overlap
        // by 0.5 but lie on different tracks; the two sounds of one track start 6.0 apart.
        single->setStart(s * 1.5, false);
        single->setLength(2.0, false);
    }
}

// One saved project per run.
QString savedEventProject()
{
    // The static keeps the folder on disk between benchmarks, so whichever of the parse and open
    // benchmarks runs first pays for building the project, outside its timed loop. The other gets
    // the same files.
    static std::unique_ptr<QTemporaryDir> sFolder;
    if (!sFolder) {
        sFolder = std::make_unique<QTemporaryDir>();
        auto project = eventProject(sFolder->path());
        Workspace* workspace = openNewProject(*project);
        for (int i = 0; i < projectEvents(); ++i)
            addEvent(*project, workspace, i);
        // The project path is set before save() is called, and it points into the temporary
        // folder, which removes itself with its contents when the static is destroyed.
        workspace->setProjectPath(QDir(sFolder->path()).filePath(QStringLiteral("Bench.kavro")));
        if (!project->unit->save())
            qFatal("could not generate the benchmark project");
    }
    return sFolder->path();
}

// Lists the XML files below both folders, at any depth. Hidden entries have to be asked for,
// because Qt leaves them out by default. A folder that does not exist adds nothing.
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

// Making the folder and the empty project happens with the clock stopped, so the timed part of the
// work is the calls to addEvent().
void BM_CreateEvents(benchmark::State& state)
{
    registerWorkspaceModelClasses();
    registerEventModelClasses();
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<QTemporaryDir>();
        auto project = eventProject(folder->path());
        Workspace* workspace = openNewProject(*project);
        state.ResumeTiming();
        for (int i = 0; i < int(state.range(0)); ++i)
            addEvent(*project, workspace, i);
        state.PauseTiming();
        // The project is destroyed while the clock is stopped and before its folder goes out of
        // scope. The workspace pointer must not be used after this.
        project.reset();
        state.ResumeTiming();
    }
    state.counters["events"] = double(state.range(0));
}

void BM_SaveEvents(benchmark::State& state)
{
    registerWorkspaceModelClasses();
    registerEventModelClasses();
    for (auto _ : state) {
        state.PauseTiming();
        auto folder = std::make_unique<QTemporaryDir>();
        auto project = eventProject(folder->path());
        Workspace* workspace = openNewProject(*project);
        // Events are created with the clock stopped; it starts again just before save().
        for (int i = 0; i < int(state.range(0)); ++i)
            addEvent(*project, workspace, i);
        workspace->setProjectPath(QDir(folder->path()).filePath(QStringLiteral("Bench.kavro")));
        state.ResumeTiming();
        if (!project->unit->save()) {
            state.SkipWithError("save failed");
            break;
        }
        state.PauseTiming();
        project.reset();
        state.ResumeTiming();
    }
}

// The file list is gathered once, but the files are read from disk again in each pass, so the time
// covers reading as well as parsing.
void BM_ParseEventProjectWithPugixmlAlone(benchmark::State& state)
{
    registerWorkspaceModelClasses();
    registerEventModelClasses();
    const QStringList files = objectFiles(savedEventProject());
    for (auto _ : state) {
        size_t nodes = 0;
        for (const QString& path : files) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            pugi::xml_document document;
            document.load_buffer(bytes.constData(), size_t(bytes.size()));
            // Counts the documents that have a first node. This gives DoNotOptimize a value that
            // depends on the parsing, so the compiler cannot drop that work.
            nodes += document.first_child() ? 1 : 0;
        }
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["files"] = double(files.size());
}

// Opening with every lazily loaded event read in full.
void BM_OpenEventProject(benchmark::State& state)
{
    registerWorkspaceModelClasses();
    registerEventModelClasses();
    const QString folder = savedEventProject();
    for (auto _ : state) {
        auto project = eventProject(folder);
        project->registry()->load();
        const QList<ManagedObject*> events = project->entity(QStringLiteral("Event"))->instances(false).values();
        // Loading the registry may leave events unread, so they are all read here, inside the
        // timing. Without this call the comparison with parsing whole files would not be a like
        // one.
        ManagedObject::ensureAllLoaded(events);
        // The expected number comes from the same function that sized the saved project, so a
        // smaller run set through the environment still matches.
        if (events.size() != projectEvents()) {
            // A skipped benchmark's loop ends: it may not pause its timing any more.
            state.SkipWithError("not every event was read");
            break;
        }
        benchmark::DoNotOptimize(project->root());
        state.PauseTiming();
        project.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_CreateEvents)
    ->Arg(ZevoBench::sized(1000, 20))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ZevoBench::iterations(1));
// Uses the same argument as the create benchmark, so the two times refer to the same number of
// events.
BENCHMARK(BM_SaveEvents)
    ->Arg(ZevoBench::sized(1000, 20))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ZevoBench::iterations(1));
BENCHMARK(BM_ParseEventProjectWithPugixmlAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenEventProject)->Unit(benchmark::kMillisecond)->Iterations(ZevoBench::iterations(3));
