// What a designer does to every event of a generated project (make_large_project's), at 250 and
// 4,000 events (SARNEL_BENCH_EVENTS sets the small size, the large one is 16 times it), in one run:
// in the windows of the tool, select all in the events browser, the delete of the selection as
// one edit, its undo and its redo, each by its keys: the processor seconds of each step and of
// all four at both sizes (medians of three turns of both, the small size measured three times in
// each turn), and the large size's cost as a multiple of the small one's (16 for a linear cost).
#include "../../tests/app/ProjectTestSupport.h"
#include "AudioBin/AssetModificationCheckThread.h"
#include "AudioBin/MasterAssetFolder.h"
#include "Browser/BrowserWidget.h"
#include "Browser/FilteringTreeView.h"
#include "Editor/EventsView.h"
#include "GeneratedProjects.h"
#include "ManagedObject.h"
#include "Model/Folder.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowController.h"
#include "bench_minimal.h"

#include "../ProcessorTime.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>
#include <vector>
#include <memory>

namespace {

int smallEvents()
{
    const int given = qEnvironmentVariableIntValue("SARNEL_BENCH_EVENTS");
    return given > 0 ? given : ZevoBench::sized(250, 20);
}

QList<ManagedObject*> eventsOf(const WorkspaceDataSet& dataSet)
{
    QList<ManagedObject*> events;
    auto* root = dataSet.workspace() ? qobject_cast<Folder*>(dataSet.workspace()->masterEventFolder()) : nullptr;
    for (WorkspaceItem* item : root ? root->descendantLeafItems() : QList<WorkspaceItem*>())
        events.append(item);
    return events;
}

struct EditCosts
{
    double select = 0.0;
    double remove = 0.0;
    double undo = 0.0;
    double redo = 0.0;
};

// Presses the keys in the focused widget of the active window, where the menus' shortcuts apply.
void press(const QKeySequence& keys)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    if (target)
        QTest::keySequence(target, keys);
}

// Whether the events browser's tree shows no row below its folders that is not selected.
bool everyRowSelected(const QTreeView* tree)
{
    const QAbstractItemModel* rows = tree->model();
    const QItemSelectionModel* selection = tree->selectionModel();
    const int count = rows ? rows->rowCount() : 0;
    for (int row = 0; row < count; ++row) {
        if (!selection->isRowSelected(row, QModelIndex()))
            return false;
    }
    return count > 0;
}

