/*
 * Carries a snapshot instrument's intensity across the life of its runtime instrument. A new value
 * is stored first and pushed while the twin is valid, and creation replays the stored one.
 */
#include "RuntimeSnapshotModule.h"

#include "ZevoErrors.h"

RuntimeSnapshotModule::RuntimeSnapshotModule(const QUuid& id, QObject* parent)
    : RuntimeEventSound(id, parent)
{
}

void RuntimeSnapshotModule::setIntensity(float percent)
{
    mIntensity = percent;
    if (isValid())
        pushIntensity();
}

Zevo::PropertyHandle RuntimeSnapshotModule::propertyHandle(const QString& propertyName)
{
    if (propertyName == QLatin1String("intensity"))
        return eventInstrumentHandle().snapshotIntensity();
    return RuntimeEventSound::propertyHandle(propertyName);
}

void RuntimeSnapshotModule::createRuntime(Zevo::Manager* manager)
{
    // pushIntensity() works on the event instrument, so the base's creation has to come first.
    RuntimeEventSound::createRuntime(manager);
    pushIntensity();
}

void RuntimeSnapshotModule::pushIntensity()
{
    // Handles are small values naming the instrument; a copy reaches the same one.
    Zevo::EventInstrumentHandle instrument = eventInstrumentHandle();
    LOG_ZEVO_ERROR(instrument.setSnapshotIntensity(mIntensity));
}
