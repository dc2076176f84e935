// Pasting an event of about 1,000 objects through the paste command, and duplicating 100
// events, each against the plain copy of the same objects into the project.
#include "Commands/DuplicateCommand.h"
#include "Commands/PasteCommand.h"
#include "Commands/PasteDestination.h"
#include "Commands/PasteReport.h"
#include "DataSetCopyDelegate.h"
#include "ManagedObjectCopyMimeData.h"
#include "Model/AutomationModelClasses.h"
#include "Model/Event.h"
#include "Model/EventModelClasses.h"
#include "Model/MasterEventFolder.h"
#include "Model/NewObject.h"
#include "Model/WorkspaceModelClasses.h"
#include "ModelManager.h"
#include "ObjectCopyResult.h"
#include "ObjectPasteContext.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"
#include "ToolSettingsClasses.h"
#include "UndoMacroScope.h"
#include "UndoStack.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"
#include "../BenchFixture.h"
#include "../ModelClasses.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kTracks = 200;
constexpr int kEvents = 100;
constexpr int kManyEvents = 2000;

struct PasteProject
{
    PasteProject()
    {
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        ZevoBench::registerModelClasses();
        project = std::make_unique<WorkspaceDataSet>(nullptr);
        events = qobject_cast<MasterEventFolder*>(project->workspace()->masterEventFolder());
        UndoMacroScope macro(QStringLiteral("Bench Events"));
        const auto newEvent = [&](const QString& name) {
            ManagedObjectPtr made = createNewObject(events, QStringLiteral("Event"));
            auto* event = qobject_cast<Event*>(made.data());
            event->setUpNewEvent(project->workspace(), true);
            event->setName(name);
            held << made;
            return event;
        };
        large = newEvent(QStringLiteral("Large"));
        for (int i = 0; i < kTracks; ++i)
            large->addGroupTrack(QStringLiteral("Track %1").arg(i));
        for (int i = 0; i < kEvents; ++i)
            small << newEvent(QStringLiteral("Event %1").arg(i));
        for (int i = 0; i < kManyEvents; ++i)
            many << newEvent(QStringLiteral("Many %1").arg(i));
        copy = std::make_unique<ManagedObjectCopyMimeData>(QList<ManagedObject*> { large });
    }

    QTemporaryDir userData;
    std::unique_ptr<WorkspaceDataSet> project;
    MasterEventFolder* events = nullptr;
    Event* large = nullptr;
    QList<ManagedObject*> small;
    QList<ManagedObject*> many;
    QList<ManagedObjectPtr> held;
    std::unique_ptr<ManagedObjectCopyMimeData> copy;
};

PasteProject& pasteProject()
{
    return ZevoBench::fixture<PasteProject>();
}

// Copies the graph's roots into the project with a plain delegate inside a cancelled macro.
void plainPaste(const ObjectCopyResult& graph, Model* model)
{
    UndoMacroScope macro(QStringLiteral("Bench Paste"));
    DataSetCopyDelegate delegate(model);
    ObjectPasteContext context(graph.filteredCopies(ObjectCopyResult::TopLevelOnly));
    context.pasteInto(&delegate);
    macro.cancel();
}

// The paste command's paste of the copied event into the events folder, undone the same way.
void BM_PasteLargeEvent(benchmark::State& state)
{
    PasteProject& project = pasteProject();
    const ObjectCopyResult graph = project.copy->pasteContext()->result();
    PasteFromClipboardCommand command(new WorkspaceItemPasteDestination(project.events));
    for (auto _ : state) {
        PasteReport report;
        UndoMacroScope macro(QStringLiteral("Bench Paste"));
        command.paste(graph, &report);
        macro.cancel();
    }
    state.counters["objects"] = graph.copies.size();
}
BENCHMARK(BM_PasteLargeEvent)->Unit(benchmark::kMillisecond);

void BM_PlainPasteIntoLargeEvent(benchmark::State& state)
{
    PasteProject& project = pasteProject();
    const ObjectCopyResult graph = project.copy->pasteContext()->result();
    for (auto _ : state)
        plainPaste(graph, project.project->model());
    state.counters["objects"] = graph.copies.size();
}
BENCHMARK(BM_PlainPasteIntoLargeEvent)->Unit(benchmark::kMillisecond);

// The plain paste with the new event then put into the events folder, as the paste command's
// merge does: the share of the paste that is the model taking the event in.
void BM_PlainPasteAndAttachLargeEvent(benchmark::State& state)
{
    PasteProject& project = pasteProject();
    const ObjectCopyResult graph = project.copy->pasteContext()->result();
    for (auto _ : state) {
        UndoMacroScope macro(QStringLiteral("Bench Paste"));
        DataSetCopyDelegate delegate(project.project->model());
        ObjectPasteContext context(graph.filteredCopies(ObjectCopyResult::TopLevelOnly));
        context.pasteInto(&delegate);
        for (ManagedObject* object : context.result().filteredCopies(ObjectCopyResult::TopLevelOnly)) {
            if (auto* event = qobject_cast<Event*>(object))
                project.events->insertItem(project.events->items().size(), event);
        }
        macro.cancel();
    }
    state.counters["objects"] = graph.copies.size();
}
BENCHMARK(BM_PlainPasteAndAttachLargeEvent)->Unit(benchmark::kMillisecond);

// Duplicating 100 events; the duplicate is undone outside the timing.
void BM_Duplicate100Events(benchmark::State& state)
{
    PasteProject& project = pasteProject();
    for (auto _ : state) {
        DuplicateCommand command(project.small);
        command.execute();
        state.PauseTiming();
        project.project->undoStack()->undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Duplicate100Events)->Unit(benchmark::kMillisecond);

// Duplicating 250 to 2,000 events at once, as Ctrl+D on a large folder: the cost per event stays flat.
void BM_DuplicateManyEvents(benchmark::State& state)
{
    PasteProject& project = pasteProject();
    const QList<ManagedObject*> events = project.many.mid(0, int(state.range(0)));
    for (auto _ : state) {
        DuplicateCommand command(events);
        command.execute();
        state.PauseTiming();
        project.project->undoStack()->undo();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DuplicateManyEvents)->Arg(250)->Arg(2000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// The same events, each copied and plainly pasted; undone outside the timing.
void BM_PlainCopyAndPaste100Events(benchmark::State& state)
{
    PasteProject& project = pasteProject();
    for (auto _ : state) {
        {
            UndoMacroScope macro(QStringLiteral("Bench Duplicate"));
            for (ManagedObject* event : qAsConst(project.small)) {
                ManagedObjectCopyMimeData copy({ event });
                DataSetCopyDelegate delegate(project.project->model());
                ObjectPasteContext context(
                    copy.pasteContext()->result().filteredCopies(ObjectCopyResult::TopLevelOnly));
                context.pasteInto(&delegate);
            }
        }
        state.PauseTiming();
        project.project->undoStack()->undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlainCopyAndPaste100Events)->Unit(benchmark::kMillisecond);

} // namespace
