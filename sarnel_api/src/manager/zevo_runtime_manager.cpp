#include "zevo_runtime_manager.h"

#include "zevo_held.h"
#include "zevo_liveupdate_observers.h"
#include "zevo_monitoring_builder.h"
#include "zevo_monitoring_dsp.h"

#include "zevo_bank_loader.h"
#include "zevo_bankmodel.h"
#include "zevo_shadow_bank.h"
#include "zevo_shadow_event.h"

#include "zevo_debug.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_owned_system.h"
#include "zevo_profile.h"
#include "zevo_systemi.h"

#include <new>
#include <string.h>

namespace Zevo {

Manager* Manager::sManagers[ZEVO_MAX_MANAGERS];

namespace {

// Pool blocks are 8-byte aligned; a type that asks for more (the async manager's command storage) gets an
// aligned block.
template <typename T> constexpr bool kOverAligned = alignof(T) > 8;

template <typename T, typename... A> T* make(A&&... args)
{
    void* block = kOverAligned<T> ? gGlobals->mMemPool->callocAligned(sizeof(T), int(alignof(T)), ZEVO_SRC, __LINE__, 0)
                                  : ZEVO_Memory_Calloc(sizeof(T));
    return block ? new (block) T(static_cast<A&&>(args)...) : nullptr;
}

template <typename T> void destroy(T*& object)
{
    if (!object)
        return;
    object->~T();
    if (kOverAligned<T>)
        gGlobals->mMemPool->freeAligned(object, ZEVO_SRC, __LINE__);
    else
        ZEVO_Memory_Free(object);
    object = nullptr;
}

const uint32_t kEngineProfilerFlag = ZEVO_INIT_PROFILE_ENABLE;
const uint32_t kEngineAlwaysFlag = 0x20000u;
const unsigned short kLiveUpdatePort = 9264;

} // namespace

Manager::Manager()
{
    for (float& weight : mListenerWeights)
        weight = 1.0f;
    memset(mListenerAttributes, 0, sizeof(mListenerAttributes));
    memset(&mAdvancedSettings, 0, sizeof(mAdvancedSettings));
}

Manager::~Manager()
{
    destroy(mModels);
    while (!mShadowBanks.isEmpty())
        mShadowBanks.getNext()->removeNode();
    while (!mLoadedBanks.isEmpty())
        mLoadedBanks.getNext()->removeNode();
    while (!mShadowInstances.isEmpty())
        mShadowInstances.getNext()->removeNode();
}

void Manager::destroyParts(System* system, PlaybackSystem* playback, LiveUpdate* liveUpdate,
                           LiveUpdateObserverSet* observers, Profile* profile, ManagerModels* models)
{
    destroy(models);
    if (profile)
        profile->release();
    destroy(observers);
    destroy(liveUpdate);
    destroy(playback);
    if (system) {
        Held::MakerCall maker;
        system->release();
    }
}

int Manager::claimSlot(Manager* manager)
{
    // Runtimes are made and released on several threads at once: the first free slot is taken by a
    // compare-exchange, so that two runtimes made together never share a slot, and with it their handles.
    for (int index = 0; index < ZEVO_MAX_MANAGERS; index++) {
        Manager* expected = nullptr;
        if (__atomic_compare_exchange_n(
                &sManagers[index], &expected, manager, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            return index;
    }
    return -1;
}

void Manager::releaseSlot(int index)
{
    if (index >= 0 && index < ZEVO_MAX_MANAGERS)
        __atomic_store_n(&sManagers[index], (Manager*)nullptr, __ATOMIC_RELEASE);
}

ZEVO_RESULT Manager::create(bool isTool, Manager** out)
{
    if (!ZEVO_ASSERT(out))
        return ZEVO_ERR_INVALID_PARAM;
    System* system = nullptr;
    ZEVO_CHECK_RESULT(createSystem(&system));
    // The engine is the runtime's: a game that reaches it (getLowLevelSystem) cannot release it.
    Held::hold(system, true);
    // Only this runtime's update runs its engine; the blocking memory statistics of another thread leave it alone.
    setDrivenByOwner(system);
    PlaybackSystem* playback = make<PlaybackSystem>();
    LiveUpdate* liveUpdate = playback ? make<LiveUpdate>() : nullptr;
    // Only a tool forwards its edits; a game's set is the empty one.
    LiveUpdateObserverSet* observers = nullptr;
    if (liveUpdate)
        observers = isTool ? make<ToolLiveUpdateObserverSet>() : make<LiveUpdateObserverSet>();
    if (!observers) {
        ZEVO_ASSERT_FAILED("_memory");
        destroyParts(system, playback, liveUpdate, observers, nullptr, nullptr);
        return ZEVO_ERR_MEMORY;
    }
    Profile* profile = nullptr;
    if (isTool) {
        ZEVO_RESULT result = Profile::create(&profile, false, kLiveUpdatePort);
        if (result != ZEVO_OK) {
            traceResult(result, ZEVO_SRC, __LINE__);
            destroyParts(system, playback, liveUpdate, observers, nullptr, nullptr);
            return result;
        }
    }
    ManagerModels* models = make<ManagerModels>();
    Manager* manager = models ? make<Manager>() : nullptr;
    if (!manager) {
        ZEVO_ASSERT_FAILED("_memory");
        destroyParts(system, playback, liveUpdate, observers, profile, models);
        return ZEVO_ERR_MEMORY;
    }
    manager->mSystem = system;
    manager->mPlaybackSystem = playback;
    manager->mLiveUpdate = liveUpdate;
    manager->mLiveUpdateObservers = observers;
    manager->mProfile = profile;
    manager->mModels = models;
    manager->mIsTool = isTool;
    models->mSyncManager = static_cast<LiveUpdateSyncManager*>(manager);

    const int index = claimSlot(manager);
    if (index < 0) {
        manager->mModels = nullptr;
        manager->~Manager();
        ZEVO_Memory_Free(manager);
        destroyParts(system, playback, liveUpdate, observers, profile, models);
        traceResult(ZEVO_ERR_MEMORY, ZEVO_SRC, __LINE__);
        return ZEVO_ERR_MEMORY;
    }
    manager->mManagerIndex = index;
    WeakHandleSystem::beginRuntime(index);
    ZEVO_SARNEL_ADVANCEDSETTINGS& settings = manager->mAdvancedSettings;
    settings.cbsize = (int)sizeof(ZEVO_SARNEL_ADVANCEDSETTINGS);
    settings.commandqueuesize = 32768;
    settings.handleinitialsize = 65536;
    settings.studioupdateperiod = 20;
    settings.idlesampledatapoolsize = 262144;
    *out = manager;
    return ZEVO_OK;
}

ZEVO_RESULT Manager::init(int maxChannels, unsigned int sarnelFlags, unsigned int flags, void* extraDriverData)
{
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "Manager::init",
             "maxchannels = %d sarnelflags = %08x flags %08x extradriverdata %p.\n", maxChannels, sarnelFlags, flags,
             extraDriverData);
    // Until the listener step every failure tears down what the earlier steps built.
    ZEVO_RESULT result = ZEVO_OK;
#define ZEVO_INIT_STEP(expr)                                                                                 \
    do {                                                                                                     \
        result = (expr);                                                                                     \
        if (result != ZEVO_OK) {                                                                             \
            traceResult(result, ZEVO_SRC, __LINE__);                                                         \
            releaseInternal();                                                                               \
            return result;                                                                                   \
        }                                                                                                    \
    } while (0)
#define ZEVO_INIT_ASSERT(cond, text, code)                                                                   \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            ZEVO_ASSERT_FAILED(text);                                                                        \
            releaseInternal();                                                                               \
            return code;                                                                                     \
        }                                                                                                    \
    } while (0)

