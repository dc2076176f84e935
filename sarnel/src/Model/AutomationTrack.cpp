/*
 * Keeps two cached results for one automated property: the base value, read from the roots' own
 * curves, and the full value, which also counts a running transition. Changes of curves, object,
 * property name or playhead arrive in slots or hooks and end in recompute, which refreshes the
 * base first because the full value of a transition may read it. Both caches are keyed by root
 * parameter and hold the same keys, kept in step by updateCacheForParametersChanged. combineValues
 * folds the cached readings into one by the descriptor's combining behaviour and falls back to the
 * object's own property value when no curve contributes.
 */
#include "AutomationTrack.h"

#include "AudioTrack.h"
#include "AutomatableObject.h"
#include "AutomationCurve.h"
#include "AutomationPoint.h"
#include "Entity.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Parameter.h"
#include "PropertyDescription.h"
#include "Runtime/RuntimeAutomatableObjectProperty.h"
#include "Runtime/RuntimeAutomationTrack.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {
const float SilenceLevel = -80.0f;
}

AutomationTrack::AutomationTrack() = default;

// Defined here, where RuntimeAutomationTrack is a complete type: the header only forward-declares
// it, and the unique_ptr needs the full type to delete it.
AutomationTrack::~AutomationTrack() = default;

AutomatableObject* AutomationTrack::objectBeingAutomated() const
{
    const QList<AutomatableObject*> objects
        = relationshipDestinations<AutomatableObject>("objectBeingAutomated");
    return objects.isEmpty() ? nullptr : objects.first();
}

AudioTrack* AutomationTrack::audioTrack() const
{
    const QList<AudioTrack*> tracks = relationshipDestinations<AudioTrack>("audioTrack");
    return tracks.isEmpty() ? nullptr : tracks.first();
}

QSet<AutomationCurve*> AutomationTrack::automationCurves() const
{
    return relationshipDestinationSet<AutomationCurve>("automationCurves");
}

AutomationCurve* AutomationTrack::automationCurveForParameter(Parameter* parameter) const
{
    // Linear search by pointer: with two curves on one parameter the first one found wins.
    for (AutomationCurve* curve : relationshipDestinations<AutomationCurve>("automationCurves")) {
        if (curve->parameter() == parameter)
            return curve;
    }
    return nullptr;
}

PropertyDescriptor* AutomationTrack::propertyDescriptor() const
{
    AutomatableObject* object = objectBeingAutomated();
    // Null without an object. The callers' qobject_cast passes null on, so a missing object and a
    // descriptor that is not a float one end alike.
    return object ? object->descriptor(nameOfPropertyBeingAutomated().toLatin1()) : nullptr;
}

CurveStrategyPointer AutomationTrack::valueCurve() const
{
    auto* descriptor = qobject_cast<FloatPropertyDescriptor*>(propertyDescriptor());
    return descriptor ? descriptor->valueCurve() : CurveStrategyPointer();
}

CurveStrategyPointer AutomationTrack::controlCurve() const
{
    auto* descriptor = qobject_cast<FloatPropertyDescriptor*>(propertyDescriptor());
    return descriptor ? descriptor->controlCurve() : CurveStrategyPointer();
}

QSet<Parameter*> AutomationTrack::parametersWithAutomationCurves() const
{
    QSet<Parameter*> parameters;
    if (!audioTrack() || !propertyDescriptor())
        return parameters;
    for (AutomationCurve* curve : automationCurves()) {
        Parameter* parameter = curve->parameter();
        // A curve may lie on a transition's timeline: it is counted under the root, and a root
        // with curves on itself and on two transitions appears once.
        Parameter* root = parameter ? parameter->rootParameter() : nullptr;
        if (root)
            parameters.insert(root);
    }
    return parameters;
}

QString AutomationTrack::name() const
{
    PropertyDescriptor* descriptor = propertyDescriptor();
    if (!descriptor)
        return QString();
    AutomatableObject* object = objectBeingAutomated();
    const QString label = object ? object->uiLabel() : QString();
    return label.isEmpty() ? descriptor->displayName()
                           : label + QStringLiteral(": ") + descriptor->displayName();
}

