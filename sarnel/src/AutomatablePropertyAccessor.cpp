/*
 * Gives a control the value of one property and sends edits to where that value comes from: the
 * stored value, a snapshot's copy, a mapped parameter's cursor or the curves of an automation
 * track. The constructor connects to the object and adopts what is already there; from then on
 * signals move the held pointers. Stored reads and writes go through targetObject() and
 * effectivePropertyName(), which switch together on mSnapshotProperty, so that pointer has to
 * change before anything that depends on it is looked up or emitted. An edit of an automated value
 * needs storeEditStartValue() before writeValue().
 */
#include "AutomatablePropertyAccessor.h"

#include "CurveStrategy.h"
#include "Model/AutomatableObject.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationTrack.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/Modulator.h"
#include "Model/Parameter.h"
#include "Model/ParameterProperty.h"
#include "Model/RandomizerModulator.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotProperty.h"
#include "Model/Sound.h"

#include <algorithm>

namespace {

// The kind code of the integer and enumeration descriptors, which cannot be modulated.
constexpr int kDiscreteKind = 6;

// The cast is unchecked, so a pointer member may only be given an object of the type its getter
// asks for. A null pointer stays null.
template <typename T> T* as(const ManagedObjectPtr& pointer)
{
    return static_cast<T*>(pointer.data());
}

} // namespace

AutomatablePropertyAccessor::AutomatablePropertyAccessor(
    AutomatableObject* object, const QByteArray& propertyName, QObject* parent)
    : PropertyAccessor(object, propertyName, parent)
    , mAutomatableObject(object)
    , mLiveObserver(this)
{
    connect(object, &AutomatableObject::snapshotPropertyAdded, this,
        &AutomatablePropertyAccessor::reconnectLivePropertyObserver);
    connect(object, &AutomatableObject::snapshotPropertyRemoved, this,
        &AutomatablePropertyAccessor::reconnectLivePropertyObserver);
    connect(object, &AutomatableObject::automationTrackAdded, this,
        &AutomatablePropertyAccessor::connectToAutomationTrack);
    connect(object, &AutomatableObject::automationTrackRemoved, this,
        &AutomatablePropertyAccessor::disconnectFromAutomationTrack);
    connect(object, &AutomatableObject::modulatorAdded, this, &AutomatablePropertyAccessor::connectToModulator);
    connect(object, &AutomatableObject::modulatorRemoved, this,
        &AutomatablePropertyAccessor::disconnectFromModulator);
    connect(object, &AutomatableObject::descriptorForPropertyNameChanged, this,
        &AutomatablePropertyAccessor::notifyDescriptorChangeForPropertyName);
    // The range moves with the value; leaving the scope makes the control read-only.
    connect(this, &PropertyAccessor::valueChanged, this, &AutomatablePropertyAccessor::emitTotalModulationRangeChanged);
    connect(this, &PropertyAccessor::scopeChanged, this, &AutomatablePropertyAccessor::emitReadOnlyChanged);
    // The connections above tell only of later changes, so a track that exists already is adopted
    // by hand, as the modulators are at the end.
    if (AutomationTrack* track = object->automationTrackForProperty(QString::fromLatin1(propertyName)))
        connectToAutomationTrack(track);
    if (auto* parameterProperty = qobject_cast<ParameterProperty*>(object)) {
        connect(parameterProperty, &ParameterProperty::autoMappingChanged, this,
            &AutomatablePropertyAccessor::connectToParameterForAutoMapping);
        connect(parameterProperty, &ParameterProperty::autoMappingChanged, this,
            &AutomatablePropertyAccessor::autoMappingChanged);
        connectToParameterForAutoMapping();
    }
    for (Modulator* modulator : modulators())
        connectToModulator(modulator);
}

AutomatablePropertyAccessor::~AutomatablePropertyAccessor() = default;

AutomatableObject* AutomatablePropertyAccessor::automatableObject() const
{
    return as<AutomatableObject>(mAutomatableObject);
}

Snapshot* AutomatablePropertyAccessor::activeSnapshot() const
{
    return as<Snapshot>(mActiveSnapshot);
}

