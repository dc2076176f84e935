/*
 * Manages the inputs of a group bus: which buses may join, where they stand, how they are looked
 * up, and the input format derived from them. Relationship events drive the upkeep: an added input
 * is followed, a removed one is let go, and both make the group recompute its format. Property
 * events carry the instance limits on to the runtime twin. Routing changes climb from group to
 * group as signals, while whole-tree queries such as signalPath and findBus rest on allInputs.
 * Checks against routing cycles belong to insertInput; the walks and the forwarding still have to
 * end when a cycle exists.
 */
#include "MixerGroup.h"

#include "DeferredLoadWork.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/AudioTrack.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/IntPropertyDescriptor.h"
#include "Model/Mixer.h"
#include "Model/MixerEffect.h"
#include "Model/MixerInput.h"
#include "Model/MixerReturn.h"
#include "Model/Runtime/RuntimeStrip.h"
#include "Model/Sound.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"
#include "SchemaNameMatch.h"
#include "Framework/TextUtilities.h"

#include <QCollator>

namespace {

// The table is built on the first call and shared by every group that is initialized afterwards.
const PropertyDescriptorSet::DescriptorTable& groupDescriptors()
{
    // 65 lies one step above the maximum, shows as "oo" and means no limit.
    static const PropertyDescriptorSet::SharedTable table({
        { "maxInstances",
            new IntPropertyDescriptor(QStringLiteral("Max Instances"), 65, 1, 64, true, QString()) },
        { "instanceStealing",
            new EnumPropertyDescriptor(QStringLiteral("Stealing"), 0,
                { QStringLiteral("Oldest"), QStringLiteral("Quietest"), QStringLiteral("Virtualize"),
                    QStringLiteral("None") }) },
    });
    return table.table();
}

// The create modes accept the same kinds as their plain counterparts, and a number outside the
// enum matches no bus.
bool hasMode(const MixerBus* bus, int mode)
{
    switch (mode) {
    case MixerGroup::AnyBus:
        return true;
    case MixerGroup::GroupBus:
    case MixerGroup::GroupBusOrCreate:
        return qobject_cast<const MixerGroup*>(bus) != nullptr;
    case MixerGroup::ReturnBus:
    case MixerGroup::ReturnBusOrCreate:
        return qobject_cast<const MixerReturn*>(bus) != nullptr;
    default:
        return false;
    }
}

// Group buses come first, then returns, then input buses.
int kindRank(const MixerBus* bus)
{
    if (qobject_cast<const MixerGroup*>(bus))
        return 0;
    if (qobject_cast<const MixerReturn*>(bus))
        return 1;
    return 2;
}

} // namespace

RuntimeStrip* MixerGroup::createRuntimeStrip()
{
    return new RuntimeGroupBus(id(), this);
}

// Null while there is no strip or it is of another kind, so callers test the result before using
// it.
RuntimeGroupBus* MixerGroup::runtimeGroupBus() const
{
    return qobject_cast<RuntimeGroupBus*>(runtimeStrip());
}

void MixerGroup::initialized()
{
    descriptorSet().addAll(groupDescriptors());
    MixerBus::initialized();
    // The twin is given the stored values once here; later changes reach it through
    // propertyChanged.
    if (RuntimeGroupBus* twin = runtimeGroupBus()) {
        twin->setMaxInstances(maxInstances());
        twin->setInstanceStealing(instanceStealing());
    }
}

QSet<MixerStrip*> MixerGroup::signalPath() const
{
    QSet<MixerStrip*> path = MixerBus::signalPath();
    for (MixerBus* bus : allInputs())
        path.insert(bus);
    return path;
}

MixerBus* MixerGroup::inputNamed(const QString& name) const
{
    for (MixerBus* input : inputs()) {
        if (input->name() == name)
            return input;
    }
    return nullptr;
}

MixerBus* MixerGroup::findInput(const QString& name, int mode)
{
    // A bus of that name but of the wrong kind ends the lookup with null even in a create mode. If
    // "Reverb" is a return and GroupBusOrCreate asks for it, no second input called "Reverb" is
    // made.
    if (MixerBus* found = inputNamed(name))
        return hasMode(found, mode) ? found : nullptr;
    Mixer* own = mixer();
    if (!own)
        return nullptr;
    if (mode == GroupBusOrCreate)
        return own->createGroupBus(name, this);
    if (mode == ReturnBusOrCreate)
        return own->createReturnBus(name, this);
    return nullptr;
}

