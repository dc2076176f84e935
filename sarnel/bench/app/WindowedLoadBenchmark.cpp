// The load of every event of a generated project (make_large_project's) in the windowed tool against
// the command line's, at 250 and 4,000 events (SARNEL_BENCH_EVENTS sets the small size, the large one
// is 16 times it), in one run:
// - windowed: the project opened as the tool opens one it is given (its window shown), the events
//   browser's folders expanded (Asterisk on its top row) and every row selected by Ctrl+A, both
//   through real key input, until every event is loaded and every row selected;
// - command line: the tool's executable run with -script and a line that reads a property of every
//   event, its whole start-up and open included.
// Wall seconds of each (the designer waits for them), processor seconds beside, and the ratio of the
// windowed wall time to the command line's at each size. With the argument script:1 the windows run
// the command line's line instead of select all: the project opened, then the line evaluated as the
// script server evaluates a console's input.
#include "../../tests/app/CommandLineRunner.h"
#include "AppController.h"
#include "Browser/BrowserWidget.h"
#include "Browser/FilteringTreeView.h"
#include "Editor/EventsView.h"
#include "Entity.h"
#include "GeneratedProjects.h"
#include "ManagedObject.h"
#include "ManagedObjectSelectionModel.h"
#include "Model.h"
#include "SourceControl/SourceControlWidgets.h"
#include "ScriptServer.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowController.h"
#include "bench_minimal.h"

#include "../ProcessorTime.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <array>
#include <string>

namespace zevo_test_paths {
extern const char ZEVOSARNEL_CLI_PATH[];
}

namespace {

// Generous: a load must end, however loaded the machine.
constexpr int StepTimeoutMilliseconds = 600000;

int smallEvents()
{
    const int given = qEnvironmentVariableIntValue("SARNEL_BENCH_EVENTS");
    return given > 0 ? given : ZevoBench::sized(250, 20);
}

int notLoadedEvents(WorkspaceDataSet* dataSet)
{
    Entity* entity = dataSet->model()->entity(QStringLiteral("Event"));
    int count = 0;
    for (ManagedObject* object : entity ? entity->instances(true) : QSet<ManagedObject*>())
        count += object->state() == ManagedObject::NotLoaded ? 1 : 0;
    return count;
}

// The rows shown: every row whose parents are all expanded.
int visibleRows(const FilteringTreeView* tree, const QModelIndex& parent = QModelIndex())
{
    int count = 0;
    for (int row = 0; row < tree->model()->rowCount(parent); ++row) {
        const QModelIndex index = tree->model()->index(row, 0, parent);
        ++count;
        if (tree->isExpanded(index))
            count += visibleRows(tree, index);
    }
    return count;
}

// The windowed path, from the open to every event loaded and selected; false when a step failed. The
// project it opened is in `opened`.
bool loadInTheWindows(const QString& file, int events, QPointer<WorkspaceWindowController>* opened)
{
    WorkspaceWindowController* controller = AppController::instance()->openWorkspaceFile(file);
    *opened = controller;
    if (!controller || controller->windows().isEmpty())
        return false;
    WorkspaceWindow* window = controller->windows().first();
    bool ok = QTest::qWaitForWindowActive(window);
    auto* view = ok ? qobject_cast<EventsView*>(window->centralWidget()) : nullptr;
    FilteringTreeView* tree = nullptr;
    if (view) {
        view->tabWidget()->setCurrentWidget(view->eventsTree());
        tree = view->eventsTree()->treeView();
    }
    ok = tree && QTest::qWaitFor([&] { return tree->model()->rowCount() > 0; }, StepTimeoutMilliseconds);
    if (ok) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(tree->model()->index(0, 0)).center());
        ok = QTest::qWaitFor([&] { return tree->hasFocus(); }, StepTimeoutMilliseconds);
    }
    if (ok) {
        QTest::keyClick(tree, Qt::Key_Asterisk);
        ok = QTest::qWaitFor([&] { return visibleRows(tree) > events; }, StepTimeoutMilliseconds);
    }
    if (ok) {
        const int rows = visibleRows(tree);
        QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
        ok = QTest::qWaitFor(
            [&] {
                return notLoadedEvents(controller->dataSet()) == 0
                    && view->browserSelectionModel()->selection().size() == rows
                    && tree->selectionModel()->selectedRows().size() == rows;
            },
            StepTimeoutMilliseconds);
    }
    return ok;
}

