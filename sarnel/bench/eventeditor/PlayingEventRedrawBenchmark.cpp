// The GUI thread's processor time while an event plays in the tool's windows: the example project
// opened as a designer opens it, a big event added to it (64 tracks, 500 instruments over 30
// minutes, 20 automated parameters, 300 markers) and 400 buses to its mixer, whose window is open
// behind the event editor. The big event and the example's "Fountain" each play by the space key
// for a stretch of wall time, in turns; each reports the median of its own turns' GUI-thread
// processor seconds per wall second, and the big event's median as a multiple of Fountain's.
// What the editor shows is shot into the build folder while each plays. The mixer is covered whole,
// or (the second benchmark) shows its first strip beside the editor; on an X server under a window
// manager (scripts/bench_on_desktop.py) the window manager places and stacks both.
#include "../BenchFiles.h"
#include "../../tests/app/ProjectTestSupport.h"
#include "Browser/BrowserWidget.h"
#include "Editor/EditorViewsTabWidget.h"
#include "Editor/EventsView.h"
#include "EventEditor/AudioTrackGraphicsView.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationPoint.h"
#include "Model/AutomationTrack.h"
#include "Model/Event.h"
#include "Model/Folder.h"
#include "Model/GroupTrack.h"
#include "Model/MasterEventFolder.h"
#include "Model/Marker.h"
#include "Model/MarkerTrack.h"
#include "Model/Mixer.h"
#include "Model/MixerGroup.h"
#include "Model/Module.h"
#include "Model/NewObject.h"
#include "Model/Ruler.h"
#include "Model/Timeline.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "Workspace/WorkspaceWindow.h"
#include "WorkspaceDataSet.h"
#include "WorkspaceWindowController.h"
#include "bench_minimal.h"
#include "../BenchFixture.h"
#include "../ProcessorTime.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace zevo_test_paths {
extern const char EXAMPLE_PROJECT_PATH[];
extern const char SCREENSHOT_FOLDER[];
}

