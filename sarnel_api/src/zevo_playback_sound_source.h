// What an instrument instance plays when it is not a waveform resource: the sound a game hands over for a
// programmer instrument, played once it (or the subsound it names) has opened and handed back to the game
// when the instrument goes; and the effect an effect instrument plays as a generator.
#pragma once

#include "zevo_common.h"

namespace Zevo {

class Channel;
class ChannelGroup;
class EffectInstance;
class EffectInstrumentModel;
class EventInstance;
class PlaybackSystem;
class ProgrammerInstrumentModel;
class Sound;
class System;

/// The sound of one instrument instance, owned by it and destroyed with it.
class SoundSource
{
public:
    virtual ~SoundSource() = default;
    /// Whether it can be played now.
    virtual ZEVO_RESULT isReady(bool* ready) = 0;
    /// The sound it plays once ready (null: it plays no sound, an effect).
    virtual Sound* sound() const = 0;
    /// Starts its channel in `group` with the owning event's priority.
    virtual ZEVO_RESULT play(System* system, ChannelGroup* group, bool paused, int priority, Channel** channel);
};

/// The sound the event's game supplies for a programmer instrument.
class ProgrammerSoundSource : public SoundSource
{
public:
    /// Asks the event's programmer-sound callback for the sound; without one `*out` is null and the result
    /// ZEVO_OK (the instrument plays nothing).
    static ZEVO_RESULT create(ProgrammerInstrumentModel* instrument, EventInstance* event, SoundSource** out);
    ProgrammerSoundSource(ProgrammerInstrumentModel* instrument, EventInstance* event, Sound* sound, int subsoundIndex);
    /// Hands the sound back through the event's callback.
    ~ProgrammerSoundSource() override;
    ProgrammerSoundSource(const ProgrammerSoundSource&) = delete;
    ProgrammerSoundSource& operator=(const ProgrammerSoundSource&) = delete;
    /// Ready once the sound (its subsound when the game named one) is open; it is then set to loop forward so
    /// that the instrument's loop count decides how often it plays.
    ZEVO_RESULT isReady(bool* ready) override;
    Sound* sound() const override { return mSubsound; }

private:
    ProgrammerInstrumentModel* mInstrument;
    EventInstance* mParentEvent;
    Sound* mParentSound;
    /// What is played: the parent sound itself for a negative index, else its subsound once fetched.
    Sound* mSubsound;
    int mSubsoundIndex;
};

/// An effect played as the sound of an effect instrument: its unit is the channel's source.
class EffectSoundSource : public SoundSource
{
public:
    /// Builds a new instance of the instrument's effect for `event` and tells the event's game of it.
    static ZEVO_RESULT create(EffectInstrumentModel* instrument, EventInstance* event, SoundSource** out);
    EffectSoundSource(EffectInstance* effect, PlaybackSystem* playback) : mEffect(effect), mPlaybackSystem(playback) { }
    /// Tells the game the effect goes, then destroys it.
    ~EffectSoundSource() override;
    EffectSoundSource(const EffectSoundSource&) = delete;
    EffectSoundSource& operator=(const EffectSoundSource&) = delete;
    ZEVO_RESULT isReady(bool* ready) override
    {
        *ready = true;
        return ZEVO_OK;
    }
    Sound* sound() const override { return nullptr; }
    ZEVO_RESULT play(System* system, ChannelGroup* group, bool paused, int priority, Channel** channel) override;

private:
    EffectInstance* mEffect;
    PlaybackSystem* mPlaybackSystem;
};

} // namespace Zevo
