#include "zevo_sound_loader.h"

#include "zevo.h"
#include "zevo_bankmodel.h"
#include "zevo_debug.h"
#include "zevo_held.h"
#include "zevo_resourcemodel.h"
#include "zevo_runtimestring.h"
#include "zevo_sound_types.h"

namespace Zevo {

namespace {

const int OPEN_READY = 0;
const int OPEN_FAILED = 2;

int openState(Sound* sound)
{
    int state = OPEN_FAILED;
    if (sound->getOpenState(&state) != ZEVO_OK)
        return OPEN_FAILED;
    return state;
}

} // namespace

ZEVO_RESULT SoundLoader::init(System* system)
{
    if (mSystem)
        ZEVO_ASSERT_FAILED("!mSystem");
    mSystem = system;
    return ZEVO_OK;
}

ZEVO_RESULT SoundLoader::modeFor(const WaveformResourceModel* resource, bool nonBlocking, unsigned int* mode)
{
    unsigned int bits = 0;
    switch (resource->loadingMode()) {
    case 0: bits = ZEVO_CREATECOMPRESSEDSAMPLE; break;
    case 1: bits = ZEVO_CREATESAMPLE; break;
    case WaveformLoadingMode_Stream: bits = ZEVO_CREATESTREAM | ZEVO_OPENONLY; break;
    default: ZEVO_ASSERT_FAILED("false"); break;
    }
    if (nonBlocking)
        bits |= ZEVO_NONBLOCKING;
    const WaveformSource* source = resource->source();
    if (!source) {
        // A loose file's stream is played as it is opened: opened only, its buffer would never be
        // filled (a bank's stream is filled as its sub-sound is chosen) and it would play silence.
        bits &= ~ZEVO_OPENONLY;
        *mode = bits | SOUND_MODE_NO_TAG_SCAN | SOUND_MODE_MPEG_SEARCH | ZEVO_ACCURATETIME | SOUND_MODE_LOOP;
        return ZEVO_OK;
    }
    if (!source->mBank) {
        ZEVO_ASSERT_FAILED("bank");
        return ZEVO_ERR_INTERNAL;
    }
    bits |= SOUND_MODE_NO_TAG_SCAN | SOUND_MODE_LOOP;
    if ((bits & ZEVO_CREATECOMPRESSEDSAMPLE) && (source->mBank->mLoadFlags & BANK_LOAD_DECOMPRESS_SAMPLES))
        bits = (bits & ~ZEVO_CREATECOMPRESSEDSAMPLE) | ZEVO_CREATESAMPLE;
    if (!(source->mBank->mExportFlags & 2u))
        bits |= SOUND_MODE_SKIP_NAMES;
    *mode = bits;
    return ZEVO_OK;
}

ZEVO_RESULT SoundLoader::createSound(const WaveformResourceModel* resource, File* sharedFile, bool nonBlocking,
                                     Sound** sound)
{
    unsigned int mode = 0;
    ZEVO_CHECK_RESULT(modeFor(resource, nonBlocking, &mode));
    const WaveformSource* source = resource->source();
    if (source) {
        if ((int32_t)source->mSoundBankIndex < 0) {
            ZEVO_ASSERT_FAILED("source->mSoundBankIndex >= 0");
            return ZEVO_ERR_INTERNAL;
        }
        if ((int32_t)source->mSubsoundIndex < 0) {
            ZEVO_ASSERT_FAILED("source->mSubsoundIndex >= 0");
            return ZEVO_ERR_INTERNAL;
        }
        ZEVO_CHECK_RESULT(source->mBank->createSound(mSystem, sharedFile, mode, (int)source->mSoundBankIndex,
                                                     (int)source->mSubsoundIndex, sound));
    } else {
        RuntimeString path;
        ZEVO_CHECK_RESULT(resource->getPath(&path));
        ZEVO_CHECK_RESULT(mSystem->createSound(path.c_str(), mode, nullptr, sound));
    }
    // The sound is the runtime's: a game that reaches it through a channel cannot release it. A sound that
    // cannot be held is not handed out.
    const ZEVO_RESULT held = Held::hold(*sound, true);
    if (held != ZEVO_OK) {
        traceResult(held, ZEVO_SRC, __LINE__);
        (void)ZEVO_TRACE(releaseSound(*sound));
        *sound = nullptr;
    }
    return held;
}

ZEVO_RESULT SoundLoader::releaseSound(Sound* sound)
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    if (!sound)
        return ZEVO_OK;
    const int state = openState(sound);
    if (state == OPEN_READY || state == OPEN_FAILED)
        return ZEVO_TRACE(sound->release());
    // Still opening: released once its open has ended, or, with no room to keep it, now (the release waits
    // for the open) rather than never.
    if (mDeferred.add(sound) == ZEVO_OK)
        return ZEVO_OK;
    return ZEVO_TRACE(sound->release());
}

ZEVO_RESULT SoundLoader::releaseSounds(bool force)
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    for (int i = mDeferred.count() - 1; i >= 0; i--) {
        Sound* sound = mDeferred[i];
        const int state = force ? OPEN_READY : openState(sound);
        if (state != OPEN_READY && state != OPEN_FAILED)
            continue;
        mDeferred.erase(i);
        ZEVO_CHECK_RESULT(sound->release());
    }
    return ZEVO_OK;
}

} // namespace Zevo