namespace {

using ZevoBench::copyFolder;

constexpr int kBound = 600000; // every wait ends within ten minutes, however loaded the machine

struct EventShape
{
    int tracks;
    int instruments;
    double seconds;
    int automated;
    int markers;
};

// Processor seconds per wall second of the GUI thread and of the whole process while an event plays.
struct PlayCost
{
    bool played = false;
    double thread = 0.0;
    double process = 0.0;
};

// The example project in its windows, with the big event and the 400 buses added, the mixer
// window opened by its keys and the event editor brought back in front of it.
struct PlayingProject
{
    PlayingProject()
    {
        loadProjectModel();
        const QString projectFolder = QDir(folder.path()).filePath(QStringLiteral("Example"));
        if (!copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), projectFolder))
            return;
        controller = std::make_unique<WorkspaceWindowController>(
            new WorkspaceDataSet(QDir(projectFolder).filePath(QStringLiteral("Example.kavro")), nullptr));
        editor = controller->windows(WorkspaceWindow::EventEditor).value(0);
        view = editor ? qobject_cast<EventsView*>(editor->centralWidget()) : nullptr;
        if (!view || !QTest::qWaitForWindowActive(editor))
            return;
        editor->showNormal();
        editor->resize(1600, 900);
        const EventShape shape = ZevoBench::minimal() ? EventShape { 8, 50, 180.0, 4, 30 } : EventShape { 64, 500, 1800.0, 20, 300 };
        const int groups = ZevoBench::sized(40, 4);
        const int busesPerGroup = 9; // with the groups, ten buses each
        {
            UndoMacroScope macro(QStringLiteral("Bench"));
            big = makeEvent(shape);
            auto* mixer = qobject_cast<Mixer*>(controller->workspace()->mixer());
            for (int g = 0; g < groups && mixer; ++g) {
                MixerGroup* group = mixer->createGroupBus(QStringLiteral("Group %1").arg(g));
                for (int b = 0; b < busesPerGroup; ++b)
                    mixer->createGroupBus(QStringLiteral("Bus %1.%2").arg(g).arg(b), group);
            }
        }
        fountain = eventNamed(QStringLiteral("Fountain"));
        // SARNEL_BENCH_SAVE_PROJECT=<folder>: the project as made is saved there too, for measuring
        // the shipped tool on it (scripts/measure_on_desktop.py).
        // The project's lock file is not copied; the benchmark goes on whatever the copy did.
        const QString saveTo = qEnvironmentVariable("SARNEL_BENCH_SAVE_PROJECT");
        if (!saveTo.isEmpty() && controller->dataSet()->saveAs(QDir(projectFolder).filePath(QStringLiteral("Example.kavro"))))
            copyFolder(projectFolder, saveTo);
        editor->activateWindow();
        if (!QTest::qWaitForWindowActive(editor))
            return;
        QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : editor, QKeySequence(Qt::CTRL | Qt::Key_2));
        mixerWindow = controller->windows(WorkspaceWindow::Mixer).value(0);
        if (!mixerWindow || !QTest::qWaitForWindowActive(mixerWindow))
            return;
        ready = big && fountain && arrange(false);
    }

    // The mixer stays open behind the editor, as a designer leaves it: covered whole, or with its
    // first strip showing past the editor's right edge.
    bool arrange(bool stripShowing)
    {
        if (arrangedWithStrip == int(stripShowing))
            return true;
        editor->move(0, 0);
        editor->resize(stripShowing ? 1600 - kStripShowing : 1600, 900);
        // Past its browser, the mixer's first strip stands where the editor ends.
        mixerWindow->showNormal();
        mixerWindow->move(stripShowing ? 1600 - kStripShowing - 300 : 0, 0);
        mixerWindow->resize(1500, 860);
        editor->raise();
        editor->activateWindow();
        if (!QTest::qWaitForWindowActive(editor))
            return false;
        // The window manager's placing and the cover check settle after the activation.
        QTest::qWait(500);
        arrangedWithStrip = int(stripShowing);
        return true;
    }

    Event* eventNamed(const QString& name) const
    {
        auto* root = qobject_cast<Folder*>(controller->workspace()->masterEventFolder());
        for (WorkspaceItem* item : root ? root->descendantLeafItems() : QList<WorkspaceItem*>()) {
            if (auto* event = qobject_cast<Event*>(item); event && event->name() == name)
                return event;
        }
        return nullptr;
    }

    Event* makeEvent(const EventShape& shape)
    {
        Workspace* workspace = controller->workspace();
        ManagedObjectPtr made = createNewObject(workspace->masterEventFolder(), QStringLiteral("Event"));
        held.append(made);
        auto* event = qobject_cast<Event*>(made.data());
        event->setUpNewEvent(workspace, true);
        event->setName(QStringLiteral("Big Event"));
        for (int i = 0; i < shape.tracks; ++i)
            event->addGroupTrack(QString());
        const QList<GroupTrack*> tracks = event->groupTracks();
        // The instruments spread over the length, each track's in a row with gaps between.
        const double length = shape.seconds * shape.tracks / shape.instruments * 0.6;
        const int perTrack = (shape.instruments + tracks.size() - 1) / tracks.size();
        for (int i = 0; i < shape.instruments; ++i) {
            ManagedObjectPtr sound = createNewObject(event, QStringLiteral("SingleSound"));
            held.append(sound);
            auto* module = qobject_cast<Module*>(sound.data());
            module->setAudioTrack(tracks.at(i % tracks.size()), false);
            module->setParameter(event->timeline(), false);
            module->setStart((i / tracks.size()) * shape.seconds / perTrack + (i % 3) * 0.5, false);
            module->setLength(length, true);
        }
        for (int i = 0; i < shape.automated; ++i) {
            GroupTrack* track = tracks.at(i % tracks.size());
            ManagedObjectPtr automation = createNewObject(event, QStringLiteral("AutomationTrack"), [&](ManagedObject* o) {
                o->setPropertyValue("nameOfPropertyBeingAutomated", QStringLiteral("volume"));
                o->addRelationshipDestination("audioTrack", track);
                o->addRelationshipDestination("objectBeingAutomated", track->bus());
            });
            held.append(automation);
            auto* automationTrack = qobject_cast<AutomationTrack*>(automation.data());
            ManagedObjectPtr curve = createNewObject(automationTrack, QStringLiteral("AutomationCurve"), [&](ManagedObject* o) {
                qobject_cast<AutomationCurve*>(o)->setParameterAndAutomationTrack(event->timeline(), automationTrack);
            });
            held.append(curve);
            auto* points = qobject_cast<AutomationCurve*>(curve.data());
            for (int p = 0; p < 40; ++p) {
                ManagedObjectPtr point = createNewObject(points, QStringLiteral("AutomationPoint"), [&](ManagedObject* o) {
                    auto* made = qobject_cast<AutomationPoint*>(o);
                    made->setPosition(p * shape.seconds / 40);
                    made->setValue(float(-30.0 + 25.0 * std::abs(std::sin(p * 0.4 + i))));
                    points->addAutomationPoint(made);
                });
                held.append(point);
            }
            track->setUiAutomationTracksVisible(true);
        }
        MarkerTrack* markerTrack = event->markerTracks().value(0);
        for (int i = 0; i < shape.markers && markerTrack; ++i) {
            ManagedObjectPtr marker = createNewObject(event, QStringLiteral("NamedMarker"));
            held.append(marker);
            auto* made = qobject_cast<Marker*>(marker.data());
            made->addRelationshipDestination("markerTrack", markerTrack);
            event->timeline()->addMarker(made);
            made->setPosition((i + 0.5) * shape.seconds / shape.markers);
        }
        return event;
    }

    // The main track view of the shown event, once it is shown.
    AudioTrackGraphicsView* trackView() const
    {
        for (AudioTrackGraphicsView* found : view->findChildren<AudioTrackGraphicsView*>()) {
            if (found->isVisible() && found->objectName() == QStringLiteral("AudioTrackGraphicsView"))
                return found;
        }
        return nullptr;
    }

    // Opens the event by a click on its row of the events browser, at a designer's zoom (a tenth of a
    // second a pixel) from its start.
    bool open(Event* event)
    {
        view->tabWidget()->setCurrentWidget(view->eventsTree());
        QTreeView* tree = view->eventsTree()->treeView();
        QAbstractItemModel* rows = tree->model();
        QModelIndexList found;
        if (!QTest::qWaitFor(
                [&] {
                    found = rows->match(rows->index(0, 0), Qt::DisplayRole, event->name(), 1, Qt::MatchRecursive | Qt::MatchExactly);
                    return found.size() == 1;
                },
                kBound))
            return false;
        tree->scrollTo(found.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(found.first()).center());
        AudioTrackGraphicsView* tracks = nullptr;
        if (!QTest::qWaitFor([&] { return (tracks = trackView()) && tracks->scene() && event->runtimeEvent(); }, kBound))
            return false;
        event->timeline()->ruler()->setScaleRatio(0.1);
        QApplication::processEvents();
        return true;
    }

    // Plays the event by the space key for `seconds` of wall time: the GUI thread's and the
    // process's processor seconds per wall second; negative when it did not play.
    PlayCost play(Event* event, double seconds, const QString& shot)
    {
        if (!open(event))
            return {};
        view->editorTabWidget()->setFocus();
        QTest::keyClick(view->editorTabWidget(), Qt::Key_Space);
        if (!QTest::qWaitFor([&] { return event->isPlaying(); }, kBound))
            return {};
        // The start of playing (voices, the first layout) is not its steady cost.
        QTest::qWait(300);
        const double threadBefore = processorSeconds(RUSAGE_THREAD);
        const double processBefore = processorSeconds(RUSAGE_SELF);
        QElapsedTimer wall;
        wall.start();
        QTest::qWait(int(seconds * 1000));
        const double elapsed = wall.nsecsElapsed() * 1e-9;
        const PlayCost cost { true, (processorSeconds(RUSAGE_THREAD) - threadBefore) / elapsed,
                              (processorSeconds(RUSAGE_SELF) - processBefore) / elapsed };
        // What the window shows, as its repaints left it: a line a partial repaint left behind shows.
        // With a strip of the mixer showing, the screen: the strip beside the editor.
        if (!shot.isEmpty())
            editor->screen()->grabWindow(arrangedWithStrip == 1 ? 0 : editor->winId()).save(QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER)).filePath(shot));
        QTest::keyClick(view->editorTabWidget(), Qt::Key_Space);
        if (!QTest::qWaitFor([&] { return !event->isPlaying(); }, kBound))
            return {};
        return cost;
    }

    QTemporaryDir folder;
    std::unique_ptr<WorkspaceWindowController> controller;
    WorkspaceWindow* editor = nullptr;
    WorkspaceWindow* mixerWindow = nullptr;
    EventsView* view = nullptr;
    QList<ManagedObjectPtr> held;
    Event* big = nullptr;
    Event* fountain = nullptr;
    bool ready = false;
    int arrangedWithStrip = -1;
    static constexpr int kStripShowing = 140;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The big event against Fountain, the mixer behind the editor covered whole or with one strip
