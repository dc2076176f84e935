#include "RuntimeAutomatableObject.h"

#include "RuntimeAutomatableObjectProperty.h"

RuntimeAutomatableObject::~RuntimeAutomatableObject()
{
    const QList<RuntimeLink*> inbound = inboundLinks("owner");
    for (RuntimeLink* link : inbound) {
        if (twinCast<RuntimeAutomatableObjectProperty>(link->owner()))
            link->setTarget(nullptr);
    }
}

Zevo::PropertyHandle RuntimeAutomatableObject::propertyHandle(const QString&)
{
    return Zevo::PropertyHandle();
}

bool RuntimeAutomatableObject::livePropertyValue(int, float*)
{
    return false;
}
