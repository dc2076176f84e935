// Banks in a runtime: the load request, the read on the bank load thread, the completion in the update
// (registration, link pass, fix-ups, master bus), the report to the shadow bank, and unloading.
#include "zevo_bank_loader.h"
#include "zevo_bankfile.h"
#include "zevo_bankmodel.h"
#include "zevo_busmodel.h"
#include "zevo_command_lock.h"
#include "zevo_debug.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_file.h"
#include "zevo_guid.h"
#include "zevo_instrumentmodel.h"
#include "zevo_load_bank_finished.h"
#include "zevo_loaded_copies.h"
#include "zevo_manager_models.h"
#include "zevo_mappingmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_parametermodel.h"
#include "zevo_repository.h"
#include "zevo_shadow_bank.h"
#include "zevo_snapshotmodel.h"
#include "zevo_timelinemodel.h"
#include "zevo_vcamodel.h"
#include "zevo_weakhandle_system.h"

#include <algorithm>

namespace Zevo {

namespace {

/// Read failures that reach the caller as they are; every other one becomes 13.
ZEVO_RESULT openResult(ZEVO_RESULT result)
{
    // Call this with a failure only: ZEVO_OK is not among the results passed through and would
    // itself come back as ZEVO_ERR_FILE_BAD.
    if (result == ZEVO_ERR_FORMAT || result == ZEVO_ERR_INTERNAL || result == ZEVO_ERR_MEMORY)
        return result;
    return ZEVO_ERR_FILE_BAD;
}

// The same idea for failures met while the bank's contents are read, with another list: here
// ZEVO_ERR_FORMAT is folded into ZEVO_ERR_FILE_BAD, while a plug-in that is unavailable and a bank
// that is already loaded stay distinguishable. readBank keeps ZEVO_OK and ZEVO_ERR_FILE_VERSION
// away from it, as both would be turned into ZEVO_ERR_FILE_BAD.
ZEVO_RESULT projectResult(ZEVO_RESULT result)
{
    if (result == ZEVO_ERR_INTERNAL || result == ZEVO_ERR_MEMORY || result == ZEVO_ERR_PLUGIN_UNAVAILABLE
        || result == ZEVO_ERR_BANK_ALREADY_LOADED)
        return result;
    return ZEVO_ERR_FILE_BAD;
}

/// The ids of the models a bank lists, per type, sorted so that a part its events name is found by halving.
class ListedIds
{
public:
    // Nothing is gathered yet: until collect has run for a type, has answers false for every id of
    // that type.
    explicit ListedIds(RuntimeBankModel* bank) : mBank(bank) { }

    // T must be the class the bank stores under `type`, because the cast from ModelBase is
    // unchecked. The ids are copied, so a model added to the bank's list afterwards is not seen by
    // has.
    template <typename T> ZEVO_RESULT collect(ModelType type)
    {
        DynamicArray<ZEVO_GUID>& ids = mIds[type];
        const DynamicArray<ModelBase*>& list = mBank->mModels[type];
        ZEVO_CHECK_RESULT(ids.reserve(list.count()));
        for (int i = 0; i < list.count(); i++)
            ZEVO_CHECK_RESULT(ids.add(static_cast<T*>(list[i])->id()));
        // has searches with the same `less`; sorting by any other order would make the halving
        // miss ids that are there.
        std::sort(ids.data(), ids.data() + ids.count(), less);
        return ZEVO_OK;
    }

    // lower_bound gives the first id that is not less than the wanted one, so both tests are
    // needed. With ids 10, 20 and 30, a search for 25 stops at 30 and fails the comparison, and a
    // search for 40 stops at the end, which must not be read.
    bool has(ModelType type, const ZEVO_GUID& id) const
    {
        const DynamicArray<ZEVO_GUID>& ids = mIds[type];
        const ZEVO_GUID* end = ids.data() + ids.count();
        const ZEVO_GUID* at = std::lower_bound(ids.data(), end, id, less);
        return at != end && *at == id;
    }

    // A reference to an instrument carries an id but not the instrument's kind, so each instrument
    // type is searched in turn. All of them must have been collected first.
    bool hasInstrument(const ZEVO_GUID& id) const
    {
        for (ModelType type : InstrumentTypes)
            if (has(type, id))
                return true;
        return false;
    }

    static constexpr ModelType InstrumentTypes[] = { ModelType_MultiInstrument,    ModelType_SpawningInstrument,
                                                     ModelType_ProgrammerInstrument, ModelType_EventInstrument,
                                                     ModelType_WaveformInstrument, ModelType_EffectInstrument };

private:
    static bool less(const ZEVO_GUID& a, const ZEVO_GUID& b) { return guidCompareBytes(a, b) < 0; }

