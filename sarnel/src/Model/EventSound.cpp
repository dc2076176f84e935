/*
 * Lets an instrument play another event and mirrors that event's parameters in a list of its own
 * parameter properties. The nested event sits in the "event" relationship, whose added and removed
 * hooks link the runtime twin, copy the output format and connect to the nested event's signals;
 * setEvent ends by matching the property list to the new parameters. While the instrument is in
 * the graph, mRegisteredWith holds the event that was told of the reference, and the same hooks
 * keep that registration current. Modulators on a property's position are passed on as signals of
 * the instrument.
 */
#include "EventSound.h"

#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/Event.h"
#include "Model/Folder.h"
#include "Model/Modulator.h"
#include "Model/NewObject.h"
#include "Model/ParameterProperty.h"
#include "Model/ParameterRange.h"
#include "Model/Timeline.h"
#include "Model/Runtime/RuntimeEventSound.h"
#include "Parameter.h"
#include "ManagedObjectDataSet.h"
#include "Workspace.h"

#include <algorithm>

EventSound::~EventSound() = default;

Event* EventSound::nestedEvent() const
{
    return relationshipDestinations<Event>("event").value(0);
}

QList<ParameterProperty*> EventSound::parameters() const
{
    return relationshipDestinations<ParameterProperty>("parameters");
}

void EventSound::setEvent(Event* event)
{
    // The present properties are read up front and become the pool that the sync reuses or
    // deletes, so a matching parameter keeps its property across the change.
    const QList<ParameterProperty*> previous = parameters();
    if (event)
        addRelationshipDestination("event", event);
    else if (Event* current = nestedEvent())
        removeRelationshipDestination("event", current);
    syncParameterProperties(previous);
}

// Passing the present list as the pool keeps properties that still match; missing ones are made
// and stale ones deleted.
void EventSound::refreshParameters()
{
    syncParameterProperties(parameters());
}

void EventSound::syncParameterProperties(const QList<ParameterProperty*>& previous)
{
    // Example: with properties for A and B and a nested event that now has B and C, B's property
    // is pointed at the new B, C gets a new one at index 2, and A's is deleted last. Without a
    // nested event the whole pool is deleted.
    QList<ParameterProperty*> pool = previous;
    if (Event* nested = nestedEvent()) {
        for (Parameter* wanted : nested->parameters()) {
            // A property without a parameter never matches, so it ends up deleted.
            const auto reusable = std::find_if(pool.begin(), pool.end(), [wanted](const ParameterProperty* property) {
                const Parameter* current = property->parameter();
                return current && current->entity() == wanted->entity() && current->name() == wanted->name()
                    && rangeFuzzyEqual(current->range(), wanted->range());
            });
            if (reusable != pool.end()) {
                (*reusable)->setParameter(wanted);
                // Taking the match out of the pool stops a second parameter of the same kind, name
                // and range from claiming it, and spares it from the deletion below.
                pool.erase(reusable);
            } else {
                insertParameterProperty(relationshipDestinations("parameters").size(), wanted);
            }
        }
    }
    for (ParameterProperty* left : pool)
        left->deleteObject();
}

void EventSound::insertParameterProperty(int index, Parameter* parameter)
{
    const ManagedObjectPtr made
        = createNewObject(this, QStringLiteral("ParameterProperty"), [this, index, parameter](ManagedObject* object) {
              // The parameter is linked before the property joins the list, so it is already set
              // when the list changes.
              object->addRelationshipDestination("parameter", parameter);
              insertRelationshipDestination("parameters", index, object);
          });
    Q_UNUSED(made);
}

void EventSound::moveParameterProperty(int from, int to)
{
    moveRelationshipDestination("parameters", from, to);
}

Event* EventSound::createNestedEvent(Folder* folder)
{
    auto* workspace = qobject_cast<Workspace*>(dataSet() ? dataSet()->rootObject() : nullptr);
    const ManagedObjectPtr made = createNewObject(this, QStringLiteral("Event"));
    auto* nested = qobject_cast<Event*>(made.data());
    if (!nested || !folder)
        return nullptr;
    nested->setUpNewEvent(workspace, false);
    nested->setName(QStringLiteral("Nested Event"));
    nested->setName(folder->uniqueName(nested));
    folder->addItem(nested);
    // Set last, once the event is set up, named and in its folder, so the instrument never refers
    // to a half-made event.
    setEvent(nested);
    return nested;
}

QString EventSound::typeDisplayName() const
{
    return tr("Event Sound");
}

QString EventSound::fallbackName() const
{
    const Event* nested = nestedEvent();
    return nested ? nested->name() : typeDisplayName();
}

bool EventSound::isMissing() const
{
    return !nestedEvent();
}

// The containment walk keeps the events it visited, so a stored nesting loop ends.
bool EventSound::playsEvent(const Event* event) const
{
    const Event* nested = nestedEvent();
    // Matches the nested event itself or one it reaches through refersTo; a null argument gives
    // false.
    return nested && event && (nested == event || nested->refersTo(event));
}

int EventSound::nestedOutputFormat() const
{
    const Event* nested = nestedEvent();
    return nested ? nested->outputFormat() : 0;
}

