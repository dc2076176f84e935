// The structure of events through handles: an event's parameter layouts, the instruments a layout places,
// playlists, the event an event instrument plays, a programmer instrument's name and an event's user
// properties.
#include "zevo_eventmodel.h"
#include "zevo_handle_ranges.h"
#include "zevo_idlist.h"
#include "zevo_instrumentmodel.h"
#include "zevo_modelhandle.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

EventParameterLayoutListHandle EventHandle::parameterLayouts()
{
    if (!model()) {
        ZEVO_ASSERT_FAILED("model()");
        return EventParameterLayoutListHandle();
    }
    return EventParameterLayoutListHandle(mID, mLookup);
}

EventUserPropertyFloatListHandle EventHandle::userPropertyFloatList()
{
    if (!model()) {
        ZEVO_ASSERT_FAILED("model()");
        return EventUserPropertyFloatListHandle();
    }
    return EventUserPropertyFloatListHandle(mID, mLookup);
}

EventUserPropertyStringListHandle EventHandle::userPropertyStringList()
{
    if (!model()) {
        ZEVO_ASSERT_FAILED("model()");
        return EventUserPropertyStringListHandle();
    }
    return EventUserPropertyStringListHandle(mID, mLookup);
}

ParameterLayoutInstrumentListHandle ParameterLayoutHandle::instruments() const
{
    return ParameterLayoutInstrumentListHandle(mID, mLookup);
}

PlaylistHandle MultiInstrumentHandle::playlist() const { return PlaylistHandle(mID, mLookup); }

PlaylistHandle SpawningInstrumentHandle::playlist() const { return PlaylistHandle(mID, mLookup); }

// Parameter layouts of an event.

