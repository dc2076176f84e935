/*
 * Stores an event's tracks, parameters, tags and mixer objects as named relationships of a managed
 * object and mirrors part of them to the runtime twin in mRuntime. Accessors read the
 * relationships anew at each call and edits change them; the destinationAdded, destinationRemoved
 * and destinationMoved hooks relink the twin, refresh derived state and emit signals. The twin is
 * made in initialized(), so code that may run earlier tests it for null. Entering the graph
 * connects the mixer's routing signal and leaving it undoes that. Transport calls go to the twin,
 * with play() first taking a temporary instance hold when none exists.
 */
#include "Event.h"

#include "DeferredLoadWork.h"

#include "Entity.h"
#include "Framework/GraphCycles.h"
#include "ManagedObjectDataSet.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ManagedObjectFileMapper.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model.h"
#include "Model/BuiltInParameters.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/EventCopy.h"
#include "Model/EventMixer.h"
#include "Model/EventSound.h"
#include "Model/GroupTrack.h"
#include "Model/MarkerTrack.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerEffect.h"
#include "Model/MixerInput.h"
#include "Model/MixerSend.h"
#include "Model/NewObject.h"
#include "Model/Ruler.h"
#include "Model/Tag.h"
#include "Model/Timeline.h"
#include "Model/TransitionMarker.h"
#include "Model/TransitionTimeline.h"
#include "Model/UserProperty.h"
#include "Module.h"
#include "ObjectGraphBatch.h"
#include "PropertyDescription.h"
#include "Runtime/RuntimeParameter.h"
#include "SchemaNameMatch.h"
#include "UndoMacroScope.h"
#include "UndoManager.h"
#include "UnitOfWork.h"
#include "Workspace.h"

#include <QPointer>
#include <QTimer>
#include <QtDebug>

#include <algorithm>

Event::Event() = default;

Event::~Event() = default;

// Accessors.

EventMixer* Event::mixer() const
{
    // value(0) on an empty list gives a null pointer, so this and the other single-object
    // accessors return null when nothing is linked.
    return relationshipDestinations<EventMixer>("mixer").value(0);
}

MasterTrack* Event::masterTrack() const
{
    return relationshipDestinations<MasterTrack>("masterTrack").value(0);
}

MixerInput* Event::mixerInput() const
{
    return relationshipDestinations<MixerInput>("mixerInput").value(0);
}

EventAutomatableProperties* Event::automatableProperties() const
{
    return relationshipDestinations<EventAutomatableProperties>("automatableProperties").value(0);
}

Timeline* Event::timeline() const
{
    return relationshipDestinations<Timeline>("timeline").value(0);
}

Parameter* Event::uiLastParameterSelection() const
{
    return relationshipDestinations<Parameter>("uiLastParameterSelection").value(0);
}

QList<GroupTrack*> Event::groupTracks() const
{
    return relationshipDestinations<GroupTrack>("groupTracks");
}

QList<ReturnTrack*> Event::returnTracks() const
{
    return relationshipDestinations<ReturnTrack>("returnTracks");
}

QList<MarkerTrack*> Event::markerTracks() const
{
    return relationshipDestinations<MarkerTrack>("markerTracks");
}

QList<Parameter*> Event::parameters() const
{
    return relationshipDestinations<Parameter>("parameters");
}

QList<ManagedObject*> Event::tags() const
{
    return relationshipDestinations("tags");
}

QList<UserProperty*> Event::userProperties() const
{
    return relationshipDestinations<UserProperty>("userProperties");
}

QSet<ManagedObject*> Event::banks() const
{
    const QList<ManagedObject*> list = relationshipDestinations("banks");
    return QSet<ManagedObject*>(list.begin(), list.end());
}

// Lists group tracks first, then return tracks, then the master track if there is one. The walks
// over played events below follow this order.
QList<AudioTrack*> Event::audioTracks() const
{
    QList<AudioTrack*> tracks;
    for (GroupTrack* track : groupTracks())
        tracks.append(track);
    for (ReturnTrack* track : returnTracks())
        tracks.append(track);
    if (MasterTrack* master = masterTrack())
        tracks.append(master);
    return tracks;
}

Event* Event::defaultEvent() const
{
    return relationshipDestinations<Event>("defaultEvent").value(0);
}

QList<Event*> Event::clonedEvents() const
{
    return relationshipDestinations<Event>("clonedEvents");
}

bool Event::isReferenced() const
{
    // The "references" relationship holds the instruments that play this event; insertParameter()
    // and moveParameter() read the same one to keep those players in step.
    ManagedRelationship* references = relationship("references");
    return references && references->hasDestinations();
}

// An event is itself a Folder and can hold other events, so the kind of its folder tells a nested
// event from a top-level one. insertedIntoFolder() makes the same test.
bool Event::isTopLevel() const
{
    return !qobject_cast<Event*>(folder());
}

int Event::indexOfMarkerTrack(const MarkerTrack* track) const
{
    // The list holds non-const pointers, hence the cast; the track is only compared. A track of
    // another event gives -1.
    return markerTracks().indexOf(const_cast<MarkerTrack*>(track));
}

// Takes the first match in parameter order. The cast also accepts classes derived from Kind, and
// the result is null when the event has no such parameter.
template <typename Kind> GameParameter* Event::firstParameterOfKind() const
{
    for (Parameter* parameter : parameters()) {
        if (auto* found = qobject_cast<Kind*>(parameter))
            return found;
    }
    return nullptr;
}

GameParameter* Event::distanceParameter() const
{
    return firstParameterOfKind<DistanceParameter>();
}

