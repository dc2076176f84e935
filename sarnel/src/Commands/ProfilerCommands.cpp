/*
 * Builds the profiler's commands and the menu entries that run them. One command adds session
 * tracks for selected strips and events; the other toggles a graph, working out its track, its
 * automated object and any existing graph afresh on each call, so that its enabled state, check
 * mark and execution follow the current model. The commands and menu actions hold weak pointers to
 * the session and tracks, which are tested before use.
 */
#include "ProfilerCommands.h"

#include "AssetBrowser/AssetCommands.h"
#include "EntityKind.h"
#include "Framework/TextUtilities.h"
#include "Model/Event.h"
#include "Model/Mixer.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerStrip.h"
#include "Model/NewObject.h"
#include "Model/Parameter.h"
#include "Model/UiMixerView.h"
#include "Profiler/ProfilerGraph.h"
#include "Profiler/ProfilerTrack.h"
#include "ProfilerSession.h"
#include "ProjectOf.h"
#include "UndoMacroScope.h"

#include <QMenu>

#include <algorithm>

namespace {

// Events of the class Event itself: snapshots and profiler sessions are of other entities.
bool isExactlyEvent(const ManagedObject* object)
{
    // An exact entity test, not a cast, because a cast would also accept derived classes. The
    // static_cast to Event when tracks are added relies on this result.
    return isExactlyOfEntity(object, "Event");
}

// True only for the master bus of the project's own mixer; a null strip or a project without a
// mixer gives false.
bool isProjectMaster(const ManagedObject* strip)
{
    const Mixer* mixer = projectMixerOf(strip);
    return strip && mixer && mixer->masterBus() == strip;
}

} // namespace

AddToProfilerSessionCommand::AddToProfilerSessionCommand(
    const QList<ManagedObject*>& objects, ProfilerSession* session, QObject* parent)
    : SelectionCommand(objects, parent)
    , mSession(session)
{
}

QString AddToProfilerSessionCommand::text() const
{
    return QStringLiteral("Add Track");
}

bool AddToProfilerSessionCommand::canExecute() const
{
    // One usable object is enough to enable the command; execution passes over the others in a
    // mixed selection.
    return mSession && std::any_of(objects().cbegin(), objects().cend(), [](ManagedObject* object) {
        return qobject_cast<MixerStrip*>(object) || isExactlyEvent(object);
    });
}

void AddToProfilerSessionCommand::doExecute()
{
    if (!mSession)
        return;
    const auto strips = std::count_if(
        objects().cbegin(), objects().cend(), [](ManagedObject* o) { return qobject_cast<MixerStrip*>(o); });
    UndoMacroScope macro(QStringLiteral("Add %1 to Session").arg(pluralize(QStringLiteral("Strip"), int(strips))));
    // Two passes put the tracks of selected strips ahead of those of events, whatever the
    // selection order: event A, strip B, event C gives B, A, C.
    for (ManagedObject* object : objects()) {
        if (auto* strip = qobject_cast<MixerStrip*>(object))
            mSession->addTrackForStrip(strip);
    }
    for (ManagedObject* object : objects()) {
        if (isExactlyEvent(object))
            mSession->addTrackForStrip(static_cast<Event*>(object)->mixerInput());
    }
}

// For a strip graph. The instance id of -1 means no particular instance, and is also what the
// search for an existing graph compares with.
ToggleProfilerGraphCommand::ToggleProfilerGraphCommand(ProfilerTrack* track, int graphType, QObject* parent)
    : CheckableCommand(nullptr, parent)
    , mTrack(track)
    , mGraphType(graphType)
    , mInstanceId(-1)
{
}

// For a parameter's value graph. The track stays unset here because it is looked up in the session
// through the parameter's event each time it is needed.
ToggleProfilerGraphCommand::ToggleProfilerGraphCommand(
    ProfilerSession* session, Parameter* parameter, int instanceId, QObject* parent)
    : CheckableCommand(nullptr, parent)
    , mSession(session)
    , mParameter(parameter)
    , mGraphType(ProfilerGraph::ParameterValue)
    , mInstanceId(instanceId)
{
}

QString ToggleProfilerGraphCommand::text() const
{
    return ProfilerGraph::graphTypeName(mGraphType);
}

ProfilerTrack* ToggleProfilerGraphCommand::targetTrack() const
{
    if (mGraphType != ProfilerGraph::ParameterValue)
        return mTrack;
    // A value graph lives on the track of the event's input bus, so there is none until the
    // session has a track for that bus.
    Event* event = mParameter ? mParameter->event() : nullptr;
    return mSession && event ? mSession->trackForStrip(event->mixerInput()) : nullptr;
}

// The object whose data is plotted: the parameter itself for a value graph, otherwise the strip
// behind the track. It can be null once the track or parameter is gone.
ManagedObject* ToggleProfilerGraphCommand::target() const
{
    if (mGraphType == ProfilerGraph::ParameterValue)
        return mParameter;
    return mTrack ? mTrack->mixerStrip() : nullptr;
}

bool ToggleProfilerGraphCommand::canExecute() const
{
    // A value graph needs a definite instance, so -1, valid for strip graphs, is refused here.
    if (mGraphType == ProfilerGraph::ParameterValue && (!mSession || !mParameter || mInstanceId == -1))
        return false;
    ManagedObject* strip = target();
    if (!targetTrack() || !strip)
        return false;
    const bool input = qobject_cast<MixerInput*>(strip) != nullptr;
    // Which graphs a strip offers depends on its kind. An event's input gets the self, total and
    // lifespan graphs but not memory or file I/O; the project master gets memory, file I/O and the
    // totals but not the self graphs; any other bus is left with the default types, such as CPU
    // and levels.
    switch (mGraphType) {
    case ProfilerGraph::Memory:
    case ProfilerGraph::FileIO:
        return isProjectMaster(strip);
    case ProfilerGraph::VoicesTotal:
    case ProfilerGraph::InstancesTotal:
        return input || isProjectMaster(strip);
    case ProfilerGraph::Lifespans:
    case ProfilerGraph::VoicesSelf:
    case ProfilerGraph::InstancesSelf:
        return input;
    default:
        return true;
    }
}

