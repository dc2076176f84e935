/*
 * Answers questions about an event by walking its loaded model through visitors, without playing
 * it. Distances come from one pass over the effects of the master track. The 3D and oneshot
 * answers also go through parameter sheets, the timeline and nested events, where `is3DAt` and
 * `isOneshotAt` call themselves again through an instrument visitor with the depth raised by one.
 * Visitors gather their answer in a field, and the walks stop early once that answer can't change.
 * An object that should be there but can't be looked up ends the query with an error, not with a
 * guess.
 */
#include "zevo_event_queries.h"

#include "zevo_busmodel.h"
#include "zevo_debug.h"
#include "zevo_dsp.h"
#include "zevo_effect.h"
#include "zevo_dsp_description.h"
#include "zevo_eventmodel.h"
#include "zevo_instrumentmodel.h"
#include "zevo_parametermodel.h"
#include "zevo_timelinemodel.h"
#include "zevo_objectlookup.h"

namespace Zevo {
namespace EventQueries {

namespace {

const uint32_t kPan = ZEVO_DSP_TYPE_PAN;
// Kept apart from the pan type because its distances sit at other parameter indexes.
const uint32_t kObjectPan = 35;

/// The float parameter at `index`, or the assertion `text` and 28.
ZEVO_RESULT floatParameter(BuiltInEffectModel* effect, int index, const char* text, float* value)
{
    // An index past the end is treated like an empty slot, so an effect with too few records gives
    // the same error as one without the record. The index must not be negative.
    EffectParameterValue* parameter = index < effect->parameterCount() ? effect->parameter(index) : nullptr;
    // The type has to be checked before the cast below, which would otherwise read another kind of
    // record as a float.
    if (!parameter || parameter->type() != ZEVO_DSP_PARAMETER_TYPE_FLOAT) {
        ZEVO_ASSERT_FAILED(text);
        return ZEVO_ERR_INTERNAL;
    }
    *value = static_cast<EffectParameterFloat*>(parameter)->mValue;
    return ZEVO_OK;
}

/// Walks the 3D panners of the master track: pan effects whose "3D Pan Blend" is above 0, and object panners.
class PannerDistances : public EffectVisitor
{
public:
    // One class serves both queries. The flag picks the parameter index and the direction of the
    // comparison, and the caller sets a matching start value in `mValue`.
    explicit PannerDistances(bool minimum) : mMinimum(minimum) { }
    ZEVO_RESULT visitBuiltIn(BuiltInEffectModel* e) override
    {
        int index = -1;
        if (e->mDSPType == kPan) {
            float blend = 0.0f;
            ZEVO_CHECK_RESULT(floatParameter(e, 17, "blendParam && blendParam->type() == ZEVO_DSP_PARAMETER_TYPE_FLOAT",
                                             &blend));
            // Written as a negated test so that a NaN blend also counts as not 3D. Such a panner
            // is left out, whatever distances it stores.
            if (!(blend > 0.0f))
                return ZEVO_OK;
            // A pan effect keeps its minimum distance at 12 and its maximum at 13; for an object
            // panner below they are 2 and 3. The latter has no blend test and so counts at once.
            index = mMinimum ? 12 : 13;
        } else if (e->mDSPType == kObjectPan) {
            index = mMinimum ? 2 : 3;
        } else {
            return ZEVO_OK;
        }
        float value = 0.0f;
        ZEVO_CHECK_RESULT(floatParameter(e, index,
                                         mMinimum ? "minDistanceParam && minDistanceParam->type() == "
                                                    "ZEVO_DSP_PARAMETER_TYPE_FLOAT"
                                                  : "maxDistanceParam && maxDistanceParam->type() == "
                                                    "ZEVO_DSP_PARAMETER_TYPE_FLOAT",
                                         &value));
        mFound = true;
        // Keeps the best value so far. With minimums 5, 2 and 8 the field goes from its start
        // value to 5, then 2, and stays at 2.
        if (mMinimum ? value < mValue : value > mValue)
            mValue = value;
        return ZEVO_OK;
    }
    ZEVO_RESULT visitPlugin(PluginEffectModel*) override { return ZEVO_OK; }
    ZEVO_RESULT visitSend(SendEffectModel*) override { return ZEVO_OK; }
    ZEVO_RESULT visitSideChain(SideChainEffectModel*) override { return ZEVO_OK; }

