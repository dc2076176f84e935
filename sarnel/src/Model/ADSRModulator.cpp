#include "ADSRModulator.h"

#include "LinearCurveStrategy.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/MillisecondPropertyDescriptor.h"
#include "Model/Module.h"
#include "Model/PercentagePropertyDescriptor.h"
#include "PropertyDescription.h"
#include "Runtime/RuntimeAutomatableObjectProperty.h"
#include "Runtime/RuntimeADSRModulator.h"

namespace {

const char* const kLevelProperties[] = { "initialValue", "peakValue", "sustainValue" };

bool isLevelProperty(const QString& name)
{
    for (const char* level : kLevelProperties) {
        if (name == QLatin1String(level))
            return true;
    }
    return false;
}

const PropertyDescriptorSet::DescriptorTable& timeDescriptors()
{
    static const PropertyDescriptorSet::SharedTable table([] {
        const CurveStrategyPointer curve = ADSRModulator::curveStrategy();
        return PropertyDescriptorSet::DescriptorTable {
            { "attackTime", new MillisecondPropertyDescriptor(QStringLiteral("Attack"), 0.0f, curve, None) },
            { "holdTime", new MillisecondPropertyDescriptor(QStringLiteral("Hold"), 0.0f, curve, None) },
            { "decayTime", new MillisecondPropertyDescriptor(QStringLiteral("Decay"), 0.0f, curve, None) },
            { "releaseTime", new MillisecondPropertyDescriptor(QStringLiteral("Release"), 0.0f, curve, None) },
        };
    }());
    return table.table();
}

} // namespace

ADSRModulator::ADSRModulator() = default;

ADSRModulator::~ADSRModulator() = default;

CurveStrategyPointer ADSRModulator::curveStrategy()
{
    static CurveStrategyPointer curve;
    if (!curve || curve->segmentCount() == 0)
        curve = Module::makeTimeCurve();
    return curve;
}

CurveStrategyPointer ADSRModulator::relativeLevelCurve()
{
    static CurveStrategyPointer curve;
    if (!curve || curve->segmentCount() == 0)
        curve = std::make_shared<LinearCurveStrategy>(-100.0f, 100.0f);
    return curve;
}

void ADSRModulator::initialized()
{
    Modulator::initialized();
    mRuntime = std::make_unique<RuntimeADSRModulator>(id(), this);
    descriptorSet().addAll(timeDescriptors());
}

QString ADSRModulator::uiName() const
{
    return tr("AHDSR Modulator");
}

RuntimeObject* ADSRModulator::runtimeObject() const
{
    return mRuntime.get();
}

RuntimeObject* ADSRModulator::builtInAutomationScale(const QString& propertyName) const
{
    AutomatableObject* object = objectBeingModulated();
    if (object && isLevelProperty(propertyName) && !isModulatingPlainProperty())
        return object->builtInAutomationScale(nameOfPropertyBeingModulated());
    return Modulator::builtInAutomationScale(propertyName);
}

float ADSRModulator::defaultInitialValue() const
{
    FloatPropertyDescriptor* target = modulatedFloatDescriptor();
    if (!target || isModulatingPlainProperty())
        return 0.0f;
    return curveStrategyMinimum(target->valueCurve());
}

void ADSRModulator::setupForProperty(AutomatableObject* object, const QString& propertyName)
{
    attachTo(object, propertyName);
    setPropertyValue("initialValue", defaultInitialValue());
    setPropertyValue("peakValue", isModulatingKindFiveProperty() ? 100.0f : 0.0f);
    setPropertyValue("sustainValue", floatPropertyValue("peakValue"));
}

void ADSRModulator::updateForModulatedProperty()
{
    if (mRuntime) {
        mRuntime->setModulatesDecibelProperty(
            modulatedFloatDescriptor() ? QVariant(isModulatingDecibelProperty()) : QVariant());
    }
    updateLevelDescriptors();
}

void ADSRModulator::updateLevelDescriptors()
{
    FloatPropertyDescriptor* target = modulatedFloatDescriptor();
    if (!target)
        return;
    const bool decibels = isModulatingDecibelProperty();
    mLevelCurve = isModulatingPlainProperty() ? relativeLevelCurve() : target->valueCurve();
    const struct
    {
        const char* property;
        const char* displayName;
    } levels[] = { { "initialValue", "Initial" }, { "peakValue", "Peak" }, { "sustainValue", "Sustain" } };
    for (const auto& level : levels) {
        const QString name = QString::fromLatin1(level.displayName);
        PropertyDescriptor* descriptor = decibels
            ? static_cast<PropertyDescriptor*>(
                new DecibelPropertyDescriptor(name, -80.0f, mLevelCurve, DecibelAdditive, this))
            : new PercentagePropertyDescriptor(name, 0.0f, mLevelCurve, Additive, this);
        descriptorSet().replace(level.property, descriptor);
    }
}

void ADSRModulator::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QString name = event->property()->description()->name;
    bool converted = false;
    float value = event->value().toFloat(&converted);
    if (!converted)
        value = 0.0f;
    if (RuntimeADSRModulator* twin = mRuntime.get()) {
        using Setter = void (RuntimeADSRModulator::*)(float);
        static const QHash<QString, Setter> setters {
            { QStringLiteral("initialValue"), &RuntimeADSRModulator::setInitialValue },
            { QStringLiteral("attackTime"), &RuntimeADSRModulator::setAttackTime },
            { QStringLiteral("attackShape"), &RuntimeADSRModulator::setAttackShape },
            { QStringLiteral("peakValue"), &RuntimeADSRModulator::setPeakValue },
            { QStringLiteral("holdTime"), &RuntimeADSRModulator::setHoldTime },
            { QStringLiteral("decayTime"), &RuntimeADSRModulator::setDecayTime },
            { QStringLiteral("decayShape"), &RuntimeADSRModulator::setDecayShape },
            { QStringLiteral("sustainValue"), &RuntimeADSRModulator::setSustainValue },
            { QStringLiteral("releaseTime"), &RuntimeADSRModulator::setReleaseTime },
            { QStringLiteral("releaseShape"), &RuntimeADSRModulator::setReleaseShape },
        };
        if (const Setter setter = setters.value(name))
            (twin->*setter)(value);
    }
    Modulator::propertyChanged(event);
}

void ADSRModulator::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "objectBeingModulated" && mRuntime) {
        auto* object = qobject_cast<AutomatableObject*>(event->destination());
        mRuntime->findLink("automatableObjectProperty")->setTarget(
            object ? object->runtimeProperty(nameOfPropertyBeingModulated()) : nullptr);
    }
    Modulator::destinationAdded(event);
}

void ADSRModulator::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "objectBeingModulated" && mRuntime)
        mRuntime->findLink("automatableObjectProperty")->setTarget(nullptr);
    Modulator::destinationRemoved(event);
}