    ZEVO_INIT_ASSERT(mSystem && mModels, "mSystem", ZEVO_ERR_INTERNAL);
    // A runtime started already is refused, and goes on as it was: the steps below would tear it down.
    if (mModelsReady)
        return ZEVO_ERR_AFTER_INIT;
    int outputType = 0;
    ZEVO_INIT_STEP(mSystem->getOutput(&outputType));
    if ((outputType == ZEVO_OUTPUTTYPE_NOSOUND_NRT || outputType == ZEVO_OUTPUTTYPE_WAVWRITER_NRT)
        && !(sarnelFlags & ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE)) {
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "Manager::init",
                 "WARNING : _NRT output mode being used, forcing ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE.\n");
        sarnelFlags |= ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE;
    }
    mMaxChannels = maxChannels;
    mSarnelFlags = sarnelFlags;
    ZEVO_INIT_STEP(WeakHandleSystem::init(mManagerIndex, (int)mAdvancedSettings.handleinitialsize));
    // Repository lock, init factories, lookup bound to the models.
    mModelsReady = true;
    ZEVO_INIT_STEP(mModels->init(mSystem, mPlaybackSystem));

    unsigned int engineFlags = flags | kEngineAlwaysFlag;
    if (sarnelFlags & ZEVO_SARNEL_INIT_LIVE_CONNECTION)
        engineFlags |= kEngineProfilerFlag;
    // The tool times every DSP unit. The switch is engine-wide: set before this runtime's mixer thread starts,
    // while the mixer threads of runtimes made earlier read it on every block.
    if (mIsTool)
        __atomic_store_n(&gGlobals->mMeasureDSPCPU, (uint8_t)1, __ATOMIC_RELAXED);
    mEngineFlags = engineFlags;
    result = mSystem->init(maxChannels, engineFlags, extraDriverData);
    if (result != ZEVO_OK && mIsTool) {
        traceResult(result, ZEVO_SRC, __LINE__);
        // The tool keeps working without a device.
        ZEVO_INIT_STEP(mSystem->setOutput(ZEVO_OUTPUTTYPE_NOSOUND));
        result = mSystem->init(maxChannels, engineFlags, extraDriverData);
    }
    ZEVO_INIT_STEP(result);

    if (!mIsTool && (sarnelFlags & ZEVO_SARNEL_INIT_LIVE_CONNECTION)) {
        ZEVO_INIT_ASSERT(mProfile == nullptr, "mProfile == 0", ZEVO_ERR_INTERNAL);
        mProfile = ((SystemI*)mSystem)->getProfile();
        ZEVO_INIT_ASSERT(mProfile != nullptr, "mProfile != 0", ZEVO_ERR_INTERNAL);
    }

    mAsyncManager = make<AsyncManager>();
    ZEVO_INIT_ASSERT(mAsyncManager, "_memory", ZEVO_ERR_MEMORY);
    const bool synchronous = (sarnelFlags & ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE) != 0;
    ZEVO_INIT_STEP(mAsyncManager->init(this, mSystem, !synchronous, (float)mAdvancedSettings.studioupdateperiod * 0.001f));
    mLookAhead = lookAheadFor(mAsyncManager->roundedPeriod(), synchronous);
    mModels->mAsyncManager = mAsyncManager;

    ZEVO_INIT_ASSERT(mPlaybackSystem, "mPlaybackSystem", ZEVO_ERR_MEMORY);
    ZEVO_INIT_STEP(mPlaybackSystem->init(mSystem, mModels->lookup(), sarnelFlags, engineFlags,
                                         &mModels->list(SharedList_Further), &mModels->list(SharedList_TimelineModel),
                                         mLookAhead, mAdvancedSettings.idlesampledatapoolsize));

    mMonitoring = make<Monitoring::Module>();
    ZEVO_INIT_ASSERT(mMonitoring, "_memory", ZEVO_ERR_MEMORY);
    ZEVO_INIT_STEP(mMonitoring->init(mProfile));
    mEventDataBuilder = make<Monitoring::EventDataBuilder>();
    mBusDataBuilder = make<Monitoring::BusDataBuilder>();
    ZEVO_INIT_ASSERT(mEventDataBuilder && mBusDataBuilder, "_memory", ZEVO_ERR_MEMORY);

    if (mIsTool || (sarnelFlags & ZEVO_SARNEL_INIT_LIVE_CONNECTION))
        ZEVO_INIT_STEP(initLiveUpdate(mProfile, mLiveUpdateObservers, mModels->lookup()));

    mBankLoader = make<BankLoader>();
    ZEVO_INIT_ASSERT(mBankLoader, "_memory", ZEVO_ERR_MEMORY);
    ZEVO_INIT_STEP(mBankLoader->init((SystemI*)mSystem, !(sarnelFlags & ZEVO_SARNEL_INIT_NO_LOADER_THREADS), readBank));

    ZEVO_INIT_STEP(mLiveUpdate->registerObserver(this));
    ZEVO_INIT_STEP(ObserverLists::registerObserver(mModels->list(SharedList_Factory), mPlaybackSystem));