// showing; the screen is shot while each plays.
void guiThreadWhilePlaying(benchmark::State& state, bool stripShowing)
{
    PlayingProject& project = ZevoBench::fixture<PlayingProject>();
    if (!project.ready || !project.arrange(stripShowing)) {
        state.SkipWithError("the example project did not open with the big event, Fountain and the mixer window");
        return;
    }
    const QString prefix = stripShowing ? QStringLiteral("playing_strip_showing_") : QStringLiteral("playing_");
    const int turns = ZevoBench::sized(5, 1);
    const double seconds = ZevoBench::sized(2.0, 0.3);
    std::vector<double> bigThread, fountainThread, bigProcess, fountainProcess;
    for (auto _ : state) {
        for (int turn = 0; turn < turns; ++turn) {
            // Turns alternate, so that a slow stretch of the machine falls on both sides.
            const PlayCost fountain = project.play(project.fountain, seconds, turn == 0 ? prefix + QStringLiteral("fountain.png") : QString());
            const PlayCost big = project.play(project.big, seconds, turn == 0 ? prefix + QStringLiteral("big_event.png") : QString());
            if (!fountain.played || !big.played) {
                state.SkipWithError("an event did not play and stop by the space key");
                return;
            }
            fountainThread.push_back(fountain.thread);
            bigThread.push_back(big.thread);
            fountainProcess.push_back(fountain.process);
            bigProcess.push_back(big.process);
        }
    }
    // Processor seconds per wall second, in percent of one core.
    state.counters["guiBigPct"] = median(bigThread) * 100.0;
    state.counters["guiFountainPct"] = median(fountainThread) * 100.0;
    state.counters["guiRatio"] = median(bigThread) / std::max(1e-6, median(fountainThread));
    state.counters["processBigPct"] = median(bigProcess) * 100.0;
    state.counters["processFountainPct"] = median(fountainProcess) * 100.0;
}

void BM_GuiThreadWhilePlayingBigEventWithMixerOpenAgainstFountain(benchmark::State& state)
{
    guiThreadWhilePlaying(state, false);
}
BENCHMARK(BM_GuiThreadWhilePlayingBigEventWithMixerOpenAgainstFountain)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

void BM_GuiThreadWhilePlayingBigEventWithOneMixerStripShowingAgainstFountain(benchmark::State& state)
{
    guiThreadWhilePlaying(state, true);
}
BENCHMARK(BM_GuiThreadWhilePlayingBigEventWithOneMixerStripShowingAgainstFountain)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

} // namespace
