// The playing side of a bus model: an engine channel group placed under the group of the bus it outputs
// into, with the fader volume, pitch and mute of the model applied. Global buses are shared and counted.
#pragma once

#include "zevo_array.h"
#include "zevo_busmodel.h"
#include "zevo_common.h"
#include "zevo_guid.h"
#include "zevo_observerinterfaces.h"
#include "zevo_playback_property.h"

namespace Zevo {

class BusInstance;
class ChannelGroup;
class ChannelGroupI;
class DSP;
struct DspMeteringInfo;
class EffectInstance;
class EventInstance;
class PlaybackSystem;
class VCAInstance;


/// Told about a bus instance by the instance itself: sends learn this way that their return bus is gone.
class BusInstanceObserver : public ObserverBase
{
public:
    virtual ~BusInstanceObserver() = default;
    /// The instance is being destroyed; the observer is already out of its list.
    virtual void onDestroy(BusInstance* bus) = 0;
};

/// Follows its model: effects added to or removed from the chains and mute changes reach the playing bus.
/// Its volume (0) and pitch (1) are properties: automation, modulation and, on global buses, snapshots reach
/// the group through them, and edits of the model's fader through the strip notifications.
class BusInstance : public PropertyOwnerInstance, public MixerStripObserver, public BusModelObserver
{
public:
    BusInstance(PlaybackSystem* playback, BusModel* model, int index);
    /// Leaves its output (giving back the reference it holds on a global one) and frees its channel group; the
    /// tracks routed into it are gone before.
    ~BusInstance() override;

    /// Creates the property instances and follows the model's fader (once).
    ZEVO_RESULT initProperties();
    /// The same for this track and every track routed into it.
    ZEVO_RESULT initTrackProperties();
    /// The effects of this track and the tracks below it take their present values as their starting state: at an
    /// event's first start, once its automation holds, so that the first block is heard with it.
    ZEVO_RESULT settleTrackEffects();
    // Properties: index 0 the volume in decibels, index 1 the pitch in semitones.
    ZEVO_RESULT applyPropertyValue(uint32_t index, float value, bool force) override;
    InstanceFactory* instanceFactory() const override;
    /// An event's track takes the event's modulators; a mixer bus has none.
    void* modulatorContext() const override;
    ZEVO_RESULT onSetVolume(MixerStrip* strip, float volume) override;
    ZEVO_RESULT onSetPitch(MixerStrip* strip, float pitch) override;
    /// A playing bus follows the VCAs its model joins and leaves.
    ZEVO_RESULT onAddToVCA(MixerStrip* strip, VCAModel* vca) override;
    ZEVO_RESULT onRemoveFromVCA(MixerStrip* strip, VCAModel* vca) override;
    ZEVO_RESULT onRemoveProperty(PropertyOwner* owner, ModelProperty* property) override;

    /// Creates the channel group (with the return unit sends feed at its tail for a return bus) and the
    /// effect chains, and applies the model's values.
    ZEVO_RESULT init();
    /// Makes this bus's group a child of `output`'s group; takes over one reference on `output`. An event's
    /// track joins the input list of the track it plays into.
    ZEVO_RESULT connectOutput(BusInstance* output);
    /// Undoes `connectOutput`: the group goes back under the engine's master group, out of the mix, as a new
    /// event's master track waits for its first start; a later `connectOutput` joins it as that start does.
    ZEVO_RESULT leaveOutput();
    /// Takes a reference on the VCA of every id the model lists and joins it.
    ZEVO_RESULT attachVCAs();
    /// Applies owner level × API level × the model's API volume × base gain × every VCA's final volume.
    ZEVO_RESULT applyVolume();
    ZEVO_RESULT applyPitch();
    /// Mutes the group while the model or the game has the bus muted, and tells its effects.
    ZEVO_RESULT applyMute();
    /// Pauses the group while the game has the bus paused.
    ZEVO_RESULT applyPaused();
    /// Level set for an event's master track (public event volume).
    ZEVO_RESULT setVolume(float level);
    /// Whether the head DSP unit of the group has nothing left to play.
    ZEVO_RESULT isIdle(bool* idle) const;
    /// Reads the group's DSP clock and its parent's clock.
    ZEVO_RESULT refreshClock();
    /// Sets the clocks `refreshClock` reads (an instance brought up to an update it skipped).
    void setClocks(unsigned long long clock, unsigned long long parentClock)
    {
        mClock = clock;
        mParentClock = parentClock;
    }
    /// The volume set on the group (0 without one), read from the engine's object as the clocks are, without
    /// a handle check and lock each time; a caller on another thread than the engine's users holds the
    /// engine's update lock.
    float groupVolume() const;

    // Effect chain (zevo_playback_bus_effects.cpp).
    /// Creates the model's pre-fader and post-fader effects and adds their units around the fader.
    ZEVO_RESULT buildEffects();
    /// Takes every unit but the fader out of the group and destroys the effect instances.
    void destroyEffects();
    /// Gives this bus, its effects and the buses routed into it the event they play in.
    ZEVO_RESULT setParentEvent(EventInstance* event);
    /// Tells the event's callback interface of every plug-in effect in this bus and the buses routed into it.
    ZEVO_RESULT fireEffectCallbacks(bool created);
    /// The event goes before its tracks: the effects report their end and let go of it.
    void detachEffectsFromEvent();
    /// Sets a distance parameter of every pan effect; a negative value restores the effect model's own.
    ZEVO_RESULT setPannerDistance(int parameterIndex, float value);
    EventInstance* parentEvent() const { return mParentEvent; }

