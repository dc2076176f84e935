#pragma once

#include "RuntimeSound.h"

// The twin of a nested event instrument: an event instrument playing the runtime event of the
// event it references. Valid only while that event's twin is.
class RuntimeEventSound : public RuntimeSound
{
    Q_OBJECT
    RUNTIME_TWIN_KIND(RuntimeEventSound, RuntimeSound, EventSoundKind)
public:
    RuntimeEventSound(const QUuid& id, QObject* parent);

    const Zevo::InstrumentHandle& instrumentHandle() const override { return mEventInstrumentHandle; }
    const Zevo::RoutableHandle& routableHandle() const override { return mEventInstrumentHandle; }
    const Zevo::EventInstrumentHandle& eventInstrumentHandle() const { return mEventInstrumentHandle; }

    // The referenced event's MixerEffect::ChannelFormat; pushed at once while the instrument
    // exists, valid or not.
    void setOutputChannelFormat(int format);
    int outputChannelFormat() const { return mOutputFormat; }

protected:
    bool computeValidity() override;
    void createRuntime(Zevo::Manager* manager) override;
    void destroyRuntime() override;

public:
    RuntimeLinkTo<RuntimeObject> mReferencedEvent;

private:
    void pushOutputChannelLayout();

    Zevo::EventInstrumentHandle mEventInstrumentHandle;
    int mOutputFormat = 0;
};
