/*
 * Reads and writes the instrument chunks and the waveform resources they refer to. Each instrument
 * kind opens its own list, fills a small body chunk with its id and particular fields, then passes
 * on to the shared instrument part and closes the list. The multi and spawning kinds go through
 * the playlist chunk first, which itself continues with the shared part. Waveform resources are
 * stored apart from this scheme, as single atomic chunks. The file version must agree on both
 * sides, because optional fields are recognized by version alone.
 */
#include "zevo_chunks_instrument.h"

#include "zevo_chunks_lists.h"
#include "zevo_chunks_mixer.h"
#include "zevo_chunks_property.h"
#include "zevo_instrumentmodel.h"
#include "zevo_resourcemodel.h"

namespace Zevo {

namespace {

// Each is the first version with the field, except RESOURCE_LOADING_MODE_VERSION, where the mode
// moves from the waveform instrument to its resource.
const int INSTRUMENT_BEHAVIOUR_VERSION = 53;
const int LEFT_TRIM_VERSION = 71;
const int INITIAL_SEEK_VERSION = 72;
const int AUTOPITCH_MINIMUM_VERSION = 80;
const int SPAWN_BEHAVIOUR_VERSION = 57;
const int RESOURCE_LOADING_MODE_VERSION = 70;

// The part shared by all instrument kinds: an "INST" chunk followed by the properties. It must be
// called while the kind's list is still open, so that both land inside it.
template <typename Stream> ZEVO_RESULT serializeInstrument(Stream* stream, InstrumentModel* i)
{
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, RIFF::fourCC("INST")));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&i->mTimeline));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&i->mVolume));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&i->mPitch));
    ZEVO_CHECK_RESULT(stream->serializeInt(&i->mLoopCount));
    ZEVO_CHECK_RESULT(stream->serializeU8(&i->mCutoff));
    // Any nonzero byte becomes 1 on reading.
    if (Stream::IsReading)
        i->mCutoff = i->mCutoff != 0;
    ZEVO_CHECK_RESULT(stream->serializeFloat(&i->m3DDistanceOffset));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&i->mTriggerChance));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&i->mTriggerDelayMinimum));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&i->mTriggerDelayMaximum));
    ZEVO_CHECK_RESULT(stream->serializeQuantization(&i->mQuantization));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&i->mAutopitchParameter));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&i->mAutopitchReference));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&i->mProperty9));
    ZEVO_CHECK_RESULT(stream->serializeInt(&i->mMaximumPolyphony));
    // The routing fields are written into this same chunk, between the fixed fields and the
    // optional ones.
    ZEVO_CHECK_RESULT(serializeRoutable(stream, static_cast<Routable*>(i)));
    // The optional fields stand in the order of their versions. A version 71 file has the
    // polyphony behaviour and the left trim and ends there; a version 80 file has all four.
    if (stream->fileVersion() >= INSTRUMENT_BEHAVIOUR_VERSION)
        ZEVO_CHECK_RESULT(stream->serializeU32(&i->mPolyphonyLimitBehavior));
    if (stream->fileVersion() >= LEFT_TRIM_VERSION)
        ZEVO_CHECK_RESULT(stream->serializeU32(&i->mLeftTrimOffset));
    if (stream->fileVersion() >= INITIAL_SEEK_VERSION)
        ZEVO_CHECK_RESULT(stream->serializeFloat(&i->mInitialSeekPercent));
    if (stream->fileVersion() >= AUTOPITCH_MINIMUM_VERSION)
        ZEVO_CHECK_RESULT(stream->serializeFloat(&i->mAutopitchAtMinimum));
    ZEVO_CHECK_RESULT(stream->endChunk(&chunk));
    return ZEVO_TRACE(serializeProperties(stream, i));
}

template <typename Stream> ZEVO_RESULT serializePlaylistEntry(Stream* stream, PlaylistEntry* entry)
{
    ZEVO_CHECK_RESULT(stream->serializeGuid(&entry->instrument));
    return ZEVO_TRACE(stream->serializeFloat(&entry->weight));
}