void AutomationTrack::setAutomatedProperty(AutomatableObject* object, const QString& propertyName)
{
    setPropertyValue("nameOfPropertyBeingAutomated", propertyName);
    addRelationshipDestination("objectBeingAutomated", object);
}

void AutomationTrack::initialized()
{
    mRuntimeObject = std::make_unique<RuntimeAutomationTrack>(id(), this);
}

void AutomationTrack::updateForNameChange()
{
    const QString newName = name();
    // Several signals lead here, some without a change of the text; the cached name lets
    // nameChanged go out only when it differs.
    if (newName == mNameCache)
        return;
    mNameCache = newName;
    emit nameChanged(newName);
}

void AutomationTrack::updateForDescriptorChangeForProperty(const QByteArray& propertyName)
{
    if (QString::fromLatin1(propertyName) != nameOfPropertyBeingAutomated())
        return;
    updateForNameChange();
    updateCacheForParametersChanged();
    emit propertyDescriptorChanged();
}

void AutomationTrack::updateCacheForParametersChanged()
{
    const QSet<Parameter*> current = parametersWithAutomationCurves();
    const QList<Parameter*> previous = mValueCache.keys();
    for (Parameter* parameter : previous) {
        if (current.contains(parameter))
            continue;
        mValueCache.remove(parameter);
        mBaseValueCache.remove(parameter);
        // Removes every connection from the parameter to this track, the destroyed handler
        // included, so a parameter that comes back is connected afresh and not twice.
        disconnect(parameter, nullptr, this, nullptr);
    }
    for (Parameter* parameter : current) {
        if (mValueCache.contains(parameter))
            continue;
        // An invalid value marks a root that has not been read yet or has nothing to contribute.
        // The keys must be in place before recompute, which ignores parameters it does not find in
        // mValueCache.
        mValueCache.insert(parameter, QVariant());
        mBaseValueCache.insert(parameter, QVariant());
        connect(parameter, &Parameter::activePlayheadPositionChanged, this,
            &AutomationTrack::updateCombinedValueForPlayheadPositionChanged, Qt::UniqueConnection);
        connect(parameter, &Parameter::lengthChanged, this,
            &AutomationTrack::updateCombinedValueForPlayheadPositionChanged, Qt::UniqueConnection);
        // A parameter can go before this track hears that its curve went (when a model closes):
        // the caches must not keep, and later disconnect, a deleted parameter.
        connect(parameter, &QObject::destroyed, this, [this, parameter] {
            mValueCache.remove(parameter);
            mBaseValueCache.remove(parameter);
        });
    }
    const QList<Parameter*> keys = mValueCache.keys();
    recompute(QSet<Parameter*>(keys.begin(), keys.end()));
    emit parametersWithAutomationCurvesChanged();
}

void AutomationTrack::updateCombinedValueForPlayheadPositionChanged()
{
    // Relies on sender(): a direct call that does not come from a parameter's signal does nothing.
    if (auto* parameter = qobject_cast<Parameter*>(sender()))
        recompute({ parameter });
}

void AutomationTrack::updateCombinedValueForRangeChanged(double minimum, double maximum)
{
    auto* curve = qobject_cast<AutomationCurve*>(sender());
    Parameter* parameter = curve ? curve->parameter() : nullptr;
    Parameter* root = parameter ? parameter->rootParameter() : nullptr;
    if (!root || root->activeParameter() != parameter)
        return;
    const double playhead = parameter->playheadPosition();
    // Both ends of the range count: for 2 to 5 a playhead at 5 refreshes and one at 5.5 does not.
    // The root is passed even when the curve lies on a transition, as the caches are keyed by
    // root.
    if (minimum <= playhead && playhead <= maximum)
        recompute({ root });
}

void AutomationTrack::updateCombinedValueForBasePropertyValueChanged(int propertyIndex)
{
    AutomatableObject* object = objectBeingAutomated();
    const int index = object && object->entity()
        ? object->entity()->propertyIndex(nameOfPropertyBeingAutomated().toLatin1())
        : -1;
    if (propertyIndex != index)
        return;
    const QList<Parameter*> keys = mValueCache.keys();
    // Needed with an empty set too: without curves the combined values are the object's own
    // property value, and refreshValueCache reads it again when nothing contributes.
    recompute(QSet<Parameter*>(keys.begin(), keys.end()));
}

