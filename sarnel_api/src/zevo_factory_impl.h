// Template bodies of the model factories (included by zevo_factory.h).
#pragma once

#include "zevo_debug.h"

/// The common start of every wiring hook: a null model is an internal error.
#define ZEVO_WIRED_MODEL(T, var, model)                                                                      \
    if (!(model)) {                                                                                          \
        ZEVO_ASSERT_FAILED("obj");                                                                           \
        return ZEVO_ERR_INTERNAL;                                                                            \
    }                                                                                                        \
    T* var = static_cast<T*>(model)

namespace Zevo {

// Forwards the arguments unchanged to the constructor of M, which may be a class derived from T.
// Reporting happens here, but turning null into ZEVO_ERR_MEMORY is left to the caller.
template <typename T> template <typename M, typename... A> M* TypedFactory<T>::construct(A&&... args)
{
    M* model = allocModel<M>(ZEVO_SRC, __LINE__, std::forward<A>(args)...);
    if (!model)
        ZEVO_ASSERT_FAILED("_memory");
    return model;
}

template <typename T> template <typename C> ZEVO_RESULT TypedFactory<T>::finishCreate(T* model, T** out, const C& announce)
{
    ZEVO_RESULT result = mRepository->add(model);
    if (result != ZEVO_OK) {
        // Not registered, not handed out: nothing else refers to it.
        destroyModel(model);
        traceResult(result, ZEVO_SRC, __LINE__);
        return result;
    }
    // The creator is the first holder, and one releaseModel call undoes the create.
    model->mRefCount = 1;
    // Wiring precedes the announcement, so an observer reacting to the new id finds a model whose
    // notices already reach the shared lists. `out` is written only after both succeed.
    ZEVO_CHECK_RESULT(onModelAdded(model));
    ZEVO_CHECK_RESULT(mObservers.notify(announce));
    if (out)
        *out = model;
    return ZEVO_OK;
}

// Unlike finishCreate, this sends no creation notice. For a new id the count goes from 0 to 1 and
// the model is wired. If the id is taken, say with count 1, the registered model goes to 2 and
// `model` stays unregistered and unwired.
template <typename T> ZEVO_RESULT TypedFactory<T>::addModel(ModelBase* base, ModelBase** registered)
{
    T* model = static_cast<T*>(base);
    T* existing = nullptr;
    // Cleared first, so the caller reads null both for a newly registered model and after a failed
    // add.
    if (registered)
        *registered = nullptr;
    ZEVO_CHECK_RESULT(mRepository->add(model, &existing));
    if (!existing) {
        model->mRefCount++;
        ZEVO_CHECK_RESULT(onModelAdded(model));
        return ZEVO_OK;
    }
    existing->mRefCount++;
    // Handed back before the merge, so that a caller can list the live model whose count was raised.
    if (registered)
        *registered = existing;
    ZEVO_CHECK_RESULT(onModelShared(model, existing));
    return ZEVO_OK;
}

template <typename T> ZEVO_RESULT TypedFactory<T>::notifyDestroying(T* obj)
{
    // Decided at compile time: a type that is no PropertyOwner may lack mPropertyOwnerObservers,
    // and the discarded branch is then never instantiated. T must be a complete type here.
    if constexpr (std::is_base_of<PropertyOwner, T>::value)
        ZEVO_CHECK_RESULT(obj->mPropertyOwnerObservers.notify(Functor::call(&PropertyOwnerObserver::onDestroy)(obj)));
    return ZEVO_OK;
}

template <typename T> ZEVO_RESULT TypedFactory<T>::releaseModel(T* obj, bool* destroyed)
{
    if (!ZEVO_ASSERT(obj))
        return ZEVO_ERR_INVALID_PARAM;
    // Declared outside the branch so that whatever prepareFinalRelease puts in it lasts until the
    // return, past destroyModel.
    CommandQueueLock lock;
    if (obj->mRefCount == 1)
        ZEVO_CHECK_RESULT(prepareFinalRelease(obj, &lock));
    // Count 2 drops to 1 and the model stays. Count 1 drops to 0, with notices, removal and
    // destruction in that order. Count 0 means never registered: the block is skipped and the
    // model destroyed silently.
    if (obj->mRefCount != 0) {
        obj->mRefCount--;
        if (obj->mRefCount == 0) {
            ZEVO_CHECK_RESULT(notifyDestroying(obj));
            if (mDestroyMethod)
                ZEVO_CHECK_RESULT(mObservers.notify(Functor::call(mDestroyMethod)(obj)));
            ZEVO_CHECK_RESULT(mRepository->remove(obj));
        }
    }
    // Remembered in a local because obj cannot be read once it is destroyed.
    bool gone = obj->mRefCount == 0;
    if (gone)
        destroyModel(obj);
    if (destroyed)
        *destroyed = gone;
    return ZEVO_OK;
}

template <typename T> ZEVO_RESULT TypedFactory<T>::releaseById(const ZEVO_GUID& id)
{
    if (!guidIsValid(id)) {
        ZEVO_ASSERT_FAILED("id.isValid()");
        return ZEVO_ERR_INTERNAL;
    }
    T* model = mRepository->find(id, true);
    if (!model)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(releaseModel(model, nullptr));
    return ZEVO_OK;
}

template <typename T> ZEVO_RESULT PlainFactory<T>::create(const ZEVO_GUID& id, T** out)
{
    ZEVO_REFUSE_NULL_ID(id);
    // The base class depends on T, so `this->template` is needed for the compiler to find
    // construct and parse it as a template.
    T* model = this->template construct<T>(id);
    if (!model)
        return ZEVO_ERR_MEMORY;
    return this->finishCreate(model, out, Functor::call(mCreateMethod)(id));
}

} // namespace Zevo
