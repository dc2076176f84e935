/*
 * Turns the system, event and mixer monitoring records into bytes and back. The layouts are
 * written by templates over the sink, so one body serves both Serializer and BlockWriter; the
 * ChunkFileReader methods repeat that field order by hand. A record opens with its version and
 * time, and the version decides which later fields are present. Arrays pass through readCounted
 * and writeEntries, which hand each element to the reader or overload for its type. A field added
 * on one side needs the same place on the other, since no field names or offsets are stored.
 */
#include "zevo_monitoring_records.h"

#include "zevo_block_writer.h"

namespace Zevo {

// Also the default of EventInstanceData::attributes, so an entry read without its Has3D bit comes
// back with this orientation and not with zero vectors.
Attributes3D defaultMonitoringAttributes()
{
    Attributes3D a = {};
    a.forward.z = 1.0f;
    a.up.y = 1.0f;
    return a;
}

namespace {

/// A counted array whose count comes from a peer: a negative count gives 13 and a count the bytes left
/// cannot hold at `minimumBytes` per element gives 17, before any memory is taken. Each element starts
/// from its defaults.
template <typename T, typename ReadElement>
ZEVO_RESULT readCounted(ChunkFileReader* r, DynamicArray<T>* array, uint64_t minimumBytes, ReadElement readElement)
{
    int32_t count = 0;
    ZEVO_CHECK_RESULT(r->readInt(&count));
    // Tested before the cast below, where -1 would turn into a huge unsigned number.
    if (count < 0)
        return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
    // Worked in 64 bits, so the product cannot wrap even for the largest count. With 40 bytes left
    // and 18 per element, a count of 3 needs 54 and is refused, while 2 needs 36 and goes on.
    if ((uint64_t)count * minimumBytes > r->bytesLeft())
        return ZEVO_TRACE(ZEVO_ERR_FILE_CHUNK_END);
    ZEVO_CHECK_RESULT(array->resize(count));
    for (int32_t i = 0; i < count; i++) {
        (*array)[i] = T();
        // A failing element ends the read with the array already at its full count, so after an
        // error the contents are not to be used.
        ZEVO_CHECK_RESULT(readElement(r, &(*array)[i]));
    }
    return ZEVO_OK;
}

/// A signed byte read from a u8 and refused with 13 outside 0..limit.
ZEVO_RESULT readSmallCount(ChunkFileReader* r, int32_t limit, int32_t* count)
{
    uint8_t byte = 0;
    ZEVO_CHECK_RESULT(r->readU8(&byte));
    // Bytes 0x80 to 0xFF become -128 to -1 and fail the lower test. With a limit of 32, 0x20 is
    // accepted, 0x21 is too large and 0xFF counts as -1.
    const int32_t value = (int8_t)byte;
    if (value < 0 || value > limit)
        return ZEVO_TRACE(ZEVO_ERR_FILE_BAD);
    *count = value;
    return ZEVO_OK;
}


// The target is reset first, so channels past the count hold defaults and not the levels of an
// earlier read. The limit on the count keeps the index below within 0 to 31.
ZEVO_RESULT readLevels(ChunkFileReader* r, DspMeteringInfo* levels)
{
    *levels = DspMeteringInfo();
    int32_t channels = 0;
    ZEVO_CHECK_RESULT(readSmallCount(r, MONITORING_MAX_CHANNELS, &channels));
    levels->numchannels = (short)channels;
    for (int32_t c = 0; c < channels; c++) {
        // Peak and rms alternate: two channels are stored as peak 0, rms 0, peak 1, rms 1.
        ZEVO_CHECK_RESULT(r->readLevel16(&levels->peaklevel[c]));
        ZEVO_CHECK_RESULT(r->readLevel16(&levels->rmslevel[c]));
    }
    return ZEVO_OK;
}

template <typename W> ZEVO_RESULT writeLevels(W& s, const DspMeteringInfo& levels)
{
    // Tested before the count is narrowed to a byte and before the arrays are indexed, so a count
    // that readLevels would refuse stops the record here.
    if (!ZEVO_ASSERT(levels.numchannels >= 0 && levels.numchannels <= MONITORING_MAX_CHANNELS))
        return ZEVO_ERR_INTERNAL;
    ZEVO_CHECK_RESULT(s.writeU8((uint8_t)levels.numchannels));
    for (int c = 0; c < levels.numchannels; c++) {
        ZEVO_CHECK_RESULT(s.writeLevel16(levels.peaklevel[c]));
        ZEVO_CHECK_RESULT(s.writeLevel16(levels.rmslevel[c]));
    }
    return ZEVO_OK;
}

ZEVO_RESULT readEventModel(ChunkFileReader* r, ModelData* e)
{
    ZEVO_CHECK_RESULT(r->readGuid(&e->eventId));
    ZEVO_CHECK_RESULT(r->readVarintPlusOne(&e->instanceCount));
    ZEVO_CHECK_RESULT(r->readVarintPlusOne(&e->playingInstanceCount));
    // With nothing playing the entry ends here, and the last three fields keep the zeros
    // readCounted gave them. This shortest form is 16 id bytes and one for each of the two counts,
    // the 18 that readCounted is given.
    if (e->playingInstanceCount == 0)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(r->readVarintPlusOne(&e->playingInstanceStartIndex));
    ZEVO_CHECK_RESULT(r->readVarintPlusOne(&e->parameterCount));
    ZEVO_CHECK_RESULT(r->readVarintPlusOne(&e->parameterStartIndex));
    return ZEVO_OK;
}

template <typename W> ZEVO_RESULT writeEntry(W& s, const ModelData& e)
{
    ZEVO_CHECK_RESULT(s.writeGuid(e.eventId));
    ZEVO_CHECK_RESULT(s.writeVarintPlusOne(e.instanceCount));
    ZEVO_CHECK_RESULT(s.writeVarintPlusOne(e.playingInstanceCount));
    // Has to stay the same test as in readEventModel, or the two lose step. A start index or
    // parameter count set on a model with no playing instance is not carried and reads back as 0.
    if (e.playingInstanceCount == 0)
        return ZEVO_OK;
    ZEVO_CHECK_RESULT(s.writeVarintPlusOne(e.playingInstanceStartIndex));
    ZEVO_CHECK_RESULT(s.writeVarintPlusOne(e.parameterCount));
    ZEVO_CHECK_RESULT(s.writeVarintPlusOne(e.parameterStartIndex));
    return ZEVO_OK;
}

ZEVO_RESULT readEventInstance(ChunkFileReader* r, EventInstanceData* e)
{
    ZEVO_CHECK_RESULT(r->readU32(&e->handle));
    // Read this early because four of its bits decide which later fields follow. A field whose bit
    // is clear keeps its default.
    ZEVO_CHECK_RESULT(r->readX16(&e->flags));
    if (e->flags & EventInstanceMonitoring_Has3D)
        ZEVO_CHECK_RESULT(r->readAttributes3D(&e->attributes));
    ZEVO_CHECK_RESULT(r->readVarintPlusOne(&e->timelinePositionMs));
    ZEVO_CHECK_RESULT(r->readVarintPlusOne(&e->realChannels));
    ZEVO_CHECK_RESULT(r->readVarintPlusOne(&e->allChannels));
    ZEVO_CHECK_RESULT(r->readVarintPlusOne(&e->firstParameterValue));
    if (e->flags & EventInstanceMonitoring_HasExtraValue)
        ZEVO_CHECK_RESULT(r->readU32(&e->extraValue));
    // Handle and event id travel under one bit, so a parent is either given by both or left at 0
    // and a zero id.
    if (e->flags & EventInstanceMonitoring_HasParent) {
        ZEVO_CHECK_RESULT(r->readU32(&e->parentHandle));
        ZEVO_CHECK_RESULT(r->readGuid(&e->parentEventId));
    }
    if (e->flags & EventInstanceMonitoring_HasInstruments) {
        ZEVO_CHECK_RESULT(r->readVarintPlusOne(&e->firstInstrument));
        ZEVO_CHECK_RESULT(r->readVarintPlusOne(&e->instrumentCount));
    }
    return ZEVO_OK;
}

// The flags come from the caller here and are not derived from the values, unlike in the mixer's
// entries. A parent handle set without its bit is dropped, and a set bit writes its fields even
// when they are zero.
template <typename W> ZEVO_RESULT writeEntry(W& s, const EventInstanceData& e)
{
    ZEVO_CHECK_RESULT(s.writeU32(e.handle));
    ZEVO_CHECK_RESULT(s.writeX16(e.flags));
    if (e.flags & EventInstanceMonitoring_Has3D)
        ZEVO_CHECK_RESULT(s.writeAttributes3D(e.attributes));
    ZEVO_CHECK_RESULT(s.writeVarintPlusOne(e.timelinePositionMs));
    ZEVO_CHECK_RESULT(s.writeVarintPlusOne(e.realChannels));
    ZEVO_CHECK_RESULT(s.writeVarintPlusOne(e.allChannels));
    ZEVO_CHECK_RESULT(s.writeVarintPlusOne(e.firstParameterValue));
    if (e.flags & EventInstanceMonitoring_HasExtraValue)
        ZEVO_CHECK_RESULT(s.writeU32(e.extraValue));
    if (e.flags & EventInstanceMonitoring_HasParent) {
        ZEVO_CHECK_RESULT(s.writeU32(e.parentHandle));
        ZEVO_CHECK_RESULT(s.writeGuid(e.parentEventId));
    }
    // Depends on the bit alone, not on the record's version: a version 2 record with the bit set
    // still carries these two numbers, although its instruments array is not written.
    if (e.flags & EventInstanceMonitoring_HasInstruments) {
        ZEVO_CHECK_RESULT(s.writeVarintPlusOne(e.firstInstrument));
        ZEVO_CHECK_RESULT(s.writeVarintPlusOne(e.instrumentCount));
    }
    return ZEVO_OK;
}

// There is no optional part; the smallest entry is reckoned as 16 id bytes and one for each value,
// 18 in all.
ZEVO_RESULT readInstrument(ChunkFileReader* r, InstrumentData* e)
{
    ZEVO_CHECK_RESULT(r->readGuid(&e->instrumentId));
    ZEVO_CHECK_RESULT(r->readX16(&e->firstValue));
    ZEVO_CHECK_RESULT(r->readX16(&e->secondValue));
    return ZEVO_OK;
}

template <typename W> ZEVO_RESULT writeEntry(W& s, const InstrumentData& e)
{
    ZEVO_CHECK_RESULT(s.writeGuid(e.instrumentId));
    ZEVO_CHECK_RESULT(s.writeX16(e.firstValue));
    ZEVO_CHECK_RESULT(s.writeX16(e.secondValue));
    return ZEVO_OK;
}

// Flag bits of the mixer record's entries; the writer derives them from the values.
const uint8_t LEVEL_HAS_HANDLE = 0x1;
// Has the same value as BUS_HAS_TIMES. The two do not clash, because effects and buses lie in
// separate arrays and each entry reader tests its own set; only LEVEL_HAS_HANDLE is common to
// both.
const uint8_t EFFECT_HAS_LEVELS = 0x2;
const uint8_t BUS_HAS_TIMES = 0x2;
const uint8_t BUS_HAS_INPUT = 0x4;
const uint8_t BUS_HAS_OUTPUT = 0x8;

ZEVO_RESULT readEffectLevels(ChunkFileReader* r, EffectData* e)
{
    ZEVO_CHECK_RESULT(r->readGuid(&e->effectId));
    uint8_t flags = 0;
    ZEVO_CHECK_RESULT(r->readU8(&flags));
    if (flags & LEVEL_HAS_HANDLE)
        ZEVO_CHECK_RESULT(r->readU32(&e->instanceHandle));
    if (flags & EFFECT_HAS_LEVELS)
        ZEVO_CHECK_RESULT(readLevels(r, &e->levels));
    return ZEVO_OK;
}

template <typename W> ZEVO_RESULT writeEntry(W& s, const EffectData& e)
{
    // Handle 7 with two channels gives 0x1 | 0x2 = 0x3. Handle 0 without channels gives 0, and the
    // entry is then just the id and this byte, 17 bytes, the minimum used on reading.
    const uint8_t flags = (e.instanceHandle ? LEVEL_HAS_HANDLE : 0) | (e.levels.numchannels > 0 ? EFFECT_HAS_LEVELS : 0);
    ZEVO_CHECK_RESULT(s.writeGuid(e.effectId));
    ZEVO_CHECK_RESULT(s.writeU8(flags));
    if (flags & LEVEL_HAS_HANDLE)
        ZEVO_CHECK_RESULT(s.writeU32(e.instanceHandle));
    if (flags & EFFECT_HAS_LEVELS)
        ZEVO_CHECK_RESULT(writeLevels(s, e.levels));
    return ZEVO_OK;
}

/// The carried loudness values in order: the five readings, the histogram, the maximum true peak.
const int LOUDNESS_VALUES = 72;

// A loudness entry has no flag byte: its values are present each time, 4 * 72 = 288 bytes of
// floats after the id and the handle.
ZEVO_RESULT readLoudness(ChunkFileReader* r, LoudnessData* e)
{
    ZEVO_CHECK_RESULT(r->readGuid(&e->effectId));
    ZEVO_CHECK_RESULT(r->readX16(&e->instanceHandle));
    ZEVO_DSP_LOUDNESS_INFO& l = e->loudness;
    // The order of these pointers is the order in the bytes, so it has to match the head array in
    // the writer.
    float* const head[5] = { &l.momentary, &l.shortTerm, &l.integrated, &l.range10thPercentile, &l.range95thPercentile };
    for (float* value : head)
        ZEVO_CHECK_RESULT(r->readFloat(value));
    for (float& bin : l.histogram)
        ZEVO_CHECK_RESULT(r->readFloat(&bin));
    ZEVO_CHECK_RESULT(r->readFloat(&l.maxPeak));
    return ZEVO_OK;
}

template <typename W> ZEVO_RESULT writeEntry(W& s, const LoudnessData& e)
{
    ZEVO_CHECK_RESULT(s.writeGuid(e.effectId));
    ZEVO_CHECK_RESULT(s.writeX16(e.instanceHandle));
    const ZEVO_DSP_LOUDNESS_INFO& l = e.loudness;
    const float head[5] = { l.momentary, l.shortTerm, l.integrated, l.range10thPercentile, l.range95thPercentile };
    // Copied out as the floats lie in memory, while the reader takes them back one readFloat at a
    // time; both must agree on four bytes a value and the same byte order.
    ZEVO_CHECK_RESULT(s.write(head, sizeof(head)));
    ZEVO_CHECK_RESULT(s.write(l.histogram, sizeof(l.histogram)));
    ZEVO_CHECK_RESULT(s.writeFloat(l.maxPeak));
    return ZEVO_OK;
}

ZEVO_RESULT readBusLevels(ChunkFileReader* r, BusData* e)
{
    ZEVO_CHECK_RESULT(r->readGuid(&e->busId));
    uint8_t flags = 0;
    ZEVO_CHECK_RESULT(r->readU8(&flags));
    if (flags & LEVEL_HAS_HANDLE)
        ZEVO_CHECK_RESULT(r->readU32(&e->instanceHandle));
    if (flags & BUS_HAS_TIMES) {
        // Both times are signed and follow together. When the bit is clear they stay 0.
        ZEVO_CHECK_RESULT(r->readSignedX16(&e->processingTime));
        ZEVO_CHECK_RESULT(r->readSignedX16(&e->ownProcessingTime));
    }
    if (flags & BUS_HAS_INPUT)
        ZEVO_CHECK_RESULT(readLevels(r, &e->inputLevels));
    if (flags & BUS_HAS_OUTPUT)
        ZEVO_CHECK_RESULT(readLevels(r, &e->outputLevels));
    return ZEVO_OK;
}

template <typename W> ZEVO_RESULT writeEntry(W& s, const BusData& e)
{
    // Built from the values so that the flags cannot disagree with what is written. With handle 0,
    // times 0 and 5, no input channels and two output channels the result is 0x2 | 0x8 = 0xA.
    uint8_t flags = 0;
    if (e.instanceHandle)
        flags |= LEVEL_HAS_HANDLE;
    // One non-zero time is enough to send both, as they share a bit.
    if (e.processingTime || e.ownProcessingTime)
        flags |= BUS_HAS_TIMES;
    if (e.inputLevels.numchannels > 0)
        flags |= BUS_HAS_INPUT;
    if (e.outputLevels.numchannels > 0)
        flags |= BUS_HAS_OUTPUT;
    ZEVO_CHECK_RESULT(s.writeGuid(e.busId));
    ZEVO_CHECK_RESULT(s.writeU8(flags));
    if (flags & LEVEL_HAS_HANDLE)
        ZEVO_CHECK_RESULT(s.writeU32(e.instanceHandle));
    if (flags & BUS_HAS_TIMES) {
        ZEVO_CHECK_RESULT(s.writeSignedX16(e.processingTime));
        ZEVO_CHECK_RESULT(s.writeSignedX16(e.ownProcessingTime));
    }
    if (flags & BUS_HAS_INPUT)
        ZEVO_CHECK_RESULT(writeLevels(s, e.inputLevels));
    if (flags & BUS_HAS_OUTPUT)
        ZEVO_CHECK_RESULT(writeLevels(s, e.outputLevels));
    return ZEVO_OK;
}

// The writeEntry overloads must stay above writeEntries. A template's ordinary lookup sees only
// what is declared before it, and argument-dependent lookup does not reach into an unnamed
// namespace.
template <typename W> ZEVO_RESULT writeEntry(W& s, const ZEVO_GUID& id)
{
    return s.writeGuid(id);
}

template <typename W> ZEVO_RESULT writeEntry(W& s, uint32_t value)
{
    return s.writeU32(value);
}

/// A counted array: the count as an i32, then each element.
template <typename W, typename T> ZEVO_RESULT writeEntries(W& s, const DynamicArray<T>& array)
{
    // An empty array is still written, as a count of 0, because the reader expects a count at this
    // place.
    ZEVO_CHECK_RESULT(s.writeInt(array.count()));
    const T* data = array.data();
    for (int32_t i = 0; i < array.count(); i++)
        ZEVO_CHECK_RESULT(writeEntry(s, data[i]));
    return ZEVO_OK;
}

// The version inside the record picks the layout, so a record read in an older form can be written
// again in that form.
template <typename W> ZEVO_RESULT writeSystemRecord(W& s, const SystemMonitoringData& d)
{
    // Version 1 carries exactly one listener and no count.
    const int32_t listeners = d.version >= 2 ? d.listenerCount : 1;
    // Guards both the cast to a byte and the indexing of listeners. In version 1 listeners[0] goes
    // out whatever listenerCount holds.
    if (!ZEVO_ASSERT(listeners >= 0 && listeners <= MONITORING_MAX_LISTENERS))
        return ZEVO_ERR_INTERNAL;
    ZEVO_CHECK_RESULT(s.writeU32(d.version));
    ZEVO_CHECK_RESULT(s.writeU64(d.time));
    if (d.version >= 2)
        ZEVO_CHECK_RESULT(s.writeU8((uint8_t)listeners));
    for (int32_t i = 0; i < listeners; i++)
        ZEVO_CHECK_RESULT(s.writeAttributes3D(d.listeners[i]));
    ZEVO_CHECK_RESULT(s.writeX16(d.is3D));
    ZEVO_CHECK_RESULT(s.writeU32(d.memoryInUse));
    ZEVO_CHECK_RESULT(s.writeSignedX16(d.mixerBufferMicroseconds));
    ZEVO_CHECK_RESULT(s.writeSignedX16(d.updatePeriodMicroseconds));
    ZEVO_CHECK_RESULT(s.write(d.cpuUsage, sizeof(d.cpuUsage)));
    if (d.version >= 3)
        ZEVO_CHECK_RESULT(s.write(d.fileUsage, sizeof(d.fileUsage)));
    return ZEVO_OK;
}

template <typename W> ZEVO_RESULT writeEventRecord(W& s, const EventMonitoringData& d)
{
    ZEVO_CHECK_RESULT(s.writeU32(d.version));
    ZEVO_CHECK_RESULT(s.writeU64(d.time));
    ZEVO_CHECK_RESULT(writeEntries(s, d.eventModels));
    ZEVO_CHECK_RESULT(writeEntries(s, d.eventInstances));
    ZEVO_CHECK_RESULT(writeEntries(s, d.paramGuids));
    ZEVO_CHECK_RESULT(writeEntries(s, d.parameterValues));
    // Below version 3 the instruments are left out without an error, and the reader stops at the
    // same point.
    if (d.version >= 3)
        ZEVO_CHECK_RESULT(writeEntries(s, d.instruments));
    return ZEVO_OK;
}

template <typename W> ZEVO_RESULT writeMixerRecord(W& s, const MixerMonitoringData& d)
{
    ZEVO_CHECK_RESULT(s.writeU32(d.version));
    ZEVO_CHECK_RESULT(s.writeU64(d.time));
    ZEVO_CHECK_RESULT(writeEntries(s, d.effects));
    ZEVO_CHECK_RESULT(writeEntries(s, d.loudnessMeters));
    ZEVO_CHECK_RESULT(writeEntries(s, d.buses));
    return ZEVO_OK;
}

// The number is stored even when it is refused, so the caller can see which version arrived. A
// refusal is returned plainly, not through ZEVO_TRACE, and the three readers pass it on in the
// same way.
ZEVO_RESULT readVersion(ChunkFileReader* r, uint32_t lowest, uint32_t highest, uint32_t* version)
{
    ZEVO_CHECK_RESULT(r->readU32(version));
    return *version >= lowest && *version <= highest ? ZEVO_OK : ZEVO_ERR_FILE_VERSION;
}

} // namespace

ZEVO_RESULT ChunkFileReader::readSystemMonitoringData(SystemMonitoringData* value)
{
    SystemMonitoringData& d = *value;
    ZEVO_RESULT result = readVersion(this, 1, SYSTEM_MONITORING_VERSION, &d.version);
    if (result != ZEVO_OK)
        return result;
    ZEVO_CHECK_RESULT(readU64(&d.time));
    // Stands for version 1, which has no count in its bytes; from version 2 on the stored count
    // replaces it and may be 0.
    d.listenerCount = 1;
    if (d.version >= 2)
        ZEVO_CHECK_RESULT(readSmallCount(this, MONITORING_MAX_LISTENERS, &d.listenerCount));
    // Listeners past the count are not touched, so a reused record can still hold older ones
    // there; listenerCount says how many belong to this record.
    for (int32_t i = 0; i < d.listenerCount; i++)
        ZEVO_CHECK_RESULT(readAttributes3D(&d.listeners[i]));
    ZEVO_CHECK_RESULT(readX16(&d.is3D));
    ZEVO_CHECK_RESULT(readU32(&d.memoryInUse));
    ZEVO_CHECK_RESULT(readSignedX16(&d.mixerBufferMicroseconds));
    ZEVO_CHECK_RESULT(readSignedX16(&d.updatePeriodMicroseconds));
    for (float& usage : d.cpuUsage)
        ZEVO_CHECK_RESULT(readFloat(&usage));
    // The loop runs for older versions too, so that a reused record does not keep file counters
    // the bytes did not supply.
    for (uint64_t& usage : d.fileUsage) {
        usage = 0;
        if (d.version >= 3)
            ZEVO_CHECK_RESULT(readU64(&usage));
    }
    return ZEVO_OK;
}

// No length or end mark is put around the record; where it ends follows only from its contents.
ZEVO_RESULT Serializer::writeSystemMonitoringData(const SystemMonitoringData& value)
{
    return writeSystemRecord(*this, value);
}

ZEVO_RESULT ChunkFileReader::readEventMonitoringData(EventMonitoringData* value)
{
    EventMonitoringData& d = *value;
    ZEVO_RESULT result = readVersion(this, 2, EVENT_MONITORING_VERSION, &d.version);
    if (result != ZEVO_OK)
        return result;
    ZEVO_CHECK_RESULT(readU64(&d.time));
    ZEVO_CHECK_RESULT(readCounted(this, &d.eventModels, 18, readEventModel));
    // The minimum of 9 is the four-byte handle and one byte each for the flags and the four
    // plus-one numbers, with no optional field present.
    ZEVO_CHECK_RESULT(readCounted(this, &d.eventInstances, 9, readEventInstance));
    ZEVO_CHECK_RESULT(readCounted(this, &d.paramGuids, 16, [](ChunkFileReader* r, ZEVO_GUID* id) { return r->readGuid(id); }));
    ZEVO_CHECK_RESULT(readCounted(this, &d.parameterValues, 4, [](ChunkFileReader* r, uint32_t* v) { return r->readU32(v); }));
    // A version 2 record has no such array, and without this a reused target would show the
    // instruments of an earlier read.
    d.instruments.clear();
    if (d.version >= 3)
        ZEVO_CHECK_RESULT(readCounted(this, &d.instruments, 18, readInstrument));
    return ZEVO_OK;
}

ZEVO_RESULT Serializer::writeEventMonitoringData(const EventMonitoringData& value)
{
    return writeEventRecord(*this, value);
}

ZEVO_RESULT ChunkFileReader::readMixerMonitoringData(MixerMonitoringData* value)
{
    MixerMonitoringData& d = *value;
    // Lowest and highest are the same, so exactly one version is accepted and no field below
    // depends on it.
    ZEVO_RESULT result = readVersion(this, MIXER_MONITORING_VERSION, MIXER_MONITORING_VERSION, &d.version);
    if (result != ZEVO_OK)
        return result;
    ZEVO_CHECK_RESULT(readU64(&d.time));
    ZEVO_CHECK_RESULT(readCounted(this, &d.effects, 17, readEffectLevels));
    // Comes to 16 + 1 + 288 = 305 bytes. LOUDNESS_VALUES has to follow any change to the floats
    // read, or this floor is wrong.
    ZEVO_CHECK_RESULT(readCounted(this, &d.loudnessMeters, 16 + 1 + 4 * LOUDNESS_VALUES, readLoudness));
    ZEVO_CHECK_RESULT(readCounted(this, &d.buses, 17, readBusLevels));
    return ZEVO_OK;
}

ZEVO_RESULT Serializer::writeMixerMonitoringData(const MixerMonitoringData& value)
{
    return writeMixerRecord(*this, value);
}

namespace Monitoring {

// The templates above are visible only in this file, so these overloads open them to other code.
// BlockWriter has to offer the writing methods they call under the same names as Serializer.
ZEVO_RESULT writeRecord(BlockWriter& out, const SystemMonitoringData& record)
{
    return writeSystemRecord(out, record);
}

ZEVO_RESULT writeRecord(BlockWriter& out, const EventMonitoringData& record)
{
    return writeEventRecord(out, record);
}

// If a bus fails, say on a channel count of 33, the fields before it have already been handed to
// the block.
ZEVO_RESULT writeRecord(BlockWriter& out, const MixerMonitoringData& record)
{
    return writeMixerRecord(out, record);
}

} // namespace Monitoring

} // namespace Zevo
