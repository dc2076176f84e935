// The playing side of a bus model: an engine channel group placed under the group of the bus it outputs
// into, with the fader volume, pitch and mute of the model applied. Global buses are shared and counted.
#pragma once

#include "zevo_array.h"
#include "zevo_common.h"
#include "zevo_guid.h"
#include "zevo_playback_property.h"

namespace Zevo {

class BusModel;
class ChannelGroup;
class EffectInstance;
class EventInstance;
class PlaybackSystem;
class VCAInstance;


class BusInstance : public MixerStripObserver
{
public:
    BusInstance(PlaybackSystem* playback, BusModel* model, int index);
    /// Leaves its output (giving back the reference it holds on a global one) and frees its channel group; the
    /// tracks routed into it are gone before.
    ~BusInstance() override;

    /// Edits of the bus's strip (a tool's, through live update) reach the playing mix at once.
    ZEVO_RESULT onSetVolume(MixerStrip* strip, float volume) override;
    ZEVO_RESULT onSetPitch(MixerStrip* strip, float pitch) override;

    /// Creates the channel group; return buses need the engine's return unit and fail with 54.
    ZEVO_RESULT init();
    /// Makes this bus's group a child of `output`'s group; takes over one reference on `output`. An event's
    /// track joins the input list of the track it plays into.
    ZEVO_RESULT connectOutput(BusInstance* output);
    /// Takes a reference on the VCA of every id the model lists and joins it.
    ZEVO_RESULT attachVCAs();
    /// Applies owner level × API level × the model's API volume × base gain × every VCA's final volume.
    ZEVO_RESULT applyVolume();
    ZEVO_RESULT applyPitch();
    ZEVO_RESULT applyMute();
    /// Pauses the group while the game has the bus paused.
    ZEVO_RESULT applyPaused();
    /// Level set for an event's master track (public event volume).
    ZEVO_RESULT setVolume(float level);
    /// Whether the head DSP unit of the group has nothing left to play.
    ZEVO_RESULT isIdle(bool* idle) const;
    /// Reads the group's DSP clock and its parent's clock.
    ZEVO_RESULT refreshClock();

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
    BusModel* model() const { return mModel; }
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
    float mApiLevel = 1.0f;
    float mOwnerLevel = 1.0f;
    /// Pitch of an event's master track from the instance (caller's pitch × Doppler factor).
    float mEventPitch = 1.0f;
    unsigned long long mClock = 0;
    unsigned long long mParentClock = 0;
    /// The buses of the same event routed into this one (tracks into their group or master track).
    DynamicArray<BusInstance*> mInputs;
    /// The VCAs that control this bus (each holds a reference taken by `attachVCAs`).
    DynamicArray<VCAInstance*> mVCAs;
    /// Set while the bus waits on the relinquish list for its DSP to go idle.
    bool mRelinquished = false;
    /// The effects in front of and behind the fader, each in signal order.
    DynamicArray<EffectInstance*> mPreFaderEffects;
    DynamicArray<EffectInstance*> mPostFaderEffects;
    /// The event whose track this bus is (null for global buses).
    EventInstance* mParentEvent = nullptr;
    /// The public interface's shadow of a global bus (ShadowBus), or null.
    void* mShadow = nullptr;

private:
    DynamicArray<EventInstance*> mPolyphonyEvents;
};

} // namespace Zevo