ZEVO_RESULT EventParameterLayoutListHandle::add(const ParameterLayoutHandle& layoutHandle)
{
    EventModel* evt = model();
    ZEVO_HANDLE_CHECK(evt != 0, "evt != 0", ZEVO_ERR_INVALID_HANDLE);
    ParameterLayoutModel* layout = mLookup->get<ParameterLayoutModel>(layoutHandle.id());
    ZEVO_HANDLE_CHECK(layout != 0, "layout != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(!IdList::contains(evt->parameterLayouts(), layout->id()),
                      "!evt->parameterLayouts().contains(layout->id())", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(!guidIsValid(layout->parent()), "!layout->parent().isValid()", ZEVO_ERR_INVALID_PARAM);
    ZEVO_CHECK_RESULT(IdList::insertSorted(&evt->mParameterLayouts, layout->id()));
    layout->mParent = evt->id();
    ZEVO_CHECK_RESULT(propagateStructureChange(StructureChange_Attach, layout, evt, mLookup));
    ZEVO_CHECK_RESULT(
        evt->mEventObservers.notify(Functor::call(&EventModelObserver::onAddParameterLayout)(evt, layout->id())));
    return ZEVO_OK;
}

ZEVO_RESULT EventParameterLayoutListHandle::remove(const ParameterLayoutHandle& layoutHandle)
{
    EventModel* evt = model();
    ZEVO_HANDLE_CHECK(evt != 0, "evt != 0", ZEVO_ERR_INVALID_HANDLE);
    ParameterLayoutModel* layout = mLookup->get<ParameterLayoutModel>(layoutHandle.id());
    ZEVO_HANDLE_CHECK(layout != 0, "layout != 0", ZEVO_ERR_INVALID_HANDLE);
    const int index = IdList::find(evt->parameterLayouts(), layout->id());
    ZEVO_HANDLE_CHECK(index >= 0, "itr.isValid()", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(layout->parent() == evt->id(), "layout->parent() == evt->id()", ZEVO_ERR_INTERNAL);
    ZEVO_CHECK_RESULT(propagateStructureChange(StructureChange_Detach, layout, evt, mLookup));
    ZEVO_CHECK_RESULT(evt->mParameterLayouts.erase(index));
    layout->mParent = NULL_GUID;
    ZEVO_CHECK_RESULT(
        evt->mEventObservers.notify(Functor::call(&EventModelObserver::onRemoveParameterLayout)(evt, layout->id())));
    return ZEVO_OK;
}

// Instruments of a parameter layout.

ZEVO_RESULT ParameterLayoutInstrumentListHandle::findNearest(const InstrumentHandle& instrument, float start, float length,
                                                             int* out)
{
    ParameterLayoutModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    const ZEVO_GUID id = mixinIdOf(instrument);
    int best = -1;
    float bestDistance = RangeEntry::kFarthest;
    for (int i = 0; i < m->mInstruments.count(); i++) {
        const LayoutEntry& e = m->mInstruments[i];
        if (!(e.instrument == id))
            continue;
        const float distance = RangeEntry::distance(e.start, e.length, start, length);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    if (out)
        *out = best;
    return best < 0 ? ZEVO_ERR_INVALID_PARAM : ZEVO_OK;
}

ZEVO_RESULT ParameterLayoutInstrumentListHandle::add(const InstrumentHandle& instrumentHandle, float start, float length)
{
    ParameterLayoutModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    InstrumentModel* instrument = resolveThrough<InstrumentModel>(mLookup, instrumentHandle);
    ZEVO_HANDLE_CHECK(instrument != 0, "instrument != 0", ZEVO_ERR_INVALID_PARAM);
    const ZEVO_GUID id = instrument->id();
    int index = 0;
    bool placedBefore = false;
    for (; index < m->mInstruments.count(); index++) {
        const LayoutEntry& e = m->mInstruments[index];
        if (e.instrument == id) {
            placedBefore = true;
            debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "ParameterLayoutInstrumentListHandle::add",
                     "Adding duplicate instrument %s with range (%f,%f), already has a range (%f,%f)\n",
                     GuidText(id).c_str(), (double)start, (double)length, (double)e.start, (double)e.length);
        }
        if (!RangeEntry::atOrBefore(e.instrument, e.start, e.length, id, start, length))
            break;
    }
    const LayoutEntry entry = { id, start, length };
    ZEVO_CHECK_RESULT(m->mInstruments.insert(index, entry));
    if (placedBefore) {
        ZEVO_HANDLE_CHECK(IdList::contains(instrument->parameterLayouts(), m->id()),
                          "instrument->parameterLayouts().contains(m->id())", ZEVO_ERR_INVALID_PARAM);
    } else {
        ZEVO_HANDLE_CHECK(!IdList::contains(instrument->parameterLayouts(), m->id()),
                          "!instrument->parameterLayouts().contains(m->id())", ZEVO_ERR_INVALID_PARAM);
        ZEVO_CHECK_RESULT(instrument->mParameterLayouts.add(m->id()));
        ZEVO_CHECK_RESULT(propagateStructureChange(StructureChange_Attach, instrument, m, mLookup));
    }
    ZEVO_CHECK_RESULT(m->mParameterLayoutObservers.notify(
        Functor::call(&ParameterLayoutModelObserver::onAddInstrument)(m, id, start, length)));
    return ZEVO_OK;
}

ZEVO_RESULT ParameterLayoutInstrumentListHandle::remove(const InstrumentHandle& instrumentHandle, float start, float length)
{
    ParameterLayoutModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    InstrumentModel* instrument = resolveThrough<InstrumentModel>(mLookup, instrumentHandle);
    ZEVO_HANDLE_CHECK(instrument != 0, "instrument != 0", ZEVO_ERR_INVALID_PARAM);
    int index = -1;
    ZEVO_RESULT found = findNearest(instrumentHandle, start, length, &index);
    if (found != ZEVO_OK)
        return found;
    const LayoutEntry removed = m->mInstruments[index];
    ZEVO_CHECK_RESULT(m->mInstruments.erase(index));
    bool stillPlaced = false;
    for (int i = 0; i < m->mInstruments.count() && !stillPlaced; i++)
        stillPlaced = m->mInstruments[i].instrument == removed.instrument;
    if (!stillPlaced) {
        ZEVO_CHECK_RESULT(propagateStructureChange(StructureChange_Detach, instrument, m, mLookup));
        const int layoutIndex = IdList::find(instrument->parameterLayouts(), m->id());
        ZEVO_HANDLE_CHECK(layoutIndex >= 0, "itrLayout.isValid()", ZEVO_ERR_INTERNAL);
        ZEVO_CHECK_RESULT(instrument->mParameterLayouts.erase(layoutIndex));
    }
    ZEVO_CHECK_RESULT(m->mParameterLayoutObservers.notify(Functor::call(
        &ParameterLayoutModelObserver::onRemoveInstrument)(m, removed.instrument, removed.start, removed.length)));
    return ZEVO_OK;
}

ZEVO_RESULT ParameterLayoutInstrumentListHandle::reposition(const InstrumentHandle& instrument, float oldStart,
                                                            float oldLength, float start, float length)
{
    ParameterLayoutModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(instrument.isMixinValid(), "instrument.isValid()", ZEVO_ERR_INVALID_HANDLE);
    int index = -1;
    ZEVO_RESULT found = findNearest(instrument, oldStart, oldLength, &index);
    if (found != ZEVO_OK)
        return found;
    LayoutEntry& entry = m->mInstruments[index];
    const float previousStart = entry.start;
    const float previousLength = entry.length;
    entry.start = start;
    entry.length = length;
    ZEVO_CHECK_RESULT(m->mParameterLayoutObservers.notify(Functor::call(&ParameterLayoutModelObserver::onRepositionInstrument)(
        m, entry.instrument, previousStart, previousLength, start, length)));
    return ZEVO_OK;
}

// Playlists.

namespace {

int playlistIndex(const PlaylistInstrumentModel* m, const ZEVO_GUID& id)
{
    for (int i = 0; i < m->mEntries.count(); i++)
        if (m->mEntries[i].instrument == id)
            return i;
    return -1;
}

} // namespace

namespace {

/// Whether `playlist` is `instrument` or lies below it: its chain of parent instruments reaches it.
bool holdsPlaylist(InstrumentModel* instrument, PlaylistInstrumentModel* playlist, ObjectLookup* lookup)
{
    ZEVO_GUID up = playlist->id();
    // The chain is acyclic while every add passes this check; the bound keeps a damaged one finite.
    for (int depth = 0; depth < 4096 && guidIsValid(up); depth++) {
        if (up == instrument->id())
            return true;
        InstrumentModel* parent = lookup->get<InstrumentModel>(up);
        if (!parent)
            return false;
        up = parent->parentInstrument();
    }
    return guidIsValid(up);
}

} // namespace

ZEVO_RESULT PlaylistHandle::add(const InstrumentHandle& instrument, float weight)
{
    PlaylistInstrumentModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(weight > 0.0f, "weight > 0.0f", ZEVO_ERR_INVALID_PARAM);
    const ZEVO_GUID id = mixinIdOf(instrument);
    ZEVO_HANDLE_CHECK(playlistIndex(m, id) < 0, "!m->playlist().entries().contains(instrument.id())", ZEVO_ERR_INVALID_PARAM);
    InstrumentModel* child = mLookup->get<InstrumentModel>(id);
    ZEVO_HANDLE_CHECK(child != 0, "child != 0", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(!guidIsValid(child->timeline()), "!child->timeline().isValid()", ZEVO_ERR_INVALID_PARAM);
    ZEVO_HANDLE_CHECK(!guidIsValid(child->parentInstrument()), "!child->parentInstrument().isValid()", ZEVO_ERR_INVALID_PARAM);
    // The playlist itself, or a playlist that holds it, would make the instrument hierarchy a loop that every
    // walk up it follows for ever.
    ZEVO_HANDLE_CHECK(!holdsPlaylist(child, m, mLookup), "!child->containsPlaylist(m)", ZEVO_ERR_INVALID_PARAM);
    const int index = m->mEntries.count();
    const PlaylistEntry entry = { id, weight };
    ZEVO_CHECK_RESULT(m->mEntries.add(entry));
    child->mParentInstrument = m->id();
    ZEVO_CHECK_RESULT(propagateStructureChange(StructureChange_Attach, child, m, mLookup));
    ZEVO_CHECK_RESULT(m->mPlaylistObservers.notify(
        Functor::call(&PlaylistInstrumentModelObserver::onAddEntry)(m, id, index, weight)));
    return ZEVO_OK;
}

ZEVO_RESULT PlaylistHandle::remove(const InstrumentHandle& instrument)
{
    PlaylistInstrumentModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    const ZEVO_GUID id = mixinIdOf(instrument);
    const int indexToRemove = playlistIndex(m, id);
    ZEVO_HANDLE_CHECK(indexToRemove != -1, "indexToRemove != -1", ZEVO_ERR_INVALID_PARAM);
    // A child destroyed before its entry has no event hierarchy left to update.
    InstrumentModel* child = mLookup->get<InstrumentModel>(id);
    if (child)
        ZEVO_CHECK_RESULT(propagateStructureChange(StructureChange_Detach, child, m, mLookup));
    ZEVO_CHECK_RESULT(m->mPlaylistObservers.notify(
        Functor::call(&PlaylistInstrumentModelObserver::onRemovingEntry)(m, id, indexToRemove)));
    ZEVO_CHECK_RESULT(m->mEntries.erase(indexToRemove));
    if (child)
        child->mParentInstrument = NULL_GUID;
    ZEVO_CHECK_RESULT(m->mPlaylistObservers.notify(Functor::call(&PlaylistInstrumentModelObserver::onRemoveEntry)(m, id)));
    return ZEVO_OK;
}

ZEVO_RESULT PlaylistHandle::clear()
{
    PlaylistInstrumentModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    m->mEntries.clear();
    ZEVO_CHECK_RESULT(m->mPlaylistObservers.notify(Functor::call(&PlaylistInstrumentModelObserver::onClear)(m)));
    return ZEVO_OK;
}

ZEVO_RESULT PlaylistHandle::assignWeight(const InstrumentHandle& instrument, float weight)
{
    PlaylistInstrumentModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(weight >= 0.0f, "weight >= 0.0f", ZEVO_ERR_INVALID_PARAM);
    const ZEVO_GUID id = mixinIdOf(instrument);
    const int index = playlistIndex(m, id);
    ZEVO_HANDLE_CHECK(index != -1, "index != -1", ZEVO_ERR_INVALID_PARAM);
    m->mEntries[index].weight = weight;
    ZEVO_CHECK_RESULT(m->mPlaylistObservers.notify(
        Functor::call(&PlaylistInstrumentModelObserver::onSetEntryWeight)(m, id, index, weight)));
    return ZEVO_OK;
}

// Event instruments and programmer instruments.

ZEVO_RESULT EventInstrumentHandle::removeParentLink()
{
    EventInstrumentModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    EventModel* event = guidIsValid(m->mEvent) ? mLookup->get<EventModel>(m->mEvent) : nullptr;
    ZEVO_HANDLE_CHECK(event, "event", ZEVO_ERR_INTERNAL);
    const int index = IdList::find(event->mParentInstruments, m->id());
    ZEVO_HANDLE_CHECK(index >= 0, "it.isValid()", ZEVO_ERR_INTERNAL);
    ZEVO_CHECK_RESULT(event->mParentInstruments.erase(index));
    return ZEVO_OK;
}

ZEVO_RESULT EventInstrumentHandle::clearEvent()
{
    EventInstrumentModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    if (!guidIsValid(m->mEvent))
        return ZEVO_OK;
    EventModel* event = mLookup->get<EventModel>(m->mEvent);
    ZEVO_HANDLE_CHECK(event, "event", ZEVO_ERR_INTERNAL);
    ZEVO_CHECK_RESULT(propagateStructureChange(StructureChange_Detach, event, m, mLookup));
    ZEVO_CHECK_RESULT(removeParentLink());
    m->mEvent = NULL_GUID;
    ZEVO_CHECK_RESULT(
        m->mEventInstrumentObservers.notify(Functor::call(&EventInstrumentModelObserver::onClearEvent)(m)));
    return ZEVO_OK;
}

ZEVO_RESULT ProgrammerInstrumentHandle::clearInstrumentName()
{
    ProgrammerInstrumentModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    m->mInstrumentName.clear();
    ZEVO_CHECK_RESULT(m->mProgrammerInstrumentObservers.notify(
        Functor::call(&ProgrammerInstrumentModelObserver::onClearInstrumentName)(m)));
    return ZEVO_OK;
}

} // namespace Zevo