GameParameter* Event::angleParameter() const
{
    return firstParameterOfKind<AngleParameter>();
}

GameParameter* Event::directionParameter() const
{
    return firstParameterOfKind<DirectionParameter>();
}

GameParameter* Event::elevationParameter() const
{
    return firstParameterOfKind<ElevationParameter>();
}

GameParameter* Event::eventOrientationParameter() const
{
    return firstParameterOfKind<EventOrientationParameter>();
}

// Kinds are matched by the address of their meta-object, so a class derived from one of these does
// not match and falls through to the lookup by name. For the kinds listed the name is ignored.
Parameter* Event::builtInParameter(const QMetaObject* kind, const QString& name) const
{
    if (kind == &Timeline::staticMetaObject)
        return timeline();
    if (kind == &AngleParameter::staticMetaObject)
        return angleParameter();
    if (kind == &DistanceParameter::staticMetaObject)
        return distanceParameter();
    if (kind == &DirectionParameter::staticMetaObject)
        return directionParameter();
    if (kind == &ElevationParameter::staticMetaObject)
        return elevationParameter();
    if (kind == &EventOrientationParameter::staticMetaObject)
        return eventOrientationParameter();
    return parameterNamed(name);
}

// Returns an existing parameter untouched: minimum and maximum apply only to one made here. The
// result is null when there is no model, the entity is unknown or the new object is no
// GameParameter.
Parameter* Event::findOrCreateBuiltInParameter(
    const QMetaObject* kind, const QString& name, double minimum, double maximum)
{
    if (Parameter* found = builtInParameter(kind, name))
        return found;
    const bool builtIn = kind == &AngleParameter::staticMetaObject || kind == &DistanceParameter::staticMetaObject
        || kind == &DirectionParameter::staticMetaObject || kind == &ElevationParameter::staticMetaObject
        || kind == &EventOrientationParameter::staticMetaObject;
    // For the built-in kinds the class name doubles as the entity name in the model, so the two
    // must stay equal.
    const QString entityName = builtIn ? QString::fromLatin1(kind->className()) : QStringLiteral("GameParameter");
    ManagedObjectPtr made;
    Entity* entity = model() ? model()->entity(entityName) : nullptr;
    if (entity)
        made = entity->createInstance(QUuid::createUuid());
    auto* parameter = qobject_cast<GameParameter*>(made.data());
    if (!parameter)
        return nullptr;
    if (builtIn)
        parameter->objectCreated();
    else
        parameter->setNameAndRange(name, 0.0, 1.0);
    // The range replaces the provisional 0 to 1 before the parameter is inserted, so the handlers
    // and players that insertion reaches meet it with its final range.
    parameter->setRange(minimum, maximum);
    insertParameter(parameters().size(), parameter);
    return parameter;
}

Parameter* Event::parameterNamed(const QString& name) const
{
    // Names are compared with their case here, unlike in tagNamed() and userProperty(): "Speed"
    // does not find "speed". Of several equal names the first in the list wins.
    for (Parameter* parameter : parameters()) {
        if (parameter->name() == name)
            return parameter;
    }
    return nullptr;
}

ManagedObject* Event::tagNamed(const QString& name) const
{
    for (ManagedObject* tag : tags()) {
        if (tag->stringPropertyValue("name").compare(name, Qt::CaseInsensitive) == 0)
            return tag;
    }
    return nullptr;
}

UserProperty* Event::userProperty(const QString& key) const
{
    for (UserProperty* property : userProperties()) {
        if (property->key().compare(key, Qt::CaseInsensitive) == 0)
            return property;
    }
    return nullptr;
}

bool Event::isAuditionInstanceHeld() const
{
    // The count covers every holder of the twin's instance, including the hold play() takes, and
    // not just editors.
    return mRuntime && mRuntime->instanceUseCount() > 0;
}

// Edits.

void Event::insertGroupTrack(int index, ManagedObject* track)
{
    insertRelationshipDestination("groupTracks", index, track);
}

void Event::insertReturnTrack(int index, ManagedObject* track)
{
    insertRelationshipDestination("returnTracks", index, track);
}

void Event::insertMarkerTrack(int index, ManagedObject* track)
{
    insertRelationshipDestination("markerTracks", index, track);
}

// The track is already among the event's group tracks when its output and name are set, because
// the callback inserts it during creation. Returns null if no GroupTrack could be made.
GroupTrack* Event::addGroupTrack(const QString& name)
{
    const ManagedObjectPtr made = createNewObject(this, QStringLiteral("GroupTrack"),
        [this](ManagedObject* object) { insertGroupTrack(groupTracks().size(), object); });
    auto* track = qobject_cast<GroupTrack*>(made.data());
    if (!track)
        return nullptr;
    track->setOutputTrack(masterTrack());
    QString trackName = name;
    // An empty name asks for the lowest free number: with "Audio 1" and "Audio 3" in use, the loop
    // stops at "Audio 2". The list of used names is finite, so the loop ends.
    if (trackName.isEmpty()) {
        QStringList used;
        for (GroupTrack* other : groupTracks())
            used.append(other->name());
        for (int n = 1;; ++n) {
            trackName = QStringLiteral("%1 %2").arg(QStringLiteral("Audio")).arg(n);
            if (!used.contains(trackName))
                break;
        }
    }
    track->setName(trackName);
    // Every transition timeline gets its source and destination sounds on the new track.
    for (Marker* marker : timeline() ? timeline()->markers() : QSet<Marker*>()) {
        // Not every marker is a TransitionOwner; the cast gives null for the others, and they are
        // passed over.
        auto* transition = dynamic_cast<TransitionOwner*>(marker);
        if (TransitionTimeline* transitionTimeline = transition ? transition->transitionTimeline(marker) : nullptr)
            transitionTimeline->createTransitionSounds(track);
    }
    return track;
}