SnapshotProperty* AutomatablePropertyAccessor::snapshotProperty() const
{
    return as<SnapshotProperty>(mSnapshotProperty);
}

AutomationTrack* AutomatablePropertyAccessor::automationTrack() const
{
    return as<AutomationTrack>(mAutomationTrack);
}

Parameter* AutomatablePropertyAccessor::mappedParameter() const
{
    return as<Parameter>(mMappedParameter);
}

// The choice hangs on the stored snapshot value, not on the active snapshot: while the snapshot
// holds no value for this property, the object's own value is still the one read.
AutomatableObject* AutomatablePropertyAccessor::targetObject() const
{
    return mSnapshotProperty ? snapshotProperty() : automatableObject();
}

QByteArray AutomatablePropertyAccessor::effectivePropertyName() const
{
    return mSnapshotProperty ? QByteArrayLiteral("value") : propertyName();
}

bool AutomatablePropertyAccessor::isReadOnly() const
{
    // Out of scope there is no snapshot value for an edit to go to. In scope, curves over two or
    // more parameters lock the control, while curves over a single parameter leave it editable,
    // and writeValue() then offsets them.
    if (!isScopedIn())
        return true;
    return automationTrack() && automationTrack()->parametersWithAutomationCurves().size() > 1;
}

bool AutomatablePropertyAccessor::isScopedIn() const
{
    // Without an active snapshot nothing is scopable, so this is true; it is false only while the
    // active snapshot could hold the property but does not yet.
    return !(isScopable() && !mSnapshotProperty);
}

bool AutomatablePropertyAccessor::isScopable() const
{
    Snapshot* snapshot = activeSnapshot();
    return snapshot && snapshot->canHoldProperty(automatableObject(), QString::fromLatin1(propertyName()));
}

void AutomatablePropertyAccessor::scopeIn()
{
    // mSnapshotProperty is not set here: connectSnapshotProperty() does that when the snapshot
    // signals the addition.
    if (Snapshot* snapshot = activeSnapshot())
        snapshot->addSnapshotProperty(automatableObject(), QString::fromLatin1(propertyName()));
}

void AutomatablePropertyAccessor::scopeOut()
{
    if (SnapshotProperty* property = snapshotProperty())
        property->deleteObject();
}

QVariant AutomatablePropertyAccessor::value() const
{
    // The sources are asked in order of precedence: a live value hides the mapped parameter, which
    // hides the track, which hides the stored value. writeValue() follows the same order, so an
    // edit lands where the shown value came from.
    if (mLiveObserver.liveValue().isValid())
        return mLiveObserver.liveValue();
    if (isAutoMapped()) {
        if (Parameter* parameter = mappedParameter()) {
            double position = parameter->cursorPosition();
            const Parameter::Range range = parameter->range();
            // std::clamp is undefined when the lower bound is above the upper one, so a reversed
            // range leaves the cursor position as it is. With a range of 0 to 10, a cursor at 12
            // shows as 10.
            if (range.first <= range.second)
                position = std::clamp(position, range.first, range.second);
            return QVariant(position);
        }
    }
    if (AutomationTrack* track = automationTrack())
        return track->combinedValue();
    return baseValue();
}

QVariant AutomatablePropertyAccessor::baseValue() const
{
    return readProperty(targetObject(), effectivePropertyName());
}

void AutomatablePropertyAccessor::baseWrite(const QVariant& value)
{
    writeProperty(targetObject(), effectivePropertyName(), value, descriptor());
}

