#include "zevo_playback_effect_factory.h"

#include "zevo.h"
#include "zevo_autocleanup.h"
#include "zevo_dsp.h"
#include "zevo_dsp_send.h"
#include "zevo_effect.h"
#include "zevo_held.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_bus.h"
#include "zevo_playback_effect.h"
#include "zevo_playback_event.h"
#include "zevo_playbacksystem.h"

namespace Zevo {

namespace {

/// Builds the instance of one effect model by its kind. On a failed step the half-built instance is freed
/// (its destructor releases a unit already created) and the result returned.
class EffectConstructionVisitor : public EffectVisitor
{
public:
    EffectConstructionVisitor(int index, PlaybackSystem* playback, System* system, EventInstance* parentEvent)
        : mIndex(index), mPlayback(playback), mSystem(system), mParentEvent(parentEvent)
    {
    }

    ZEVO_RESULT visitBuiltIn(BuiltInEffectModel* e) override
    {
        ZEVO_CHECK_RESULT(allocate(e));
        mInstance->mObjectPanner = e->mDSPType == ZEVO_DSP_TYPE_OBJECTPAN;
        ZEVO_RESULT result = mSystem->createDSPByType((int)e->mDSPType, &mInstance->mDSP);
        if (result == ZEVO_OK)
            result = finishParameterized(e, true);
        return fail(result);
    }

    ZEVO_RESULT visitPlugin(PluginEffectModel* e) override
    {
        ZEVO_CHECK_RESULT(allocate(e));
        ZEVO_RESULT result;
        if (e->mPluginHandle != 0) {
            result = mSystem->createDSPByPlugin(e->mPluginHandle, &mInstance->mDSP);
        } else {
            // The plug-in was missing when the bank loaded: a pass-through plays the signal unchanged.
            debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "EffectConstructionVisitor::visitPluginEffect",
                     "Warning.  Creating stub DSP for plugin '%s'\n", e->mName.length() ? e->name() : "");
            result = mSystem->createDSPByType(ZEVO_DSP_TYPE_MIXER, &mInstance->mDSP);
        }
        if (result == ZEVO_OK)
            result = finishParameterized(e, e->mPluginHandle != 0);
        return fail(result);
    }

    ZEVO_RESULT visitSend(SendEffectModel* e) override
    {
        ZEVO_CHECK_RESULT(allocate(e));
        ZEVO_RESULT result = mSystem->createDSPByType(ZEVO_DSP_TYPE_SEND, &mInstance->mDSP);
        if (result == ZEVO_OK)
            result = mInstance->findDataParameters();
        if (result == ZEVO_OK)
            result = mInstance->mDSP->setActive(true);
        if (result == ZEVO_OK)
            result = mInstance->updateSendLevel();
        if (result == ZEVO_OK && guidIsValid(e->returnID()))
            result = mInstance->connectReturnOutput(e->returnID());
        if (result == ZEVO_OK)
            result = finishRouting(e, &e->mSendEffectObservers);
        return fail(result);
    }

    ZEVO_RESULT visitSideChain(SideChainEffectModel* e) override
    {
        ZEVO_CHECK_RESULT(allocate(e));
        ZEVO_RESULT result = mSystem->createDSPByType(ZEVO_DSP_TYPE_MIXER, &mInstance->mDSP);
        if (result == ZEVO_OK)
            result = mInstance->findDataParameters();
        if (result == ZEVO_OK)
            result = mInstance->mDSP->setActive(true);
        if (result == ZEVO_OK)
            result = mInstance->updateSideChainConnections();
        if (result == ZEVO_OK)
            result = finishRouting(e, &e->mSideChainEffectObservers);
        return fail(result);
    }

    EffectInstance* mInstance = nullptr;

private:
    ZEVO_RESULT allocate(EffectModel* model)
    {
        mInstance = poolNew<EffectInstance>(ZEVO_SRC, __LINE__, mPlayback, model, mIndex, mParentEvent);
        if (!mInstance) {
            ZEVO_ASSERT_FAILED("_memory");
            return ZEVO_ERR_MEMORY;
        }
        return ZEVO_OK;
    }

    /// The steps built-in and plug-in effects share once their unit exists.
    ZEVO_RESULT finishParameterized(ParameterizedEffect* e, bool setParameters)
    {
        if (setParameters)
            ZEVO_CHECK_RESULT(e->applyParameters(mInstance->mDSP));
        ZEVO_CHECK_RESULT(mInstance->findDataParameters());
        ZEVO_CHECK_RESULT(mInstance->mDSP->setBypass(e->mBypass != 0));
        ZEVO_CHECK_RESULT(e->mEffectObservers.registerObserver(mInstance));
        ZEVO_CHECK_RESULT(e->mParameterizedEffectObservers.registerObserver(mInstance));
        return ZEVO_TRACE(mInstance->connectSideChainInputs());
    }

    /// The steps sends and side-chains share at the end: bypass, both observer lists, side-chain inputs.
    template <typename I> ZEVO_RESULT finishRouting(EffectModel* e, Observable<I>* second)
    {
        ZEVO_CHECK_RESULT(mInstance->mDSP->setBypass(e->mBypass != 0));
        ZEVO_CHECK_RESULT(e->mEffectObservers.registerObserver(mInstance));
        ZEVO_CHECK_RESULT(second->registerObserver(mInstance));
        return ZEVO_TRACE(mInstance->connectSideChainInputs());
    }

