#include "zevo_factory.h"

#include "zevo_manager_models.h"
#include "zevo_playbacksystem.h"

namespace Zevo {

ModelFactory::ModelFactory(ManagerModels* models) : mModels(models)
{
    if (models)
        mObservers.setForward(&models->list(SharedList_Factory));
}

ModelFactory::~ModelFactory() { mObservers.detachAll(); }

ZEVO_RESULT ModelFactory::hold(ModelBase* model)
{
    if (!model || model->mRefCount == 0 || model->mRefCount == UINT16_MAX) {
        ZEVO_ASSERT_FAILED("a registered model below its count's limit");
        return ZEVO_ERR_INTERNAL;
    }
    model->mRefCount++;
    return ZEVO_OK;
}

void BusWiring::wire(BusModel* bus)
{
    bus->mPropertyOwnerObservers.setForward(&mModels->list(SharedList_PropertyOwner));
    bus->mMixerStripObservers.setForward(&mModels->list(SharedList_MixerStrip));
    bus->mBusObservers.setForward(&mModels->list(SharedList_BusModel));
    bus->mRoutableObservers.setForward(&mModels->list(SharedList_Routable));
}

void InstrumentWiring::wire(InstrumentModel* instrument)
{
    instrument->mPropertyOwnerObservers.setForward(&mModels->list(SharedList_PropertyOwner));
    instrument->mRoutableObservers.setForward(&mModels->list(SharedList_Routable));
    instrument->mInstrumentObservers.setForward(&mModels->list(SharedList_InstrumentModel));
}

void WaveformInstrumentWiring::wire(WaveformInstrumentModel* instrument)
{
    mBase->wire(instrument);
    instrument->mWaveformInstrumentObservers.setForward(&mModels->list(SharedList_WaveformInstrumentModel));
}

void PlaylistWiring::wire(PlaylistInstrumentModel* instrument)
{
    mBase->wire(instrument);
    instrument->mPlaylistObservers.setForward(&mModels->list(SharedList_PlaylistInstrumentModel));
}

// Input buses.
InputBusFactory::InputBusFactory(ManagerModels* models)
    : PlainFactory<InputBusModel>(models, &models->mInputBusModelRepository, &FactoryObserver::onDestroyInputBus,
                                  &FactoryObserver::onCreateInputBus)
{
}

ZEVO_RESULT InputBusFactory::onModelAdded(ModelBase* model)
{
    ZEVO_WIRED_MODEL(InputBusModel, bus, model);
    mModels->mBusWiring.wire(bus);
    return ZEVO_OK;
}

// Group, return and master buses.
template <typename T> ZEVO_RESULT GlobalBusFactory<T>::create(const ZEVO_GUID& id, bool isGlobal, T** out)
{
    ZEVO_REFUSE_NULL_ID(id);
    T* model = this->template construct<T>(id, isGlobal);
    if (!model)
        return ZEVO_ERR_MEMORY;
    return this->finishCreate(model, out, Functor::call(mCreateMethod)(id, isGlobal));
}

template <typename T> ZEVO_RESULT GlobalBusFactory<T>::onModelAdded(ModelBase* model)
{
    ZEVO_WIRED_MODEL(T, bus, model);
    this->mModels->mBusWiring.wire(bus);
    return ZEVO_OK;
}

template <typename T> ZEVO_RESULT GlobalBusFactory<T>::prepareFinalRelease(T* obj, CommandQueueLock* lock)
{
    if (obj->isGlobal())
        ZEVO_CHECK_RESULT(this->mModels->lookup()->acquireCommandLock(lock));
    return ZEVO_OK;
}

template class GlobalBusFactory<GroupBusModel>;
template class GlobalBusFactory<ReturnBusModel>;
template class GlobalBusFactory<MasterBusModel>;

GroupBusFactory::GroupBusFactory(ManagerModels* models)
    : GlobalBusFactory<GroupBusModel>(models, &models->mGroupBusModelRepository, &FactoryObserver::onDestroyGroupBus,
                                      &FactoryObserver::onCreateGroupBus)
{
}

ReturnBusFactory::ReturnBusFactory(ManagerModels* models)
    : GlobalBusFactory<ReturnBusModel>(models, &models->mReturnBusModelRepository,
                                       &FactoryObserver::onDestroyReturnBus, &FactoryObserver::onCreateReturnBus)
{
}

MasterBusFactory::MasterBusFactory(ManagerModels* models)
    : GlobalBusFactory<MasterBusModel>(models, &models->mMasterBusModelRepository,
                                       &FactoryObserver::onDestroyMasterBus, &FactoryObserver::onCreateMasterBus)
{
}

ZEVO_RESULT MasterBusFactory::create(const ZEVO_GUID& id, bool isGlobal, MasterBusModel** out)
{
    ZEVO_REFUSE_NULL_ID(id);
    if (isGlobal && !ZEVO_ASSERT(mGlobalCount == 0))
        return ZEVO_ERR_INTERNAL;
    return GlobalBusFactory<MasterBusModel>::create(id, isGlobal, out);
}

ZEVO_RESULT MasterBusFactory::onModelAdded(ModelBase* model)
{
    ZEVO_WIRED_MODEL(MasterBusModel, bus, model);
    if (bus->isGlobal()) {
        if (!ZEVO_ASSERT(mGlobalCount == 0))
            return ZEVO_ERR_INTERNAL;
        mGlobalCount = 1;
        mModels->mGlobalMasterBus = bus;
    }
    mModels->mBusWiring.wire(bus);
    return ZEVO_OK;
}

ZEVO_RESULT MasterBusFactory::prepareFinalRelease(MasterBusModel* obj, CommandQueueLock* lock)
{
    // Only the registered global master bus gives its place back: another bus that calls itself global (a
    // second bank's, refused when it was added) must not take the registered one's place with it.
    if (!obj->isGlobal())
        return ZEVO_OK;
    if (obj != mModels->mGlobalMasterBus)
        return ZEVO_TRACE(GlobalBusFactory<MasterBusModel>::prepareFinalRelease(obj, lock));
    ZEVO_CHECK_RESULT(mModels->lookup()->acquireCommandLock(lock));
    mModels->mGlobalMasterBus = nullptr;
    if (!ZEVO_ASSERT(mGlobalCount == 1)) {
        lock->release();
        return ZEVO_ERR_INTERNAL;
    }
    mGlobalCount = 0;
    return ZEVO_OK;
}

// Effects.
static void wireEffect(ManagerModels* models, EffectModel* effect)
{
    effect->mPropertyOwnerObservers.setForward(&models->list(SharedList_PropertyOwner));
    effect->mEffectObservers.setForward(&models->list(SharedList_EffectModel));
}

static void wireParameterizedEffect(ManagerModels* models, ParameterizedEffect* effect)
{
    wireEffect(models, effect);
    effect->mParameterizedEffectObservers.setForward(&models->list(SharedList_ParameterizedEffect));
}

BuiltInEffectFactory::BuiltInEffectFactory(ManagerModels* models, System* system)
    : TypedFactory<BuiltInEffectModel>(models, &models->mBuiltInEffectModelRepository,
                                       &FactoryObserver::onDestroyBuiltInEffect),
      mSystem(system)
{
}

ZEVO_RESULT BuiltInEffectFactory::create(const ZEVO_GUID& id, uint32_t dspType, BuiltInEffectModel** out)
{
    ZEVO_REFUSE_NULL_ID(id);
    BuiltInEffectModel* model = construct<BuiltInEffectModel>(id, dspType);
    if (!model)
        return ZEVO_ERR_MEMORY;
    ZEVO_RESULT result = model->init(mSystem);
    if (result != ZEVO_OK) {
        destroyModel(model);
        traceResult(result, ZEVO_SRC, __LINE__);
        return result;
    }
    return finishCreate(model, out, Functor::call(&FactoryObserver::onCreateBuiltInEffect)(id, (int)dspType));
}

ZEVO_RESULT BuiltInEffectFactory::onModelAdded(ModelBase* model)
{
    ZEVO_WIRED_MODEL(BuiltInEffectModel, effect, model);
    wireParameterizedEffect(mModels, effect);
    return ZEVO_OK;
}

PluginEffectFactory::PluginEffectFactory(ManagerModels* models, System* system)
    : TypedFactory<PluginEffectModel>(models, &models->mPluginEffectModelRepository,
                                      &FactoryObserver::onDestroyPluginEffect),
      mSystem(system)
{
}

ZEVO_RESULT PluginEffectFactory::create(const ZEVO_GUID& id, const char* pluginName, PluginEffectModel** out)
{
    ZEVO_REFUSE_NULL_ID(id);
    if (!ZEVO_ASSERT(pluginName))
        return ZEVO_ERR_INVALID_PARAM;
    PluginEffectModel* model = construct<PluginEffectModel>(id, pluginName);
    if (!model)
        return ZEVO_ERR_MEMORY;
    ZEVO_RESULT result = model->init(mSystem);
    if (result != ZEVO_OK) {
        destroyModel(model);
        traceResult(result, ZEVO_SRC, __LINE__);
        return result;
    }
    return finishCreate(model, out, Functor::call(&FactoryObserver::onCreatePluginEffect)(id, pluginName));
}

ZEVO_RESULT PluginEffectFactory::onModelAdded(ModelBase* model)
{
    ZEVO_WIRED_MODEL(PluginEffectModel, effect, model);
    wireParameterizedEffect(mModels, effect);
    effect->mPluginEffectObservers.setForward(&mModels->list(SharedList_PluginEffectModel));
    return ZEVO_OK;
}

SendEffectFactory::SendEffectFactory(ManagerModels* models)
    : PlainFactory<SendEffectModel>(models, &models->mSendEffectModelRepository,
                                    &FactoryObserver::onDestroySendEffect, &FactoryObserver::onCreateSendEffect)
{
}

ZEVO_RESULT SendEffectFactory::onModelAdded(ModelBase* model)
{
    ZEVO_WIRED_MODEL(SendEffectModel, effect, model);
    wireEffect(mModels, effect);
    effect->mSendEffectObservers.setForward(&mModels->list(SharedList_SendEffectModel));
    return ZEVO_OK;
}

SideChainEffectFactory::SideChainEffectFactory(ManagerModels* models)
    : PlainFactory<SideChainEffectModel>(models, &models->mSideChainEffectModelRepository,
                                         &FactoryObserver::onDestroySideChainEffect,
                                         &FactoryObserver::onCreateSideChainEffect)
{
}

ZEVO_RESULT SideChainEffectFactory::onModelAdded(ModelBase* model)
{
    ZEVO_WIRED_MODEL(SideChainEffectModel, effect, model);
    wireEffect(mModels, effect);
    effect->mSideChainEffectObservers.setForward(&mModels->list(SharedList_SideChainEffectModel));
    return ZEVO_OK;
}

// VCAs.
VCAFactory::VCAFactory(ManagerModels* models)
    : PlainFactory<VCAModel>(models, &models->mVCAModelRepository, &FactoryObserver::onDestroyVCA,
                             &FactoryObserver::onCreateVCA)
{
}

ZEVO_RESULT VCAFactory::onModelAdded(ModelBase* model)
{
    ZEVO_WIRED_MODEL(VCAModel, vca, model);
    vca->mPropertyOwnerObservers.setForward(&mModels->list(SharedList_PropertyOwner));
    vca->mMixerStripObservers.setForward(&mModels->list(SharedList_MixerStrip));
    return ZEVO_OK;
}

ZEVO_RESULT VCAFactory::prepareFinalRelease(VCAModel* obj, CommandQueueLock* lock)
{
    ZEVO_CHECK_RESULT(mModels->lookup()->acquireCommandLock(lock));
    return ZEVO_OK;
}

// Instruments.
template <typename T> static void wireInstrument(ManagerModels* models, T* instrument)
{
    models->mInstrumentWiring.wire(instrument);
}
static void wireInstrument(ManagerModels* models, WaveformInstrumentModel* instrument)
{
    models->mWaveformInstrumentWiring.wire(instrument);
}
static void wireInstrument(ManagerModels* models, MultiInstrumentModel* instrument)
{
    models->mPlaylistWiring.wire(instrument);
}
static void wireInstrument(ManagerModels* models, SpawningInstrumentModel* instrument)
{
    models->mPlaylistWiring.wire(instrument);
    instrument->mSpawningObservers.setForward(&models->list(SharedList_SpawningInstrumentModel));
}
static void wireInstrument(ManagerModels* models, ProgrammerInstrumentModel* instrument)
{
    models->mInstrumentWiring.wire(instrument);
    instrument->mProgrammerInstrumentObservers.setForward(&models->list(SharedList_ProgrammerInstrumentModel));
}
static void wireInstrument(ManagerModels* models, EventInstrumentModel* instrument)
{
    models->mInstrumentWiring.wire(instrument);
    instrument->mEventInstrumentObservers.setForward(&models->list(SharedList_EventInstrumentModel));
}

template <typename T> ZEVO_RESULT InstrumentFactory<T>::onModelAdded(ModelBase* model)
{
    ZEVO_WIRED_MODEL(T, instrument, model);
    wireInstrument(this->mModels, instrument);
    return ZEVO_OK;
}

EventInstrumentFactory::EventInstrumentFactory(ManagerModels* models)
    : InstrumentFactory<EventInstrumentModel>(models, &models->mEventInstrumentModelRepository,
                                              &FactoryObserver::onDestroyEventInstrument,
                                              &FactoryObserver::onCreateEventInstrument)
{
}
WaveformInstrumentFactory::WaveformInstrumentFactory(ManagerModels* models)
    : InstrumentFactory<WaveformInstrumentModel>(models, &models->mWaveformInstrumentModelRepository,
                                                 &FactoryObserver::onDestroyWaveformInstrument,
                                                 &FactoryObserver::onCreateWaveformInstrument)
{
}
MultiInstrumentFactory::MultiInstrumentFactory(ManagerModels* models)
    : InstrumentFactory<MultiInstrumentModel>(models, &models->mMultiInstrumentModelRepository,
                                              &FactoryObserver::onDestroyMultiInstrument,
                                              &FactoryObserver::onCreateMultiInstrument)
{
}
SpawningInstrumentFactory::SpawningInstrumentFactory(ManagerModels* models)
    : InstrumentFactory<SpawningInstrumentModel>(models, &models->mSpawningInstrumentModelRepository,
                                                 &FactoryObserver::onDestroySpawningInstrument,
                                                 &FactoryObserver::onCreateSpawningInstrument)
{
}
ProgrammerInstrumentFactory::ProgrammerInstrumentFactory(ManagerModels* models)
    : InstrumentFactory<ProgrammerInstrumentModel>(models, &models->mProgrammerInstrumentModelRepository,
                                                   &FactoryObserver::onDestroyProgrammerInstrument,
                                                   &FactoryObserver::onCreateProgrammerInstrument)
{
}

template class InstrumentFactory<EventInstrumentModel>;
template class InstrumentFactory<WaveformInstrumentModel>;
template class InstrumentFactory<MultiInstrumentModel>;
template class InstrumentFactory<SpawningInstrumentModel>;
template class InstrumentFactory<ProgrammerInstrumentModel>;

EffectInstrumentFactory::EffectInstrumentFactory(ManagerModels* models)
    : TypedFactory<EffectInstrumentModel>(models, &models->mEffectInstrumentModelRepository,
                                          &FactoryObserver::onDestroyEffectInstrument)
{
}

ZEVO_RESULT EffectInstrumentFactory::create(const ZEVO_GUID& id, const ZEVO_GUID& effect, EffectInstrumentModel** out)
{
    ZEVO_REFUSE_NULL_ID(id);
    EffectInstrumentModel* model = construct<EffectInstrumentModel>(id, effect);
    if (!model)
        return ZEVO_ERR_MEMORY;
    return finishCreate(model, out, Functor::call(&FactoryObserver::onCreateEffectInstrument)(id, effect));
}

ZEVO_RESULT EffectInstrumentFactory::onModelAdded(ModelBase* model)
{
    ZEVO_WIRED_MODEL(EffectInstrumentModel, instrument, model);
    mModels->mInstrumentWiring.wire(instrument);
    return ZEVO_OK;
}

// Waveform resources.
template <typename T> ZEVO_RESULT ResourceFactory<T>::prepareFinalRelease(T* obj, CommandQueueLock* lock)
{
    if (!obj->instance())
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(obj->instance()->waveformSourceDestroyed(obj));
    ZEVO_ASSERT(obj->instance() == nullptr);
    return ZEVO_OK;
}

template class ResourceFactory<LooseWaveformResourceModel>;
template class ResourceFactory<BankWaveformResourceModel>;

LooseWaveformResourceFactory::LooseWaveformResourceFactory(ManagerModels* models)
    : ResourceFactory<LooseWaveformResourceModel>(models, &models->mLooseWaveformResourceModelRepository,
                                                  &FactoryObserver::onDestroyLooseWaveformResource)
{
}

ZEVO_RESULT LooseWaveformResourceFactory::create(const ZEVO_GUID& id, LooseWaveformResourceModel** out)
{
    ZEVO_REFUSE_NULL_ID(id);
    LooseWaveformResourceModel* model = construct<LooseWaveformResourceModel>(id);
    if (!model)
        return ZEVO_ERR_MEMORY;
    return finishCreate(model, out, Functor::call(&FactoryObserver::onCreateLooseWaveformResource)(id));
}

BankWaveformResourceFactory::BankWaveformResourceFactory(ManagerModels* models)
    : ResourceFactory<BankWaveformResourceModel>(models, &models->mBankWaveformResourceModelRepository,
                                                 &FactoryObserver::onDestroyBankWaveformResource)
{
}

ZEVO_RESULT BankWaveformResourceFactory::onModelShared(ModelBase* model, ModelBase* registered)
{
    ZEVO_CHECK_RESULT(static_cast<BankWaveformResourceModel*>(registered)->addSource(
        static_cast<BankWaveformResourceModel*>(model)));
    return ZEVO_OK;
}

} // namespace Zevo