void AutomatablePropertyAccessor::writeValue(const QVariant& value)
{
    // A playing snapshot holds another value: the stored one must not take it.
    if (!mLiveObserver.releaseForWrite())
        return;
    if (isAutoMapped()) {
        if (Parameter* parameter = mappedParameter())
            parameter->setCursorPositionFromRuntime(value.toFloat());
        // The return stands outside the parameter test: while auto-mapped, the stored value is not
        // written even when there is no parameter to move.
        return;
    }
    AutomationTrack* track = automationTrack();
    if (!track) {
        baseWrite(value);
        return;
    }
    PropertyDescriptor* propertyDescriptor = descriptor();
    const auto constrain = [propertyDescriptor](const QVariant& v) {
        return propertyDescriptor ? propertyDescriptor->clampValue(v) : v;
    };
    // The shown value is the track's combined one, so storing it directly would count the track's
    // part as stored value. With -6 stored and -10 shown at the start of the edit, an edit to -8
    // stores -6 + (-8) - (-10) = -4.
    if (!hasAutomationCurves()) {
        // Shift the stored value by the change of the shown one.
        const float shifted
            = mBaseValueAtBeginEdit.toFloat() + value.toFloat() - valueAtBeginEdit().toFloat();
        baseWrite(constrain(QVariant(shifted)));
    }
    // With curves the stored value stays untouched and the curves move instead. They receive the
    // absolute new value, not a difference, and work from the state beginOffsetDrag() took at the
    // start of the edit.
    const float constrained = constrain(value).toFloat();
    for (AutomationCurve* curve : track->automationCurves())
        curve->offsetFromDragStart(constrained);
}

void AutomatablePropertyAccessor::storeEditStartValue()
{
    // Runs once before the writes of an edit. Those writes compute from these starting values
    // rather than from the previous write, so the steps of a long drag do not add up.
    if (AutomationTrack* track = automationTrack()) {
        mBaseValueAtBeginEdit = QVariant(baseValue().toFloat());
        for (AutomationCurve* curve : track->automationCurves())
            curve->beginOffsetDrag();
    }
    PropertyAccessor::storeEditStartValue();
}

void AutomatablePropertyAccessor::configureAnalogousAccessor(PropertyAccessor* accessor)
{
    // An accessor of another kind is left alone, and setActiveSnapshot() still declines a snapshot
    // where the property cannot be scoped.
    if (auto* automatable = qobject_cast<AutomatablePropertyAccessor*>(accessor))
        automatable->setActiveSnapshot(activeSnapshot());
}

bool AutomatablePropertyAccessor::supportsModulation() const
{
    // A sound without a parameter has nothing to modulate against here and is refused whatever its
    // descriptor says.
    if (auto* sound = qobject_cast<Sound*>(automatableObject())) {
        if (!sound->parameter())
            return false;
    }
    // qobject_cast passes null through, so a property without a descriptor counts as unsupported
    // too.
    const auto* numeric = qobject_cast<NumericPropertyDescriptor*>(descriptor());
    return numeric && numeric->combiningBehavior() != kDiscreteKind;
}

bool AutomatablePropertyAccessor::isModulatable() const
{
    // Refuses a value stored in a snapshot, an object without an owner, and a modulator's own
    // properties, so modulators are not stacked on modulators.
    if (mSnapshotProperty || !automatableObject()->owner() || qobject_cast<Modulator*>(targetObject()))
        return false;
    return supportsModulation();
}

bool AutomatablePropertyAccessor::isAutomatable() const
{
    // Unlike isModulatable(), a scoped-in snapshot property does not rule this out: that property
    // is itself asked whether it allows automation.
    return targetObject()->allowsAutomation() && supportsModulation();
}

bool AutomatablePropertyAccessor::isAutoMapped() const
{
    auto* parameterProperty = qobject_cast<ParameterProperty*>(automatableObject());
    return parameterProperty && parameterProperty->isAutoMapped();
}

bool AutomatablePropertyAccessor::canBeScoped() const
{
    // A modulator is judged by the object it modulates, and one that modulates nothing cannot be
    // scoped. An object owned by a snapshot is itself stored snapshot data, so it cannot be scoped
    // again.
    AutomatableObject* object = automatableObject();
    if (auto* modulator = qobject_cast<Modulator*>(object))
        object = modulator->objectBeingModulated();
    return object && !qobject_cast<Snapshot*>(object->owner()) && object->property(propertyName());
}

bool AutomatablePropertyAccessor::hasAutomationCurves() const
{
    return automationTrack() && !automationTrack()->automationCurves().isEmpty();
}

