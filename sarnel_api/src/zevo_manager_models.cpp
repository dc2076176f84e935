/*
 * Owns the model repositories and the factories for the model types, and answers lookups by id
 * through ManagerObjectLookup. The constructor sets up the embedded wirings and factories; init
 * then creates the repository lock, builds the remaining factories on the heap and binds the
 * lookup last. Teardown unbinds the lookup and frees the factories and lock before the models are
 * destroyed. An unbound lookup asserts and gives null or an error. The repositories share one
 * lock, which the path search holds itself and which a model lookup takes when asked to.
 */
#include "zevo_manager_models.h"
#include "zevo_asyncmanager.h"

#include "zevo_playbacksystem.h"
#include "zevo_radixtree.h"

namespace Zevo {

// The members receive this while the manager is still being constructed, so their constructors may
// keep the pointer but must not use members that are declared later. The waveform and playlist
// wirings both work through the one mInstrumentWiring.
ManagerModels::ManagerModels()
    : mBusWiring(this), mInstrumentWiring(this), mWaveformInstrumentWiring(this, &mInstrumentWiring),
      mPlaylistWiring(this, &mInstrumentWiring), mProgrammerInstrumentFactory(this), mEventInstrumentFactory(this),
      mWaveformInstrumentFactory(this), mMultiInstrumentFactory(this), mSpawningInstrumentFactory(this),
      mEffectInstrumentFactory(this), mLooseWaveformResourceFactory(this), mBankWaveformResourceFactory(this)
{
}

ManagerModels::~ManagerModels()
{
    // From here on the lookup is unbound and the repositories have no lock, so the destruction of
    // the models below must not depend on either.
    releaseFactories();
    // Nobody hears of the teardown: the shared lists let go of their observers first.
    for (int i = 0; i < SharedList_Count; i++)
        ObserverLists::detachAll(mLists[i]);
    // Reverse declaration order: loaded banks first, input buses last.
#define ZEVO_DESTROY_ALL(T) m##T##Repository.destroyAll();
    ZEVO_REPOSITORY_REVERSE_ORDER(ZEVO_DESTROY_ALL)
#undef ZEVO_DESTROY_ALL
}

// Hands the same lock to the repository of each concrete model type; null takes it away again. The
// caller keeps ownership of the lock.
void ManagerModels::setRepositoryLock(ZEVO_OS_CRITICALSECTION* lock)
{
#define ZEVO_SET_LOCK(T) m##T##Repository.setLock(lock);
    ZEVO_CONCRETE_MODEL_TYPES(ZEVO_SET_LOCK)
#undef ZEVO_SET_LOCK
}

// Allocates raw memory and constructs F in it, so the result must be released with freeFactory and
// not with delete. When the allocation fails, *factory is left as it was.
template <typename F, typename... A> ZEVO_RESULT ManagerModels::build(F** factory, A&&... args)
{
    void* memory = ZEVO_Memory_Alloc(sizeof(F));
    if (!memory) {
        ZEVO_ASSERT_FAILED("_memory");
        return ZEVO_ERR_MEMORY;
    }
    *factory = new (memory) F(std::forward<A>(args)...);
    return ZEVO_OK;
}

// The first failing step ends init and its result is returned. What was built before it stays in
// place for releaseFactories, whose null checks pass over factories that hold no object.
ZEVO_RESULT ManagerModels::init(System* system, PlaybackSystem* playback)
{
    mPlaybackSystem = playback;
    ZEVO_CHECK_RESULT(ZEVO_OS_CriticalSection_Create(&mRepositoryLock, false));
    // The repositories get the lock before any factory exists, so no factory can reach them
    // without it.
    setRepositoryLock(mRepositoryLock);
    ZEVO_CHECK_RESULT(build(&mGroupBusFactory, this));
    ZEVO_CHECK_RESULT(build(&mReturnBusFactory, this));
    ZEVO_CHECK_RESULT(build(&mMasterBusFactory, this));
    ZEVO_CHECK_RESULT(build(&mBuiltInEffectFactory, this, system));
    ZEVO_CHECK_RESULT(build(&mPluginEffectFactory, this, system));
    ZEVO_CHECK_RESULT(build(&mSendEffectFactory, this));
    ZEVO_CHECK_RESULT(build(&mSideChainEffectFactory, this));
    ZEVO_CHECK_RESULT(build(&mVCAFactory, this));
    ZEVO_CHECK_RESULT(build(&mInputBusFactory, this));
    ZEVO_CHECK_RESULT(build(&mCurveFactory, this));
    ZEVO_CHECK_RESULT(build(&mTimelineFactory, this));
    ZEVO_CHECK_RESULT(build(&mMappingFactory, this));
    ZEVO_CHECK_RESULT(build(&mModulatorFactory, this));
    ZEVO_CHECK_RESULT(build(&mToolBankFactory, this));
    ZEVO_CHECK_RESULT(build(&mBankModelFactory, this));
    ZEVO_CHECK_RESULT(build(&mControllerFactory, this));
    ZEVO_CHECK_RESULT(build(&mEventFactory, this));
    ZEVO_CHECK_RESULT(build(&mSnapshotFactory, this));
    ZEVO_CHECK_RESULT(build(&mParameterFactory, this));
    ZEVO_CHECK_RESULT(build(&mParameterLayoutFactory, this));
    // Binding comes last: until this succeeds the lookup has no manager, so nobody can fetch a
    // half-built set of factories through it.
    ZEVO_CHECK_RESULT(mObjectLookup.setManager(this));
    return ZEVO_OK;
}

// Counterpart of build: runs the destructor, then returns the memory. The pointer is taken by
// reference and set to null, so a second call for the same factory does nothing.
template <typename F> static void freeFactory(F*& factory)
{
    if (!factory)
        return;
    factory->~F();
    ZEVO_Memory_Free(factory);
    factory = nullptr;
}

// Frees in the exact reverse of the order in which init builds, so a factory added to init needs
// its line at the mirrored place here. A second call finds null factories and a null lock and
// frees nothing twice.
void ManagerModels::releaseFactories()
{
    // Dependents before the factories they hold.
    freeFactory(mParameterLayoutFactory);
    freeFactory(mParameterFactory);
    freeFactory(mSnapshotFactory);
    freeFactory(mEventFactory);
    freeFactory(mControllerFactory);
    freeFactory(mBankModelFactory);
    freeFactory(mToolBankFactory);
    freeFactory(mModulatorFactory);
    freeFactory(mMappingFactory);
    freeFactory(mTimelineFactory);
    freeFactory(mCurveFactory);
    freeFactory(mInputBusFactory);
    freeFactory(mVCAFactory);
    freeFactory(mSideChainEffectFactory);
    freeFactory(mSendEffectFactory);
    freeFactory(mPluginEffectFactory);
    freeFactory(mBuiltInEffectFactory);
    freeFactory(mMasterBusFactory);
    freeFactory(mReturnBusFactory);
    freeFactory(mGroupBusFactory);
    // Cleared directly because setManager refuses null.
    mObjectLookup.m_manager = nullptr;
    // Cache entries are matched by the address of the lookup, among other things. Without this, a
    // later lookup at the same address could be given model pointers that belonged to this
    // manager.
    LookupCache::invalidateAll();
    if (mRepositoryLock) {
        // The repositories must let go of the lock before it is freed, or they would keep a
        // dangling pointer to it.
        setRepositoryLock(nullptr);
        ZEVO_OS_CriticalSection_Free(mRepositoryLock, false);
        mRepositoryLock = nullptr;
    }
}

ZEVO_RESULT ManagerModels::trimRepositories()
{
    ZEVO_RESULT result = ZEVO_OK;
// Each expansion runs only while the result is still OK, so the first repository that fails to
// compact stops the rest and its error is the one returned.
#define ZEVO_TRIM(T)                                                                                         \
    if (result == ZEVO_OK)                                                                                   \
        result = m##T##Repository.compact();
    ZEVO_REPOSITORY_ORDER(ZEVO_TRIM)
#undef ZEVO_TRIM
    if (result != ZEVO_OK)
        traceResult(result, ZEVO_SRC, __LINE__);
    return result;
}

ZEVO_RESULT ManagerModels::trimWaveformInstrumentRepository() { return mWaveformInstrumentModelRepository.compact(); }

// Asks the string table of each loaded bank in turn and returns the first answer other than not
// found. If no bank has a string table, or none knows the id, the result is
// ZEVO_ERR_OBJECT_NOTFOUND.
ZEVO_RESULT ManagerModels::lookupPath(const ZEVO_GUID& id, char* buffer, int size, int* retrieved)
{
    // Held for the whole walk, because the callback uses each bank and its string table directly.
    RepositoryLockScope scope(mRepositoryLock);
    ZEVO_RESULT result = ZEVO_ERR_OBJECT_NOTFOUND;
    // The callback has no way to end the walk, so this flag makes it skip the banks after the
    // first answer.
    bool done = false;
    mRuntimeBankModelRepository.forEach([&](RuntimeBankModel* bank) {
        if (done || !bank->mStringTable)
            return;
        ZEVO_RESULT answer = bank->mStringTable->lookupPath(id, buffer, size, retrieved);
        if (answer == ZEVO_ERR_OBJECT_NOTFOUND)
            return;
        // A truncated path counts as an answer: the id was found and only the buffer was too
        // small. Any other error is traced, but it ends the search as well.
        if (answer != ZEVO_OK && answer != ZEVO_ERR_TRUNCATED)
            traceResult(answer, ZEVO_SRC, __LINE__);
        result = answer;
        done = true;
    });
    return result;
}

// Factories embedded in the manager are returned by address and are never null. Those built by
// init are null again after releaseFactories, and a type without a case gives null too, so callers
// must test the result.
ModelFactory* ManagerModels::factoryFor(ModelType type)
{
    switch (type) {
    case ModelType_InputBus: return mInputBusFactory;
    case ModelType_GroupBus: return mGroupBusFactory;
    case ModelType_ReturnBus: return mReturnBusFactory;
    case ModelType_MasterBus: return mMasterBusFactory;
    case ModelType_BuiltInEffect: return mBuiltInEffectFactory;
    case ModelType_PluginEffect: return mPluginEffectFactory;
    case ModelType_SendEffect: return mSendEffectFactory;
    case ModelType_SideChainEffect: return mSideChainEffectFactory;
    case ModelType_VCA: return mVCAFactory;
    case ModelType_Timeline: return mTimelineFactory;
    case ModelType_ProgrammerInstrument: return &mProgrammerInstrumentFactory;
    case ModelType_EffectInstrument: return &mEffectInstrumentFactory;
    case ModelType_MultiInstrument: return &mMultiInstrumentFactory;
    case ModelType_SpawningInstrument: return &mSpawningInstrumentFactory;
    case ModelType_EventInstrument: return &mEventInstrumentFactory;
    case ModelType_WaveformInstrument: return &mWaveformInstrumentFactory;
    case ModelType_LooseWaveformResource: return &mLooseWaveformResourceFactory;
    case ModelType_BankWaveformResource: return &mBankWaveformResourceFactory;
    case ModelType_Controller: return mControllerFactory;
    case ModelType_Modulator: return mModulatorFactory;
    case ModelType_Event: return mEventFactory;
    case ModelType_Snapshot: return mSnapshotFactory;
    case ModelType_Parameter: return mParameterFactory;
    case ModelType_ParameterLayout: return mParameterLayoutFactory;
    case ModelType_Curve: return mCurveFactory;
    case ModelType_Mapping: return mMappingFactory;
    default: return nullptr;
    }
}

// The manager's lookup.

#define ZEVO_BOUND_OR(result)                                                                                \
    if (!m_manager) {                                                                                        \
        ZEVO_ASSERT_FAILED("m_manager");                                                                     \
        return result;                                                                                       \
    }

ZEVO_RESULT ManagerObjectLookup::setManager(ManagerModels* manager)
{
    if (!ZEVO_ASSERT(manager))
        return ZEVO_ERR_INTERNAL;
    m_manager = manager;
    return ZEVO_OK;
}

// Fills the guard only when the lock was really taken. OK with an empty guard means there was no
// command queue lock to take, so success alone does not prove that one is held.
ZEVO_RESULT ManagerObjectLookup::acquireCommandLock(CommandQueueLock* guard)
{
    ZEVO_BOUND_OR(ZEVO_ERR_INTERNAL);
    // A guard that already names a manager is refused, since overwriting it would lose track of
    // the lock it holds.
    if (!ZEVO_ASSERT(guard->mManager == 0))
        return ZEVO_ERR_INTERNAL;
    // Without a command system the guard stays empty and nothing is locked.
    AsyncManager* async = m_manager->mAsyncManager;
    if (!async || !async->mCommandQueueLock)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(async->enterCommandQueueLock());
    // Recorded only after the lock was entered, so a failed enter leaves the guard empty.
    guard->mManager = async;
    return ZEVO_OK;
}

ZEVO_OS_CRITICALSECTION* ManagerObjectLookup::repositoryLock()
{
    ZEVO_BOUND_OR(nullptr);
    return m_manager->mRepositoryLock;
}

// Neither id nor lock is looked at, so the shared singleton id is enough to reach the object.
// SyncManagerProperty::measure casts the untyped result straight to LiveUpdateSyncManager*, so the
// type of mSyncManager and that cast must stay in step.
void* ManagerObjectLookup::lookupSyncManager(const ZEVO_GUID& id, bool lock)
{
    ZEVO_BOUND_OR(nullptr);
    return m_manager->mSyncManager;
}

PlaybackSystem* ManagerObjectLookup::lookupPlaybackSystem(const ZEVO_GUID& id, bool lock)
{
    ZEVO_BOUND_OR(nullptr);
    return m_manager->mPlaybackSystem;
}

// Generates one lookup per factory. There is a single factory of each type, so id and lock are
// ignored and no repository lock is taken.
#define ZEVO_FACTORY_LOOKUP(T, member)                                                                       \
    T* ManagerObjectLookup::lookup##T(const ZEVO_GUID& id, bool lock)                                        \
    {                                                                                                        \
        ZEVO_BOUND_OR(nullptr);                                                                              \
        return member;                                                                                       \
    }
ZEVO_FACTORY_LOOKUP(BankModelFactory, m_manager->mBankModelFactory)
ZEVO_FACTORY_LOOKUP(ToolBankFactory, m_manager->mToolBankFactory)
ZEVO_FACTORY_LOOKUP(ModulatorFactory, m_manager->mModulatorFactory)
ZEVO_FACTORY_LOOKUP(MappingFactory, m_manager->mMappingFactory)
ZEVO_FACTORY_LOOKUP(CurveFactory, m_manager->mCurveFactory)
ZEVO_FACTORY_LOOKUP(ParameterLayoutFactory, m_manager->mParameterLayoutFactory)
ZEVO_FACTORY_LOOKUP(ParameterFactory, m_manager->mParameterFactory)
ZEVO_FACTORY_LOOKUP(TimelineFactory, m_manager->mTimelineFactory)
ZEVO_FACTORY_LOOKUP(SnapshotFactory, m_manager->mSnapshotFactory)
ZEVO_FACTORY_LOOKUP(EventFactory, m_manager->mEventFactory)
ZEVO_FACTORY_LOOKUP(ControllerFactory, m_manager->mControllerFactory)
ZEVO_FACTORY_LOOKUP(BankWaveformResourceFactory, &m_manager->mBankWaveformResourceFactory)
ZEVO_FACTORY_LOOKUP(WaveformInstrumentFactory, &m_manager->mWaveformInstrumentFactory)
ZEVO_FACTORY_LOOKUP(SpawningInstrumentFactory, &m_manager->mSpawningInstrumentFactory)
ZEVO_FACTORY_LOOKUP(MultiInstrumentFactory, &m_manager->mMultiInstrumentFactory)
ZEVO_FACTORY_LOOKUP(LooseWaveformResourceFactory, &m_manager->mLooseWaveformResourceFactory)
ZEVO_FACTORY_LOOKUP(EffectInstrumentFactory, &m_manager->mEffectInstrumentFactory)
ZEVO_FACTORY_LOOKUP(EventInstrumentFactory, &m_manager->mEventInstrumentFactory)
ZEVO_FACTORY_LOOKUP(ProgrammerInstrumentFactory, &m_manager->mProgrammerInstrumentFactory)
ZEVO_FACTORY_LOOKUP(VCAFactory, m_manager->mVCAFactory)
ZEVO_FACTORY_LOOKUP(SideChainEffectFactory, m_manager->mSideChainEffectFactory)
ZEVO_FACTORY_LOOKUP(SendEffectFactory, m_manager->mSendEffectFactory)
ZEVO_FACTORY_LOOKUP(PluginEffectFactory, m_manager->mPluginEffectFactory)
ZEVO_FACTORY_LOOKUP(BuiltInEffectFactory, m_manager->mBuiltInEffectFactory)
ZEVO_FACTORY_LOOKUP(ReturnBusFactory, m_manager->mReturnBusFactory)
ZEVO_FACTORY_LOOKUP(MasterBusFactory, m_manager->mMasterBusFactory)
ZEVO_FACTORY_LOOKUP(GroupBusFactory, m_manager->mGroupBusFactory)
ZEVO_FACTORY_LOOKUP(InputBusFactory, m_manager->mInputBusFactory)
#undef ZEVO_FACTORY_LOOKUP

// A locked concrete lookup goes through the lookup's lock entry points.
#define ZEVO_MODEL_LOOKUP(T)                                                                                 \
    T* ManagerObjectLookup::lookup##T(const ZEVO_GUID& id, bool lock)                                        \
    {                                                                                                        \
        ZEVO_BOUND_OR(nullptr);                                                                              \
        if (!lock)                                                                                           \
            return m_manager->m##T##Repository.find(id, false);                                              \
        enterRepositoryLock();                                                                               \
        T* found = m_manager->m##T##Repository.find(id, false);                                              \
        leaveRepositoryLock();                                                                               \
        return found;                                                                                        \
    }
ZEVO_CONCRETE_MODEL_TYPES(ZEVO_MODEL_LOOKUP)
#undef ZEVO_MODEL_LOOKUP

} // namespace Zevo