ManagedObject* ToggleProfilerGraphCommand::existingGraph() const
{
    ProfilerTrack* track = targetTrack();
    if (!track)
        return nullptr;
    for (ProfilerGraph* graph : track->profilerGraphs()) {
        // All three must match: the same parameter can have a graph for each of several instances
        // on one track, so type and object alone could pick the wrong one.
        if (graph->graphType() == mGraphType && graph->instanceId() == mInstanceId
            && graph->objectBeingAutomated() == target())
            return graph;
    }
    return nullptr;
}

bool ToggleProfilerGraphCommand::isChecked() const
{
    return existingGraph() != nullptr;
}

void ToggleProfilerGraphCommand::doExecute()
{
    ProfilerTrack* track = targetTrack();
    auto* automated = qobject_cast<AutomatableObject*>(target());
    if (!track || !automated)
        return;
    UndoMacroScope macro(QStringLiteral("Toggle Graph"));
    // The toggle's off half: an existing graph is deleted and nothing is built, so a second run
    // undoes the effect of the first.
    if (ManagedObject* graph = existingGraph()) {
        graph->deleteObject();
        return;
    }
    // The callback ties the graph to its track and sets its type, object and instance, the three
    // values by which later calls find it again.
    const ManagedObjectPtr made = createNewObject(track, QStringLiteral("ProfilerGraph"), [&](ManagedObject* graph) {
        graph->addRelationshipDestination("audioTrack", track);
        static_cast<ProfilerGraph*>(graph)->initialize(automated, mGraphType, mInstanceId);
    });
    auto* graph = qobject_cast<ProfilerGraph*>(made.data());
    if (!graph) {
        // Without a graph there is nothing to attach, so the macro is cancelled rather than left
        // as a step.
        macro.cancel();
        return;
    }
    track->addAutomationTrack(graph);
    // Shows the track's automation area, so that a graph added to a collapsed track can be seen.
    track->setUiAutomationTracksVisible(true);
}

QList<int> profilerTrackGraphTypes()
{
    return { ProfilerGraph::CPU, ProfilerGraph::Memory, ProfilerGraph::Levels, ProfilerGraph::FileIO,
        ProfilerGraph::VoicesSelf, ProfilerGraph::VoicesTotal, ProfilerGraph::Lifespans, ProfilerGraph::InstancesSelf,
        ProfilerGraph::InstancesTotal };
}

void addProfilerGraphEntries(QMenu* menu, ProfilerTrack* track)
{
    if (!track)
        return;
    QMenu* graphs = menu->addMenu(QStringLiteral("Show Data Graphs"));
    // Every type gets an entry, whatever the strip; the command's own checks decide which of them
    // can run.
    for (int type : profilerTrackGraphTypes())
        addCommandAction(graphs, new ToggleProfilerGraphCommand(track, type));
}

void addProfilerTrackEntries(QMenu* menu, ProfilerTrack* track)
{
    if (!track)
        return;
    addProfilerGraphEntries(menu, track);
    menu->addSeparator();
    addProfilerSessionEntries(menu, track->profilerSession());
}

void addProfilerSessionEntries(QMenu* menu, ProfilerSession* session)
{
    if (!session)
        return;
    // The actions run later, when the session may already be deleted; the weak pointer then reads
    // null and the action does nothing. Using the menu as connection context drops the connections
    // along with it.
    const QPointer<ProfilerSession> guarded(session);
    QMenu* add = menu->addMenu(QStringLiteral("Add Tracks..."));
    QObject::connect(add->addAction(QStringLiteral("Recorded Events")), &QAction::triggered, menu, [guarded] {
        if (guarded)
            guarded->addTracksForRecordedEvents();
    });
    QObject::connect(add->addAction(QStringLiteral("Recorded Buses")), &QAction::triggered, menu, [guarded] {
        if (guarded)
            guarded->addTracksForRecordedBuses();
    });
    QMenu* fromView = add->addMenu(QStringLiteral("From Mixer View"));
    Mixer* mixer = projectMixerOf(session);
    for (UiMixerView* view : mixer ? mixer->uiMixerViews() : QList<UiMixerView*>()) {
        const QPointer<UiMixerView> guardedView(view);
        QObject::connect(fromView->addAction(view->name()), &QAction::triggered, menu, [guarded, guardedView] {
            if (!guarded || !guardedView)
                return;
            UndoMacroScope macro(QStringLiteral("Add Tracks from View"));
            // The relationship's order: a set would order the tracks differently on each run.
            AddToProfilerSessionCommand(guardedView->relationshipDestinations("assignedStrips"), guarded)
                .attemptToExecute();
        });
    }
    // With no mixer or no views the submenu is empty, and is greyed out instead of opening on
    // nothing.
    fromView->setEnabled(!fromView->actions().isEmpty());
    QObject::connect(menu->addAction(QStringLiteral("Remove All Tracks")), &QAction::triggered, menu, [guarded] {
        if (!guarded)
            return;
        UndoMacroScope macro(QStringLiteral("Remove All Tracks"));
        // The tracks are gathered first and deleted by one command, so the session's list is not
        // walked while deletion changes it.
        QList<ManagedObject*> tracks;
        for (ProfilerTrack* track : guarded->profilerTracks())
            tracks << track;
        DeleteCommand(tracks).attemptToExecute();
    });
}