    RuntimeBankModel* mBank;
    DynamicArray<ZEVO_GUID> mIds[ModelType_Count];
};

// Before C++17 a static constexpr array that is used by reference, as the range-based loops do,
// needs this definition outside the class as well.
constexpr ModelType ListedIds::InstrumentTypes[];

// An empty list passes. An entry gets no exemption for a null instrument id: it has to be found
// like any other.
bool instrumentsListed(const ListedIds& ids, const DynamicArray<TimelineEntry>& entries)
{
    for (int i = 0; i < entries.count(); i++)
        if (!ids.hasInstrument(entries[i].instrument))
            return false;
    return true;
}

// Looks at the modulators attached to each of the owner's properties; an owner without properties
// or modulators passes.
bool modulatorsListed(const ListedIds& ids, PropertyOwner* owner)
{
    for (LinkedListIterator<ModelProperty> it(owner->mProperties); it.isValid(); it.advance())
        for (int i = 0; i < (*it)->mModulators.count(); i++)
            if (!ids.has(ModelType_Modulator, (*it)->mModulators[i]))
                return false;
    return true;
}

/// An event plays with the models it names through its timeline, layouts and instruments, so a bank lists
/// every one of them beside its events. A damaged bank that leaves one out would have its events play with
/// another bank's copy, which goes when that bank does while the events play on: such a bank is refused (13).
ZEVO_RESULT checkEventParts(RuntimeBankModel* bank)
{
    // Every type asked for below has to be collected here first, otherwise its ids would count as
    // not listed and a sound bank would be refused.
    ListedIds ids(bank);
    ZEVO_CHECK_RESULT(ids.collect<TimelineModel>(ModelType_Timeline));
    ZEVO_CHECK_RESULT(ids.collect<ParameterLayoutModel>(ModelType_ParameterLayout));
    ZEVO_CHECK_RESULT(ids.collect<ParameterModel>(ModelType_Parameter));
    ZEVO_CHECK_RESULT(ids.collect<SnapshotModel>(ModelType_Snapshot));
    ZEVO_CHECK_RESULT(ids.collect<ModulatorModel>(ModelType_Modulator));
    ZEVO_CHECK_RESULT(ids.collect<EventModel>(ModelType_Event));
    ZEVO_CHECK_RESULT(ids.collect<MultiInstrumentModel>(ModelType_MultiInstrument));
    ZEVO_CHECK_RESULT(ids.collect<SpawningInstrumentModel>(ModelType_SpawningInstrument));
    ZEVO_CHECK_RESULT(ids.collect<ProgrammerInstrumentModel>(ModelType_ProgrammerInstrument));
    ZEVO_CHECK_RESULT(ids.collect<EventInstrumentModel>(ModelType_EventInstrument));
    ZEVO_CHECK_RESULT(ids.collect<WaveformInstrumentModel>(ModelType_WaveformInstrument));
    ZEVO_CHECK_RESULT(ids.collect<EffectInstrumentModel>(ModelType_EffectInstrument));
    // The flag is also the condition of the loops over models, so the first id that is not found
    // ends the search and leads to the single error at the end.
    bool listed = true;
    const DynamicArray<ModelBase*>& events = bank->mModels[ModelType_Event];
    for (int i = 0; listed && i < events.count(); i++) {
        EventModel* event = static_cast<EventModel*>(events[i]);
        // A null timeline or snapshot id passes, as an event may have neither. The ids in its list
        // of parameter layouts have no such exemption.
        listed = (!guidIsValid(event->timeline()) || ids.has(ModelType_Timeline, event->timeline()))
            && (!guidIsValid(event->snapshot()) || ids.has(ModelType_Snapshot, event->snapshot()))
            && modulatorsListed(ids, event);
        for (int l = 0; listed && l < event->parameterLayouts().count(); l++)
            listed = ids.has(ModelType_ParameterLayout, event->parameterLayouts()[l]);
    }
    const DynamicArray<ModelBase*>& timelines = bank->mModels[ModelType_Timeline];
    for (int i = 0; listed && i < timelines.count(); i++) {
        TimelineModel* timeline = static_cast<TimelineModel*>(timelines[i]);
        listed = instrumentsListed(ids, timeline->mTimeLockedInstruments)
            && instrumentsListed(ids, timeline->mTriggeredInstruments);
        // Transition regions carry instrument lists of their own beside the timeline's, so they
        // are checked the same way.
        for (LinkedListIterator<TransitionRegion> it(timeline->mTransitionRegions); listed && it.isValid(); it.advance())
            listed = instrumentsListed(ids, (*it)->mTimeLockedInstruments)
                && instrumentsListed(ids, (*it)->mTriggeredInstruments);
    }
    const DynamicArray<ModelBase*>& layouts = bank->mModels[ModelType_ParameterLayout];
    for (int i = 0; listed && i < layouts.count(); i++) {
        ParameterLayoutModel* layout = static_cast<ParameterLayoutModel*>(layouts[i]);
        // A layout may name no parameter, but each instrument entry in it must be listed.
        listed = !guidIsValid(layout->mParameter) || ids.has(ModelType_Parameter, layout->mParameter);
        for (int e = 0; listed && e < layout->mInstruments.count(); e++)
            listed = ids.hasInstrument(layout->mInstruments[e].instrument);
    }
    for (ModelType type : ListedIds::InstrumentTypes) {
        const DynamicArray<ModelBase*>& instruments = bank->mModels[type];
        for (int i = 0; listed && i < instruments.count(); i++) {
            InstrumentModel* instrument = static_cast<InstrumentModel*>(instruments[i]);
            listed = modulatorsListed(ids, instrument)
                && (!guidIsValid(instrument->timeline()) || ids.has(ModelType_Timeline, instrument->timeline()));
            for (int l = 0; listed && l < instrument->parameterLayouts().count(); l++)
                listed = ids.has(ModelType_ParameterLayout, instrument->parameterLayouts()[l]);
            // Only this type may be cast to EventInstrumentModel. The event it nests must be in
            // this bank too, for the same reason as the other parts: it must not go away with
            // another bank.
            if (listed && type == ModelType_EventInstrument) {
                const ZEVO_GUID& nested = static_cast<EventInstrumentModel*>(instrument)->mEvent;
                listed = !guidIsValid(nested) || ids.has(ModelType_Event, nested);
            }
        }
    }
    if (listed)
        return ZEVO_OK;
    debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "Manager::finishLoadBank",
             "Bank %s names a model of its events that it does not hold\n", GuidText(bank->id()).c_str());
    return ZEVO_ERR_FILE_BAD;
}

// The cast goes through T so that the compiler can find the PropertyOwner part of the model; a
// direct cast from ModelBase would not know the concrete class. `f` is passed by reference, so one
// callable serves all the lists, and its first failure ends the walk.
template <typename T, typename F> ZEVO_RESULT propertiesOf(RuntimeBankModel* bank, ModelType type, F& f)
{
    const DynamicArray<ModelBase*>& list = bank->mModels[type];
    for (int i = 0; i < list.count(); i++) {
        PropertyOwner* owner = static_cast<T*>(list[i]);
        for (LinkedListIterator<ModelProperty> it(owner->mProperties); it.isValid(); it.advance())
            ZEVO_CHECK_RESULT(f(owner, *it));
    }
    return ZEVO_OK;
}

/// Calls `f(owner, property)` for every property the bank's models store, whatever their kind.
template <typename F> ZEVO_RESULT eachProperty(RuntimeBankModel* bank, F&& f)
{
    // Both the property index check and the mapping pass rely on this list of kinds. A kind of
    // model that stores properties but has no line here would pass through a bank load unchecked.
    ZEVO_CHECK_RESULT(propertiesOf<EventModel>(bank, ModelType_Event, f));
    ZEVO_CHECK_RESULT(propertiesOf<MultiInstrumentModel>(bank, ModelType_MultiInstrument, f));
    ZEVO_CHECK_RESULT(propertiesOf<SpawningInstrumentModel>(bank, ModelType_SpawningInstrument, f));
    ZEVO_CHECK_RESULT(propertiesOf<ProgrammerInstrumentModel>(bank, ModelType_ProgrammerInstrument, f));
    ZEVO_CHECK_RESULT(propertiesOf<EventInstrumentModel>(bank, ModelType_EventInstrument, f));
    ZEVO_CHECK_RESULT(propertiesOf<WaveformInstrumentModel>(bank, ModelType_WaveformInstrument, f));
    ZEVO_CHECK_RESULT(propertiesOf<EffectInstrumentModel>(bank, ModelType_EffectInstrument, f));
    ZEVO_CHECK_RESULT(propertiesOf<InputBusModel>(bank, ModelType_InputBus, f));
    ZEVO_CHECK_RESULT(propertiesOf<GroupBusModel>(bank, ModelType_GroupBus, f));
    ZEVO_CHECK_RESULT(propertiesOf<ReturnBusModel>(bank, ModelType_ReturnBus, f));
    ZEVO_CHECK_RESULT(propertiesOf<MasterBusModel>(bank, ModelType_MasterBus, f));
    ZEVO_CHECK_RESULT(propertiesOf<VCAModel>(bank, ModelType_VCA, f));
    ZEVO_CHECK_RESULT(propertiesOf<BuiltInEffectModel>(bank, ModelType_BuiltInEffect, f));
    ZEVO_CHECK_RESULT(propertiesOf<PluginEffectModel>(bank, ModelType_PluginEffect, f));
    ZEVO_CHECK_RESULT(propertiesOf<SendEffectModel>(bank, ModelType_SendEffect, f));
    ZEVO_CHECK_RESULT(propertiesOf<SideChainEffectModel>(bank, ModelType_SideChainEffect, f));
    ZEVO_CHECK_RESULT(propertiesOf<SnapshotModel>(bank, ModelType_Snapshot, f));
    ZEVO_CHECK_RESULT(propertiesOf<ParameterModel>(bank, ModelType_Parameter, f));
    return propertiesOf<ModulatorModel>(bank, ModelType_Modulator, f);
}

/// Every property instance starts from its owner's own value of that property, and each kind of owner applies
/// only the properties it has: a bank that gives a model a property its kind does not have (a damaged index) is
/// refused (13) rather than failing every update that makes an instance of it.
ZEVO_RESULT checkPropertyIndices(RuntimeBankModel* bank)
{
    // getDefaultValue serves only as a probe here: the value is dropped, and any result other than
    // ZEVO_OK means that the owner does not accept this property index.
    return eachProperty(bank, [bank](PropertyOwner* owner, ModelProperty* property) {
        float value = 0.0f;
        if (owner->getDefaultValue(property->mIndex, &value) == ZEVO_OK)
            return ZEVO_OK;
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "Manager::finishLoadBank",
                 "Bank %s gives object %s a property %u that its kind does not have\n", GuidText(bank->id()).c_str(),
                 GuidText(owner->id()).c_str(), property->mIndex);
        return ZEVO_ERR_FILE_BAD;
    });
}