QList<Modulator*> AutomatablePropertyAccessor::modulators() const
{
    const QSet<Modulator*> set
        = targetObject()->modulatorsForProperty(QString::fromLatin1(effectivePropertyName()));
    QList<Modulator*> list(set.begin(), set.end());
    // A stable order for the first modulator.
    std::sort(list.begin(), list.end(), [](Modulator* a, Modulator* b) { return a->id() < b->id(); });
    return list;
}

Modulator* AutomatablePropertyAccessor::firstModulator() const
{
    const QList<Modulator*> list = modulators();
    return list.isEmpty() ? nullptr : list.first();
}

// Only the modulator with the lowest id counts. A decibel amount is taken as a share of 80, so 20
// gives 25 percent; other amounts are percentages already.
float AutomatablePropertyAccessor::totalModulationPercentage() const
{
    Modulator* modulator = firstModulator();
    if (!modulator)
        return 0.0f;
    const float amount = modulator->floatPropertyValue("amount");
    return modulator->isModulatingDecibelProperty() ? amount / 80.0f * 100.0f : amount;
}

float AutomatablePropertyAccessor::modulationRangeMaximum() const
{
    const float v = value().toFloat();
    Modulator* modulator = firstModulator();
    // Decibel modulation reaches only downwards from the value, so the value itself is the upper
    // end.
    if (!modulator || modulator->isModulatingDecibelProperty())
        return v;
    auto* floatDescriptor = qobject_cast<FloatPropertyDescriptor*>(descriptor());
    if (!floatDescriptor)
        return v;
    // The amount is spread evenly around the value along its curve, not in the property's unit. A
    // value at position 40 of 100 with an amount of 30 reaches up to position 55 and, in
    // modulationRangeMinimum(), down to 25, and both are then turned back into values.
    const CurveStrategyPointer& curve = floatDescriptor->valueCurve();
    const float position = curve ? curve->positionOf(v, 100.0f, 0.0f) : 0.0f;
    return curveScaledValue(curve, position + modulator->floatPropertyValue("amount") * 0.5f, 100.0f, 0.0f);
}

float AutomatablePropertyAccessor::modulationRangeMinimum() const
{
    const float v = value().toFloat();
    Modulator* modulator = firstModulator();
    if (!modulator)
        return v;
    const float amount = modulator->floatPropertyValue("amount");
    // A value of -6 with an amount of 12 goes down to -18. The full amount of 80 means the bottom
    // of the scale from any value, where the subtraction would give -86.
    if (modulator->isModulatingDecibelProperty())
        return amount == 80.0f ? -80.0f : v - amount;
    auto* floatDescriptor = qobject_cast<FloatPropertyDescriptor*>(descriptor());
    if (!floatDescriptor)
        return v;
    const CurveStrategyPointer& curve = floatDescriptor->valueCurve();
    const float position = curve ? curve->positionOf(v, 100.0f, 0.0f) : 0.0f;
    return curveScaledValue(curve, position - amount * 0.5f, 100.0f, 0.0f);
}

void AutomatablePropertyAccessor::addAutomationTrack()
{
    // The new track is not kept here; connectToAutomationTrack() picks it up from the target's
    // signal.
    targetObject()->createAutomationTrack(QString::fromLatin1(effectivePropertyName()));
}

