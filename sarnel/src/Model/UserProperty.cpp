#include "UserProperty.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/Event.h"
#include "Model/Runtime/RuntimeUserProperty.h"
#include "PropertyDescription.h"

void UserProperty::initialized()
{
    // Owned as a QObject child: it goes with the user property.
    mRuntime = new RuntimeUserProperty(id(), this);
}

void UserProperty::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QByteArray& name = event->property()->description()->name;
    if (name == "key") {
        mRuntime->setKey(event->value().toString());
        emit keyChanged(event->value().toString());
    } else if (name == "value") {
        mRuntime->setValue(event->value().toString());
        emit valueChanged(event->value().toString());
    }
}

void UserProperty::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "event") {
        auto* owner = qobject_cast<Event*>(event->destination());
        mRuntime->mOwner.setTarget(owner ? owner->runtimeEvent() : nullptr);
    }
}

void UserProperty::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "event")
        mRuntime->mOwner.setTarget(nullptr);
}
