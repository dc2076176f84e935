/*
 * Limits a trigger to a span of a game parameter's value and mirrors that span into a runtime
 * twin. The twin is made in initialized(), gets its links and both ends in enteredGraph(), loses
 * the links in leftGraph(), and in between follows edits through propertyChanged(). An end that
 * was never set is read from the tested parameter, so the getters, not the raw properties, are
 * what the rest of the class works with.
 */
#include "ParameterCondition.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "LinearCurveStrategy.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/GameParameter.h"
#include "Model/Ruler.h"
#include "Model/Marker.h"
#include "Model/Module.h"
#include "PropertyDescription.h"
#include "RangePropertyAccessor.h"
#include "Runtime/RuntimeMarker.h"
#include "Runtime/RuntimeParameterCondition.h"

#include <algorithm>

ParameterCondition::ParameterCondition() = default;

ParameterCondition::~ParameterCondition() = default;

RuntimeObject* ParameterCondition::conditionRuntimeObject() const
{
    return mRuntime.get();
}

void ParameterCondition::initialized()
{
    AutomatableObject::initialized();
    // Until this has run mRuntime is null, which is why the graph and change handlers test it
    // first.
    mRuntime = std::make_unique<RuntimeParameterCondition>(this);
}

double ParameterCondition::minimum() const
{
    ManagedProperty* stored = property("minimum");
    // A stored end wins even when it lies outside the parameter's range; with neither a stored end
    // nor a parameter the result is 0.
    if (stored && stored->isSet())
        return stored->storedValue().toDouble();
    GameParameter* tested = parameter();
    return tested ? tested->minimum() : 0.0;
}

double ParameterCondition::maximum() const
{
    ManagedProperty* stored = property("maximum");
    if (stored && stored->isSet())
        return stored->storedValue().toDouble();
    GameParameter* tested = parameter();
    return tested ? tested->maximum() : 0.0;
}

AutomatableObject* ParameterCondition::owner() const
{
    return relationshipDestinations<AutomatableObject>("owner").value(0);
}

PropertyAccessor* ParameterCondition::createPropertyAccessor(const QByteArray& name, QObject* parent)
{
    // The range accessor gets the first chance at the name; when it yields null the base class
    // handles the property.
    if (PropertyAccessor* range
        = RangePropertyAccessor::createFor(this, name, "range", tr("Condition Range"), "minimum", "maximum", parent))
        return range;
    return AutomatableObject::createPropertyAccessor(name, parent);
}

GameParameter* ParameterCondition::parameter() const
{
    return relationshipDestinations<GameParameter>("parameter").value(0);
}

void ParameterCondition::setUp(GameParameter* tested, ManagedObject* conditionOwner)
{
    // Storing both ends makes them set, so from here on minimum() and maximum() no longer fall
    // back to the parameter. The tested parameter must not be null.
    setMinimum(tested->minimum());
    setMaximum(tested->maximum());
    addRelationshipDestination("owner", conditionOwner);
    addRelationshipDestination("parameter", tested);
}

void ParameterCondition::remapToRange(const Range& oldRange, const Range& newRange)
{
    // Keeps the relative place of a value: 25 in 0..100 lies a quarter of the way up, so in 10..30
    // it becomes 15.
    const auto map = [&](double v) {
        return (v - oldRange.first) / (oldRange.second - oldRange.first) * (newRange.second - newRange.first)
            + newRange.first;
    };
    // A range of no width would make the mapping divide by zero, so the ends stay as they are.
    if (oldRange.second == oldRange.first)
        return;
    setMinimum(map(minimum()));
    setMaximum(map(maximum()));
}

void ParameterCondition::clampToRange(const Range& newRange)
{
    // Both ends are read before either is written, so the test and the clamping work on the same
    // pair.
    const double high = maximum();
    const double low = minimum();
    // Written so that a NaN on any side fails the test and deletes the condition.
    const bool keep = newRange.second >= newRange.first && high >= low && high >= newRange.first
        && low <= newRange.second;
    // Against 0..50, a condition of 20..80 becomes 20..50 and one of 50..70 shrinks to 50..50,
    // while 60..80 is deleted.
    if (!keep) {
        deleteObject();
        return;
    }
    setMinimum(std::min(std::max(low, newRange.first), newRange.second));
    setMaximum(std::min(std::max(high, newRange.first), newRange.second));
}

RuntimeObject* ParameterCondition::ownerRuntimeObject() const
{
    AutomatableObject* conditionOwner = owner();
    if (auto* module = qobject_cast<Module*>(conditionOwner))
        return module->runtimeObject();
    if (auto* marker = qobject_cast<Marker*>(conditionOwner))
        return marker->markerRuntimeObject();
    return nullptr;
}

void ParameterCondition::enteredGraph()
{
    AutomatableObject::enteredGraph();
    if (!mRuntime)
        return;
    GameParameter* tested = parameter();
    // Testing the stored connection keeps a second entry without a leave from connecting the slot
    // twice.
    if (tested && tested->ruler() && !mRangeConnection) {
        mRangeConnection = connect(
            tested->ruler(), &Ruler::rangeChanged, this, &ParameterCondition::updatePropertyDescriptor);
    }
    // Unset ends depend on the tested parameter, so both are pushed here, where its relationship
    // is read.
    mRuntime->setMinimum(minimum());
    mRuntime->setMaximum(maximum());
    mRuntime->findLink("owner")->setTarget(ownerRuntimeObject());
    mRuntime->findLink("parameter")->setTarget(tested ? tested->runtimeObject() : nullptr);
    updatePropertyDescriptor();
}

void ParameterCondition::updatePropertyDescriptor()
{
    GameParameter* tested = parameter();
    if (!tested)
        return;
    const auto low = static_cast<float>(tested->minimum());
    const auto high = static_cast<float>(tested->maximum());
    // One curve serves both descriptors; they differ in name and in default, the low end for the
    // minimum and the high end for the maximum.
    const CurveStrategyPointer curve = std::make_shared<LinearCurveStrategy>(low, high);
    descriptorSet().replace("minimum", new FloatPropertyDescriptor(QStringLiteral("Minimum"), low, curve, Maximum, this));
    descriptorSet().replace("maximum", new FloatPropertyDescriptor(QStringLiteral("Maximum"), high, curve, Maximum, this));
}

void ParameterCondition::leftGraph()
{
    disconnect(mRangeConnection);
    // Leaves an empty connection for the test in enteredGraph().
    mRangeConnection = QMetaObject::Connection();
    if (mRuntime) {
        mRuntime->findLink("owner")->setTarget(nullptr);
        mRuntime->findLink("parameter")->setTarget(nullptr);
    }
    AutomatableObject::leftGraph();
}

void ParameterCondition::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QString name = event->property()->description()->name;
    if (name == QLatin1String("minimum")) {
        // Read through the getter, so an end that has just been unset reaches the runtime as the
        // parameter's own end.
        if (mRuntime)
            mRuntime->setMinimum(minimum());
        emit minimumChanged(event->value().toDouble());
    } else if (name == QLatin1String("maximum")) {
        if (mRuntime)
            mRuntime->setMaximum(maximum());
        emit maximumChanged(event->value().toDouble());
    }
    AutomatableObject::propertyChanged(event);
}