#undef ZEVO_INIT_STEP
#undef ZEVO_INIT_ASSERT

    ZEVO_VECTOR pos, vel, forward, up;
    ZEVO_CHECK_RESULT(mSystem->get3DListenerAttributes(0, &pos, &vel, &forward, &up));
    for (ZEVO_3D_ATTRIBUTES_RECORD& listener : mListenerAttributes)
        listener = ZEVO_3D_ATTRIBUTES_RECORD{pos, vel, forward, up};

    // The update thread waits for this before its first cycle.
    __atomic_store_n(&mIsInitialized, true, __ATOMIC_RELEASE);
    debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "Manager::init", "done.\n");
    return ZEVO_OK;
}

ZEVO_RESULT Manager::initLiveUpdate(Profile* profile, LiveUpdateObserverSet* observers, ObjectLookup* lookup)
{
    if (!ZEVO_ASSERT(mLiveUpdate))
        return ZEVO_ERR_INTERNAL;
    if (!profile) {
        ZEVO_ASSERT_FAILED("mProfile");
        return ZEVO_ERR_INTERNAL;
    }
    ZEVO_SPEAKERMODE speakerMode = ZEVO_SPEAKERMODE_DEFAULT;
    ZEVO_CHECK_RESULT(mSystem->getSoftwareFormat(nullptr, &speakerMode, nullptr));
    ZEVO_CHECK_RESULT(mLiveUpdate->init(observers, profile, lookup, (int)speakerMode, mIsTool, nullptr, nullptr));
    // The creation list, then one list per model interface in forwarding order.
    static const SharedList ORDER[] = { SharedList_Factory, SharedList_MixerStrip, SharedList_BusModel,
        SharedList_Routable, SharedList_EffectModel, SharedList_ParameterizedEffect, SharedList_SendEffectModel,
        SharedList_SideChainEffectModel, SharedList_PluginEffectModel, SharedList_TimelineModel,
        SharedList_InstrumentModel, SharedList_ProgrammerInstrumentModel, SharedList_EventInstrumentModel,
        SharedList_WaveformInstrumentModel, SharedList_PlaylistInstrumentModel, SharedList_SpawningInstrumentModel,
        SharedList_ControllerModel, SharedList_EventModel, SharedList_ParameterModel, SharedList_ParameterLayoutModel,
        SharedList_CurveModel, SharedList_ControllerOwner, SharedList_MappingModel, SharedList_ModulatorModel,
        SharedList_PropertyOwner, SharedList_SnapshotModel };
    static_assert(sizeof(ORDER) / sizeof(ORDER[0]) == ToolLiveUpdateObserverSet::OBSERVER_COUNT, "one list each");
    ObserverList* lists[ToolLiveUpdateObserverSet::OBSERVER_COUNT];
    for (int i = 0; i < ToolLiveUpdateObserverSet::OBSERVER_COUNT; i++)
        lists[i] = &mModels->list(ORDER[i]);
    ZEVO_CHECK_RESULT(observers->init(mLiveUpdate, lists, ToolLiveUpdateObserverSet::OBSERVER_COUNT));
    return ZEVO_OK;
}

