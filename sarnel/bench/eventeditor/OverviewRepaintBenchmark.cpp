// The event editor's overview strip under a big event (64 tracks, 500 instruments over 30
// minutes, 20 automated parameters, 300 markers) against an event of the example's size (2
// tracks, 4 instruments, 2 automated parameters, 3 markers; the example's largest events hold
// 4 instruments, 3 markers or 2 automation tracks). A frame while the event plays: the playhead
// moves, the scene's content stays; and a full rebuild of the strip's picture, which a new strip
// width forces. Each reports its time per frame for both events and the cost per item the
// overview shows of the big event over the small one's.
#include "Editor/BirdsEyeGraphicsView.h"
#include "EventEditor/AudioTrackGraphicsView.h"
#include "EventEditor/MultiTrackBirdsEyeGraphicsView.h"
#include "InstrumentRow.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationModelClasses.h"
#include "Model/AutomationPoint.h"
#include "Model/AutomationTrack.h"
#include "Model/Event.h"
#include "Model/EventModelClasses.h"
#include "Model/GroupTrack.h"
#include "Model/MasterEventFolder.h"
#include "Model/Marker.h"
#include "Model/MarkerTrack.h"
#include "Model/Module.h"
#include "Model/NewObject.h"
#include "Model/Ruler.h"
#include "Model/Sound.h"
#include "Model/Timeline.h"
#include "Model/WorkspaceModelClasses.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"
#include "ToolSettingsClasses.h"
#include "UndoMacroScope.h"
#include "Workspace.h"
#include "WorkspaceDataSet.h"
#include "bench_minimal.h"
#include "../BenchFixture.h"
#include "../ModelClasses.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsObject>
#include <QGraphicsScene>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

struct EventShape
{
    int tracks;
    int instruments;
    double seconds;
    int automated;
    int markers;
};

constexpr int kOverviewWidth = 1000;
constexpr int kOverviewHeight = 40;

