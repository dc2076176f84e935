/*
 * Drives a runtime event instrument that plays another event. The link to that event decides
 * validity together with the base sound's own rules; once both hold, the instrument is created,
 * pointed at the event and given its channel layout before the base class does its setup. Teardown
 * runs in the reverse order.
 */
#include "RuntimeEventSound.h"

#include "RuntimeGuid.h"
#include "SoundSystem.h"
#include "ZevoErrors.h"

#include "zevo_runtime_manager.h"

RuntimeEventSound::RuntimeEventSound(const QUuid& id, QObject* parent)
    : RuntimeSound(id, parent)
{
    registerLink("referencedEvent", mReferencedEvent);
}

void RuntimeEventSound::setOutputChannelFormat(int format)
{
    mOutputFormat = format;
    // Tests the handle rather than validity; a format that arrives before the instrument exists is
    // only stored, and createRuntime pushes it.
    if (mEventInstrumentHandle.model())
        pushOutputChannelLayout();
}

void RuntimeEventSound::pushOutputChannelLayout()
{
    SoundSystem* system = soundSystem();
    const int layout = system ? system->speakerModeForChannelFormat(mOutputFormat) : 2;
    LOG_ZEVO_ERROR(mEventInstrumentHandle.setOutputChannelLayout(layout, 0xffffffffu));
}

bool RuntimeEventSound::computeValidity()
{
    return mReferencedEvent.isValid() && RuntimeSound::computeValidity();
}

void RuntimeEventSound::createRuntime(Zevo::Manager* runtime)
{
    LOG_ZEVO_ERROR(runtime->createEventInstrument(QUuid_toZevoGuid(id()), &mEventInstrumentHandle));
    // The event twin's runtime event carries the event's id in the same manager.
    const Zevo::EventHandle event(QUuid_toZevoGuid(mReferencedEvent.target()->id()), mEventInstrumentHandle.lookup());
    LOG_ZEVO_ERROR(mEventInstrumentHandle.setEvent(event));
    pushOutputChannelLayout();
    RuntimeSound::createRuntime(runtime);
}

void RuntimeEventSound::destroyRuntime()
{
    RuntimeSound::destroyRuntime();
    LOG_ZEVO_ERROR(mEventInstrumentHandle.clearEvent());
    LOG_ZEVO_ERROR(mEventInstrumentHandle.destroy());
}
