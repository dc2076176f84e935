#include "zevo_chunks_timeline.h"

#include "zevo_chunks_control.h"
#include "zevo_chunks_lists.h"
#include "zevo_timelinemodel.h"

namespace Zevo {

namespace {

const int IMMEDIATE_TRANSITIONS_VERSION = 56;
const int IMMEDIATE_DEFAULT_FALSE_VERSION = 52;
const int CONDITIONS_ARRAY_VERSION = 67;
const int EMPTY_TRANSITION_TIMELINE_VERSION = 68;
const int LEAD_CURVES_VERSION = 62;

template <typename Stream> ZEVO_RESULT serializeTimelineInstrumentEntry(Stream* stream, TimelineEntry* entry)
{
    ZEVO_CHECK_RESULT(stream->serializeGuid(&entry->instrument));
    ZEVO_CHECK_RESULT(stream->serializeU32(&entry->start));
    return ZEVO_TRACE(stream->serializeU32(&entry->length));
}

template <typename Stream> ZEVO_RESULT serializeSustainPoint(Stream* stream, uint32_t* position)
{
    return ZEVO_TRACE(stream->serializeU32(position));
}

template <typename Stream> ZEVO_RESULT serializeTempoMarker(Stream* stream, TempoMarker* marker)
{
    ZEVO_CHECK_RESULT(stream->serializeGuid(&marker->mID));
    ZEVO_CHECK_RESULT(stream->serializeU32(&marker->mTimeSignature.upper));
    ZEVO_CHECK_RESULT(stream->serializeU32(&marker->mTimeSignature.lower));
    ZEVO_CHECK_RESULT(stream->serializeU32(&marker->mPosition));
    return ZEVO_TRACE(stream->serializeFloat(&marker->mTempo));
}

template <typename Stream> ZEVO_RESULT serializeParameterCondition(Stream* stream, ParameterCondition* condition)
{
    ZEVO_CHECK_RESULT(stream->serializeGuid(&condition->parameter));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&condition->minimum));
    return ZEVO_TRACE(stream->serializeFloat(&condition->maximum));
}

template <typename Stream> ZEVO_RESULT serializeTimelineMarker(Stream* stream, NamedMarker* marker)
{
    ZEVO_CHECK_RESULT(stream->serializeGuid(&marker->mID));
    ZEVO_CHECK_RESULT(stream->serializeU32(&marker->mPosition));
    return ZEVO_TRACE(stream->serializeString(&marker->mName));
}

template <typename Stream> ZEVO_RESULT serializeCurve(Stream* stream, TransitionCurve* curve)
{
    ZEVO_CHECK_RESULT(stream->serializeGuid(&curve->mTarget));
    return ZEVO_TRACE(stream->serializeGuid(&curve->mCurve));
}

// Named markers: pooled records, each element with its own size prefix.
ZEVO_RESULT serializeNamedMarkers(RIFF::ReadStream* stream, DynamicArray<NamedMarker*>* markers)
{
    uint32_t count = 0;
    bool uniform = false;
    ZEVO_CHECK_RESULT(stream->readArrayControl(&count, &uniform));
    ZEVO_CHECK_RESULT(markers->reserve(markers->count() + (int)count));
    uint32_t size = 0;
    for (uint32_t i = 0; i < count; i++) {
        ZEVO_CHECK_RESULT(stream->beginElement(uniform ? size : 0));
        NamedMarker* marker = allocModel<NamedMarker>(ZEVO_SRC, __LINE__);
        if (!marker) {
            ZEVO_ASSERT_FAILED("_memory");
            return ZEVO_ERR_MEMORY;
        }
        ZEVO_RESULT result = serializeTimelineMarker(stream, marker);
        if (result == ZEVO_OK)
            result = markers->add(marker);
        if (result != ZEVO_OK) {
            marker->~NamedMarker();
            ZEVO_Memory_Free(marker);
            return ZEVO_TRACE(result);
        }
        ZEVO_CHECK_RESULT(stream->endElement(&size));
    }
    return ZEVO_OK;
}

ZEVO_RESULT serializeNamedMarkers(RIFF::WriteStream* stream, DynamicArray<NamedMarker*>* markers)
{
    uint32_t control = (uint32_t)markers->count() * 2;
    ZEVO_CHECK_RESULT(stream->serializeX16(&control));
    for (int i = 0; i < markers->count(); i++) {
        ZEVO_CHECK_RESULT(stream->beginElement(0));
        ZEVO_CHECK_RESULT(serializeTimelineMarker(stream, (*markers)[i]));
        ZEVO_CHECK_RESULT(stream->endElement(nullptr));
    }
    return ZEVO_OK;
}