/// Each property a bank stores names the mapping its values take, and a bank lists it beside the owners. A
/// property instance keeps the mapping it was made with, so a mapping the bank leaves out must live as long as
/// the bank does: one another bank holds is counted for this bank too, and one no bank holds is forgotten, so
/// that a bank loaded later cannot bring it under instances that outlive that bank (as a damaged list does).
class NamedMappings
{
public:
    // `listed` is kept by reference, so it must outlive this object, and its mapping ids must be
    // collected before holdAll runs. Otherwise every mapping would be taken for one the bank
    // leaves out.
    NamedMappings(ManagerModels* models, RuntimeBankModel* bank, const ListedIds& listed)
        : mModels(models), mBank(bank), mListed(listed)
    {
    }

    ZEVO_RESULT holdAll()
    {
        return eachProperty(mBank, [this](PropertyOwner* owner, ModelProperty* property) { return hold(owner, property); });
    }

private:
    // Settles one property: a null or listed mapping needs nothing, an unlisted one that is loaded
    // gets a reference in this bank's name, and an unknown one is cleared from the property. Only
    // a failure to hold or record the mapping fails the load.
    ZEVO_RESULT hold(PropertyOwner* owner, ModelProperty* property)
    {
        const ZEVO_GUID id = property->mMapping;
        if (!guidIsValid(id) || mListed.has(ModelType_Mapping, id))
            return ZEVO_OK;
        // One reference per bank is enough. If three properties name the same unlisted mapping,
        // the first takes the reference and the other two return here, without a second warning.
        for (int i = 0; i < mHeld.count(); i++)
            if (mHeld[i] == id)
                return ZEVO_OK;
        MappingModel* mapping = mModels->lookup()->get<MappingModel>(id);
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "Manager::finishLoadBank",
                 "Bank %s does not list mapping %s of object %s property %u: %s\n", GuidText(mBank->id()).c_str(),
                 GuidText(id).c_str(), GuidText(owner->id()).c_str(), property->mIndex,
                 mapping ? "holding another bank's" : "the property is left unmapped");
        // The id is not remembered in mHeld in this case, so each further property naming it comes
        // here as well and is cleared in turn.
        if (!mapping) {
            property->mMapping = NULL_GUID;
            return ZEVO_OK;
        }
        ModelFactory* factory = mModels->factoryFor(ModelType_Mapping);
        if (!factory) {
            ZEVO_ASSERT_FAILED("factory != 0");
            return ZEVO_ERR_INTERNAL;
        }
        ZEVO_CHECK_RESULT(mHeld.add(id));
        ZEVO_CHECK_RESULT(factory->hold(mapping));
        // The reference and the entry in the bank's list belong together. When the entry cannot be
        // added, the reference is given back at once, since nothing in the bank would record that
        // it has to be released later.
        ZEVO_RESULT listed = mBank->mModels[ModelType_Mapping].add(mapping);
        if (listed != ZEVO_OK)
            (void)factory->release(mapping, nullptr);
        return listed;
    }

    ManagerModels* mModels;
    RuntimeBankModel* mBank;
    const ListedIds& mListed;
    DynamicArray<ZEVO_GUID> mHeld;
};

} // namespace

