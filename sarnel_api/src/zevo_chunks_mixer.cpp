/*
 * Moves mixer models between memory and bank chunks, with one template per model serving both
 * directions: the stream type decides whether a field is filled or stored, and `Stream::IsReading`
 * guards the work that only a load needs. The order of the calls is the file layout, so moving a
 * line changes the format. All bus kinds pass through one list function that nests an id body, the
 * shared "BUS " chunk and the property list. File version checks pick the same fields for reading
 * and writing, which keeps both directions in step.
 */
#include "zevo_chunks_mixer.h"

#include "zevo_bankmodel.h"
#include "zevo_busmodel.h"
#include "zevo_chunks_control.h"
#include "zevo_chunks_lists.h"
#include "zevo_chunks_property.h"
#include "zevo_snapshotmodel.h"
#include "zevo_vcamodel.h"

namespace Zevo {

namespace {

// Each constant is the first file version that has the field or layout it guards. Both stream
// types test it, so a file written for an older version leaves out just what the reader of that
// version does not expect.
const int BUS_POLYPHONY_VERSION = 66;
const int MASTER_ROUTABLE_VERSION = 73;
const int VCA_LIST_VERSION = 69;
const int SNAPSHOT_INTENSITY_VERSION = 51;

// Handles the part that all bus kinds share. The properties come after "BUS " is closed, so they
// are its sibling inside the list that the caller has open.
template <typename Stream>
ZEVO_RESULT serializeBus(Stream* stream, BusModel* bus)
{
    RIFF::Chunk chunk;
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, RIFF::fourCC("BUS ")));
    ZEVO_CHECK_RESULT(stream->serializeU8(&bus->mIsGlobal));
    // Any nonzero byte counts as set and is stored as 1, so a 2 in the file becomes 1 in the
    // model.
    if (Stream::IsReading)
        bus->mIsGlobal = bus->mIsGlobal != 0;
    // The cast hands the enum field over as an `int32_t`, so that field has to stay 32 bits wide.
    ZEVO_CHECK_RESULT(stream->serializeChannelLayout((int32_t*)&bus->mInputChannelLayout));
    ZEVO_CHECK_RESULT(serializeGuidArray(stream, &bus->mPreFaderEffects));
    ZEVO_CHECK_RESULT(serializeGuidArray(stream, &bus->mPostFaderEffects));
    ZEVO_CHECK_RESULT(serializeMixerStrip(stream, static_cast<MixerStrip*>(bus)));
    // When a file older than 66 is read, both fields keep the values the model already had; when
    // one is written, they are dropped.
    if (stream->fileVersion() >= BUS_POLYPHONY_VERSION) {
        ZEVO_CHECK_RESULT(stream->serializeInt(&bus->mMaximumPolyphony));
        ZEVO_CHECK_RESULT(stream->serializeU32(&bus->mPolyphonyLimitBehavior));
    }
    ZEVO_CHECK_RESULT(stream->endChunk(&chunk));
    return ZEVO_TRACE(serializeProperties(stream, bus));
}

// The list of a bus: its body (id and, when present, the routable record), "BUS " and its properties.
template <typename Stream>
ZEVO_RESULT serializeBusList(Stream* stream, BusModel* bus, ZEVO_GUID* id, const char (&listId)[5], const char (&bodyId)[5],
                             bool withRoutable)
{
    // For an input bus the nesting is "IBUS" { "IBSB", "BUS ", "PRPS" }. The body chunk must be
    // closed before `serializeBus` opens the next one, and the list is closed last. The ids arrive
    // as arrays of five characters: four for the code and the terminator.
    RIFF::Chunk list, body;
    ZEVO_CHECK_RESULT(stream->beginListChunk(&list, RIFF::fourCC(listId)));
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&body, RIFF::fourCC(bodyId)));
    ZEVO_CHECK_RESULT(stream->serializeGuid(id));
    if (withRoutable)
        ZEVO_CHECK_RESULT(serializeRoutable(stream, static_cast<Routable*>(bus)));
    ZEVO_CHECK_RESULT(stream->endChunk(&body));
    ZEVO_CHECK_RESULT(serializeBus(stream, bus));
    return ZEVO_TRACE(stream->endChunk(&list));
}

// The stored part of an entry. Its `mSnapshot` pointer is not in the file and is set again by the
// caller after a read.
template <typename Stream> ZEVO_RESULT serializeSnapshotEntryFields(Stream* stream, SnapshotEntry* entry)
{
    ZEVO_CHECK_RESULT(stream->serializeU32(&entry->mUniqueIndex));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&entry->mTarget));
    ZEVO_CHECK_RESULT(stream->serializeU32(&entry->mTargetIndex));
    return ZEVO_TRACE(stream->serializeFloat(&entry->mValue));
}