template <typename Stream> ZEVO_RESULT serializeCurveList(Stream* stream, LinkedListNode* list)
{
    return ZEVO_TRACE(serializeListElements<TransitionCurve>(stream, list, true, serializeCurve<Stream>));
}

// Before 67 a region holds exactly one inline condition; a zero parameter id stands for none.
ZEVO_RESULT serializeInlineCondition(RIFF::ReadStream* stream, TransitionRegion* region)
{
    ParameterCondition condition = { NULL_GUID, 0.0f, 0.0f };
    ZEVO_CHECK_RESULT(serializeParameterCondition(stream, &condition));
    if (guidIsValid(condition.parameter))
        ZEVO_CHECK_RESULT(region->mConditions.add(condition));
    return ZEVO_OK;
}

ZEVO_RESULT serializeInlineCondition(RIFF::WriteStream* stream, TransitionRegion* region)
{
    ParameterCondition condition = { NULL_GUID, 0.0f, 0.0f };
    if (region->mConditions.count() > 1)
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "TransitionRegion::serializeParameterConditions",
                 "Ignoring multiple parameter conditions, writing first condition only.\n");
    if (region->mConditions.count() > 0)
        condition = region->mConditions[0];
    return ZEVO_TRACE(serializeParameterCondition(stream, &condition));
}

template <typename Stream> ZEVO_RESULT serializeParameterConditions(Stream* stream, TransitionRegion* region)
{
    if (stream->fileVersion() >= CONDITIONS_ARRAY_VERSION)
        return ZEVO_TRACE(stream->serializeArray(&region->mConditions, serializeParameterCondition<Stream>, true));
    return ZEVO_TRACE(serializeInlineCondition(stream, region));
}

// The lead-out cannot overlap the lead-in; a longer stored one is cut to the room left.
void limitLeadOut(TransitionRegion* r)
{
    uint32_t room = r->mLength - r->mLeadInLength;
    if (r->mLeadOutLength <= room)
        return;
    if (r->mLeadOutLength - room > 1)
        debugLog(ZEVO_DEBUG_WARNING, ZEVO_SRC, __LINE__, "TransitionTimeline::serializeLeadOutLength",
                 "Overlapping lead-in and lead-out not supported, truncating lead-out length.\n");
    r->mLeadOutLength = room;
}

template <typename Stream> ZEVO_RESULT serializeTransitionTimelineBody(Stream* stream, TransitionRegion* r)
{
    ZEVO_CHECK_RESULT(stream->serializeU32(&r->mLength));
    ZEVO_CHECK_RESULT(serializeCurveList(stream, &r->mControllerOverrides));
    ZEVO_CHECK_RESULT(stream->serializeArray(&r->mTimeLockedInstruments, serializeTimelineInstrumentEntry<Stream>, true));
    ZEVO_CHECK_RESULT(stream->serializeArray(&r->mTriggeredInstruments, serializeTimelineInstrumentEntry<Stream>, true));
    if (stream->fileVersion() < LEAD_CURVES_VERSION) {
        if (Stream::IsReading) {
            r->mLeadInLength = r->mLength;
            r->mLeadOutLength = 0;
        }
        return ZEVO_OK;
    }
    ZEVO_CHECK_RESULT(stream->serializeU32(&r->mLeadInLength));
    ZEVO_CHECK_RESULT(stream->serializeU32(&r->mLeadOutLength));
    if (Stream::IsReading)
        limitLeadOut(r);
    ZEVO_CHECK_RESULT(serializeCurveList(stream, &r->mLeadInCurves));
    ZEVO_CHECK_RESULT(serializeCurveList(stream, &r->mLeadOutCurves));
    return ZEVO_TRACE(stream->serializeGuid(&r->mCurveMapping));
}

template <typename Stream> ZEVO_RESULT serializeTransitionTimeline(Stream* stream, TransitionRegion* r)
{
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, RIFF::fourCC("TRTL")));
    // From 68 an empty transition timeline is an empty chunk.
    bool empty = stream->fileVersion() >= EMPTY_TRANSITION_TIMELINE_VERSION &&
                 (Stream::IsReading ? chunk.mSize == 0 : r->mLength == 0);
    if (!empty)
        ZEVO_CHECK_RESULT(serializeTransitionTimelineBody(stream, r));
    return ZEVO_TRACE(stream->endChunk(&chunk));
}

