#pragma once

#include "RuntimeSound.h"

#include <QPair>
#include <QPointer>

class RuntimeMultiSound;

// The twin of a scatterer. Stand-in until the runtime bridge builds spawning instruments: it
// keeps the spawn settings in the form the spawning instrument would take them and the
// multi sound it spawns, and creates nothing.
class RuntimeSoundScatterer : public RuntimeSound
{
    Q_OBJECT
public:
    using RuntimeSound::RuntimeSound;

    void setPolyphony(int polyphony) { mPolyphony = polyphony; }
    // The runtime's polyphony-limit behaviour: Oldest 2, Quietest 3, Virtualize 1, else 0.
    void setSoundStealing(int stealing);
    // Above 32 means no limit, sent as 0.
    void setTotalSounds(int total) { mSpawnCount = total > 32 ? 0 : total; }
    void setMinimumTimeBetweenSounds(float ms) { mMinimumTime = ms; }
    void setMaximumTimeBetweenSounds(float ms) { mMaximumTime = ms; }
    // The 3D distance offset of the spawned sound's instrument.
    void setMiddleScatterDistance(float distance) { mMiddleDistance = distance; }

    int polyphony() const { return mPolyphony; }
    int polyphonyLimitBehaviour() const { return mStealing; }
    int spawnCount() const { return mSpawnCount; }
    // Seconds, the smaller first.
    QPair<float, float> spawnTimeRange() const;
    float middleScatterDistance() const { return mMiddleDistance; }

    // The multi sound whose instrument joins the spawning playlist; none takes it out.
    void setSpawnedSound(RuntimeMultiSound* sound);
    RuntimeMultiSound* spawnedSound() const;


private:
    int mPolyphony = 16;
    int mStealing = 2;
    int mSpawnCount = 0;
    float mMinimumTime = 500.0f;
    float mMaximumTime = 1000.0f;
    float mMiddleDistance = 0.0f;
    QPointer<RuntimeMultiSound> mSpawned;

protected:
    // A stand-in: no instrument is made, so there is nothing to place or route, and the twin
    // never counts as valid (a bank holding it is refused rather than written without it).
    bool computeValidity() override { return false; }
    void createRuntime(Zevo::Manager*) override { }
    void destroyRuntime() override { }
};
