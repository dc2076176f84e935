#include "EventAutomatableProperties.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/Event.h"
#include "Model/GroupTrack.h"
#include "Model/UserProperty.h"
#include "PropertyDescription.h"
#include "Runtime/RuntimeEventAutomatableProperties.h"

EventAutomatableProperties::EventAutomatableProperties() = default;

EventAutomatableProperties::~EventAutomatableProperties() = default;

const QStringList& EventAutomatableProperties::voiceStealingNames()
{
    static const QStringList names { QStringLiteral("Oldest"), QStringLiteral("Quietest"),
        QStringLiteral("Virtualize"), QStringLiteral("None") };
    return names;
}

void EventAutomatableProperties::initialized()
{
    AutomatableObject::initialized();
    mRuntime = std::make_unique<RuntimeEventAutomatableProperties>(id(), this);
}

Event* EventAutomatableProperties::event() const
{
    return relationshipDestinations<Event>("event").value(0);
}

AudioTrack* EventAutomatableProperties::audioTrack() const
{
    Event* owner = event();
    return owner ? owner->masterTrack() : nullptr;
}

RuntimeObject* EventAutomatableProperties::runtimeObject() const
{
    return mRuntime.get();
}

void EventAutomatableProperties::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QString name = event->property()->description()->name;
    const QVariant value = event->value();
    RuntimeEventAutomatableProperties* twin = mRuntime.get();
    if (name == QLatin1String("maxVoices")) {
        if (twin)
            twin->setMaxVoices(value.toInt());
        emit maxVoicesChanged(value.toInt());
    } else if (name == QLatin1String("voiceStealing")) {
        if (twin)
            twin->setVoiceStealing(value.toInt());
        emit voiceStealingChanged(value.toInt());
    } else if (name == QLatin1String("priority")) {
        if (twin)
            twin->setPriority(value.toInt());
        emit priorityChanged(value.toInt());
    } else if (name == QLatin1String("dopplerEnabled")) {
        if (twin)
            twin->setDopplerEnabled(value.toBool());
        emit dopplerEnabledChanged(value.toBool());
    } else if (name == QLatin1String("dopplerScale")) {
        if (twin)
            twin->setDopplerScale(value.toFloat());
        emit dopplerScaleChanged(value.toFloat());
    } else if (name == QLatin1String("snapshotIntensity")) {
        if (twin)
            twin->setSnapshotIntensity(value.toFloat());
        emit snapshotIntensityChanged(value.toFloat());
    } else if (name == QLatin1String("triggerCooldown")) {
        if (twin)
            twin->setTriggerCooldown(value.toFloat());
        emit triggerCooldownChanged(value.toFloat());
    }
    AutomatableObject::propertyChanged(event);
}

void EventAutomatableProperties::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "event" && mRuntime) {
        auto* owner = qobject_cast<Event*>(event->destination());
        mRuntime->link("owner")->setTarget(owner ? owner->runtimeObject() : nullptr);
    }
    AutomatableObject::destinationAdded(event);
}

void EventAutomatableProperties::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "event" && mRuntime)
        mRuntime->link("owner")->setTarget(nullptr);
    AutomatableObject::destinationRemoved(event);
}

void UserProperty::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QString name = event->property()->description()->name;
    if (name == QLatin1String("key"))
        emit keyChanged(event->value().toString());
    else if (name == QLatin1String("value"))
        emit valueChanged(event->value().toString());
}
