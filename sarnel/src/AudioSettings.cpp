/*
 * Stores the chosen output driver and device as properties of the object, signalling after the
 * writes so that listeners read the new values.
 */
#include "AudioSettings.h"

#include "GlobalSingleton.h"

AudioSettings* AudioSettings::instance()
{
    return singletonInstance<AudioSettings>();
}

void AudioSettings::setDriverName(const QString& name)
{
    setPropertyValue("driverName", name);
    emit driverNameChanged(name);
}

void AudioSettings::setDevice(const QUuid& id, const QString& name)
{
    setPropertyValue("deviceId", id);
    setPropertyValue("deviceName", name);
    emit deviceChanged();
}
