/*
 * Implements the event track on top of its mixer bus and its model relationships. Name, colour and
 * output routing are read from and written to the bus, while lanes and modules are relationships
 * whose changes arrive through the destination handlers and leave as signals. Adding or removing a
 * sound also connects or disconnects it from the bus, so that the bus can update its input format.
 * Showing or hiding the lanes goes through an undo command when edits are being recorded.
 */
#include "AudioTrack.h"

#include "AutomationTrack.h"
#include "Entity.h"
#include "Framework/ThreadCache.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/TextPropertyDescriptor.h"
#include "Module.h"
#include "PropertyDescription.h"
#include "SchemaNameMatch.h"
#include "EditCommand.h"
#include "UndoManager.h"

#include <QHash>
#include <QPointer>
#include <QMetaMethod>
#include <QVector>

AudioTrack::AudioTrack()
    : mDescriptorSet(this)
{
}

AudioTrack::~AudioTrack() = default;

PropertyDescriptor* AudioTrack::nameDescriptor()
{
    // One descriptor serves all audio tracks and is never deleted, so tables may keep its pointer.
    static TextPropertyDescriptor* const descriptor = new TextPropertyDescriptor(QStringLiteral("Name"), 0);
    return descriptor;
}

// createRuntimeObject() is pure virtual here and so cannot be called from the constructor. It runs
// last, when the descriptor set already has its owner and the "name" entry.
void AudioTrack::initialized()
{
    mDescriptorSet.setOwner(this);
    mRuntimeObject = nullptr;
    static const PropertyDescriptorSet::DescriptorTable table { { "name", nameDescriptor() } };
    mDescriptorSet.addAll(table);
    mRuntimeObject = createRuntimeObject();
}

// While there is no bus, colour and name read as empty strings and their setters do nothing.
QString AudioTrack::color() const
{
    ManagedObject* strip = bus();
    return strip ? strip->stringPropertyValue("color") : QString();
}

void AudioTrack::setColor(const QString& color)
{
    if (ManagedObject* strip = bus())
        strip->setPropertyValue("color", color);
}

QString AudioTrack::name() const
{
    ManagedObject* strip = bus();
    return strip ? strip->stringPropertyValue("name") : QString();
}

void AudioTrack::setName(const QString& name)
{
    if (ManagedObject* strip = bus())
        strip->setPropertyValue("name", name);
}

QList<AutomationTrack*> AudioTrack::automationTracks() const
{
    return relationshipDestinations<AutomationTrack>("automationTracks");
}

void AudioTrack::addAutomationTrack(AutomationTrack* track)
{
    addRelationshipDestination("automationTracks", track);
}

void AudioTrack::setAutomationTracks(const QList<AutomationTrack*>& tracks)
{
    // Make the relationship equal to the list: remove what is not in it, then put each
    // track at its place.
    for (AutomationTrack* track : automationTracks()) {
        // automationTracks() returns its list by value, so removing a lane does not disturb this
        // loop.
        if (!tracks.contains(track))
            removeRelationshipDestination("automationTracks", track);
    }
    // Places before index are already final, so a track listed once is found at index or later.
    // Going from [A, B, C] to [C, A], B has been removed above, leaving [A, C]; at index 0, C is
    // found at 1 and moved to 0; at index 1, A is already in place.
    for (int index = 0; index < tracks.size(); ++index) {
        AutomationTrack* track = tracks.at(index);
        const int current = indexOfDestination(this, "automationTracks", track);
        if (current < 0)
            insertRelationshipDestination("automationTracks", index, track);
        else if (current != index)
            moveRelationshipDestination("automationTracks", current, index);
    }
}

QSet<Module*> AudioTrack::modules() const
{
    return relationshipDestinationSet<Module>("modules");
}

QSet<ManagedObject*> AudioTrack::moduleSet() const
{
    const QList<ManagedObject*> destinations = relationshipDestinations("modules");
    return QSet<ManagedObject*>(destinations.begin(), destinations.end());
}

namespace {

// Revealing or hiding the lanes is an undo step of its own, although the flag is a transient
// property, whose own edits the model does not record.
class AutomationTracksVisibleEdit : public EditCommand
{
public:
    AutomationTracksVisibleEdit(AudioTrack* track, bool visible)
        : mTrack(track)
        , mVisible(visible)
    {
    }
    EditCommand* clone() const override { return new AutomationTracksVisibleEdit(mTrack, mVisible); }
    void redo() override { apply(mVisible); }
    // The opposite value restores the old state because the edit is created only when the flag is
    // about to change.
    void undo() override { apply(!mVisible); }

private:
    void apply(bool visible)
    {
        if (mTrack)
            mTrack->setPropertyValue("uiAutomationTracksVisible", visible);
    }
    // Becomes null when the track is destroyed, after which redo and undo do nothing.
    QPointer<AudioTrack> mTrack;
    bool mVisible;
};

} // namespace

void AudioTrack::setUiAutomationTracksVisible(bool visible)
{
    // Besides avoiding empty undo steps, this guarantees that the old value is the opposite of the
    // new one, which the edit's undo() relies on.
    if (visible == uiAutomationTracksVisible())
        return;
    // On this path the flag is written by the edit's redo(), not here. Without recording or a
    // model, the property is set directly and leaves no undo step.
    if (UndoManager::instance()->records(true) && model())
        UndoManager::instance()->push(model(), new AutomationTracksVisibleEdit(this, visible));
    else
        setPropertyValue("uiAutomationTracksVisible", visible);
}

void AudioTrack::deleteWithAutomationTracks()
{
    for (AutomationTrack* track : automationTracks())
        track->deleteObject();
    deleteObject();
}

