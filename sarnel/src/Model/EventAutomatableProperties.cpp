/*
 * Keeps the event-wide settings as managed properties and mirrors them into a runtime twin. One
 * shared descriptor table is registered with each object in initialized, which also creates the
 * twin and pushes the current values into it. From then on propertyChanged hands a new value to
 * the twin and emits the matching signal, while look-ahead goes to the runtime object of the event
 * instead. The relationship callbacks keep the twin's owner link pointing at that same runtime
 * object. The twin is null before initialized, so these callbacks test for it.
 */
#include "EventAutomatableProperties.h"

#include "LinearPiecewiseCurveStrategy.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/Event.h"
#include "Model/GroupTrack.h"
#include "Model/IntPropertyDescriptor.h"
#include "Model/IntensityCurve.h"
#include "Model/MillisecondPropertyDescriptor.h"
#include "Model/Module.h"
#include "Model/OrderedDescriptorTable.h"
#include "Model/PercentagePropertyDescriptor.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotTrack.h"
#include "Model/SwitchedPropertyAccessors.h"
#include "Model/VoiceStealingBehavior.h"
#include "PropertyDescription.h"
#include "Runtime/RuntimeEventAutomatableProperties.h"
#include "SchemaNameMatch.h"

namespace {

// The doppler switch resets to on although a new event stores it off; `noLookahead` has
// no descriptor.
const OrderedDescriptorTable& eventDescriptors()
{
    // Built on first use and shared from then on, so the descriptors created with new below exist
    // once per process and not once per event.
    static const OrderedDescriptorTable table([] {
        // 0 to 500 %, the first half of a control up to 100 %.
        const CurveStrategyPointer dopplerCurve = std::make_shared<LinearPiecewiseCurveStrategy>(
            std::map<float, float> { { 0.0f, 0.0f }, { 1.0f, 100.0f }, { 2.0f, 500.0f } }, 2);
        // The 65 of maxVoices equals kVoicesUnlimited, one above the 64 that ends the real limits.
        // Enum values count from zero, so the 0 of voiceStealing is Oldest and the 2 of priority
        // is Medium. The doppler curve is linear within each piece: position 0.5 gives 50 %, and
        // 1.5 gives 300 %, halfway between 100 and 500.
        return std::vector<OrderedDescriptorTable::Entry> {
            { "maxVoices", new IntPropertyDescriptor(QStringLiteral("Max Instances"), 65, 1, 64, true, QString()) },
            { "voiceStealing",
                new EnumPropertyDescriptor(
                    QStringLiteral("Stealing"), 0, EventAutomatableProperties::voiceStealingNames()) },
            { "priority",
                new EnumPropertyDescriptor(QStringLiteral("Priority"), 2,
                    { QStringLiteral("Lowest"), QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High"),
                        QStringLiteral("Highest") }) },
            { "dopplerEnabled", new BoolPropertyDescriptor(QStringLiteral("Doppler"), true) },
            { "dopplerScale",
                new PercentagePropertyDescriptor(QStringLiteral("Scale"), 100.0f, dopplerCurve, Average) },
            { "triggerCooldown",
                new MillisecondPropertyDescriptor(QStringLiteral("Cooldown"), 0.0f, Module::delayCurve(), None) },
            { "snapshotIntensity",
                new PercentagePropertyDescriptor(
                    QStringLiteral("Intensity"), 100.0f, intensityCurveStrategy(), Multiplicative) },
        };
    }());
    return table;
}

} // namespace

// Needs no instance: the call builds the table itself if no object has done so yet.
PropertyDescriptor* EventAutomatableProperties::sharedDescriptor(const QByteArray& name)
{
    return eventDescriptors().descriptor(name);
}

EventAutomatableProperties::EventAutomatableProperties() = default;

// Defined here, where RuntimeEventAutomatableProperties is a complete type. The unique_ptr could
// not delete it from the header's forward declaration alone.
EventAutomatableProperties::~EventAutomatableProperties() = default;

// The position in the list is the number the voiceStealing property holds, so 1 is Quietest.
// Inserting or moving a name would change what existing values mean.
const QStringList& EventAutomatableProperties::voiceStealingNames()
{
    static const QStringList names { QStringLiteral("Oldest"), QStringLiteral("Quietest"),
        QStringLiteral("Virtualize"), QStringLiteral("None") };
    return names;
}

