/*
 * Lets an input bus stand in for its event: name, renaming and search path are passed through to
 * the event object, and its output format becomes the bus's automatic input format. The link
 * starts in followEvent, reached either from a relationship change or from entering the graph, and
 * lasts until unfollowEvent drops the stored connections.
 */
#include "MixerInput.h"

#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/Event.h"
#include "Model/EventMixer.h"
#include "Model/MixerMaster.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "Model/WorkspaceItem.h"
#include "ObjectGraphBatch.h"
#include "RelationshipDescription.h"

QString MixerInput::name() const
{
    const ManagedObject* own = eventObject();
    return own ? own->stringPropertyValue("name") : QString();
}

void MixerInput::setName(const QString& name)
{
    if (ManagedObject* own = eventObject())
        own->setPropertyValue("name", name);
}

QString MixerInput::searchPath() const
{
    // Without an event, or with one that is no WorkspaceItem, only the bus's own path is searched.
    const auto* item = qobject_cast<const WorkspaceItem*>(eventObject());
    return item ? path() + item->searchPath() : path();
}

RuntimeStrip* MixerInput::createRuntimeStrip()
{
    return new RuntimeInputBus(id(), this);
}

void MixerInput::emitNameChanged()
{
    // The cached path is refreshed before the signal, so listeners that search on a rename do not
    // meet the old name.
    updateCachedSearchPath();
    emit nameChanged(name());
}

void MixerInput::followEvent(ManagedObject* own)
{
    // Old connections are dropped first, so following again neither doubles a signal nor leaves a
    // former event connected.
    unfollowEvent();
    if (auto* item = qobject_cast<WorkspaceItem*>(own)) {
        mEventConnections.append(connect(item, &WorkspaceItem::nameChanged, this, &MixerInput::emitNameChanged));
        mEventConnections.append(
            connect(item, &WorkspaceItem::searchPathChanged, this, &MixerInput::updateCachedSearchPath));
    }
    // The event follows its tracks' formats; its class announces them to the input bus.
    if (own && own->metaObject()->indexOfSignal("outputFormatChanged(int)") >= 0)
        mEventConnections.append(
            connect(own, SIGNAL(outputFormatChanged(int)), this, SLOT(setAutomaticInputFormat(int))));
    // The event stores the format it last derived, so a loaded input bus knows it at once.
    if (const auto* stored = qobject_cast<const Event*>(own))
        setAutomaticInputFormat(stored->outputFormat());
    // The bus shows the event's name, so gaining an event is itself a change of name.
    if (own)
        emit nameChanged(name());
}

void MixerInput::unfollowEvent()
{
    // Keeping the handles lets these connections be cut alone, leaving others between the two
    // objects in place.
    for (const QMetaObject::Connection& connection : qAsConst(mEventConnections))
        disconnect(connection);
    mEventConnections.clear();
}

void MixerInput::enteredGraph()
{
    // A loaded input bus is not told of its event.
    if (mEventConnections.isEmpty())
        followEvent(eventObject());
    MixerBus::enteredGraph();
}

void MixerInput::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->description()->name == "event")
        followEvent(event->destination());
    MixerBus::destinationAdded(event);
}

void MixerInput::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->description()->name == "event")
        unfollowEvent();
    MixerBus::destinationRemoved(event);
}

MixerMaster* MixerInput::eventMasterBus() const
{
    // Null at the first link that is missing: the event, its mixer or the mixer's master bus.
    const auto* event = qobject_cast<Event*>(eventObject());
    const Mixer* mixer = event ? event->mixer() : nullptr;
    return mixer ? mixer->masterBus() : nullptr;
}
