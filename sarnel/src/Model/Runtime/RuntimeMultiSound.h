#pragma once

#include "RuntimeSound.h"

#include <QHash>
#include <QList>
#include <QPointer>

// The twin of a multi sound. Stand-in until the runtime bridge builds multi instruments: it
// keeps the play mode, the output format, the playlist of entry twins and their play
// percentages, and turns the percentages into the playlist weights the multi instrument
// would be given; it creates nothing.
class RuntimeMultiSound : public RuntimeSound
{
    Q_OBJECT
public:
    enum PlayMode
    {
        Sequential = 0,
        SmartRandom = 2,
    };

    RuntimeMultiSound(const QUuid& id, QObject* owner);

    void setRandomized(bool randomized) { mPlayMode = randomized ? SmartRandom : Sequential; }
    int playMode() const { return mPlayMode; }

    // The widest format of the entries. The layout the instrument reports is Surround while
    // a scatterer spawns the multi sound, else that format.
    void setOutputFormat(int format);
    int outputFormat() const { return mSpawnedByScatterer ? kSurround : mFormat; }
    void setSpawnedByScatterer(bool spawned);
    bool isSpawnedByScatterer() const { return mSpawnedByScatterer; }

    // The playlist, in container order.
    void attachSound(RuntimeObject* entry, int index);
    void detachSound(RuntimeObject* entry);
    QList<RuntimeObject*> sounds() const;

    void setPlayPercentage(const RuntimeObject* entry, float percentage);
    void removePlayPercentage(const RuntimeObject* entry);
    // The sum of the percentages held.
    float totalPercentage() const;
    // Recomputes the weights: an entry with a percentage gets it, the others share what is
    // left equally; every entry gets 1 when all hold a percentage and they sum to 0.
    void applyPlayPercentages();
    // One weight per playlist entry, in playlist order.
    const QList<float>& weights() const { return mWeights; }


private:
    static constexpr int kSurround = 2;
    void reportFormat(int previous);

    int mPlayMode = SmartRandom;
    int mFormat = 0;
    bool mSpawnedByScatterer = false;
    QList<QPointer<RuntimeObject>> mSounds;
    QHash<const RuntimeObject*, float> mPercentages;
    QList<float> mWeights;

protected:
    // A stand-in: no instrument is made, so there is nothing to place or route, and the twin
    // never counts as valid (a bank holding it is refused rather than written without it).
    bool computeValidity() override { return false; }
    void createRuntime(Zevo::Manager*) override { }
    void destroyRuntime() override { }
};