int Manager::lookAheadFor(float roundedPeriod, bool synchronous)
{
    if (synchronous)
        return 0;
    float ahead = roundedPeriod * 2.0f * 1000.0f;
    if (ahead > 0.0f)
        ahead *= 48.0f;
    return (int)ahead;
}

ZEVO_RESULT Manager::connected(ProfileClient* client)
{
    // The peer sends every kind of monitoring data it makes, as soon as it is made.
    for (int subType = 0; subType < Monitoring::SUB_TYPE_LIMIT; subType++)
        ZEVO_CHECK_RESULT(mProfile->subscribe(Monitoring::PACKET_TYPE, (uint8_t)subType, -1, client));
    return ZEVO_OK;
}

ZEVO_RESULT Manager::disconnected(ProfileClient*) { return ZEVO_OK; }

ZEVO_RESULT Manager::unloadAllBanks()
{
    // Every bank goes even when an unload reports a failure (it has freed what it held all the same); the
    // first failure is returned.
    ZEVO_RESULT result = ZEVO_OK;
    RuntimeBankModel* failed = nullptr;
    for (;;) {
        ZEVO_OS_CriticalSection_Enter(mModels->mRepositoryLock);
        RuntimeBankModel* bank = nullptr;
        mModels->mRuntimeBankModelRepository.forEach([&](RuntimeBankModel* b) {
            if (!bank)
                bank = b;
        });
        ZEVO_OS_CriticalSection_Leave(mModels->mRepositoryLock);
        // A bank still found after its failed unload could not be unloaded at all.
        if (!bank || bank == failed)
            break;
        const ZEVO_RESULT unloaded = ZEVO_TRACE(unloadBank(bank));
        if (unloaded != ZEVO_OK) {
            failed = bank;
            result = result != ZEVO_OK ? result : unloaded;
        }
    }
    // Banks whose load failed are known only to their shadow banks; the public layer unloads them before
    // it releases the runtime, and so does this teardown for callers without one.
    for (LinkedListNode* node = mShadowBanks.getNext(); node != &mShadowBanks;) {
        ShadowBank* shadow = static_cast<ShadowBank*>(node->getData());
        node = node->getNext();
        if (shadow->mBank) {
            const ZEVO_RESULT unloaded = ZEVO_TRACE(performBankUnload(shadow->mBank));
            result = result != ZEVO_OK ? result : unloaded;
        }
    }
    return result;
}