void Event::insertParameter(int index, Parameter* parameter)
{
    // The parameter is inserted here first and then at the same index in each player. The index is
    // what ties a player's value to its parameter, so moveParameter() repeats its move on the
    // players too.
    insertRelationshipDestination("parameters", index, parameter);
    // Instruments that play this event hold a value for the new parameter.
    for (EventSound* player : relationshipDestinations<EventSound>("references"))
        player->insertParameterProperty(index, parameter);
}

void Event::moveParameter(int from, int to)
{
    moveRelationshipDestination("parameters", from, to);
    for (EventSound* player : relationshipDestinations<EventSound>("references"))
        player->moveParameterProperty(from, to);
}

namespace {

// Moves the tracks one after another to just in front of before, which keeps their given order.
// With A B C D, moving A and B before D gives B C A D and then C A B D. A null before, or one that
// is not in the relationship, sends them to the end.
template <typename T>
void moveTracksBefore(ManagedObject* owner, const QByteArray& relationship, const QList<T*>& tracks, T* before)
{
    for (T* track : tracks) {
        // Read again for each track, because every move shifts the indexes of the others.
        const QList<ManagedObject*> order = owner->relationshipDestinations(relationship);
        const int from = order.indexOf(track);
        if (from < 0)
            continue;
        const int target = before ? order.indexOf(before) : -1;
        int to = order.size() - 1;
        // The target index is the one after the track has been taken out. In A B C D, moving A
        // before D needs 3 - 1 = 2, while moving D before B needs 1, since taking D out shifts
        // nothing in front of it. If the track is before itself, to equals from and nothing moves.
        if (target >= 0)
            to = from < target ? target - 1 : target;
        if (to != from)
            owner->moveRelationshipDestination(relationship, from, to);
    }
}

} // namespace

void Event::moveGroupTracks(const QList<GroupTrack*>& tracks, GroupTrack* before)
{
    moveTracksBefore(this, "groupTracks", tracks, before);
}

void Event::moveReturnTracks(const QList<ReturnTrack*>& tracks, ReturnTrack* before)
{
    moveTracksBefore(this, "returnTracks", tracks, before);
}

void Event::insertTag(int index, const QString& tagName)
{
    // Tags belong to the workspace and are shared between events, so an existing tag of that name
    // is linked instead of a second one being made. Without a workspace as root object nothing is
    // inserted.
    auto* workspace = qobject_cast<Workspace*>(dataSet() ? dataSet()->rootObject() : nullptr);
    ManagedObject* tag = workspace ? workspace->findTag(tagName) : nullptr;
    ManagedObjectPtr made;
    if (!tag && workspace) {
        made = createNewObject(this, QStringLiteral("Tag"));
        tag = made.data();
        if (!tag)
            return;
        // The name is set and the tag added to the workspace before the event links it, so
        // destinationAdded() builds its search path from a named tag.
        tag->setPropertyValue("name", tagName);
        workspace->addTag(tag);
    }
    if (tag)
        insertRelationshipDestination("tags", index, tag);
}

void Event::addTag(const QString& tagName)
{
    insertTag(tags().size(), tagName);
}

void Event::removeTag(ManagedObject* tag)
{
    removeRelationshipDestination("tags", tag);
}

// Replaces the link and leaves the old tag object as it is, so other events that carry it keep
// their name. With tags a, b, c, renaming b to d removes index 1 and inserts d there: a, d, c. A
// tag the event does not have leads to an append.
void Event::renameTag(ManagedObject* tag, const QString& newName)
{
    const QList<ManagedObject*> current = tags();
    int index = current.indexOf(tag);
    if (index < 0)
        index = current.size();
    removeTag(tag);
    insertTag(index, newName);
}

void Event::insertUserProperty(int index, UserProperty* property)
{
    insertRelationshipDestination("userProperties", index, property);
}

void Event::removeUserProperty(UserProperty* property)
{
    removeRelationshipDestination("userProperties", property);
}

void Event::setIsDefault(bool value)
{
    setPropertyValue("isDefault", value);
    // Only a default event keeps links to the events made from it, so clearing the flag drops them
    // all.
    if (!value)
        removeRelationshipDestinations("clonedEvents");
}

Event* Event::createFromDefault()
{
    const ManagedObjectPtr made = copyEventInto(this);
    auto* copy = qobject_cast<Event*>(made.data());
    if (!copy)
        return nullptr;
    // The copy is taken from a default event; the flag is cleared, and with it any clone links of
    // the copy, before it is listed as a clone of this event.
    copy->setIsDefault(false);
    addRelationshipDestination("clonedEvents", copy);
    ObjectGraphBatch batch(copy);
    // An incomplete batch is only logged: the caller still gets the copy, and null means that no
    // copy was made at all.
    if (!batch.complete())
        qWarning() << "The event made from" << objectPath() << "could not be completed.";
    return copy;
}

void Event::setUiLastParameterSelection(Parameter* parameter)
{
    if (parameter)
        addRelationshipDestination("uiLastParameterSelection", parameter);
    else
        removeRelationshipDestinations("uiLastParameterSelection");
}

