#include "RuntimeSoundScatterer.h"

#include "RuntimeEventAutomatableProperties.h"
#include "RuntimeMultiSound.h"

#include <algorithm>

void RuntimeSoundScatterer::setSoundStealing(int stealing)
{
    mStealing = RuntimeEventAutomatableProperties::polyphonyLimitBehaviour(stealing);
}

QPair<float, float> RuntimeSoundScatterer::spawnTimeRange() const
{
    return { std::min(mMinimumTime, mMaximumTime) / 1000.0f, std::max(mMinimumTime, mMaximumTime) / 1000.0f };
}

void RuntimeSoundScatterer::setSpawnedSound(RuntimeMultiSound* sound)
{
    if (sound == mSpawned)
        return;
    if (RuntimeMultiSound* previous = mSpawned.data())
        previous->setSpawnedByScatterer(false);
    mSpawned = sound;
    if (sound)
        sound->setSpawnedByScatterer(true);
}

RuntimeMultiSound* RuntimeSoundScatterer::spawnedSound() const
{
    return mSpawned.data();
}