    // Channel format and metering (zevo_playback_bus_format.cpp).
    /// The fader mixes in the model's speaker mode unless pre-fader effects set it; a return bus's return
    /// unit takes the mode instead. 0 stands for the engine's software format.
    ZEVO_RESULT updateChannelFormat();
    /// Meters the input of the chain's first unit and the output of its last (outputs always under meter-all).
    ZEVO_RESULT applyMetering(bool enabled);
    ZEVO_RESULT updateFormatAndMetering();
    ZEVO_RESULT setMeteringEnabled(bool enabled);
    /// What enters the first unit of the chain and leaves its last; a null pointer is not read.
    ZEVO_RESULT getMeteringInfo(DspMeteringInfo* input, DspMeteringInfo* output);
    ZEVO_RESULT onSetInputChannelLayout(BusModel* bus, int layout) override;

    // The model's chain and mute notifications (chain edits in zevo_playback_bus_effects.cpp).
    ZEVO_RESULT onAddPreFaderEffect(BusModel* bus, int index, const ZEVO_GUID& effect) override;
    ZEVO_RESULT onRemovePreFaderEffect(BusModel* bus, int index, const ZEVO_GUID& effect) override;
    ZEVO_RESULT onAddPostFaderEffect(BusModel* bus, int index, const ZEVO_GUID& effect) override;
    ZEVO_RESULT onRemovePostFaderEffect(BusModel* bus, int index, const ZEVO_GUID& effect) override;
    ZEVO_RESULT onSetMute(BusModel* bus, bool mute) override;

    // Polyphony: event instances counted against the limits of this bus and the buses above it.
    /// Whether `event` may start: false when a bus on the way up is full and refuses further events.
    ZEVO_RESULT canStartEvent(EventInstance* event, bool* out) const;
    /// Counts `event`, stopping the oldest or quietest when full (and on the buses above with `alsoAbove`).
    ZEVO_RESULT addPolyphonyEvent(EventInstance* event, bool alsoAbove);
    /// Takes `event` out of the lists of this bus and the buses above.
    ZEVO_RESULT removePolyphonyEvent(EventInstance* event);
    /// Counts again, in start order, the events that play into this bus (after a limit or behaviour change).
    ZEVO_RESULT rebuildPolyphony();
    bool hasPolyphonyLimit() const;
    const DynamicArray<EventInstance*>& polyphonyEvents() const { return mPolyphonyEvents; }

    ChannelGroup* channelGroup() const { return mChannelGroup; }
    BusModel* model() const override { return mModel; }
    const ZEVO_GUID& id() const { return mID; }
    int index() const { return mIndex; }
    unsigned long long clock() const { return mClock; }
    BusInstance* output() const { return mOutput; }

    PlaybackSystem* mPlayback;
    BusModel* mModel;
    ZEVO_GUID mID;
    int mIndex;
    int mRefCount = 0;
    int mInputCount = 0;
    ChannelGroup* mChannelGroup = nullptr;
    BusInstance* mOutput = nullptr;
    bool mMeteringEnabled = false;
    float mApiLevel = 1.0f;
    float mOwnerLevel = 1.0f;
    /// 0 on an event's master track while its listener mask names no listener in use, else 1.
    float mListenerGain = 1.0f;
    /// Pitch of an event's master track from the instance (caller's pitch × Doppler factor).
    float mEventPitch = 1.0f;
    /// The volume and pitch properties as gain and ratio; the model's base volume stands in until the volume
    /// property has been delivered.
    float mVolumePropertyGain = 1.0f;
    bool mHasVolumeProperty = false;
    float mPitchPropertyRatio = 1.0f;
    /// The pitch last set on the group.
    float mAppliedPitch = 1.0f;
    bool mPropertiesReady = false;
    unsigned long long mClock = 0;
    unsigned long long mParentClock = 0;
    /// The engine's object behind `mChannelGroup`, checked once when the group was made: each update reads
    /// its clocks directly.
    ChannelGroupI* mGroupObject = nullptr;
    /// The buses of the same event routed into this one (tracks into their group or master track).
    DynamicArray<BusInstance*> mInputs;
    /// The VCAs that control this bus (each holds a reference taken by `attachVCAs`).
    DynamicArray<VCAInstance*> mVCAs;
    /// Set once the bus, waiting on the relinquish list for its DSP to go idle, lost its model with its bank:
    /// it is no longer found or walked, only heard to its end.
    bool mOrphaned = false;
    /// The effects in front of and behind the fader, each in signal order.
    DynamicArray<EffectInstance*> mPreFaderEffects;
    DynamicArray<EffectInstance*> mPostFaderEffects;
    /// The event whose track this bus is (null for global buses).
    EventInstance* mParentEvent = nullptr;
    /// The public interface's shadow of a global bus (ShadowBus), or null.
    void* mShadow = nullptr;
    /// The unit sends feed, for a return bus.
    DSP* mReturnDSP = nullptr;
    /// Told when this instance is destroyed (BusInstanceObserver).
    ObserverList mObservers;

private:
    /// Creates the effect at `index` of a chain and places its unit in the group.
    ZEVO_RESULT insertEffect(bool postFader, int index, const ZEVO_GUID& id);
    /// Takes the effect at `index` of a chain out of the group and destroys it.
    ZEVO_RESULT removeEffect(bool postFader, int index, const ZEVO_GUID& id);
    bool isMuted() const;

    DynamicArray<EventInstance*> mPolyphonyEvents;
};

} // namespace Zevo