// Trims empty tracks from both ends and leaves those between filled ones. With empty, filled,
// empty, filled, empty the result is filled, empty, filled. One track stays in any case, even if
// it is empty.
void Event::removeEmptyMarkerTracks()
{
    if (markerTracks().isEmpty())
        return;
    // Groups the deletions under one undo step.
    UndoMacroScope scope(QStringLiteral("Remove Marker Tracks"));
    for (;;) {
        // deleteObject() changes the relationship, so the list is fetched anew on each turn
        // instead of being walked while it shrinks.
        const QList<MarkerTrack*> tracks = markerTracks();
        if (tracks.size() <= 1 || !tracks.first()->markers().isEmpty())
            break;
        tracks.first()->deleteObject();
    }
    for (;;) {
        const QList<MarkerTrack*> tracks = markerTracks();
        if (tracks.size() <= 1 || !tracks.last()->markers().isEmpty())
            break;
        tracks.last()->deleteObject();
    }
}

// Makes only what is absent, so it can be called on an event that already has a mixer or master
// track. The returned bus can be null when creation fails, and setUpNewEvent() checks for that.
MixerMaster* Event::addDefaultMixerAndMasterTrack()
{
    if (!mixer()) {
        const ManagedObjectPtr made = createNewObject(this, QStringLiteral("EventMixer"),
            [this](ManagedObject* object) { addRelationshipDestination("mixer", object); });
        Q_UNUSED(made);
    }
    EventMixer* eventMixer = mixer();
    MixerMaster* masterBus = eventMixer ? eventMixer->masterBus() : nullptr;
    if (!masterTrack()) {
        const ManagedObjectPtr made
            = createNewObject(this, QStringLiteral("MasterTrack"), [this, masterBus](ManagedObject* object) {
                  // The track gets its bus before it joins the event, so whatever reacts to the
                  // "masterTrack" link finds the bus in place.
                  if (masterBus)
                      object->addRelationshipDestination("mixerGroup", masterBus);
                  addRelationshipDestination("masterTrack", object);
              });
        Q_UNUSED(made);
    }
    // If the mixer offered no master bus, the one the master track knows is returned instead.
    if (!masterBus && masterTrack())
        masterBus = masterTrack()->mixerMaster();
    return masterBus;
}

// Adds only the parts that are absent, but sets the timeline's name on each call, including on a
// timeline that was already there.
void Event::addDefaultTimelineAndMarkerTrack()
{
    if (!automatableProperties()) {
        const ManagedObjectPtr made = createNewObject(this, QStringLiteral("EventAutomatableProperties"),
            [this](ManagedObject* object) { addRelationshipDestination("automatableProperties", object); });
        Q_UNUSED(made);
    }
    if (!timeline()) {
        const ManagedObjectPtr made = createNewObject(this, QStringLiteral("Timeline"),
            [this](ManagedObject* object) { addRelationshipDestination("timeline", object); });
        Q_UNUSED(made);
    }
    if (Timeline* line = timeline())
        line->setName(QStringLiteral("Timeline"));
    if (markerTracks().isEmpty()) {
        const ManagedObjectPtr made = createNewObject(this, QStringLiteral("MarkerTrack"),
            [this](ManagedObject* object) { insertMarkerTrack(0, object); });
        Q_UNUSED(made);
    }
}

// The order matters: the mixer comes first because the spatialiser goes on its master bus and the
// first group bus is made through it. A null workspace is allowed; the event then gets no project
// output and no folder.
void Event::setUpNewEvent(Workspace* workspace, bool is2D)
{
    MixerMaster* masterBus = addDefaultMixerAndMasterTrack();
    EventMixer* eventMixer = mixer();
    // A spatialiser is added only for a 3D event, and only when the master bus has an effect chain
    // to hold it.
    if (!is2D && masterBus && masterBus->effectChain()) {
        const ManagedObjectPtr spatialiser = createNewObject(this, QStringLiteral("SpatialiserEffect"));
        if (auto* effect = qobject_cast<MixerEffect*>(spatialiser.data()))
            masterBus->effectChain()->addEffect(effect);
    }
    if (groupTracks().isEmpty()) {
        if (eventMixer)
            eventMixer->createGroupBus(QString());
        else
            addGroupTrack(QString());
    }
    if (!mixerInput()) {
        const ManagedObjectPtr made = createNewObject(this, QStringLiteral("MixerInput"),
            [this](ManagedObject* object) { addRelationshipDestination("mixerInput", object); });
        Q_UNUSED(made);
    }
    auto* projectMixer = workspace ? qobject_cast<Mixer*>(workspace->mixer()) : nullptr;
    // Routing to the project's master bus happens before the event is put into a folder, so
    // insertedIntoFolder() finds an output present and leaves it alone.
    if (MixerInput* input = mixerInput()) {
        if (projectMixer && projectMixer->masterBus())
            input->setOutput(projectMixer->masterBus());
    }
    addDefaultTimelineAndMarkerTrack();
    setName(QStringLiteral("New Event"));
    auto* eventFolder = workspace ? qobject_cast<Folder*>(workspace->masterEventFolder()) : nullptr;
    if (eventFolder && folder() != eventFolder)
        eventFolder->addItem(this);
}

