#pragma once

#include "RuntimeAutomatableObject.h"

class RuntimeEvent;

// The twin of an event's own settings (voice limit and stealing, priority, Doppler, trigger
// cooldown, a snapshot's intensity). Valid exactly while its event twin is, it pushes them
// into the runtime event in runtime units and answers the automatable Doppler scale and
// snapshot intensity.
class RuntimeEventAutomatableProperties : public RuntimeAutomatableObject
{
    Q_OBJECT
public:
    RuntimeEventAutomatableProperties(const QUuid& id, QObject* owner);

    RuntimeLinkTo<RuntimeEvent> mOwner;

    void setMaxVoices(int voices);
    void setVoiceStealing(int stealing);
    void setPriority(int priority);
    void setDopplerEnabled(bool enabled);
    void setDopplerScale(float scale);
    // Pushed only for a snapshot's twin.
    void setSnapshotIntensity(float intensity);
    // Milliseconds in; the runtime counts seconds.
    void setTriggerCooldown(float ms);

    Zevo::PropertyHandle propertyHandle(const QString& propertyName) override;

    // The runtime's value of a voice limit: 65 and above mean unlimited (2147483647).
    static int runtimePolyphony(int maxVoices);
    // The runtime's behaviour for a stealing value (see VoiceStealingBehavior).
    static int polyphonyLimitBehaviour(int stealing);
    // A smaller number is more important; 128 for an index outside "Lowest" to "Highest".
    static int runtimePriority(int priority);

    int maxVoices() const { return mMaxVoices; }
    int voiceStealing() const { return mVoiceStealing; }
    int priority() const { return mPriority; }
    bool dopplerEnabled() const { return mDopplerEnabled; }
    float dopplerScale() const { return mDopplerScale; }
    float snapshotIntensity() const { return mSnapshotIntensity; }
    float triggerCooldown() const { return mTriggerCooldown; }

protected:
    void createRuntime(Zevo::Manager* runtime) override;

private:
    // The Doppler scale while Doppler is on, 0 while it is off.
    void updateDoppler();
    Zevo::EventHandle* eventHandle() const;

    int mVoiceStealing = 0;
    int mMaxVoices = 65;
    int mPriority = 2;
    bool mDopplerEnabled = false;
    float mDopplerScale = 100.0f;
    float mTriggerCooldown = 0.0f;
    float mSnapshotIntensity = 100.0f;
};
