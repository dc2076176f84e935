// The order of one folder of 1,000, 4,000 and 16,000 events in the user's language: a rename in the
// events pane by its keys (F2, the name, Return), which moves the event across the folder to the place
// a load gives it, the load's collated sort of the folder from the reverse order, and one plain pass reading
// what the sort reads. Each is reported with its time per event of the folder: a flat time per event across
// the sizes is a linear cost.
#include "../BenchFixture.h"
#include "../ModelClasses.h"
#include "Browser/BrowserWidget.h"
#include "Browser/EventsBrowserController.h"
#include "Browser/FilteringTreeView.h"
#include "ManagedObjectBuilder.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedRelationship.h"
#include "Model/Event.h"
#include "Model/Folder.h"
#include "Model/NewObject.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"
#include "bench_minimal.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

// One folder of `events` events named in a shuffled order, sorted as a load sorts it.
struct FolderProject
{
    explicit FolderProject(int events)
    {
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        ZevoBench::registerModelClasses();
        project = std::make_unique<WorkspaceDataSet>(nullptr);
        auto* root = qobject_cast<Folder*>(project->workspace()->masterEventFolder());
        ManagedObjectPtr madeFolder = createNewObject(root, QStringLiteral("EventFolder"));
        folder = qobject_cast<Folder*>(madeFolder.data());
        folder->setName(QStringLiteral("Sounds"));
        root->addItem(folder);
        held << madeFolder;
        std::vector<int> numbers(static_cast<size_t>(events));
        for (int i = 0; i < events; ++i)
            numbers[size_t(i)] = i;
        std::mt19937 shuffle(7);
        std::shuffle(numbers.begin(), numbers.end(), shuffle);
        for (const int number : numbers) {
            ManagedObjectPtr made = createNewObject(folder, QStringLiteral("Event"));
            auto* event = qobject_cast<Event*>(made.data());
            event->setName(QStringLiteral("Step %1").arg(number, 5, 10, QLatin1Char('0')));
            folder->addItem(event);
            held << made;
        }
        ManagedObjectBuilder().sortTransientOrderedRelationships({ folder });
        moving = folder->items().value(events / 2);
    }

    QTemporaryDir userData;
    std::unique_ptr<WorkspaceDataSet> project;
    Folder* folder = nullptr;
    // The event the rename moves, whatever ran before.
    WorkspaceItem* moving = nullptr;
    QList<ManagedObjectPtr> held;
};

// The folder of the size asked for; the one of another size goes first.
struct FolderProjects
{
    FolderProject& of(int events)
    {
        if (!current || size != events) {
            current.reset();
            current = std::make_unique<FolderProject>(events);
            size = events;
        }
        return *current;
    }
    std::unique_ptr<FolderProject> current;
    int size = -1;
};

int eventsOf(const benchmark::State& state)
{
    return int(state.range(0));
}

void reportPerEvent(benchmark::State& state, int events)
{
    // Seconds per event of the folder.
    state.counters["per_event"] = benchmark::Counter(
        double(events), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(events);
}

// One rename by its keys in the shown pane, the event moving from the folder's one end to the other at
// each turn; the iteration ends once the renamed event stands at its new place.
void BM_RenameMovesTheEventAcrossTheFolder(benchmark::State& state)
{
    const int events = eventsOf(state);
    FolderProject& data = ZevoBench::fixture<FolderProjects>().of(events);
    BrowserWidget browser;
    EventsBrowserController controller(&browser, data.project.get());
    controller.setRootFolder(qobject_cast<Folder*>(data.project->workspace()->masterEventFolder()));
    browser.resize(320, 600);
    browser.show();
    QApplication::setActiveWindow(&browser);
    if (!QTest::qWaitForWindowExposed(&browser)) {
        state.SkipWithError("the pane did not show");
        return;
    }
    FilteringTreeView* tree = browser.treeView();
    tree->expand(controller.findIndex(data.folder));
    WorkspaceItem* moving = data.moving;
    for (auto _ : state) {
        const QModelIndex row = controller.findIndex(moving);
        tree->setCurrentIndex(row);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_F2);
        auto* editor = tree->viewport()->findChild<QLineEdit*>();
        if (!editor) {
            state.SkipWithError("F2 opened no editor");
            return;
        }
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // From the front to the end, or back.
        const bool toEnd = data.folder->indexOf(moving) == 0;
        QTest::keyClicks(editor, toEnd ? QStringLiteral("Z1") : QStringLiteral("A1"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (data.folder->indexOf(moving) != (toEnd ? events - 1 : 0)) {
            state.SkipWithError("the renamed event did not move to its place");
            return;
        }
    }
    reportPerEvent(state, events);
}
BENCHMARK(BM_RenameMovesTheEventAcrossTheFolder)
    ->Arg(ZevoBench::sized(1000, 20))
    ->Arg(ZevoBench::sized(4000, 80))
    ->Arg(ZevoBench::sized(16000, 320))
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// The load's sort of the folder, its events reversed first (not timed).
void BM_LoadSortsTheFolderInTheUsersLanguage(benchmark::State& state)
{
    const int events = eventsOf(state);
    FolderProject& data = ZevoBench::fixture<FolderProjects>().of(events);
    ManagedRelationship* items = data.folder->relationship("items");
    ManagedObjectBuilder builder;
    for (auto _ : state) {
        state.PauseTiming();
        QList<ManagedObjectPtr> reversed = items->storedDestinations();
        std::reverse(reversed.begin(), reversed.end());
        items->setStoredDestinations(reversed);
        state.ResumeTiming();
        builder.sortTransientOrderedRelationships({ data.folder });
    }
    if (data.folder->items().value(0)->name() != QStringLiteral("Step 00000") && events > 0)
        state.SkipWithError("the folder was not sorted");
    reportPerEvent(state, events);
}
BENCHMARK(BM_LoadSortsTheFolderInTheUsersLanguage)
    ->Arg(ZevoBench::sized(1000, 20))
    ->Arg(ZevoBench::sized(4000, 80))
    ->Arg(ZevoBench::sized(16000, 320))
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);

// The floor under the load's sort: one pass over the folder in the order the sort finds it, reading the display
// text of each event's file, as the sort reads it to make its keys. A sort whose time per event follows this one's
// across the sizes costs what reading the events costs, times a constant.
void BM_ReadingEveryDisplayTextOfTheFolder(benchmark::State& state)
{
    const int events = eventsOf(state);
    FolderProject& data = ZevoBench::fixture<FolderProjects>().of(events);
    ManagedRelationship* items = data.folder->relationship("items");
    QList<ManagedObjectPtr> reversed = items->storedDestinations();
    std::reverse(reversed.begin(), reversed.end());
    for (auto _ : state) {
        qsizetype characters = 0;
        for (const ManagedObjectPtr& item : qAsConst(reversed)) {
            const ManagedObjectFileMapper* mapper = item->fileMapper();
            characters += mapper ? mapper->typeDisplayName().size() : 0;
        }
        benchmark::DoNotOptimize(characters);
    }
    reportPerEvent(state, events);
}
BENCHMARK(BM_ReadingEveryDisplayTextOfTheFolder)
    ->Arg(ZevoBench::sized(1000, 20))
    ->Arg(ZevoBench::sized(4000, 80))
    ->Arg(ZevoBench::sized(16000, 320))
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
