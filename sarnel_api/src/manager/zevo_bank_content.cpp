/*
 * Fills a runtime bank with the models that a tool bank's events, mixer strips and mappings need,
 * found by walking the model graph from those roots. A visitor decides what is reachable, and a
 * collector resolves each id and inserts the model into the bank's list for that model type. Those
 * lists are kept in id order and a model met twice is stored once, so the walk may reach the same
 * curve or mapping by several paths. The top-level events must all be inserted, and their count
 * fixed, before the first event is walked, because nested events are placed behind them. While an
 * event is walked the collector also knows it as the parent, against which instrument routing is
 * checked.
 */
#include "zevo_bank_content.h"

#include "zevo_bankmodel.h"
#include "zevo_busmodel.h"
#include "zevo_curvemodel.h"
#include "zevo_effect.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_mappingmodel.h"
#include "zevo_modulatormodel.h"
#include "zevo_objectlookup.h"
#include "zevo_parametermodel.h"
#include "zevo_resourcemodel.h"
#include "zevo_snapshotmodel.h"
#include "zevo_timelinemodel.h"
#include "zevo_vcamodel.h"

#include <type_traits>

namespace Zevo {

namespace {

// An unchecked downcast: `model` must come from a list whose entries really are T, or the id is
// read from the wrong object.
template <typename T> ZEVO_GUID idOf(ModelBase* model) { return static_cast<T*>(model)->id(); }

/// The first entry from `first` on whose id is not below `id` (the entries from `first` on are in ascending
/// id order), or the end: found by halving, as the lists of a large bank hold thousands of models.
template <typename T> int insertionPoint(DynamicArray<ModelBase*>& list, int first, const ZEVO_GUID& id)
{
    // Keeps the answer within low..high. With ids 10, 20, 30 and a search for 20: middle 1 is not
    // below, so high becomes 1; middle 0 is below, so low becomes 1; the result is 1.
    int low = first, high = list.count();
    while (low < high) {
        int middle = low + (high - low) / 2;
        if (guidCompareBytes(idOf<T>(list[middle]), id) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    // For an id already present this is the index of its first entry, for one above all others it
    // is count(). Callers must therefore test the index against count() before they read the
    // entry.
    return low;
}

/// Inserts resolved models into the bank being written, each list in ascending id order.
class BankContentCollector
{
public:
    BankContentCollector(RuntimeBankModel* bank, ObjectLookup* lookup) : mBank(bank), mLookup(lookup) { }

    // Looks the model up as T but files it under its own type(), so T may be a base class as long
    // as every entry of that list is a T. An id that does not resolve is an error here; callers
    // that tolerate a missing model have to look it up themselves first.
    template <typename T> ZEVO_RESULT add(const ZEVO_GUID& id)
    {
        T* model = mLookup->get<T>(id);
        if (!model) {
            ZEVO_ASSERT_FAILED("model");
            return ZEVO_ERR_INTERNAL;
        }
        // Decided at compile time, since the call would not compile for a T that is no instrument.
        // It uses the parent event current at this moment, so instruments have to be added from
        // inside visitEvent.
        if constexpr (std::is_base_of<InstrumentModel, T>::value)
            ZEVO_CHECK_RESULT(verifyBankModel(mLookup, mParentEvent, model));
        DynamicArray<ModelBase*>& list = mBank->mModels[model->type()];
        int index = insertionPoint<T>(list, 0, model->id());
        // The search stops at the first entry with this id, so one comparison is enough to spot a
        // model added earlier. That is a success, not an error: two properties sharing a mapping
        // both add it and one entry results.
        if (index < list.count() && list[index] == model)
            return ZEVO_OK;
        ZEVO_CHECK_RESULT(list.insert(index, model));
        return ZEVO_OK;
    }

    /// Events after the top-level ones keep id order among themselves; an event named twice is inserted twice.
    ZEVO_RESULT addEvent(const ZEVO_GUID& id)
    {
        EventModel* model = mLookup->get<EventModel>(id);
        if (!model) {
            ZEVO_ASSERT_FAILED("model");
            return ZEVO_ERR_INTERNAL;
        }
        // While the top-level events go in, mTopLevelEventCount is still 0 and the whole list is
        // one sorted run. Afterwards the search starts behind them: with top-level ids 5 and 9 and
        // a count of 2, a nested event 3 lands at index 2, giving 5, 9, 3.
        DynamicArray<ModelBase*>& list = mBank->mModels[ModelType_Event];
        int index = insertionPoint<EventModel>(list, mBank->mTopLevelEventCount, model->id());
        if (index < list.count() && idOf<EventModel>(list[index]) == model->id())
            ZEVO_ASSERT_FAILED("list[index]->id() != model->id()");
        ZEVO_CHECK_RESULT(list.insert(index, model));
        return ZEVO_OK;
    }

    bool holdsEvent(EventModel* event) const
    {
        // The event list is two separately sorted runs, top-level and nested, so a single halving
        // search over all of it would miss entries. The scan compares pointers and covers both
        // runs.
        const DynamicArray<ModelBase*>& list = mBank->mModels[ModelType_Event];
        for (int i = 0; i < list.count(); i++)
            if (list[i] == event)
                return true;
        return false;
    }

    RuntimeBankModel* mBank;
    ObjectLookup* mLookup;
    // The event being walked, set and restored by visitEvent; null outside a walk, where
    // verifyBankModel refuses an instrument that has an output.
    EventModel* mParentEvent = nullptr;
};

/// Resolves `id` as T; a miss logs `assertion` and gives 28.
template <typename T> ZEVO_RESULT require(ObjectLookup* lookup, const ZEVO_GUID& id, const char* assertion, T** out)
{
    *out = lookup->get<T>(id);
    if (!*out) {
        ZEVO_ASSERT_FAILED(assertion);
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_OK;
}

// Walks the model graph by double dispatch: accept() on a model calls back the visit method for
// its concrete kind. The visit methods add the model and follow what is particular to that kind;
// the step helpers then handle the properties that effects and instruments have in common. The
// casts of `this` name which of the visitor interfaces is meant.
class EverythingVisitor : public BusVisitor,
                          public EffectVisitor,
                          public InstrumentVisitor,
                          public WaveformResourceVisitor,
                          public MixerStripVisitor
{
public:
    EverythingVisitor(ObjectLookup* lookup, BankContentCollector* collector) : mLookup(lookup), mCollector(collector)
    {
    }

    ZEVO_RESULT visitEvent(EventModel* event)
    {
        // Event instruments make this call nest: if A plays B, B is walked in the middle of A.
        // Without putting A back, the remaining instruments of A would be checked against B's
        // master track.
        EventModel* previous = mCollector->mParentEvent;
        mCollector->mParentEvent = event;
        // The result is kept instead of returned at once, so that the parent is restored on
        // failure too.
        ZEVO_RESULT result = walkEvent(event);
        mCollector->mParentEvent = previous;
        return result;
    }

    ZEVO_RESULT nestedEvent(EventModel* event)
    {
        // Ends the recursion. If A nests B and B nests A, A is already held when B reaches it. A
        // nested event that is also top-level stops here as well; collectBankContent walks it in
        // its own turn.
        if (mCollector->holdsEvent(event))
            return ZEVO_OK;
        // Has to come before the walk: holdsEvent must already find this event when something
        // inside it refers back to it.
        ZEVO_CHECK_RESULT(mCollector->addEvent(event->id()));
        return visitEvent(event);
    }

    ZEVO_RESULT visitTimeline(TimelineModel* timeline)
    {
        ZEVO_CHECK_RESULT(mCollector->add<TimelineModel>(timeline->id()));
        ZEVO_CHECK_RESULT(controllers(timeline->controllers()));
        ZEVO_CHECK_RESULT(instruments(timeline->mTimeLockedInstruments));
        ZEVO_CHECK_RESULT(instruments(timeline->mTriggeredInstruments));
        for (LinkedListIterator<TransitionRegion> it(timeline->mTransitionRegions); it.isValid(); it.advance()) {
            TransitionRegion* region = *it;
            ZEVO_CHECK_RESULT(curves(region->mControllerOverrides));
            ZEVO_CHECK_RESULT(instruments(region->mTimeLockedInstruments));
            ZEVO_CHECK_RESULT(instruments(region->mTriggeredInstruments));
            ZEVO_CHECK_RESULT(curves(region->mLeadInCurves));
            ZEVO_CHECK_RESULT(curves(region->mLeadOutCurves));
            // The mapping of a region is optional, whereas mapping() treats an invalid id as an
            // error, hence the test.
            if (guidIsValid(region->mCurveMapping))
                ZEVO_CHECK_RESULT(mapping(region->mCurveMapping));
        }
        return ZEVO_OK;
    }

    ZEVO_RESULT visitParameterLayout(ParameterLayoutModel* layout)
    {
        ZEVO_CHECK_RESULT(mCollector->add<ParameterLayoutModel>(layout->id()));
        ZEVO_CHECK_RESULT(controllers(layout->controllers()));
        for (int i = 0; i < layout->mInstruments.count(); i++) {
            InstrumentModel* instrument = nullptr;
            ZEVO_CHECK_RESULT(require(mLookup, layout->mInstruments[i].instrument, "instrument", &instrument));
            ZEVO_CHECK_RESULT(instrumentStep(instrument));
        }
        ParameterModel* parameter = nullptr;
        ZEVO_CHECK_RESULT(require(mLookup, layout->mParameter, "parameter != 0", &parameter));
        ZEVO_CHECK_RESULT(mCollector->add<ParameterModel>(parameter->id()));
        return visitPropertyOwner(parameter);
    }

    ZEVO_RESULT visitSnapshot(SnapshotModel* snapshot)
    {
        ZEVO_CHECK_RESULT(mCollector->add<SnapshotModel>(snapshot->id()));
        return visitPropertyOwner(snapshot);
    }

    /// Only properties the bank file stores bring their modulators and mapping.
    ZEVO_RESULT visitPropertyOwner(PropertyOwner* owner)
    {
        for (LinkedListIterator<ModelProperty> it(owner->mProperties); it.isValid(); it.advance()) {
            ModelProperty* property = *it;
            // A property with no modulators, no controllers and no snapshot reference is passed
            // over even when it names a mapping. The controllers only count for this test; the
            // models themselves are collected from the timeline and the parameter layouts.
            if (property->mModulators.count() == 0 && property->mControllers.count() == 0 &&
                property->mSnapshotRefCount <= 0)
                continue;
            for (int i = 0; i < property->mModulators.count(); i++)
                ZEVO_CHECK_RESULT(mCollector->add<ModulatorModel>(property->mModulators[i]));
            if (!guidIsValid(property->mMapping))
                continue;
            // Looked up here first because add() would fail the whole collection on a miss. An
            // unknown mapping is only logged and the next property follows; an unknown modulator,
            // by contrast, does fail.
            if (!mLookup->get<MappingModel>(property->mMapping)) {
                debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "EverythingVisitor::visitPropertyOwner",
                         "Object %s property %u references unknown mapping: %s\n", GuidText(owner->id()).c_str(),
                         property->mIndex, GuidText(property->mMapping).c_str());
                continue;
            }
            ZEVO_CHECK_RESULT(mapping(property->mMapping));
        }
        return ZEVO_OK;
    }

    ZEVO_RESULT mapping(const ZEVO_GUID& id)
    {
        if (!guidIsValid(id)) {
            ZEVO_ASSERT_FAILED("mapping.isValid()");
            return ZEVO_ERR_INTERNAL;
        }
        return ZEVO_TRACE(mCollector->add<MappingModel>(id));
    }

    // Mixer strips.
    ZEVO_RESULT visitBus(BusModel* bus) override
    {
        // The second dispatch: a strip known only as a bus is passed on to the visit method of its
        // concrete kind, which collects its effects, properties and inputs.
        return static_cast<Routable*>(bus)->accept(static_cast<BusVisitor*>(this));
    }
    ZEVO_RESULT visitVCA(VCAModel* vca) override
    {
        ZEVO_CHECK_RESULT(mCollector->add<VCAModel>(vca->id()));
        return visitPropertyOwner(vca);
    }

    // Buses.
    ZEVO_RESULT visitInputBus(InputBusModel* bus) override
    {
        ZEVO_CHECK_RESULT(busContents(bus));
        return ZEVO_TRACE(mCollector->add<InputBusModel>(bus->id()));
    }
    ZEVO_RESULT visitGroupBus(GroupBusModel* bus) override
    {
        ZEVO_CHECK_RESULT(busContents(bus));
        ZEVO_CHECK_RESULT(busInputs(bus));
        return ZEVO_TRACE(mCollector->add<GroupBusModel>(bus->id()));
    }
    ZEVO_RESULT visitReturnBus(ReturnBusModel* bus) override
    {
        ZEVO_CHECK_RESULT(busContents(bus));
        return ZEVO_TRACE(mCollector->add<ReturnBusModel>(bus->id()));
    }
    ZEVO_RESULT visitMasterBus(MasterBusModel* bus) override
    {
        ZEVO_CHECK_RESULT(busContents(bus));
        ZEVO_CHECK_RESULT(busInputs(bus));
        return ZEVO_TRACE(mCollector->add<MasterBusModel>(bus->id()));
    }

    // Effects.
    ZEVO_RESULT visitBuiltIn(BuiltInEffectModel* e) override { return mCollector->add<BuiltInEffectModel>(e->id()); }
    ZEVO_RESULT visitPlugin(PluginEffectModel* e) override { return mCollector->add<PluginEffectModel>(e->id()); }
    ZEVO_RESULT visitSend(SendEffectModel* e) override { return mCollector->add<SendEffectModel>(e->id()); }
    ZEVO_RESULT visitSideChain(SideChainEffectModel* e) override
    {
        return mCollector->add<SideChainEffectModel>(e->id());
    }

    // Instruments.
    ZEVO_RESULT visitMultiInstrument(MultiInstrumentModel* i) override
    {
        ZEVO_CHECK_RESULT(mCollector->add<MultiInstrumentModel>(i->id()));
        return playlist(i);
    }
    ZEVO_RESULT visitSpawningInstrument(SpawningInstrumentModel* i) override
    {
        ZEVO_CHECK_RESULT(mCollector->add<SpawningInstrumentModel>(i->id()));
        return playlist(i);
    }
    ZEVO_RESULT visitProgrammerInstrument(ProgrammerInstrumentModel* i) override
    {
        // There is nothing further to follow, as the sound is supplied at run time by the
        // CREATE_PROGRAMMER_SOUND callback.
        return ZEVO_TRACE(mCollector->add<ProgrammerInstrumentModel>(i->id()));
    }
    ZEVO_RESULT visitEffectInstrument(EffectInstrumentModel* i) override
    {
        ZEVO_CHECK_RESULT(mCollector->add<EffectInstrumentModel>(i->id()));
        EffectModel* effect = nullptr;
        // The effect is mandatory, unlike the resource of a waveform instrument: an id that does
        // not resolve fails the collection.
        ZEVO_CHECK_RESULT(require(mLookup, i->mEffect, "effect != 0", &effect));
        return effectStep(effect);
    }
    ZEVO_RESULT visitEventInstrument(EventInstrumentModel* i) override
    {
        ZEVO_CHECK_RESULT(mCollector->add<EventInstrumentModel>(i->id()));
        EventModel* event = nullptr;
        ZEVO_CHECK_RESULT(require(mLookup, i->mEvent, "event != 0", &event));
        // Takes the played event into this bank with everything it needs, unless the bank holds it
        // already.
        return nestedEvent(event);
    }
    ZEVO_RESULT visitWaveformInstrument(WaveformInstrumentModel* i) override
    {
        ZEVO_CHECK_RESULT(mCollector->add<WaveformInstrumentModel>(i->id()));
        // A bank can do without the resource: the instrument is stored without it.
        WaveformResourceModel* resource = mLookup->get<WaveformResourceModel>(i->mResource);
        return resource ? resource->accept(static_cast<WaveformResourceVisitor*>(this)) : ZEVO_OK;
    }

    // Waveform resources.
    ZEVO_RESULT visitLooseWaveformResource(LooseWaveformResourceModel* r) override
    {
        return mCollector->add<LooseWaveformResourceModel>(r->id());
    }
    ZEVO_RESULT visitBankWaveformResource(BankWaveformResourceModel* r) override
    {
        return mCollector->add<BankWaveformResourceModel>(r->id());
    }

private:
    ZEVO_RESULT walkEvent(EventModel* event)
    {
        // The event itself is not added here: collectBankContent or nestedEvent has done so before
        // the walk.
        ZEVO_CHECK_RESULT(visitPropertyOwner(event));
        // An event needs an input bus, a snapshot or both; one with neither is refused. The master
        // track and the timeline are required in either case.
        if (guidIsValid(event->inputBus())) {
            InputBusModel* input = nullptr;
            ZEVO_CHECK_RESULT(require(mLookup, event->inputBus(), "bus", &input));
            ZEVO_CHECK_RESULT(visitBus(input));
        } else if (!guidIsValid(event->snapshot())) {
            ZEVO_ASSERT_FAILED("event->snapshot().isValid()");
            return ZEVO_ERR_INTERNAL;
        }
        MasterBusModel* master = nullptr;
        ZEVO_CHECK_RESULT(require(mLookup, event->masterTrack(), "bus", &master));
        // This reaches the event's inner buses through the master's inputs. A bus found by this
        // path and by another is still stored once.
        ZEVO_CHECK_RESULT(visitBus(master));
        TimelineModel* timeline = nullptr;
        ZEVO_CHECK_RESULT(require(mLookup, event->timeline(), "timeline", &timeline));
        ZEVO_CHECK_RESULT(visitTimeline(timeline));
        for (int i = 0; i < event->parameterLayouts().count(); i++) {
            ParameterLayoutModel* layout = nullptr;
            ZEVO_CHECK_RESULT(require(mLookup, event->parameterLayouts()[i], "layout", &layout));
            ZEVO_CHECK_RESULT(visitParameterLayout(layout));
        }
        if (guidIsValid(event->snapshot())) {
            SnapshotModel* snapshot = nullptr;
            ZEVO_CHECK_RESULT(require(mLookup, event->snapshot(), "snapshot", &snapshot));
            ZEVO_CHECK_RESULT(visitSnapshot(snapshot));
        }
        return ZEVO_OK;
    }

    ZEVO_RESULT busContents(BusModel* bus)
    {
        for (const DynamicArray<ZEVO_GUID>* chain : { &bus->mPreFaderEffects, &bus->mPostFaderEffects }) {
            for (int i = 0; i < chain->count(); i++) {
                EffectModel* effect = nullptr;
                ZEVO_CHECK_RESULT(require(mLookup, (*chain)[i], "effect != 0", &effect));
                ZEVO_CHECK_RESULT(effectStep(effect));
            }
        }
        return visitPropertyOwner(bus);
    }

    /// The buses feeding a bus inside an event; instruments routed into it are reached through the event.
    ZEVO_RESULT busInputs(BusWithInputs* bus)
    {
        // Stops the walk at the project mixer. A global group bus with three inputs brings its own
        // effects and properties but none of the three; those come in only if the tool bank lists
        // them or something else reaches them.
        if (bus->isGlobal())
            return ZEVO_OK;
        for (int i = 0; i < bus->inputs().count(); i++) {
            Routable* input = mLookup->get<Routable>(bus->inputs()[i]);
            if (!input)
                return ZEVO_TRACE(ZEVO_ERR_INTERNAL);
            ZEVO_CHECK_RESULT(input->accept(static_cast<BusVisitor*>(this)));
        }
        return ZEVO_OK;
    }

    ZEVO_RESULT effectStep(EffectModel* effect)
    {
        // The visit adds the effect alone; its modulators and mappings follow from the property
        // walk below. Effects should therefore be collected through this step and not by calling
        // accept() directly.
        ZEVO_CHECK_RESULT(effect->accept(static_cast<EffectVisitor*>(this)));
        return visitPropertyOwner(effect);
    }

    ZEVO_RESULT instrumentStep(InstrumentModel* instrument)
    {
        // For multi and spawning instruments this leads to playlist(), which calls back here for
        // each entry, so nested playlists are followed to any depth.
        ZEVO_CHECK_RESULT(instrument->accept(static_cast<InstrumentVisitor*>(this)));
        return visitPropertyOwner(instrument);
    }

    // Works for any entry type with an `instrument` id, which lets the time-locked and triggered
    // lists of timelines and regions share it.
    template <typename Entry> ZEVO_RESULT instruments(const DynamicArray<Entry>& entries)
    {
        for (int i = 0; i < entries.count(); i++) {
            InstrumentModel* instrument = nullptr;
            ZEVO_CHECK_RESULT(require(mLookup, entries[i].instrument, "instrument", &instrument));
            ZEVO_CHECK_RESULT(instrumentStep(instrument));
        }
        return ZEVO_OK;
    }

    ZEVO_RESULT playlist(PlaylistInstrumentModel* owner)
    {
        for (int i = 0; i < owner->entries().count(); i++) {
            InstrumentModel* nested = nullptr;
            ZEVO_CHECK_RESULT(require(mLookup, owner->entries()[i].instrument, "nestedInstrument != 0", &nested));
            ZEVO_CHECK_RESULT(instrumentStep(nested));
        }
        return ZEVO_OK;
    }

    ZEVO_RESULT controllers(const DynamicArray<ZEVO_GUID>& ids)
    {
        for (int i = 0; i < ids.count(); i++) {
            ControllerModel* controller = nullptr;
            ZEVO_CHECK_RESULT(require(mLookup, ids[i], "controller", &controller));
            ZEVO_CHECK_RESULT(mCollector->add<ControllerModel>(controller->id()));
            // The curve is required: a controller whose curve id does not resolve fails the
            // collection.
            ZEVO_CHECK_RESULT(mCollector->add<CurveModel>(controller->mCurve));
        }
        return ZEVO_OK;
    }

    ZEVO_RESULT curves(LinkedListNode& list)
    {
        for (LinkedListIterator<TransitionCurve> it(list); it.isValid(); it.advance())
            ZEVO_CHECK_RESULT(mCollector->add<CurveModel>((*it)->mCurve));
        return ZEVO_OK;
    }

    ObjectLookup* mLookup;
    BankContentCollector* mCollector;
};

} // namespace

// Checks that an instrument plays into its own event, by following output buses upwards from the
// instrument's output until the parent event's master track is met. add() runs it before storing
// an instrument, so a wrongly routed one never enters the bank.
ZEVO_RESULT verifyBankModel(ObjectLookup* lookup, EventModel* parentEvent, InstrumentModel* instrument)
{
    // An instrument without an output of its own has no route to check, and passes even when there
    // is no parent event.
    if (!guidIsValid(instrument->output()))
        return ZEVO_OK;
    if (!parentEvent) {
        ZEVO_ASSERT_FAILED("parentEvent");
        return ZEVO_ERR_INTERNAL;
    }
    BusModel* bus = lookup->get<BusWithInputs>(instrument->output());
    MasterBusModel* master = lookup->get<MasterBusModel>(parentEvent->masterTrack());
    if (!bus) {
        ZEVO_ASSERT_FAILED("outputBus");
        return ZEVO_ERR_OBJECT_NOTFOUND;
    }
    if (!master) {
        ZEVO_ASSERT_FAILED("masterBus");
        return ZEVO_ERR_OBJECT_NOTFOUND;
    }
    // With an output routed through buses G1 and G2 to the master, the loop steps twice and ends
    // in success. An output that is the master itself passes without a step.
    while (bus != master) {
        BusModel* next = lookup->get<BusModel>(bus->outputBus());
        // The chain has run out without meeting the master, as for an instrument routed into
        // another event's bus. This gives ZEVO_ERR_INTERNAL, while an output bus or master that
        // does not resolve at the start gives ZEVO_ERR_OBJECT_NOTFOUND.
        if (!next) {
            debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "verifyBankModel",
                     "Event instrument %s has output bus %s which doesn't belong to parent event %s\n",
                     GuidText(instrument->id()).c_str(), GuidText(instrument->output()).c_str(),
                     GuidText(parentEvent->id()).c_str());
            return ZEVO_ERR_INTERNAL;
        }
        bus = next;
    }
    return ZEVO_OK;
}

// Expects a bank whose top-level event count is still 0. The first failure ends the collection and
// leaves what was inserted so far in the bank, so the bank is complete only when this returns
// ZEVO_OK.
ZEVO_RESULT collectBankContent(ObjectLookup* lookup, ToolBankModel* toolBank, RuntimeBankModel* bank)
{
    if (bank->mTopLevelEventCount != 0)
        ZEVO_ASSERT_FAILED("runtimeBank->topLevelEventCount() == 0");
    BankContentCollector collector(bank, lookup);
    EverythingVisitor visitor(lookup, &collector);
    for (int i = 0; i < toolBank->mEvents.count(); i++)
        ZEVO_CHECK_RESULT(collector.addEvent(toolBank->mEvents[i]));
    // Marks the border between the two runs of the event list. From here on addEvent inserts only
    // behind it, so the first mTopLevelEventCount entries stay the tool bank's own events.
    bank->mTopLevelEventCount = bank->mModels[ModelType_Event].count();
    // A separate loop, since every top-level event has to be held before any is walked. Otherwise
    // one that another event nests would be inserted as a nested event too.
    for (int i = 0; i < toolBank->mEvents.count(); i++) {
        EventModel* event = nullptr;
        ZEVO_CHECK_RESULT(require(lookup, toolBank->mEvents[i], "event != 0", &event));
        ZEVO_CHECK_RESULT(visitor.visitEvent(event));
    }
    for (int i = 0; i < toolBank->mMixerStrips.count(); i++) {
        MixerStrip* strip = nullptr;
        ZEVO_CHECK_RESULT(require(lookup, toolBank->mMixerStrips[i], "strip != 0", &strip));
        // No parent event is set during this loop. Global buses do not follow their inputs, so
        // their walk stays within the strip's own effects, properties and mappings.
        ZEVO_CHECK_RESULT(strip->accept(static_cast<MixerStripVisitor*>(&visitor)));
    }
    // Each mapping listed here must be valid and resolve, unlike one named by a property. Those
    // the walks have already added are left as they are.
    for (int i = 0; i < toolBank->mMappings.count(); i++)
        ZEVO_CHECK_RESULT(visitor.mapping(toolBank->mMappings[i]));
    return ZEVO_OK;
}

} // namespace Zevo
