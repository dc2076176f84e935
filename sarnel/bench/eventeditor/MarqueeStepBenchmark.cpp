// One step of a marquee drag in the tool's event editor window, through the mouse on the audio
// view's viewport, over a row of crossfaded instruments the marquee has all selected: each step
// moves the pointer so that the first instrument leaves or enters the marquee, one change of a
// selection of 500 instruments against one of 10, with all the window does in answer (decks,
// saved selection, layout, repaint). The cost of a step is linear when the per-instrument ratio
// stays near 1.
#include "Editor/EventsView.h"
#include "EventEditor/AudioTrackGraphicsView.h"
#include "EventEditor/ModuleGraphicsWidget.h"
#include "EventEditor/MultiTrackEditor.h"
#include "InstrumentRow.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/Ruler.h"
#include "Model/Timeline.h"
#include "SchemaResources.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceWindowController.h"
#include "bench_minimal.h"
#include "../BenchFixture.h"
#include "../ModelClasses.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

#include <time.h>

namespace {

constexpr int kLarge = 500;
constexpr int kSmall = 10;
// The rows begin a few seconds in, so that the marquee can reach past the first instrument.
constexpr double kFirstStart = 4.0;
// After each move the events it posted are delivered, a level of what they post in turn a round,
// and the event loop runs for a frame for what it started timers for.
constexpr int kRounds = 10;
constexpr int kSettleMs = 10;

// The row's event open in a project's event editor window, wide enough that the large row fits
// its track area whole (both rows are shown at that scale), with the pointer pressed on the
// empty end of the row and dragged back over every instrument.
struct MarqueeWindow
{
    explicit MarqueeWindow(int count)
    {
        auto* project = new WorkspaceDataSet(nullptr);
        row = std::make_unique<ZevoBench::InstrumentRow>(project, count, kFirstStart);
        controller = std::make_unique<WorkspaceWindowController>(project);
        window = controller->windows().value(0);
        auto* view = window ? qobject_cast<EventsView*>(window->centralWidget()) : nullptr;
        if (!view)
            return;
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return;
        window->resize(2600, 1000);
        view->browserSelectionModel()->setCurrentAndSelection(row->event);
        Module* first = row->modules.first();
        Module* last = row->modules.last();
        ModuleGraphicsWidget* firstItem = nullptr;
        ModuleGraphicsWidget* secondItem = nullptr;
        ModuleGraphicsWidget* lastItem = nullptr;
        const auto found = [&] {
            editor = window->findChild<MultiTrackEditor*>();
            audioView = editor ? editor->currentAudioView() : nullptr;
            AudioTrackContainerGraphicsWidget* rows = audioView ? audioView->audioContainer() : nullptr;
            AudioTrackGraphicsWidget* lane = rows ? rows->trackWidget(first->audioTrack()) : nullptr;
            firstItem = lane ? lane->moduleWidget(first) : nullptr;
            secondItem = lane ? lane->moduleWidget(row->modules.value(1)) : nullptr;
            lastItem = lane ? lane->moduleWidget(last) : nullptr;
            return firstItem && secondItem && lastItem && audioView->isVisible();
        };
        if (!QTest::qWaitFor(found, 10000))
            return;
        port = audioView->viewport();
        // The large row and 3 s after it fill the track area.
        const double end = kFirstStart + kLarge + 3.0;
        row->event->timeline()->ruler()->setScaleRatio(end / port->width());
        QCoreApplication::processEvents();
        const auto rectOf = [&](ModuleGraphicsWidget* item) {
            return audioView->mapFromScene(item->sceneBoundingRect()).boundingRect();
        };
        const QRect firstRect = rectOf(firstItem);
        const QRect lastRect = rectOf(lastItem);
        // Pressed after the last instrument, above the row's middle; the steps go below the
        // middle, onto the first instrument (covering it) and just past its end, onto the second
        // alone (leaving it out).
        const int middle = firstRect.center().y();
        const QPoint press(lastRect.right() + 4, middle - 10);
        covering = QPoint(firstRect.left() + 1, middle + 10);
        leaving = QPoint(firstRect.right() + 1, middle + 10);
        if (!port->rect().contains(press) || !port->rect().contains(covering) || leaving.x() > rectOf(secondItem).right()) {
            qWarning("marquee step bench: the row does not fit the view (%d px)", port->width());
            return;
        }
        ManagedObjectSelectionModel* selection = view->editorSelectionModel();
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, press);
        move(covering);
        ready = selection->selection().size() == count && selection->selection().contains(first);
        move(leaving);
        ready = ready && selection->selection().size() == count - 1 && !selection->selection().contains(first);
        move(covering);
        ready = ready && selection->selection().size() == count;
    }

