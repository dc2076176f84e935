#include "zevo_playbacksystem.h"

#include "zevo_autocleanup.h"
#include "zevo_objectlookup.h"
#include "zevo_resource_loader.h"
#include "zevo_resourcemodel.h"
#include "zevo_sound_loader.h"
#include "zevo_waveform_instance.h"

namespace Zevo {

WaveformResourceInstance::WaveformResourceInstance(PlaybackSystem* playback, WaveformResourceModel* resource,
                                                   bool stream)
    : mPlayback(playback), mID(resource->id()), mResource(resource), mRefCount(0), mStream(stream), mFailed(false)
{
}

WaveformResourceInstance::~WaveformResourceInstance()
{
    if (mResource && mResource->mInstance == this)
        mResource->mInstance = nullptr;
    if (mPlayback)
        mPlayback->forgetInstance(this);
}

ZEVO_RESULT WaveformResourceInstance::addReference()
{
    mRefCount++;
    return ZEVO_OK;
}

ZEVO_RESULT WaveformResourceInstance::releaseReference(int)
{
    if (!ZEVO_ASSERT(mRefCount > 0))
        return ZEVO_ERR_INTERNAL;
    mRefCount--;
    return ZEVO_OK;
}

ZEVO_RESULT WaveformResourceInstance::getLoadState(uint32_t* state) const
{
    *state = mFailed ? WaveformInstanceState_Error : WaveformInstanceState_Loading;
    return ZEVO_OK;
}

ZEVO_RESULT WaveformResourceInstance::waveformSourceDestroyed(WaveformResourceModel* resource)
{
    if (resource->mInstance == this)
        resource->mInstance = nullptr;
    mResource = nullptr;
    return ZEVO_OK;
}

ZEVO_RESULT WaveformResourceInstance::sourceChanged(WaveformResourceModel*) { return ZEVO_OK; }

PlaybackSystem::~PlaybackSystem()
{
    release();
    mInstances.clear();
}

ZEVO_RESULT PlaybackSystem::init(System* system, ObjectLookup* lookup, unsigned int sarnelFlags, unsigned int flags,
                                 LinkedListNode* furtherList, LinkedListNode* timelineList, int lookAhead,
                                 int idlePoolSize)
{
    mSystem = system;
    mLookup = lookup;
    mSarnelFlags = sarnelFlags;
    mFlags = flags;
    mFurtherList = furtherList;
    mTimelineList = timelineList;
    mLookAhead = lookAhead;
    mIdlePoolSize = idlePoolSize;
    mSoundLoader = ZEVO_NEW(SoundLoader);
    mResourceLoader = mSoundLoader ? ZEVO_NEW(ResourceLoader) : nullptr;
    if (!mResourceLoader) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    ZEVO_CHECK_RESULT(mSoundLoader->init(system));
    const bool threaded = !(sarnelFlags & 0x10u);
    return ZEVO_TRACE(mResourceLoader->init(system, mSoundLoader, idlePoolSize, threaded));
}

ZEVO_RESULT PlaybackSystem::update(void*, bool)
{
    // Once at the start of the update and once before the engine update; nothing plays in between yet.
    for (int pass = 0; pass < 2; pass++) {
        if (mResourceLoader)
            ZEVO_CHECK_RESULT(mResourceLoader->update(false));
        if (mSoundLoader)
            ZEVO_CHECK_RESULT(mSoundLoader->update());
    }
    return ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::release()
{
    ZEVO_RESULT result = ZEVO_OK;
    if (mResourceLoader) {
        for (int i = 0; i < mInstances.count(); i++) {
            if (mInstances[i]->isStream())
                continue;
            ZEVO_RESULT unloaded =
                mResourceLoader->unloadResource(static_cast<SampleWaveformResourceInstance*>(mInstances[i]));
            if (result == ZEVO_OK)
                result = unloaded;
        }
        ZEVO_RESULT released = mResourceLoader->release();
        if (result == ZEVO_OK)
            result = released;
    }
    while (mInstances.count() > 0) {
        WaveformResourceInstance* instance = mInstances[mInstances.count() - 1];
        instance->~WaveformResourceInstance();
        ZEVO_Memory_Free(instance);
    }
    if (mSoundLoader) {
        ZEVO_RESULT released = mSoundLoader->releaseAll();
        if (result == ZEVO_OK)
            result = released;
    }
    ZEVO_DELETE(mResourceLoader);
    ZEVO_DELETE(mSoundLoader);
    mResourceLoader = nullptr;
    mSoundLoader = nullptr;
    return result;
}

void PlaybackSystem::forgetInstance(WaveformResourceInstance* instance)
{
    for (int i = 0; i < mInstances.count(); i++) {
        if (mInstances[i] == instance) {
            mInstances.erase(i);
            return;
        }
    }
}

ZEVO_RESULT PlaybackSystem::getWaveformResourceInstance(ObjectLookup* lookup, const ZEVO_GUID& id,
                                                       WaveformResourceInstance** out)
{
    WaveformResourceModel* resource = lookup->get<WaveformResourceModel>(id);
    if (!resource)
        return ZEVO_ERR_OBJECT_NOTFOUND;
    if (resource->mInstance) {
        *out = resource->mInstance;
        return ZEVO_OK;
    }
    if (!ZEVO_ASSERT(resource->loadingMode() != WaveformLoadingMode_Undefined))
        return ZEVO_ERR_INTERNAL;
    ZEVO_CHECK_RESULT(mInstances.reserve(mInstances.count() + 1));
    WaveformResourceInstance* instance = nullptr;
    if (resource->loadingMode() == WaveformLoadingMode_Stream) {
        void* memory = ZEVO_Memory_Alloc(sizeof(StreamWaveformResourceInstance));
        instance = memory ? new (memory) StreamWaveformResourceInstance(this, resource) : nullptr;
    } else {
        void* memory = ZEVO_Memory_Alloc(sizeof(SampleWaveformResourceInstance));
        instance = memory ? new (memory) SampleWaveformResourceInstance(this, resource) : nullptr;
    }
    if (!instance) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    mInstances.add(instance);
    resource->mInstance = instance;
    *out = instance;
    return ZEVO_OK;
}

} // namespace Zevo
