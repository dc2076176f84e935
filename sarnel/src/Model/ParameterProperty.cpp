/*
 * Holds a parameter's position for an event sound and keeps two runtime objects in step with it:
 * the property's twin and the auto-mapping. On entering the graph the matcher receives the sound's
 * event and the referenced parameter; its matches arrive in setParameterForAutoMapping(), which
 * links the mapping's source and target. Position edits pass through position(), so the runtime
 * and the listeners get the effective value, not the stored one. initialized() must come before
 * the graph handlers, which use the matcher and runtime objects without testing them.
 */
#include "ParameterProperty.h"

#include "ManagedProperty.h"
#include "Model/AutomationTrack.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model/Event.h"
#include "Model/EventSound.h"
#include "Model/GameParameter.h"
#include "Model/ParameterMatcher.h"
#include "Model/PropertyDescriptor.h"
#include "Parameter.h"
#include "PropertyDescription.h"
#include "Runtime/RuntimeAutomatableObjectProperty.h"
#include "Runtime/RuntimeAutomationScale.h"
#include "Runtime/RuntimeParameter.h"
#include "Runtime/RuntimeParameterAutoMapping.h"
#include "Runtime/RuntimeParameterProperty.h"

#include <algorithm>

namespace {

// The auto-mapping's controller id is the property's combined with this role.
const QUuid kAutoMappingRole("{9124f4b7-d2b6-48ec-9881-6e3266a22e47}");

} // namespace

ParameterProperty::ParameterProperty() = default;

ParameterProperty::~ParameterProperty()
{
    // Members are destroyed only after this body, so the mapping is still alive while its link to
    // the position is cut. It is null if initialized() never ran.
    if (mAutoMapping)
        mAutoMapping->findLink("target")->setTarget(nullptr);
}

EventSound* ParameterProperty::owner() const
{
    return relationshipDestinations<EventSound>("owner").value(0);
}

Parameter* ParameterProperty::parameter() const
{
    return relationshipDestinations<Parameter>("parameter").value(0);
}

void ParameterProperty::setParameter(Parameter* parameter)
{
    addRelationshipDestination("parameter", parameter);
}

double ParameterProperty::position() const
{
    const Parameter* axis = parameter();
    const ManagedProperty* stored = property("position");
    // Without a parameter there is neither a default nor a range to apply, so the plain property
    // value is returned.
    if (!axis || !stored)
        return doublePropertyValue("position");
    if (!stored->isSet())
        return axis->defaultValue();
    const Parameter::Range range = axis->range();
    const double value = stored->value().toDouble();
    // std::clamp requires its lower bound not to exceed the upper one, so an inverted range leaves
    // the value alone. With 0..100, a stored 130 reads as 100.
    if (range.first > range.second)
        return value;
    return std::clamp(value, range.first, range.second);
}

bool ParameterProperty::isAutoMapped() const
{
    // Asks the runtime mapping, not the matcher: a match held in mAutoMappedParameter does not by
    // itself make this true.
    return mAutoMapping && mAutoMapping->isValid();
}

Parameter* ParameterProperty::parameterForAutoMapping() const
{
    return qobject_cast<Parameter*>(mAutoMappedParameter.data());
}

QString ParameterProperty::uiName() const
{
    return tr("Parameter");
}

QString ParameterProperty::uiLabel() const
{
    const EventSound* sound = owner();
    return sound ? sound->displayName() : QString();
}

AudioTrack* ParameterProperty::audioTrack() const
{
    const EventSound* sound = owner();
    return sound ? sound->audioTrack() : nullptr;
}

RuntimeObject* ParameterProperty::builtInAutomationScale(const QString&) const
{
    // Parameters that are not game parameters have no scale to offer, and the result is null.
    auto* game = qobject_cast<GameParameter*>(parameter());
    return game ? game->automationScale() : nullptr;
}

RuntimeObject* ParameterProperty::runtimeObject() const
{
    return mRuntime.get();
}

