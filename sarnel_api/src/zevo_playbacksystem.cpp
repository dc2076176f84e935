#include "zevo_playbacksystem.h"

#include "zevo_objectlookup.h"
#include "zevo_resourcemodel.h"

namespace Zevo {

WaveformResourceInstance::WaveformResourceInstance(WaveformResourceModel* resource, bool stream)
    : mID(resource->id()), mResource(resource), mRefCount(0), mStream(stream), mFailed(false)
{
}

WaveformResourceInstance::~WaveformResourceInstance()
{
    if (mResource && mResource->mInstance == this)
        mResource->mInstance = nullptr;
}

ZEVO_RESULT WaveformResourceInstance::addReference()
{
    mRefCount++;
    return ZEVO_OK;
}

ZEVO_RESULT WaveformResourceInstance::releaseReference(int flag)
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

ZEVO_RESULT WaveformResourceInstance::sourceChanged(WaveformResourceModel* resource) { return ZEVO_OK; }

PlaybackSystem::~PlaybackSystem()
{
    for (int i = 0; i < mInstances.count(); i++) {
        mInstances[i]->~WaveformResourceInstance();
        ZEVO_Memory_Free(mInstances[i]);
    }
    mInstances.clear();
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
    void* memory = ZEVO_Memory_Alloc(sizeof(WaveformResourceInstance));
    if (!memory) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    WaveformResourceInstance* instance =
        new (memory) WaveformResourceInstance(resource, resource->loadingMode() == WaveformLoadingMode_Stream);
    mInstances.add(instance);
    resource->mInstance = instance;
    *out = instance;
    return ZEVO_OK;
}

} // namespace Zevo