void AutomationTrack::recompute(const QSet<Parameter*>& parameters)
{
    if (nameOfPropertyBeingAutomated().isNull())
        return;
    const QList<Parameter*> keys = mValueCache.keys();
    const QSet<Parameter*> all(keys.begin(), keys.end());
    // Drops roots without an entry, so that the refresh cannot add keys that
    // updateCacheForParametersChanged does not manage.
    const QSet<Parameter*> selected = QSet<Parameter*>(all).intersect(parameters);
    mRootCurveValues.clear();
    // Base first: valueForParameter can reach valueOrNeutral, which reads mBaseValueCache and
    // mCombinedBaseValue, so in the other order a transition would blend with old numbers.
    const bool baseChanged = refreshValueCache(selected, mBaseValueCache, mCombinedBaseValue, true);
    // The neutral values of transitions read the base value: refresh every root then.
    const bool valueChanged
        = refreshValueCache(baseChanged ? all : selected, mValueCache, mCombinedValue, false);
    mRootCurveValues.clear();
    // Signals wait until both results are stored, so a slot that reads either getter sees the new
    // pair.
    if (baseChanged)
        emit combinedBaseValueChanged(mCombinedBaseValue);
    if (valueChanged)
        emit combinedValueChanged(mCombinedValue);
}

bool AutomationTrack::refreshValueCache(
    const QSet<Parameter*>& parameters, ValueCache& cache, QVariant& combined, bool base)
{
    bool dirty = false;
    for (Parameter* parameter : parameters) {
        // Where the root's own curve runs, the base and the value are the same reading.
        const bool ownCurve = parameter->activeParameter() == parameter;
        const auto known = ownCurve ? mRootCurveValues.constFind(parameter) : mRootCurveValues.constEnd();
        const QVariant value = known != mRootCurveValues.constEnd() ? known.value() : valueForParameter(parameter, base);
        if (ownCurve)
            mRootCurveValues.insert(parameter, value);
        // dirty covers the single readings, while the return value tells whether the combined
        // result changed. Two curves going from 1 and 3 to 2 and 2 are dirty, but their sum stays
        // 4 and false is returned.
        if (value != cache.value(parameter)) {
            cache.insert(parameter, value);
            dirty = true;
        }
    }
    QList<QVariant> values;
    for (const QVariant& value : cache) {
        if (value.isValid())
            values.append(value);
    }
    // An empty list is combined even when no entry changed, because the result is then the
    // object's property value, which can change by itself.
    if (dirty || values.isEmpty()) {
        const QVariant result = combineValues(values);
        if (result != combined) {
            combined = result;
            return true;
        }
    }
    return false;
}

// Reads one root on its active timeline; an invalid variant means that it contributes nothing. On
// a transition, stretches without points are blended from or towards the root curve's values at
// the source and destination positions.
QVariant AutomationTrack::valueForParameter(Parameter* root, bool base) const
{
    Parameter* active = root->activeParameter();
    if (!active)
        return QVariant();
    const double t = active->playheadPosition();
    AutomationCurve* rootCurve = automationCurveForParameter(root);
    AutomationCurve* activeCurve = automationCurveForParameter(active);
    if (active == root)
        return activeCurve ? QVariant(activeCurve->valueAt(t)) : QVariant();
    // A transition timeline of the root runs: it contributes nothing to the base value.
    if (base)
        return QVariant();
    if (activeCurve) {
        AutomationPoint* before = activeCurve->pointAtOrBefore(t);
        AutomationPoint* after = activeCurve->pointAtOrAfter(t);
        if (before && after)
            return QVariant(activeCurve->valueAt(t));
        if (before) {
            // Past the last point: blends from it to the root's value at the destination. With the
            // last point at 2, a length of 6 and t at 3, a quarter of the way is done.
            return QVariant(interpolateNormalized(t, before->position(), before->value(), active->length(),
                valueOrNeutral(rootCurve, active->destinationPosition())));
        }
        if (after) {
            // Ahead of the first point: blends from the root's value at the source, placed at 0,
            // to that point.
            return QVariant(interpolateNormalized(t, 0.0, valueOrNeutral(rootCurve, active->sourcePosition()),
                after->position(), after->value()));
        }
        return QVariant();
    }
    if (rootCurve) {
        return QVariant(interpolateNormalized(t, 0.0, rootCurve->valueAt(active->sourcePosition()),
            active->length(), rootCurve->valueAt(active->destinationPosition())));
    }
    return QVariant();
}