// The project opened in its windows, as a designer opens it; then in the events browser select
// all (Ctrl+A, until every event is loaded and every row selected), Delete, Undo and Redo by their
// keys, each step timed until what it does shows in the events.
bool measureEdits(const GeneratedProject& p, EditCosts* costs)
{
    WorkspaceWindowController controller(new WorkspaceDataSet(p.file, nullptr));
    WorkspaceDataSet& dataSet = *controller.dataSet();
    WorkspaceWindow* window = controller.windows(WorkspaceWindow::EventEditor).value(0);
    auto* view = window ? qobject_cast<EventsView*>(window->centralWidget()) : nullptr;
    if (!view) {
        std::fprintf(stderr, "the project opened without its event editor window\n");
        return false;
    }
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return false;
    // Every wait ends within ten minutes, however loaded the machine.
    constexpr int kBound = 600000;
    // The open checks every audio file on a worker and applies the results on the application's
    // thread ten at a time: at 4,000 files that runs for seconds after the window shows. The steps
    // are timed once it is done, so that their processor time is theirs alone.
    auto* assets = MasterAssetFolder::existingInstance(dataSet.model());
    const AssetModificationCheckThread* check = assets ? assets->checkThread() : nullptr;
    if (check
        && !QTest::qWaitFor(
            [&] { return check->pendingCount() == 0 && check->queuedAssetCount() == 0 && check->resultCount() == 0; },
            kBound)) {
        std::fprintf(stderr, "the check of the audio files did not end\n");
        return false;
    }
    QTreeView* tree = view->eventsTree()->treeView();
    tree->setFocus(Qt::MouseFocusReason);
    const QList<ManagedObject*> events = eventsOf(dataSet);
    const QList<ManagedObjectPtr> held(events.cbegin(), events.cend());
    // The browser follows: its rows go with the delete and come back with the undo.
    const int rows = tree->model()->rowCount();
    const auto inGraph = [&] {
        int count = 0;
        for (ManagedObject* event : events)
            count += event->isInGraph() ? 1 : 0;
        return count;
    };
    const auto waitFor = [&](const std::function<bool()>& done) { return QTest::qWaitFor(done, kBound); };
    const Timing select = timed([&] {
        press(QKeySequence::SelectAll);
        return waitFor([&] {
            return everyRowSelected(tree);
        });
    });
    const Timing remove = timed([&] {
        press(QKeySequence(QKeySequence::Delete));
        return waitFor([&] { return inGraph() == 0 && tree->model()->rowCount() == 0; });
    });
    const Timing undo = timed([&] {
        press(QKeySequence::Undo);
        return waitFor([&] { return inGraph() == events.size() && tree->model()->rowCount() == rows; });
    });
    const Timing redo = timed([&] {
        press(QKeySequence::Redo);
        return waitFor([&] { return inGraph() == 0 && tree->model()->rowCount() == 0; });
    });
    const std::pair<const char*, const Timing*> steps[] = { { "select all", &select }, { "delete", &remove },
                                                            { "undo", &undo }, { "redo", &redo } };
    for (const auto& [name, timing] : steps) {
        if (timing->wall < 0.0) {
            std::fprintf(stderr, "%s of %d events did not finish\n", name, int(events.size()));
            return false;
        }
    }
    costs->select = select.processor;
    costs->remove = remove.processor;
    costs->undo = undo.processor;
    costs->redo = redo.processor;
    return !events.isEmpty();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void BM_DeleteUndoRedoEveryEvent(benchmark::State& state)
{
    const std::array<int, 2> sizes { smallEvents(), 16 * smallEvents() };
    // The machine's speed drifts by up to half over seconds (other work on its cores): both sizes
    // are measured in turns, the small one (a step of about a tenth of a second) in several rounds
    // of each turn, and each step's median taken, so that a slow stretch does not set the ratios.
    const int turns = ZevoBench::sized(3, 1);
    const std::array<int, 2> rounds { ZevoBench::sized(3, 1), 1 };
    using Cost = std::function<double(const EditCosts&)>;
    const std::pair<std::string, Cost> steps[] = {
        { "select", [](const EditCosts& c) { return c.select; } },
        { "delete", [](const EditCosts& c) { return c.remove; } },
        { "undo", [](const EditCosts& c) { return c.undo; } },
        { "redo", [](const EditCosts& c) { return c.redo; } },
        { "total", [](const EditCosts& c) { return c.select + c.remove + c.undo + c.redo; } },
    };
    std::array<std::vector<EditCosts>, 2> measured;
    for (auto _ : state) {
        for (int turn = 0; turn < turns; ++turn) {
            for (size_t i = 0; i < sizes.size(); ++i) {
                const GeneratedProject* p = generatedProject(sizes[i]);
                for (int round = 0; round < rounds[i]; ++round) {
                    EditCosts costs;
                    if (!p || !measureEdits(*p, &costs)) {
                        state.SkipWithError("the events were not selected, deleted, restored and deleted again");
                        return;
                    }
                    measured[i].push_back(costs);
                }
            }
        }
    }
    for (const auto& [step, cost] : steps) {
        std::array<double, 2> seconds {};
        for (size_t i = 0; i < sizes.size(); ++i) {
            std::vector<double> values;
            for (const EditCosts& costs : measured[i])
                values.push_back(cost(costs));
            seconds[i] = median(values);
            state.counters[step + "_" + std::to_string(sizes[i]) + "_cpu_s"] = seconds[i];
        }
        state.counters[step + "_large_vs_small"] = seconds[0] > 0.0 ? seconds[1] / seconds[0] : 0.0;
    }
}
BENCHMARK(BM_DeleteUndoRedoEveryEvent)->Unit(benchmark::kSecond)->Iterations(ZevoBench::iterations(1));

} // namespace
