// The playback core's VCA instances: one per VCA model under the global index, reference-counted.
#include "zevo_autocleanup.h"
#include "zevo_debug.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_vca.h"
#include "zevo_playbacksystem.h"
#include "zevo_shadow_mixer.h"
#include "zevo_vcamodel.h"

namespace Zevo {

ZEVO_RESULT PlaybackSystem::createVCAFor(const ZEVO_GUID& id, VCAInstance** out)
{
    if (mVCAInstances.get(id, GLOBAL_INDEX)) {
        ZEVO_ASSERT_FAILED("!mVCAInstanceRepo->contains(id)");
        return ZEVO_ERR_INTERNAL;
    }
    VCAModel* model = mLookup ? mLookup->get<VCAModel>(id) : nullptr;
    if (!model) {
        ZEVO_ASSERT_FAILED("vcaModel");
        return ZEVO_ERR_INVALID_PARAM;
    }
    VCAInstance* vca = poolNew<VCAInstance>(ZEVO_SRC, __LINE__, this, model);
    if (!vca) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    // The reference handed out is held from the start, so that a chain that comes back here and lets go
    // again cannot free the instance under construction.
    vca->mRefCount = 1;
    RepositoryTransaction transaction(mVCAInstances);
    ZEVO_RESULT result = mVCAInstances.add(id, GLOBAL_INDEX, vca);
    // The controlling VCAs: each is found or created with one more reference. A chain that comes back here
    // finds this (pending) instance and is refused.
    const DynamicArray<ZEVO_GUID>& controllers = model->vcaList();
    for (int i = 0; result == ZEVO_OK && i < controllers.count(); i++) {
        VCAInstance* controller = nullptr;
        result = acquireVCAInstance(controllers[i], GLOBAL_INDEX, &controller);
        if (result == ZEVO_OK) {
            result = controller->addControlledVCA(vca);
            if (result != ZEVO_OK)
                releaseVCAInstance(controller);
        }
    }
    if (result == ZEVO_OK)
        result = vca->initProperties();
    if (result == ZEVO_OK)
        result = linkCreatedVCAInstance(vca);
    if (result != ZEVO_OK) {
        transaction.rollback();
        releaseVCAInstance(vca);
        return ZEVO_TRACE(result);
    }
    transaction.commit();
    *out = vca;
    return ZEVO_OK;
}

void PlaybackSystem::destroyVCA(VCAInstance* instance)
{
    // Its references on the VCAs that control it go back with it.
    DynamicArray<VCAInstance*> controllers;
    controllers.append(instance->mControlling.data(), instance->mControlling.count());
    instance->detachAll();
    mVCAInstances.remove(instance->model()->id(), GLOBAL_INDEX);
    poolDelete(instance, ZEVO_SRC, __LINE__);
    for (int i = 0; i < controllers.count(); i++)
        if (releaseVCAInstance(controllers[i]) != ZEVO_OK)
            ZEVO_ASSERT_FAILED("releaseVCAInstance(controller) == ZEVO_OK");
}

ZEVO_RESULT PlaybackSystem::acquireVCAInstance(const ZEVO_GUID& id, int index, VCAInstance** out)
{
    VCAInstance* vca = mVCAInstances.get(id, index);
    if (!vca && index != GLOBAL_INDEX)
        vca = mVCAInstances.get(id, GLOBAL_INDEX);
    if (vca) {
        vca->mRefCount++;
        *out = vca;
        return ZEVO_OK;
    }
    return ZEVO_TRACE(createVCAFor(id, out));
}

ZEVO_RESULT PlaybackSystem::releaseVCAInstance(VCAInstance* instance)
{
    if (!instance) {
        ZEVO_ASSERT_FAILED("instance");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (--instance->mRefCount > 0)
        return ZEVO_OK;
    if (instance->mRefCount < 0) {
        ZEVO_ASSERT_FAILED("mRefCount >= 0");
        return ZEVO_ERR_INTERNAL;
    }
    destroyVCA(instance);
    return ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::createVCAInstance(const ZEVO_GUID& id, VCAInstance** out)
{
    ++mInstanceIndexCounter;
    VCAInstance* vca = nullptr;
    ZEVO_CHECK_RESULT(createVCAFor(id, &vca));
    if (out)
        *out = vca;
    return ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::onCreateVCA(const ZEVO_GUID& id)
{
    // Before init there is nothing to play through.
    return mSystem ? ZEVO_TRACE(createVCAInstance(id, nullptr)) : ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::onDestroyVCA(VCAModel* model)
{
    VCAInstance* vca = mVCAInstances.get(model->id(), GLOBAL_INDEX);
    if (!vca)
        return ZEVO_OK;
    // The model goes: its instance leaves every bus and VCA and is freed, without a repository entry.
    vca->detachAll();
    mVCAInstances.remove(model->id(), GLOBAL_INDEX);
    poolDelete(vca, ZEVO_SRC, __LINE__);
    return ZEVO_OK;
}

} // namespace Zevo