// For a missing root curve, picks the far end of a blend by how the property combines its curves.
float AutomationTrack::valueOrNeutral(AutomationCurve* curve, double position) const
{
    if (curve)
        return curve->valueAt(position);
    auto* descriptor = qobject_cast<FloatPropertyDescriptor*>(propertyDescriptor());
    if (!descriptor)
        return 0.0f;
    int contributing = 0;
    for (const QVariant& value : mBaseValueCache) {
        if (value.isValid())
            ++contributing;
    }
    const int behavior = descriptor->combiningBehavior();
    switch (behavior) {
    case Additive:
    case DecibelAdditive:
        // Adding 0 leaves a sum as it is. When no root contributes a base reading, the combined
        // base is the object's own value and serves as the end of the blend.
        return contributing > 0 ? 0.0f : mCombinedBaseValue.toFloat();
    case Maximum:
    case Minimum:
    case Average:
        // The combined result itself is neutral here: a maximum of 5 stays 5 with another 5, and
        // the average of 2 and 4 stays 3 with a 3 added.
        return mCombinedBaseValue.toFloat();
    case Multiplicative:
        return contributing > 0 ? descriptor->maximum() : mCombinedBaseValue.toFloat();
    default:
        return 0.0f;
    }
}

float AutomationTrack::interpolateNormalized(double position, double x0, float y0, double x1, float y1) const
{
    const double span = std::max(0.0, x1 - x0);
    // An x1 at or before x0 gives a span of 0: y0 is returned, and the division below never gets a
    // zero divisor.
    if (std::fabs(span) * 1e12 <= 0.0)
        return y0;
    const CurveStrategyPointer curve = valueCurve();
    // The blend runs on the value curve's position scale, not on the values, so with a curve that
    // is not linear the halfway result can differ from the mean.
    const float high = curve ? curve->positionAt(y0) : 0.0f;
    const float low = curve ? curve->positionAt(y1) : 0.0f;
    // A position beyond x1 is held there, so m ends at 1. Curve positions 0.2 and 0.6 with m at
    // 0.25 give 0.3.
    const double m = (std::min(position, x1) - x0) / (x1 - x0);
    return curve ? curve->valueAt(static_cast<float>(high + (low - high) * m)) : 0.0f;
}

QVariant AutomationTrack::objectValue() const
{
    AutomatableObject* object = objectBeingAutomated();
    return object ? object->propertyValue<QVariant>(nameOfPropertyBeingAutomated().toLatin1()) : QVariant();
}

QVariant AutomationTrack::combineValues(const QList<QVariant>& values) const
{
    auto* descriptor = qobject_cast<FloatPropertyDescriptor*>(propertyDescriptor());
    if (!descriptor || values.isEmpty())
        return objectValue();
    const float minimum = descriptor->minimum();
    const float maximum = descriptor->maximum();
    switch (descriptor->combiningBehavior()) {
    case Additive: {
        float sum = 0.0f;
        for (const QVariant& value : values)
            sum += value.toFloat();
        // The clamp comes after the whole sum: 5, 4 and -6 in a range of 0 to 6 give 3, where
        // clamping at each step would give 0.
        return QVariant(std::min(std::max(sum, minimum), maximum));
    }
    case DecibelAdditive: {
        float sum = 0.0f;
        for (const QVariant& value : values) {
            // One silent value wins over the rest: -10, -85 and 20 give -80 before the clamp, not
            // -75, and the break keeps later values from raising it.
            if (value.toFloat() <= SilenceLevel) {
                sum = SilenceLevel;
                break;
            }
            sum += value.toFloat();
        }
        return QVariant(std::min(std::max(sum, minimum), maximum));
    }
    case Maximum: {
        float result = minimum;
        for (const QVariant& value : values)
            result = std::max(result, value.toFloat());
        return QVariant(result);
    }
    case Minimum: {
        float result = maximum;
        for (const QVariant& value : values)
            result = std::min(result, value.toFloat());
        return QVariant(result);
    }
    case Average: {
        float sum = 0.0f;
        for (const QVariant& value : values)
            sum += value.toFloat();
        return QVariant(sum / static_cast<float>(values.size()));
    }
    case Multiplicative: {
        const CurveStrategyPointer curve = descriptor->valueCurve();
        if (!curve)
            return QVariant(0.0f);
        float product = 1.0f;
        // Multiplies positions, not values: two curves at position 0.5 give 0.25, which valueAt
        // turns back into a value.
        for (const QVariant& value : values)
            product *= curve->positionAt(value.toFloat());
        return QVariant(curve->valueAt(product));
    }
    default:
        return objectValue();
    }
}