namespace {

// The events an instrument plays: an event instrument's event, and those of the sounds a
// multi sound or scatterer holds. Each sound is looked at once, without recursion: a sound that
// holds itself (a damaged file, before the open took the link out) cannot make the walk endless.
void collectPlayedEvents(ManagedObject* module, QList<Event*>& events)
{
    // Depth first, in the order of the sounds, as the instruments play them.
    QList<ManagedObject*> work{ module };
    // Covers the instruments met in this call only. Two different instruments may play the same
    // event, so events can receive it twice.
    QSet<ManagedObject*> seen;
    while (!work.isEmpty()) {
        // Taking from the back makes the list a stack, which gives the depth-first order.
        ManagedObject* each = work.takeLast();
        if (!each || !each->entity() || seen.contains(each))
            continue;
        seen.insert(each);
        if (each->entity()->isOfType(QStringLiteral("EventSound"), true)) {
            if (auto* played = each->relationshipDestinations<Event>("event").value(0))
                events.append(played);
        }
        // A scatterer can have destinations in both relationships; those in "sound" are visited
        // after those in "sounds".
        QList<ManagedObject*> held = each->relationshipDestinations("sounds");
        if (each->entity()->isOfType(QStringLiteral("SoundScatterer"), true))
            held += each->relationshipDestinations("sound");
        // Pushed from last to first so that the first sound is popped first: for a, b the stack
        // gets b, then a, and a is looked at next.
        for (int i = held.size() - 1; i >= 0; --i)
            work.append(held.at(i));
    }
}

} // namespace

// Follows nested events to any depth. An event counts as referring to itself, so passing the event
// itself gives true even if it plays nothing.
bool Event::refersTo(const Event* other) const
{
    QSet<const Event*> visited;
    return refersTo(other, visited);
}

// Each event is walked once, so a loop stored in the files cannot make the walk endless.
bool Event::refersTo(const Event* other, QSet<const Event*>& visited) const
{
    if (other == this)
        return true;
    // The set is shared by the whole recursion. An event walked before without a match need not be
    // walked again on another branch, which also keeps widely shared events from being searched
    // many times.
    if (visited.contains(this))
        return false;
    visited.insert(this);
    for (AudioTrack* track : audioTracks()) {
        for (Module* module : track->modules()) {
            QList<Event*> played;
            collectPlayedEvents(module, played);
            for (Event* event : played) {
                if (event->refersTo(other, visited))
                    return true;
            }
        }
    }
    return false;
}

// Gives the events played directly by this event's instruments, without following them further. An
// event appears once for each instrument that plays it; nestingLoops() uses this as the step from
// one event to the next.
QList<Event*> Event::playedEvents() const
{
    QList<Event*> played;
    for (AudioTrack* track : audioTracks()) {
        for (Module* module : track->modules())
            collectPlayedEvents(module, played);
    }
    return played;
}

QList<QList<Event*>> Event::nestingLoops(const QList<Event*>& events)
{
    QList<QList<Event*>> loops;
    // Gathers the events of the loops kept so far; a loop is kept only if it brings in at least
    // one new event. After A, B the loop B, A is dropped, while B, C is kept because of C. A loop
    // made up wholly of events already named is left out too.
    QSet<Event*> named;
    for (const QList<Event*>& loop : graphCycles(events, [](Event* event) { return event->playedEvents(); })) {
        // Two instruments closing the same loop give it twice.
        if (!std::all_of(loop.cbegin(), loop.cend(), [&](Event* event) { return named.contains(event); })) {
            named.unite(QSet<Event*>(loop.cbegin(), loop.cend()));
            loops.append(loop);
        }
    }
    return loops;
}

QString Event::nestingLoopsText(const QList<QList<Event*>>& loops)
{
    QStringList lines;
    for (const QList<Event*>& loop : loops) {
        for (const Event* event : loop) {
            const QString path = event->objectPath();
            // An event that belongs to several loops is written once, so the text lists the events
            // concerned and does not show which loop each is in.
            if (!lines.contains(path))
                lines.append(path);
        }
    }
    // The same loops give the same text, from whichever event they were met.
    lines.sort();
    return lines.join(QLatin1Char('\n'));
}

// Runtime host.

QString Event::objectPath() const
{
    // Joins the ancestors' names in the order ancestorFolders() gives them, then the event's own:
    // Music, Level and Boss become "event:/Music/Level/Boss".
    QStringList parts;
    for (Folder* ancestor : ancestorFolders())
        parts.append(ancestor->name());
    parts.append(name());
    return QStringLiteral("event:/") + parts.join(QLatin1Char('/'));
}

// Finds the runtime object of a programmer instrument from its id. The result is null for an
// unknown id, an object of another type and one outside the graph, so a deleted instrument that
// can still be looked up is not handed out.
RuntimeObject* Event::programmerSoundRuntimeObject(const QUuid& instrumentId) const
{
    ManagedObjectDataSetRegistry* registry = dataSetRegistry();
    ManagedObject* object = registry ? registry->loadObjectWithId(instrumentId) : nullptr;
    if (!object || !object->entity() || !object->entity()->isOfType(QStringLiteral("ProgrammerSound"), true)
        || !object->isInGraph())
        return nullptr;
    auto* module = qobject_cast<Module*>(object);
    return module ? module->runtimeObject() : nullptr;
}

// Builds one line from the path and the tags, such as "Music/Boss #loud #loop". The hash sign lets
// a search for a tag be told from a search for a folder or event name.
QString Event::searchText() const
{
    QStringList words;
    QStringList parts;
    for (Folder* ancestor : ancestorFolders())
        parts.append(ancestor->name());
    parts.append(name());
    words.append(parts.join(QLatin1Char('/')));
    for (ManagedObject* tag : tags())
        words.append(QLatin1Char('#') + tag->stringPropertyValue("name"));
    return words.join(QLatin1Char(' '));
}

