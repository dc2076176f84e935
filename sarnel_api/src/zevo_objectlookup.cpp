/*
 * Finds a model by id when the caller knows only a base type, by asking the lookups of the more
 * specific types one after another until one answers. The shared work is in firstMatch, which
 * takes the repository lock once around the whole chain, while ZEVO_TRY builds finders that pass
 * false so the lock is not asked for again. Lookups nest: the property owner chain runs the
 * instrument, bus and effect chains inside it. A miss in the whole chain gives null.
 */
#include "zevo_objectlookup.h"

#include "zevo_globals.h"

#include "zevo_effect.h"
#include "zevo_instrumentmodel.h"
#include "zevo_parametermodel.h"
#include "zevo_resourcemodel.h"
#include "zevo_snapshotmodel.h"
#include "zevo_eventmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_vcamodel.h"

namespace Zevo {

void logLookupFailure(const char* typeName, const ZEVO_GUID& id)
{
    // The id's text is only worth making when warnings are written.
    if (!(debugFlags() & ZEVO_DEBUG_WARNING))
        return;
    // The temporary GuidText lives until the end of this statement, so its text stays valid for
    // the length of the call.
    debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "ObjectLookup::get", "Lookup failed for %s: %s\n", typeName,
             GuidText(id).c_str());
}

void ObjectLookup::enterRepositoryLock()
{
    // With no lock to be had this does nothing. Leaving asks repositoryLock again, so its answer
    // must not change between the two calls.
    if (ZEVO_OS_CRITICALSECTION* lock = repositoryLock())
        ZEVO_OS_CriticalSection_Enter(lock);
}

void ObjectLookup::leaveRepositoryLock()
{
    if (ZEVO_OS_CRITICALSECTION* lock = repositoryLock())
        ZEVO_OS_CriticalSection_Leave(lock);
}

// The lock is left before the result is returned, so it does not cover what the caller then does
// with the pointer. A caller that needs that holds the lock itself and passes false.
template <typename R, typename... F> R* ObjectLookup::firstMatch(const ZEVO_GUID& id, bool lock, F... finders)
{
    if (lock)
        enterRepositoryLock();
    R* found = nullptr;
    // Each finder is tried with the lock flag cleared; the first answer wins.
    (void)((found = finders(this, id)) || ...);
    if (lock)
        leaveRepositoryLock();
    return found;
}

namespace {
// Converting to a base type needs the full class definitions, which is why the model headers are
// included above.
template <typename R, typename C> R* as(C* model) { return model ? static_cast<R*>(model) : nullptr; }
} // namespace

// Pastes T onto lookup to name the method. The stated return type gives the finders of a chain one
// common result, whatever type each of them looks up.
#define ZEVO_TRY(R, T) [](ObjectLookup* l, const ZEVO_GUID& i) -> R* { return as<R>(l->lookup##T(i, false)); }

PropertyOwner* ObjectLookup::lookupPropertyOwner(const ZEVO_GUID& id, bool lock)
{
    // The id of a master bus misses six instrument lookups, then the input, group and return
    // buses, and is found by the tenth; effects and the rest are not asked.
    return firstMatch<PropertyOwner>(id, lock, ZEVO_TRY(PropertyOwner, InstrumentModel), ZEVO_TRY(PropertyOwner, BusModel),
                                     ZEVO_TRY(PropertyOwner, EffectModel), ZEVO_TRY(PropertyOwner, ParameterModel),
                                     ZEVO_TRY(PropertyOwner, VCAModel), ZEVO_TRY(PropertyOwner, SnapshotModel),
                                     ZEVO_TRY(PropertyOwner, EventModel), ZEVO_TRY(PropertyOwner, ModulatorModel));
}

PlaylistInstrumentModel* ObjectLookup::lookupPlaylistInstrumentModel(const ZEVO_GUID& id, bool lock)
{
    // Both types are also in lookupInstrumentModel, so an id found here is found there too.
    return firstMatch<PlaylistInstrumentModel>(id, lock, ZEVO_TRY(PlaylistInstrumentModel, MultiInstrumentModel),
                                               ZEVO_TRY(PlaylistInstrumentModel, SpawningInstrumentModel));
}

WaveformResourceModel* ObjectLookup::lookupWaveformResourceModel(const ZEVO_GUID& id, bool lock)
{
    return firstMatch<WaveformResourceModel>(id, lock, ZEVO_TRY(WaveformResourceModel, LooseWaveformResourceModel),
                                             ZEVO_TRY(WaveformResourceModel, BankWaveformResourceModel));
}

