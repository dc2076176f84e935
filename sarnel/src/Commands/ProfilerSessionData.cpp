#include "ProfilerSessionData.h"

#include "ProfilerSession.h"

QList<QUuid> ProfilerSessionData::modelIds(const ManagedObject* session)
{
    auto* profiled = qobject_cast<const ProfilerSession*>(session);
    return profiled ? profiled->recordedEventIds() + profiled->recordedBusIds() : QList<QUuid>();
}
