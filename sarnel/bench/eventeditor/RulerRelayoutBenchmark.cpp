// A change of the timeline ruler's scale relayouts 2,000 instruments on 20 tracks of one audio
// track view, against setting the same geometries on the same items directly.
#include "EventEditor/AudioTrackGraphicsView.h"
#include "EventEditor/ModuleGraphicsWidget.h"
#include "Model/AutomationModelClasses.h"
#include "Model/Event.h"
#include "Model/EventModelClasses.h"
#include "Model/GroupTrack.h"
#include "Model/MasterEventFolder.h"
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

#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

const int kTracks = ZevoBench::sized(20, 2);
const int kInstrumentsPerTrack = ZevoBench::sized(100, 10);

struct RelayoutScene
{
    // An early return, or an item count that doesn't match, leaves ready false. Both benchmarks
    // test that flag before they touch event, view or items.
    RelayoutScene()
    {
        ZevoBench::registerModelClasses();
        project = std::make_unique<WorkspaceDataSet>(nullptr);
        Workspace* workspace = project->workspace();
        {
            UndoMacroScope macro(QStringLiteral("Bench"));
            ManagedObjectPtr made = createNewObject(workspace->masterEventFolder(), QStringLiteral("Event"));
            held.append(made);
            event = qobject_cast<Event*>(made.data());
            if (!event)
                return;
            event->setUpNewEvent(workspace, true);
            // Tracks the event already has after setUpNewEvent count towards kTracks, so the loop
            // only tops them up to that number.
            while (event->groupTracks().size() < kTracks)
                event->addGroupTrack(QString());
            for (GroupTrack* track : event->groupTracks()) {
                for (int i = 0; i < kInstrumentsPerTrack; ++i) {
                    ManagedObjectPtr sound = createNewObject(event, QStringLiteral("SingleSound"));
                    held.append(sound);
                    auto* module = qobject_cast<Module*>(sound.data());
                    module->setAudioTrack(track);
                    module->setParameter(event->timeline());
                    // Starts lie 1.5 apart and lengths are 1.0, so instruments on a track never
                    // overlap: number 2 runs from 3.0 to 4.0 and number 3 begins at 4.5.
                    module->setStart(i * 1.5);
                    module->setLength(1.0);
                }
            }
        }
        // The view is built after the macro's scope has closed and with every instrument in place,
        // so its rows can be asked for their widgets straight away.
        view = std::make_unique<AudioTrackGraphicsView>(event->timeline());
        view->resize(1200, 800);
        for (AudioTrackGraphicsWidget* row : view->audioContainer()->trackWidgets())
            items += row->moduleWidgets();
        ready = items.size() == kTracks * kInstrumentsPerTrack;
    }

    // Members are destroyed in reverse order, so the view goes first, then the held objects, and
    // the data set last. Moving project below the others would take the model away from under
    // them.
    std::unique_ptr<WorkspaceDataSet> project;
    QList<ManagedObjectPtr> held;
    Event* event = nullptr;
    std::unique_ptr<AudioTrackGraphicsView> view;
    QList<ModuleGraphicsWidget*> items;
    bool ready = false;
};

RelayoutScene& scene()
{
    return ZevoBench::fixture<RelayoutScene>();
}

// Two different values make each iteration's scale differ from the one before. An instrument of
// length 1.0 is 100 pixels wide at 0.01 and about 76.9 at 0.013.
const double kScales[2] = { 0.01, 0.013 };

void BM_RulerScaleChangeRelayoutsInstruments(benchmark::State& state)
{
    RelayoutScene& shown = scene();
    if (!shown.ready) {
        state.SkipWithError("the scene could not be built");
        return;
    }
    Ruler* ruler = shown.event->timeline()->ruler();
    // The increment comes before the lookup, so the first iteration takes kScales[1], 0.013, and
    // the second 0.01.
    int turn = 0;
    for (auto _ : state)
        ruler->setScaleRatio(kScales[++turn % 2]);
    state.counters["instruments"] = shown.items.size();
}
BENCHMARK(BM_RulerScaleChangeRelayoutsInstruments)->Unit(benchmark::kMillisecond);

// The same positions and sizes, computed from the instruments and set on the items by hand.
void BM_SettingTheSameGeometriesDirectly(benchmark::State& state)
{
    RelayoutScene& shown = scene();
    if (!shown.ready) {
        state.SkipWithError("the scene could not be built");
        return;
    }
    const Ruler* ruler = shown.event->timeline()->ruler();
    int turn = 0;
    for (auto _ : state) {
        // The scale goes only into the arithmetic here. The ruler keeps its own and is asked just
        // for its minimum.
        const double k = kScales[++turn % 2];
        for (ModuleGraphicsWidget* item : qAsConst(shown.items)) {
            const Module* module = item->module();
            const double height = item->size().height();
            item->resize(module->length() / k, height);
            // Only the position is rounded down; the width stays fractional. With a minimum of 0,
            // an instrument starting at 15.0 lands on 1153 at scale 0.013, from 1153.8. Height and
            // y are read back from the item because the scale changes horizontal geometry alone.
            item->setPos(std::floor((module->start() - ruler->minimum()) / k), item->pos().y());
        }
    }
    state.counters["instruments"] = shown.items.size();
}
BENCHMARK(BM_SettingTheSameGeometriesDirectly)->Unit(benchmark::kMillisecond);

} // namespace