    bool mMinimum;
    // Separates "no panner" from a real result, which the start value of the minimum search alone
    // could not do.
    bool mFound = false;
    float mValue = 0.0f;
};

// Sends the visitor over the pre-fader effects and then the post-fader ones. The first error, from
// a lookup or from the visitor, ends the walk.
ZEVO_RESULT walkMasterTrack(EventModel* event, ObjectLookup* lookup, EffectVisitor* visitor)
{
    BusModel* track = lookup->get<BusModel>(event->masterTrack());
    if (!track) {
        ZEVO_ASSERT_FAILED("masterTrack != 0");
        return ZEVO_ERR_INTERNAL;
    }
    // The braces hold pointers, so neither GUID list is copied.
    for (const DynamicArray<ZEVO_GUID>* list : { &track->mPreFaderEffects, &track->mPostFaderEffects }) {
        for (int i = 0; i < list->count(); i++) {
            EffectModel* effect = lookup->get<EffectModel>((*list)[i]);
            if (!effect) {
                ZEVO_ASSERT_FAILED("effect != 0");
                return ZEVO_ERR_INTERNAL;
            }
            ZEVO_CHECK_RESULT(effect->accept(visitor));
        }
    }
    return ZEVO_OK;
}

/// A pan effect with a 3D blend, or any other effect with a 3D-attribute data parameter.
class Effects3D : public EffectVisitor
{
public:
    ZEVO_RESULT visitBuiltIn(BuiltInEffectModel* e) override
    {
        // A pan effect is judged by its blend alone. Its data parameters are not looked at, so one
        // with blend 0 doesn't count as 3D here.
        if (e->mDSPType != kPan)
            return visitParameters(e);
        float blend = 0.0f;
        ZEVO_CHECK_RESULT(
            floatParameter(e, 17, "blendParam && blendParam->type() == ZEVO_DSP_PARAMETER_TYPE_FLOAT", &blend));
        // Joined with the old value, so that a later panner with blend 0 can't undo an earlier
        // hit.
        mIs3D = mIs3D || blend > 0.0f;
        return ZEVO_OK;
    }
    ZEVO_RESULT visitPlugin(PluginEffectModel* e) override { return visitParameters(e); }
    ZEVO_RESULT visitSend(SendEffectModel*) override { return ZEVO_OK; }
    ZEVO_RESULT visitSideChain(SideChainEffectModel*) override { return ZEVO_OK; }
    bool mIs3D = false;

private:
    ZEVO_RESULT visitParameters(ParameterizedEffect* e)
    {
        for (int i = 0; i < e->parameterCount(); i++) {
            EffectParameterValue* p = e->parameter(i);
            // An empty slot is passed over, and so is a record without a description: its data
            // type is unknown until the effect has been bound.
            if (p && p->type() == ZEVO_DSP_PARAMETER_TYPE_DATA && p->mDescription
                && (p->mDescription->datadesc.datatype == -2 || p->mDescription->datadesc.datatype == -5))
                mIs3D = true;
        }
        return ZEVO_OK;
    }
};

/// A parameter sheet of an event and its parameter, both required.
ZEVO_RESULT findSheet(ObjectLookup* lookup, const ZEVO_GUID& id, ParameterLayoutModel** layout, ParameterModel** parameter)
{
    *layout = lookup->get<ParameterLayoutModel>(id);
    if (!*layout) {
        ZEVO_ASSERT_FAILED("parameterLayout != 0");
        return ZEVO_ERR_INTERNAL;
    }
    *parameter = lookup->get<ParameterModel>((*layout)->mParameter);
    if (!*parameter) {
        ZEVO_ASSERT_FAILED("parameter != 0");
        return ZEVO_ERR_INTERNAL;
    }
    return ZEVO_OK;
}

/// Walks the instruments of an event's parameter sheets, then (for `timeline`) those of its timeline, while
/// `proceed()` holds.
class InstrumentWalk : public InstrumentVisitor
{
public:
    InstrumentWalk(ObjectLookup* lookup, int depth) : mLookup(lookup), mDepth(depth) { }
    // Asked before each step of the loops. A subclass returns false once its answer is settled,
    // which saves the lookups and nested walks that are left.
    virtual bool proceed() const = 0;