InstrumentModel* ObjectLookup::lookupInstrumentModel(const ZEVO_GUID& id, bool lock)
{
    return firstMatch<InstrumentModel>(
        id, lock, ZEVO_TRY(InstrumentModel, EventInstrumentModel), ZEVO_TRY(InstrumentModel, EffectInstrumentModel),
        ZEVO_TRY(InstrumentModel, WaveformInstrumentModel), ZEVO_TRY(InstrumentModel, MultiInstrumentModel),
        ZEVO_TRY(InstrumentModel, SpawningInstrumentModel), ZEVO_TRY(InstrumentModel, ProgrammerInstrumentModel));
}

ControllerOwner* ObjectLookup::lookupControllerOwner(const ZEVO_GUID& id, bool lock)
{
    return firstMatch<ControllerOwner>(id, lock, ZEVO_TRY(ControllerOwner, TimelineModel),
                                       ZEVO_TRY(ControllerOwner, ParameterLayoutModel));
}

ParameterizedEffect* ObjectLookup::lookupParameterizedEffect(const ZEVO_GUID& id, bool lock)
{
    // The send and side chain effects are left out: their ids give null here but are found by
    // lookupEffectModel.
    return firstMatch<ParameterizedEffect>(id, lock, ZEVO_TRY(ParameterizedEffect, BuiltInEffectModel),
                                           ZEVO_TRY(ParameterizedEffect, PluginEffectModel));
}

EffectModel* ObjectLookup::lookupEffectModel(const ZEVO_GUID& id, bool lock)
{
    return firstMatch<EffectModel>(id, lock, ZEVO_TRY(EffectModel, BuiltInEffectModel),
                                   ZEVO_TRY(EffectModel, PluginEffectModel), ZEVO_TRY(EffectModel, SendEffectModel),
                                   ZEVO_TRY(EffectModel, SideChainEffectModel));
}

// A return bus is the only kind that answers; the id of another bus gives null.
BusWithSends* ObjectLookup::lookupBusWithSends(const ZEVO_GUID& id, bool lock)
{
    // Forwarded with the caller's flag: the return bus lookup takes the lock itself.
    return as<BusWithSends>(lookupReturnBusModel(id, lock));
}

Routable* ObjectLookup::lookupRoutable(const ZEVO_GUID& id, bool lock)
{
    // The instrument chain comes last and adds its six types to the four buses.
    return firstMatch<Routable>(id, lock, ZEVO_TRY(Routable, InputBusModel), ZEVO_TRY(Routable, GroupBusModel),
                                ZEVO_TRY(Routable, ReturnBusModel), ZEVO_TRY(Routable, MasterBusModel),
                                ZEVO_TRY(Routable, InstrumentModel));
}

BusWithInputs* ObjectLookup::lookupBusWithInputs(const ZEVO_GUID& id, bool lock)
{
    // Input and return buses are not tried, so their ids give null although lookupBusModel finds
    // them.
    return firstMatch<BusWithInputs>(id, lock, ZEVO_TRY(BusWithInputs, GroupBusModel),
                                     ZEVO_TRY(BusWithInputs, MasterBusModel));
}

BusModel* ObjectLookup::lookupBusModel(const ZEVO_GUID& id, bool lock)
{
    return firstMatch<BusModel>(id, lock, ZEVO_TRY(BusModel, InputBusModel), ZEVO_TRY(BusModel, GroupBusModel),
                                ZEVO_TRY(BusModel, ReturnBusModel), ZEVO_TRY(BusModel, MasterBusModel));
}

MixerStrip* ObjectLookup::lookupMixerStrip(const ZEVO_GUID& id, bool lock)
{
    // These are the four types of lookupBusModel and the VCA, which is a strip here but not a bus.
    // A new bus type has to be added to each chain it belongs in.
    return firstMatch<MixerStrip>(id, lock, ZEVO_TRY(MixerStrip, InputBusModel), ZEVO_TRY(MixerStrip, GroupBusModel),
                                  ZEVO_TRY(MixerStrip, ReturnBusModel), ZEVO_TRY(MixerStrip, MasterBusModel),
                                  ZEVO_TRY(MixerStrip, VCAModel));
}

#undef ZEVO_TRY

} // namespace Zevo
