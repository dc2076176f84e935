#include "ProfilerSessionData.h"

QList<QUuid> ProfilerSessionData::modelIds(const ManagedObject*)
{
    return {};
}