void AutomatablePropertyAccessor::setActiveSnapshot(Snapshot* snapshot)
{
    // canBeScoped() looks a modulator's property up on the modulated object, so the accessor's own
    // object is asked as well.
    if (snapshot == activeSnapshot() || !canBeScoped() || !automatableObject()->property(propertyName()))
        return;
    ManagedObjectPtr old = mActiveSnapshot;
    // Cleared before the old property is let go, because that emits scopeChanged and valueChanged.
    // With the old snapshot still set and its property gone, isScopedIn() would briefly report
    // false and the control would turn read-only. The local copy keeps the old snapshot at hand
    // for the disconnect.
    mActiveSnapshot = nullptr;
    if (old) {
        disconnectSnapshotProperty(snapshotProperty());
        disconnect(old.data(), nullptr, this, nullptr);
    }
    mActiveSnapshot = snapshot;
    mLiveObserver.reconnect();
    // Accessors parented to this one follow it into the same snapshot, each checking for itself
    // whether it can be scoped.
    for (QObject* child : children()) {
        if (auto* accessor = qobject_cast<AutomatablePropertyAccessor*>(child))
            accessor->setActiveSnapshot(snapshot);
    }
    if (snapshot) {
        connect(snapshot, &Snapshot::snapshotPropertyAdded, this, &AutomatablePropertyAccessor::connectSnapshotProperty);
        connect(snapshot, &Snapshot::snapshotPropertyRemoved, this,
            &AutomatablePropertyAccessor::disconnectSnapshotProperty);
        // The snapshot may hold a value from before the connection was made; if it does not, the
        // slot ignores the null.
        connectSnapshotProperty(snapshot->snapshotProperty(automatableObject(), QString::fromLatin1(propertyName())));
    }
    // When the new snapshot holds no value, connectSnapshotProperty() returns without a signal,
    // and this is what tells controls that the property is now out of scope.
    emit scopeChanged(isScopedIn());
}

void AutomatablePropertyAccessor::connectSnapshotProperty(SnapshotProperty* property)
{
    Snapshot* snapshot = activeSnapshot();
    // The slot hears of every property added to the snapshot, so it takes only the one the
    // snapshot finds for this object and name, and none while one is held.
    if (mSnapshotProperty || !property || !snapshot
        || snapshot->snapshotProperty(automatableObject(), QString::fromLatin1(propertyName())) != property)
        return;
    // Set before the track lookup below: only then is effectivePropertyName() "value", the name
    // connectToAutomationTrack() needs to accept the property's track.
    mSnapshotProperty = property;
    connect(property, &SnapshotProperty::valueChanged, this, &AutomatablePropertyAccessor::emitValueChanged);
    connect(property, &AutomatableObject::automationTrackAdded, this,
        &AutomatablePropertyAccessor::connectToAutomationTrack);
    connect(property, &AutomatableObject::automationTrackRemoved, this,
        &AutomatablePropertyAccessor::disconnectFromAutomationTrack);
    if (AutomationTrack* track = property->automationTrackForProperty(QStringLiteral("value")))
        connectToAutomationTrack(track);
    emit scopeChanged(isScopedIn());
    emit valueChanged(value());
}

void AutomatablePropertyAccessor::disconnectSnapshotProperty(SnapshotProperty* property)
{
    if (!property || property != snapshotProperty())
        return;
    if (AutomationTrack* track = property->automationTrackForProperty(QStringLiteral("value")))
        disconnectFromAutomationTrack(track);
    disconnect(property, nullptr, this, nullptr);
    // Cleared before the signals, so that the scope and value they carry are no longer those of
    // the removed property.
    mSnapshotProperty = nullptr;
    emit scopeChanged(isScopedIn());
    emit valueChanged(value());
}

void AutomatablePropertyAccessor::connectToAutomationTrack(AutomationTrack* track)
{
    // The object signals tracks of all its properties. Comparing with the effective name also
    // keeps the object's own track for this property from replacing the snapshot's while scoped
    // in.
    if (!track || track->nameOfPropertyBeingAutomated().toLatin1() != effectivePropertyName())
        return;
    // One track is followed at a time; letting the old one go first removes its connections and
    // tells listeners.
    if (AutomationTrack* old = automationTrack())
        disconnectFromAutomationTrack(old);
    mAutomationTrack = track;
    connect(track, &AutomationTrack::combinedValueChanged, this, &AutomatablePropertyAccessor::emitValueChanged);
    // A curve added or removed can change how many parameters drive the value, and with it whether
    // the control is read-only.
    connect(track, &AutomationTrack::parametersWithAutomationCurvesChanged, this,
        &AutomatablePropertyAccessor::emitReadOnlyChanged);
    connect(track, &AutomationTrack::automationCurveAdded, this, &AutomatablePropertyAccessor::emitReadOnlyChanged);
    connect(track, &AutomationTrack::automationCurveRemoved, this, &AutomatablePropertyAccessor::emitReadOnlyChanged);
    emit automationTrackAdded(track);
    emit readOnlyChanged(isReadOnly());
    emit valueChanged(value());
}

