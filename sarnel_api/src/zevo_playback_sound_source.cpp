/*
 * Gives an instrument something to play other than a waveform resource: a sound borrowed from the
 * game, or an effect unit used as a generator. A source is obtained through the event's callbacks,
 * has to report itself ready, and then starts a channel. Destruction undoes what creation did, so
 * each source must be deleted exactly once, while its event and the objects it points to are still
 * alive.
 */
#include "zevo_playback_sound_source.h"

#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_instrumentmodel.h"
#include "zevo_playback_effect.h"
#include "zevo_playback_effect_factory.h"
#include "zevo_playback_event.h"
#include "zevo_playbacksystem.h"

namespace Zevo {

namespace {

/// Open and playable: ready, or a stream that is streaming.
bool isOpen(int state) { return state == ZEVO_OPENSTATE_READY || state == ZEVO_OPENSTATE_STREAMING; }

} // namespace

ZEVO_RESULT SoundSource::play(System* system, ChannelGroup* group, bool paused, int priority, Channel** channel)
{
    *channel = nullptr;
    Sound* playing = sound();
    // A subsound that isReady has not fetched yet is null here, so calling too early ends in this
    // error with *channel null.
    if (!playing)
        return ZEVO_ERR_NOT_LOADED;
    ZEVO_CHECK_RESULT(system->playSound(playing, group, paused, channel));
    return ZEVO_TRACE((*channel)->setPriority(priority));
}

ZEVO_RESULT ProgrammerSoundSource::create(ProgrammerInstrumentModel* instrument, EventInstance* event, SoundSource** out)
{
    *out = nullptr;
    Sound* sound = nullptr;
    int subsoundIndex = -1;
    ZEVO_CHECK_RESULT(event->createProgrammerSoundImpl(instrument->id(), instrument->mInstrumentName.c_str(), &sound,
                                                       &subsoundIndex));
    if (!sound)
        return ZEVO_OK;
    *out = poolNew<ProgrammerSoundSource>(ZEVO_SRC, __LINE__, instrument, event, sound, subsoundIndex);
    if (!*out) {
        // The game still gets its sound back.
        if (event->destroyProgrammerSoundImpl(instrument->id(), instrument->mInstrumentName.c_str(), sound,
                                              subsoundIndex) != ZEVO_OK)
            ZEVO_ASSERT_FAILED("destroyProgrammerSoundImpl == ZEVO_OK");
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    return ZEVO_OK;
}

// A negative index means the parent sound itself is played, so mSubsound is set at once; with an
// index of 2 it stays null until isReady fetches subsound 2.
ProgrammerSoundSource::ProgrammerSoundSource(ProgrammerInstrumentModel* instrument, EventInstance* event, Sound* sound,
                                             int subsoundIndex)
    : mInstrument(instrument), mParentEvent(event), mParentSound(sound),
      mSubsound(subsoundIndex < 0 ? sound : nullptr), mSubsoundIndex(subsoundIndex)
{
}

// Hands back the parent sound with the index create received, not the subsound played. A failing
// callback only raises an assertion, as a destructor has no result to return.
ProgrammerSoundSource::~ProgrammerSoundSource()
{
    if (mParentEvent->destroyProgrammerSoundImpl(mInstrument->id(), mInstrument->mInstrumentName.c_str(), mParentSound,
                                                 mSubsoundIndex)
        != ZEVO_OK)
        ZEVO_ASSERT_FAILED("mParentEvent->destroyProgrammerSoundImpl( mInstrument->id().value(), "
                           "mInstrument->instrumentName(), mParentSound, mSubsoundIndex) == ZEVO_OK");
}

ZEVO_RESULT ProgrammerSoundSource::isReady(bool* ready)
{
    *ready = false;
    int state = ZEVO_OPENSTATE_MAX;
    // Entered until the subsound has been fetched. While the parent is still opening, the call
    // ends with ZEVO_OK and *ready false, so it can be repeated.
    if (!mSubsound) {
        (void)ZEVO_ASSERT(mSubsoundIndex >= 0);
        ZEVO_CHECK_RESULT(mParentSound->getOpenState(&state));
        if (isOpen(state))
            ZEVO_CHECK_RESULT(mParentSound->getSubSound(mSubsoundIndex, &mSubsound));
        if (!mSubsound)
            return ZEVO_OK;
    }
    ZEVO_CHECK_RESULT(mSubsound->getOpenState(&state));
    if (!isOpen(state))
        return ZEVO_OK;
    unsigned int mode = 0;
    ZEVO_CHECK_RESULT(mSubsound->getMode(&mode));
    if (!(mode & ZEVO_LOOP_FORWARD)) {
        // Whatever mode the game opened it with, the instrument's loop count decides how often it plays.
        ZEVO_CHECK_RESULT(mSubsound->setMode((mode & ~(ZEVO_LOOP_DISABLED | ZEVO_LOOP_PINGPONG)) | ZEVO_LOOP_FORWARD));
        // The state is read again after the mode change. Only READY passes here; STREAMING, which
        // was enough above, ends in ZEVO_ERR_INTERNAL.
        ZEVO_CHECK_RESULT(mSubsound->getOpenState(&state));
        if (state != ZEVO_OPENSTATE_READY) {
            ZEVO_ASSERT_FAILED("openState == ZEVO_OPENSTATE_READY");
            return ZEVO_ERR_INTERNAL;
        }
    }
    *ready = true;
    return ZEVO_OK;
}

ZEVO_RESULT EffectSoundSource::create(EffectInstrumentModel* instrument, EventInstance* event, SoundSource** out)
{
    *out = nullptr;
    PlaybackSystem* playback = event->playback();
    EffectInstance* effect = nullptr;
    ZEVO_CHECK_RESULT(playback->effectFactory()->create(instrument->mEffect, playback->nextEffectIndex(), event, nullptr,
                                                        &effect));
    // The callback comes before the source object exists, so if it fails the effect is destroyed
    // without a destroyed callback.
    ZEVO_RESULT result = effect->fireCreatedCallback();
    if (result == ZEVO_OK) {
        *out = poolNew<EffectSoundSource>(ZEVO_SRC, __LINE__, effect, playback);
        if (*out)
            return ZEVO_OK;
        ZEVO_ASSERT_FAILED("_memory");
        result = ZEVO_ERR_MEMORY;
        // The game was told of this effect, so it is also told that it goes before the unit is
        // destroyed.
        if (effect->fireDestroyedCallback() != ZEVO_OK)
            ZEVO_ASSERT_FAILED("effect->fireDestroyedCallback() == ZEVO_OK");
    }
    if (playback->effectFactory()->destroy(effect) != ZEVO_OK)
        ZEVO_ASSERT_FAILED("effectFactory()->destroy(effect) == ZEVO_OK");
    return ZEVO_TRACE(result);
}

EffectSoundSource::~EffectSoundSource()
{
    // A game whose callback fails does not keep the unit alive.
    if (mEffect->fireDestroyedCallback() != ZEVO_OK)
        ZEVO_ASSERT_FAILED("mEffect->fireDestroyedCallback() == ZEVO_OK");
    // Comes after the callback, which thus still sees a live effect.
    if (mPlaybackSystem->effectFactory()->destroy(mEffect) != ZEVO_OK)
        ZEVO_ASSERT_FAILED("mPlaybackSystem->effectFactory()->destroy(mEffect) == ZEVO_OK");
}

ZEVO_RESULT EffectSoundSource::play(System* system, ChannelGroup* group, bool paused, int priority, Channel** channel)
{
    *channel = nullptr;
    ZEVO_CHECK_RESULT(system->playDSP(mEffect->dsp(), group, paused, channel));
    return ZEVO_TRACE((*channel)->setPriority(priority));
}

} // namespace Zevo
