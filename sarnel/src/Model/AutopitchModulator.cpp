/*
 * Binds a modulator to a Sound and to the GameParameter the sound lies on, and passes its two
 * values to a runtime twin. destinationAdded and destinationRemoved store the sound and then call
 * connectToParameterOfObjectBeingAutomated, which reads it, finds the parameter and has
 * updatePropertyDescriptor rebuild the descriptors from the parameter's range. Both steps run
 * again when the sound reports another parameter, the second alone when the parameter's name or
 * range changes.
 */
#include "AutopitchModulator.h"

#include "LinearCurveStrategy.h"
#include "ManagedProperty.h"
#include "ManagedPropertyChangeEvent.h"
#include "ManagedRelationship.h"
#include "ManagedRelationshipChangeEvent.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/GameParameter.h"
#include "Model/Ruler.h"
#include "Model/Sound.h"
#include "PropertyDescription.h"
#include "Runtime/RuntimeAutopitchModulator.h"

AutopitchModulator::AutopitchModulator() = default;

AutopitchModulator::~AutopitchModulator() = default;

void AutopitchModulator::initialized()
{
    Modulator::initialized();
    mRuntime = std::make_unique<RuntimeAutopitchModulator>(id(), this);
}

QString AutopitchModulator::uiName() const
{
    return tr("Autopitch Modulator");
}

RuntimeObject* AutopitchModulator::runtimeObject() const
{
    return mRuntime.get();
}

void AutopitchModulator::setupForProperty(AutomatableObject* object, const QString& propertyName)
{
    attachTo(object, propertyName);
    // mParameter is read only after attachTo, since it follows the bound sound. A range of -10 to
    // 30 puts the root at 10; without a followed parameter the root is left as it is.
    if (GameParameter* parameter = mParameter.data())
        setRoot(static_cast<float>((parameter->minimum() + parameter->maximum()) / 2.0));
}

void AutopitchModulator::connectToParameterOfObjectBeingAutomated()
{
    // The old parameter and its ruler are let go first: the connections below are not unique ones,
    // so a second call for the same parameter would otherwise double them.
    if (GameParameter* old = mParameter.data()) {
        disconnect(old, nullptr, this, nullptr);
        if (old->ruler())
            disconnect(old->ruler(), nullptr, this, nullptr);
    }
    auto* sound = qobject_cast<Sound*>(mSound.data());
    mParameter = sound ? qobject_cast<GameParameter*>(sound->parameter()) : nullptr;
    GameParameter* parameter = mParameter.data();
    // Without a game parameter the descriptors stay as they were.
    if (!parameter)
        return;
    connect(parameter, &Parameter::nameChanged, this, &AutopitchModulator::updatePropertyDescriptor);
    if (parameter->ruler())
        connect(parameter->ruler(), &Ruler::rangeChanged, this, &AutopitchModulator::updatePropertyDescriptor);
    updatePropertyDescriptor();
}

void AutopitchModulator::updatePropertyDescriptor()
{
    GameParameter* parameter = mParameter.data();
    if (!parameter)
        return;
    const Parameter::Range range = parameter->range();
    const auto low = static_cast<float>(range.first);
    const auto high = static_cast<float>(range.second);
    // The default is the middle of the range: 0 to 100 gives 50.
    descriptorSet().replace("root",
        new FloatPropertyDescriptor(QStringLiteral("Root Pitch"), (low + high) / 2.0f,
            std::make_shared<LinearCurveStrategy>(low, high), Average, this));
    descriptorSet().replace("pitchAtMinimum",
        new FloatPropertyDescriptor(
            QStringLiteral("Min Pitch"), 0.0f, std::make_shared<LinearCurveStrategy>(0.0f, 1.0f), Average, this));
}

void AutopitchModulator::propertyChanged(ManagedPropertyChangeEvent* event)
{
    const QString name = event->property()->description()->name;
    bool converted = false;
    float value = event->value().toFloat(&converted);
    // A value that cannot be read as a float goes on as 0.
    if (!converted)
        value = 0.0f;
    if (name == QLatin1String("root")) {
        if (mRuntime)
            mRuntime->setRoot(value);
        emit rootChanged(value);
    } else if (name == QLatin1String("pitchAtMinimum")) {
        if (mRuntime)
            mRuntime->setPitchAtMinimum(value);
        emit pitchAtMinimumChanged(value);
    }
    Modulator::propertyChanged(event);
}

void AutopitchModulator::destinationAdded(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "objectBeingModulated") {
        auto* sound = qobject_cast<Sound*>(event->destination());
        // mSound is a QPointer and turns null when the sound is deleted, so the test covers that
        // case too.
        if (mSound)
            disconnect(mSound.data(), nullptr, this, nullptr);
        mSound = sound;
        if (mRuntime)
            mRuntime->findLink("sound")->setTarget(sound ? sound->runtimeObject() : nullptr);
        if (sound) {
            connect(sound, &Module::parameterChanged, this,
                &AutopitchModulator::connectToParameterOfObjectBeingAutomated);
        }
        connectToParameterOfObjectBeingAutomated();
    }
    Modulator::destinationAdded(event);
}

void AutopitchModulator::destinationRemoved(ManagedRelationshipChangeEvent* event)
{
    if (event->relationship()->name() == "objectBeingModulated") {
        if (mSound)
            disconnect(mSound.data(), nullptr, this, nullptr);
        mSound = nullptr;
        if (mRuntime)
            mRuntime->findLink("sound")->setTarget(nullptr);
        // With mSound null this only drops the old parameter and its connections, so it must come
        // after mSound is cleared.
        connectToParameterOfObjectBeingAutomated();
    }
    Modulator::destinationRemoved(event);
}
