#include "zevo_waveform_instance.h"

#include "zevo.h"
#include "zevo_debug.h"
#include "zevo_guid.h"
#include "zevo_held.h"
#include "zevo_resource_loader.h"
#include "zevo_resourcemodel.h"
#include "zevo_sound_loader.h"

namespace Zevo {

SampleWaveformResourceInstance::~SampleWaveformResourceInstance()
{
    if (mInfo.loadState() != ResourceLoadingInfo::LoadState_Unloaded)
        ZEVO_ASSERT_FAILED("mInfo.mLoadState == ResourceLoadingInfo::LoadState_Unloaded");
}

ZEVO_RESULT SampleWaveformResourceInstance::addReference()
{
    mRefCount++;
    ResourceLoader* loader = mPlayback ? mPlayback->resourceLoader() : nullptr;
    if (mRefCount == 1 && loader && mResource)
        return ZEVO_TRACE(loader->acquireResource(this));
    return ZEVO_OK;
}

ZEVO_RESULT SampleWaveformResourceInstance::releaseReference(int)
{
    if (!ZEVO_ASSERT(mRefCount > 0))
        return ZEVO_ERR_INTERNAL;
    mRefCount--;
    ResourceLoader* loader = mPlayback ? mPlayback->resourceLoader() : nullptr;
    if (mRefCount == 0 && loader)
        return ZEVO_TRACE(loader->releaseResource(this, mResource != nullptr));
    return ZEVO_OK;
}

ZEVO_RESULT SampleWaveformResourceInstance::getLoadState(uint32_t* state) const
{
    if (!mPlayback || !mPlayback->resourceLoader())
        return WaveformResourceInstance::getLoadState(state);
    if (mInfo.sound())
        *state = WaveformInstanceState_Loaded;
    else if (mInfo.loadState() == ResourceLoadingInfo::LoadState_Error)
        *state = WaveformInstanceState_Error;
    else
        *state = WaveformInstanceState_Loading;
    return ZEVO_OK;
}

ZEVO_RESULT SampleWaveformResourceInstance::playableSound(Sound** out)
{
    *out = nullptr;
    Sound* loaded = mInfo.sound();
    const uint32_t generation = mInfo.generation();
    if (!loaded) {
        mSubsound = nullptr;
        mResolved = false;
        return mInfo.loadState() == ResourceLoadingInfo::LoadState_Error ? ZEVO_ERR_NOT_LOADED : ZEVO_OK;
    }
    if (!mResolved || generation != mResolvedGeneration) {
        Sound* sub = loaded;
        if (mResource && mResource->source())
            ZEVO_CHECK_RESULT(loaded->getSubSound(0, &sub));
        mSubsound = sub;
        mResolvedGeneration = generation;
        mResolved = true;
    }
    *out = mSubsound;
    return ZEVO_OK;
}

ZEVO_RESULT SampleWaveformResourceInstance::sourceChanged(WaveformResourceModel*, bool)
{
    ResourceLoader* loader = mPlayback ? mPlayback->resourceLoader() : nullptr;
    if (!loader)
        return ZEVO_OK;
    if (mRefCount == 0) {
        // Data kept idle was read from the bank that goes, in place for a bank in memory: it goes with the
        // bank, as the bank's other idle data did, and so does this instance.
        if (mInfo.loadState() == ResourceLoadingInfo::LoadState_Idle)
            return ZEVO_TRACE(loader->releaseResource(this, false));
        return ZEVO_OK;
    }
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "SampleWaveformResourceInstance::waveformSourceChanged",
             "Force unload sample data %s due to bank unload\n", GuidText(mID).c_str());
    return ZEVO_TRACE(loader->reloadResource(this));
}

ZEVO_RESULT SampleWaveformResourceInstance::waveformSourceDestroyed(WaveformResourceModel* resource)
{
    ResourceLoader* loader = mPlayback ? mPlayback->resourceLoader() : nullptr;
    if (loader)
        ZEVO_CHECK_RESULT(loader->unloadResource(this));
    WaveformResourceInstance::waveformSourceDestroyed(resource);
    if (loader && mRefCount == 0)
        return ZEVO_TRACE(loader->releaseResource(this, false));
    return ZEVO_OK;
}

StreamWaveformResourceInstance::~StreamWaveformResourceInstance()
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    SoundLoader* loader = mPlayback ? mPlayback->soundLoader() : nullptr;
    for (int i = 0; i < mSounds.count(); i++) {
        if (loader)
            loader->releaseSound(mSounds[i]);
        else
            mSounds[i]->release();
    }
    mSounds.clear();
}

