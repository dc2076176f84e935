// The events pane over 10,000 events in 500 folders: filtering by two words against a recursive
// QSortFilterProxyModel with a regular expression, building the rows against filling a
// QStandardItemModel with the same rows, and selecting the first 500 and 4,000 events from the
// window's selection model (the time per event of both sizes, whose ratio shows a cost that grows
// faster than the selection).
#include "../BenchFixture.h"
#include "../ModelClasses.h"
#include "Browser/BrowserWidget.h"
#include "Browser/EventsBrowserController.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/AutomationModelClasses.h"
#include "Model/Event.h"
#include "Model/EventModelClasses.h"
#include "Model/Folder.h"
#include "Model/MasterEventFolder.h"
#include "Model/NewObject.h"
#include "Model/WorkspaceModelClasses.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"
#include "ToolSettingsClasses.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"
#include "bench_minimal.h"

#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <memory>

namespace {

// Times the pane's filtering and row building, each beside a plain Qt model holding the same
// names, and then how the pane follows a selection, which has no counterpart here. PaneProject
// generates the one tree behind both sides, and its fill copies the names into a standard model
// for the Qt side. The benchmarks fetch that project and set up their widgets before the loop, so
// neither is timed. PANE_BENCH_FOLDERS sets the folder count when it parses to a positive number;
// otherwise the sized default applies.
int kFolders = qEnvironmentVariableIntValue("PANE_BENCH_FOLDERS") > 0
    ? qEnvironmentVariableIntValue("PANE_BENCH_FOLDERS")
    : ZevoBench::sized(500, 10);
constexpr int kEventsPerFolder = 20;
const char* const kWords[] = { "Gun", "Step", "Wind", "Door", "Click" };

struct PaneProject
{
    PaneProject()
    {
        // Set before the data set is created, so that code reading the variable from here on gets
        // the temporary folder. It stays set for the rest of the process.
        qputenv("LOCALAPPDATA", userData.path().toUtf8());
        ZevoBench::registerModelClasses();
        project = std::make_unique<WorkspaceDataSet>(nullptr);
        root = qobject_cast<Folder*>(project->workspace()->masterEventFolder());
        for (int f = 0; f < kFolders; ++f) {
            ManagedObjectPtr madeFolder = createNewObject(root, QStringLiteral("EventFolder"));
            auto* folder = qobject_cast<Folder*>(madeFolder.data());
            folder->setName(QStringLiteral("Folder %1").arg(f));
            root->addItem(folder);
            held << madeFolder;
            for (int e = 0; e < kEventsPerFolder; ++e) {
                ManagedObjectPtr made = createNewObject(folder, QStringLiteral("Event"));
                auto* event = qobject_cast<Event*>(made.data());
                // The word cycles with folder plus event while the number runs through the whole
                // tree, so a two-word search picks scattered events: folder 8, event 12 gives word
                // 20 % 5 = 0 and number 172, "Gun 172", which "gun 17" matches.
                event->setName(QStringLiteral("%1 %2").arg(QLatin1String(kWords[(f + e) % 5])).arg(f * kEventsPerFolder + e));
                folder->addItem(event);
                held << made;
            }
        }
    }
    // The same names in a standard item model.
    void fill(QStandardItemModel* model) const
    {
        // The cast below is unchecked, so everything directly under the root must be a folder.
        // Children join their folder row before it enters the model, which then announces one
        // insertion per folder and owns the items.
        for (WorkspaceItem* item : root->items()) {
            auto* folderRow = new QStandardItem(item->name());
            QList<QStandardItem*> children;
            for (WorkspaceItem* child : static_cast<Folder*>(item)->items())
                children << new QStandardItem(child->name());
            folderRow->appendRows(children);
            model->appendRow(folderRow);
        }
    }

