#include "zevo_playback_sound_source.h"

#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_instrumentmodel.h"
#include "zevo_playback_event.h"

namespace Zevo {

namespace {

/// Open and playable: ready, or a stream that is streaming.
bool isOpen(int state) { return state == ZEVO_OPENSTATE_READY || state == ZEVO_OPENSTATE_STREAMING; }

} // namespace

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

ProgrammerSoundSource::ProgrammerSoundSource(ProgrammerInstrumentModel* instrument, EventInstance* event, Sound* sound,
                                             int subsoundIndex)
    : mInstrument(instrument), mParentEvent(event), mParentSound(sound),
      mSubsound(subsoundIndex < 0 ? sound : nullptr), mSubsoundIndex(subsoundIndex)
{
}

ProgrammerSoundSource::~ProgrammerSoundSource()
{
    if (mParentEvent->destroyProgrammerSoundImpl(mInstrument->id(), mInstrument->mInstrumentName.c_str(), mParentSound,
                                                 mSubsoundIndex)
        != ZEVO_OK)
        ZEVO_ASSERT_FAILED("mParentEvent->destroyProgrammerSoundImpl( mInstrument->id().value(), "
                           "mInstrument->instrumentName(), mParentSound, mSubsoundIndex) == ZEVO_OK");
}

ZEVO_RESULT ProgrammerSoundSource::readySound(Sound** sound)
{
    *sound = nullptr;
    int state = ZEVO_OPENSTATE_MAX;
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
        ZEVO_CHECK_RESULT(mSubsound->getOpenState(&state));
        if (state != ZEVO_OPENSTATE_READY) {
            ZEVO_ASSERT_FAILED("openState == ZEVO_OPENSTATE_READY");
            return ZEVO_ERR_INTERNAL;
        }
    }
    *sound = mSubsound;
    return ZEVO_OK;
}

} // namespace Zevo