// Stores the play settings and weighted entries in "PLST", closes it, and only then writes the
// shared part, so "PLST" and "INST" are neighbours and not nested.
template <typename Stream> ZEVO_RESULT serializePlaylistInstrument(Stream* stream, PlaylistInstrumentModel* i)
{
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, RIFF::fourCC("PLST")));
    ZEVO_CHECK_RESULT(stream->serializeEnum(&i->mPlayMode, 4));
    ZEVO_CHECK_RESULT(stream->serializeEnum(&i->mSelectionMode, 3));
    // The final argument marks the entries as uniform: each is a guid and a float, so no entry
    // needs a size of its own.
    ZEVO_CHECK_RESULT(stream->serializeArray(&i->mEntries, serializePlaylistEntry<Stream>, true));
    ZEVO_CHECK_RESULT(stream->endChunk(&chunk));
    return ZEVO_TRACE(serializeInstrument(stream, i));
}

template <typename Stream> ZEVO_RESULT serializeStubFields(Stream* stream, ParameterStub* stub)
{
    ZEVO_CHECK_RESULT(stream->serializeU32(&stub->mPropertyIndex));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&stub->mParameter));
    return ZEVO_TRACE(stream->serializeFloat(&stub->mInitialValue));
}

template <typename Stream>
ZEVO_RESULT serializeEventInstrumentParameterStubs(Stream* stream, EventInstrumentModel* instrument)
{
    // Stubs are uniform too, being an index, a guid and a float. The lambda captures the
    // instrument because reading a stub also changes the instrument that owns it.
    return ZEVO_TRACE(serializeListElements<ParameterStub>(
        stream, &instrument->mParameterStubs, true, [instrument](Stream* s, ParameterStub* stub) {
            ZEVO_CHECK_RESULT(serializeStubFields(s, stub));
            if (!Stream::IsReading)
                return ZEVO_OK;
            // Makes sure that the property a stub refers to exists on the instrument. This happens
            // while the body is read, before serializeInstrument goes on to the stored properties.
            // The pointer itself is not needed here.
            ModelProperty* property = nullptr;
            return instrument->getOrCreateProperty(stub->mPropertyIndex, &property);
        }));
}

// Enters the kind's list (the caller's record, current until `leaveKind`) and body chunk; `body` fills the body.
template <typename Stream, typename Body>
ZEVO_RESULT serializeKind(Stream* stream, RIFF::Chunk* list, const char (&listId)[5], const char (&bodyId)[5], Body body)
{
    // The body's record can be local because that chunk is closed before returning. The list's
    // record belongs to the caller, as the list stays open. The ids are arrays of five characters,
    // four plus the terminator, so a tag of another length does not compile.
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginListChunk(list, RIFF::fourCC(listId)));
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, RIFF::fourCC(bodyId)));
    ZEVO_CHECK_RESULT(body());
    ZEVO_CHECK_RESULT(stream->endChunk(&chunk));
    return ZEVO_OK;
}

// Closes the list opened by serializeKind and must be given the same record, after the shared part
// has been written or read.
template <typename Stream> ZEVO_RESULT leaveKind(Stream* stream, RIFF::Chunk* list)
{
    return ZEVO_TRACE(stream->endChunk(list));
}

} // namespace

// The plain pattern for a kind: body, shared part, end of list. The lambda runs inside
// serializeKind, so capturing locals by reference is fine.
template <typename Stream> ZEVO_RESULT serializeEffectInstrument(Stream* stream, EffectInstrumentModel* i)
{
    RIFF::Chunk list;
    ZEVO_CHECK_RESULT(serializeKind(stream, &list, "EFIT", "EFIB", [&]() {
        ZEVO_CHECK_RESULT(stream->serializeGuid(&i->mID));
        return stream->serializeGuid(&i->mEffect);
    }));
    ZEVO_CHECK_RESULT(serializeInstrument(stream, i));
    return leaveKind(stream, &list);
}