// `*bank` is written only on success; after a failure the caller's pointer is unchanged and the
// half-made model has already been released.
ZEVO_RESULT Manager::createBankModel(const BankSource& source, RuntimeBankModel** bank)
{
    if (!ZEVO_ASSERT(bank))
        return ZEVO_ERR_INVALID_PARAM;
    if (!mModels->mBankModelFactory) {
        ZEVO_ASSERT_FAILED("factory");
        return ZEVO_ERR_INTERNAL;
    }
    RuntimeBankModel* made = nullptr;
    ZEVO_CHECK_RESULT(mModels->mBankModelFactory->create(&made));
    ZEVO_RESULT result = made->setBankSource(source);
    if (result != ZEVO_OK) {
        mModels->mBankModelFactory->release(made);
        return ZEVO_TRACE(result);
    }
    *bank = made;
    return ZEVO_OK;
}

// The shadow bank must be attached beforehand, because processBankLoads reports the outcome
// through it and treats a load without one as an internal error.
ZEVO_RESULT Manager::queueBankLoad(RuntimeBankModel* bank)
{
    if (!bank) {
        ZEVO_ASSERT_FAILED("bank");
        return ZEVO_ERR_INTERNAL;
    }
    if (!bank->getShadow()) {
        ZEVO_ASSERT_FAILED("bank->getShadow()");
        return ZEVO_ERR_INTERNAL;
    }
    if (!mBankLoader) {
        ZEVO_ASSERT_FAILED("mBankLoader");
        return ZEVO_ERR_INTERNAL;
    }
    // Set before the request is pushed, so that an unload asked for from now on is queued behind
    // the load. When the push fails, beginBankLoad clears the flag again.
    bank->getShadow()->mQueued = true;
    return ZEVO_TRACE(mBankLoader->pushRequest(BankLoadRequest { BankLoadRequest::Load, ZEVO_OK, bank }));
}

