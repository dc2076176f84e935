#pragma once

#include "Model/VoiceStealingBehavior.h"
#include "RuntimeAutomatableObject.h"

// The twin of an event's own settings. Stand-in until the runtime bridge exists: it keeps
// what it is given and derives what the runtime event would receive.
class RuntimeEventAutomatableProperties : public RuntimeAutomatableObject
{
    Q_OBJECT
public:
    RuntimeEventAutomatableProperties(const QUuid& id, QObject* owner)
        : RuntimeAutomatableObject(id, owner)
    {
        registerLink("owner", mOwner);
    }

    RuntimeLinkTo<RuntimeObject> mOwner;

    void setMaxVoices(int voices) { mMaxVoices = voices; }
    void setVoiceStealing(int stealing) { mVoiceStealing = stealing; }
    void setPriority(int priority) { mPriority = priority; }
    void setDopplerEnabled(bool enabled) { mDopplerEnabled = enabled; }
    void setDopplerScale(float scale) { mDopplerScale = scale; }
    void setSnapshotIntensity(float intensity) { mSnapshotIntensity = intensity; }
    // Milliseconds in; the runtime counts seconds.
    void setTriggerCooldown(float ms) { mCooldownSeconds = ms / 1000.0f; }

    // -1 for no limit.
    int maximumPolyphony() const { return mMaxVoices >= 65 ? -1 : mMaxVoices; }
    int polyphonyLimitBehaviour() const { return polyphonyLimitBehaviour(mVoiceStealing); }
    // The runtime's behaviour for a stealing value (see VoiceStealingBehavior).
    static int polyphonyLimitBehaviour(int stealing)
    {
        return VoiceStealingBehavior::fromInt(stealing).toZevoPolyphonyLimitBehavior();
    }
    // A smaller number is more important; 128 for an index outside the table.
    int runtimePriority() const
    {
        static const int table[] = { 256, 192, 128, 64, 0 };
        return mPriority >= 0 && mPriority <= 4 ? table[mPriority] : 128;
    }
    bool dopplerEnabled() const { return mDopplerEnabled; }
    float dopplerScale() const { return mDopplerScale; }
    float snapshotIntensity() const { return mSnapshotIntensity; }
    float triggerCooldownSeconds() const { return mCooldownSeconds; }

private:
    int mMaxVoices = 65;
    int mVoiceStealing = 0;
    int mPriority = 2;
    bool mDopplerEnabled = false;
    float mDopplerScale = 100.0f;
    float mSnapshotIntensity = 100.0f;
    float mCooldownSeconds = 0.0f;
};
