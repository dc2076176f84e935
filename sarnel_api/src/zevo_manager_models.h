// The runtime manager's model side: the 28 repositories and their lock, the shared observer lists with
// their wiring objects, the factories, the global master bus and the object lookup answering from them.
#pragma once

#include "zevo_factory.h"
#include "zevo_observer.h"

namespace Zevo {

class ManagerModels;
class AsyncManager;

// The repositories in declaration order, and reversed (the teardown order).
#define ZEVO_REPOSITORY_ORDER(X)                                                                             \
    X(InputBusModel) X(GroupBusModel) X(ReturnBusModel) X(MasterBusModel) X(BuiltInEffectModel)             \
    X(PluginEffectModel) X(SendEffectModel) X(SideChainEffectModel) X(VCAModel) X(TimelineModel)            \
    X(ProgrammerInstrumentModel) X(EffectInstrumentModel) X(MultiInstrumentModel) X(SpawningInstrumentModel) \
    X(EventInstrumentModel) X(WaveformInstrumentModel) X(LooseWaveformResourceModel)                        \
    X(BankWaveformResourceModel) X(ControllerModel) X(ModulatorModel) X(EventModel) X(SnapshotModel)        \
    X(ParameterModel) X(ParameterLayoutModel) X(CurveModel) X(MappingModel) X(ToolBankModel)                \
    X(RuntimeBankModel)
#define ZEVO_REPOSITORY_REVERSE_ORDER(X)                                                                     \
    X(RuntimeBankModel) X(ToolBankModel) X(MappingModel) X(CurveModel) X(ParameterLayoutModel)              \
    X(ParameterModel) X(SnapshotModel) X(EventModel) X(ModulatorModel) X(ControllerModel)                   \
    X(BankWaveformResourceModel) X(LooseWaveformResourceModel) X(WaveformInstrumentModel)                   \
    X(EventInstrumentModel) X(SpawningInstrumentModel) X(MultiInstrumentModel) X(EffectInstrumentModel)     \
    X(ProgrammerInstrumentModel) X(TimelineModel) X(VCAModel) X(SideChainEffectModel) X(SendEffectModel)    \
    X(PluginEffectModel) X(BuiltInEffectModel) X(MasterBusModel) X(ReturnBusModel) X(GroupBusModel)         \
    X(InputBusModel)

/// The shared observer lists: one per kind of model part, the all-models (factory) list and one further list.
enum SharedList {
    SharedList_MixerStrip,
    SharedList_BusModel,
    SharedList_Routable,
    SharedList_EffectModel,
    SharedList_ParameterizedEffect,
    SharedList_SendEffectModel,
    SharedList_SideChainEffectModel,
    SharedList_PluginEffectModel,
    SharedList_TimelineModel,
    SharedList_InstrumentModel,
    SharedList_ProgrammerInstrumentModel,
    SharedList_EventInstrumentModel,
    SharedList_ControllerModel,
    SharedList_EventModel,
    SharedList_SnapshotModel,
    SharedList_ParameterModel,
    SharedList_ParameterLayoutModel,
    SharedList_CurveModel,
    SharedList_ControllerOwner,
    SharedList_MappingModel,
    SharedList_ModulatorModel,
    SharedList_PropertyOwner,
    SharedList_PlaylistInstrumentModel,
    SharedList_WaveformInstrumentModel,
    SharedList_SpawningInstrumentModel,
    SharedList_Factory,
    SharedList_Further,
    SharedList_Count
};

/// The manager's ObjectLookup: answers from the repositories, factories and singletons of its manager.
class ManagerObjectLookup : public ObjectLookup
{
public:
    ManagerObjectLookup() : m_manager(nullptr) { }
    ZEVO_RESULT setManager(ManagerModels* manager);

    ZEVO_RESULT acquireCommandLock(CommandQueueLock* guard) override;
    ZEVO_OS_CRITICALSECTION* repositoryLock() override;
    void* lookupSyncManager(const ZEVO_GUID& id, bool lock) override;
    PlaybackSystem* lookupPlaybackSystem(const ZEVO_GUID& id, bool lock) override;
#define ZEVO_DECLARE_LOOKUP(T) T* lookup##T(const ZEVO_GUID& id, bool lock) override;
    ZEVO_FACTORY_TYPES(ZEVO_DECLARE_LOOKUP)
    ZEVO_CONCRETE_MODEL_TYPES(ZEVO_DECLARE_LOOKUP)
#undef ZEVO_DECLARE_LOOKUP

    ManagerModels* m_manager;
};

class ManagerModels
{
public:
    ManagerModels();
    /// Destroys the factories, then every model still registered, from the bank repository to the input buses.
    ~ManagerModels();
    ManagerModels(const ManagerModels&) = delete;
    ManagerModels& operator=(const ManagerModels&) = delete;