// Chooses between two ways: while the load is still queued, the unload becomes a request behind
// it, and processBankLoads carries it out after the load; otherwise the bank is unloaded before
// this call returns.
ZEVO_RESULT Manager::unloadBank(RuntimeBankModel* bank)
{
    if (!bank) {
        ZEVO_ASSERT_FAILED("bank");
        return ZEVO_ERR_INTERNAL;
    }
    if (ShadowBank* shadow = bank->getShadow()) {
        // A repeated request is answered with success and not queued again. A second one would
        // make processBankLoads unload a bank that the first has already released.
        if (shadow->mUnloadRequested)
            return ZEVO_OK;
        if (shadow->mQueued) {
            if (!mBankLoader) {
                ZEVO_ASSERT_FAILED("mBankLoader");
                return ZEVO_ERR_INTERNAL;
            }
            shadow->mUnloadRequested = true;
            return ZEVO_TRACE(mBankLoader->pushRequest(BankLoadRequest { BankLoadRequest::Unload, ZEVO_OK, bank }));
        }
    }
    // Reached by a bank without a shadow, and by one whose load has been reported, since
    // reportBankLoaded clears mQueued.
    return ZEVO_TRACE(performBankUnload(bank));
}

// Also takes banks whose load failed partway, so it cannot assume that the bank was registered or
// that all its models entered the runtime. The order is: detach the shadow, end playback, release
// the models, take the bank out of the lists, free it, and last tell and release the shadow.
ZEVO_RESULT Manager::performBankUnload(RuntimeBankModel* bank)
{
    if (!ZEVO_ASSERT(bank))
        return ZEVO_ERR_INVALID_PARAM;
    // An unload runs to its end whatever a step answers, and takes no memory of its own: a bank left listed
    // with its models freed would be read at the next unload, and the runtime's release must free all it
    // holds even where no allocation succeeds any more. The first failure is returned.
    ZEVO_RESULT result = ZEVO_OK;
    // Keeps the first failure only: steps that answer 0, 13 and 38 make the unload return 13, and
    // all three have run.
    auto keep = [&result](ZEVO_RESULT step) {
        if (result == ZEVO_OK)
            result = step;
    };
    ShadowBank* shadow = bank->getShadow();
    if (shadow) {
        // The lock covers just the parting of shadow and bank and is given up before the longer
        // steps below. Failing to get it is the one early return after the null check, and at that
        // point nothing has been changed.
        CommandLockScope lock(this);
        ZEVO_CHECK_RESULT(lock.result());
        if (shadow->mSampleLoadCountMain > 0)
            keep(ZEVO_TRACE(shadow->unloadSampleData()));
        // From here a holder of the public bank finds no model behind it, rather than a pointer to
        // one that is about to be freed.
        shadow->mLoadResult = ZEVO_ERR_NOT_READY;
        shadow->mBank = nullptr;
        bank->setShadow(nullptr);
    }
    // Read now because the bank itself is released further down, while the answer is needed after
    // that.
    const bool registered = bank->getRefCount() != 0;
    // The bank that gives the global master bus its last reference ends its playback instance, registered or
    // not: one whose load failed after it entered its models may share the bus, and outlive the bank that
    // brought it.
    MasterBusModel* master = mModels->mGlobalMasterBus;
    bool holdsMaster = false;
    const DynamicArray<ModelBase*>& masters = bank->mModels[ModelType_MasterBus];
    for (int i = 0; master && i < masters.count(); i++)
        holdsMaster = holdsMaster || masters[i] == master;
    // This has to happen before releaseModels gives the bank's own reference back. If two banks
    // share the bus, unloading the first finds a count of 2 and leaves the instance alone;
    // unloading the second finds 1 and ends it.
    if (bank->mHasMasterBus && holdsMaster && master->getRefCount() == 1)
        keep(ZEVO_TRACE(mPlaybackSystem->releaseMasterBus(bank, master)));
    // Playback lets go of the bank and the referrer index forgets its models while those models
    // still exist; releaseModels must therefore come after both.
    keep(ZEVO_TRACE(mPlaybackSystem->unloadBank(bank)));
    keep(ZEVO_TRACE(forgetBankReferrers(bank)));
    keep(ZEVO_TRACE(bank->releaseModels()));
    keep(ZEVO_TRACE(mPlaybackSystem->releaseSounds(true)));
    {
        // lookupID walks mPathBanks under this same lock, so the bank has to leave the list before
        // it is released below. The walk runs backwards so that erasing an entry does not shift
        // those still to be visited.
        RepositoryLockScope scope(mModels->mRepositoryLock);
        bank->mLoadedNode.removeNode();
        for (int i = mPathBanks.count() - 1; i >= 0; i--)
            if (mPathBanks[i] == bank)
                keep(ZEVO_TRACE(mPathBanks.erase(i)));
    }
    keep(ZEVO_TRACE(mModels->mBankModelFactory->release(bank)));
    if (registered)
        keep(ZEVO_TRACE(mModels->trimRepositories()));
    // `shadow` is the pointer saved at the start, as the bank that led to it is gone. The callback
    // is handed the handle's bits and so must run before the shadow is released.
    if (shadow) {
        keep(ZEVO_TRACE(invokeCallback(4, (void*)(uintptr_t)shadow->mHandleBits)));
        keep(ZEVO_TRACE(shadow->release()));
    }
    return result;
}

