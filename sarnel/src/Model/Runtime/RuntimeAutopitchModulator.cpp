/*
 * Applies autopitch to the instrument of the linked sound. The setters store their values at any
 * time but pass them on only while autopitch is applied; building the twin sends the stored values
 * after the game parameter.
 */
#include "RuntimeAutopitchModulator.h"

#include "RuntimeParameter.h"

RuntimeAutopitchModulator::RuntimeAutopitchModulator(const QUuid& id, QObject* parent)
    : RuntimeAutomatableObject(id, parent)
{
    registerLink("sound", mSound);
}

Zevo::InstrumentHandle* RuntimeAutopitchModulator::instrument() const
{
    // The mApplied test keeps the setters away from an instrument that was given no game
    // parameter.
    RuntimeSound* sound = mSound.get();
    return mApplied && sound ? const_cast<Zevo::InstrumentHandle*>(&sound->instrumentHandle()) : nullptr;
}

// The autopitch calls report nothing: a refusal leaves the instrument without autopitch.
void RuntimeAutopitchModulator::setRoot(float root)
{
    mRoot = root;
    if (Zevo::InstrumentHandle* handle = instrument())
        (void)handle->setAutoPitchReference(mRoot);
}

void RuntimeAutopitchModulator::setPitchAtMinimum(float fraction)
{
    mPitchAtMinimum = fraction;
    if (Zevo::InstrumentHandle* handle = instrument())
        (void)handle->setAutoPitchAtMinimum(mPitchAtMinimum);
}

void RuntimeAutopitchModulator::createRuntime(Zevo::Manager*)
{
    RuntimeSound* sound = mSound.get();
    // The cast gives null for a parameter of another kind as well as for none, and then mApplied
    // stays false.
    auto* parameter = sound ? qobject_cast<RuntimeGameParameter*>(sound->linkTarget("parameter")) : nullptr;
    if (!parameter)
        return;
    // Set before instrument() is called, which returns null until then. The sound is known to
    // exist here, so the handle needs no test.
    mApplied = true;
    Zevo::InstrumentHandle* handle = instrument();
    (void)handle->setAutoPitchParameter(parameter->parameterHandle());
    (void)handle->setAutoPitchReference(mRoot);
    (void)handle->setAutoPitchAtMinimum(mPitchAtMinimum);
}

void RuntimeAutopitchModulator::destroyRuntime()
{
    // The empty parameter must go out while mApplied is still true; cleared first, it would make
    // instrument() return null and the parameter would stay set.
    if (Zevo::InstrumentHandle* handle = instrument())
        (void)handle->setAutoPitchParameter(Zevo::ParameterHandle());
    mApplied = false;
}
