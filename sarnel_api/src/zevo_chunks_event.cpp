/*
 * Reads and writes an event with a single body routine, wrapped differently by file version. The
 * body passes the ids, limits, layouts and user properties through the stream in a fixed order,
 * with version checks around the fields that came or went. Steps that differ by direction are
 * overloads on the stream type. After the chunk is closed, a reading stream checks the ids the
 * event cannot do without, while a writing stream accepts the event as it is.
 */
#include "zevo_chunks_event.h"

#include "zevo_chunks_control.h"
#include "zevo_chunks_lists.h"
#include "zevo_chunks_property.h"
#include "zevo_eventmodel.h"
#include "zevo_guid.h"

namespace Zevo {

namespace {

// The list form starts one version after the Doppler scale, so a version 48 file holds the scale
// in a single atomic chunk.
const int EVENT_LIST_VERSION = 49;
const int DOPPLER_VERSION = 48;
const int BEHAVIOUR_VERSION = 52;
const int RESERVED_ARRAY_BELOW = 60;
const int COOLDOWN_VERSION = 78;

ZEVO_RESULT serializeUserProperty(RIFF::ReadStream* stream, UserPropertyFloat* p)
{
    ZEVO_CHECK_RESULT(stream->serializeString(&p->name));
    return ZEVO_TRACE(stream->serializeFloat(&p->value));
}

ZEVO_RESULT serializeUserProperty(RIFF::ReadStream* stream, UserPropertyString* p)
{
    ZEVO_CHECK_RESULT(stream->serializeString(&p->name));
    return ZEVO_TRACE(stream->serializeString(&p->value));
}

ZEVO_RESULT serializeUserProperty(RIFF::WriteStream* stream, UserPropertyFloat* p)
{
    ZEVO_CHECK_RESULT(stream->serializeString(&p->name));
    return ZEVO_TRACE(stream->serializeFloat(&p->value));
}

ZEVO_RESULT serializeUserProperty(RIFF::WriteStream* stream, UserPropertyString* p)
{
    ZEVO_CHECK_RESULT(stream->serializeString(&p->name));
    return ZEVO_TRACE(stream->serializeString(&p->value));
}

// Not uniform: every element carries its own size prefix.
template <typename Entry, typename Stream> ZEVO_RESULT serializeUserProperties(Stream* stream, LinkedListNode* list)
{
    // The two entry types share this routine; overload resolution on the entry pointer picks the
    // matching serializeUserProperty.
    return ZEVO_TRACE(serializeListElements<Entry>(stream, list, false, [](Stream* s, Entry* entry) {
        return serializeUserProperty(s, entry);
    }));
}

// The byte that stood for the behaviour before it was stored whole: 0 meant virtualize.
ZEVO_RESULT serializeLegacyPolyphonyLimitBehavior(RIFF::ReadStream* stream, uint32_t* behaviour)
{
    uint8_t legacy = 0;
    ZEVO_CHECK_RESULT(stream->serializeU8(&legacy));
    *behaviour = legacy == 0 ? 1u : 0u;
    return ZEVO_OK;
}

// The byte can tell only zero from nonzero. A behaviour of 2 is written as 0, which the reader
// turns into 1; from version 52 the whole value stored later in the body restores the 2.
ZEVO_RESULT serializeLegacyPolyphonyLimitBehavior(RIFF::WriteStream* stream, uint32_t* behaviour)
{
    uint8_t legacy = *behaviour == 0 ? 1 : 0;
    return ZEVO_TRACE(stream->serializeU8(&legacy));
}

// The model keeps nothing of this array: reading steps over it and writing puts an empty one in
// its place, so that the fields after it stay aligned.
ZEVO_RESULT serializeReservedArray(RIFF::ReadStream* stream) { return ZEVO_TRACE(stream->skipArray()); }
ZEVO_RESULT serializeReservedArray(RIFF::WriteStream* stream) { return ZEVO_TRACE(stream->writeEmptyArray()); }

// `chunkId` is the only difference between the two wrappings. The order of the calls is the file
// layout, so no field can be moved without breaking existing files.
template <typename Stream> ZEVO_RESULT serializeEventBody(Stream* stream, EventModel* event, uint32_t chunkId)
{
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, chunkId));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&event->mID));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&event->mSnapshot));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&event->mTimeline));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&event->mInputBus));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&event->mMasterTrack));
    ZEVO_CHECK_RESULT(stream->serializeInt(&event->mMaximumPolyphony));
    ZEVO_CHECK_RESULT(stream->serializeInt(&event->mPriority));
    // This byte is present in every version, even where the whole value follows.
    ZEVO_CHECK_RESULT(serializeLegacyPolyphonyLimitBehavior(stream, &event->mPolyphonyLimitBehavior));
    ZEVO_CHECK_RESULT(stream->serializeU32(&event->mSchedulingMode));
    ZEVO_CHECK_RESULT(serializeGuidArray(stream, &event->mParameterLayouts));
    if (stream->fileVersion() < RESERVED_ARRAY_BELOW)
        ZEVO_CHECK_RESULT(serializeReservedArray(stream));
    ZEVO_CHECK_RESULT(serializeUserProperties<UserPropertyFloat>(stream, &event->mUserPropertiesFloat));
    ZEVO_CHECK_RESULT(serializeUserProperties<UserPropertyString>(stream, &event->mUserPropertiesString));
    if (stream->fileVersion() >= DOPPLER_VERSION)
        ZEVO_CHECK_RESULT(stream->serializeFloat(&event->mDopplerScale));
    // Must come after the legacy byte, since the value read here replaces the one derived from it.
    if (stream->fileVersion() >= BEHAVIOUR_VERSION)
        ZEVO_CHECK_RESULT(stream->serializeU32(&event->mPolyphonyLimitBehavior));
    if (stream->fileVersion() >= COOLDOWN_VERSION)
        ZEVO_CHECK_RESULT(stream->serializeFloat(&event->mTriggerCooldown));
    return ZEVO_TRACE(stream->endChunk(&chunk));
}