template <typename Stream> ZEVO_RESULT serializeTransitionRegion(Stream* stream, TransitionRegion* r)
{
    RIFF::Chunk list, body;
    ZEVO_CHECK_RESULT(stream->beginListChunk(&list, RIFF::fourCC("TRAN")));
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&body, RIFF::fourCC("TRNB")));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&r->mID));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&r->mDestination));
    ZEVO_CHECK_RESULT(stream->serializeU32(&r->mStart));
    ZEVO_CHECK_RESULT(stream->serializeU32(&r->mEnd));
    ZEVO_CHECK_RESULT(serializeParameterConditions(stream, r));
    ZEVO_CHECK_RESULT(stream->serializeQuantization(&r->mQuantization));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&r->mTransitionChance));
    ZEVO_CHECK_RESULT(stream->serializeInt(&r->mPriorityIndex));
    if (stream->fileVersion() >= IMMEDIATE_TRANSITIONS_VERSION) {
        ZEVO_CHECK_RESULT(stream->serializeU8(&r->mAllowImmediateTransitions));
        if (Stream::IsReading)
            r->mAllowImmediateTransitions = r->mAllowImmediateTransitions != 0;
    } else if (Stream::IsReading) {
        r->mAllowImmediateTransitions = stream->fileVersion() < IMMEDIATE_DEFAULT_FALSE_VERSION ? 1 : 0;
    }
    ZEVO_CHECK_RESULT(stream->endChunk(&body));
    ZEVO_CHECK_RESULT(serializeTransitionTimeline(stream, r));
    return ZEVO_TRACE(stream->endChunk(&list));
}

ZEVO_RESULT serializeTransitionRegions(RIFF::ReadStream* stream, LinkedListNode* regions)
{
    RIFF::Chunk list;
    ZEVO_CHECK_RESULT(stream->beginListChunk(&list, RIFF::fourCC("TRNS")));
    int32_t count = 0;
    ZEVO_CHECK_RESULT(stream->readModelCount(&count));
    for (int32_t i = 0; i < count; i++) {
        TransitionRegion* region = allocModel<TransitionRegion>(ZEVO_SRC, __LINE__, NULL_GUID);
        if (!region) {
            ZEVO_ASSERT_FAILED("_memory");
            return ZEVO_ERR_MEMORY;
        }
        ZEVO_RESULT result = serializeTransitionRegion(stream, region);
        if (result != ZEVO_OK) {
            region->~TransitionRegion();
            ZEVO_Memory_Free(region);
            return ZEVO_TRACE(result);
        }
        regions->addTail(&region->mNode);
    }
    return ZEVO_TRACE(stream->endChunk(&list));
}

ZEVO_RESULT serializeTransitionRegions(RIFF::WriteStream* stream, LinkedListNode* regions)
{
    RIFF::Chunk list;
    ZEVO_CHECK_RESULT(stream->beginListChunk(&list, RIFF::fourCC("TRNS")));
    int32_t count = 0;
    for (LinkedListNode* n = regions->getNext(); n != regions; n = n->getNext())
        count++;
    if (count > 0) {
        ZEVO_CHECK_RESULT(stream->writeListCount(count));
        for (LinkedListNode* n = regions->getNext(); n != regions; n = n->getNext())
            ZEVO_CHECK_RESULT(serializeTransitionRegion(stream, static_cast<TransitionRegion*>(n->getData())));
    }
    return ZEVO_TRACE(stream->endChunk(&list));
}

} // namespace

template <typename Stream> ZEVO_RESULT serializeTimeline(Stream* stream, TimelineModel* timeline)
{
    RIFF::Chunk list, body;
    ZEVO_CHECK_RESULT(stream->beginListChunk(&list, ID_TMLN));
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&body, RIFF::fourCC("TLNB")));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&timeline->mID));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&timeline->mOwner));
    ZEVO_CHECK_RESULT(stream->serializeArray(&timeline->mTriggeredInstruments, serializeTimelineInstrumentEntry<Stream>, true));
    ZEVO_CHECK_RESULT(stream->serializeArray(&timeline->mTimeLockedInstruments, serializeTimelineInstrumentEntry<Stream>, true));
    ZEVO_CHECK_RESULT(stream->serializeArray(&timeline->mSustainPoints, serializeSustainPoint<Stream>, true));
    ZEVO_CHECK_RESULT(serializeNamedMarkers(stream, &timeline->mNamedMarkers));
    ZEVO_CHECK_RESULT(stream->serializeArray(&timeline->mTempoMarkers, serializeTempoMarker<Stream>, true));
    ZEVO_CHECK_RESULT(stream->endChunk(&body));
    ZEVO_CHECK_RESULT(serializeTransitionRegions(stream, &timeline->mTransitionRegions));
    ZEVO_CHECK_RESULT(serializeControllerOwner(stream, &timeline->mControllers));
    return ZEVO_TRACE(stream->endChunk(&list));
}

template ZEVO_RESULT serializeTimeline<RIFF::ReadStream>(RIFF::ReadStream*, TimelineModel*);
template ZEVO_RESULT serializeTimeline<RIFF::WriteStream>(RIFF::WriteStream*, TimelineModel*);

} // namespace Zevo