// Completes requests one at a time until none is finished, so a load and the unload queued behind
// it may both be dealt with in one update.
ZEVO_RESULT Manager::processBankLoads()
{
    if (!mBankLoader)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(mBankLoader->update());
    for (;;) {
        BankLoadRequest request;
        ZEVO_RESULT result = mBankLoader->popCompleted(&request);
        // This result only means that no finished request is left, which is the normal way out of
        // the loop.
        if (result == ZEVO_ERR_OBJECT_NOTFOUND)
            return ZEVO_OK;
        ZEVO_CHECK_RESULT(result);
        if (request.kind == BankLoadRequest::Load) {
            ShadowBank* shadow = request.bank->getShadow();
            if (!shadow) {
                ZEVO_ASSERT_FAILED("shadow");
                return ZEVO_ERR_INTERNAL;
            }
            // A failed read skips finishLoadBank, and either failure goes to the shadow bank
            // instead of ending the loop: one bad bank does not keep the requests behind it
            // waiting. Only a failure to report or to unload ends the update here.
            ZEVO_RESULT loaded = request.result;
            if (loaded == ZEVO_OK)
                loaded = finishLoadBank(request.bank);
            ZEVO_CHECK_RESULT(reportBankLoaded(shadow, loaded));
        } else if (request.kind == BankLoadRequest::Unload) {
            ZEVO_CHECK_RESULT(performBankUnload(request.bank));
        }
        mBankLoader->requestHandled();
    }
}