template <typename Stream> ZEVO_RESULT serializeEventInstrument(Stream* stream, EventInstrumentModel* i)
{
    RIFF::Chunk list;
    ZEVO_CHECK_RESULT(serializeKind(stream, &list, "EVIT", "EVIB", [&]() {
        ZEVO_CHECK_RESULT(stream->serializeGuid(&i->mID));
        ZEVO_CHECK_RESULT(stream->serializeGuid(&i->mEvent));
        ZEVO_CHECK_RESULT(stream->serializeFloat(&i->mSnapshotIntensity));
        // The stubs are the last item of the body, after the fixed fields.
        return serializeEventInstrumentParameterStubs(stream, i);
    }));
    ZEVO_CHECK_RESULT(serializeInstrument(stream, i));
    return leaveKind(stream, &list);
}

// The body holds the id alone; everything else a multi instrument has lies in the playlist and
// shared parts.
template <typename Stream> ZEVO_RESULT serializeMultiInstrument(Stream* stream, MultiInstrumentModel* i)
{
    RIFF::Chunk list;
    ZEVO_CHECK_RESULT(serializeKind(stream, &list, "MUIT", "MUIB", [&]() { return stream->serializeGuid(&i->mID); }));
    ZEVO_CHECK_RESULT(serializePlaylistInstrument(stream, i));
    return leaveKind(stream, &list);
}

template <typename Stream> ZEVO_RESULT serializeProgrammerInstrument(Stream* stream, ProgrammerInstrumentModel* i)
{
    RIFF::Chunk list;
    ZEVO_CHECK_RESULT(serializeKind(stream, &list, "PRIT", "PRIB", [&]() {
        ZEVO_CHECK_RESULT(stream->serializeGuid(&i->mID));
        return stream->serializeString(&i->mInstrumentName);
    }));
    ZEVO_CHECK_RESULT(serializeInstrument(stream, i));
    return leaveKind(stream, &list);
}

// The only kind here that both adds fields of its own and has a playlist.
template <typename Stream> ZEVO_RESULT serializeSpawningInstrument(Stream* stream, SpawningInstrumentModel* i)
{
    RIFF::Chunk list;
    ZEVO_CHECK_RESULT(serializeKind(stream, &list, "SPIT", "SPIB", [&]() {
        ZEVO_CHECK_RESULT(stream->serializeGuid(&i->mID));
        ZEVO_CHECK_RESULT(stream->serializeInt(&i->mMaximumSpawnPolyphony));
        ZEVO_CHECK_RESULT(stream->serializeInt(&i->mSpawnCount));
        ZEVO_CHECK_RESULT(stream->serializeFloat(&i->mSpawnTimeMinimum));
        ZEVO_CHECK_RESULT(stream->serializeFloat(&i->mSpawnTimeMaximum));
        // Spawns are apart by a time drawn from this range: an empty or reversed one is a damaged word (the tool
        // writes 10 ms and up, minimum first), whose draw would stop every update of its event.
        if (Stream::IsReading && !(i->mSpawnTimeMinimum > 0.0f && i->mSpawnTimeMinimum <= i->mSpawnTimeMaximum))
            return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
        // The two words keep their place in the layout, so the version-dependent field after them
        // is found at the right position.
        uint32_t reserved[2] = { 0, 0 }; // read and dropped; written as zeros
        ZEVO_CHECK_RESULT(stream->serializeU32(&reserved[0]));
        ZEVO_CHECK_RESULT(stream->serializeU32(&reserved[1]));
        // Below version 57 the model's existing value stays in force.
        if (stream->fileVersion() >= SPAWN_BEHAVIOUR_VERSION)
            ZEVO_CHECK_RESULT(stream->serializeU32(&i->mSpawnPolyphonyLimitBehavior));
        return ZEVO_OK;
    }));
    ZEVO_CHECK_RESULT(serializePlaylistInstrument(stream, i));
    return leaveKind(stream, &list);
}