template <typename Stream> ZEVO_RESULT serializeSnapshotEntries(Stream* stream, SnapshotModel* snapshot)
{
    // The stream type selects the overload. Writing uses the `true` to make the array uniform:
    // three entries give the control value 3 * 2 + 1 = 7. Reading ignores that argument and takes
    // the flag from the control value in the file.
    return ZEVO_TRACE(serializeListElements<SnapshotEntry>(
        stream, &snapshot->mEntries, true, [snapshot](Stream* s, SnapshotEntry* entry) {
            ZEVO_CHECK_RESULT(serializeSnapshotEntryFields(s, entry));
            // A write ends here, so saving never changes the snapshot or its properties.
            if (!Stream::IsReading)
                return ZEVO_OK;
            // Entries with one own index share the snapshot property that carries their value.
            entry->mSnapshot = snapshot;
            // The pointer is not used afterwards. The call is made for its effect, that a property
            // with this index exists, and its error makes the list code free the entry.
            ModelProperty* property = nullptr;
            return snapshot->getOrCreateProperty(entry->mUniqueIndex, &property);
        }));
}

// Shared by the old and the new VCA layout, which differ only in the chunks around these fields
// and in the properties.
template <typename Stream> ZEVO_RESULT serializeVCABody(Stream* stream, VCAModel* vca)
{
    ZEVO_CHECK_RESULT(stream->serializeGuid(&vca->mID));
    ZEVO_CHECK_RESULT(serializeGuidArray(stream, &vca->mStrips));
    return ZEVO_TRACE(serializeMixerStrip(stream, static_cast<MixerStrip*>(vca)));
}

} // namespace

template <typename Stream> ZEVO_RESULT serializeRoutable(Stream* stream, Routable* routable)
{
    // A size of 0 asks for an element with its own size prefix, as for the first element of an
    // array. No further element follows that could reuse the size, so `endElement` gets a null
    // pointer.
    ZEVO_CHECK_RESULT(stream->beginElement(0));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&routable->mOutput));
    ZEVO_CHECK_RESULT(stream->serializeChannelLayout((int32_t*)&routable->mOutputSpeakerMode));
    ZEVO_CHECK_RESULT(stream->serializeU32(&routable->mOutputChannelMask));
    return ZEVO_TRACE(stream->endElement(nullptr));
}

// Forms its own element like the routable record. Buses embed it in "BUS " and VCAs in their body,
// so a change here alters both.
template <typename Stream> ZEVO_RESULT serializeMixerStrip(Stream* stream, MixerStrip* strip)
{
    ZEVO_CHECK_RESULT(stream->beginElement(0));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&strip->mVolume));
    ZEVO_CHECK_RESULT(stream->serializeFloat(&strip->mPitch));
    return ZEVO_TRACE(stream->endElement(nullptr));
}

// The id is passed next to the bus because `serializeBusList` knows it only as a `BusModel`.
template <typename Stream> ZEVO_RESULT serializeInputBus(Stream* stream, InputBusModel* bus)
{
    return serializeBusList(stream, bus, &bus->mID, "IBUS", "IBSB", true);
}

template <typename Stream> ZEVO_RESULT serializeGroupBus(Stream* stream, GroupBusModel* bus)
{
    return serializeBusList(stream, bus, &bus->mID, "GBUS", "GBSB", true);
}

template <typename Stream> ZEVO_RESULT serializeReturnBus(Stream* stream, ReturnBusModel* bus)
{
    return serializeBusList(stream, bus, &bus->mID, "RBUS", "RBSB", true);
}

// A master bus has an output record only from version 73 on; a version 72 body holds just the id.
template <typename Stream> ZEVO_RESULT serializeMasterBus(Stream* stream, MasterBusModel* bus, RuntimeBankModel* bank)
{
    ZEVO_CHECK_RESULT(serializeBusList(stream, bus, &bus->mID, "MBUS", "MBSB",
                                       stream->fileVersion() >= MASTER_ROUTABLE_VERSION));
    // Done after the list is read, since `mIsGlobal` comes from the nested "BUS " chunk. The flag
    // is only ever set here, so a later master bus that is not global does not clear it. `bank`
    // may be null.
    if (Stream::IsReading && bank && bus->isGlobal())
        bank->mHasMasterBus = true;
    return ZEVO_OK;
}