const ZEVO_3D_ATTRIBUTES_RECORD* Manager::listenerAttributes(int index) const
{
    if (!ZEVO_ASSERT(index >= 0 && index < ZEVO_MAX_LISTENERS))
        return nullptr;
    return &mListenerAttributes[index];
}

ZEVO_RESULT Manager::releaseInternal()
{
    // Until the teardown returns; a runtime whose initialisation failed may be initialised again.
    struct Releasing
    {
        bool& flag;
        explicit Releasing(bool& f) : flag(f) { __atomic_store_n(&flag, true, __ATOMIC_RELEASE); }
        ~Releasing() { __atomic_store_n(&flag, false, __ATOMIC_RELEASE); }
    } releasing(mReleasing);
    if (mCommandCapture && mAsyncManager) {
        ZEVO_CHECK_RESULT(mAsyncManager->releaseCommandCapture(mCommandCapture));
        mCommandCapture = nullptr;
    }
    if (mAsyncManager) {
        // The update thread stops first: a pass of it still carrying out commands reads the models' link to it.
        ZEVO_CHECK_RESULT(mAsyncManager->release());
        if (mModels)
            mModels->mAsyncManager = nullptr;
        destroy(mAsyncManager);
    }
    // The instances and banks still here go next, and their callbacks reach the game on this thread: what
    // they ask of the runtime from there is refused as of a runtime no longer initialised.
    __atomic_store_n(&mIsInitialized, false, __ATOMIC_RELEASE);
    if (mProfile && mIsTool)
        ZEVO_CHECK_RESULT(mProfile->disconnectAll());
    if (mLiveUpdate && mLiveUpdate->isRegistered(this))
        ZEVO_CHECK_RESULT(mLiveUpdate->unregisterObserver(this));
    if (mBankLoader) {
        if (mBankLoader->isBusy())
            ZEVO_ASSERT_FAILED("!mBankLoader->isBusy()");
        ZEVO_CHECK_RESULT(mBankLoader->release());
        destroy(mBankLoader);
    }
    if (mModelsReady)
        ZEVO_CHECK_RESULT(unloadAllBanks());
    if (mPlaybackSystem && mModels && ObserverLists::contains(mModels->list(SharedList_Factory), mPlaybackSystem))
        ObserverLists::unregisterObserver(mModels->list(SharedList_Factory), mPlaybackSystem);
    if (mModels)
        mModels->mPlaybackSystem = nullptr;
    destroy(mPlaybackSystem);
    if (mModelsReady) {
        mModels->releaseFactories();
        mModelsReady = false;
    }
    // A game's link may still be connected: it detaches the observer set before the set goes.
    if (mLiveUpdate) {
        ZEVO_CHECK_RESULT(mLiveUpdate->release());
        destroy(mLiveUpdate);
    }
    destroy(mLiveUpdateObservers);
    if (mProfile) {
        if (mIsTool)
            ZEVO_CHECK_RESULT(mProfile->release());
        mProfile = nullptr;
    }
    if (mMonitoringDSP && mMonitoring) {
        ZEVO_CHECK_RESULT(Monitoring::removeCaptureDSP(mMonitoringDSP));
        mMonitoringDSP = nullptr;
    }
    destroy(mMonitoring);
    destroy(mEventDataBuilder);
    destroy(mBusDataBuilder);
    if (mSystem) {
        Held::MakerCall maker;
        ZEVO_CHECK_RESULT(mSystem->release());
        mSystem = nullptr;
    }
    // Public instances that never got a playback instance, or lost their description, go with the runtime.
    while (!mShadowInstances.isEmpty())
        ZEVO_CHECK_RESULT(static_cast<ShadowEventInstance*>(mShadowInstances.getNext()->getData())->release());
    if (mManagerIndex != -1) {
        if (!ZEVO_ASSERT(mManagerIndex >= 0 && mManagerIndex < ZEVO_MAX_MANAGERS)
            || !ZEVO_ASSERT(slot(mManagerIndex) == this))
            return ZEVO_ERR_INTERNAL;
        ZEVO_RESULT handles = WeakHandleSystem::shutdown(mManagerIndex);
        if (handles != ZEVO_OK)
            traceResult(handles, ZEVO_SRC, __LINE__);
        releaseSlot(mManagerIndex);
        mManagerIndex = -1;
    }
    return ZEVO_OK;
}

ZEVO_RESULT Manager::release()
{
    // Other threads' calls end before the teardown starts, and those made during it are refused (30).
    const int index = mManagerIndex;
    WeakHandleSystem::closeGate(index);
    const ZEVO_RESULT result = releaseInternal();
    // The slot is given back (a later call finds no runtime there) or the runtime stays.
    WeakHandleSystem::openGate(index);
    if (result != ZEVO_OK)
        return ZEVO_TRACE(result);
    this->~Manager();
    ZEVO_Memory_Free(this);
    return ZEVO_OK;
}

} // namespace Zevo