    // Declared first, hence destroyed last: the folder outlives the project and the held pointers.
    QTemporaryDir userData;
    std::unique_ptr<WorkspaceDataSet> project;
    Folder* root = nullptr;
    QList<ManagedObjectPtr> held;
};

PaneProject& paneProject()
{
    return ZevoBench::fixture<PaneProject>();
}

// Two searches of two words each, alternated so that every iteration filters anew.
const QString kSearches[] = { QStringLiteral("gun 17"), QStringLiteral("wind 3") };

// Counts the model's rows at all depths, whether or not a view has them expanded: two folders with
// three events each give 2 + 3 + 3 = 8. Walking the tree also makes a proxy, which maps children
// lazily, filter every level.
int visibleRows(const QAbstractItemModel* model, const QModelIndex& parent = QModelIndex())
{
    int rows = model->rowCount(parent);
    int count = rows;
    for (int row = 0; row < rows; ++row)
        count += visibleRows(model, model->index(row, 0, parent));
    return count;
}

// The loop processes no events itself, so work that a search left to a timer or a queued call
// would go untimed.
void BM_PaneFilterTwoWords(benchmark::State& state)
{
    PaneProject& data = paneProject();
    BrowserWidget browser;
    EventsBrowserController controller(&browser, data.project.get());
    int turn = 0;
    for (auto _ : state) {
        browser.searchBox()->setText(kSearches[turn++ % 2]);
        benchmark::DoNotOptimize(controller.view()->isRowHidden(0, QModelIndex()));
    }
}
BENCHMARK(BM_PaneFilterTwoWords)->Unit(benchmark::kMillisecond);

void BM_ProxyFilterTwoWords(benchmark::State& state)
{
    PaneProject& data = paneProject();
    QStandardItemModel source;
    data.fill(&source);
    QSortFilterProxyModel proxy;
    proxy.setRecursiveFilteringEnabled(true);
    proxy.setSourceModel(&source);
    QTreeView view;
    view.setModel(&proxy);
    int turn = 0;
    for (auto _ : state) {
        const QStringList words = kSearches[turn++ % 2].split(QLatin1Char(' '));
        QString pattern;
        // One lookahead per word lets the words match in any order: "gun 17" becomes
        // "(?=.*gun)(?=.*17)". Escaping keeps special characters literal.
        for (const QString& word : words)
            pattern += QStringLiteral("(?=.*%1)").arg(QRegularExpression::escape(word));
        proxy.setFilterRegularExpression(QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
        benchmark::DoNotOptimize(visibleRows(&proxy));
    }
}
BENCHMARK(BM_ProxyFilterTwoWords)->Unit(benchmark::kMillisecond);

void BM_PaneSetRootFolder(benchmark::State& state)
{
    PaneProject& data = paneProject();
    BrowserWidget browser;
    EventsBrowserController controller(&browser, data.project.get());
    for (auto _ : state) {
        // The root is the same at each turn, so the timing depends on the controller doing the
        // work again for an unchanged folder.
        controller.setRootFolder(data.root);
        benchmark::DoNotOptimize(controller.model()->rowCount());
    }
}
BENCHMARK(BM_PaneSetRootFolder)->Unit(benchmark::kMillisecond);

void BM_StandardItemModelFill(benchmark::State& state)
{
    PaneProject& data = paneProject();
    QTreeView view;
    for (auto _ : state) {
        QStandardItemModel model;
        // Attached before the fill, so the view's handling of each inserted row is part of the
        // time.
        view.setModel(&model);
        data.fill(&model);
        benchmark::DoNotOptimize(model.rowCount());
        view.setModel(nullptr);
    }
}
BENCHMARK(BM_StandardItemModelFill)->Unit(benchmark::kMillisecond);

// The pane follows a selection of many events made elsewhere (another pane, a search), then is
// cleared again; reported per selected event.
void BM_PaneFollowsASelectionOfEvents(benchmark::State& state)
{
    PaneProject& data = paneProject();
    BrowserWidget browser;
    EventsBrowserController controller(&browser, data.project.get());
    ManagedObjectSelectionModel selection;
    controller.setSelectionModel(&selection);
    controller.view()->expandAll();
    QList<ManagedObject*> events;
    for (WorkspaceItem* folder : data.root->items()) {
        for (WorkspaceItem* event : static_cast<Folder*>(folder)->items()) {
            // Takes events in folder order up to the requested size: 500 fills from the first 25
            // folders, 4,000 from the first 200. A smaller tree yields fewer, and the per-event
            // figure divides by the number actually collected.
            if (events.size() < state.range(0))
                events.append(event);
        }
    }
    for (auto _ : state) {
        selection.setSelection(events);
        benchmark::DoNotOptimize(controller.selectedObjects().size());
        // Clearing is timed too, and makes the next turn's selection a change again.
        selection.setSelection({});
    }
    // Seconds per selected event.
    state.counters["per_event"] = benchmark::Counter(
        double(events.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaneFollowsASelectionOfEvents)
    ->Arg(ZevoBench::sized(500, 20))
    ->Arg(ZevoBench::sized(4000, 80))
    ->Unit(benchmark::kMillisecond);

} // namespace