    ZEVO_RESULT dispatch(const ZEVO_GUID& id)
    {
        InstrumentModel* instrument = mLookup->get<InstrumentModel>(id);
        if (!instrument) {
            ZEVO_ASSERT_FAILED("instrument != 0");
            return ZEVO_ERR_INTERNAL;
        }
        return instrument->accept(this);
    }
    ZEVO_RESULT walkSheets(EventModel* event)
    {
        const DynamicArray<ZEVO_GUID>& layouts = event->parameterLayouts();
        // `proceed()` is tested in both loops because the inner one may settle the answer in the
        // middle of a sheet.
        for (int i = 0; i < layouts.count() && proceed(); i++) {
            ParameterLayoutModel* layout = nullptr;
            ParameterModel* parameter = nullptr;
            ZEVO_CHECK_RESULT(findSheet(mLookup, layouts[i], &layout, &parameter));
            for (int j = 0; j < layout->mInstruments.count() && proceed(); j++)
                ZEVO_CHECK_RESULT(dispatch(layout->mInstruments[j].instrument));
        }
        return ZEVO_OK;
    }
    ZEVO_RESULT walkTimeline(EventModel* event)
    {
        // The timeline is required here: an event without one gives an error, not an empty walk.
        TimelineModel* timeline = mLookup->get<TimelineModel>(event->timeline());
        if (!timeline) {
            ZEVO_ASSERT_FAILED("timelineModel != 0");
            return ZEVO_ERR_INTERNAL;
        }
        for (const DynamicArray<TimelineEntry>* list : { &timeline->mTriggeredInstruments, &timeline->mTimeLockedInstruments })
            for (int i = 0; i < list->count() && proceed(); i++)
                ZEVO_CHECK_RESULT(dispatch((*list)[i].instrument));
        return ZEVO_OK;
    }
    /// The nested event of an event instrument, one level deeper.
    ZEVO_RESULT nestedEvent(EventInstrumentModel* i, EventModel** out)
    {
        *out = mLookup->get<EventModel>(i->mEvent);
        if (!*out) {
            ZEVO_ASSERT_FAILED("event != NULL");
            return ZEVO_ERR_INVALID_HANDLE;
        }
        // The outermost event has depth 0, so nested ones may have depths 1 to 31. A walk at depth
        // 31 that meets another event instrument computes 32 and fails, which is what ends a cycle
        // of events.
        if (mDepth + 1 >= MAX_NESTING) {
            ZEVO_ASSERT_FAILED("depth < MAX_NESTING");
            return ZEVO_ERR_INTERNAL;
        }
        return ZEVO_OK;
    }

