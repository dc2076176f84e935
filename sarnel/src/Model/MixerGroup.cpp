#include "MixerGroup.h"

#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/MixerReturn.h"
#include "RelationshipDescription.h"

namespace {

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

bool MixerGroup::insertInput(int index, MixerBus* bus, QString* error)
{
    if (!bus)
        return false;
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

int MixerGroup::insertLimit(const MixerBus* bus) const
{
    const QList<MixerBus*> current = inputs();
    const int rank = kindRank(bus);
    int index = 0;
    for (int i = 0; i < current.size(); ++i) {
        if (current.at(i) != bus && kindRank(current.at(i)) <= rank)
            index = i + 1;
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

void MixerGroup::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->description()->name == "input") {
        if (auto* bus = qobject_cast<MixerBus*>(event->destination()))
            connect(bus, &MixerBus::routingChanged, this, &MixerBus::routingChanged, Qt::UniqueConnection);
        emit routingChanged(event);
    }
    MixerBus::destinationAdded(event);
}

void MixerGroup::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->description()->name == "input") {
        if (auto* bus = qobject_cast<MixerBus*>(event->destination()))
            disconnect(bus, &MixerBus::routingChanged, this, &MixerBus::routingChanged);
        emit routingChanged(event);
    }
    MixerBus::destinationRemoved(event);
}
