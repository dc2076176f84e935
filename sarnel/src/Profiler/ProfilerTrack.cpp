/*
 * Links a track to its session and its mixer strip by relationships, which are looked up at each
 * call and not cached. The relationship handlers forward the strip's name changes as the track's
 * own for as long as the link lasts. The project's master bus is treated apart: it brings a set of
 * graphs with it, and the link to it cannot be edited away.
 */
#include "ProfilerTrack.h"

#include "Commands/ProjectOf.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/Mixer.h"
#include "Model/MixerMaster.h"
#include "Model/NewObject.h"
#include "ProfilerGraph.h"
#include "ProfilerSession.h"
#include "RelationshipDescription.h"

ProfilerSession* ProfilerTrack::profilerSession() const
{
    return qobject_cast<ProfilerSession*>(relationshipDestinations("profilerSession").value(0));
}

MixerStrip* ProfilerTrack::mixerStrip() const
{
    return qobject_cast<MixerStrip*>(relationshipDestinations("mixerStrip").value(0));
}

QString ProfilerTrack::editLinkRefusal(const QByteArray& relationship, const ManagedObject* destination) const
{
    if (relationship != "mixerStrip")
        return AudioTrack::editLinkRefusal(relationship, destination);
    MixerStrip* strip = mixerStrip();
    Mixer* mixer = projectMixerOf(strip);
    // An empty string allows the edit. Only moving from the master bus to something else is
    // refused; choosing the same bus again passes.
    if (!mixer || strip != mixer->masterBus() || destination == strip)
        return QString();
    return tr("A profiler session's track of the master bus records that bus only: every open gives the session "
              "that track again.");
}

ManagedObject* ProfilerTrack::bus() const
{
    return mixerStrip();
}

void ProfilerTrack::setMixerStrip(MixerStrip* strip)
{
    addRelationshipDestination("mixerStrip", strip);
    Mixer* mixer = projectMixerOf(strip);
    if (!mixer || strip != mixer->masterBus())
        return;
    setUiAutomationTracksVisible(true);
    // Each call for the master bus makes a new set without looking for existing graphs, so it
    // belongs to a freshly made track, as in addTrackForStrip().
    for (int type : { ProfilerGraph::CPU, ProfilerGraph::Memory, ProfilerGraph::FileIO, ProfilerGraph::Levels,
             ProfilerGraph::VoicesTotal, ProfilerGraph::InstancesTotal }) {
        const ManagedObjectPtr made = createNewObject(this, QStringLiteral("ProfilerGraph"), [&](ManagedObject* graph) {
            graph->addRelationshipDestination("audioTrack", this);
            static_cast<ProfilerGraph*>(graph)->initialize(strip, type, -1);
        });
        if (auto* graph = qobject_cast<ProfilerGraph*>(made.data()))
            addAutomationTrack(graph);
    }
}

QList<ProfilerGraph*> ProfilerTrack::profilerGraphs() const
{
    QList<ProfilerGraph*> graphs;
    for (AutomationTrack* track : automationTracks()) {
        // Automation tracks of other classes are skipped.
        if (auto* graph = qobject_cast<ProfilerGraph*>(track))
            graphs << graph;
    }
    return graphs;
}

void ProfilerTrack::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "mixerStrip") {
        // Signal to signal: renaming the strip makes the track announce the new name.
        if (auto* strip = qobject_cast<MixerStrip*>(event->destination()))
            connect(strip, &MixerStrip::nameChanged, this, &AudioTrack::nameChanged);
    }
    AudioTrack::destinationAdded(event);
}

void ProfilerTrack::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    // Cuts all connections from the old strip to this track; otherwise its renames would still
    // show up here.
    if (event->relationship()->name() == "mixerStrip" && event->destination())
        disconnect(event->destination(), nullptr, this, nullptr);
    AudioTrack::destinationRemoved(event);
}
