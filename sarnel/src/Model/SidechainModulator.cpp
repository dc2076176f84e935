/*
 * Drives a modulated property from a sidechain's level through a runtime twin that receives
 * amount, times and thresholds. initialized() creates the twin and adds the shared descriptors;
 * the amount has a descriptor of its own for each modulator, rebuilt when the modulated property
 * changes. Property changes go to the twin first, then out as a signal, and then to the base
 * class. Relationship changes set or clear the twin's link to the modulated property.
 */
#include "SidechainModulator.h"

#include "LinearCurveStrategy.h"
#include "LinearPiecewiseCurveStrategy.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/DecibelPropertyDescriptor.h"
#include "Model/MillisecondPropertyDescriptor.h"
#include "Model/ModulationDepthPropertyDescriptor.h"
#include "PropertyDescription.h"
#include "RangePropertyAccessor.h"
#include "Runtime/RuntimeSidechainModulator.h"

namespace {

CurveStrategyPointer piecewise(const std::map<float, float>& points)
{
    return std::make_shared<LinearPiecewiseCurveStrategy>(points, 2);
}

const PropertyDescriptorSet::DescriptorTable& sidechainDescriptors()
{
    // The lambda runs once, so all sidechain modulators share these descriptors.
    static const PropertyDescriptorSet::SharedTable table([] {
        // Position first, decibels second. From -20 up the two are equal; below, the scale
        // steepens, and the 6 units from -42 to -36 cover 30 dB. Both thresholds use this one
        // curve, so equal positions mean equal levels.
        const CurveStrategyPointer threshold = piecewise({ { -42.0f, -80.0f }, { -36.0f, -50.0f }, { -27.0f, -30.0f },
            { -20.0f, -20.0f }, { -10.0f, -10.0f }, { 0.0f, 0.0f }, { 10.0f, 10.0f } });
        return PropertyDescriptorSet::DescriptorTable {
            { "attackTime",
                new MillisecondPropertyDescriptor(QStringLiteral("Attack"), 100.0f,
                    piecewise({ { 3.0f, 10.0f }, { 4.0f, 100.0f }, { 4.5f, 500.0f } }), None) },
            { "releaseTime",
                new MillisecondPropertyDescriptor(QStringLiteral("Release"), 200.0f,
                    piecewise({ { 1.0f, 10.0f }, { 2.0f, 100.0f }, { 3.0f, 1000.0f }, { 3.5f, 5000.0f } }), None) },
            { "minimumThreshold",
                new DecibelPropertyDescriptor(QStringLiteral("Min Threshold"), -24.0f, threshold, None) },
            { "maximumThreshold",
                new DecibelPropertyDescriptor(QStringLiteral("Max Threshold"), -6.0f, threshold, None) },
        };
    }());
    return table.table();
}

// A depth from -100 to 100 % whose control rests at 0 and holds 0 over a flat band.
class CentredDepthDescriptor : public ModulationDepthPropertyDescriptor
{
public:
    // The base class is given the curve before this object is constructed, which works because
    // curve() is static and touches no member.
    CentredDepthDescriptor(const QString& displayName, Modulator* modulator)
        : ModulationDepthPropertyDescriptor(displayName, curve(), modulator)
    {
        setOriginValue(0.0f);
        addControlCurvePoint(0.0f);
    }

private:
    static const CurveStrategyPointer& curve()
    {
        static const CurveStrategyPointer shared = std::make_shared<LinearCurveStrategy>(-100.0f, 100.0f);
        return shared;
    }
};

} // namespace

SidechainModulator::SidechainModulator() = default;

// Defined here, where the twin's type is complete, as the unique_ptr needs to delete it.
SidechainModulator::~SidechainModulator() = default;

void SidechainModulator::initialized()
{
    Modulator::initialized();
    mRuntime = std::make_unique<RuntimeSidechainModulator>(id(), this);
    descriptorSet().addAll(sidechainDescriptors());
}

QString SidechainModulator::uiName() const
{
    return tr("Sidechain Modulator");
}