// Closes what the windowed path opened (the close writes the folders' shown state: not part of the load).
void close(const QPointer<WorkspaceWindowController>& controller)
{
    if (controller)
        AppController::instance()->closeWorkspaceInstantly(controller->dataSet()->workspace());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The command line's run of the script on the project; false when it failed.
bool loadOnTheCommandLine(const QString& file, const QString& script, const QString& scratch)
{
    QProcess process;
    process.setProcessEnvironment(commandLineToolEnvironment(QDir(scratch).filePath(QStringLiteral("user")), scratch));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH), { QStringLiteral("-script"), script, file });
    return process.waitForFinished(StepTimeoutMilliseconds) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Sums of seconds over the iterations.
struct LoadCosts
{
    double windowedWall = 0.0;
    double windowedProcessor = 0.0;
    double commandLineWall = 0.0;
    double commandLineProcessor = 0.0;
};

// A line that reads a property of every event, which loads each one.
const char EveryEventLine[]
    = "var total = 0; sarnel.project.model.Event.findInstances().forEach(function (e) { total += e.name.length; }); total\n";

// The project opened as the tool opens one it is given, its window shown, and the line evaluated as
// the script server evaluates a console's input; false when a step failed.
bool scriptInTheWindows(const QString& file, int events, QPointer<WorkspaceWindowController>* opened)
{
    WorkspaceWindowController* controller = AppController::instance()->openWorkspaceFile(file);
    *opened = controller;
    if (!controller || controller->windows().isEmpty() || !QTest::qWaitForWindowActive(controller->windows().first()))
        return false;
    const QString reply = ScriptServer::instance()->evaluateInput(QString::fromLatin1(EveryEventLine));
    return reply.startsWith(QStringLiteral("out(): ")) && notLoadedEvents(controller->dataSet()) == 0 && events > 0;
}

void BM_LoadEveryEventAgainstTheCommandLine(benchmark::State& state)
{
    QTemporaryDir scratch;
    const QString script = QDir(scratch.path()).filePath(QStringLiteral("every_event.js"));
    QFile line(script);
    if (!line.open(QIODevice::WriteOnly) || line.write(EveryEventLine) < 0) {
        state.SkipWithError("the script could not be written");
        return;
    }
    line.close();
    const std::array<int, 2> sizes { smallEvents(), 16 * smallEvents() };
    std::array<LoadCosts, 2> sums {};
    for (auto _ : state) {
        for (size_t i = 0; i < sizes.size(); ++i) {
            const GeneratedProject* p = generatedProject(sizes[i]);
            if (!p) {
                state.SkipWithError("a generated project could not be written");
                return;
            }
            QPointer<WorkspaceWindowController> opened;
            const Timing windowed = timed([&] {
                return state.range(0) == 0 ? loadInTheWindows(p->file, sizes[i], &opened)
                                           : scriptInTheWindows(p->file, sizes[i], &opened);
            });
            close(opened);
            const Timing commandLine
                = timed([&] { return loadOnTheCommandLine(p->file, script, scratch.path()); }, RUSAGE_CHILDREN);
            if (windowed.wall < 0.0 || commandLine.wall < 0.0) {
                state.SkipWithError(windowed.wall < 0.0 ? "the windows did not load and select every event"
                                                        : "the command line's run failed");
                return;
            }
            sums[i].windowedWall += windowed.wall;
            sums[i].windowedProcessor += windowed.processor;
            sums[i].commandLineWall += commandLine.wall;
            sums[i].commandLineProcessor += commandLine.processor;
        }
    }
    const double n = double(state.iterations());
    for (size_t i = 0; i < sizes.size(); ++i) {
        const std::string size = std::to_string(sizes[i]);
        const LoadCosts& sum = sums[i];
        state.counters["windowed_" + size + "_s"] = sum.windowedWall / n;
        state.counters["windowed_" + size + "_cpu_s"] = sum.windowedProcessor / n;
        state.counters["command_line_" + size + "_s"] = sum.commandLineWall / n;
        state.counters["command_line_" + size + "_cpu_s"] = sum.commandLineProcessor / n;
        state.counters["windowed_vs_command_line_" + size]
            = sum.commandLineWall > 0.0 ? sum.windowedWall / sum.commandLineWall : 0.0;
    }
}
// Argument 0: select all in the events browser; 1: the script line.
BENCHMARK(BM_LoadEveryEventAgainstTheCommandLine)
    ->ArgName("script")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(ZevoBench::iterations(1));

} // namespace
