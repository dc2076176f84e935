#pragma once

#include "RuntimeSoundContainer.h"

#include "zevo_modelhandle.h"

#include <QPair>
#include <QPointer>

#include <limits>

class RuntimeMultiSound;

// The twin of a scatterer: a runtime spawning instrument whose playlist holds the instrument
// of its one multi sound, spawned again and again at random intervals, at the middle of the
// scatter distances.
class RuntimeSoundScatterer : public RuntimeSoundContainer
{
    Q_OBJECT
    RUNTIME_TWIN_KIND(RuntimeSoundScatterer, RuntimeSoundContainer, SoundScattererKind)
public:
    using RuntimeSoundContainer::RuntimeSoundContainer;

    const Zevo::InstrumentHandle& instrumentHandle() const override { return mSpawningInstrumentHandle; }
    const Zevo::RoutableHandle& routableHandle() const override { return mSpawningInstrumentHandle; }
    const Zevo::SpawningInstrumentHandle& spawningInstrumentHandle() const { return mSpawningInstrumentHandle; }

    void setPolyphony(int polyphony);
    // The model's voice stealing, sent as the runtime's polyphony-limit behaviour.
    void setSoundStealing(int stealing);
    // Above 32 means no limit, sent as 0.
    void setTotalSounds(int total);
    void setMinimumTimeBetweenSounds(float ms);
    void setMaximumTimeBetweenSounds(float ms);
    // The 3D distance offset of the multi sound's instrument.
    void setMiddleScatterDistance(float distance);

    int polyphony() const { return mPolyphony; }
    int polyphonyLimitBehaviour() const;
    int spawnCount() const { return mTotalSounds > 32 ? 0 : mTotalSounds; }
    // Seconds, the smaller first.
    QPair<float, float> spawnTimeRange() const;
    float middleScatterDistance() const { return mMiddleScatterDistance; }

    // Mono while invalid, else Surround: spawned sounds run at the output's own mode.
    int outputFormat() const override;

    // The multi sound while its instrument is in the spawning playlist.
    RuntimeMultiSound* spawnedSound() const;
    void insertSound(RuntimeSound* sound, int position) override;
    void removeSound(RuntimeSound* sound, int position) override;

protected:
    void createRuntime(Zevo::Manager* manager) override;
    void destroyRuntime() override;

private:
    void pushPolyphony();
    void pushPolyphonyLimitBehaviour();
    void pushSpawnCount();
    void updateSpawnTimeRange();
    void updateOffset3DDistance();

    QPointer<RuntimeMultiSound> mSound;
    Zevo::SpawningInstrumentHandle mSpawningInstrumentHandle;
    int mPolyphony = 0;
    int mSoundStealing = 0;
    int mTotalSounds = 0;
    float mMinimumTimeBetweenSounds = 0.0f;
    float mMaximumTimeBetweenSounds = std::numeric_limits<float>::max();
    float mMiddleScatterDistance = 0.0f;
};
