/*
 * Keeps a game parameter's stored properties, its descriptors and its runtime twin in step. Edits
 * arrive in propertyChanged, which passes them to the twin if there is one; a new minimum or
 * maximum goes through updateRange, which also refreshes the ruler, the automation scale and the
 * descriptors built on that scale's curve. The scale is made in initialized, so nothing that needs
 * its curve works earlier. remapToRange and clampToRange adjust dependent values before they store
 * a new range, and the graph hooks tie the cursor of a built-in parameter to its event's 3D
 * position.
 */
#include "GameParameter.h"

#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "LinearCurveStrategy.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/Event.h"
#include "Model/GameParameterDescriptors.h"
#include "Model/GameParameterRuler.h"
#include "Model/OrderedDescriptorTable.h"
#include "Model/TextPropertyDescriptor.h"
#include "Model/ParameterCondition.h"
#include "Model/ParameterProperty.h"
#include "Model/Ruler.h"
#include "PropertyDescription.h"
#include "Runtime/RuntimeAutomationScale.h"
#include "Runtime/RuntimeEvent.h"
#include "Runtime/RuntimeParameter.h"

#include <algorithm>

namespace {

const OrderedDescriptorTable& gameParameterDescriptors()
{
    // Built once on first use and kept for the life of the program, so every parameter registers
    // the same table.
    static const OrderedDescriptorTable table({
        { "name", new TextPropertyDescriptor(QStringLiteral("Name"), 0) },
        { "isHeld", new BoolPropertyDescriptor(QStringLiteral("Hold"), false) },
        { "seekSpeedAsymmetric", new BoolPropertyDescriptor(QStringLiteral("Asymmetric"), false) },
    });
    return table;
}

// The role of the automation scale among the parameter's twins.
const QUuid kAutomationScaleRole(QStringLiteral("{81a9378f-8927-40bc-a1bc-51e8312b25f0}"));

} // namespace

GameParameter::GameParameter() = default;

GameParameter::~GameParameter() = default;

void GameParameter::initialized()
{
    Parameter::initialized();
    // The descriptor methods test this pointer because it is empty until here. The scale's id is
    // derived from the parameter's own id and the role above.
    mAutomationScale = std::make_unique<RuntimeAutomationScale>(QUuid_munge(id(), kAutomationScaleRole), this);
    connect(this, &Parameter::cursorPositionChanged, this,
        [this](double position) { emit activeCursorPositionChanged(this, position); });
    gameParameterDescriptors().registerWith(this);
}

RuntimeObject* GameParameter::builtInAutomationScale(const QString&) const
{
    return mAutomationScale.get();
}

int GameParameter::valueCombiningBehavior() const
{
    return isBuiltIn() ? None : Average;
}

PropertyDescriptor* GameParameter::valueDescriptor()
{
    // Without a curve there is no descriptor, and updateValueDescriptor then leaves the old one in
    // place. Each successful call makes a new object with this parameter as its parent, and its
    // display name follows nameChanged.
    if (!mAutomationScale || !mAutomationScale->curve())
        return nullptr;
    auto* descriptor = new ParameterValuePropertyDescriptor(
        name(), static_cast<float>(defaultValue()), mAutomationScale->curve(), valueCombiningBehavior(), this);
    descriptor->centreOn(static_cast<float>(defaultValue()));
    connect(this, &Parameter::nameChanged, descriptor, &PropertyDescriptor::setDisplayName);
    return descriptor;
}

void GameParameter::updateValueDescriptor()
{
    if (PropertyDescriptor* descriptor = valueDescriptor())
        descriptorSet().replace("cursorPosition", descriptor);
    // The referring properties refresh second, once the parameter's own descriptor has been
    // replaced.
    for (AutomatableObject* reference : references()) {
        if (auto* property = qobject_cast<ParameterProperty*>(reference))
            property->refreshPositionDescriptor();
    }
}

void GameParameter::updateInitialValueDescriptor()
{
    if (!mAutomationScale || !mAutomationScale->curve())
        return;
    descriptorSet().replace("initialValue",
        new ParameterValuePropertyDescriptor(QStringLiteral("Initial"), static_cast<float>(minimum()),
            mAutomationScale->curve(), valueCombiningBehavior(), this));
}

void GameParameter::updateSeekSpeedDescriptors()
{
    const Range r = range();
    const double span = r.second - r.first;
    // With separate speeds for rising and falling, the first one is labelled Ascending. The
    // descending descriptor is replaced either way, because both depend on the span.
    const bool asymmetric = boolPropertyValue("seekSpeedAsymmetric");
    descriptorSet().replace("seekSpeed",
        new SeekSpeedPropertyDescriptor(
            asymmetric ? QStringLiteral("Ascending") : QStringLiteral("Seek Speed"), span, this));
    descriptorSet().replace(
        "seekSpeedDescending", new SeekSpeedPropertyDescriptor(QStringLiteral("Descending"), span, this));
}

Ruler* GameParameter::createRuler()
{
    return new GameParameterRuler(this);
}