// Runs in a fixed order: checks that can refuse the bank, the effects' init, entry of its models
// into the repositories, links, fix-ups, and registration of the bank itself. A failure on the way
// undoes nothing here; the bank stays with its shadow, and performBankUnload later removes
// whatever was entered.
ZEVO_RESULT Manager::finishLoadBank(RuntimeBankModel* bank)
{
    if (!guidIsValid(bank->id())) {
        ZEVO_ASSERT_FAILED("runtimeBank->id().isValid()");
        return ZEVO_ERR_INTERNAL;
    }
    // The bank's own id cannot be found here, as the bank is added to the repository only near the
    // end. A hit therefore means that another model with the same id is loaded.
    if (mModels->repository<RuntimeBankModel>().contains(bank->id())) {
        debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "Manager::finishLoadBank",
                 "Bank with guid %s has already been loaded\n", GuidText(bank->id()).c_str());
        return ZEVO_ERR_BANK_ALREADY_LOADED;
    }
    ZEVO_CHECK_RESULT(checkEventParts(bank));
    // A link that cannot take the record must not fail the game's loading: the failure is only traced.
    if (mLiveUpdate && (mLiveUpdate->isConnected() || mLiveUpdate->isConnecting()))
        (void)ZEVO_TRACE(sendLoadTimeHash(bank));
    for (int i = 0; i < bank->mModels[ModelType_BuiltInEffect].count(); i++)
        ZEVO_CHECK_RESULT(static_cast<BuiltInEffectModel*>(bank->mModels[ModelType_BuiltInEffect][i])->init(mSystem));
    for (int i = 0; i < bank->mModels[ModelType_PluginEffect].count(); i++) {
        ZEVO_RESULT result = static_cast<PluginEffectModel*>(bank->mModels[ModelType_PluginEffect][i])->init(mSystem);
        // With the tolerating flag the load goes on with the next effect. Without it the message
        // is logged and the check after this block returns the error, as it does for any other
        // failure of init.
        if (result == ZEVO_ERR_PLUGIN || result == ZEVO_ERR_PLUGIN_UNAVAILABLE) {
            if (mSarnelFlags & ZEVO_SARNEL_INIT_TOLERATE_MISSING_PLUGINS) {
                debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "RuntimeBankModel::initPluginEffects",
                         "Creating stub DSP plugin model and continuing.\n");
                continue;
            }
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "RuntimeBankModel::initPluginEffects",
                     "DSP plugin returned an error, bank will not load properly.\n");
        }
        ZEVO_CHECK_RESULT(result);
    }
    // After the effects' init: it binds the parameters of theirs that the bank does not set.
    ZEVO_CHECK_RESULT(checkPropertyIndices(bank));
    // The shared copies have to be noted before createModels enters this bank's models; afterwards
    // the fix-ups could not tell which models were there already.
    LoadedCopies copies;
    ZEVO_CHECK_RESULT(copies.remember(bank));
    DynamicArray<ModelBase*> added;
    ZEVO_CHECK_RESULT(bank->createModels(&added));
    {
        // Built after createModels, so it reflects the lists as they stand once the bank's models
        // have been entered. Only mappings are collected, since NamedMappings asks for nothing
        // else.
        ListedIds listed(bank);
        ZEVO_CHECK_RESULT(listed.collect<MappingModel>(ModelType_Mapping));
        RepositoryLockScope scope(mModels->mRepositoryLock);
        ZEVO_CHECK_RESULT(NamedMappings(mModels, bank, listed).holdAll());
    }
    ZEVO_CHECK_RESULT(linkBankModels(added));
    ZEVO_CHECK_RESULT(fixUpOutputFormatsForBank(bank));
    ZEVO_CHECK_RESULT(fixUpModelsForBank(bank, copies));
    // A node that is already linked means the bank is in a list already, and linking it again
    // would damage that list.
    if (bank->mSoundTable) {
        RepositoryLockScope scope(mModels->mRepositoryLock);
        if (bank->mLoadedNode.isLinked()) {
            ZEVO_ASSERT_FAILED("node && node->count() == 0");
            return ZEVO_ERR_INTERNAL;
        }
        bank->mLoadedNode.setData(bank);
        mLoadedBanks.addHead(&bank->mLoadedNode);
    }
    // From here on the bank counts as registered, so a second load with the same id is refused and
    // its unload will trim the repositories.
    ZEVO_CHECK_RESULT(mModels->mBankModelFactory->add(bank));
    // Banks are appended, so when two of them know the same path, lookupID answers from the one
    // loaded first.
    if (bank->mStringTable) {
        RepositoryLockScope scope(mModels->mRepositoryLock);
        ZEVO_CHECK_RESULT(mPathBanks.add(bank));
    }
    MasterBusModel* master = mModels->mGlobalMasterBus;
    // A count of 1 means that this bank alone holds the bus, so its playback instance is made now.
    // A second bank sharing the bus brings the count to 2 and skips this; performBankUnload
    // applies the same test in reverse.
    if (bank->mHasMasterBus && master && master->getRefCount() == 1)
        ZEVO_CHECK_RESULT(mPlaybackSystem->acquireMasterBus(bank, master));
    return ZEVO_OK;
}

