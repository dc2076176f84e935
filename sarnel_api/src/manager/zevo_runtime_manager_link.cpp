// The link pass after each bank load: a bank stores each relation on one side only, so the other side (bus
// inputs, effect owners, return-bus sends, side-chain inputs, VCA lists, owner events, layout lists and the
// event instruments that play an event) is filled in. A load links its own new models and every registered
// model that names one of them, which the manager's referrer index finds, whichever bank brought it: the
// same links as a pass over every registered model, at the cost of the bank. Ids already present are not
// added again, so linking a model twice changes nothing.
#include "zevo_busmodel.h"
#include "zevo_debug.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_guid.h"
#include "zevo_instrumentmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_runtime_manager.h"
#include "zevo_timelinemodel.h"
#include "zevo_vcamodel.h"

#include <algorithm>
#include <initializer_list>

namespace Zevo {

namespace {

/// Appends `id` unless the list holds it already.
ZEVO_RESULT addUnique(DynamicArray<ZEVO_GUID>& list, const ZEVO_GUID& id)
{
    for (int i = 0; i < list.count(); i++)
        if (list[i] == id)
            return ZEVO_OK;
    return ZEVO_TRACE(list.add(id));
}

/// Inserts `id` at its place in a list kept in id order (every writer of these lists keeps the order),
/// unless the list holds it already. A binary search: a mixer bus may have thousands of inputs.
ZEVO_RESULT addSorted(DynamicArray<ZEVO_GUID>& list, const ZEVO_GUID& id)
{
    int low = 0, high = list.count();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (guidCompareBytes(list[mid], id) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    if (low < list.count() && list[low] == id)
        return ZEVO_OK;
    return ZEVO_TRACE(list.insert(low, id));
}

template <typename T> struct TypeOf;
#define ZEVO_TYPE_OF(T, tag)                                                                                 \
    template <> struct TypeOf<T>                                                                             \
    {                                                                                                        \
        static const ModelType value = tag;                                                                  \
    };
ZEVO_TYPE_OF(InputBusModel, ModelType_InputBus)
ZEVO_TYPE_OF(GroupBusModel, ModelType_GroupBus)
ZEVO_TYPE_OF(ReturnBusModel, ModelType_ReturnBus)
ZEVO_TYPE_OF(MasterBusModel, ModelType_MasterBus)
ZEVO_TYPE_OF(SendEffectModel, ModelType_SendEffect)
ZEVO_TYPE_OF(SideChainEffectModel, ModelType_SideChainEffect)
ZEVO_TYPE_OF(VCAModel, ModelType_VCA)
ZEVO_TYPE_OF(ProgrammerInstrumentModel, ModelType_ProgrammerInstrument)
ZEVO_TYPE_OF(EffectInstrumentModel, ModelType_EffectInstrument)
ZEVO_TYPE_OF(MultiInstrumentModel, ModelType_MultiInstrument)
ZEVO_TYPE_OF(SpawningInstrumentModel, ModelType_SpawningInstrument)
ZEVO_TYPE_OF(EventInstrumentModel, ModelType_EventInstrument)
ZEVO_TYPE_OF(WaveformInstrumentModel, ModelType_WaveformInstrument)
ZEVO_TYPE_OF(EventModel, ModelType_Event)
ZEVO_TYPE_OF(ParameterLayoutModel, ModelType_ParameterLayout)
#undef ZEVO_TYPE_OF

/// The models a step goes over: every registered one, or those a bank load picked, by model type.
class Sources
{
public:
    explicit Sources(ManagerModels& models, const DynamicArray<ModelBase*>* picked = nullptr)
        : mModels(models), mPicked(picked)
    {
    }

    /// Runs `f` over the models of the types `Ts`, in that order; the first failure ends the walk.
    template <typename... Ts, typename F> ZEVO_RESULT run(F f)
    {
        ZEVO_RESULT result = ZEVO_OK;
        (void)std::initializer_list<int> { (result == ZEVO_OK ? (void)(result = each<Ts>(f)) : (void)0, 0)... };
        return result;
    }

private:
    template <typename T, typename F> ZEVO_RESULT each(F& f)
    {
        ZEVO_RESULT result = ZEVO_OK;
        if (mPicked) {
            const DynamicArray<ModelBase*>& list = mPicked[TypeOf<T>::value];
            for (int i = 0; i < list.count() && result == ZEVO_OK; i++)
                result = f(static_cast<T*>(list[i]));
            return result;
        }
        mModels.repository<T>().forEach([&](T* model) {
            if (result == ZEVO_OK)
                result = f(model);
        });
        return result;
    }

    ManagerModels& mModels;
    const DynamicArray<ModelBase*>* mPicked;
};

/// Each effect of `ids` belongs to `bus`, and is global exactly when the bus is.
void setEffectOwners(ObjectLookup* lookup, BusModel* bus, const DynamicArray<ZEVO_GUID>& ids)
{
    for (int i = 0; i < ids.count(); i++) {
        EffectModel* effect = lookup->get<EffectModel>(ids[i]);
        if (!effect)
            continue;
        effect->mParentBus = bus->id();
        effect->mIsGlobal = bus->isGlobal() ? 1 : 0;
    }
}

/// Calls `f(id)` for each id `model` names in a relation the pass completes; the first failure ends it.
template <typename F> ZEVO_RESULT forEachNamed(ModelBase* model, F f)
{
    auto list = [&f](const DynamicArray<ZEVO_GUID>& ids) -> ZEVO_RESULT {
        for (int i = 0; i < ids.count(); i++)
            ZEVO_CHECK_RESULT(f(ids[i]));
        return ZEVO_OK;
    };
    switch (model->type()) {
    case ModelType_InputBus:
    case ModelType_GroupBus:
    case ModelType_ReturnBus:
    case ModelType_MasterBus: {
        BusModel* bus = static_cast<BusModel*>(model);
        if (model->type() != ModelType_MasterBus)
            ZEVO_CHECK_RESULT(f(static_cast<Routable*>(bus)->mOutput));
        ZEVO_CHECK_RESULT(list(bus->mPreFaderEffects));
        return list(bus->mPostFaderEffects);
    }
    case ModelType_ProgrammerInstrument:
        return f(static_cast<Routable*>(static_cast<ProgrammerInstrumentModel*>(model))->mOutput);
    case ModelType_EffectInstrument:
        return f(static_cast<Routable*>(static_cast<EffectInstrumentModel*>(model))->mOutput);
    case ModelType_MultiInstrument:
        return f(static_cast<Routable*>(static_cast<MultiInstrumentModel*>(model))->mOutput);
    case ModelType_SpawningInstrument:
        return f(static_cast<Routable*>(static_cast<SpawningInstrumentModel*>(model))->mOutput);
    case ModelType_WaveformInstrument:
        return f(static_cast<Routable*>(static_cast<WaveformInstrumentModel*>(model))->mOutput);
    case ModelType_EventInstrument: {
        EventInstrumentModel* instrument = static_cast<EventInstrumentModel*>(model);
        ZEVO_CHECK_RESULT(f(static_cast<Routable*>(instrument)->mOutput));
        return f(instrument->mEvent);
    }
    case ModelType_SendEffect:
        return f(static_cast<SendEffectModel*>(model)->mReturnBus);
    case ModelType_SideChainEffect: {
        SideChainEffectModel* sideChain = static_cast<SideChainEffectModel*>(model);
        ZEVO_CHECK_RESULT(list(sideChain->mTargetEffects));
        return list(sideChain->mTargetModulators);
    }
    case ModelType_VCA:
        return list(static_cast<VCAModel*>(model)->mStrips);
    case ModelType_Event: {
        EventModel* event = static_cast<EventModel*>(model);
        ZEVO_CHECK_RESULT(f(event->mTimeline));
        ZEVO_CHECK_RESULT(f(event->mInputBus));
        ZEVO_CHECK_RESULT(f(event->mMasterTrack));
        return list(event->mParameterLayouts);
    }
    case ModelType_ParameterLayout: {
        ParameterLayoutModel* layout = static_cast<ParameterLayoutModel*>(model);
        for (int i = 0; i < layout->mInstruments.count(); i++)
            ZEVO_CHECK_RESULT(f(layout->mInstruments[i].instrument));
        return ZEVO_OK;
    }
    default:
        return ZEVO_OK;
    }
}

/// The registered model of a type that names others, or null.
ModelBase* findSource(ManagerModels& models, const ZEVO_GUID& id, ModelType type)
{
    switch (type) {
#define ZEVO_FIND_SOURCE(T)                                                                                  \
    case TypeOf<T>::value:                                                                                   \
        return models.repository<T>().find(id, false);
        ZEVO_FIND_SOURCE(InputBusModel)
        ZEVO_FIND_SOURCE(GroupBusModel)
        ZEVO_FIND_SOURCE(ReturnBusModel)
        ZEVO_FIND_SOURCE(MasterBusModel)
        ZEVO_FIND_SOURCE(SendEffectModel)
        ZEVO_FIND_SOURCE(SideChainEffectModel)
        ZEVO_FIND_SOURCE(VCAModel)
        ZEVO_FIND_SOURCE(ProgrammerInstrumentModel)
        ZEVO_FIND_SOURCE(EffectInstrumentModel)
        ZEVO_FIND_SOURCE(MultiInstrumentModel)
        ZEVO_FIND_SOURCE(SpawningInstrumentModel)
        ZEVO_FIND_SOURCE(EventInstrumentModel)
        ZEVO_FIND_SOURCE(WaveformInstrumentModel)
        ZEVO_FIND_SOURCE(EventModel)
        ZEVO_FIND_SOURCE(ParameterLayoutModel)
#undef ZEVO_FIND_SOURCE
    default:
        return nullptr;
    }
}

bool namesOthers(ModelType type)
{
    switch (type) {
    case ModelType_InputBus:
    case ModelType_GroupBus:
    case ModelType_ReturnBus:
    case ModelType_MasterBus:
    case ModelType_SendEffect:
    case ModelType_SideChainEffect:
    case ModelType_VCA:
    case ModelType_ProgrammerInstrument:
    case ModelType_EffectInstrument:
    case ModelType_MultiInstrument:
    case ModelType_SpawningInstrument:
    case ModelType_EventInstrument:
    case ModelType_WaveformInstrument:
    case ModelType_Event:
    case ModelType_ParameterLayout:
        return true;
    default:
        return false;
    }
}


/// The id of a model of a type the pass reads or fills; the null id for the other types.
ZEVO_GUID linkedId(ModelBase* model)
{
    switch (model->type()) {
#define ZEVO_LINKED_ID(T, tag)                                                                               \
    case tag:                                                                                                \
        return static_cast<T*>(model)->id();
        ZEVO_LINKED_ID(InputBusModel, ModelType_InputBus)
        ZEVO_LINKED_ID(GroupBusModel, ModelType_GroupBus)
        ZEVO_LINKED_ID(ReturnBusModel, ModelType_ReturnBus)
        ZEVO_LINKED_ID(MasterBusModel, ModelType_MasterBus)
        ZEVO_LINKED_ID(BuiltInEffectModel, ModelType_BuiltInEffect)
        ZEVO_LINKED_ID(PluginEffectModel, ModelType_PluginEffect)
        ZEVO_LINKED_ID(SendEffectModel, ModelType_SendEffect)
        ZEVO_LINKED_ID(SideChainEffectModel, ModelType_SideChainEffect)
        ZEVO_LINKED_ID(VCAModel, ModelType_VCA)
        ZEVO_LINKED_ID(TimelineModel, ModelType_Timeline)
        ZEVO_LINKED_ID(ProgrammerInstrumentModel, ModelType_ProgrammerInstrument)
        ZEVO_LINKED_ID(EffectInstrumentModel, ModelType_EffectInstrument)
        ZEVO_LINKED_ID(MultiInstrumentModel, ModelType_MultiInstrument)
        ZEVO_LINKED_ID(SpawningInstrumentModel, ModelType_SpawningInstrument)
        ZEVO_LINKED_ID(EventInstrumentModel, ModelType_EventInstrument)
        ZEVO_LINKED_ID(WaveformInstrumentModel, ModelType_WaveformInstrument)
        ZEVO_LINKED_ID(ModulatorModel, ModelType_Modulator)
        ZEVO_LINKED_ID(EventModel, ModelType_Event)
        ZEVO_LINKED_ID(ParameterLayoutModel, ModelType_ParameterLayout)
#undef ZEVO_LINKED_ID
    default:
        return NULL_GUID;
    }
}

// The eight steps, each over the models `sources` gives of the types it names, in this order.

ZEVO_RESULT linkRoutableOutputs(ObjectLookup* lookup, Sources& sources)
{
    auto link = [lookup](auto* model) -> ZEVO_RESULT {
        Routable* routable = model;
        if (!guidIsValid(routable->mOutput))
            return ZEVO_OK;
        BusWithInputs* bus = lookup->get<BusWithInputs>(routable->mOutput);
        return bus ? addSorted(bus->mInputs, model->id()) : ZEVO_OK;
    };
    return sources.run<InputBusModel, GroupBusModel, ReturnBusModel, ProgrammerInstrumentModel, EffectInstrumentModel,
                       MultiInstrumentModel, SpawningInstrumentModel, EventInstrumentModel, WaveformInstrumentModel>(link);
}

ZEVO_RESULT linkEffectOwners(ObjectLookup* lookup, Sources& sources)
{
    auto link = [lookup](BusModel* bus) -> ZEVO_RESULT {
        setEffectOwners(lookup, bus, bus->mPreFaderEffects);
        setEffectOwners(lookup, bus, bus->mPostFaderEffects);
        if (!bus->isGlobal() && bus->type() == ModelType_MasterBus)
            return ZEVO_TRACE(bus->updateEffectPosition(lookup));
        return ZEVO_OK;
    };
    return sources.run<InputBusModel, GroupBusModel, ReturnBusModel, MasterBusModel>(link);
}

ZEVO_RESULT linkSendReturns(ObjectLookup* lookup, Sources& sources)
{
    return sources.run<SendEffectModel>([lookup](SendEffectModel* send) -> ZEVO_RESULT {
        if (!guidIsValid(send->mReturnBus))
            return ZEVO_OK;
        BusWithSends* bus = lookup->get<BusWithSends>(send->mReturnBus);
        return bus ? addSorted(bus->mSends, send->id()) : ZEVO_OK;
    });
}

ZEVO_RESULT linkSideChainTargets(ObjectLookup* lookup, Sources& sources)
{
    // A target may be in a bank not loaded yet (a group bus of the master bank feeding a modulator of an event):
    // no failure, as the target's load links the side chain again.
    return sources.run<SideChainEffectModel>([lookup](SideChainEffectModel* sideChain) -> ZEVO_RESULT {
        for (int i = 0; i < sideChain->mTargetEffects.count(); i++) {
            EffectModel* effect = lookup->find<EffectModel>(sideChain->mTargetEffects[i]);
            if (effect)
                ZEVO_CHECK_RESULT(addSorted(effect->mSideChainInputs, sideChain->id()));
        }
        for (int i = 0; i < sideChain->mTargetModulators.count(); i++) {
            ModulatorModel* modulator = lookup->find<ModulatorModel>(sideChain->mTargetModulators[i]);
            if (modulator && modulator->mode() == ModulationMode::Envelope)
                ZEVO_CHECK_RESULT(
                    addUnique(static_cast<EnvelopeModulatorModel*>(modulator)->mSideChainInputs, sideChain->id()));
        }
        return ZEVO_OK;
    });
}

ZEVO_RESULT linkVCAStrips(ObjectLookup* lookup, Sources& sources)
{
    return sources.run<VCAModel>([lookup](VCAModel* vca) -> ZEVO_RESULT {
        for (int i = 0; i < vca->mStrips.count(); i++) {
            MixerStrip* strip = lookup->get<MixerStrip>(vca->mStrips[i]);
            if (strip)
                ZEVO_CHECK_RESULT(addSorted(strip->mVCAList, vca->id()));
        }
        return ZEVO_OK;
    });
}

ZEVO_RESULT linkEventParts(ObjectLookup* lookup, Sources& sources)
{
    return sources.run<EventModel>([lookup](EventModel* event) -> ZEVO_RESULT {
        if (TimelineModel* timeline = lookup->get<TimelineModel>(event->mTimeline))
            timeline->mOwner = event->id();
        if (guidIsValid(event->mInputBus))
            if (InputBusModel* input = lookup->get<InputBusModel>(event->mInputBus))
                input->mOwnerEvent = event->id();
        if (MasterBusModel* master = lookup->get<MasterBusModel>(event->mMasterTrack))
            master->mOwnerEvent = event->id();
        for (int i = 0; i < event->mParameterLayouts.count(); i++)
            if (ParameterLayoutModel* layout = lookup->get<ParameterLayoutModel>(event->mParameterLayouts[i]))
                layout->mParent = event->id();
        return ZEVO_OK;
    });
}

ZEVO_RESULT linkLayoutInstruments(ObjectLookup* lookup, Sources& sources)
{
    return sources.run<ParameterLayoutModel>([lookup](ParameterLayoutModel* layout) -> ZEVO_RESULT {
        for (int i = 0; i < layout->mInstruments.count(); i++) {
            InstrumentModel* instrument = lookup->get<InstrumentModel>(layout->mInstruments[i].instrument);
            if (instrument)
                ZEVO_CHECK_RESULT(addUnique(instrument->mParameterLayouts, layout->id()));
        }
        return ZEVO_OK;
    });
}

ZEVO_RESULT linkEventUsers(ObjectLookup* lookup, Sources& sources)
{
    return sources.run<EventInstrumentModel>([lookup](EventInstrumentModel* instrument) -> ZEVO_RESULT {
        EventModel* event = lookup->get<EventModel>(instrument->mEvent);
        return event ? addUnique(event->mParentInstruments, instrument->id()) : ZEVO_OK;
    });
}

/// The whole pass over `sources`; the first failing step ends it.
ZEVO_RESULT runLinkSteps(ObjectLookup* lookup, Sources&& sources)
{
    ZEVO_RESULT (*steps[])(ObjectLookup*, Sources&) = { linkRoutableOutputs,  linkEffectOwners, linkSendReturns,
                                                        linkSideChainTargets, linkVCAStrips,    linkEventParts,
                                                        linkLayoutInstruments, linkEventUsers };
    for (auto step : steps) {
        ZEVO_RESULT result = step(lookup, sources);
        if (result != ZEVO_OK) {
            traceResult(result, ZEVO_SRC, __LINE__);
            return result;
        }
    }
    return ZEVO_OK;
}

} // namespace

ZEVO_RESULT Manager::linkLoadedModels()
{
    RepositoryLockScope scope(mModels->mRepositoryLock);
    return runLinkSteps(mModels->lookup(), Sources(*mModels));
}

ZEVO_RESULT Manager::linkBankModels(const DynamicArray<ModelBase*>& added)
{
    RepositoryLockScope scope(mModels->mRepositoryLock);
    // The models to link, by type: the bank's new ones, then each registered one that names one of them.
    DynamicArray<ModelBase*> picked[ModelType_Count];
    HashMap<ZEVO_GUID, int> seen;
    auto pick = [&](ModelBase* model, const ZEVO_GUID& id) -> ZEVO_RESULT {
        int* existing = nullptr;
        ZEVO_CHECK_RESULT(seen.findOrInsert(id, 1, &existing));
        if (existing)
            return ZEVO_OK;
        return ZEVO_TRACE(picked[model->type()].add(model));
    };
    for (int i = 0; i < added.count(); i++) {
        ModelBase* model = added[i];
        if (!namesOthers(model->type()))
            continue;
        const ZEVO_GUID id = linkedId(model);
        ZEVO_CHECK_RESULT(pick(model, id));
        // A model of this id that went without its bank's unload (a tool's edit) may still be recorded.
        ZEVO_CHECK_RESULT(mReferrers.removeSource(id));
        ZEVO_RESULT recorded = forEachNamed(model, [&](const ZEVO_GUID& target) -> ZEVO_RESULT {
            return guidIsValid(target) ? mReferrers.add(target, id, model->type()) : ZEVO_OK;
        });
        ZEVO_CHECK_RESULT(recorded);
    }
    for (int i = 0; i < added.count(); i++) {
        ZEVO_CHECK_RESULT(mReferrers.forEachReferrer(linkedId(added[i]), [&](const ZEVO_GUID& source, ModelType type) {
            ModelBase* referrer = findSource(*mModels, source, type);
            return referrer ? pick(referrer, source) : ZEVO_OK;
        }));
    }
    return runLinkSteps(mModels->lookup(), Sources(*mModels, picked));
}

ZEVO_RESULT Manager::forgetBankReferrers(RuntimeBankModel* bank)
{
    // Before the bank gives its models back, and without an allocation: a model that another holder keeps
    // keeps what it names, the others' records go with them.
    RepositoryLockScope scope(mModels->mRepositoryLock);
    for (int type = 0; type < ModelType_Count; type++) {
        if (!namesOthers((ModelType)type))
            continue;
        const DynamicArray<ModelBase*>& list = bank->mModels[type];
        // The repositories and records are shared by every loaded bank, so with many loaded each model's
        // lookups miss the cache: the reads of a group of models are started together, one step at a time,
        // so that their misses overlap instead of following one another.
        const int kGroup = 16;
        for (int start = 0; start < list.count(); start += kGroup) {
            const int size = std::min(kGroup, list.count() - start);
            ZEVO_GUID ids[kGroup];
            for (int i = 0; i < size; i++) {
                ids[i] = linkedId(list[start + i]);
                mReferrers.prefetchSource(ids[i]);
            }
            for (int i = 0; i < size; i++)
                mReferrers.prefetchRecord(ids[i]);
            for (int i = 0; i < size; i++)
                mReferrers.prefetchTarget(ids[i]);
            for (int i = 0; i < size; i++) {
                // The registered model of the id, when it is another (a copy this bank brought was refused)
                // or has another holder, stays. The bank's own model knows whether it is the registered one;
                // only of another does the repository tell.
                ModelBase* model = list[start + i];
                ModelBase* registered = model->isRegistered() ? model : findSource(*mModels, ids[i], (ModelType)type);
                if (registered && (registered != model || registered->getRefCount() > 1))
                    continue;
                ZEVO_CHECK_RESULT(mReferrers.removeSource(ids[i]));
            }
        }
    }
    return ZEVO_OK;
}

} // namespace Zevo
