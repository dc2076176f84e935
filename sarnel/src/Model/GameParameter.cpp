#include "GameParameter.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "Model/Event.h"
#include "Model/ParameterCondition.h"
#include "Model/Ruler.h"
#include "PropertyDescription.h"
#include "Runtime/RuntimeEvent.h"
#include "Runtime/RuntimeParameter.h"

#include <algorithm>

std::unique_ptr<RuntimeParameter> GameParameter::createRuntimeObject()
{
    return std::make_unique<RuntimeGameParameter>(id(), runtimeKind(), this);
}

RuntimeGameParameter* GameParameter::runtimeGameParameter() const
{
    return static_cast<RuntimeGameParameter*>(runtimeParameter());
}

bool GameParameter::hasInitialValue() const
{
    ManagedProperty* stored = property("initialValue");
    return stored && stored->isSet();
}

void GameParameter::setRange(double minimumValue, double maximumValue)
{
    setPropertyValue("minimum", minimumValue);
    setPropertyValue("maximum", maximumValue);
}

void GameParameter::setNameAndRange(const QString& text, double minimumValue, double maximumValue)
{
    setName(text);
    setRange(minimumValue, maximumValue);
}

QList<ParameterCondition*> GameParameter::triggerConditions() const
{
    return relationshipDestinations<ParameterCondition>("triggerConditions");
}

double GameParameter::defaultValue() const
{
    const Range r = range();
    if (isBuiltIn())
        return r.first > r.second ? 0.0 : std::min(std::max(0.0, r.first), r.second);
    if (!hasInitialValue())
        return r.first;
    const double value = doublePropertyValue("initialValue");
    return r.second >= r.first ? std::min(std::max(value, r.first), r.second) : value;
}

void GameParameter::resetCursor()
{
    setCursorPositionFromRuntime(defaultValue());
}

QSet<AutomatableObject*> GameParameter::references() const
{
    return relationshipDestinationSet<AutomatableObject>("references");
}

void GameParameter::remapToRange(const Range& newRange)
{
    const Range oldRange = range();
    const double oldSpan = oldRange.second - oldRange.first;
    // A range without width has no scale: nothing on it can be mapped, only the range set.
    if (oldSpan != 0.0) {
        for (ParameterCondition* condition : triggerConditions())
            condition->remapToRange(oldRange, newRange);
        if (hasInitialValue())
            setInitialValue(mapToRange(defaultValue(), oldRange, newRange));
        const double factor = (newRange.second - newRange.first) / oldSpan;
        setPropertyValue("seekSpeed", seekSpeed() * factor);
        setPropertyValue("seekSpeedDescending", seekSpeedDescending() * factor);
        Parameter::remapToRange(newRange);
    }
    setRange(newRange.first, newRange.second);
}

void GameParameter::clampToRange(const Range& newRange)
{
    for (ParameterCondition* condition : triggerConditions())
        condition->clampToRange(newRange);
    if (hasInitialValue()) {
        double value = defaultValue();
        if (newRange.second >= newRange.first)
            value = std::min(std::max(value, newRange.first), newRange.second);
        setInitialValue(value);
    }
    Parameter::clampToRange(newRange);
    setRange(newRange.first, newRange.second);
}

bool GameParameter::isInUse() const
{
    if (!triggerConditions().isEmpty() || hasInitialValue() || seekSpeed() > 0.0 || seekSpeedDescending() > 0.0)
        return true;
    return Parameter::isInUse();
}

void GameParameter::updateRange()
{
    const double low = minimum();
    const double high = maximum();
    if (low >= high)
        return;
    if (ruler())
        ruler()->setRange(low, high);
    if (RuntimeGameParameter* twin = runtimeGameParameter()) {
        const Range r = range();
        twin->setRange(r.first, r.second);
        twin->setCursorPosition(cursorPosition());
        twin->setInitialValue(defaultValue());
    }
}

void GameParameter::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QString name = event->property()->description()->name;
    const QVariant value = event->value();
    RuntimeGameParameter* twin = runtimeGameParameter();
    if (name == QLatin1String("name")) {
        if (twin)
            twin->setName(value.toString());
    } else if (name == QLatin1String("minimum") || name == QLatin1String("maximum")) {
        updateRange();
    } else if (name == QLatin1String("isHeld")) {
        if (twin)
            twin->setIsHeld(value.toBool());
        emit isHeldChanged(value.toBool());
    } else if (name == QLatin1String("initialValue")) {
        if (twin)
            twin->setInitialValue(defaultValue());
        emit initialValueChanged(defaultValue());
    } else if (name == QLatin1String("velocity")) {
        if (twin)
            twin->setVelocity(value.toDouble());
    } else if (name == QLatin1String("seekSpeed")) {
        if (twin)
            twin->setSeekSpeed(value.toDouble());
    } else if (name == QLatin1String("seekSpeedDescending")) {
        if (twin)
            twin->setSeekSpeedDescending(value.toDouble());
    } else if (name == QLatin1String("seekSpeedAsymmetric")) {
        if (twin)
            twin->setSeekSpeedAsymmetric(value.toBool());
    }
    Parameter::propertyChanged(event);
}

void GameParameter::enteredGraph()
{
    Parameter::enteredGraph();
    Event* owner = event();
    auto* eventTwin = owner ? qobject_cast<RuntimeEvent*>(owner->runtimeObject()) : nullptr;
    if (eventTwin && !mPositionConnection)
        mPositionConnection = connect(eventTwin, &RuntimeEvent::position3DChanged, this,
            &GameParameter::updateCursorFrom3DPositionChanged);
}

void GameParameter::leftGraph()
{
    disconnect(mPositionConnection);
    mPositionConnection = QMetaObject::Connection();
    Parameter::leftGraph();
}

void GameParameter::updateCursorFrom3DPositionChanged()
{
    if (isBuiltIn())
        setCursorPositionFromRuntime(playheadPosition());
}
