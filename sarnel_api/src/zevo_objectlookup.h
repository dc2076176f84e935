// The lookup through which the runtime resolves a model id, reaches the factories and the playback core,
// and takes the repository and command-queue locks.
#pragma once

#include "zevo_guid.h"
#include "zevo_lookup_cache.h"
#include "zevo_os_misc.h"

namespace Zevo {

// Concrete model types, in the slot order of their lookups.
#define ZEVO_CONCRETE_MODEL_TYPES(X)                                                                         \
    X(RuntimeBankModel) X(ToolBankModel) X(MappingModel) X(CurveModel) X(ParameterLayoutModel)              \
    X(ParameterModel) X(SnapshotModel) X(EventModel) X(ModulatorModel) X(ControllerModel)                   \
    X(BankWaveformResourceModel) X(LooseWaveformResourceModel) X(ProgrammerInstrumentModel)                 \
    X(SpawningInstrumentModel) X(MultiInstrumentModel) X(WaveformInstrumentModel) X(EffectInstrumentModel)  \
    X(EventInstrumentModel) X(TimelineModel) X(VCAModel) X(SideChainEffectModel) X(SendEffectModel)         \
    X(PluginEffectModel) X(BuiltInEffectModel) X(ReturnBusModel) X(MasterBusModel) X(GroupBusModel)         \
    X(InputBusModel)

// Base types that a lookup accepts, in slot order.
#define ZEVO_BASE_MODEL_TYPES(X)                                                                             \
    X(PropertyOwner) X(PlaylistInstrumentModel) X(WaveformResourceModel) X(InstrumentModel)                \
    X(ControllerOwner) X(ParameterizedEffect) X(EffectModel) X(BusWithSends) X(Routable) X(BusWithInputs)   \
    X(BusModel) X(MixerStrip)

// Factories, in the slot order of their getters.
#define ZEVO_FACTORY_TYPES(X)                                                                                \
    X(BankModelFactory) X(ToolBankFactory) X(ModulatorFactory) X(MappingFactory) X(CurveFactory)            \
    X(ParameterLayoutFactory) X(ParameterFactory) X(TimelineFactory) X(SnapshotFactory) X(EventFactory)     \
    X(ControllerFactory) X(BankWaveformResourceFactory) X(WaveformInstrumentFactory)                        \
    X(SpawningInstrumentFactory) X(MultiInstrumentFactory) X(LooseWaveformResourceFactory)                  \
    X(EffectInstrumentFactory) X(EventInstrumentFactory) X(ProgrammerInstrumentFactory) X(VCAFactory)       \
    X(SideChainEffectFactory) X(SendEffectFactory) X(PluginEffectFactory) X(BuiltInEffectFactory)           \
    X(ReturnBusFactory) X(MasterBusFactory) X(GroupBusFactory) X(InputBusFactory)

#define ZEVO_DECLARE_CLASS(T) class T;
ZEVO_CONCRETE_MODEL_TYPES(ZEVO_DECLARE_CLASS)
ZEVO_BASE_MODEL_TYPES(ZEVO_DECLARE_CLASS)
ZEVO_FACTORY_TYPES(ZEVO_DECLARE_CLASS)
#undef ZEVO_DECLARE_CLASS
class PlaybackSystem;

/// A held command-queue lock; empty when nothing was taken (no command system).
class CommandQueueLock
{
public:
    CommandQueueLock() : mManager(nullptr) { }
    ~CommandQueueLock() { release(); }
    CommandQueueLock(const CommandQueueLock&) = delete;
    CommandQueueLock& operator=(const CommandQueueLock&) = delete;
    /// Leaves the lock when held.
    void release();
    /// The command system whose lock is held.
    void* mManager;
};

class ObjectLookup
{
public:
    virtual ~ObjectLookup() = default;
    virtual ZEVO_RESULT acquireCommandLock(CommandQueueLock* guard) = 0;
    virtual ZEVO_OS_CRITICALSECTION* repositoryLock() = 0;
    /// Entry points of the repository lock, so that every locked search goes through one place.
    virtual void enterRepositoryLock();
    virtual void leaveRepositoryLock();

#define ZEVO_FACTORY_GETTER(T) T* get##T() { return lookup##T(NULL_GUID, true); }
    ZEVO_FACTORY_TYPES(ZEVO_FACTORY_GETTER)
#undef ZEVO_FACTORY_GETTER

#define ZEVO_BASE_LOOKUP(T) virtual T* lookup##T(const ZEVO_GUID& id, bool lock);
    ZEVO_BASE_MODEL_TYPES(ZEVO_BASE_LOOKUP)
#undef ZEVO_BASE_LOOKUP

