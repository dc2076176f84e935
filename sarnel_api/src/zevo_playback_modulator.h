// Modulators of a playing owner's properties: an ADSR envelope that starts with its owner and releases at
// key-off, a random offset drawn at each start, and an envelope follower of side-chained effects. The owner's
// manager starts and keys them off; the playback system advances the time-driven ones on each update.
#pragma once

#include "zevo_linkedlist.h"
#include "zevo_modulatormodel.h"
#include "zevo_observerinterfaces.h"
#include "zevo_playback_property.h"

namespace Zevo {

class MappingModel;
class ModulatorInstance;
class PlaybackSystem;

/// The clocks of one owner's modulators, which it starts and keys off with itself.
class ModulatorManager
{
public:
    ModulatorManager() = default;
    /// Leaves the modulators (their property instances destroy them).
    ~ModulatorManager();
    ModulatorManager(const ModulatorManager&) = delete;
    ModulatorManager& operator=(const ModulatorManager&) = delete;

    /// Joins `modulator`, starting it at once unless the owner is keyed off.
    ZEVO_RESULT addModulator(ModulatorInstance* modulator);
    ZEVO_RESULT start(unsigned long long clock);
    ZEVO_RESULT keyOff(unsigned long long clock);
    void setCurrentClock(unsigned long long clock) { mCurrentClock = clock; }
    bool allFinished() const;
    bool anyNeedsRelease() const;
    bool isKeyedOff() const { return mKeyedOff; }
    bool isEmpty() const { return mModulators.isEmpty(); }

    /// First, so that an instrument can keep it beside its other fields written every update.
    unsigned long long mCurrentClock = 0;
    unsigned long long mStartClock = 0;
    unsigned long long mKeyOffClock = 0;
    /// Ticks per second.
    int mRate = 48000;

private:
    LinkedListNode mModulators;
    bool mKeyedOff = false;
};

class ModulatorInstance : public ModulatorModelObserver, public ModulatorTarget, public PropertyOwnerInstance
{
public:
    enum State : int32_t { Running = 0, Following = 1, Drawn = 2, Released = 3, Idle = 4 };

    ModulatorInstance(ModulatorModel* model, PlaybackSystem* playback, InstanceFactory* factory,
                      ModulatorManager* manager, MappingModel* mapping);
    /// Leaves its manager, the playback system's list and the model's observers.
    ~ModulatorInstance() override;

    virtual ZEVO_RESULT start() = 0;
    virtual ZEVO_RESULT keyOff() { return ZEVO_OK; }
    virtual bool needsRelease() const { return false; }
    virtual bool isFinished() const { return true; }
    /// The per-update step of time-driven kinds.
    virtual ZEVO_RESULT update() { return ZEVO_OK; }
    virtual ZEVO_RESULT recompute() = 0;
    int32_t state() const { return mState; }

    // ModulatorTarget.
    ModulatorModel* model() const override { return mModel; }
    float value() const override { return mValue; }
    void attach(PropertyInstance* property) override { mTarget = property; }
    void detach() override;

    // Its own properties (amounts and levels) arrive through the sink.
    InstanceFactory* instanceFactory() const override { return mFactory; }

    // Model edits: every slot recomputes unless a kind re-reads a property.
    ZEVO_RESULT onSetEnvelopeModulationAmount(ModulatorModel*, float) override { return recomputeUnlessIdle(); }
    ZEVO_RESULT onSetEnvelopeMaximumAttenuation(ModulatorModel*, float) override { return recomputeUnlessIdle(); }
    ZEVO_RESULT onSetEnvelopeThresholdRange(ModulatorModel*, float, float) override { return recomputeUnlessIdle(); }
    ZEVO_RESULT onSetEnvelopeAttackTime(ModulatorModel*, float) override { return recomputeUnlessIdle(); }
    ZEVO_RESULT onSetEnvelopeReleaseTime(ModulatorModel*, float) override { return recomputeUnlessIdle(); }
    ZEVO_RESULT onSetPercentage(ModulatorModel*, float) override { return recomputeUnlessIdle(); }
    ZEVO_RESULT onSetMaximumAttenuation(ModulatorModel*, float) override { return recomputeUnlessIdle(); }
    ZEVO_RESULT onSetInitialPercentage(ModulatorModel*, float) override { return recomputeUnlessIdle(); }
    ZEVO_RESULT onSetPeakPercentage(ModulatorModel*, float) override { return recomputeUnlessIdle(); }
    ZEVO_RESULT onSetSustainPercentage(ModulatorModel*, float) override { return recomputeUnlessIdle(); }
    ZEVO_RESULT onSetInitialLevel(ModulatorModel*, float) override { return recomputeUnlessIdle(); }
    ZEVO_RESULT onSetPeakLevel(ModulatorModel*, float) override { return recomputeUnlessIdle(); }
    ZEVO_RESULT onSetSustainLevel(ModulatorModel*, float) override { return recomputeUnlessIdle(); }
    ZEVO_RESULT onSetAttackTime(ModulatorModel*, float) override { return recomputeUnlessIdle(); }
    ZEVO_RESULT onSetHoldTime(ModulatorModel*, float) override { return recomputeUnlessIdle(); }
    ZEVO_RESULT onSetDecayTime(ModulatorModel*, float) override { return recomputeUnlessIdle(); }
    ZEVO_RESULT onSetReleaseTime(ModulatorModel*, float) override { return recomputeUnlessIdle(); }
    ZEVO_RESULT onSetAttackShape(ModulatorModel*, float) override { return recomputeUnlessIdle(); }
    ZEVO_RESULT onSetDecayShape(ModulatorModel*, float) override { return recomputeUnlessIdle(); }
    ZEVO_RESULT onSetReleaseShape(ModulatorModel*, float) override { return recomputeUnlessIdle(); }

    /// Link in its manager's list and in the playback system's list.
    LinkedListNode mManagerNode;
    LinkedListNode mPlaybackNode;

protected:
    /// Stores a new value and has the target resolve again; an equal value does nothing.
    ZEVO_RESULT setValue(float value);
    ZEVO_RESULT recomputeUnlessIdle() { return mState == Idle ? ZEVO_OK : ZEVO_TRACE(recompute()); }
    /// A level through the target's mapping back into its input domain (unchanged without a mapping).
    float unmap(float value) const;
    ZEVO_RESULT refreshAll(const uint32_t* indices, int count);

    ModulatorModel* mModel;
    PlaybackSystem* mPlayback;
    InstanceFactory* mFactory;
    ModulatorManager* mManager;
    MappingModel* mMapping;
    PropertyInstance* mTarget = nullptr;
    int32_t mState = Idle;
    float mValue = 0.0f;
};

/// Creates the instance of `model`'s kind for a property of `targetType` and `targetIndex` (another kind fails
/// with 28), joins the model's observers and the playback system's list, and activates it in `manager`.
ZEVO_RESULT createModulatorInstance(ModulatorModel* model, PlaybackSystem* playback, InstanceFactory* factory,
                                    ModulatorManager* manager, MappingModel* mapping, uint32_t targetType,
                                    uint32_t targetIndex, ModulatorInstance** out);

} // namespace Zevo