// The twin is created before the descriptors are registered, so a change reported during
// registration already finds it. The values are read last, once the descriptors are in place.
void EventAutomatableProperties::initialized()
{
    VoiceStealingBehavior::registerMetaType();
    AutomatableObject::initialized();
    mRuntime = std::make_unique<RuntimeEventAutomatableProperties>(id(), this);
    eventDescriptors().registerWith(this);
    // Stored values that were loaded reach the twin too.
    mRuntime->setMaxVoices(intPropertyValue("maxVoices"));
    // A mirrored property needs a line here as well as a branch in propertyChanged. Without this
    // one, a loaded value would not reach the runtime until it was next changed.
    mRuntime->setVoiceStealing(intPropertyValue("voiceStealing"));
    mRuntime->setPriority(intPropertyValue("priority"));
    mRuntime->setDopplerEnabled(boolPropertyValue("dopplerEnabled"));
    mRuntime->setDopplerScale(floatPropertyValue("dopplerScale"));
    mRuntime->setTriggerCooldown(floatPropertyValue("triggerCooldown"));
    mRuntime->setSnapshotIntensity(floatPropertyValue("snapshotIntensity"));
}

PropertyAccessor* EventAutomatableProperties::createPropertyAccessor(const QByteArray& name, QObject* parent)
{
    if (sameName(name, "dopplerScale"))
        return new DopplerScalePropertyAccessor(this, parent);
    return AutomatableObject::createPropertyAccessor(name, parent);
}

Event* EventAutomatableProperties::event() const
{
    // Gives null while no event is linked, so callers have to test the result.
    return relationshipDestinations<Event>("event").value(0);
}

AudioTrack* EventAutomatableProperties::audioTrack() const
{
    // The Snapshot test has to come before the general case, because a Snapshot is an Event too
    // and would otherwise be answered with masterTrack. With no event linked the result is null.
    Event* owner = event();
    // A snapshot keeps its intensity automation on a master track of its own kind.
    if (auto* snapshot = qobject_cast<Snapshot*>(owner))
        return snapshot->snapshotMasterTrack();
    return owner ? owner->masterTrack() : nullptr;
}

RuntimeObject* EventAutomatableProperties::runtimeObject() const
{
    return mRuntime.get();
}

// Dispatches on the property name; a name that matches no branch just goes on to the base class.
// The twin is set before the signal is emitted, so a slot that looks at the runtime side finds the
// new value there.
void EventAutomatableProperties::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QString name = event->property()->description()->name;
    const QVariant value = event->value();
    // Null until initialized has run. The signals are emitted even then, and initialized later
    // hands the values to the twin.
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
    } else if (name == QLatin1String("noLookahead")) {
        // The parameter named event hides the method, hence this->. The twin has no part in
        // look-ahead, and no signal is emitted for it. If the event or its runtime object is not
        // there yet, the value just stays in the property.
        if (Event* owner = this->event(); owner && owner->runtimeEvent())
            owner->runtimeEvent()->setNoLookahead(value.toBool());
    } else if (name == QLatin1String("triggerCooldown")) {
        if (twin)
            twin->setTriggerCooldown(value.toFloat());
        emit triggerCooldownChanged(value.toFloat());
    }
    AutomatableObject::propertyChanged(event);
}

void EventAutomatableProperties::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (sameName(event->relationship()->name(), "event") && mRuntime) {
        auto* owner = qobject_cast<Event*>(event->destination());
        mRuntime->findLink("owner")->setTarget(owner ? owner->runtimeObject() : nullptr);
        // Delivers a look-ahead value that was set while no event was linked, which
        // propertyChanged could not pass on.
        if (owner && owner->runtimeEvent())
            owner->runtimeEvent()->setNoLookahead(boolPropertyValue("noLookahead"));
    }
    AutomatableObject::destinationAdded(event);
}

void EventAutomatableProperties::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    // Clears the link so that the twin does not keep pointing at an event these settings no longer
    // belong to.
    if (sameName(event->relationship()->name(), "event") && mRuntime)
        mRuntime->findLink("owner")->setTarget(nullptr);
    AutomatableObject::destinationRemoved(event);
}
