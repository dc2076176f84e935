#include "RuntimeBusPanner.h"

#include "RuntimeBuiltInParameterMap.h"

RuntimeBusPanner::RuntimeBusPanner(const QUuid& id, QObject* owner)
    : RuntimeAbstractBuiltInEffect(id, owner)
{
    registerLink("bus", mBus);
}

int RuntimeBusPanner::propertyIndex(const QString& name) const
{
    return RuntimeBuiltInParameterMap::pannerPropertyIndex(name);
}
