/*
 * Resolves handles to models and to records inside them, and carries structural changes up through
 * nested events. The find methods store the model first and then the record, so `info` shows how
 * far the resolution got. Each propagateStructureChange overload prepares a walk, puts the changed
 * model into one slot and enters the graph at `start`. The visit methods then recurse upwards,
 * from instruments, timelines and layouts to the events that hold them, and from an event to the
 * instruments that nest it. A chain of the events being visited stops nesting cycles.
 */
#include "zevo_modelhandle.h"

namespace Zevo {

// The mode is what tells the modulator classes apart here, so this test must pass before the
// callers' static_cast is valid. A missing model and a wrong mode are both logged with the
// caller's text and answered with null.
static ModulatorModel* modulatorWithMode(ModulatorHandle* handle, ModulationMode mode, const char* assertion)
{
    ModulatorModel* base = handle->model();
    if (!(base && base->mode() == mode)) {
        ZEVO_ASSERT_FAILED(assertion);
        return nullptr;
    }
    return base;
}

// A null from the mode test stays null through the cast, so callers must test the result; the same
// holds for the two accessors below.
ADSRModulatorModel* ModulatorHandle::adsrModel()
{
    return static_cast<ADSRModulatorModel*>(
        modulatorWithMode(this, ModulationMode::ADSR, "base && base->mode() == ModulationMode::ADSR"));
}

RandomModulatorModel* ModulatorHandle::randomModel()
{
    return static_cast<RandomModulatorModel*>(modulatorWithMode(
        this, ModulationMode::RandomizeOnStart, "base && base->mode() == ModulationMode::RandomizeOnStart"));
}

EnvelopeModulatorModel* ModulatorHandle::envelopeModel()
{
    return static_cast<EnvelopeModulatorModel*>(
        modulatorWithMode(this, ModulationMode::Envelope, "base && base->mode() == ModulationMode::Envelope"));
}

/// The timeline, then the record: "info->timeline" or "info->marker" and 30 when missing.
template <typename R, typename F> static ZEVO_RESULT findMarker(TimelineModel* timeline, F find, KeyedRecord<TimelineModel, R>* info)
{
    // Both fields are written before the first test, so a failed call leaves no stale record from
    // an earlier use of `info`.
    info->model = timeline;
    info->record = nullptr;
    if (!timeline) {
        ZEVO_ASSERT_FAILED("info->timeline");
        return ZEVO_ERR_INVALID_HANDLE;
    }
    info->record = find(timeline);
    if (!info->record) {
        ZEVO_ASSERT_FAILED("info->marker");
        return ZEVO_ERR_INVALID_HANDLE;
    }
    return ZEVO_OK;
}

template <> ZEVO_RESULT MarkerHandle<NamedMarker>::find(KeyedRecord<TimelineModel, NamedMarker>* info)
{
    return findMarker(model(), [this](TimelineModel* t) { return t->findMarker(mMarker); }, info);
}

template <> ZEVO_RESULT MarkerHandle<TempoMarker>::find(KeyedRecord<TimelineModel, TempoMarker>* info)
{
    return findMarker(model(), [this](TimelineModel* t) { return t->findTempoMarker(mMarker); }, info);
}

ZEVO_RESULT TransitionRegionHandle::find(KeyedRecord<TimelineModel, TransitionRegion>* info)
{
    info->model = model();
    info->record = nullptr;
    if (!info->model) {
        ZEVO_ASSERT_FAILED("info->timeline");
        return ZEVO_ERR_INVALID_HANDLE;
    }
    LinkedListNode& regions = info->model->mTransitionRegions;
    // The list is circular and its head carries no region: the walk ends on coming back to the
    // head, at once if the list is empty.
    for (LinkedListNode* n = regions.getNext(); n != &regions; n = n->getNext()) {
        TransitionRegion* region = static_cast<TransitionRegion*>(n->getData());
        if (region->mID == mRegion) {
            info->record = region;
            return ZEVO_OK;
        }
    }
    // The model was found but none of its regions has this id; info->model stays set while
    // info->record is null.
    ZEVO_ASSERT_FAILED("false");
    return ZEVO_ERR_INVALID_HANDLE;
}

ZEVO_RESULT ParameterStubHandle::find(KeyedRecord<EventInstrumentModel, ParameterStub>* info)
{
    info->model = model();
    info->record = nullptr;
    if (!ZEVO_ASSERT(info->model != 0))
        return ZEVO_ERR_INVALID_HANDLE;
    // ZEVO_OK says that the model resolved; info->record is whatever findStub answered and is not
    // tested here.
    info->record = info->model->findStub(mParameter);
    return ZEVO_OK;
}

ZEVO_RESULT SnapshotEntryHandle::find(KeyedRecord<SnapshotModel, SnapshotEntry>* info)
{
    info->model = model();
    info->record = nullptr;
    if (!info->model) {
        ZEVO_ASSERT_FAILED("snapshot");
        return ZEVO_ERR_INVALID_HANDLE;
    }
    // As with parameter stubs, the entry is passed on untested, so an error code from here means
    // that the snapshot itself is missing.
    info->record = info->model->findEntry(mTarget, mIndex);
    return ZEVO_OK;
}

/// A model that a valid id names must resolve during a walk; otherwise the graph is broken (28).
#define ZEVO_REQUIRE_MODEL(pointer, text)                                                                    \
    do {                                                                                                     \
        if (!(pointer)) {                                                                                    \
            ZEVO_ASSERT_FAILED(text);                                                                        \
            return ZEVO_ERR_INTERNAL;                                                                        \
        }                                                                                                    \
    } while (0)

namespace {

/// One event on the path from the start of the walk (a nesting cycle comes back to an event on it).
struct PathFrame
{
    // Frames are locals of visitEvent linked towards the start of the walk. They need no
    // allocation, but a frame must not be kept after its call returns.
    const EventModel* event;
    const PathFrame* parent;
};

// A null path, as at the start of a walk, holds no event and answers false. The cost grows with
// the nesting depth, not with the number of events.
bool onPath(const PathFrame* path, const EventModel* event)
{
    for (; path; path = path->parent)
        if (path->event == event)
            return true;
    return false;
}

/// The change handed to each event reached: exactly one slot is set.
struct StructureWalk
{
    uint32_t mode;
    // visitEvent tests these slots in order and takes nestedEvent as the fallback, so a walk whose
    // `changed` is null would end up in the nested-event update whatever overload began it.
    InstrumentModel* instrument;
    TimelineModel* timeline;
    ParameterLayoutModel* layout;
    EventModel* nestedEvent;
    ObjectLookup* lookup;
    PlaybackSystem* playback;

