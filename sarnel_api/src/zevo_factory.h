// Model factories: every model is created (or registered from a bank), counted per holder, wired to the
// runtime's shared observer lists, announced and finally destroyed by the factory of its type.
#pragma once

#include "zevo_factoryobserver.h"
#include "zevo_objectlookup.h"
#include "zevo_property.h"
#include "zevo_repository.h"

#include <type_traits>

/// The creation check of every factory: a null id is refused with 31 before anything is allocated.
#define ZEVO_REFUSE_NULL_ID(id)                                                                              \
    do {                                                                                                     \
        if (!::Zevo::guidIsValid(id)) {                                                                      \
            ZEVO_ASSERT_FAILED("id.isValid()");                                                              \
            return ZEVO_ERR_INVALID_PARAM;                                                                   \
        }                                                                                                    \
    } while (0)

namespace Zevo {

class ManagerModels;
class System;
class BusModel;
class InstrumentModel;
class WaveformInstrumentModel;
class PlaylistInstrumentModel;

/// What every model factory offers bank loading and the handles, whatever its type.
class ModelFactory
{
public:
    explicit ModelFactory(ManagerModels* models);
    /// Unlinks the factory's observers without telling them.
    virtual ~ModelFactory();
    ModelFactory(const ModelFactory&) = delete;
    ModelFactory& operator=(const ModelFactory&) = delete;

    /// A model was registered and counted: wire its observable parts to the shared lists.
    virtual ZEVO_RESULT onModelAdded(ModelBase* model) { return ZEVO_OK; }
    /// A loaded model's id was registered already: `registered` is counted once more.
    virtual ZEVO_RESULT onModelShared(ModelBase* model, ModelBase* registered) { return ZEVO_OK; }
    /// Registers a model that bank loading constructed; when one of its id is registered, that one is
    /// counted again and handed back (the caller then destroys its copy).
    virtual ZEVO_RESULT addModel(ModelBase* model, ModelBase** registered) = 0;
    /// Gives up one holder; the last destroys the model.
    virtual ZEVO_RESULT release(ModelBase* model, bool* destroyed) = 0;
    /// Counts a registered model once more, for a bank that lists it without having loaded its record;
    /// the bank gives it back with `release` as it goes.
    ZEVO_RESULT hold(ModelBase* model);

    Observable<FactoryObserver> mObservers;

protected:
    ManagerModels* mModels;
};

template <typename T> class TypedFactory : public ModelFactory
{
public:
    typedef ZEVO_RESULT (FactoryObserver::*DestroyMethod)(T*);

    TypedFactory(ManagerModels* models, Repository<T>* repository, DestroyMethod destroyMethod)
        : ModelFactory(models), mRepository(repository), mDestroyMethod(destroyMethod)
    {
    }

    ZEVO_RESULT addModel(ModelBase* model, ModelBase** registered) override;
    ZEVO_RESULT release(ModelBase* model, bool* destroyed) override
    {
        return releaseModel(static_cast<T*>(model), destroyed);
    }
    ZEVO_RESULT releaseModel(T* obj, bool* destroyed);
    /// Releases the model registered under `id` once; an unregistered id does nothing.
    ZEVO_RESULT releaseById(const ZEVO_GUID& id);
    Repository<T>* repository() const { return mRepository; }

protected:
    /// Steps of a final release that run before the count drops (locks, global state); may fill `lock`.
    virtual ZEVO_RESULT prepareFinalRelease(T* obj, CommandQueueLock* lock) { return ZEVO_OK; }
    /// Tells the model's own observers that it goes.
    virtual ZEVO_RESULT notifyDestroying(T* obj);
    /// Registers, counts, wires and announces a constructed model; a failed registration destroys it.
    template <typename C> ZEVO_RESULT finishCreate(T* model, T** out, const C& announce);
    /// Allocates and constructs a model of class M; null after "_memory".
    template <typename M, typename... A> M* construct(A&&... args);

    Repository<T>* mRepository;
    DestroyMethod mDestroyMethod;
};

/// Sets the forward pointers of the parts a layer of the class hierarchy adds.
class BusWiring
{
public:
    explicit BusWiring(ManagerModels* models) : mModels(models) { }
    void wire(BusModel* bus);

private:
    ManagerModels* mModels;
};

class InstrumentWiring
{
public:
    explicit InstrumentWiring(ManagerModels* models) : mModels(models) { }
    void wire(InstrumentModel* instrument);

private:
    ManagerModels* mModels;
};

class WaveformInstrumentWiring
{
public:
    WaveformInstrumentWiring(ManagerModels* models, InstrumentWiring* base) : mModels(models), mBase(base) { }
    void wire(WaveformInstrumentModel* instrument);

private:
    ManagerModels* mModels;
    InstrumentWiring* mBase;
};

class PlaylistWiring
{
public:
    PlaylistWiring(ManagerModels* models, InstrumentWiring* base) : mModels(models), mBase(base) { }
    void wire(PlaylistInstrumentModel* instrument);

private:
    ManagerModels* mModels;
    InstrumentWiring* mBase;
};

/// A factory whose create takes only the id.
template <typename T> class PlainFactory : public TypedFactory<T>
{
public:
    typedef ZEVO_RESULT (FactoryObserver::*CreateMethod)(const ZEVO_GUID&);
    PlainFactory(ManagerModels* models, Repository<T>* repository, typename TypedFactory<T>::DestroyMethod destroy,
                 CreateMethod create)
        : TypedFactory<T>(models, repository, destroy), mCreateMethod(create)
    {
    }
    virtual ZEVO_RESULT create(const ZEVO_GUID& id, T** out);

private:
    CreateMethod mCreateMethod;
};

} // namespace Zevo

#include "zevo_factory_impl.h"
#include "zevo_factories.h"