template <typename Stream> ZEVO_RESULT serializeWaveformInstrument(Stream* stream, WaveformInstrumentModel* i)
{
    RIFF::Chunk list;
    ZEVO_CHECK_RESULT(serializeKind(stream, &list, "WAIT", "WAIB", [&]() {
        ZEVO_CHECK_RESULT(stream->serializeGuid(&i->mID));
        // Below version 70 the loading mode is stored here, between the two ids; from 70 on it is
        // stored with the resource instead. A version 69 file has it only in "WAIB", a version 70
        // file only in "WAV " or "LWAV".
        if (stream->fileVersion() < RESOURCE_LOADING_MODE_VERSION)
            ZEVO_CHECK_RESULT(stream->serializeEnum(&i->mMode, 4));
        return stream->serializeGuid(&i->mResource);
    }));
    ZEVO_CHECK_RESULT(serializeInstrument(stream, i));
    return leaveKind(stream, &list);
}

template <typename Stream>
ZEVO_RESULT serializeWaveformResource(Stream* stream, BankWaveformResourceModel* r, RuntimeBankModel* bank)
{
    // The bank pointer is not part of the file, so reading takes it from the caller; writing
    // neither stores nor changes it.
    if (Stream::IsReading)
        r->mSource.mBank = bank;
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, RIFF::fourCC("WAV ")));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&r->mID));
    // The source indices and the loading mode are framed as one element inside the chunk, and the
    // id stays outside it. The optional mode must therefore be handled before endElement.
    ZEVO_CHECK_RESULT(stream->beginElement(0));
    ZEVO_CHECK_RESULT(stream->serializeU32(&r->mSource.mSoundBankIndex));
    ZEVO_CHECK_RESULT(stream->serializeU32(&r->mSource.mSubsoundIndex));
    if (stream->fileVersion() >= RESOURCE_LOADING_MODE_VERSION)
        ZEVO_CHECK_RESULT(stream->serializeEnum(&r->mLoadingMode, 4));
    ZEVO_CHECK_RESULT(stream->endElement(nullptr));
    return ZEVO_TRACE(stream->endChunk(&chunk));
}

// The counterpart for a waveform named by a path: no bank, no subsound index and no element frame
// around the fields.
template <typename Stream> ZEVO_RESULT serializeLooseWaveformResource(Stream* stream, LooseWaveformResourceModel* r)
{
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, RIFF::fourCC("LWAV")));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&r->mID));
    ZEVO_CHECK_RESULT(stream->serializeString(&r->mPath));
    if (stream->fileVersion() >= RESOURCE_LOADING_MODE_VERSION)
        ZEVO_CHECK_RESULT(stream->serializeEnum(&r->mLoadingMode, 4));
    return ZEVO_TRACE(stream->endChunk(&chunk));
}

// Lists every public template of this source file, since their bodies cannot be seen from
// elsewhere. The private helpers need no line, as they are instantiated through these.
#define ZEVO_INSTANTIATE_INSTRUMENT_CHUNKS(Stream)                                                           \
    template ZEVO_RESULT serializeEffectInstrument<Stream>(Stream*, EffectInstrumentModel*);                 \
    template ZEVO_RESULT serializeEventInstrument<Stream>(Stream*, EventInstrumentModel*);                   \
    template ZEVO_RESULT serializeMultiInstrument<Stream>(Stream*, MultiInstrumentModel*);                   \
    template ZEVO_RESULT serializeProgrammerInstrument<Stream>(Stream*, ProgrammerInstrumentModel*);         \
    template ZEVO_RESULT serializeSpawningInstrument<Stream>(Stream*, SpawningInstrumentModel*);             \
    template ZEVO_RESULT serializeWaveformInstrument<Stream>(Stream*, WaveformInstrumentModel*);             \
    template ZEVO_RESULT serializeWaveformResource<Stream>(Stream*, BankWaveformResourceModel*, RuntimeBankModel*); \
    template ZEVO_RESULT serializeLooseWaveformResource<Stream>(Stream*, LooseWaveformResourceModel*);
ZEVO_INSTANTIATE_INSTRUMENT_CHUNKS(RIFF::ReadStream)
ZEVO_INSTANTIATE_INSTRUMENT_CHUNKS(RIFF::WriteStream)
#undef ZEVO_INSTANTIATE_INSTRUMENT_CHUNKS

} // namespace Zevo