double EventSound::sourceLength() const
{
    const Event* nested = nestedEvent();
    const Timeline* timeline = nested ? nested->timeline() : nullptr;
    return timeline ? timeline->contentsEnd() : 0.0;
}

void EventSound::initialized()
{
    Sound::initialized();
    setOutputFormat(nestedOutputFormat());
}

void EventSound::enteredGraph()
{
    Sound::enteredGraph();
    // The holder is remembered because leftGraph must deregister from the same event that was told
    // here, whatever event() answers by then.
    mRegisteredWith = event();
    if (mRegisteredWith)
        mRegisteredWith->addReferencedEvent(nestedEvent());
}

void EventSound::leftGraph()
{
    if (mRegisteredWith)
        mRegisteredWith->removeReferencedEvent(nestedEvent());
    // Null marks the instrument as unregistered, so later changes of the nested event touch no
    // registration.
    mRegisteredWith = nullptr;
    Sound::leftGraph();
}

void EventSound::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (name == "event") {
        if (auto* nested = qobject_cast<Event*>(event->destination())) {
            linkRuntimeEvent(nested);
            setNestedOutputFormat(nested->outputFormat());
            // The unique connections keep a repeated add from running the slots twice per signal.
            connect(nested, &Event::nameChanged, this, &EventSound::emitFallbackNameChanged, Qt::UniqueConnection);
            connect(nested, &Event::outputFormatChanged, this, &EventSound::setNestedOutputFormat,
                Qt::UniqueConnection);
            if (mRegisteredWith)
                mRegisteredWith->addReferencedEvent(nested);
            emitFallbackNameChanged();
        }
    } else if (name == "parameters") {
        if (auto* property = qobject_cast<ParameterProperty*>(event->destination())) {
            connectToParameter(property);
            // The index is looked up in the list as it stands now, so the property must already be
            // in it; otherwise indexOf gives -1.
            emit parameterInserted(parameters().indexOf(property), property);
        }
    }
    Sound::destinationAdded(event);
}

void EventSound::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (name == "event") {
        linkRuntimeEvent(nullptr);
        if (auto* nested = qobject_cast<Event*>(event->destination())) {
            disconnect(nested, &Event::nameChanged, this, &EventSound::emitFallbackNameChanged);
            disconnect(nested, &Event::outputFormatChanged, this, &EventSound::setNestedOutputFormat);
            if (mRegisteredWith)
                mRegisteredWith->removeReferencedEvent(nested);
        }
        setNestedOutputFormat(0);
        emitFallbackNameChanged();
    } else if (name == "parameters") {
        if (auto* property = qobject_cast<ParameterProperty*>(event->destination())) {
            disconnectFromParameter(property);
            emit parameterRemoved(property);
        }
    }
    Sound::destinationRemoved(event);
}

void EventSound::connectToParameter(ParameterProperty* property)
{
    connect(property, &AutomatableObject::modulatorAdded, this, &EventSound::updateForParameterModulatorAdded,
        Qt::UniqueConnection);
    connect(property, &AutomatableObject::modulatorRemoved, this, &EventSound::updateForParameterModulatorRemoved,
        Qt::UniqueConnection);
    // Modulators already on the position are announced as if just added, so a listener needs no
    // scan of its own when a property arrives carrying some.
    for (Modulator* modulator : property->modulatorsForProperty(QStringLiteral("position")))
        emit parameterModulatorAdded(modulator);
}

void EventSound::disconnectFromParameter(ParameterProperty* property)
{
    disconnect(property, &AutomatableObject::modulatorAdded, this, &EventSound::updateForParameterModulatorAdded);
    disconnect(property, &AutomatableObject::modulatorRemoved, this, &EventSound::updateForParameterModulatorRemoved);
    // The property's signals no longer get through, so each position modulator it still has is
    // reported as removed here.
    for (Modulator* modulator : property->modulatorsForProperty(QStringLiteral("position")))
        emit parameterModulatorRemoved(modulator);
}

void EventSound::updateForParameterModulatorAdded(Modulator* modulator)
{
    if (modulator && modulator->nameOfPropertyBeingModulated() == QLatin1String("position"))
        emit parameterModulatorAdded(modulator);
}

void EventSound::updateForParameterModulatorRemoved(Modulator* modulator)
{
    if (modulator && modulator->nameOfPropertyBeingModulated() == QLatin1String("position"))
        emit parameterModulatorRemoved(modulator);
}

void EventSound::setNestedOutputFormat(int format)
{
    pushRuntimeOutputFormat(format);
    setOutputFormat(format);
}

std::unique_ptr<RuntimeModule> EventSound::createRuntimeObject()
{
    return std::make_unique<RuntimeEventSound>(id(), this);
}

// The event instrument's twin plays the nested event's runtime event and takes its output
// channel format.
void EventSound::linkRuntimeEvent(Event* event)
{
    // The cast gives null when there is no twin, and the call then does nothing; a null event
    // clears the link.
    if (auto* twin = qobject_cast<RuntimeEventSound*>(runtimeModule()))
        twin->findLink("referencedEvent")->setTarget(event ? event->runtimeEvent() : nullptr);
}

void EventSound::pushRuntimeOutputFormat(int format)
{
    if (auto* twin = qobject_cast<RuntimeEventSound*>(runtimeModule()))
        twin->setOutputChannelFormat(format);
}
