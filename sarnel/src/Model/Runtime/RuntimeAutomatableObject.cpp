/*
 * Supplies the base behaviour of automatable twins: property twins lose their owner when it goes,
 * no property is known by name, and a live value comes from the playback instance, if there is
 * one.
 */
#include "RuntimeAutomatableObject.h"

#include "RuntimeAutomatableObjectProperty.h"

#include "zevo_playback_property.h"

RuntimeAutomatableObject::~RuntimeAutomatableObject()
{
    // The loop runs over its own copy, so clearing targets cannot disturb it.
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

bool RuntimeAutomatableObject::livePropertyValue(int propertyIndex, float* value)
{
    // A negative index is refused before the cast, which would turn -1 into 4294967295.
    Zevo::PropertyOwnerInstance* instance = propertyIndex >= 0 ? playbackInstance() : nullptr;
    const Zevo::PropertyInstance* property = instance ? instance->findProperty(uint32_t(propertyIndex)) : nullptr;
    if (!property)
        return false;
    *value = property->value();
    return true;
}