QHash<QString, QVariant> Event::mimeData() const
{
    QHash<QString, QVariant> data = Folder::mimeData();
    // The two-argument arg() fills both places in one pass, so a "%1" or "%2" inside an event's
    // path is not replaced. The entry takes the place of any "text/plain" text from Folder.
    data.insert(QStringLiteral("text/plain"), QStringLiteral("%1 %2").arg(id().toString(), objectPath()));
    return data;
}

// Settles routing and banks after the event has changed folder: a nested event keeps neither an
// output of its own nor a place in a bank.
void Event::insertedIntoFolder()
{
    MixerInput* input = mixerInput();
    if (qobject_cast<Event*>(folder())) {
        if (input)
            input->removeRelationshipDestinations("output");
        // banks() returns a set of its own, so removing links during the loop does not disturb the
        // iteration.
        for (ManagedObject* bank : banks())
            removeRelationshipDestination("banks", bank);
        return;
    }
    // An output already chosen is kept; only an event without one, such as an event taken out of
    // another event, is routed to the project's master bus.
    if (input && input->relationshipDestinations("output").isEmpty()) {
        auto* workspace = qobject_cast<Workspace*>(dataSet() ? dataSet()->rootObject() : nullptr);
        auto* projectMixer = workspace ? qobject_cast<Mixer*>(workspace->mixer()) : nullptr;
        if (projectMixer && projectMixer->masterBus())
            input->setOutput(projectMixer->masterBus());
    }
}

// Hooks.

RuntimeEvent* Event::createRuntimeObject()
{
    return new RuntimeEvent(id(), this, this);
}

void Event::initialized()
{
    Folder::initialized();
    mRespondsTo3DPosition = false;
    mMaximumDistance = 0.0f;
    mRuntime = createRuntimeObject();
    // Qt's parent ownership deletes the twin together with the event.
    mRuntime->setParent(this);
    connect(mRuntime, &RuntimeEvent::playStateChanged, this, &Event::playStateChanged);
    connect(mRuntime, &RuntimeEvent::parameterPlayheadsReturnedToStart, this,
        &Event::returnParameterPlayheadsToStart);
    connect(mRuntime, &RuntimeEvent::parameterCursorsReturnedToStart, this, &Event::returnTimelineCursorToStart);
    LoopPlaybackSetting* loop = LoopPlaybackSetting::instance();
    connect(loop, &LoopPlaybackSetting::changed, mRuntime, &RuntimeEvent::setLooping);
    // The signal reports later changes only, so the current loop setting has to be passed on once
    // by hand.
    mRuntime->setLooping(loop->isOn());
}

// The base class goes first, then the parts that need the event's relationships in place.
// update3DEffectsList() also runs without a mixer, so the list is brought up to date in either
// case.
void Event::enteredGraph()
{
    Folder::enteredGraph();
    if (EventMixer* eventMixer = mixer()) {
        // Drops the connection of an earlier entry; otherwise an event that enters the graph twice
        // would update its list twice for each routing change.
        disconnect(mRoutingConnection);
        mRoutingConnection
            = connect(eventMixer, &Mixer::routingChangedCompressed, this, &Event::update3DEffectsList);
    }
    update3DEffectsList();
    checkModuleConsistency();
    // A loaded event may link its input bus before that bus has its twin: link it now.
    if (mRuntime) {
        MixerInput* input = mixerInput();
        RuntimeObject* target = input ? input->runtimeObject() : nullptr;
        RuntimeLink* link = mRuntime->findLink("input");
        // The target is set only when it differs, so a link that destinationAdded() already made
        // is not made again.
        if (link && link->target() != target)
            link->setTarget(target);
    }
}

// Reverses enteredGraph(): the routing connection goes first, so that no late signal can fill the
// list of spatial effects after it has been emptied, and the base class comes last.
void Event::leftGraph()
{
    disconnect(mRoutingConnection);
    mRoutingConnection = QMetaObject::Connection();
    setSpatialEffects({});
    Folder::leftGraph();
}

// Turns changes of the event's own properties into signals. Names without a branch here are left
// to Folder, which also gets the handled ones.
void Event::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QString name = event->property()->description()->name;
    if (name == QLatin1String("note"))
        emit noteChanged(event->value().toString());
    else if (name == QLatin1String("outputFormat"))
        emit outputFormatChanged(event->value().toInt());
    else if (name == QLatin1String("uiMarkerTracksVisible"))
        emit uiMarkerTracksVisibleChanged(event->value().toBool());
    else if (name == QLatin1String("uiMaxMarkerTracksVisible"))
        emit uiMaxMarkerTracksVisibleChanged(event->value().toInt());
    Folder::propertyChanged(event);
}