void AutomatablePropertyAccessor::disconnectFromAutomationTrack(AutomationTrack* track)
{
    if (!track || track != automationTrack())
        return;
    // Drops every connection from the track to this accessor at once, so a connection added in
    // connectToAutomationTrack() needs no counterpart here.
    disconnect(track, nullptr, this, nullptr);
    mAutomationTrack = nullptr;
    emit automationTrackRemoved(track);
    emit readOnlyChanged(isReadOnly());
    emit valueChanged(value());
}

void AutomatablePropertyAccessor::connectToParameterForAutoMapping()
{
    // Runs again on each change of the mapping, so the former parameter is let go first; otherwise
    // its cursor would go on triggering updates, or be connected twice.
    if (Parameter* old = mappedParameter()) {
        disconnect(old, &Parameter::cursorPositionChanged, this, &AutomatablePropertyAccessor::emitValueChanged);
        mMappedParameter = nullptr;
    }
    if (!isAutoMapped())
        return;
    // The static cast holds because isAutoMapped() is true only for a ParameterProperty. The
    // parameter may still be null, and value() then falls through to the track or the stored
    // value.
    Parameter* parameter = static_cast<ParameterProperty*>(automatableObject())->parameter();
    mMappedParameter = parameter;
    if (parameter)
        connect(parameter, &Parameter::cursorPositionChanged, this, &AutomatablePropertyAccessor::emitValueChanged);
    emit valueChanged(value());
}

void AutomatablePropertyAccessor::connectToModulator(Modulator* modulator)
{
    // The object reports the modulators of all its properties, so those on other names are
    // skipped; the disconnecting slot filters in the same way.
    if (!modulator || modulator->nameOfPropertyBeingModulated().toLatin1() != propertyName())
        return;
    if (auto* randomizer = qobject_cast<RandomizerModulator*>(modulator)) {
        connect(randomizer, &RandomizerModulator::amountChanged, this,
            &AutomatablePropertyAccessor::emitTotalModulationPercentageAndRangeChanged);
    }
    emit modulatorAdded(modulator);
    emitTotalModulationPercentageAndRangeChanged();
}

void AutomatablePropertyAccessor::disconnectFromModulator(Modulator* modulator)
{
    if (!modulator || modulator->nameOfPropertyBeingModulated().toLatin1() != propertyName())
        return;
    disconnect(modulator, nullptr, this, nullptr);
    emit modulatorRemoved(modulator);
    emitTotalModulationPercentageAndRangeChanged();
}

void AutomatablePropertyAccessor::emitTotalModulationPercentageAndRangeChanged()
{
    // Both follow from the first modulator's amount and are sent together. The range also depends
    // on the value, so valueChanged triggers that part alone.
    emit totalModulationPercentageChanged(totalModulationPercentage());
    emitTotalModulationRangeChanged();
}

void AutomatablePropertyAccessor::emitTotalModulationRangeChanged()
{
    emit totalModulationRangeChanged(modulationRangeMinimum(), modulationRangeMaximum());
}

void AutomatablePropertyAccessor::emitReadOnlyChanged()
{
    // The signals connected here carry a scope flag, a curve or nothing of use, so the state is
    // computed anew instead of being taken from their arguments.
    emit readOnlyChanged(isReadOnly());
}

void AutomatablePropertyAccessor::reconnectLivePropertyObserver(SnapshotProperty* property)
{
    // Serves both the adding and the removing of a snapshot property on the object; the observer
    // decides whether the property concerns it.
    mLiveObserver.reconnectForSnapshotProperty(property);
}

void AutomatablePropertyAccessor::notifyDescriptorChangeForPropertyName(const QByteArray& name)
{
    // The object announces descriptor changes for any of its properties, and only this accessor's
    // own name is passed on.
    if (name == propertyName())
        emit descriptorChanged();
}