    virtual void* lookupSyncManager(const ZEVO_GUID& id, bool lock) = 0;
    virtual PlaybackSystem* lookupPlaybackSystem(const ZEVO_GUID& id, bool lock) = 0;
#define ZEVO_SINGLETON_LOOKUP(T) virtual T* lookup##T(const ZEVO_GUID& id, bool lock) = 0;
    ZEVO_FACTORY_TYPES(ZEVO_SINGLETON_LOOKUP)
#undef ZEVO_SINGLETON_LOOKUP

#define ZEVO_CONCRETE_LOOKUP(T) virtual T* lookup##T(const ZEVO_GUID& id, bool lock) = 0;
    ZEVO_CONCRETE_MODEL_TYPES(ZEVO_CONCRETE_LOOKUP)
#undef ZEVO_CONCRETE_LOOKUP

    /// The registered object of type T for `id` under the repository lock; a miss logs a warning.
    template <typename T> T* get(const ZEVO_GUID& id);
    /// As `get`, for a caller to whom a miss is an answer (an id that may name another kind of object): no warning.
    template <typename T> T* find(const ZEVO_GUID& id);

private:
    /// Tries the concrete lookups `finders` in order, holding the lock once when `lock` is set.
    template <typename R, typename... F> R* firstMatch(const ZEVO_GUID& id, bool lock, F... finders);
};

/// The cache slot of each model type; factories and the playback system are not cached.
enum LookupSlot : uint32_t {
#define ZEVO_LOOKUP_SLOT(T) LookupSlot_##T,
    ZEVO_CONCRETE_MODEL_TYPES(ZEVO_LOOKUP_SLOT) ZEVO_BASE_MODEL_TYPES(ZEVO_LOOKUP_SLOT)
#undef ZEVO_LOOKUP_SLOT
    LookupSlot_Uncached
};

/// The name, the typed lookup and the cache slot of every type `ObjectLookup::get` answers.
template <typename T> struct LookupType;

#define ZEVO_LOOKUP_TYPE(T, SLOT)                                                                            \
    template <> struct LookupType<T>                                                                         \
    {                                                                                                        \
        static const char* name() { return #T; }                                                            \
        static T* find(ObjectLookup* l, const ZEVO_GUID& id) { return l->lookup##T(id, true); }             \
        static const uint32_t slot = SLOT;                                                                   \
    };
#define ZEVO_CACHED_LOOKUP_TYPE(T) ZEVO_LOOKUP_TYPE(T, LookupSlot_##T)
#define ZEVO_UNCACHED_LOOKUP_TYPE(T) ZEVO_LOOKUP_TYPE(T, LookupSlot_Uncached)
ZEVO_CONCRETE_MODEL_TYPES(ZEVO_CACHED_LOOKUP_TYPE)
ZEVO_BASE_MODEL_TYPES(ZEVO_CACHED_LOOKUP_TYPE)
ZEVO_FACTORY_TYPES(ZEVO_UNCACHED_LOOKUP_TYPE)
ZEVO_UNCACHED_LOOKUP_TYPE(PlaybackSystem)
#undef ZEVO_UNCACHED_LOOKUP_TYPE
#undef ZEVO_CACHED_LOOKUP_TYPE
#undef ZEVO_LOOKUP_TYPE

/// Writes the "Lookup failed" warning of a miss.
void logLookupFailure(const char* typeName, const ZEVO_GUID& id);

template <typename T> T* ObjectLookup::find(const ZEVO_GUID& id)
{
    const uint32_t slot = LookupType<T>::slot;
    if (slot == LookupSlot_Uncached)
        return LookupType<T>::find(this, id);
    if (void* cached = LookupCache::find(this, slot, id))
        return static_cast<T*>(cached);
    // Read before the search, so that a removal during it leaves the answer uncached.
    const uint32_t removals = LookupCache::removals(id);
    T* found = LookupType<T>::find(this, id);
    if (found)
        LookupCache::store(this, slot, id, found, removals);
    return found;
}

template <typename T> T* ObjectLookup::get(const ZEVO_GUID& id)
{
    T* found = find<T>(id);
    if (!found)
        logLookupFailure(LookupType<T>::name(), id);
    return found;
}

} // namespace Zevo
