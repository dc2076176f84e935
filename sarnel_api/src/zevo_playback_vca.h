// The playing side of a VCA: its final volume (the game's volume × its volume property × the final volumes
// of the VCAs that control it) scales every bus and, through them, every VCA it controls.
#pragma once

#include "zevo_array.h"
#include "zevo_common.h"
#include "zevo_observerinterfaces.h"
#include "zevo_playback_property.h"
#include "zevo_vcamodel.h"

namespace Zevo {

class BusInstance;
class PlaybackSystem;

/// Its volume (property 0) is a property: automation and snapshots reach it as they reach a bus's fader.
class VCAInstance : public PropertyOwnerInstance, public MixerStripObserver
{
public:
    VCAInstance(PlaybackSystem* playback, VCAModel* model);
    /// Unlinks itself from every bus and VCA it is linked with.
    ~VCAInstance();

    float getFinalVolume() const;
    /// Every bus recomputes its volume, then every controlled VCA its parent gain.
    ZEVO_RESULT refreshTargets();
    /// The product of the controlling VCAs' final volumes; a change refreshes the targets.
    ZEVO_RESULT refreshParentGain();
    /// The volume property in decibels (capped at +10 dB; -80 dB and below is silence).
    ZEVO_RESULT applyVolumeProperty(float decibels);
    /// Creates the property instances and follows the model's fader.
    ZEVO_RESULT initProperties();
    // Properties: index 0 the volume in decibels; index 1 (pitch) is accepted and ignored.
    ZEVO_RESULT applyPropertyValue(uint32_t index, float value, bool force) override;
    InstanceFactory* instanceFactory() const override;
    /// The VCA's fader moved in the model: its volume property is recomputed.
    ZEVO_RESULT onSetVolume(MixerStrip* strip, float volume) override;
    ZEVO_RESULT addBusInstance(BusInstance* bus, bool refreshBus);
    ZEVO_RESULT removeBusInstance(BusInstance* bus, bool refreshBus);
    /// This VCA starts controlling `controlled`; refused with 28 when `controlled` already controls this
    /// one through any chain (or is this one), since the gains would then feed each other for ever.
    ZEVO_RESULT addControlledVCA(VCAInstance* controlled);
    ZEVO_RESULT removeControlledVCA(VCAInstance* controlled);
    /// Whether this VCA controls `other` directly or through others.
    bool controls(const VCAInstance* other) const;
    /// Leaves every list without recomputing any volume.
    void detachAll();

    VCAModel* model() const override { return mModel; }
    float parentGain() const { return mParentGain; }

    PlaybackSystem* mPlayback;
    VCAModel* mModel;
    DynamicArray<BusInstance*> mBuses;
    DynamicArray<VCAInstance*> mControlled;
    DynamicArray<VCAInstance*> mControlling;
    float mParentGain = 1.0f;
    float mPropertyVolume = 1.0f;
    int mRefCount = 0;
    /// The public interface's shadow (ShadowVCA), or null.
    void* mShadow = nullptr;
};

} // namespace Zevo
