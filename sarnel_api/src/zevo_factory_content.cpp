// Factories of the event content: events, snapshots, timelines, controllers, curves, parameters, layouts,
// mappings, modulators, and the two bank factories.
#include "zevo_factory.h"

#include "zevo_manager_models.h"
#include "zevo_shadow_event.h"

namespace Zevo {

/// Frees the public handle of an event description; its public instances keep theirs without the model.
static ZEVO_RESULT freeEventHandle(EventModelAPIData* data)
{
    // Each pass unlinks the first node before detaching its instance, so the next call to
    // firstShadowInstance yields the following one and the loop ends on an empty list. The node's
    // data is read after the unlinking, so removeShadowInstance has to leave that pointer in
    // place.
    while (LinkedListNode* node = data->firstShadowInstance()) {
        data->removeShadowInstance(node);
        static_cast<ShadowEventInstance*>(node->getData())->detachModel();
    }
    // The handle goes last, once no instance is linked to this data any more.
    return ZEVO_TRACE(WeakHandleSystem::releaseHandle(data));
}

// Only the repository's address is stored here. The type has its own create because an event takes
// a snapshot id besides its own.
EventFactory::EventFactory(ManagerModels* models)
    : TypedFactory<EventModel>(models, &models->mEventModelRepository, &FactoryObserver::onDestroyEvent)
{
}

ZEVO_RESULT EventFactory::create(const ZEVO_GUID& id, const ZEVO_GUID& snapshot, EventModel** out)
{
    ZEVO_REFUSE_NULL_ID(id);
    EventModel* model = construct<EventModel>(id, snapshot);
    // construct has already reported the failed allocation, so only the result code is left to
    // return.
    if (!model)
        return ZEVO_ERR_MEMORY;
    // finishCreate takes over the model from here: if registration fails it destroys it, so no
    // cleanup belongs in this method. The announcement carries the two ids, not the model.
    return finishCreate(model, out, Functor::call(&FactoryObserver::onCreateEvent)(id, snapshot));
}

ZEVO_RESULT EventFactory::onModelAdded(ModelBase* model)
{
    // The macro declares `event` through an unchecked static_cast, so this hook must only be given
    // models of this factory's type. It expands to several statements and cannot be the body of an
    // unbraced if.
    ZEVO_WIRED_MODEL(EventModel, event, model);
    // An event has two observable parts, and each forwards to its own shared list. A part left out
    // here would notify only the observers attached to the model itself.
    event->mPropertyOwnerObservers.setForward(&mModels->list(SharedList_PropertyOwner));
    event->mEventObservers.setForward(&mModels->list(SharedList_EventModel));
    return ZEVO_OK;
}

// Called by releaseModel while the count is still 1. The command lock is taken before the handle
// is touched, and since `lock` is a local of releaseModel it outlives this step and covers the
// notices, the removal and the destruction. An error here makes releaseModel return before the
// count drops.
ZEVO_RESULT EventFactory::prepareFinalRelease(EventModel* obj, CommandQueueLock* lock)
{
    ZEVO_CHECK_RESULT(mModels->lookup()->acquireCommandLock(lock));
    ZEVO_CHECK_RESULT(freeEventHandle(&obj->mAPIData));
    return ZEVO_OK;
}

// Property-owner observers hear first, through the base version, then the event's own observers.
// The factory's onDestroyEvent follows in releaseModel, so all of them still see a registered,
// intact model.
ZEVO_RESULT EventFactory::notifyDestroying(EventModel* obj)
{
    ZEVO_CHECK_RESULT(TypedFactory<EventModel>::notifyDestroying(obj));
    ZEVO_CHECK_RESULT(obj->mEventObservers.notify(Functor::call(&EventModelObserver::onDestroy)(obj)));
    return ZEVO_OK;
}

// Gives up one hold on the event and one each on its timeline and master track, whether or not the
// event itself goes. With all three counted 2, the first call leaves each at 1 and the second
// destroys them. `destroyed` tells only about the event.
ZEVO_RESULT EventFactory::releaseCascading(EventModel* event, bool* destroyed)
{
    if (!ZEVO_ASSERT(event))
        return ZEVO_ERR_INVALID_PARAM;
    // Both ids are copied now because releaseModel may destroy the event, after which it cannot be
    // asked for them.
    ZEVO_GUID timeline = event->timeline();
    ZEVO_GUID masterTrack = event->masterTrack();
    ZEVO_CHECK_RESULT(releaseModel(event, destroyed));
    // An event may lack a timeline or a master track. A null id has to be skipped here, since
    // releaseById answers it with an assertion and ZEVO_ERR_INTERNAL, while a valid but
    // unregistered id is simply ignored.
    if (guidIsValid(timeline))
        ZEVO_CHECK_RESULT(mModels->mTimelineFactory->releaseById(timeline));
    if (guidIsValid(masterTrack))
        ZEVO_CHECK_RESULT(mModels->mMasterBusFactory->releaseById(masterTrack));
    return ZEVO_OK;
}

// create is inherited from PlainFactory, as a snapshot needs nothing but its id. The destroy
// operation is passed before the create operation; their signatures differ, so swapping them does
// not compile.
SnapshotFactory::SnapshotFactory(ManagerModels* models)
    : PlainFactory<SnapshotModel>(models, &models->mSnapshotModelRepository, &FactoryObserver::onDestroySnapshot,
                                  &FactoryObserver::onCreateSnapshot)
{
}

ZEVO_RESULT SnapshotFactory::onModelAdded(ModelBase* model)
{
    ZEVO_WIRED_MODEL(SnapshotModel, snapshot, model);
    snapshot->mPropertyOwnerObservers.setForward(&mModels->list(SharedList_PropertyOwner));
    snapshot->mSnapshotObservers.setForward(&mModels->list(SharedList_SnapshotModel));
    return ZEVO_OK;
}

TimelineFactory::TimelineFactory(ManagerModels* models)
    : PlainFactory<TimelineModel>(models, &models->mTimelineModelRepository, &FactoryObserver::onDestroyTimeline,
                                  &FactoryObserver::onCreateTimeline)
{
}

// A timeline also owns controllers, so that part is forwarded to the ControllerOwner list, which
// parameter layouts share.
ZEVO_RESULT TimelineFactory::onModelAdded(ModelBase* model)
{
    ZEVO_WIRED_MODEL(TimelineModel, timeline, model);
    timeline->mTimelineObservers.setForward(&mModels->list(SharedList_TimelineModel));
    timeline->mControllerOwnerObservers.setForward(&mModels->list(SharedList_ControllerOwner));
    return ZEVO_OK;
}

ControllerFactory::ControllerFactory(ManagerModels* models)
    : PlainFactory<ControllerModel>(models, &models->mControllerModelRepository,
                                    &FactoryObserver::onDestroyController, &FactoryObserver::onCreateController)
{
}

ZEVO_RESULT ControllerFactory::onModelAdded(ModelBase* model)
{
    ZEVO_WIRED_MODEL(ControllerModel, controller, model);
    controller->mControllerObservers.setForward(&mModels->list(SharedList_ControllerModel));
    return ZEVO_OK;
}

// Built on TypedFactory rather than PlainFactory because create needs the owner's id as well, and
// PlainFactory's create operation takes a single id.
CurveFactory::CurveFactory(ManagerModels* models)
    : TypedFactory<CurveModel>(models, &models->mCurveModelRepository, &FactoryObserver::onDestroyCurve)
{
}

ZEVO_RESULT CurveFactory::create(const ZEVO_GUID& id, const ZEVO_GUID& owner, CurveModel** out)
{
    ZEVO_REFUSE_NULL_ID(id);
    CurveModel* model = construct<CurveModel>(id, owner);
    if (!model)
        return ZEVO_ERR_MEMORY;
    // The owner is announced by id only; it is neither looked up nor counted here.
    return finishCreate(model, out, Functor::call(&FactoryObserver::onCreateCurve)(id, owner));
}

ZEVO_RESULT CurveFactory::onModelAdded(ModelBase* model)
{
    ZEVO_WIRED_MODEL(CurveModel, curve, model);
    curve->mCurveObservers.setForward(&mModels->list(SharedList_CurveModel));
    return ZEVO_OK;
}

ParameterFactory::ParameterFactory(ManagerModels* models)
    : TypedFactory<ParameterModel>(models, &models->mParameterModelRepository, &FactoryObserver::onDestroyParameter)
{
}

ZEVO_RESULT ParameterFactory::create(const ZEVO_GUID& id, bool isGlobal, uint32_t type, ParameterModel** out)
{
    ZEVO_REFUSE_NULL_ID(id);
    ParameterModel* model = construct<ParameterModel>(id, isGlobal, type);
    if (!model)
        return ZEVO_ERR_MEMORY;
    // The model is built with the unsigned type, while the observer operation takes an int, hence
    // the cast. Without matching arguments the bound call would not fit onCreateParameter.
    return finishCreate(model, out, Functor::call(&FactoryObserver::onCreateParameter)(id, isGlobal, (int)type));
}

ZEVO_RESULT ParameterFactory::onModelAdded(ModelBase* model)
{
    ZEVO_WIRED_MODEL(ParameterModel, parameter, model);
    parameter->mPropertyOwnerObservers.setForward(&mModels->list(SharedList_PropertyOwner));
    parameter->mParameterObservers.setForward(&mModels->list(SharedList_ParameterModel));
    return ZEVO_OK;
}

ParameterLayoutFactory::ParameterLayoutFactory(ManagerModels* models)
    : PlainFactory<ParameterLayoutModel>(models, &models->mParameterLayoutModelRepository,
                                         &FactoryObserver::onDestroyParameterLayout,
                                         &FactoryObserver::onCreateParameterLayout)
{
}

ZEVO_RESULT ParameterLayoutFactory::onModelAdded(ModelBase* model)
{
    ZEVO_WIRED_MODEL(ParameterLayoutModel, layout, model);
    layout->mParameterLayoutObservers.setForward(&mModels->list(SharedList_ParameterLayoutModel));
    layout->mControllerOwnerObservers.setForward(&mModels->list(SharedList_ControllerOwner));
    return ZEVO_OK;
}

MappingFactory::MappingFactory(ManagerModels* models)
    : PlainFactory<MappingModel>(models, &models->mMappingModelRepository, &FactoryObserver::onDestroyMapping,
                                 &FactoryObserver::onCreateMapping)
{
}

ZEVO_RESULT MappingFactory::onModelAdded(ModelBase* model)
{
    ZEVO_WIRED_MODEL(MappingModel, mapping, model);
    mapping->mMappingObservers.setForward(&mModels->list(SharedList_MappingModel));
    return ZEVO_OK;
}

ModulatorFactory::ModulatorFactory(ManagerModels* models)
    : TypedFactory<ModulatorModel>(models, &models->mModulatorModelRepository, &FactoryObserver::onDestroyModulator)
{
}

// The mode chooses the concrete class, but the model is registered, counted and released as a
// ModulatorModel, so the three classes share one repository and one pair of observer operations.
ZEVO_RESULT ModulatorFactory::create(const ZEVO_GUID& id, uint32_t mode, ModulatorModel** out)
{
    ZEVO_REFUSE_NULL_ID(id);
    ModulatorModel* model = nullptr;
    // There is no default case: a mode other than these three leaves `model` null and ends in the
    // same assertion and ZEVO_ERR_MEMORY as a failed allocation. A new mode needs a case here.
    switch ((ModulationMode)mode) {
    case ModulationMode::ADSR: model = allocModel<ADSRModulatorModel>(ZEVO_SRC, __LINE__, id); break;
    case ModulationMode::RandomizeOnStart: model = allocModel<RandomModulatorModel>(ZEVO_SRC, __LINE__, id); break;
    case ModulationMode::Envelope: model = allocModel<EnvelopeModulatorModel>(ZEVO_SRC, __LINE__, id); break;
    }
    if (!model) {
        ZEVO_ASSERT_FAILED("model");
        return ZEVO_ERR_MEMORY;
    }
    // Observers receive the mode along with the id, so they can tell which class was made without
    // looking the model up.
    return finishCreate(model, out, Functor::call(&FactoryObserver::onCreateModulator)(id, (int)mode));
}

ZEVO_RESULT ModulatorFactory::onModelAdded(ModelBase* model)
{
    ZEVO_WIRED_MODEL(ModulatorModel, modulator, model);
    // A modulator's property-owner part keeps no forward list.
    modulator->mModulatorObservers.setForward(&mModels->list(SharedList_ModulatorModel));
    return ZEVO_OK;
}

// This factory stands outside TypedFactory, so it links its own observer list to the shared
// factory list. The shared lists must therefore exist before it is constructed.
ToolBankFactory::ToolBankFactory(ManagerModels* models) : mModels(models)
{
    mObservers.setForward(&models->list(SharedList_Factory));
}

ToolBankFactory::~ToolBankFactory() { mObservers.detachAll(); }

// Tool banks are not counted: create registers and announces one, and a single release destroys
// it. No wiring hook runs in between.
ZEVO_RESULT ToolBankFactory::create(const ZEVO_GUID& id, ToolBankModel** out)
{
    ZEVO_REFUSE_NULL_ID(id);
    ToolBankModel* model = allocModel<ToolBankModel>(ZEVO_SRC, __LINE__, id);
    if (!model) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    ZEVO_RESULT result = mModels->mToolBankModelRepository.add(model);
    // A refused model was never announced or handed out, so this method still owns it and destroys
    // it.
    if (result != ZEVO_OK) {
        destroyModel(model);
        traceResult(result, ZEVO_SRC, __LINE__);
        return result;
    }
    ZEVO_CHECK_RESULT(mObservers.notify(Functor::call(&FactoryObserver::onCreateToolBank)(id)));
    if (out)
        *out = model;
    return ZEVO_OK;
}

// Observers are told first, while the tool bank is still registered and readable; removal comes
// next, so the repository never refers to a destroyed model.
ZEVO_RESULT ToolBankFactory::release(ToolBankModel* obj)
{
    if (!ZEVO_ASSERT(obj))
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_CHECK_RESULT(mObservers.notify(Functor::call(&FactoryObserver::onDestroyToolBank)(obj)));
    ZEVO_CHECK_RESULT(mModels->mToolBankModelRepository.remove(obj));
    destroyModel(obj);
    return ZEVO_OK;
}

// Only allocates. The bank is neither registered nor counted until `add`, and no observer is told.
// On failure `*obj` keeps its former value.
ZEVO_RESULT BankModelFactory::create(RuntimeBankModel** obj)
{
    if (!ZEVO_ASSERT(obj != 0))
        return ZEVO_ERR_INVALID_PARAM;
    RuntimeBankModel* bank = allocModel<RuntimeBankModel>(ZEVO_SRC, __LINE__, mModels);
    if (!bank) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    *obj = bank;
    return ZEVO_OK;
}

// The second step after create. The count rises only once the repository has accepted the bank, so
// a count of 1 marks a registered bank, which is what release relies on.
ZEVO_RESULT BankModelFactory::add(RuntimeBankModel* obj)
{
    if (!ZEVO_ASSERT(obj))
        return ZEVO_ERR_INTERNAL;
    // The outcome of this assertion is not used: it reports a bank that was added before, and the
    // call goes on.
    ZEVO_ASSERT(obj->getRefCount() == 0);
    ZEVO_CHECK_RESULT(mModels->mRuntimeBankModelRepository.add(obj));
    obj->mRefCount++;
    return ZEVO_OK;
}

// Ends a bank in either state. One that was created but never added has count 0 and is just
// destroyed; one that was added has count 1 and is first taken out of the repository. The count
// works as a registered mark here, so it is not lowered.
ZEVO_RESULT BankModelFactory::release(RuntimeBankModel* obj)
{
    if (!ZEVO_ASSERT(obj))
        return ZEVO_ERR_INVALID_PARAM;
    ZEVO_ASSERT(obj->getRefCount() == 0 || obj->getRefCount() == 1);
    if (obj->getRefCount() != 0)
        ZEVO_CHECK_RESULT(mModels->mRuntimeBankModelRepository.remove(obj));
    destroyModel(obj);
    return ZEVO_OK;
}

} // namespace Zevo