MixerBus* MixerGroup::findInputByPath(const QString& path, int mode)
{
    // "A//B/Reverb" splits into A, B and Reverb. The last part is taken off as the bus to find,
    // and the loop walks A and then B, each looked up only among the direct inputs of the group
    // before it. A path of slashes alone leaves no parts and gives null.
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return nullptr;
    const QString busName = parts.takeLast();
    const bool creates = mode == GroupBusOrCreate || mode == ReturnBusOrCreate;
    Mixer* own = mixer();
    MixerGroup* current = this;
    for (const QString& groupName : qAsConst(parts)) {
        auto* next = qobject_cast<MixerGroup*>(current->inputNamed(groupName));
        if (!next) {
            if (!creates || !own)
                return nullptr;
            next = own->createGroupBus(groupName, current);
            if (!next)
                return nullptr;
        }
        current = next;
    }
    // The mode is applied to the last part only; the parts before it have to be groups whatever
    // the mode.
    return current->findInput(busName, mode);
}

QSet<ManagedObject*> MixerGroup::routedEvents() const
{
    QSet<ManagedObject*> events;
    for (MixerBus* bus : allInputs()) {
        // Groups and returns add nothing themselves, but allInputs has already listed what lies
        // below the groups. An input bus without an event is passed over.
        if (auto* input = qobject_cast<MixerInput*>(bus)) {
            if (ManagedObject* event = input->relationshipDestinations(QByteArrayLiteral("event")).value(0))
                events.insert(event);
        }
    }
    return events;
}

void MixerGroup::updateAutomaticInputFormat()
{
    // Reading a project asks once per input read; the project's master bus has an input per
    // event, so the format is derived once from all inputs when the load ends.
    if (DeferredLoadWork::defer(
            this, [](QObject* group) { static_cast<MixerGroup*>(group)->updateAutomaticInputFormat(); }))
        return;
    int format = MixerEffect::Mono;
    for (MixerBus* input : inputs()) {
        // While a removal is reported the list may still hold the leaving bus, and counting it
        // would keep the format as wide as before.
        if (input == mLeavingInput)
            continue;
        format = MixerEffect::widerFormat(format, input->outputFormat());
        // Nothing widens Surround further, so the remaining inputs need not be asked.
        if (format == MixerEffect::Surround)
            break;
    }
    // An event's group bus also carries the instruments on its track.
    if (const AudioTrack* track = ownerTrack()) {
        for (Module* module : track->modules()) {
            if (format == MixerEffect::Surround)
                break;
            if (const auto* sound = qobject_cast<const Sound*>(module))
                format = MixerEffect::widerFormat(format, sound->outputFormat());
        }
    }
    setAutomaticInputFormat(format);
}

void MixerGroup::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray& name = event->property()->description()->name;
    if (sameName(name, "maxInstances")) {
        const int value = event->value().toInt();
        // The value comes from the event, and the twin is updated before the signal, so listeners
        // find the twin already changed.
        if (RuntimeGroupBus* twin = runtimeGroupBus())
            twin->setMaxInstances(value);
        emit maxInstancesChanged(value);
    } else if (sameName(name, "instanceStealing")) {
        const int value = event->value().toInt();
        if (RuntimeGroupBus* twin = runtimeGroupBus())
            twin->setInstanceStealing(value);
        emit instanceStealingChanged(value);
    }
    MixerBus::propertyChanged(event);
}

bool MixerGroup::insertInput(int index, MixerBus* bus, QString* error)
{
    if (!bus)
        return false;
    // If this group already feeds the bus, directly or through others, taking it as an input would
    // close a loop. The message is written only when the caller passes a place for it; a null bus
    // is refused above without one.
    if (bus == this || feeds(bus)) {
        if (error)
            *error = routingCycleMessage(bus->name(), name());
        return false;
    }
    insertRelationshipDestination("input", index, bus);
    return true;
}

QSet<MixerBus*> MixerGroup::allInputs() const
{
    QSet<MixerBus*> result;
    // Groups still to be opened wait in the work list, and the result doubles as the record of
    // what was seen. A bus reached by two ways is therefore listed and opened once, and the walk
    // ends even around a cycle.
    QList<const MixerGroup*> work { this };
    while (!work.isEmpty()) {
        for (MixerBus* input : work.takeLast()->inputs()) {
            if (result.contains(input))
                continue;
            result.insert(input);
            if (auto* group = qobject_cast<MixerGroup*>(input))
                work.append(group);
        }
    }
    return result;
}