// Version 68 has one atomic "VCA " chunk without properties, version 69 a list of the same name
// with the body in "VCAB" and the properties behind it. The version alone tells them apart.
template <typename Stream> ZEVO_RESULT serializeVCA(Stream* stream, VCAModel* vca)
{
    RIFF::Chunk chunk;
    if (stream->fileVersion() < VCA_LIST_VERSION) {
        ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&chunk, RIFF::fourCC("VCA ")));
        ZEVO_CHECK_RESULT(serializeVCABody(stream, vca));
        ZEVO_CHECK_RESULT(stream->endChunk(&chunk));
        if (Stream::IsReading) {
            // Newer files carry the volume property in "PRPS"; an old VCA gets it here.
            ModelProperty* volume = nullptr;
            // Index 0 is the volume property. Creating it lets a VCA from an old file have the
            // property although no "PRPS" was read.
            ZEVO_CHECK_RESULT(vca->getOrCreateProperty(0, &volume));
        }
        return ZEVO_OK;
    }
    RIFF::Chunk body;
    ZEVO_CHECK_RESULT(stream->beginListChunk(&chunk, RIFF::fourCC("VCA ")));
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&body, RIFF::fourCC("VCAB")));
    ZEVO_CHECK_RESULT(serializeVCABody(stream, vca));
    ZEVO_CHECK_RESULT(stream->endChunk(&body));
    ZEVO_CHECK_RESULT(serializeProperties(stream, vca));
    return ZEVO_TRACE(stream->endChunk(&chunk));
}

// The body holds the snapshot's own fields and entries, and the properties follow it inside the
// list.
template <typename Stream> ZEVO_RESULT serializeSnapshot(Stream* stream, SnapshotModel* snapshot)
{
    RIFF::Chunk list, body;
    ZEVO_CHECK_RESULT(stream->beginListChunk(&list, RIFF::fourCC("SNAP")));
    ZEVO_CHECK_RESULT(stream->beginAtomicChunk(&body, RIFF::fourCC("SNAB")));
    ZEVO_CHECK_RESULT(stream->serializeGuid(&snapshot->mID));
    ZEVO_CHECK_RESULT(stream->serializeInt(&snapshot->mPriority));
    // Reading the entries already creates the properties they refer to. "PRPS" is read later and
    // then fills those same objects through `getOrCreateProperty`.
    ZEVO_CHECK_RESULT(serializeSnapshotEntries(stream, snapshot));
    ZEVO_CHECK_RESULT(stream->serializeU8(&snapshot->mBlending));
    if (Stream::IsReading)
        snapshot->mBlending = snapshot->mBlending != 0;
    ZEVO_CHECK_RESULT(stream->serializeEnum(&snapshot->mResolution, 7));
    // The intensity is the last field of the body, and a file older than 51 leaves the model's
    // value as it was.
    if (stream->fileVersion() >= SNAPSHOT_INTENSITY_VERSION)
        ZEVO_CHECK_RESULT(stream->serializeFloat(&snapshot->mIntensity));
    ZEVO_CHECK_RESULT(stream->endChunk(&body));
    ZEVO_CHECK_RESULT(serializeProperties(stream, snapshot));
    return ZEVO_TRACE(stream->endChunk(&list));
}

// The template bodies are visible only in this source file, so each function declared in the
// header has to be instantiated here for both streams. A new serializer needs a line in this
// macro, or its callers fail to link.
#define ZEVO_INSTANTIATE_MIXER_CHUNKS(Stream)                                                                \
    template ZEVO_RESULT serializeRoutable<Stream>(Stream*, Routable*);                                      \
    template ZEVO_RESULT serializeMixerStrip<Stream>(Stream*, MixerStrip*);                                  \
    template ZEVO_RESULT serializeInputBus<Stream>(Stream*, InputBusModel*);                                 \
    template ZEVO_RESULT serializeGroupBus<Stream>(Stream*, GroupBusModel*);                                 \
    template ZEVO_RESULT serializeReturnBus<Stream>(Stream*, ReturnBusModel*);                               \
    template ZEVO_RESULT serializeMasterBus<Stream>(Stream*, MasterBusModel*, RuntimeBankModel*);            \
    template ZEVO_RESULT serializeVCA<Stream>(Stream*, VCAModel*);                                           \
    template ZEVO_RESULT serializeSnapshot<Stream>(Stream*, SnapshotModel*);
ZEVO_INSTANTIATE_MIXER_CHUNKS(RIFF::ReadStream)
ZEVO_INSTANTIATE_MIXER_CHUNKS(RIFF::WriteStream)
#undef ZEVO_INSTANTIATE_MIXER_CHUNKS

} // namespace Zevo