void AutomationTrack::connectObject(AutomatableObject* object)
{
    connect(object, &ManagedObject::propertyChangedAtIndex, this,
        &AutomationTrack::updateCombinedValueForBasePropertyValueChanged, Qt::UniqueConnection);
    connect(object, &AutomatableObject::uiLabelChanged, this, &AutomationTrack::updateForNameChange,
        Qt::UniqueConnection);
    connect(object, &AutomatableObject::descriptorForPropertyNameChanged, this,
        &AutomationTrack::updateForDescriptorChangeForProperty, Qt::UniqueConnection);
}

void AutomationTrack::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (event->property()->description()->name == "nameOfPropertyBeingAutomated") {
        updateForNameChange();
        updateCacheForParametersChanged();
        emit propertyDescriptorChanged();
    }
    Track::propertyChanged(event);
}

void AutomationTrack::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (name == "automationCurves") {
        auto* curve = qobject_cast<AutomationCurve*>(event->destination());
        if (!curve)
            return;
        connect(curve, &AutomationCurve::parameterChanged, this,
            &AutomationTrack::updateCacheForParametersChanged, Qt::UniqueConnection);
        connect(curve, &AutomationCurve::valuesForRangeChanged, this,
            &AutomationTrack::updateCombinedValueForRangeChanged, Qt::UniqueConnection);
        updateCacheForParametersChanged();
        emit automationCurveAdded(curve);
    } else if (name == "objectBeingAutomated") {
        auto* object = qobject_cast<AutomatableObject*>(event->destination());
        if (!object)
            return;
        // The twin exists only after initialized(); an object that arrives earlier leaves the link
        // alone.
        if (mRuntimeObject) {
            mRuntimeObject->findLink("automatableObjectProperty")
                ->setTarget(object->runtimeProperty(nameOfPropertyBeingAutomated()));
        }
        connectObject(object);
        updateForNameChange();
        updateCacheForParametersChanged();
        emit propertyDescriptorChanged();
    } else if (name == "audioTrack") {
        // parametersWithAutomationCurves gives nothing without an audio track, so gaining one can
        // bring in the parameters of all the curves at once.
        updateCacheForParametersChanged();
    }
}

void AutomationTrack::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (name == "automationCurves") {
        auto* curve = qobject_cast<AutomationCurve*>(event->destination());
        if (!curve)
            return;
        disconnect(curve, &AutomationCurve::parameterChanged, this,
            &AutomationTrack::updateCacheForParametersChanged);
        disconnect(curve, &AutomationCurve::valuesForRangeChanged, this,
            &AutomationTrack::updateCombinedValueForRangeChanged);
        updateCacheForParametersChanged();
        emit automationCurveRemoved(curve);
    } else if (name == "objectBeingAutomated") {
        if (mRuntimeObject)
            mRuntimeObject->findLink("automatableObjectProperty")->setTarget(nullptr);
        if (auto* object = qobject_cast<AutomatableObject*>(event->destination())) {
            // Mirrors connectObject: a signal added there must be cut here as well, or the old
            // object would go on updating this track.
            disconnect(object, &ManagedObject::propertyChangedAtIndex, this,
                &AutomationTrack::updateCombinedValueForBasePropertyValueChanged);
            disconnect(
                object, &AutomatableObject::uiLabelChanged, this, &AutomationTrack::updateForNameChange);
            disconnect(object, &AutomatableObject::descriptorForPropertyNameChanged, this,
                &AutomationTrack::updateForDescriptorChangeForProperty);
        }
        updateForNameChange();
        updateCacheForParametersChanged();
        emit propertyDescriptorChanged();
    } else if (name == "audioTrack") {
        updateCacheForParametersChanged();
    }
}