    ZEVO_RESULT visitEvent(EventModel* event, const PathFrame* path);
    ZEVO_RESULT visitInstrument(InstrumentModel* instrument, const PathFrame* path);
    ZEVO_RESULT visitTimeline(TimelineModel* timeline, const PathFrame* path);
    ZEVO_RESULT visitLayout(ParameterLayoutModel* layout, const PathFrame* path);
};

// Updates this event before climbing to the events around it. Only the current path is remembered,
// not all visited events: if A is nested in both B and C, and both are nested in D, a walk from A
// updates D twice, once per route.
ZEVO_RESULT StructureWalk::visitEvent(EventModel* event, const PathFrame* path)
{
    // An event that nests itself would be reached again for ever: stop where the path comes back.
    if (onPath(path, event))
        return ZEVO_OK;
    // From here on the event counts as on the path. If A and B nest each other, a walk from A
    // updates A, then B, and stops when it meets A again.
    PathFrame frame = { event, path };
    EventModelAPIData& api = event->mAPIData;
    if (instrument)
        ZEVO_CHECK_RESULT(api.updateForInstrument(mode, instrument, playback, lookup));
    else if (timeline)
        ZEVO_CHECK_RESULT(api.updateForTimeline(mode, timeline, playback, lookup));
    else if (layout)
        ZEVO_CHECK_RESULT(api.updateForParameterLayout(mode, layout, playback, lookup));
    else
        ZEVO_CHECK_RESULT(api.updateForNestedEvent(mode, nestedEvent, playback, lookup));
    for (int i = 0; i < event->mParentInstruments.count(); i++) {
        EventInstrumentModel* parent = lookup->get<EventInstrumentModel>(event->mParentInstruments[i]);
        // Events updated before a broken link is met keep their update; nothing here rolls them
        // back.
        ZEVO_REQUIRE_MODEL(parent, "instrument");
        ZEVO_CHECK_RESULT(visitInstrument(parent, &frame));
    }
    return ZEVO_OK;
}

// The path is handed on unchanged because its frames name events, not instruments.
ZEVO_RESULT StructureWalk::visitInstrument(InstrumentModel* i, const PathFrame* path)
{
    // The timeline takes precedence: the parent instrument is followed only when no timeline id is
    // set, so a nested instrument climbs its parents until one of them sits on a timeline.
    if (guidIsValid(i->timeline())) {
        TimelineModel* t = lookup->get<TimelineModel>(i->timeline());
        ZEVO_REQUIRE_MODEL(t, "timeline");
        ZEVO_CHECK_RESULT(visitTimeline(t, path));
    } else if (guidIsValid(i->parentInstrument())) {
        InstrumentModel* parent = lookup->get<InstrumentModel>(i->parentInstrument());
        ZEVO_REQUIRE_MODEL(parent, "parent");
        ZEVO_CHECK_RESULT(visitInstrument(parent, path));
    }
    // Layouts are followed in addition to the timeline or parent, since an instrument can be
    // reached through several of them; each may lead to a different event.
    for (int n = 0; n < i->parameterLayouts().count(); n++) {
        ParameterLayoutModel* l = lookup->get<ParameterLayoutModel>(i->parameterLayouts()[n]);
        ZEVO_REQUIRE_MODEL(l, "layout");
        ZEVO_CHECK_RESULT(visitLayout(l, path));
    }
    return ZEVO_OK;
}

ZEVO_RESULT StructureWalk::visitTimeline(TimelineModel* t, const PathFrame* path)
{
    // A null owner is a normal end of this branch, for example a timeline not attached to an
    // event. An owner id that is set but does not resolve is an error.
    if (!guidIsValid(t->mOwner))
        return ZEVO_OK;
    EventModel* event = lookup->get<EventModel>(t->mOwner);
    ZEVO_REQUIRE_MODEL(event, "event");
    return visitEvent(event, path);
}

ZEVO_RESULT StructureWalk::visitLayout(ParameterLayoutModel* l, const PathFrame* path)
{
    // The same rule as for timelines: no parent ends the branch quietly, an unresolvable one fails
    // the walk.
    if (!guidIsValid(l->parent()))
        return ZEVO_OK;
    EventModel* event = lookup->get<EventModel>(l->parent());
    ZEVO_REQUIRE_MODEL(event, "event");
    return visitEvent(event, path);
}

/// Fills the walk, or answers false when no playback system exists (nothing to update).
bool beginWalk(StructureWalk* walk, uint32_t mode, ObjectLookup* lookup)
{
    *walk = StructureWalk { mode, nullptr, nullptr, nullptr, nullptr, lookup, nullptr };
    // The playback system is asked for under the null id, and the walk's change slots are still
    // null at this point; the caller fills one after a true answer.
    walk->playback = lookup->get<PlaybackSystem>(NULL_GUID);
    return walk->playback != nullptr;
}

} // namespace

// The walk enters at the nesting instrument, so `changed` itself is not updated unless the climb
// reaches it; the events around it are.
ZEVO_RESULT propagateStructureChange(uint32_t mode, EventModel* changed, EventInstrumentModel* start, ObjectLookup* lookup)
{
    StructureWalk walk;
    if (!beginWalk(&walk, mode, lookup))
        return ZEVO_OK;
    walk.nestedEvent = changed;
    ZEVO_CHECK_RESULT(walk.visitInstrument(start, nullptr));
    return ZEVO_OK;
}

// Enters at the layout, so the first event updated is the layout's parent; a layout without one
// gives ZEVO_OK and no update.
ZEVO_RESULT propagateStructureChange(uint32_t mode, InstrumentModel* changed, ParameterLayoutModel* start,
                                     ObjectLookup* lookup)
{
    StructureWalk walk;
    if (!beginWalk(&walk, mode, lookup))
        return ZEVO_OK;
    walk.instrument = changed;
    ZEVO_CHECK_RESULT(walk.visitLayout(start, nullptr));
    return ZEVO_OK;
}

// Only the links of `start` are followed, never those of `changed`, so the playlist's place in the
// graph decides which events are told.
ZEVO_RESULT propagateStructureChange(uint32_t mode, InstrumentModel* changed, PlaylistInstrumentModel* start,
                                     ObjectLookup* lookup)
{
    StructureWalk walk;
    if (!beginWalk(&walk, mode, lookup))
        return ZEVO_OK;
    walk.instrument = changed;
    ZEVO_CHECK_RESULT(walk.visitInstrument(start, nullptr));
    return ZEVO_OK;
}

// Goes straight to the timeline's owner, without reading the timeline id kept in `changed`.
ZEVO_RESULT propagateStructureChange(uint32_t mode, InstrumentModel* changed, TimelineModel* start, ObjectLookup* lookup)
{
    StructureWalk walk;
    if (!beginWalk(&walk, mode, lookup))
        return ZEVO_OK;
    walk.instrument = changed;
    ZEVO_CHECK_RESULT(walk.visitTimeline(start, nullptr));
    return ZEVO_OK;
}

// Here `start` is an event, so it is updated first and becomes the first frame of the path, before
// the events that nest it.
ZEVO_RESULT propagateStructureChange(uint32_t mode, ParameterLayoutModel* changed, EventModel* start,
                                     ObjectLookup* lookup)
{
    StructureWalk walk;
    if (!beginWalk(&walk, mode, lookup))
        return ZEVO_OK;
    walk.layout = changed;
    ZEVO_CHECK_RESULT(walk.visitEvent(start, nullptr));
    return ZEVO_OK;
}

// Works like the layout overload, but the timeline slot makes visitEvent choose updateForTimeline
// for `start` and for the events around it.
ZEVO_RESULT propagateStructureChange(uint32_t mode, TimelineModel* changed, EventModel* start, ObjectLookup* lookup)
{
    StructureWalk walk;
    if (!beginWalk(&walk, mode, lookup))
        return ZEVO_OK;
    walk.timeline = changed;
    ZEVO_CHECK_RESULT(walk.visitEvent(start, nullptr));
    return ZEVO_OK;
}

} // namespace Zevo