// Mirrors a new link to the twin, refreshes derived state and tells listeners. Runtime links
// accept a destination without a twin by taking a null target, which enteredGraph() later replaces
// for the input bus.
void Event::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    ManagedObject* destination = event->destination();
    const int index = event->destinationIndex();
    if (sameName(name, "mixerInput")) {
        // A snapshot's twin has no "input": it routes no audio.
        auto* input = qobject_cast<MixerStrip*>(destination);
        if (RuntimeLink* link = mRuntime ? mRuntime->findLink("input") : nullptr)
            link->setTarget(input ? input->runtimeObject() : nullptr);
    } else if (sameName(name, "timeline")) {
        auto* line = qobject_cast<Timeline*>(destination);
        // The runtime parameter learns its owner here and loses it in destinationRemoved(); game
        // parameters are treated the same way below.
        if (line && line->runtimeParameter())
            line->runtimeParameter()->setOwner(mRuntime);
    } else if (sameName(name, "markerTracks")) {
        // Priorities are brought up to date before the signal, so listeners read the new ones.
        updateMarkerPriorities();
        emit markerTrackInserted(index, qobject_cast<MarkerTrack*>(destination));
    } else if (sameName(name, "groupTracks") || sameName(name, "returnTracks")) {
        emit audioTrackAdded(qobject_cast<AudioTrack*>(destination));
    } else if (sameName(name, "parameters")) {
        auto* parameter = qobject_cast<Parameter*>(destination);
        if (parameter) {
            if (parameter->runtimeParameter())
                parameter->runtimeParameter()->setOwner(mRuntime);
            emit parameterInserted(index, parameter);
            emit parameterAdded(parameter);
            // Only the distance parameter's ruler bears on the maximum distance, so only that one
            // is watched; a change of its range alone must update the value.
            if (qobject_cast<DistanceParameter*>(parameter) && parameter->ruler())
                connect(parameter->ruler(), &Ruler::rangeChanged, this,
                    &Event::updateMaximumDistanceFor3DPositioning);
        }
        // Runs for each added parameter, because the new one may be the kind that gives the event
        // its distance or its response to position.
        updateMaximumDistanceFor3DPositioning();
        updateRespondsTo3DPosition();
    } else if (sameName(name, "tags")) {
        // The search text contains tag names, so renaming a shared tag has to refresh each event
        // that carries it.
        if (auto* tag = qobject_cast<WorkspaceItem*>(destination))
            connect(tag, &WorkspaceItem::nameChanged, this, &Event::updateCachedSearchPath);
        updateCachedSearchPath();
        emit tagInserted(index, destination);
    } else if (sameName(name, "userProperties")) {
        emit userPropertyInserted(index, qobject_cast<UserProperty*>(destination));
    }
    Folder::destinationAdded(event);
}

// Undoes what destinationAdded() set up, branch by branch: targets and owners go back to null and
// the connections to the destination are cut. A new branch there needs its counterpart here.
void Event::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    ManagedObject* destination = event->destination();
    if (sameName(name, "mixerInput")) {
        if (RuntimeLink* link = mRuntime ? mRuntime->findLink("input") : nullptr)
            link->setTarget(nullptr);
    } else if (sameName(name, "timeline")) {
        auto* line = qobject_cast<Timeline*>(destination);
        if (line && line->runtimeParameter())
            line->runtimeParameter()->setOwner(nullptr);
    } else if (sameName(name, "markerTracks")) {
        updateMarkerPriorities();
        emit markerTrackRemoved(qobject_cast<MarkerTrack*>(destination));
    } else if (sameName(name, "groupTracks")) {
        emit audioTrackRemoved(qobject_cast<AudioTrack*>(destination));
        // Null for signal and slot cuts every connection from the track to this event, whichever
        // code made it. Connections to other receivers stay.
        if (destination)
            disconnect(destination, nullptr, this, nullptr);
    } else if (sameName(name, "returnTracks")) {
        emit audioTrackRemoved(qobject_cast<AudioTrack*>(destination));
    } else if (sameName(name, "parameters")) {
        auto* parameter = qobject_cast<Parameter*>(destination);
        if (parameter) {
            if (parameter->runtimeParameter())
                parameter->runtimeParameter()->setOwner(nullptr);
            emit parameterRemoved(parameter);
            // Done for every parameter and not just the distance parameter; for the others there
            // may simply be nothing to cut.
            if (parameter->ruler())
                disconnect(parameter->ruler(), nullptr, this, nullptr);
        }
        updateMaximumDistanceFor3DPositioning();
        updateRespondsTo3DPosition();
    } else if (sameName(name, "tags")) {
        // Without this, renaming a tag the event no longer carries would still refresh its search
        // text.
        if (destination)
            disconnect(destination, nullptr, this, nullptr);
        updateCachedSearchPath();
        emit tagRemoved(destination);
    } else if (sameName(name, "userProperties")) {
        emit userPropertyRemoved(qobject_cast<UserProperty*>(destination));
    }
    Folder::destinationRemoved(event);
}

// Reports moves within a relationship. Track listeners get only the track and read the new order
// themselves, while the lists of parameters, tags and user properties report both indexes.
void Event::destinationMoved(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    ManagedObject* destination = event->destination();
    if (sameName(name, "groupTracks") || sameName(name, "returnTracks")) {
        emit audioTrackMoved(qobject_cast<AudioTrack*>(destination));
    } else if (sameName(name, "parameters") || sameName(name, "tags") || sameName(name, "userProperties")) {
        const int from = event->destinationIndex();
        // The change event supplies the old index; the new one is looked up in the relationship,
        // which already has the new order at this point.
        const int to = relationshipDestinations(name).indexOf(destination);
        if (sameName(name, "parameters"))
            emit parameterMoved(from, to);
        else if (sameName(name, "tags"))
            emit tagMoved(from, to);
        else
            emit userPropertyMoved(from, to);
    } else if (sameName(name, "markerTracks")) {
        // Priorities depend on the marker tracks as a whole, so a move updates them just as adding
        // or removing a track does.
        updateMarkerPriorities();
    }
    Folder::destinationMoved(event);
}

// Transport.

