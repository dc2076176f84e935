/*
 * Keeps an event's voice limit, stealing, priority, doppler, trigger cooldown and snapshot
 * intensity, and converts them to the runtime's terms when pushing them into the owner's event.
 * The setters store first and push only while this twin is valid and has an owner. createRuntime
 * sends the stored values through the same paths, so whatever was set earlier reaches the new
 * runtime event.
 */
#include "RuntimeEventAutomatableProperties.h"

#include "Model/VoiceStealingBehavior.h"
#include "RuntimeEvent.h"
#include "ZevoErrors.h"

#include <QString>

namespace {

const int kUnlimitedPolyphony = 2147483647;

} // namespace

RuntimeEventAutomatableProperties::RuntimeEventAutomatableProperties(const QUuid& id, QObject* owner)
    : RuntimeAutomatableObject(id, owner)
{
    registerLink("owner", mOwner);
}

int RuntimeEventAutomatableProperties::runtimePolyphony(int maxVoices)
{
    // Values from VOICES_INF upwards become the largest int; smaller ones pass unchanged.
    return maxVoices >= VoiceStealingBehavior::VOICES_INF ? kUnlimitedPolyphony : maxVoices;
}

int RuntimeEventAutomatableProperties::polyphonyLimitBehaviour(int stealing)
{
    return VoiceStealingBehavior::fromInt(stealing).toZevoPolyphonyLimitBehavior();
}

int RuntimeEventAutomatableProperties::runtimePriority(int priority)
{
    // "Lowest", "Low", "Medium", "High", "Highest".
    static const int table[] = { 256, 192, 128, 64, 0 };
    // The runtime scale runs the other way: index 0 gives 256 and index 4 gives 0. An index out of
    // range, such as -1 or 5, gives 128, the same as index 2.
    return priority >= 0 && priority <= 4 ? table[priority] : 128;
}

Zevo::EventHandle* RuntimeEventAutomatableProperties::eventHandle() const
{
    RuntimeEvent* owner = mOwner.get();
    // Points at a member of the owner twin, so it is fetched for each use and must not outlive
    // that twin.
    return owner ? &owner->eventHandle() : nullptr;
}

void RuntimeEventAutomatableProperties::setMaxVoices(int voices)
{
    mMaxVoices = voices;
    if (isValid() && eventHandle())
        LOG_ZEVO_ERROR(eventHandle()->setMaximumPolyphony(runtimePolyphony(mMaxVoices)));
}

void RuntimeEventAutomatableProperties::setVoiceStealing(int stealing)
{
    mVoiceStealing = stealing;
    if (isValid() && eventHandle())
        LOG_ZEVO_ERROR(eventHandle()->setPolyphonyLimitBehavior(polyphonyLimitBehaviour(mVoiceStealing)));
}

void RuntimeEventAutomatableProperties::setPriority(int priority)
{
    mPriority = priority;
    if (isValid() && eventHandle())
        LOG_ZEVO_ERROR(eventHandle()->setPriority(runtimePriority(mPriority)));
}

void RuntimeEventAutomatableProperties::setDopplerEnabled(bool enabled)
{
    mDopplerEnabled = enabled;
    updateDoppler();
}

void RuntimeEventAutomatableProperties::setDopplerScale(float scale)
{
    mDopplerScale = scale;
    updateDoppler();
}

void RuntimeEventAutomatableProperties::updateDoppler()
{
    // The switch and the scale share one runtime value. With a scale of 1.5, switching doppler off
    // pushes 0, and switching it on again pushes the stored 1.5.
    if (isValid() && eventHandle())
        LOG_ZEVO_ERROR(eventHandle()->setDopplerScale(mDopplerEnabled ? mDopplerScale : 0.0f));
}

void RuntimeEventAutomatableProperties::setTriggerCooldown(float ms)
{
    mTriggerCooldown = ms;
    // Stored in milliseconds but pushed in seconds: 250 becomes 0.25.
    if (isValid() && eventHandle())
        LOG_ZEVO_ERROR(eventHandle()->setTriggerCooldown(mTriggerCooldown / 1000.0f));
}

void RuntimeEventAutomatableProperties::setSnapshotIntensity(float intensity)
{
    mSnapshotIntensity = intensity;
    RuntimeEvent* owner = mOwner.get();
    // For an event that is not a snapshot the intensity is only stored.
    if (isValid() && owner && owner->isSnapshot())
        LOG_ZEVO_ERROR(owner->eventHandle().snapshot().setIntensity(mSnapshotIntensity));
}

void RuntimeEventAutomatableProperties::createRuntime(Zevo::Manager*)
{
    // Each setter is given its own stored value, which changes nothing here but repeats the push.
    // One updateDoppler call covers both the switch and the scale.
    setMaxVoices(mMaxVoices);
    setVoiceStealing(mVoiceStealing);
    setPriority(mPriority);
    setSnapshotIntensity(mSnapshotIntensity);
    setTriggerCooldown(mTriggerCooldown);
    updateDoppler();
}

Zevo::PropertyHandle RuntimeEventAutomatableProperties::propertyHandle(const QString& propertyName)
{
    Zevo::EventHandle* handle = eventHandle();
    if (!handle)
        return Zevo::PropertyHandle();
    // Only these two names lead to a runtime property; others get the empty handle.
    if (propertyName == QLatin1String("dopplerScale"))
        return handle->dopplerScale();
    if (propertyName == QLatin1String("snapshotIntensity"))
        return handle->snapshot().intensity();
    return Zevo::PropertyHandle();
}
