#pragma once

#include "RuntimeAutomatableObject.h"
#include "RuntimeLink.h"
#include "RuntimeSound.h"

// The twin of an autopitch modulator: it makes no runtime modulator but bends the pitch of its
// sound's instrument ("sound") with the value of the instrument's game parameter. A sound on a
// timeline or inside a container has no game parameter, and the twin then sets nothing.
class RuntimeAutopitchModulator : public RuntimeAutomatableObject
{
    Q_OBJECT
public:
    RuntimeAutopitchModulator(const QUuid& id, QObject* parent);

    float root() const { return mRoot; }
    void setRoot(float root);
    float pitchAtMinimum() const { return mPitchAtMinimum; }
    void setPitchAtMinimum(float fraction);

    RuntimeLinkTo<RuntimeSound> mSound;

protected:
    void createRuntime(Zevo::Manager* runtime) override;
    void destroyRuntime() override;

private:
    // The sound's instrument while autopitch was set on it; null otherwise.
    Zevo::InstrumentHandle* instrument() const;

    float mRoot = 0.0f;
    float mPitchAtMinimum = 0.0f;
    bool mApplied = false;
};