// With groups "Amb" and "Music" and a return "Reverb" as inputs, a new group "Drums" gets index 1:
// "Amb" sorts before it and sets the index to 1, "Music" sorts after it, and "Reverb" is of a
// later kind. The bus must not be null.
int MixerGroup::insertLimit(const MixerBus* bus) const
{
    // A loaded project lists each kind's inputs by name, in the user's language: a new bus stands where it
    // will be read.
    const QList<MixerBus*> current = inputs();
    const int rank = kindRank(bus);
    const QCollator collator = nameCollator();
    const QString key = bus->name();
    // Counted among the other inputs, so that it is also the place a listed bus moves to.
    int index = 0;
    int others = 0;
    for (const MixerBus* input : current) {
        if (input == bus)
            continue;
        ++others;
        const int inputRank = kindRank(input);
        // An equal name compares as 0, so the new bus lands behind its namesake. The last input
        // that belongs before the bus decides, even if the list is not fully sorted.
        if (inputRank < rank || (inputRank == rank && collator.compare(key, input->name()) >= 0))
            index = others;
    }
    return index;
}

MixerBus* MixerGroup::findBus(const QString& path) const
{
    for (MixerBus* bus : allInputs()) {
        if (bus->fullPath() == path)
            return bus;
    }
    return nullptr;
}

void MixerGroup::followInput(MixerBus* bus)
{
    // Several callers may follow the same bus, and the unique connections keep one change from
    // being handled twice. The slot is virtual, so the group's own override runs.
    connect(bus, &MixerBus::outputFormatChanged, this, &MixerBus::updateAutomaticInputFormat, Qt::UniqueConnection);
    connect(bus, &MixerBus::routingChanged, this, &MixerGroup::forwardRoutingChanged, Qt::UniqueConnection);
}

void MixerGroup::forwardRoutingChanged(ManagedRelationshipChangeEvent* event)
{
    // A change below a group is one of the group's routing; around a routing cycle (an edit or a
    // reload may make one before it is refused) it would come back for ever.
    static thread_local QSet<const MixerGroup*> sForwarding;
    // If A and B feed each other, a change forwarded by A reaches B, which forwards it back to A;
    // A is still in the set and stops there. The mark is taken off after the signal, so the next
    // change passes again.
    if (sForwarding.contains(this))
        return;
    sForwarding.insert(this);
    emit routingChanged(event);
    sForwarding.remove(this);
}

void MixerGroup::enteredGraph()
{
    for (MixerBus* input : inputs())
        followInput(input);
    updateAutomaticInputFormat();
    MixerBus::enteredGraph();
}

void MixerGroup::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (sameName(event->relationship()->description()->name, "input")) {
        if (auto* bus = qobject_cast<MixerBus*>(event->destination())) {
            // The format is brought up to date before inputAdded is emitted, so outside a deferred
            // load listeners see the group with the new input counted.
            followInput(bus);
            updateAutomaticInputFormat();
            emit inputAdded(bus);
            emit inputInserted(indexOfInput(bus), bus);
        }
        emit routingChanged(event);
    }
    MixerBus::destinationAdded(event);
}

void MixerGroup::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (sameName(event->relationship()->description()->name, "input")) {
        if (auto* bus = qobject_cast<MixerBus*>(event->destination())) {
            // The connections go first, so that nothing the leaving bus still announces reaches
            // this group.
            disconnect(bus, &MixerBus::outputFormatChanged, this, &MixerBus::updateAutomaticInputFormat);
            disconnect(bus, &MixerBus::routingChanged, this, &MixerGroup::forwardRoutingChanged);
            mLeavingInput = bus;
            updateAutomaticInputFormat();
            mLeavingInput = nullptr;
            emit inputRemoved(bus);
        }
        emit routingChanged(event);
    }
    MixerBus::destinationRemoved(event);
}

void MixerGroup::destinationMoved(ManagedRelationshipChangeEvent* event)
{
    if (sameName(event->relationship()->description()->name, "input")) {
        auto* bus = qobject_cast<MixerBus*>(event->destination());
        // The event gives the place the input had, and the list, already in its new order, gives
        // the place it has now.
        emit inputMoved(event->destinationIndex(), indexOfInput(bus));
        emit routingChanged(event);
    }
    MixerBus::destinationMoved(event);
}