    ~MarqueeWindow()
    {
        if (port)
            QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, covering);
        row.reset();
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // One move of the pointer with the button held and the window's answer to it: what the move
    // does at once, then the event loop for a while, which delivers what the move posted, one
    // event after the other, and the repaint. Returns the GUI thread's processor seconds over
    // both, so that the time the loop waits and the engine's threads count for nothing.
    double move(const QPoint& to)
    {
        const double before = threadSeconds();
        QMouseEvent event(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &event);
        settle();
        return threadSeconds() - before;
    }

    // The GUI thread's processor seconds of an answer to nothing: the windows' own timers (meters,
    // the engine's updates) over the same turns of the event loop, taken off each step.
    static double idle()
    {
        const double before = threadSeconds();
        settle();
        return threadSeconds() - before;
    }

    static void settle()
    {
        for (int round = 0; round < kRounds; ++round)
            QCoreApplication::processEvents();
        QEventLoop loop;
        QTimer::singleShot(kSettleMs, &loop, &QEventLoop::quit);
        loop.exec();
        for (int round = 0; round < kRounds; ++round)
            QCoreApplication::processEvents();
    }

    static double threadSeconds()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    }

    // The project is the controller's; the row's objects go before it.
    std::unique_ptr<WorkspaceWindowController> controller;
    std::unique_ptr<ZevoBench::InstrumentRow> row;
    WorkspaceWindow* window = nullptr;
    MultiTrackEditor* editor = nullptr;
    AudioTrackGraphicsView* audioView = nullptr;
    QWidget* port = nullptr;
    QPoint covering;
    QPoint leaving;
    bool ready = false;
};

struct MarqueeWindows
{
    MarqueeWindows()
    {
        ZevoBench::registerModelClasses();
        small = std::make_unique<MarqueeWindow>(kSmall);
        large = std::make_unique<MarqueeWindow>(kLarge);
    }
    std::unique_ptr<MarqueeWindow> small;
    std::unique_ptr<MarqueeWindow> large;
};

// The median of one side's step costs: a step that a timer of the idle windows happened to fall into
// is an outlier on its side, not a shift of the whole side.
double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const size_t middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

void BM_MarqueeStepWith500InstrumentsSelectedAgainst10(benchmark::State& state)
{
    MarqueeWindows& windows = ZevoBench::fixture<MarqueeWindows>();
    if (!windows.small->ready || !windows.large->ready) {
        state.SkipWithError("the marquee did not select the rows");
        return;
    }
    // Each side is measured step by step, in turns, so that a load that comes and goes falls on both.
    std::vector<double> smallSteps;
    std::vector<double> largeSteps;
    std::vector<double> idleTurns;
    bool leave = true;
    for (auto _ : state) {
        smallSteps.push_back(windows.small->move(leave ? windows.small->leaving : windows.small->covering));
        largeSteps.push_back(windows.large->move(leave ? windows.large->leaving : windows.large->covering));
        idleTurns.push_back(MarqueeWindow::idle());
        leave = !leave;
    }
    const double small = median(smallSteps);
    const double large = median(largeSteps);
    // The GUI thread's milliseconds of a step, each side by its own median; the idle windows' own time over
    // the same turns of the event loop is shown beside them and taken off neither, so that no difference
    // within the noise can make the ratio.
    state.counters["ms500"] = large * 1e3;
    state.counters["ms10"] = small * 1e3;
    state.counters["msIdle"] = median(idleTurns) * 1e3;
    // The cost per selected instrument of the large step over the small one's.
    state.counters["perItemRatio"] = small > 0 ? (large / kLarge) / (small / kSmall) : 0;
}
BENCHMARK(BM_MarqueeStepWith500InstrumentsSelectedAgainst10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ZevoBench::iterations(41));

} // namespace