void ParameterProperty::initialized()
{
    AutomatableObject::initialized();
    mRuntime = std::make_unique<RuntimeParameterProperty>(id(), this);
    mAutoMapping = std::make_unique<RuntimeParameterAutoMapping>(QUuid_munge(id(), kAutoMappingRole), this);
    // The runtime objects and the matcher are created before their signals are connected, and the
    // slots below rely on them being there.
    connect(mAutoMapping.get(), &RuntimeObject::isValidChanged, this, &ParameterProperty::emitAutoMappingChanged);
    mMatcher = new EventParameterMatcher(this);
    connect(mMatcher, &EventParameterMatcher::matchChanged, this, &ParameterProperty::setParameterForAutoMapping);
    // Both track signals lead to the same slot, which looks at the whole track list instead of
    // counting additions and removals.
    connect(this, &AutomatableObject::automationTrackAdded, this,
        &ParameterProperty::updateRuntimeParameterAutoMappingEnabled);
    connect(this, &AutomatableObject::automationTrackRemoved, this,
        &ParameterProperty::updateRuntimeParameterAutoMappingEnabled);
}

void ParameterProperty::enteredGraph()
{
    AutomatableObject::enteredGraph();
    EventSound* sound = owner();
    Parameter* axis = parameter();
    // The event goes in first: with no target yet its parameters are only collected, and setting
    // the target then evaluates them together.
    mMatcher->setEvent(sound ? sound->event() : nullptr);
    mMatcher->setTargetParameter(axis);
    mRuntime->findLink("eventSound")->setTarget(sound ? sound->runtimeObject() : nullptr);
    mRuntime->findLink("parameter")->setTarget(axis ? axis->runtimeObject() : nullptr);
    // Kept as a handle so that leftGraph() can drop exactly this connection.
    if (sound)
        mLabelConnection = connect(sound, &AutomatableObject::uiLabelChanged, this, &AutomatableObject::uiLabelChanged);
    refreshPositionDescriptor();
}

void ParameterProperty::leftGraph()
{
    // Taking the event away removes the candidates and with them the match, so
    // setParameterForAutoMapping() is called with null and unlinks the mapping.
    mMatcher->setEvent(nullptr);
    mMatcher->setTargetParameter(nullptr);
    mRuntime->findLink("eventSound")->setTarget(nullptr);
    mRuntime->findLink("parameter")->setTarget(nullptr);
    disconnect(mLabelConnection);
    AutomatableObject::leftGraph();
}

void ParameterProperty::refreshPositionDescriptor()
{
    auto* game = qobject_cast<GameParameter*>(parameter());
    // Without a game parameter, or when it gives no descriptor, the present descriptor stays in
    // place.
    if (PropertyDescriptor* descriptor = game ? game->valueDescriptor() : nullptr) {
        // Ours, so that it goes with this property whichever of the two goes first.
        descriptor->setParent(this);
        descriptorSet().replace("position", descriptor);
    }
    // The effective position depends on the parameter's range and default, so it is sent again
    // even though the stored value has not changed.
    if (mRuntime)
        mRuntime->setPosition(position());
}

void ParameterProperty::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (event->property()->description()->name == "position") {
        // The clamped value or the default is used for both the runtime and the signal, so
        // listeners agree with position().
        const double effective = position();
        if (mRuntime)
            mRuntime->setPosition(effective);
        emit positionChanged(effective);
    }
    AutomatableObject::propertyChanged(event);
}

void ParameterProperty::emitAutoMappingChanged()
{
    emit autoMappingChanged(isAutoMapped());
}

void ParameterProperty::updateRuntimeParameterAutoMappingEnabled()
{
    // A single automation track is enough to switch the mapping off; removing the last one
    // switches it on again.
    mAutoMapping->setEnabled(automationTracks().isEmpty());
}

void ParameterProperty::setParameterForAutoMapping(Parameter* parameter)
{
    mAutoMappedParameter = ManagedObjectPtr(parameter);
    // The mapping writes to the position only while there is a match.
    mAutoMapping->findLink("target")->setTarget(
        parameter ? static_cast<RuntimeObject*>(runtimeProperty(QStringLiteral("position"))) : nullptr);
    RuntimeLink* link = mAutoMapping->findLink("parameterForAutoMapping");
    // Emptied first, so the link passes through null even when the matcher reports the same
    // parameter again.
    link->setTarget(nullptr);
    auto* game = qobject_cast<GameParameter*>(parameter);
    link->setTarget(game ? game->runtimeGameParameter() : nullptr);
}