namespace {

// The instance an audition of an event that no editor shows holds while it plays (a script's
// play()): given back once the audition has been over for a while. The engine starts an
// instance asynchronously, so a single moment without playback is no end.
class AuditionInstanceHold : public QObject
{
public:
    explicit AuditionInstanceHold(RuntimeEvent* twin)
        : QObject(twin)
        , mTwin(twin)
    {
        // play() searches for this name among the twin's direct children to avoid taking a second
        // hold, so the two strings must stay equal.
        setObjectName(QStringLiteral("AuditionInstanceHold"));
        // Paired with the release in the destructor; each hold therefore accounts for exactly one
        // use of the instance.
        twin->acquireEventInstance();
        auto* check = new QTimer(this);
        check->setInterval(250);
        connect(check, &QTimer::timeout, this, [this] {
            // Counts checks in a row without playback, and one check that finds it starts the
            // count again. With a check every 250 ms, playback that ends at 600 ms is noticed at
            // 750 and the hold is deleted after the check at 1000.
            mIdleChecks = mTwin && mTwin->isPlaying() ? 0 : mIdleChecks + 1;
            if (mIdleChecks >= 2)
                deleteLater();
        });
        check->start();
    }
    ~AuditionInstanceHold() override
    {
        // When the hold dies as a child of the twin, the QPointer has already been cleared, so
        // nothing is called on a twin in the middle of its destruction.
        if (mTwin)
            mTwin->releaseEventInstance();
    }

private:
    QPointer<RuntimeEvent> mTwin;
    int mIdleChecks = 0;
};

} // namespace

// Plays the event whether or not an editor shows it. A hold is taken only if the twin is valid,
// has no instance yet and has no hold among its children; otherwise the instance already there is
// used.
void Event::play()
{
    if (!mRuntime)
        return;
    // (Found by name: the hold has no meta-object of its own.)
    if (mRuntime->isValid() && !mRuntime->eventInstance()
        && !mRuntime->findChild<QObject*>(QStringLiteral("AuditionInstanceHold"), Qt::FindDirectChildrenOnly)) {
        // As an editor readies the event it shows: read in full, its timeline fitted to its contents.
        ensureAllLoaded({ this });
        // Must be asked before the hold is made, because the hold itself raises the count. If
        // someone else already uses the instance, the timeline keeps its length.
        if (mRuntime->instanceUseCount() == 0) {
            if (Timeline* line = timeline())
                line->adjustLengthToFitContents();
        }
        // The twin owns the hold as its QObject parent, and the hold deletes itself through its
        // timer, so the pointer is needed only for the check that follows.
        auto* hold = new AuditionInstanceHold(mRuntime);
        // No instance to be had: nothing is held.
        if (!mRuntime->eventInstance())
            delete hold;
    }
    mRuntime->play();
}

void Event::stopImmediate()
{
    if (mRuntime) {
        mRuntime->beginStopAction();
        mRuntime->endStopAction();
    }
}

void Event::stopNonImmediate()
{
    if (mRuntime)
        mRuntime->stopNonImmediate();
}

void Event::keyOff()
{
    if (mRuntime)
        mRuntime->keyOff();
}

void Event::toggleRecording()
{
    if (mRuntime)
        mRuntime->toggleRecording();
}

void Event::returnToStart()
{
    if (mRuntime)
        mRuntime->returnToStart();
}

void Event::setOutputFormat(int format)
{
    // The format of an event just read (its buses' formats derived after the load, maybe inside
    // an edit that made it read) is no edit of the event.
    UnitOfWork* unit = dataSet() ? dataSet()->unitOfWork() : nullptr;
    // A format is recorded only within an open undo macro, and not while the unit of work ignores
    // changes or load work is running. Outside these conditions the call does nothing, and buses
    // may report their format freely.
    if (!UndoManager::instance()->isMacroOpen() || (unit && unit->isIgnoringChanges())
        || DeferredLoadWork::isRunningLoadWork())
        return;
    // A bus that derives its format anew (an input's audio file renamed or refreshed) knows none
    // for the while: nothing to keep.
    if (format < 0 || outputFormat() == format)
        return;
    // A format never kept yet is taken with an edit of the event's own file only: an edit of
    // something else (an audio file it plays) that makes its buses derive one writes no event.
    if (outputFormat() < 0) {
        // With no format kept yet and only an audio file edited, that file is in editedFiles() but
        // the event's is not, so the property stays unset. Once a format is kept, a different one
        // is written without this test.
        ManagedObjectFileMapper* file = fileMapper();
        if (!unit || !file || !unit->editedFiles().contains(file))
            return;
    }
    setPropertyValue("outputFormat", format);
}

void Event::toggleUiMarkerTracksVisible()
{
    setPropertyValue("uiMarkerTracksVisible", !uiMarkerTracksVisible());
}

// Answers the twin's parameterPlayheadsReturnedToStart signal by having each parameter push its
// cursor to its playhead.
void Event::returnParameterPlayheadsToStart()
{
    for (Parameter* parameter : parameters())
        parameter->pushCursorToPlayhead();
    // The timeline has a relationship of its own and is not among parameters(), so the loop above
    // does not reach it. It names the parameter whose cursor is active, which may be null.
    if (Timeline* line = timeline()) {
        if (Parameter* active = line->activeCursorParameter())
            active->pushCursorToPlayhead();
    }
}

void Event::returnTimelineCursorToStart()
{
    // Connected to the twin's parameterCursorsReturnedToStart signal; the event may have no
    // timeline when it arrives.
    if (Timeline* line = timeline())
        line->resetCursor();
}

void Event::updateMarkerPriorities()
{
    // Every track is updated and not just the one that changed, since adding, removing or moving
    // one track shifts the place of others.
    for (MarkerTrack* track : markerTracks())
        track->updateMarkerPriorities();
}