// Publishes the outcome of a load on the public bank. It runs for failures as well, so that state,
// result and queue flag change together under the command lock.
ZEVO_RESULT Manager::reportBankLoaded(ShadowBank* shadow, ZEVO_RESULT result)
{
    CommandLockScope lock(this);
    ZEVO_CHECK_RESULT(lock.result());
    if (shadow->mHandleBits == 0) {
        ZEVO_ASSERT_FAILED("inst->mHandleBits != 0");
        return ZEVO_ERR_INTERNAL;
    }
    // A capture is written only while one is running. It carries the bank's id for a successful
    // load and a null id for a failed one, with the result beside it.
    if (mCommandCapture) {
        LoadBankFinishedCommand record;
        record.mBank = shadow->mBank && result == ZEVO_OK ? shadow->mBank->id() : NULL_GUID;
        record.mHandle = shadow->mHandleBits;
        record.mResult = result;
        char text[128];
        record.writeText(text, sizeof(text));
        ZEVO_CHECK_RESULT(mAsyncManager->captureText(text));
    }
    // A public bank already marked as unloading keeps that state, so a load that finishes late
    // does not make it look usable again. The result is stored in either case.
    if (shadow->mLoadingState != ShadowBank::Unloading)
        shadow->mLoadingState = result == ZEVO_OK ? ShadowBank::Loaded : ShadowBank::Error;
    shadow->mLoadResult = result;
    // With the flag cleared, a later unloadBank takes the direct way instead of queueing behind a
    // load that is over.
    shadow->mQueued = false;
    return ZEVO_OK;
}

// Static, and given all it needs, because it may run on the bank load thread: it fills the bank
// but enters nothing into the runtime, which is left to finishLoadBank in the update. A failed
// open returns at once, with no file to close.
ZEVO_RESULT Manager::readBank(RuntimeBankModel* bank, SystemI* system)
{
    File* file = nullptr;
    ZEVO_CHECK_RESULT(bank->openFile((System*)system, &file));
    if (bank->mBankSource.location == BankSource::File || bank->mBankSource.location == BankSource::Custom)
        file->setCategory(ZEVO_FILE_CATEGORY_OTHER);
    ZEVO_RESULT result = ZEVO_OK;
    {
        // The inner block makes the stream and its reader go out of scope before the file they
        // read from is closed below.
        ChunkFileReader reader(file);
        RIFF::ReadStream stream(&reader);
        result = stream.open(FORMID_QRX);
        if (result != ZEVO_OK) {
            result = ZEVO_TRACE(openResult(result));
        } else {
            debugLog(ZEVO_DEBUG_LOG, ZEVO_SRC, __LINE__, "Manager::readBank",
                     "fileversion = %d, compatVersion = %d (oldest = %d, newest = %d)\n", stream.fileVersion(),
                     stream.compatVersion(), RIFF::OLDEST_FILEVERSION, RIFF::CURRENT_FILEVERSION);
            // A file newer than this runtime is still read as long as its compatVersion is within
            // reach. With an oldest version of 10 and a newest of 20, a file at 25 with
            // compatVersion 18 is accepted, while compatVersion 21 is refused.
            if ((unsigned)stream.fileVersion() < (unsigned)RIFF::OLDEST_FILEVERSION
                || (unsigned)stream.compatVersion() > (unsigned)RIFF::CURRENT_FILEVERSION)
                result = ZEVO_ERR_FILE_VERSION;
            else
                result = serializeProject(&stream, bank);
            // The version error is kept out of projectResult, which would turn it into
            // ZEVO_ERR_FILE_BAD and hide the reason.
            if (result != ZEVO_OK && result != ZEVO_ERR_FILE_VERSION)
                result = ZEVO_TRACE(projectResult(result));
            // Gives the bank one id slot for each sound bank offset that was read, so that both
            // arrays can share an index.
            if (result == ZEVO_OK)
                result = bank->mSoundBankGuids.resize(bank->mSoundBankOffsets.count());
            if (result == ZEVO_OK)
                result = stream.close();
        }
    }
    // Reached after success and failure alike, so a file that was opened is closed exactly once.
    closeBankSourceFile(file);
    return result;
}

ZEVO_RESULT Manager::lookupPath(const ZEVO_GUID& id, char* buffer, int size, int* retrieved)
{
    return mModels->lookupPath(id, buffer, size, retrieved);
}

// Without a loader nothing can be pending, so the answer is false.
bool Manager::isBankLoaderBusy() const { return mBankLoader && mBankLoader->isBusy(); }

// `type` is tested as a bit of the mask: a mask of 6 lets type 4 through, a mask of 3 drops it. A
// dropped callback counts as success, and so does the case where none is installed.
ZEVO_RESULT Manager::invokeCallback(unsigned int type, void* data)
{
    if (!(mCallbackMask & type) || !mCallback)
        return ZEVO_OK;
    // The callback receives the public handle of this runtime, derived from its slot index, and
    // not the Manager pointer.
    void* system = (void*)(uintptr_t)WeakHandleSystem::systemHandleOf(mManagerIndex);
    return ZEVO_TRACE(mCallback(system, type, data, mUserData));
}

} // namespace Zevo
