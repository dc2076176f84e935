// The tag completer's word list for an event carrying 200 of a project's 10,000 tags, against
// sorting the 10,000 names alone; and the list after a project tag's rename.
#include "Model/AutomationModelClasses.h"
#include "Model/Event.h"
#include "Model/EventModelClasses.h"
#include "Model/MasterEventFolder.h"
#include "Model/NewObject.h"
#include "Model/WorkspaceModelClasses.h"
#include "ModelManager.h"
#include "Panels/TagCompleter.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"
#include "ToolSettingsClasses.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"
#include "../ModelClasses.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <QStringListModel>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

// Must be at least kEventTags: the constructor steps through the tags by their quotient, 10000 /
// 200 = 50, and a quotient of 0 would pick the first tag every time.
constexpr int kProjectTags = 10000;
constexpr int kEventTags = 200;

// The three benchmarks share one instance, so a rename made by one is still there for those that
// run after it.
struct TagProject
{
    TagProject()
    {
        ZevoBench::registerModelClasses();
        project = std::make_unique<WorkspaceDataSet>(nullptr);
        Workspace* workspace = project->workspace();
        auto* events = qobject_cast<MasterEventFolder*>(workspace->masterEventFolder());
        UndoMacroScope macro(QStringLiteral("Bench Tags"));
        ManagedObjectPtr made = createNewObject(events, QStringLiteral("Event"));
        event = qobject_cast<Event*>(made.data());
        event->setUpNewEvent(workspace, true);
        held << made;
        // Names in no order, of mixed case, as a project gathers them.
        QRandomGenerator random(7);
        for (int i = 0; i < kProjectTags; ++i) {
            // Odd rounds start with a capital, even ones with a small letter. The fixed seed
            // repeats the same names in every run, and two tags may draw the same name.
            const QString name = QStringLiteral("%1tag%2").arg(QChar(i % 2 ? 'A' + int(random.bounded(26)) : 'a' + int(random.bounded(26)))).arg(random.bounded(1000000));
            ManagedObjectPtr tag = createNewObject(workspace, QStringLiteral("Tag"));
            tag->setPropertyValue("name", name);
            workspace->addTag(tag.data());
            names << name;
            held << tag;
        }
        const QList<ManagedObject*> tags = workspace->tags();
        // Spreads the event's tags over the whole list: 0, 50, 100 and so on up to 9950.
        for (int i = 0; i < kEventTags; ++i)
            event->insertRelationshipDestination("tags", i, tags.at(i * (kProjectTags / kEventTags)));
        completer.setEvent(event);
    }

    std::unique_ptr<WorkspaceDataSet> project;
    QList<ManagedObjectPtr> held;
    Event* event = nullptr;
    // The names as first given; renames don't reach this list, so the plain sort has the same
    // input in any order of runs.
    QStringList names;
    TagCompleter completer;
};

// Made once and kept to the end of the process, past the application object.
TagProject& tagProject()
{
    static TagProject* project = new TagProject;
    return *project;
}

void BM_RebuildTagStringList(benchmark::State& state)
{
    // Fetched before the loop, so that building the project on first use is not timed.
    TagProject& p = tagProject();
    for (auto _ : state) {
        p.completer.rebuildStringList();
        benchmark::DoNotOptimize(p.completer.stringListModel()->rowCount());
    }
    state.counters["offered"] = p.completer.stringListModel()->rowCount();
}
BENCHMARK(BM_RebuildTagStringList)->Unit(benchmark::kMillisecond);

// A project tag renamed: the names are gathered and sorted again.
void BM_RebuildTagStringListAfterRename(benchmark::State& state)
{
    TagProject& p = tagProject();
    // The last tag lies past index 9950, so it is not one the event carries.
    auto* renamed = p.project->workspace()->tags().last();
    int round = 0;
    for (auto _ : state) {
        // The counter gives each iteration a name unlike the one before. No rebuild is called
        // here; the row count is read straight after the change.
        renamed->setPropertyValue("name", QStringLiteral("renamed%1").arg(++round));
        benchmark::DoNotOptimize(p.completer.stringListModel()->rowCount());
    }
}
BENCHMARK(BM_RebuildTagStringListAfterRename)->Unit(benchmark::kMillisecond);

void BM_SortTagNamesAlone(benchmark::State& state)
{
    TagProject& p = tagProject();
    for (auto _ : state) {
        // Sorting works in place, so each iteration needs a fresh unsorted copy. The list is
        // implicitly shared, so its detaching falls within the timed work.
        QStringList sorted = p.names;
        // Compares by character code, so "Ztag1" comes before "atag1".
        std::sort(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(sorted.size());
    }
}
BENCHMARK(BM_SortTagNamesAlone)->Unit(benchmark::kMillisecond);

} // namespace