// The modulator keeps ownership of the twin; the result is null until initialized() has run.
RuntimeObject* SidechainModulator::runtimeObject() const
{
    return mRuntime.get();
}

void SidechainModulator::attachTo(AutomatableObject* object, const QString& propertyName)
{
    Modulator::attachTo(object, propertyName);
    // Apart from the amount, these starting values repeat the defaults in the descriptor table, so
    // the two places have to be changed together.
    setPropertyValue("amount", 0.0f);
    setPropertyValue("minimumThreshold", -24.0f);
    setPropertyValue("maximumThreshold", -6.0f);
    setPropertyValue("attackTime", 100.0f);
    setPropertyValue("releaseTime", 200.0f);
}

PropertyAccessor* SidechainModulator::createPropertyAccessor(const QByteArray& name, QObject* parent)
{
    // One accessor named "threshold" covers both ends of the range; when none is created for the
    // name, the base class decides.
    if (PropertyAccessor* range = RangePropertyAccessor::createFor(
            this, name, "threshold", tr("Threshold"), "minimumThreshold", "maximumThreshold", parent))
        return range;
    return Modulator::createPropertyAccessor(name, parent);
}

void SidechainModulator::updateForModulatedProperty()
{
    FloatPropertyDescriptor* target = modulatedFloatDescriptor();
    if (mRuntime) {
        // Three states reach the twin: an invalid QVariant when no float property is modulated,
        // otherwise true or false for decibels or not. The amount is sent again after it, so the
        // twin holds both up to date.
        mRuntime->setModulatesDecibelProperty(target ? QVariant(isModulatingDecibelProperty()) : QVariant());
        mRuntime->setAmount(amount());
    }
    rebuildAmountDescriptor(tr("Amount"), [this] { return new CentredDepthDescriptor(tr("Amount"), this); });
}

void SidechainModulator::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QString name = event->property()->description()->name;
    if (RuntimeSidechainModulator* twin = mRuntime.get()) {
        using Setter = void (RuntimeSidechainModulator::*)(float);
        using Signal = void (SidechainModulator::*)(float);
        // Adding a float property that the twin must follow takes one row here. Names without a
        // row go straight to the base class.
        static const QHash<QString, QPair<Setter, Signal>> handlers {
            { QStringLiteral("amount"), { &RuntimeSidechainModulator::setAmount, &SidechainModulator::amountChanged } },
            { QStringLiteral("attackTime"),
                { &RuntimeSidechainModulator::setAttackTime, &SidechainModulator::attackTimeChanged } },
            { QStringLiteral("releaseTime"),
                { &RuntimeSidechainModulator::setReleaseTime, &SidechainModulator::releaseTimeChanged } },
            { QStringLiteral("minimumThreshold"),
                { &RuntimeSidechainModulator::setMinimumThreshold, &SidechainModulator::minimumThresholdChanged } },
            { QStringLiteral("maximumThreshold"),
                { &RuntimeSidechainModulator::setMaximumThreshold, &SidechainModulator::maximumThresholdChanged } },
        };
        const auto handler = handlers.constFind(name);
        if (handler != handlers.constEnd()) {
            // The value is read back from the property, not taken from the event. Setting an
            // attack of 250 calls setAttackTime(250) and then emits attackTimeChanged(250), so a
            // slot connected to the signal finds the twin already updated.
            const float value = floatPropertyValue(name.toLatin1());
            (twin->*handler->first)(value);
            emit(this->*handler->second)(value);
        }
    }
    Modulator::propertyChanged(event);
}

void SidechainModulator::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    // The link is looked up by name and used at once, so the twin must have registered one under
    // exactly this name.
    if (mRuntime && event->relationship()->name() == "objectBeingModulated")
        mRuntime->findLink("automatableObjectProperty")->setTarget(modulatedPropertyTwin());
    Modulator::destinationAdded(event);
}

void SidechainModulator::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    // Clearing the link before the base class handles the removal leaves the twin no longer
    // pointing at the property by then.
    if (mRuntime && event->relationship()->name() == "objectBeingModulated")
        mRuntime->findLink("automatableObjectProperty")->setTarget(nullptr);
    Modulator::destinationRemoved(event);
}