std::unique_ptr<RuntimeParameter> GameParameter::createRuntimeObject()
{
    return std::make_unique<RuntimeGameParameter>(id(), runtimeKind(), this);
}

RuntimeGameParameter* GameParameter::runtimeGameParameter() const
{
    // The unchecked cast holds as long as createRuntimeObject makes a RuntimeGameParameter;
    // without a twin the result is null.
    return static_cast<RuntimeGameParameter*>(runtimeParameter());
}

bool GameParameter::hasInitialValue() const
{
    ManagedProperty* stored = property("initialValue");
    return stored && stored->isSet();
}

QString GameParameter::valueRefusal(const QByteArray& property, const QVariant& value) const
{
    // An empty text means no objection. With a range of 0..100 and a stored initial value of 40, a
    // minimum of 100 is refused because no width would be left, 50 because 40 would fall below it,
    // and 40 passes.
    if (property != "minimum" && property != "maximum")
        return QString();
    const bool isMinimum = property == "minimum";
    const double end = value.toDouble();
    const double other = doublePropertyValue(isMinimum ? "maximum" : "minimum");
    if (isMinimum ? end >= other : end <= other)
        return tr(
            "The %1 of the parameter \"%2\" cannot be %3: the range would hold no value (its %4 is %5).")
            .arg(QString::fromLatin1(property), name(), QString::number(end),
                QString::fromLatin1(isMinimum ? "maximum" : "minimum"), QString::number(other));
    const double initial = doublePropertyValue("initialValue");
    if (!hasInitialValue() || (isMinimum ? end <= initial : end >= initial))
        return QString();
    return tr(
        "The %1 of the parameter \"%2\" cannot be %3: its initial value %4 would lie outside its range.")
        .arg(QString::fromLatin1(property), name(), QString::number(end), QString::number(initial));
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
    // A built-in parameter starts at the value of its range nearest to zero: -180..180 gives 0 and
    // 10..100 gives 10. Others use the stored initial value, clamped unless the range is inverted,
    // or the start of the range if none is stored.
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
    // Dependent values are mapped while the old range is still stored. Going from 0..10 to 0..100
    // makes the factor 10, so a seek speed of 2 becomes 20. defaultValue clamps to the stored
    // range, so a mapped initial value beyond the old range takes full effect only once setRange
    // has run.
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
    // Unlike remapToRange, this leaves the seek speeds alone. An initial value of 80 becomes 50
    // for a new range of 0..50; an inverted range does not clamp it.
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
    // setRange stores the ends one at a time: on the way from 0..10 to 20..30 the minimum is 20
    // while the maximum is still 10. That state is skipped here, and the change of the maximum
    // then does the work.
    const double low = minimum();
    const double high = maximum();
    if (low >= high)
        return;
    if (ruler())
        ruler()->setRange(low, high);
    if (RuntimeGameParameter* twin = runtimeGameParameter()) {
        // The twin gets the range before the cursor position and initial value that belong to it.
        const Range r = range();
        twin->setRange(r.first, r.second);
        twin->setCursorPosition(cursorPosition());
        twin->setInitialValue(defaultValue());
    }
    // The curve must change before the descriptors are rebuilt below, because they take it from
    // the scale.
    if (mAutomationScale)
        mAutomationScale->updateMappingPoints(
            std::make_shared<LinearCurveStrategy>(static_cast<float>(low), static_cast<float>(high)));
    updateValueDescriptor();
    updateInitialValueDescriptor();
    updateSeekSpeedDescriptors();
}

void GameParameter::propertyChanged(ManagedPropertyChangeEvent* event)
{
    // This local holds the name of the changed property and hides the parameter's own name().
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
        // Sends defaultValue() and not the event's value, so the twin gets the number after
        // clamping, or the default if nothing is stored. The value descriptor is rebuilt because
        // it is centred on that same number.
        if (twin)
            twin->setInitialValue(defaultValue());
        updateValueDescriptor();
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
        if (mAutomationScale && mAutomationScale->curve())
            updateSeekSpeedDescriptors();
    }
    Parameter::propertyChanged(event);
}

void GameParameter::enteredGraph()
{
    Parameter::enteredGraph();
    Event* owner = event();
    auto* eventTwin = owner ? qobject_cast<RuntimeEvent*>(owner->runtimeObject()) : nullptr;
    // The stored connection keeps a second entry from connecting the slot twice.
    if (eventTwin && !mPositionConnection)
        mPositionConnection = connect(eventTwin, &RuntimeEvent::position3DChanged, this,
            &GameParameter::updateCursorFrom3DPositionChanged);
}

void GameParameter::leftGraph()
{
    // The handle is emptied after disconnecting so that the next enteredGraph can connect again;
    // if no connection was made, disconnecting has no effect.
    disconnect(mPositionConnection);
    mPositionConnection = QMetaObject::Connection();
    Parameter::leftGraph();
}

void GameParameter::updateCursorFrom3DPositionChanged()
{
    // Only built-in parameters follow the event's position; for others the signal changes nothing.
    if (isBuiltIn())
        setCursorPositionFromRuntime(playheadPosition());
}