    /// Creates the repository lock and sets it into every repository, builds the factories and binds the
    /// lookup. `system` initialises effect models; `playback` is the playback core (may be null).
    ZEVO_RESULT init(System* system, PlaybackSystem* playback);
    /// Deletes the factories (their observers unlinked untold) and the repository lock.
    void releaseFactories();
    /// Compacts every repository in declaration order.
    ZEVO_RESULT trimRepositories();
    ZEVO_RESULT trimWaveformInstrumentRepository();
    /// The path of `id` from the path tables of the loaded banks: 0, 65 when cut to fit, 74 when no bank
    /// knows the id; `retrieved` gets the path length plus one.
    ZEVO_RESULT lookupPath(const ZEVO_GUID& id, char* buffer, int size, int* retrieved);

    ObserverList& list(SharedList kind) { return mLists[kind]; }
    ObjectLookup* lookup() { return &mObjectLookup; }
    template <typename T> Repository<T>& repository();
    /// The factory of a model type, or null before init.
    ModelFactory* factoryFor(ModelType type);

#define ZEVO_DECLARE_REPOSITORY(T) Repository<T> m##T##Repository;
    ZEVO_REPOSITORY_ORDER(ZEVO_DECLARE_REPOSITORY)
#undef ZEVO_DECLARE_REPOSITORY

    ObserverList mLists[SharedList_Count];
    BusWiring mBusWiring;
    InstrumentWiring mInstrumentWiring;
    WaveformInstrumentWiring mWaveformInstrumentWiring;
    PlaylistWiring mPlaylistWiring;

    // Built with the manager.
    ProgrammerInstrumentFactory mProgrammerInstrumentFactory;
    EventInstrumentFactory mEventInstrumentFactory;
    WaveformInstrumentFactory mWaveformInstrumentFactory;
    MultiInstrumentFactory mMultiInstrumentFactory;
    SpawningInstrumentFactory mSpawningInstrumentFactory;
    EffectInstrumentFactory mEffectInstrumentFactory;
    LooseWaveformResourceFactory mLooseWaveformResourceFactory;
    BankWaveformResourceFactory mBankWaveformResourceFactory;

    // Built by init.
    GroupBusFactory* mGroupBusFactory = nullptr;
    ReturnBusFactory* mReturnBusFactory = nullptr;
    MasterBusFactory* mMasterBusFactory = nullptr;
    BuiltInEffectFactory* mBuiltInEffectFactory = nullptr;
    PluginEffectFactory* mPluginEffectFactory = nullptr;
    SendEffectFactory* mSendEffectFactory = nullptr;
    SideChainEffectFactory* mSideChainEffectFactory = nullptr;
    VCAFactory* mVCAFactory = nullptr;
    InputBusFactory* mInputBusFactory = nullptr;
    CurveFactory* mCurveFactory = nullptr;
    TimelineFactory* mTimelineFactory = nullptr;
    MappingFactory* mMappingFactory = nullptr;
    ModulatorFactory* mModulatorFactory = nullptr;
    ToolBankFactory* mToolBankFactory = nullptr;
    BankModelFactory* mBankModelFactory = nullptr;
    ControllerFactory* mControllerFactory = nullptr;
    EventFactory* mEventFactory = nullptr;
    SnapshotFactory* mSnapshotFactory = nullptr;
    ParameterFactory* mParameterFactory = nullptr;
    ParameterLayoutFactory* mParameterLayoutFactory = nullptr;

    MasterBusModel* mGlobalMasterBus = nullptr;
    PlaybackSystem* mPlaybackSystem = nullptr;
    /// The live-update synchronisation partner of the runtime that owns these models (its manager), if any.
    void* mSyncManager = nullptr;
    /// The manager's command system, whose command-queue lock the models take; null until it exists.
    AsyncManager* mAsyncManager = nullptr;
    ZEVO_OS_CRITICALSECTION* mRepositoryLock = nullptr;
    ManagerObjectLookup mObjectLookup;

private:
    template <typename F, typename... A> ZEVO_RESULT build(F** factory, A&&... args);
    void setRepositoryLock(ZEVO_OS_CRITICALSECTION* lock);
};

#define ZEVO_REPOSITORY_ACCESS(T)                                                                            \
    template <> inline Repository<T>& ManagerModels::repository<T>() { return m##T##Repository; }
ZEVO_CONCRETE_MODEL_TYPES(ZEVO_REPOSITORY_ACCESS)
#undef ZEVO_REPOSITORY_ACCESS

} // namespace Zevo