int AudioTrack::indexOfDestination(
    const ManagedObject* owner, const QByteArray& relationshipName, const ManagedObject* object)
{
    if (!owner)
        return -1;
    // The cast only satisfies the list's element type; the object is compared by address and not
    // changed.
    return owner->relationshipDestinations(relationshipName).indexOf(const_cast<ManagedObject*>(object));
}

PropertyDescriptor* AudioTrack::descriptor(const QByteArray& name) const
{
    return mDescriptorSet.descriptor(name);
}

PropertyAccessor* AudioTrack::createPropertyAccessor(const QByteArray& name, QObject* parent)
{
    return mDescriptorSet.createPropertyAccessor(name, parent);
}

void AudioTrack::addDescriptor(const QByteArray& name, PropertyDescriptor* descriptor)
{
    mDescriptorSet.addDescriptor(name, descriptor);
}

void AudioTrack::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (sameName(event->property()->description()->name, "uiAutomationTracksVisible"))
        emit uiAutomationTracksVisibleChanged(event->value().toBool());
    Track::propertyChanged(event);
}

// Follows this track's bus to its first "output" destination and from there to the first
// "groupTrack". The result is null when a step is missing, for example when the bus feeds
// something that no group track shows.
AudioTrack* AudioTrack::outputTrack() const
{
    ManagedObject* strip = bus();
    const QList<ManagedObject*> outputs
        = strip ? strip->relationshipDestinations("output") : QList<ManagedObject*>();
    if (outputs.isEmpty() || !outputs.first())
        return nullptr;
    const QList<AudioTrack*> tracks = outputs.first()->relationshipDestinations<AudioTrack>("groupTrack");
    return tracks.isEmpty() ? nullptr : tracks.first();
}

void AudioTrack::setOutputTrack(AudioTrack* groupTrack)
{
    ManagedObject* strip = bus();
    ManagedObject* group = groupTrack ? groupTrack->bus() : nullptr;
    // A null group track, or a missing bus on either side, leaves the routing as it was.
    if (strip && group)
        strip->addRelationshipDestination("output", group);
}

namespace {

// The "outputFormatChanged" signals a class declares along its hierarchy, by method index,
// found once per class: a track asks for every sound it gains, and walking every method of
// the class each time was a large share of opening a project.
const QVector<int>& outputFormatSignals(const QMetaObject* moduleClass)
{
    struct FoundTag;
    auto& sFound = threadCache<QHash<const QMetaObject*, QVector<int>>, FoundTag>();
    const auto found = sFound.constFind(moduleClass);
    if (found != sFound.constEnd())
        return found.value();
    QVector<int> indexes;
    // methodCount() includes inherited methods, so the stored indexes can be passed straight to
    // method() of the same class.
    for (int i = 0; i < moduleClass->methodCount(); ++i) {
        const QMetaMethod method = moduleClass->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.name() == "outputFormatChanged")
            indexes.append(i);
    }
    // The reference points into the cache, so use it before looking up another class, which may
    // insert and move entries.
    return sFound.insert(moduleClass, indexes).value();
}

} // namespace

// Connects or disconnects the sound's format signals and the bus's update slot. Modules that are
// not sounds, and tracks without a bus, are passed over.
void AudioTrack::followSound(ManagedObject* module, bool follow)
{
    ManagedObject* strip = bus();
    if (!module || !strip || !module->entity() || !module->entity()->isOfType(QStringLiteral("Sound"), true))
        return;
    const QMetaObject* stripClass = strip->metaObject();
    // The bus is known here only as a ManagedObject, so its slot is found by name at run time; a
    // bus class without that slot is left alone.
    const int slot = stripClass->indexOfSlot("updateAutomaticInputFormat()");
    if (slot < 0)
        return;
    const QMetaMethod update = stripClass->method(slot);
    // The signal may be declared by any class of the sound's hierarchy.
    const QMetaObject* moduleClass = module->metaObject();
    for (const int index : outputFormatSignals(moduleClass)) {
        // The unique connection keeps a sound that is followed twice from triggering two updates
        // per change.
        if (follow)
            QObject::connect(module, moduleClass->method(index), strip, update, Qt::UniqueConnection);
        else
            QObject::disconnect(module, moduleClass->method(index), strip, update);
    }
    // Runs for both adding and removing, since either one changes which sounds feed the bus.
    update.invoke(strip);
}

void AudioTrack::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (sameName(name, "automationTracks")) {
        auto* track = qobject_cast<AutomationTrack*>(event->destination());
        // The index is looked up after the insertion, so it is the lane's actual place in the
        // relationship, or -1 if the destination is not an AutomationTrack.
        emit automationTrackInserted(indexOfDestination(this, "automationTracks", track), track);
    } else if (sameName(name, "modules")) {
        // Comes before the signal, so the bus has been asked to update by the time listeners hear
        // of the module.
        followSound(event->destination(), true);
        emit moduleAdded(qobject_cast<Module*>(event->destination()));
    }
}

void AudioTrack::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (sameName(name, "automationTracks"))
        emit automationTrackRemoved(qobject_cast<AutomationTrack*>(event->destination()));
    else if (sameName(name, "modules")) {
        // Disconnects first, so later format changes of a removed sound no longer reach this bus.
        followSound(event->destination(), false);
        emit moduleRemoved(qobject_cast<Module*>(event->destination()));
    }
}

void AudioTrack::destinationMoved(ManagedRelationshipChangeEvent* event)
{
    if (sameName(event->relationship()->name(), "automationTracks"))
        emit automationTrackMoved(qobject_cast<AutomationTrack*>(event->destination()));
}
