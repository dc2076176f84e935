// Request routing and binding over 5,000 bindings against a plain scan of as many records, and
// the opening of a workspace window's Edit menu with those bindings in place.
#include "Command.h"
#include "Model/AutomationModelClasses.h"
#include "Model/EventModelClasses.h"
#include "Model/WorkspaceModelClasses.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"
#include "ToolSettingsClasses.h"
#include "Workspace/WorkspaceWindow.h"
#include "Workspace/WorkspaceWindowArea.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowController.h"
#include "WorkspaceWindowEventMap.h"
#include "../BenchFixture.h"
#include "../ModelClasses.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

constexpr int kBindings = 5000;
constexpr int kSenders = 100;

class IdleCommand : public Command
{
public:
    QString text() const override { return QStringLiteral("Idle"); }
    bool canExecute() const override { return true; }
    void doExecute() override { }
};

// A shown window whose widgets carry 5,000 bindings over the request ids and areas; the
// Duplicate request's only binding is the oldest, so that routing it passes every binding.
struct BoundWindow
{
    BoundWindow()
        : window(WorkspaceWindow::EventEditor, nullptr)
    {
        auto* central = new QWidget;
        for (int i = 0; i < kSenders; ++i)
            senders.push_back(new QWidget(central));
        window.setCentralWidget(central);
        window.show();
        WorkspaceWindowEventMap::addMapping(senders.front(), WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::Duplicate),
            WorkspaceWindowArea::AnyArea, new IdleCommand);
        for (int i = 1; i < kBindings; ++i)
            bind(i);
    }

    // The i-th binding: a sender, request and area of its own, so that none replaces another.
    void bind(int i)
    {
        const int k = i / kSenders;
        int id = k % 43;
        if (id >= WorkspaceWindowEventRequest::Duplicate)
            ++id;
        WorkspaceWindowEventMap::addMapping(senders.at(size_t(i % kSenders)), WorkspaceWindowEventRequest(id),
            1 << (k / 43), new IdleCommand);
    }

    WorkspaceWindow window;
    std::vector<QWidget*> senders;
};

// Deletes what was left for deletion and delivers the other posted events, as a turn of the event
// loop does. Deleting alone marks the delivered entries of the thread's posted events as spent but
// leaves them in its list, which every later removal of posted events (a menu shown) walks:
// hundreds of thousands of rebinds left as many behind for the next benchmark.
void runPostedEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
}

BoundWindow& boundWindow()
{
    return ZevoBench::fixture<BoundWindow>();
}

// The same number of plain records, scanned for the one that fits.
struct PlainRecord
{
    int id;
    int windowType;
    const void* window;
    int area;
    const QWidget* sender;
};

void BM_PlainScanOf5000Records(benchmark::State& state)
{
    std::vector<PlainRecord> records;
    for (int i = 0; i < kBindings; ++i)
        records.push_back({ i == kBindings - 1 ? 3 : 36 + i % 8, 0, nullptr, 1 << (i % 4), nullptr });
    for (auto _ : state) {
        const PlainRecord* found = nullptr;
        for (const PlainRecord& record : records) {
            if (record.id == 3 && record.windowType == 0 && record.window == nullptr && (record.area & 8))
                found = &record;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainScanOf5000Records);

void BM_RouteARequestPast5000Bindings(benchmark::State& state)
{
    BoundWindow& bound = boundWindow();
    const WorkspaceWindowEvent event(WorkspaceWindowEventScope(&bound.window, nullptr),
        WorkspaceWindowEventRequest(WorkspaceWindowEventRequest::Duplicate));
    WorkspaceWindowEventMap* map = WorkspaceWindowEventMap::instance();
    for (auto _ : state)
        benchmark::DoNotOptimize(map->findCommand(&event));
}
BENCHMARK(BM_RouteARequestPast5000Bindings);

void BM_ReplaceABindingAmong5000(benchmark::State& state)
{
    BoundWindow& bound = boundWindow();
    int round = 0;
    // Rebinding in the order of binding replaces the oldest each time, which lies last.
    int next = 1;
    for (auto _ : state) {
        bound.bind(next);
        next = next == kBindings - 1 ? 1 : next + 1;
        if (++round % 1000 == 0) {
            state.PauseTiming();
            runPostedEvents();
            state.ResumeTiming();
        }
    }
    runPostedEvents();
}
BENCHMARK(BM_ReplaceABindingAmong5000);

// A project's event editor window with the project commands bound, and the 5,000 bindings.
void BM_OpenTheEditMenu(benchmark::State& state)
{
    static QTemporaryDir userData;
    qputenv("LOCALAPPDATA", userData.path().toUtf8());
    ZevoBench::registerModelClasses();
    boundWindow();
    auto controller = std::make_unique<WorkspaceWindowController>(new WorkspaceDataSet(nullptr));
    WorkspaceWindow* window = controller->windows().value(0);
    QMenu* edit = nullptr;
    for (QAction* action : window->menuBar()->actions()) {
        // The title without its access key's mark.
        if (QString(action->text()).remove(QLatin1Char('&')) == QLatin1String("Edit"))
            edit = action->menu();
    }
    if (!edit) {
        state.SkipWithError("no Edit menu");
        return;
    }
    for (auto _ : state) {
        edit->popup(window->mapToGlobal(QPoint(10, 10)));
        edit->hide();
        state.PauseTiming();
        runPostedEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenTheEditMenu)->Unit(benchmark::kMicrosecond);

} // namespace