// An event of the shape in a track view of its own, with the overview following that view.
struct OverviewOfEvent
{
    explicit OverviewOfEvent(const EventShape& shape)
        : seconds(shape.seconds)
    {
        project = std::make_unique<WorkspaceDataSet>();
        Workspace* workspace = project->workspace();
        {
            UndoMacroScope macro(QStringLiteral("Bench"));
            ManagedObjectPtr made = createNewObject(workspace->masterEventFolder(), QStringLiteral("Event"));
            held.append(made);
            event = qobject_cast<Event*>(made.data());
            event->setUpNewEvent(workspace, true);
            for (int i = 0; i < shape.tracks; ++i)
                event->addGroupTrack(QString());
            const QList<GroupTrack*> tracks = event->groupTracks();
            // The instruments spread over the length, each track's in a row with gaps between.
            const double length = shape.seconds * shape.tracks / shape.instruments * 0.6;
            for (int i = 0; i < shape.instruments; ++i) {
                ManagedObjectPtr sound = createNewObject(event, QStringLiteral("SingleSound"));
                held.append(sound);
                auto* module = qobject_cast<Module*>(sound.data());
                module->setAudioTrack(tracks.at(i % tracks.size()), false);
                module->setParameter(event->timeline(), false);
                const int slot = i / tracks.size();
                const int perTrack = (shape.instruments + tracks.size() - 1) / tracks.size();
                module->setStart(slot * shape.seconds / perTrack + (i % 3) * 0.5, false);
                module->setLength(length, true);
                modules.append(module);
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
        }
        items = shape.instruments + shape.automated + shape.markers;
        // A designer's zoom: a tenth of a second a pixel, so the big event's rows are 18,000 px long.
        event->timeline()->ruler()->setScaleRatio(0.1);
        view = std::make_unique<AudioTrackGraphicsView>(event->timeline());
        view->resize(1200, 700);
        view->show();
        overview.resize(kOverviewWidth, kOverviewHeight);
        overview.setFrameShape(QFrame::NoFrame);
        overview.setNavigatorColor(QColor(0x80, 0x80, 0x80));
        overview.setView(view.get());
        overview.show();
        event->timeline()->setPlayheadPosition(0.0);
        QApplication::processEvents();
        overview.viewport()->repaint();
    }

    // The items the overview draws a miniature of.
    int shownItems() const
    {
        int count = 0;
        for (QGraphicsItem* item : view->scene()->items()) {
            QGraphicsObject* object = item->toGraphicsObject();
            if (object && qobject_cast<BirdsEyePainter*>(object) && object->isVisible() && !object->boundingRect().isEmpty())
                ++count;
        }
        return count;
    }

    // One frame of playing: the playhead moves on by about a pixel of the overview, the scene
    // tells its views, and the overview repaints. Only the repaint is timed.
    double playFrame()
    {
        double next = event->timeline()->playheadPosition() + seconds / kOverviewWidth;
        if (next >= seconds)
            next = 0.0;
        event->timeline()->setPlayheadPosition(next);
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        overview.viewport()->repaint();
        return timer.nsecsElapsed() * 1e-9;
    }

    // A repaint at a new strip width, which draws the whole picture again.
    double rebuildFrame()
    {
        QApplication::processEvents();
        overview.resize(overview.width() == kOverviewWidth ? kOverviewWidth + 1 : kOverviewWidth, kOverviewHeight);
        QElapsedTimer timer;
        timer.start();
        overview.viewport()->repaint();
        return timer.nsecsElapsed() * 1e-9;
    }

    double seconds;
    std::unique_ptr<WorkspaceDataSet> project;
    QList<ManagedObjectPtr> held;
    Event* event = nullptr;
    QList<Module*> modules;
    int items = 0;
    std::unique_ptr<AudioTrackGraphicsView> view;
    MultiTrackBirdsEyeGraphicsView overview;
};

struct OverviewEvents
{
    OverviewEvents()
    {
        ZevoBench::registerModelClasses();
        small = std::make_unique<OverviewOfEvent>(EventShape { 2, 4, 10.0, 2, 3 });
        large = std::make_unique<OverviewOfEvent>(
            ZevoBench::minimal() ? EventShape { 8, 50, 180.0, 4, 30 } : EventShape { 64, 500, 1800.0, 20, 300 });
    }
    std::unique_ptr<OverviewOfEvent> small;
    std::unique_ptr<OverviewOfEvent> large;
};

void report(benchmark::State& state, const OverviewEvents& events, double smallSeconds, double largeSeconds)
{
    const double iterations = double(state.iterations());
    const int smallItems = events.small->shownItems();
    const int largeItems = events.large->shownItems();
    state.counters["msLarge"] = largeSeconds / iterations * 1e3;
    state.counters["msSmall"] = smallSeconds / iterations * 1e3;
    state.counters["itemsLarge"] = largeItems;
    state.counters["itemsSmall"] = smallItems;
    // The cost per item shown of the big event's repaint over the small one's.
    state.counters["perItemRatio"] = (largeSeconds / std::max(1, largeItems)) / (smallSeconds / std::max(1, smallItems));
}

void BM_OverviewRepaintWhilePlayingBigEventAgainstExample(benchmark::State& state)
{
    OverviewEvents& events = ZevoBench::fixture<OverviewEvents>();
    double smallSeconds = 0;
    double largeSeconds = 0;
    for (auto _ : state) {
        smallSeconds += events.small->playFrame();
        largeSeconds += events.large->playFrame();
    }
    report(state, events, smallSeconds, largeSeconds);
}
BENCHMARK(BM_OverviewRepaintWhilePlayingBigEventAgainstExample)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ZevoBench::iterations(100));

void BM_OverviewFullRebuildBigEventAgainstExample(benchmark::State& state)
{
    OverviewEvents& events = ZevoBench::fixture<OverviewEvents>();
    double smallSeconds = 0;
    double largeSeconds = 0;
    for (auto _ : state) {
        smallSeconds += events.small->rebuildFrame();
        largeSeconds += events.large->rebuildFrame();
    }
    report(state, events, smallSeconds, largeSeconds);
}
BENCHMARK(BM_OverviewFullRebuildBigEventAgainstExample)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(ZevoBench::iterations(20));

} // namespace
