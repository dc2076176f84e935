/*
 * Keeps a random modulator's runtime twin in step with the model object. The twin is created in
 * initialized(); until then mRuntime is null, which is why the handlers test it. Property changes
 * carry the amount to the twin, while relationship changes set the twin's link to the modulated
 * property and its automated state. A change of the modulated property also resends the amount and
 * rebuilds the amount's descriptor.
 */
#include "RandomizerModulator.h"

#include "LinearCurveStrategy.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/ModulationDepthPropertyDescriptor.h"
#include "PropertyDescription.h"
#include "Runtime/RuntimeRandomizerModulator.h"

namespace {

// A depth from 0 to 100 % of the modulated property's range.
const CurveStrategyPointer& depthCurve()
{
    // One curve shared by the depth descriptors built here, created on first use.
    static const CurveStrategyPointer curve = std::make_shared<LinearCurveStrategy>(0.0f, 100.0f);
    return curve;
}

} // namespace

RandomizerModulator::RandomizerModulator() = default;

// Defined here because the header only forward declares RuntimeRandomizerModulator, and the
// unique_ptr needs the complete type to delete it.
RandomizerModulator::~RandomizerModulator() = default;

void RandomizerModulator::initialized()
{
    Modulator::initialized();
    mRuntime = std::make_unique<RuntimeRandomizerModulator>(id(), this);
}

QString RandomizerModulator::uiName() const
{
    return tr("Random Modulator");
}

RuntimeObject* RandomizerModulator::runtimeObject() const
{
    return mRuntime.get();
}

void RandomizerModulator::updateForModulatedProperty()
{
    FloatPropertyDescriptor* target = modulatedFloatDescriptor();
    if (mRuntime) {
        // Three states: true or false for a modulated float property, and an invalid QVariant when
        // there is none. The mode goes first because the amount that follows is read in its unit.
        mRuntime->setModulatesDecibelProperty(target ? QVariant(isModulatingDecibelProperty()) : QVariant());
        // The amount is sent in the unit the mode asks for.
        mRuntime->setAmount(amount());
    }
    // Named after the property it varies.
    const QString name = target ? target->displayName() : QString();
    // The factory captures name by reference, so it may only be called before this method returns.
    rebuildAmountDescriptor(name, [&] { return new ModulationDepthPropertyDescriptor(name, depthCurve(), this); });
}

void RandomizerModulator::propertyChanged(ManagedPropertyChangeEvent* event)
{
    if (event->property()->description()->name == "amount") {
        // The twin gets the new amount before the signal goes out, so slots that look at the twin
        // find it up to date.
        if (mRuntime)
            mRuntime->setAmount(amount());
        emit amountChanged(amount());
    }
    Modulator::propertyChanged(event);
}

void RandomizerModulator::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    // The link leads to the modulated property's twin, not to the model object; destinationRemoved
    // clears it again.
    if (mRuntime && name == "objectBeingModulated")
        mRuntime->findLink("automatableObjectProperty")->setTarget(modulatedPropertyTwin());
    else if (mRuntime && name == "automationTracks")
        mRuntime->setAutomated(true);
    Modulator::destinationAdded(event);
}

void RandomizerModulator::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    const QByteArray name = event->relationship()->name();
    if (mRuntime && name == "objectBeingModulated")
        mRuntime->findLink("automatableObjectProperty")->setTarget(nullptr);
    else if (mRuntime && name == "automationTracks")
        mRuntime->setAutomated(false);
    Modulator::destinationRemoved(event);
}