    // The defaults do nothing, so a subclass overrides just the kinds that matter to its question.
    ZEVO_RESULT visitMultiInstrument(MultiInstrumentModel*) override { return ZEVO_OK; }
    ZEVO_RESULT visitSpawningInstrument(SpawningInstrumentModel*) override { return ZEVO_OK; }
    ZEVO_RESULT visitProgrammerInstrument(ProgrammerInstrumentModel*) override { return ZEVO_OK; }
    ZEVO_RESULT visitEffectInstrument(EffectInstrumentModel*) override { return ZEVO_OK; }
    ZEVO_RESULT visitEventInstrument(EventInstrumentModel*) override { return ZEVO_OK; }
    ZEVO_RESULT visitWaveformInstrument(WaveformInstrumentModel*) override { return ZEVO_OK; }

protected:
    ObjectLookup* mLookup;
    int mDepth;
};

// Declared ahead because the visitors below call these functions, which in turn create the
// visitors.
ZEVO_RESULT is3DAt(EventModel* event, ObjectLookup* lookup, int depth, bool* result);
ZEVO_RESULT isOneshotAt(EventModel* event, ObjectLookup* lookup, int depth, bool* result);

// Looks for a 3D event among the nested ones. Other kinds of instrument fall through to the empty
// defaults of the base class.
class Nested3D : public InstrumentWalk
{
public:
    using InstrumentWalk::InstrumentWalk;
    bool proceed() const override { return !mIs3D; }
    ZEVO_RESULT visitEventInstrument(EventInstrumentModel* i) override
    {
        EventModel* nested = nullptr;
        ZEVO_CHECK_RESULT(nestedEvent(i, &nested));
        bool is3D = false;
        ZEVO_CHECK_RESULT(is3DAt(nested, mLookup, mDepth + 1, &is3D));
        mIs3D = mIs3D || is3D;
        return ZEVO_OK;
    }
    bool mIs3D = false;
};

// Starts from "oneshot" and looks for a reason against it. The visit functions may assign
// `mOneshot` outright because the walk stops at the first false, so the field is still true when a
// visit begins.
class Oneshot : public InstrumentWalk
{
public:
    using InstrumentWalk::InstrumentWalk;
    bool proceed() const override { return mOneshot; }
    ZEVO_RESULT visitMultiInstrument(MultiInstrumentModel* i) override
    {
        mOneshot = i->mLoopCount != -1;
        // A playlist is a oneshot when its own loop count is finite and its entries are oneshots
        // too. Entries go through the same visitor, so nested playlists are covered, and the loop
        // ends at the first one that fails.
        for (int j = 0; j < i->entries().count() && mOneshot; j++) {
            InstrumentModel* entry = mLookup->get<InstrumentModel>(i->entries()[j].instrument);
            if (!entry) {
                ZEVO_ASSERT_FAILED("playlistInstrument != nullptr");
                return ZEVO_ERR_INTERNAL;
            }
            ZEVO_CHECK_RESULT(entry->accept(this));
        }
        return ZEVO_OK;
    }
    ZEVO_RESULT visitSpawningInstrument(SpawningInstrumentModel* i) override
    {
        // Both conditions must hold: a loop count of -1 or a spawn count of 0 rules out a oneshot.
        // The entries are not examined.
        mOneshot = i->mLoopCount != -1 && i->mSpawnCount != 0;
        return ZEVO_OK;
    }
    ZEVO_RESULT visitProgrammerInstrument(ProgrammerInstrumentModel* i) override
    {
        mOneshot = i->mLoopCount != -1;
        return ZEVO_OK;
    }
    ZEVO_RESULT visitEffectInstrument(EffectInstrumentModel*) override
    {
        mOneshot = false;
        return ZEVO_OK;
    }
    ZEVO_RESULT visitEventInstrument(EventInstrumentModel* i) override
    {
        // The instrument's own loop count comes first. When it is -1 the nested event can't change
        // the answer and isn't looked up.
        mOneshot = i->mLoopCount != -1;
        if (!mOneshot)
            return ZEVO_OK;
        EventModel* nested = nullptr;
        ZEVO_CHECK_RESULT(nestedEvent(i, &nested));
        // The nested answer replaces the field. `isOneshotAt` writes false before anything else,
        // so the field is false after an error too.
        return isOneshotAt(nested, mLookup, mDepth + 1, &mOneshot);
    }
    ZEVO_RESULT visitWaveformInstrument(WaveformInstrumentModel* i) override
    {
        mOneshot = i->mLoopCount != -1;
        return ZEVO_OK;
    }
    bool mOneshot = true;
};

// Tries the cheaper evidence first: effects on the master track, then parameter types, and last
// the nested events, which need recursion. An early hit skips the rest, including lookups that
// might have failed.
ZEVO_RESULT is3DAt(EventModel* event, ObjectLookup* lookup, int depth, bool* result)
{
    *result = false;
    Effects3D effects;
    ZEVO_CHECK_RESULT(walkMasterTrack(event, lookup, &effects));
    if (effects.mIs3D) {
        *result = true;
        return ZEVO_OK;
    }
    const DynamicArray<ZEVO_GUID>& layouts = event->parameterLayouts();
    // Sheets are gone through twice: here for the parameter type alone, later for their
    // instruments. A hit on the last sheet thus still avoids opening nested events.
    for (int i = 0; i < layouts.count(); i++) {
        ParameterLayoutModel* layout = nullptr;
        ParameterModel* parameter = nullptr;
        ZEVO_CHECK_RESULT(findSheet(lookup, layouts[i], &layout, &parameter));
        if (parameter->mType >= 1 && parameter->mType <= 5) {
            *result = true;
            return ZEVO_OK;
        }
    }
    Nested3D walk(lookup, depth);
    ZEVO_CHECK_RESULT(walk.walkSheets(event));
    // The timeline is walked only if the sheets found nothing. `proceed()` is true here exactly
    // when `mIs3D` is still false.
    if (walk.proceed())
        ZEVO_CHECK_RESULT(walk.walkTimeline(event));
    *result = walk.mIs3D;
    return ZEVO_OK;
}

/// A sustain point, or a transition whose destination marker lies before the transition.
ZEVO_RESULT hasBackwardTransition(EventModel* event, ObjectLookup* lookup, bool* result)
{
    *result = false;
    TimelineModel* timeline = lookup->get<TimelineModel>(event->timeline());
    if (!timeline) {
        ZEVO_ASSERT_FAILED("timelineModel != 0");
        return ZEVO_ERR_INTERNAL;
    }
    if (timeline->mSustainPoints.count() > 0) {
        *result = true;
        return ZEVO_OK;
    }
    // The list is a ring whose head is the timeline's own node, so coming back to the head marks
    // the end. An empty list ends at once.
    for (LinkedListNode* node = timeline->mTransitionRegions.getNext(); node != &timeline->mTransitionRegions;
         node = node->getNext()) {
        TransitionRegion* region = static_cast<TransitionRegion*>(node->getData());
        // A region without a destination marker can't be judged by position and is left out.
        if (!guidIsValid(region->mDestination))
            continue;
        NamedMarker* marker = timeline->findMarker(region->mDestination);
        if (!marker) {
            ZEVO_ASSERT_FAILED("marker != 0");
            return ZEVO_ERR_INTERNAL;
        }
        // Strictly before: for a region starting at 4000, a marker at 3999 goes back, while one at
        // 4000 does not.
        if (marker->mPosition < region->mStart) {
            *result = true;
            return ZEVO_OK;
        }
    }
    return ZEVO_OK;
}

// Sheets are checked through their instruments, the timeline just for sustain points and backward
// transitions. Instruments placed on the timeline are not visited.
ZEVO_RESULT isOneshotAt(EventModel* event, ObjectLookup* lookup, int depth, bool* result)
{
    *result = false;
    // A snapshot event is settled before the sheets or the timeline are looked up, so it gives
    // false even if those are absent.
    if (guidIsValid(event->snapshot()))
        return ZEVO_OK;
    Oneshot walk(lookup, depth);
    ZEVO_CHECK_RESULT(walk.walkSheets(event));
    if (!walk.mOneshot)
        return ZEVO_OK;
    bool backward = false;
    ZEVO_CHECK_RESULT(hasBackwardTransition(event, lookup, &backward));
    *result = !backward;
    return ZEVO_OK;
}

} // namespace

ZEVO_RESULT is3D(EventModel* event, ObjectLookup* lookup, bool* result) { return is3DAt(event, lookup, 0, result); }

ZEVO_RESULT isOneshot(EventModel* event, ObjectLookup* lookup, bool* result)
{
    return isOneshotAt(event, lookup, 0, result);
}

ZEVO_RESULT minimumDistance(EventModel* event, ObjectLookup* lookup, float* distance)
{
    PannerDistances visitor(true);
    // The largest finite float, so that an ordinary first distance is smaller and replaces it.
    // `mFound` keeps it from reaching the caller when there is no panner.
    visitor.mValue = 3.4028235e38f;
    *distance = 0.0f;
    ZEVO_CHECK_RESULT(walkMasterTrack(event, lookup, &visitor));
    *distance = visitor.mFound ? visitor.mValue : 0.0f;
    return ZEVO_OK;
}

ZEVO_RESULT maximumDistance(EventModel* event, ObjectLookup* lookup, float* distance)
{
    // The search starts at the field's default of 0, which is also the answer without panners, so
    // `mFound` isn't needed here.
    PannerDistances visitor(false);
    *distance = 0.0f;
    ZEVO_CHECK_RESULT(walkMasterTrack(event, lookup, &visitor));
    *distance = visitor.mValue;
    return ZEVO_OK;
}

} // namespace EventQueries
} // namespace Zevo
