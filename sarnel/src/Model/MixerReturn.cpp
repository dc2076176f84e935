#include "MixerReturn.h"

namespace {

MixerBus* busOfEffect(ManagedObject* effect)
{
    // Walk the chain owners up to the chain that the bus carries.
    ManagedObject* object = effect;
    for (int depth = 0; object && depth < 64; ++depth) {
        if (auto* bus = qobject_cast<MixerBus*>(object->relationshipDestinations("bus").value(0)))
            return bus;
        object = object->relationshipDestinations("owner").value(0);
    }
    return nullptr;
}

} // namespace

QList<MixerBus*> MixerReturn::sendingStrips() const
{
    QList<MixerBus*> result;
    for (ManagedObject* send : sendsIn()) {
        MixerBus* bus = busOfEffect(send);
        if (bus && !result.contains(bus))
            result.append(bus);
    }
    return result;
}

bool MixerReturn::attachSend(ManagedObject* send, MixerBus* sendingBus, QString* error)
{
    if (!send)
        return false;
    if (sendingBus && (sendingBus == this || feeds(sendingBus))) {
        if (error)
            *error = routingCycleMessage(sendingBus->name(), name());
        return false;
    }
    send->addRelationshipDestination("mixerReturn", this);
    return true;
}