    ZEVO_RESULT fail(ZEVO_RESULT result)
    {
        // The unit is the runtime's: a game that reaches it (its plug-in callback, a group's chain) cannot free
        // or detach it.
        if (result == ZEVO_OK && mInstance->mDSP)
            result = Held::hold(mInstance->mDSP, true);
        if (result != ZEVO_OK) {
            traceResult(result, ZEVO_SRC, __LINE__);
            poolDelete(mInstance, ZEVO_SRC, __LINE__);
            mInstance = nullptr;
        }
        return result;
    }

    int mIndex;
    PlaybackSystem* mPlayback;
    System* mSystem;
    EventInstance* mParentEvent;
};

} // namespace

ZEVO_RESULT EffectInstanceFactory::init(ObjectLookup* lookup, InstanceRepository<EffectInstance>* repository,
                                        PlaybackSystem* playback, System* system)
{
    mLookup = lookup;
    mRepository = repository;
    mPlayback = playback;
    mSystem = system;
    return ZEVO_OK;
}

EffectInstance* EffectInstanceFactory::find(const ZEVO_GUID& modelId, int index) const
{
    return mRepository ? mRepository->get(modelId, index) : nullptr;
}

ZEVO_RESULT EffectInstanceFactory::create(const ZEVO_GUID& modelId, int index, EventInstance* parentEvent,
                                          BusInstance* owner, EffectInstance** out)
{
    if (!out) {
        ZEVO_ASSERT_FAILED("out");
        return ZEVO_ERR_INVALID_PARAM;
    }
    *out = nullptr;
    EffectModel* model = mLookup ? mLookup->get<EffectModel>(modelId) : nullptr;
    if (!model) {
        ZEVO_ASSERT_FAILED("model");
        return ZEVO_ERR_INVALID_PARAM;
    }
    if (find(modelId, index)) {
        ZEVO_ASSERT_FAILED("!contains(key, value->index())");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // Without an owner the effect's bus must exist (the tool asks for effects of buses nobody plays).
    if (!owner && guidIsValid(model->parentBus())) {
        BusInstance* bus = nullptr;
        if (parentEvent)
            ZEVO_CHECK_RESULT(parentEvent->getTrack(model->parentBus(), &bus));
        else
            ZEVO_CHECK_RESULT(mPlayback->acquireBusInstance(model->parentBus(), index, &bus));
    }
    EffectConstructionVisitor visitor(index, mPlayback, mSystem, parentEvent);
    ZEVO_CHECK_RESULT(model->accept(&visitor));
    EffectInstance* instance = visitor.mInstance;
    RepositoryTransaction transaction(*mRepository);
    ZEVO_RESULT result = instance->outputFormatChanged((int)model->mInputChannelLayout);
    // An event's tracks, and their effects, are built before the event's own factory exists: the automation of
    // their properties lives there, so their property instances are made once it does (`initProperties`, from
    // the tracks'). Made now, in the system's factory, they would never hear the event's controllers.
    if (result == ZEVO_OK && !(parentEvent && !parentEvent->factory()))
        result = instance->initProperties();
    if (result == ZEVO_OK)
        result = mRepository->add(modelId, index, instance);
    if (result != ZEVO_OK) {
        transaction.rollback();
        poolDelete(instance, ZEVO_SRC, __LINE__);
        return ZEVO_TRACE(result);
    }
    transaction.commit();
    *out = instance;
    return ZEVO_OK;
}

ZEVO_RESULT EffectInstanceFactory::destroy(EffectInstance* instance)
{
    if (!instance) {
        ZEVO_ASSERT_FAILED("instance");
        return ZEVO_ERR_INVALID_PARAM;
    }
    // An instance whose model went was forgotten by the repository already; its owner still frees it. Its key
    // may name a newer instance by now (the bank loaded again while this one rang out on an orphaned bus).
    if (!instance->mForgotten && !mRepository->remove(instance->mModelId, instance->index())) {
        ZEVO_ASSERT_FAILED("cont");
        return ZEVO_ERR_INVALID_PARAM;
    }
    poolDelete(instance, ZEVO_SRC, __LINE__);
    return ZEVO_OK;
}

void EffectInstanceFactory::forgetModel(const ZEVO_GUID& modelId)
{
    if (!mRepository)
        return;
    mRepository->forEachCommittedFromLast([&](const InstanceRepository<EffectInstance>::Entry& entry) {
        if (entry.id != modelId)
            return;
        EffectInstance* instance = entry.item;
        instance->forgetModel();
        mRepository->remove(modelId, instance->index());
    });
}

ZEVO_RESULT PlaybackSystem::onDestroyBuiltInEffect(BuiltInEffectModel* model)
{
    mEffectFactory.forgetModel(model->id());
    return ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::onDestroyPluginEffect(PluginEffectModel* model)
{
    mEffectFactory.forgetModel(model->id());
    return ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::onDestroySendEffect(SendEffectModel* model)
{
    mEffectFactory.forgetModel(model->id());
    return ZEVO_OK;
}

ZEVO_RESULT PlaybackSystem::onDestroySideChainEffect(SideChainEffectModel* model)
{
    mEffectFactory.forgetModel(model->id());
    return ZEVO_OK;
}

} // namespace Zevo
