/*
 * Describes a change of one property to those who receive the owner's events. It refers to the
 * property by pointer and takes the owner from it, so the property must outlive the event.
 */
#include "ManagedPropertyChangeEvent.h"

#include "ManagedProperty.h"
#include "PropertyDescription.h"

ManagedPropertyChangeEvent::ManagedPropertyChangeEvent(ManagedProperty* property, const QVariant& value)
    : ManagedObjectChangeEvent(eventType())
    , mProperty(property)
    , mValue(value)
{
}

ManagedObject* ManagedPropertyChangeEvent::object() const
{
    return mProperty->owner();
}

bool ManagedPropertyChangeEvent::isPersistent() const
{
    return mProperty->description()->storageType == StorageType::Persistent;
}

QEvent::Type ManagedPropertyChangeEvent::eventType()
{
    // Registered once, on the first call, so that all events of this class share one type number
    // that receivers can compare with.
    static const QEvent::Type sType = static_cast<QEvent::Type>(QEvent::registerEventType());
    return sType;
}