// Reports the first condition that fails and rejects the file. A bus or a snapshot is enough by
// itself, but the timeline and the master track are both required.
ZEVO_RESULT verifyEvent(RIFF::ReadStream*, const EventModel* event)
{
    const char* broken = nullptr;
    if (!guidIsValid(event->timeline()))
        broken = "timeline().isValid()";
    else if (!guidIsValid(event->inputBus()) && !guidIsValid(event->snapshot()))
        broken = "inputBus().isValid() || snapshot().isValid()";
    else if (!guidIsValid(event->masterTrack()))
        broken = "masterTrack().isValid()";
    if (!broken)
        return ZEVO_OK;
    ZEVO_ASSERT_FAILED(broken);
    return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
}

ZEVO_RESULT verifyEvent(RIFF::WriteStream*, const EventModel*) { return ZEVO_OK; }

} // namespace

template <typename Stream> ZEVO_RESULT serializeEvent(Stream* stream, EventModel* event)
{
    // The old form is one atomic chunk and stores no properties; the new form nests the body in a
    // list so that the properties can follow it.
    if (stream->fileVersion() < EVENT_LIST_VERSION) {
        ZEVO_CHECK_RESULT(serializeEventBody(stream, event, ID_EVNT));
    } else {
        RIFF::Chunk list;
        ZEVO_CHECK_RESULT(stream->beginListChunk(&list, ID_EVNT));
        ZEVO_CHECK_RESULT(serializeEventBody(stream, event, RIFF::fourCC("EVTB")));
        ZEVO_CHECK_RESULT(serializeProperties(stream, event));
        ZEVO_CHECK_RESULT(stream->endChunk(&list));
    }
    // Runs last, when all the ids have been filled in.
    return ZEVO_TRACE(verifyEvent(stream, event));
}

template ZEVO_RESULT serializeEvent<RIFF::ReadStream>(RIFF::ReadStream*, EventModel*);
template ZEVO_RESULT serializeEvent<RIFF::WriteStream>(RIFF::WriteStream*, EventModel*);

} // namespace Zevo