ZEVO_RESULT StreamWaveformResourceInstance::releaseReference(int flag)
{
    ZEVO_CHECK_RESULT(WaveformResourceInstance::releaseReference(flag));
    // Nothing finds an instance without its resource again: a bank loaded anew makes a new one.
    if (mRefCount == 0 && !mResource)
        destroy();
    return ZEVO_OK;
}

ZEVO_RESULT StreamWaveformResourceInstance::waveformSourceDestroyed(WaveformResourceModel* resource)
{
    ZEVO_CHECK_RESULT(WaveformResourceInstance::waveformSourceDestroyed(resource));
    if (mRefCount == 0)
        destroy();
    return ZEVO_OK;
}

ZEVO_RESULT StreamWaveformResourceInstance::sourceChanged(WaveformResourceModel*, bool fromFile)
{
    // The runtime's own calls on the groups, units and sounds it holds.
    Held::MakerCall maker;
    if (fromFile || mSounds.count() == 0)
        return ZEVO_OK;
    debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "StreamWaveformResourceInstance::waveformSourceChanged",
             "Force unload stream data %s due to bank unload\n", GuidText(mID).c_str());
    mCuts++;
    // Released now, not deferred: a stream still opening reads the memory too, and the release waits for it.
    ZEVO_RESULT result = ZEVO_OK;
    for (int i = 0; i < mSounds.count(); i++) {
        ZEVO_RESULT released = mSounds[i]->release();
        if (result == ZEVO_OK)
            result = released;
    }
    mSounds.clear();
    return ZEVO_TRACE(result);
}

void StreamWaveformResourceInstance::destroy()
{
    this->~StreamWaveformResourceInstance();
    ZEVO_Memory_Free(this);
}

ZEVO_RESULT StreamWaveformResourceInstance::getLoadState(uint32_t* state) const
{
    *state = mFailed || !mResource ? WaveformInstanceState_Error : WaveformInstanceState_Loaded;
    return ZEVO_OK;
}

ZEVO_RESULT StreamWaveformResourceInstance::createStreamSound(Sound** sound)
{
    SoundLoader* loader = mPlayback ? mPlayback->soundLoader() : nullptr;
    if (!loader || !mResource)
        return ZEVO_ERR_NOT_READY;
    ZEVO_CHECK_RESULT(mSounds.reserve(mSounds.count() + 1));
    // Without loader threads the update loads sample data in place, and so it opens streams: the stream is
    // ready within the update that starts its instrument, which then plays it at its scheduled clock. Opened
    // without blocking, its readiness would follow the engine's open thread in wall-clock time, which a
    // non-real-time mix outruns.
    ResourceLoader* samples = mPlayback->resourceLoader();
    const bool nonBlocking = !samples || samples->isThreaded();
    ZEVO_CHECK_RESULT(loader->createSound(mResource, nullptr, nonBlocking, sound));
    mSounds.add(*sound);
    return ZEVO_OK;
}

ZEVO_RESULT StreamWaveformResourceInstance::playableSound(Sound* stream, Sound** out)
{
    *out = nullptr;
    int state = 0;
    ZEVO_CHECK_RESULT(stream->getOpenState(&state));
    // A failed open never becomes ready: it ends the play instead of keeping it waiting in silence.
    if (state == ZEVO_OPENSTATE_FAILED)
        return ZEVO_ERR_FILE_BAD;
    if (state != ZEVO_OPENSTATE_READY && state != ZEVO_OPENSTATE_STREAMING)
        return ZEVO_OK;
    Sound* sub = stream;
    if (mResource && mResource->source())
        ZEVO_CHECK_RESULT(stream->getSubSound(0, &sub));
    if (!sub)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(sub->getOpenState(&state));
    if (state == ZEVO_OPENSTATE_FAILED)
        return ZEVO_ERR_FILE_BAD;
    if (state == ZEVO_OPENSTATE_READY || state == ZEVO_OPENSTATE_STREAMING)
        *out = sub;
    return ZEVO_OK;
}

bool StreamWaveformResourceInstance::hasFailed(Sound* stream, Sound* playing)
{
    int state = 0;
    if (stream->getOpenState(&state) != ZEVO_OK || state == ZEVO_OPENSTATE_FAILED)
        return true;
    if (playing && playing != stream && (playing->getOpenState(&state) != ZEVO_OK || state == ZEVO_OPENSTATE_FAILED))
        return true;
    return false;
}

ZEVO_RESULT StreamWaveformResourceInstance::releaseStreamSound(Sound* sound)
{
    for (int i = 0; i < mSounds.count(); i++) {
        if (mSounds[i] == sound) {
            mSounds.erase(i);
            return ZEVO_TRACE(mPlayback->soundLoader()->releaseSound(sound));
        }
    }
    return ZEVO_ERR_INVALID_PARAM;
}

} // namespace Zevo
