/*
 * Pairs the caller's bus and VCA shadows with their playback instances, through one set of
 * templates that StripTraits adapts to either kind. A pair has two links, shadow to instance and
 * instance to shadow, and the functions here set and clear them together. Either side may appear
 * first: linkCreated joins a new instance to a waiting shadow, linkShadow joins a shadow to an
 * instance that already runs. The shadow's side is written through setInstance under the command
 * lock. A pairing whose two sides disagree raises an assertion.
 */
#include "zevo_shadow_mixer.h"

#include "zevo_asynccommand.h"
#include "zevo_asyncmanager.h"
#include "zevo_busmodel.h"
#include "zevo_debug.h"
#include "zevo_memory.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_vca.h"
#include "zevo_playbacksystem.h"
#include "zevo_runtime_manager.h"
#include "zevo_vcamodel.h"

#include <new>

namespace Zevo {

namespace {

/// What differs between the two kinds of shadow: their model, instance and the texts of their assertions.
template <typename Shadow> struct StripTraits;

template <> struct StripTraits<ShadowBus>
{
    typedef BusModel Model;
    typedef BusInstance Instance;
    // Must equal the kind the shadow's constructor passes to ShadowStrip: resolveShadow asks the
    // handle system for this kind, and its downcast relies on the match.
    static constexpr HandleKind kind = HandleKind::Bus;
    static const char* unlinkedInstance() { return "busInstance->getShadow() == 0"; }
    static const char* otherShadow() { return "busInstance->getShadow() == busShadow"; }
    static const char* otherInstance() { return "busShadow->getInstance() == busInstance"; }
    // Null simply means that no instance exists yet; linkShadow does not treat it as an error.
    static Instance* find(PlaybackSystem* playback, Model* model)
    {
        return playback->findBusInstance(model->id(), GLOBAL_INDEX);
    }
};

template <> struct StripTraits<ShadowVCA>
{
    typedef VCAModel Model;
    typedef VCAInstance Instance;
    static constexpr HandleKind kind = HandleKind::VCA;
    static const char* unlinkedInstance() { return "vcaInstance->getShadow() == 0"; }
    static const char* otherShadow() { return "vcaInstance->getShadow() == vcaShadow"; }
    static const char* otherInstance() { return "vcaShadow->getInstance() == vcaInstance"; }
    static Instance* find(PlaybackSystem* playback, Model* model) { return playback->findVCAInstance(model->id()); }
};

// Makes a shadow in three steps: construct it, give it a handle, then publish it in the model. The
// model's link is written last, so when no handle can be had the block is destroyed and the model
// still counts as having no shadow, which lets a later call try again.
template <typename Shadow> ZEVO_RESULT createShadow(Manager* manager, typename StripTraits<Shadow>::Model* model,
                                                    Shadow** out)
{
    *out = nullptr;
    if (model->mGlobalShadowInstance) {
        ZEVO_ASSERT_FAILED("model->getGlobalShadowInstance() == 0");
        return ZEVO_ERR_INTERNAL;
    }
    void* block = ZEVO_Memory_Calloc(sizeof(Shadow));
    if (!block) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    Shadow* shadow = new (block) Shadow();
    shadow->mManager = manager;
    shadow->mModel = model;
    ZEVO_RESULT result = WeakHandleSystem::allocHandle(manager->mManagerIndex, shadow);
    if (result != ZEVO_OK) {
        shadow->~Shadow();
        ZEVO_Memory_Free(block);
        return ZEVO_TRACE(result);
    }
    model->mGlobalShadowInstance = shadow;
    *out = shadow;
    return ZEVO_OK;
}

// The downcast is valid because lookupKind has matched the kind first. On failure the caller's
// pointer stays null.
template <typename Shadow> ZEVO_RESULT resolveShadow(uint32_t handle, Shadow** out)
{
    *out = nullptr;
    WeakHandleTarget* target = nullptr;
    ZEVO_CHECK_RESULT(WeakHandleSystem::lookupKind(handle, StripTraits<Shadow>::kind, &target));
    *out = static_cast<Shadow*>(target);
    return ZEVO_OK;
}

template <typename Shadow> ZEVO_RESULT setShadowInstance(Shadow* shadow, typename StripTraits<Shadow>::Instance* instance)
{
    AsyncCommandLock lock;
    ZEVO_CHECK_RESULT(lock.acquire(shadow->mManager));
    shadow->mInstance = instance;
    return ZEVO_OK;
}

// Takes the shadow apart from the outside in: first the handle, then the links that instance and
// model hold, and the memory last. If the lock or the handle release fails, it returns early with
// the links untouched and the shadow still allocated.
template <typename Shadow> ZEVO_RESULT releaseShadow(Shadow* shadow)
{
    if (!shadow) {
        ZEVO_ASSERT_FAILED("shadow");
        return ZEVO_ERR_INTERNAL;
    }
    // A shadow without a handle is taken apart without the lock.
    AsyncCommandLock lock;
    if (shadow->mHandleBits)
        ZEVO_CHECK_RESULT(lock.acquire(shadow->mManager));
    if (shadow->mHandleBits)
        ZEVO_CHECK_RESULT(WeakHandleSystem::releaseHandle(shadow));
    // Without this, unlinkDestroyed would later follow the instance's link into freed memory.
    if (shadow->mInstance)
        shadow->mInstance->mShadow = nullptr;
    // The model's link is cleared only if it names this very shadow, so another one registered
    // there stays.
    if (shadow->mModel && shadow->mModel->mGlobalShadowInstance == shadow)
        shadow->mModel->mGlobalShadowInstance = nullptr;
    // By now neither the instance nor the model leads here, so the memory can be freed outside the
    // lock.
    lock.release();
    shadow->~Shadow();
    ZEVO_Memory_Free(shadow);
    return ZEVO_OK;
}

// Runs when the instance comes second. A model without a shadow is the normal case and gives OK;
// linkShadow makes the pair later if a shadow appears.
template <typename Shadow> ZEVO_RESULT linkCreated(typename StripTraits<Shadow>::Instance* instance)
{
    // A game thread makes the model's shadow on its first lookup, under the command-queue lock: the model's link
    // to it and the shadow itself are read here under the same lock.
    CommandQueueLock lock;
    if (instance->mPlayback && instance->mPlayback->mLookup)
        ZEVO_CHECK_RESULT(instance->mPlayback->mLookup->acquireCommandLock(&lock));
    Shadow* shadow = static_cast<Shadow*>(instance->model()->mGlobalShadowInstance);
    if (!shadow)
        return ZEVO_OK;
    if (shadow->mInstance) {
        ZEVO_ASSERT_FAILED("!shadow->getInstance()");
        return ZEVO_ERR_INTERNAL;
    }
    // The shadow's side goes first: if setInstance fails, the instance's link has not been written
    // and neither side points at the other.
    ZEVO_CHECK_RESULT(shadow->setInstance(instance));
    instance->mShadow = shadow;
    return ZEVO_OK;
}

// The instance's own link is cleared before anything else, so it is gone even when the shadow
// turns out to point at another instance. In that case the shadow keeps its link, since it does
// not concern the instance being destroyed.
template <typename Shadow> void unlinkDestroyed(typename StripTraits<Shadow>::Instance* instance)
{
    Shadow* shadow = static_cast<Shadow*>(instance->mShadow);
    if (!shadow)
        return;
    instance->mShadow = nullptr;
    if (shadow->mInstance != instance) {
        ZEVO_ASSERT_FAILED("instance->getShadow()->getInstance() == instance");
        return;
    }
    if (shadow->setInstance(nullptr) != ZEVO_OK)
        shadow->mInstance = nullptr; // a shadow never keeps a freed instance
}

// Runs when the shadow comes second. The shadow is looked up from its handle here, so one released
// in the meantime gives an error instead of a dangling pointer. Repeating the call on a finished
// pair changes nothing and gives OK.
template <typename Shadow> ZEVO_RESULT linkShadow(Manager* manager, uint32_t handle)
{
    Shadow* shadow = nullptr;
    ZEVO_CHECK_RESULT(resolveShadow(handle, &shadow));
    if (!shadow->mModel) {
        ZEVO_ASSERT_FAILED("model");
        return ZEVO_ERR_INTERNAL;
    }
    typename StripTraits<Shadow>::Instance* instance = StripTraits<Shadow>::find(manager->playbackSystem(),
                                                                                 shadow->mModel);
    if (!instance)
        return ZEVO_OK; // it finds its shadow when it is made
    if (!shadow->mInstance && !instance->mShadow) {
        ZEVO_CHECK_RESULT(shadow->setInstance(instance));
        instance->mShadow = shadow;
        return ZEVO_OK;
    }
    if (shadow->mInstance == instance && instance->mShadow == shadow)
        return ZEVO_OK;
    // Picks the text by the first side that disagrees. For example, a shadow without an instance,
    // whose instance already names another shadow, gets the unlinkedInstance text.
    if (!shadow->mInstance)
        ZEVO_ASSERT_FAILED(StripTraits<Shadow>::unlinkedInstance());
    else if (instance->mShadow != shadow)
        ZEVO_ASSERT_FAILED(StripTraits<Shadow>::otherShadow());
    else
        ZEVO_ASSERT_FAILED(StripTraits<Shadow>::otherInstance());
    // This frees the shadow, so nothing after it may touch the pointer.
    shadow->release();
    return ZEVO_ERR_INTERNAL;
}

} // namespace

ZEVO_RESULT ShadowBus::create(Manager* manager, BusModel* model, ShadowBus** out)
{
    return createShadow(manager, model, out);
}
ZEVO_RESULT ShadowBus::resolve(uint32_t handle, ShadowBus** out) { return resolveShadow(handle, out); }
ZEVO_RESULT ShadowBus::setInstance(BusInstance* instance) { return setShadowInstance(this, instance); }
ZEVO_RESULT ShadowBus::release() { return releaseShadow(this); }

ZEVO_RESULT ShadowVCA::create(Manager* manager, VCAModel* model, ShadowVCA** out)
{
    return createShadow(manager, model, out);
}
ZEVO_RESULT ShadowVCA::resolve(uint32_t handle, ShadowVCA** out) { return resolveShadow(handle, out); }
ZEVO_RESULT ShadowVCA::setInstance(VCAInstance* instance) { return setShadowInstance(this, instance); }
ZEVO_RESULT ShadowVCA::release() { return releaseShadow(this); }

ZEVO_RESULT linkCreatedBusInstance(BusInstance* instance) { return linkCreated<ShadowBus>(instance); }
ZEVO_RESULT linkCreatedVCAInstance(VCAInstance* instance) { return linkCreated<ShadowVCA>(instance); }
void unlinkDestroyedBusInstance(BusInstance* instance)
{
    // A hold on a destroyed instance is gone with it.
    endBusLock(instance);
    // Has to follow endBusLock, which finds the shadow through the instance's link; this call
    // clears that link, and the held flag would then stay set.
    unlinkDestroyed<ShadowBus>(instance);
}
// Clearing the flag makes the answer true once per hold: a second call gives false, so the
// reference is not given back twice. It is also false when the shadow points at another instance,
// whose hold must not be ended here.
bool endBusLock(BusInstance* instance)
{
    ShadowBus* shadow = static_cast<ShadowBus*>(instance->mShadow);
    if (!shadow || shadow->mInstance != instance || !shadow->mLockHeld)
        return false;
    shadow->mLockHeld = 0;
    return true;
}
void unlinkDestroyedVCAInstance(VCAInstance* instance) { unlinkDestroyed<ShadowVCA>(instance); }
ZEVO_RESULT linkBusShadow(Manager* manager, uint32_t handle) { return linkShadow<ShadowBus>(manager, handle); }
ZEVO_RESULT linkVCAShadow(Manager* manager, uint32_t handle) { return linkShadow<ShadowVCA>(manager, handle); }

/// Bus and VCA models release their shadow as they are destroyed.
ZEVO_RESULT releaseGlobalShadowInstance(void* shadow)
{
    if (!shadow) {
        ZEVO_ASSERT_FAILED("shadow");
        return ZEVO_ERR_INTERNAL;
    }
    // The untyped pointer is first read as the common base, whose kind tells which concrete
    // release to run. A kind other than Bus is taken to be a VCA, so only these two shadows may be
    // passed in.
    ShadowStrip* strip = static_cast<ShadowStrip*>(shadow);
    if (strip->mHandleKind == HandleKind::Bus)
        return static_cast<ShadowBus*>(strip)->release();
    return static_cast<ShadowVCA*>(strip)->release();
}

} // namespace Zevo
