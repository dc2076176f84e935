/*
 * Checks how the system, event and mixer monitoring records are written to bytes and read back.
 * Builder functions fill a record with known values, writeRecord serializes it, and readRecord
 * parses the bytes and reports how many are left over. On that base the tests cover round trips in
 * the different record versions, the compact form of default values and the refusal of broken
 * payloads. The last test compares the output with byte strings spelled out by hand, both from the
 * serializers and from finished packets. A change to a field, its order or its encoding therefore
 * has to be made in the expected bytes as well.
 */
#include "zevo_monitoring_records.h"

#include "zevo_memory.h"
#include "zevo_monitoring_module.h"
#include "zevo_profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

using namespace Zevo;

namespace {

using Bytes = std::vector<uint8_t>;

// Puts the number at both ends of the GUID, so a read that is shifted or cut short gives a
// different id. The last byte holds only the low 8 bits, enough for the small numbers used here.
ZEVO_GUID id(uint32_t n)
{
    ZEVO_GUID g = {};
    g.Data1 = n;
    g.Data4[7] = (unsigned char)n;
    return g;
}

/// Writes with both serializers: the measured size must equal the bytes written.
template <typename Write> Bytes writeRecord(Write write)
{
    // `write` runs twice, first to measure and then to store, so it must give the same output each
    // time and leave the record alone.
    MeasuringSerializer measure;
    EXPECT_EQ(write(measure), ZEVO_OK);
    MemorySerializer memory;
    EXPECT_EQ(write(memory), ZEVO_OK);
    EXPECT_EQ((uint64_t)memory.size(), measure.size());
    // Copies the bytes out, as the serializer and its buffer end with this function.
    return Bytes(memory.data(), memory.data() + memory.size());
}

// Parses `bytes` into `record` and returns the reader's result without judging it, so it serves
// good and broken input. If asked, it reports the unread bytes, also after a failed read.
template <typename Record, typename Read> ZEVO_RESULT readRecord(const Bytes& bytes, Record* record, Read read, uint64_t* left = nullptr)
{
    // An empty vector may give a null data pointer. The reader gets the address of this byte
    // instead, with a length of 0.
    static const uint8_t empty = 0;
    ChunkFileReader reader(bytes.empty() ? &empty : bytes.data(), (unsigned int)bytes.size(), nullptr);
    const ZEVO_RESULT result = read(reader, record);
    if (left)
        *left = reader.bytesLeft();
    return result;
}

auto readSystem = [](ChunkFileReader& r, SystemMonitoringData* d) { return r.readSystemMonitoringData(d); };
auto readEvents = [](ChunkFileReader& r, EventMonitoringData* d) { return r.readEventMonitoringData(d); };
auto readMixer = [](ChunkFileReader& r, MixerMonitoringData* d) { return r.readMixerMonitoringData(d); };

// Starts from the defaults, so forward and up stay valid, and sets a position and a velocity that
// differ from zero.
Attributes3D placed(float x)
{
    Attributes3D a = defaultMonitoringAttributes();
    a.position = { x, 2.0f, -3.0f };
    a.velocity = { 0.5f, 0.0f, 0.0f };
    return a;
}

// Fills every field whatever the version. A field that an older version doesn't carry thus shows
// up as a difference between what was written and what is read.
SystemMonitoringData systemRecord(uint32_t version)
{
    SystemMonitoringData d;
    d.version = version;
    // Needs more than 32 bits, as does the second file usage value below, so a value cut to its
    // low half would be noticed.
    d.time = 0x123456789ull;
    d.listenerCount = 2;
    d.listeners[0] = placed(1.0f);
    d.listeners[1] = placed(-7.0f);
    d.is3D = 1;
    d.memoryInUse = 4000000;
    // 10666 fits the two-byte signed form and 20000 doesn't, so one record covers both lengths.
    d.mixerBufferMicroseconds = 10666;
    d.updatePeriodMicroseconds = 20000;
    for (int i = 0; i < 5; i++)
        d.cpuUsage[i] = 0.25f * (float)(i + 1);
    d.fileUsage[0] = 100;
    d.fileUsage[1] = 5000000000ull;
    d.fileUsage[2] = 7;
    return d;
}

bool sameAttributes(const Attributes3D& a, const Attributes3D& b)
{
    // Compares bits, not numbers: the floats are expected to come back exactly, without tolerance.
    return memcmp(&a, &b, sizeof(a)) == 0;
}

// Writes one record in each of three versions and checks its size and what the reader makes of it.
// Version 1 has a single listener and no count, version 2 adds a count byte and further listeners,
// and version 3 adds three 64-bit file usage values. That gives 92, 141 and 165 bytes.
TEST(MonitoringRecords, SystemRecordKeepsWhatEachVersionCarries)
{
    struct Case
    {
        uint32_t version;
        int listenersRead;
        bool fileUsageRead;
        size_t size;
    };
    // X16 values take two bytes below 0x8000 and four above; signed ones carry the sign in that range
    const Case cases[] = {
        { 1, 1, false, 4 + 8 + 48 + 2 + 4 + 2 + 4 + 20 },
        { 2, 2, false, 4 + 8 + 1 + 96 + 2 + 4 + 2 + 4 + 20 },
        { 3, 2, true, 4 + 8 + 1 + 96 + 2 + 4 + 2 + 4 + 20 + 24 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const SystemMonitoringData written = systemRecord(c.version);
        const Bytes bytes = writeRecord([&](Serializer& s) { return s.writeSystemMonitoringData(written); });
        SystemMonitoringData read;
        // A leftover value in the target. For versions 1 and 2 the reader has to set it to zero,
        // not leave it.
        read.fileUsage[0] = 99;
        // Starts at 1, so the check for 0 can't pass by accident if the value is never set.
        uint64_t left = 1;
        ASSERT_EQ(readRecord(bytes, &read, readSystem, &left), ZEVO_OK);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(bytes.size(), c.size);
        EXPECT_EQ(read.version, c.version);
        EXPECT_EQ(read.time, written.time);
        ASSERT_EQ(read.listenerCount, c.listenersRead);
        for (int i = 0; i < c.listenersRead; i++)
            EXPECT_TRUE(sameAttributes(read.listeners[i], written.listeners[i]));
        EXPECT_EQ(read.is3D, 1u);
        EXPECT_EQ(read.memoryInUse, written.memoryInUse);
        EXPECT_EQ(read.mixerBufferMicroseconds, 10666);
        EXPECT_EQ(read.updatePeriodMicroseconds, 20000);
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(read.cpuUsage[i], written.cpuUsage[i]);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(read.fileUsage[i], c.fileUsageRead ? written.fileUsage[i] : 0u);
    }
}

// Fills a record with two event models and two instances, one with all the optional fields and one
// with none. The round trip, the broken payloads and the exact-bytes test all use it, so a new
// value here also changes expectedEventBytes.
void fillEventRecord(uint32_t version, EventMonitoringData& d)
{
    d.version = version;
    d.time = 96000;
    EXPECT_EQ(d.eventModels.resize(2), ZEVO_OK);
    d.eventModels[0].eventId = id(1);
    d.eventModels[0].instanceCount = 3;
    d.eventModels[0].playingInstanceCount = 2;
    d.eventModels[0].playingInstanceStartIndex = 0;
    d.eventModels[0].parameterCount = 1;
    d.eventModels[0].parameterStartIndex = 0;
    d.eventModels[1].eventId = id(2);
    d.eventModels[1].instanceCount = 1; // loaded but not playing: no indices carried
    EXPECT_EQ(d.eventInstances.resize(2), ZEVO_OK);
    EventInstanceData& a = d.eventInstances[0];
    a.handle = 0x20001;
    // Together the bits make 0x9A1. Each named bit announces an optional field of the entry, and a
    // reader knows from the flags which fields follow.
    a.flags = 0x1 | EventInstanceMonitoring_Has3D | EventInstanceMonitoring_HasExtraValue
        | EventInstanceMonitoring_HasParent | EventInstanceMonitoring_HasInstruments;
    a.attributes = placed(4.0f);
    a.timelinePositionMs = 1500;
    a.realChannels = 2;
    a.allChannels = 3;
    a.firstParameterValue = 0;
    a.extraValue = 77;
    a.parentHandle = 0x30001;
    a.parentEventId = id(9);
    a.firstInstrument = 0;
    a.instrumentCount = 1;
    EventInstanceData& b = d.eventInstances[1];
    b.handle = 0x20002;
    b.flags = 0x4; // a state bit only: no optional field
    b.timelinePositionMs = 0;
    // The second instance begins at value 1 and the first at value 0, so each points to its own
    // entry of parameterValues.
    b.firstParameterValue = 1;
    EXPECT_EQ(d.paramGuids.resize(1), ZEVO_OK);
    d.paramGuids[0] = id(5);
    EXPECT_EQ(d.parameterValues.resize(2), ZEVO_OK);
    float half = 0.5f;
    // Parameter values are kept as raw 32-bit patterns. The first is made from a float by copying
    // its bits, the second is the pattern of 1.0 written out.
    memcpy(&d.parameterValues[0], &half, 4);
    d.parameterValues[1] = 0x3f800000u;
    EXPECT_EQ(d.instruments.resize(1), ZEVO_OK);
    d.instruments[0].instrumentId = id(7);
    // 48000 is above 0x7FFF and takes the four-byte form, while the 1 below takes two bytes.
    d.instruments[0].firstValue = 48000;
    d.instruments[0].secondValue = 1;
}

// Runs the same record through versions 2 and 3. The instance entries must come back alike in
// both; the difference is the instruments array, which version 2 doesn't carry.
TEST(MonitoringRecords, EventRecordRoundTripsItsEntriesAndOptionalFields)
{
    for (uint32_t version : { 2u, 3u }) {
        SCOPED_TRACE(version);
        EventMonitoringData written;
        fillEventRecord(version, written);
        const Bytes bytes = writeRecord([&](Serializer& s) { return s.writeEventMonitoringData(written); });
        EventMonitoringData read;
        EXPECT_EQ(read.instruments.resize(4), ZEVO_OK); // stale entries are dropped below version 3
        uint64_t left = 1;
        ASSERT_EQ(readRecord(bytes, &read, readEvents, &left), ZEVO_OK);
        EXPECT_EQ(left, 0u);
        ASSERT_EQ(read.eventModels.count(), 2);
        EXPECT_EQ(read.eventModels[0].eventId, id(1));
        EXPECT_EQ(read.eventModels[0].instanceCount, 3);
        EXPECT_EQ(read.eventModels[0].playingInstanceCount, 2);
        EXPECT_EQ(read.eventModels[0].parameterCount, 1);
        EXPECT_EQ(read.eventModels[1].playingInstanceCount, 0);
        EXPECT_EQ(read.eventModels[1].parameterCount, 0);
        ASSERT_EQ(read.eventInstances.count(), 2);
        const EventInstanceData& a = read.eventInstances[0];
        EXPECT_EQ(a.handle, 0x20001u);
        EXPECT_EQ(a.flags, written.eventInstances[0].flags);
        EXPECT_TRUE(sameAttributes(a.attributes, placed(4.0f)));
        EXPECT_EQ(a.timelinePositionMs, 1500);
        EXPECT_EQ(a.realChannels, 2);
        EXPECT_EQ(a.allChannels, 3);
        EXPECT_EQ(a.extraValue, 77u);
        EXPECT_EQ(a.parentHandle, 0x30001u);
        EXPECT_EQ(a.parentEventId, id(9));
        EXPECT_EQ(a.instrumentCount, 1);
        const EventInstanceData& b = read.eventInstances[1];
        EXPECT_EQ(b.flags, 0x4u);
        // Without the 3D bit no attributes are on the wire, so the reader has to supply the
        // defaults: forward along z and up along y, not zeros.
        EXPECT_TRUE(sameAttributes(b.attributes, defaultMonitoringAttributes()));
        EXPECT_EQ(b.attributes.forward.z, 1.0f);
        EXPECT_EQ(b.attributes.up.y, 1.0f);
        EXPECT_EQ(b.parentHandle, 0u);
        EXPECT_EQ(b.firstParameterValue, 1);
        ASSERT_EQ(read.paramGuids.count(), 1);
        EXPECT_EQ(read.paramGuids[0], id(5));
        ASSERT_EQ(read.parameterValues.count(), 2);
        EXPECT_EQ(read.parameterValues[1], 0x3f800000u);
        if (version >= 3) {
            ASSERT_EQ(read.instruments.count(), 1);
            EXPECT_EQ(read.instruments[0].instrumentId, id(7));
            EXPECT_EQ(read.instruments[0].firstValue, 48000u);
        } else {
            EXPECT_EQ(read.instruments.count(), 0);
        }
    }
}

// Counts bytes to show that fields at their default take no room beyond a flag bit or a one-byte
// varint.
TEST(MonitoringRecords, CompactEntriesLeaveOutDefaults)
{
    // An event model without playing instances: its id and two varints.
    EventMonitoringData events;
    ASSERT_EQ(events.eventModels.resize(1), ZEVO_OK);
    events.eventModels[0].eventId = id(3);
    events.eventModels[0].instanceCount = 1;
    const Bytes eventBytes = writeRecord([&](Serializer& s) { return s.writeEventMonitoringData(events); });
    // Version and time, then the array of one model with its count, then the counts of the four
    // arrays that are empty: 50 bytes in all.
    EXPECT_EQ(eventBytes.size(), 4u + 8u + (4u + 16u + 1u + 1u) + 4u + 4u + 4u + 4u);

    // A global bus at rest: its id and a zero flags byte. An effect with two channels of levels:
    // id, flags, channel count and 2 x (peak, RMS).
    MixerMonitoringData mixer;
    ASSERT_EQ(mixer.buses.resize(1), ZEVO_OK);
    mixer.buses[0].busId = id(4);
    ASSERT_EQ(mixer.effects.resize(1), ZEVO_OK);
    mixer.effects[0].effectId = id(6);
    mixer.effects[0].levels.numchannels = 2;
    mixer.effects[0].levels.peaklevel[1] = 1.0f;
    const Bytes mixerBytes = writeRecord([&](Serializer& s) { return s.writeMixerMonitoringData(mixer); });
    // The 9 bytes of levels are one channel count and 2 × 2 values of two bytes. The single 4
    // after the effect is the count of the empty loudness array, and the bus comes last.
    EXPECT_EQ(mixerBytes.size(), 4u + 8u + (4u + 16u + 1u + 9u) + 4u + (4u + 16u + 1u));
    // The effect's flags byte: 12 bytes of version and time, 4 of array count and 16 of id lie
    // before it.
    EXPECT_EQ(mixerBytes[12 + 4 + 16], 0x2); // levels only, no instance
    EXPECT_EQ(mixerBytes.back(), 0x0);
}

// Levels are sent as 16-bit steps of a range from 0 to 4 and so come back slightly off, while
// loudness values are sent as whole floats and come back exactly.
TEST(MonitoringRecords, MixerRecordRoundTripsLevelsTimesAndLoudness)
{
    MixerMonitoringData d;
    d.time = 5;
    ASSERT_EQ(d.buses.resize(1), ZEVO_OK);
    BusData& bus = d.buses[0];
    bus.busId = id(1);
    bus.instanceHandle = 0x40001;
    bus.processingTime = 350;
    bus.ownProcessingTime = 0;
    bus.inputLevels.numchannels = 1;
    bus.inputLevels.peaklevel[0] = 0.5f;
    bus.inputLevels.rmslevel[0] = 0.25f;
    // 32 is the largest channel count a reader accepts here, as 33 is refused further down. The
    // level is put on the last channel, at the top of the range.
    bus.outputLevels.numchannels = 32;
    bus.outputLevels.peaklevel[31] = 4.0f;
    ASSERT_EQ(d.loudnessMeters.resize(1), ZEVO_OK);
    LoudnessData& meter = d.loudnessMeters[0];
    meter.effectId = id(2);
    meter.instanceHandle = 0x40001;
    meter.loudness.momentary = -23.0f;
    meter.loudness.range95thPercentile = -10.0f;
    meter.loudness.histogram[65] = 12.0f;
    meter.loudness.maxPeak = -1.5f;
    meter.loudness.maxMomentary = -3.0f; // not carried

    const Bytes bytes = writeRecord([&](Serializer& s) { return s.writeMixerMonitoringData(d); });
    MixerMonitoringData read;
    uint64_t left = 1;
    ASSERT_EQ(readRecord(bytes, &read, readMixer, &left), ZEVO_OK);
    EXPECT_EQ(left, 0u);
    ASSERT_EQ(read.buses.count(), 1);
    const BusData& b = read.buses[0];
    EXPECT_EQ(b.instanceHandle, 0x40001u);
    EXPECT_EQ(b.processingTime, 350);
    EXPECT_EQ(b.inputLevels.numchannels, 1);
    // One step is 4 ÷ 65535, about 0.00006, so a tolerance of 0.0001 covers the loss from cutting
    // off the fraction.
    EXPECT_NEAR(b.inputLevels.peaklevel[0], 0.5f, 1e-4f);
    EXPECT_NEAR(b.inputLevels.rmslevel[0], 0.25f, 1e-4f);
    EXPECT_EQ(b.outputLevels.numchannels, 32);
    EXPECT_NEAR(b.outputLevels.peaklevel[31], 4.0f, 1e-4f);
    ASSERT_EQ(read.loudnessMeters.count(), 1);
    const ZEVO_DSP_LOUDNESS_INFO& l = read.loudnessMeters[0].loudness;
    EXPECT_EQ(l.momentary, -23.0f);
    EXPECT_EQ(l.range95thPercentile, -10.0f);
    EXPECT_EQ(l.histogram[65], 12.0f);
    EXPECT_EQ(l.maxPeak, -1.5f);
    // The field was set to -3 before writing, so 0 here proves that it was left out and not merely
    // lost its value on the way.
    EXPECT_EQ(l.maxMomentary, 0.0f);
}

/// Patches a u32 at `offset` of `bytes`.
Bytes withU32(Bytes bytes, size_t offset, uint32_t value)
{
    // `bytes` is a copy, so the original record stays intact for the next case.
    memcpy(bytes.data() + offset, &value, 4);
    return bytes;
}

// Takes valid records, damages one spot in each and checks which error the reader gives. An
// unknown version, an impossible count and missing data are told apart by their results.
TEST(MonitoringRecords, HostilePayloadsAreRefusedBeforeMemoryIsTaken)
{
    const Bytes system = writeRecord([](Serializer& s) { return s.writeSystemMonitoringData(systemRecord(3)); });
    EventMonitoringData full;
    fillEventRecord(3, full);
    const Bytes events = writeRecord([&](Serializer& s) { return s.writeEventMonitoringData(full); });
    MixerMonitoringData oneBus;
    EXPECT_EQ(oneBus.buses.resize(1), ZEVO_OK);
    oneBus.buses[0].inputLevels.numchannels = 2;
    const Bytes mixer = writeRecord([&](Serializer& s) { return s.writeMixerMonitoringData(oneBus); });
    const size_t eventArray = 12; // after version and time
    // Version and time, the counts of the empty effects and loudness arrays, the bus count, and
    // the bus id: the flags byte sits at offset 40.
    const size_t busFlags = 12 + 4 + 4 + 4 + 16;

    struct Case
    {
        const char* name;
        int record; // 0 system, 1 events, 2 mixer
        Bytes bytes;
        ZEVO_RESULT expected;
    };
    Bytes nineListeners = system;
    // In version 3 the byte after version and time is the listener count.
    nineListeners[12] = 9;
    Bytes negativeListeners = system;
    // The count is read as a signed byte, so 0xff means -1; an upper limit alone would let it
    // through.
    negativeListeners[12] = 0xff;
    Bytes manyChannels = mixer;
    // The bus has no handle and no times, so its channel count follows directly on the flags byte.
    manyChannels[busFlags + 1] = 33;
    const Case cases[] = {
        { "system version 4", 0, withU32(system, 0, 4), ZEVO_ERR_FILE_VERSION },
        { "system version 0", 0, withU32(system, 0, 0), ZEVO_ERR_FILE_VERSION },
        { "event version 1", 1, withU32(events, 0, 1), ZEVO_ERR_FILE_VERSION },
        { "event version 4", 1, withU32(events, 0, 4), ZEVO_ERR_FILE_VERSION },
        { "mixer version 2", 2, withU32(mixer, 0, 2), ZEVO_ERR_FILE_VERSION },
        { "nine listeners", 0, nineListeners, ZEVO_ERR_FILE_BAD },
        { "negative listener count", 0, negativeListeners, ZEVO_ERR_FILE_BAD },
        { "negative array count", 1, withU32(events, eventArray, 0xffffffffu), ZEVO_ERR_FILE_BAD },
        { "count beyond the payload", 1, withU32(events, eventArray, 0x7fffffffu), ZEVO_ERR_FILE_CHUNK_END },
        { "33 channels", 2, manyChannels, ZEVO_ERR_FILE_BAD },
        { "truncated", 1, Bytes(events.begin(), events.end() - 1), ZEVO_ERR_FILE_EOF },
        { "empty", 2, Bytes(), ZEVO_ERR_FILE_EOF },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t left = 0;
        ZEVO_RESULT result = ZEVO_OK;
        if (c.record == 0) {
            SystemMonitoringData d;
            result = readRecord(c.bytes, &d, readSystem, &left);
        } else if (c.record == 1) {
            EventMonitoringData d;
            result = readRecord(c.bytes, &d, readEvents, &left);
            // The count of 0x7fffffff asks for over two billion models. The array must not have
            // grown to meet it by the time the read fails.
            EXPECT_LT(d.eventModels.count(), 1000);
        } else {
            MixerMonitoringData d;
            result = readRecord(c.bytes, &d, readMixer, &left);
        }
        EXPECT_EQ(result, c.expected);
        if (c.expected == ZEVO_ERR_FILE_VERSION) {
            // An unknown version has to stop the read at once, since the layout of what follows it
            // can't be known.
            EXPECT_EQ(left, c.bytes.size() - 4); // nothing read beyond the version
        }
    }
}

/// Expected bytes, spelled out: little-endian integers and floats, GUIDs as Data1, Data2, Data3, Data4.
struct Expected
{
    Bytes bytes;
    // Returns the object itself, so a record can be written as one chain of calls in the order of
    // its fields.
    Expected& raw(std::initializer_list<uint8_t> b)
    {
        bytes.insert(bytes.end(), b);
        return *this;
    }
    Expected& u32(uint32_t v) { return raw({ uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24) }); }
    Expected& u64(uint64_t v) { return u32((uint32_t)v).u32((uint32_t)(v >> 32)); }
    Expected& f32(float v)
    {
        // Takes the float's bit pattern, which u32 then writes with the lowest byte first.
        uint32_t b = 0;
        memcpy(&b, &v, 4);
        return u32(b);
    }
    Expected& zeros(size_t n)
    {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
    /// `id(n)`: Data1 = n, Data4[7] = n, everything else 0.
    Expected& guid(uint8_t n) { return u32(n).zeros(11).raw({ n }); }
    Expected& vec(float x, float y, float z) { return f32(x).f32(y).f32(z); }
};

// Cuts the system record down to one listener at x = 1, which keeps the expected bytes short
// enough to spell out.
SystemMonitoringData smallSystemRecord()
{
    SystemMonitoringData d = systemRecord(3);
    d.listenerCount = 1;
    d.listeners[0] = defaultMonitoringAttributes();
    d.listeners[0].position.x = 1.0f;
    return d;
}

Bytes expectedSystemBytes()
{
    Expected e;
    e.u32(3).u64(0x123456789ull).raw({ 1 });
    // The listener's attributes go in the order position, velocity, forward, up.
    e.vec(1, 0, 0).vec(0, 0, 0).vec(0, 0, 1).vec(0, 1, 0);
    e.raw({ 0x01, 0x00 });             // is3D, short form
    e.u32(4000000);                    // memory in use
    // 10666 is 0x29AA and stays below the limit of the short form, so it is written as it is, low
    // byte first.
    e.raw({ 0xAA, 0x29 });             // 10666 us, short signed form
    // The long form puts the low 15 bits first, with the top bit set as a mark, and the remaining
    // bits in the next two bytes. 20000 is 0x4E20, so the first half becomes 0xCE20 and the second
    // 0.
    e.raw({ 0x20, 0xCE, 0x00, 0x00 }); // 20000 us, long signed form
    e.f32(0.25f).f32(0.5f).f32(0.75f).f32(1.0f).f32(1.25f);
    e.u64(100).u64(5000000000ull).u64(7);
    return e.bytes;
}

Bytes expectedEventBytes()
{
    Expected e;
    e.u32(3).u64(96000);
    e.u32(2);
    // Instance count 3, playing count 2, start index 0, parameter count 1 and its start 0 turn
    // into 4, 3, 1, 2, 1.
    e.guid(1).raw({ 4, 3, 1, 2, 1 }); // counts and indices, each plus one
    e.guid(2).raw({ 2, 1 });          // not playing: no indices
    e.u32(2);
    e.u32(0x20001).raw({ 0xA1, 0x09 }); // flags 0x9A1
    e.vec(4, 2, -3).vec(0.5f, 0, 0).vec(0, 0, 1).vec(0, 1, 0);
    // 1500 plus one is 1501, or 11 × 128 + 93. The low seven bits go first with the continuation
    // bit, 93 + 128 = 0xDD, then 11 = 0x0B.
    e.raw({ 0xDD, 0x0B, 3, 4, 1 });     // 1500 ms as a two-byte varint, voices, first value
    e.u32(77);                          // extra value
    e.u32(0x30001).guid(9);             // parent
    e.raw({ 1, 2 });                    // instruments
    // The second instance has no optional parts: flags, then position 0, no voices and first value
    // 1, each plus one.
    e.u32(0x20002).raw({ 0x04, 0x00, 1, 1, 1, 2 });
    e.u32(1).guid(5);
    e.u32(2).f32(0.5f).f32(1.0f);
    e.u32(1).guid(7).raw({ 0x80, 0xBB, 0x01, 0x00, 0x01, 0x00 }); // 48000 in the long form, 1 in the short
    return e.bytes;
}

// Covers what the level and time encodings must cope with: levels outside the range, a level that
// isn't a number, a negative time and one too large for two bytes.
void fillSmallMixerRecord(MixerMonitoringData& d)
{
    d.time = 5;
    EXPECT_EQ(d.effects.resize(2), ZEVO_OK);
    d.effects[0].effectId = id(6);
    d.effects[0].levels.numchannels = 2;
    d.effects[0].levels.peaklevel[0] = 0.5f;
    d.effects[0].levels.rmslevel[0] = 0.25f;
    d.effects[0].levels.peaklevel[1] = 8.0f;  // above the range: full scale
    d.effects[0].levels.rmslevel[1] = -1.0f;  // below: 0
    d.effects[0].levels.peaklevel[2] = 1.0f;  // beyond the channel count: not carried
    d.effects[1].effectId = id(8);
    d.effects[1].instanceHandle = 0x40001;
    EXPECT_EQ(d.loudnessMeters.resize(1), ZEVO_OK);
    d.loudnessMeters[0].effectId = id(2);
    d.loudnessMeters[0].instanceHandle = 0x40001;
    d.loudnessMeters[0].loudness.momentary = -23.0f;
    d.loudnessMeters[0].loudness.range95thPercentile = -10.0f;
    d.loudnessMeters[0].loudness.histogram[65] = 12.0f;
    d.loudnessMeters[0].loudness.maxPeak = -1.5f;
    d.loudnessMeters[0].loudness.maxMomentary = -3.0f;
    EXPECT_EQ(d.buses.resize(2), ZEVO_OK);
    d.buses[0].busId = id(1);
    d.buses[0].instanceHandle = 0x40001;
    d.buses[0].processingTime = 350;
    d.buses[0].ownProcessingTime = -5;
    d.buses[0].inputLevels.numchannels = 1;
    d.buses[0].inputLevels.peaklevel[0] = 1.0f;
    d.buses[0].inputLevels.rmslevel[0] = 0.5f;
    d.buses[1].busId = id(4);
    d.buses[1].processingTime = 100000;
    d.buses[1].outputLevels.numchannels = 1;
    // A level that isn't a number has no place in the range and is expected on the wire as 0.
    d.buses[1].outputLevels.peaklevel[0] = std::numeric_limits<float>::quiet_NaN();
}

Bytes expectedMixerBytes()
{
    Expected e;
    e.u32(1).u64(5);
    e.u32(2);
    // Flags, channel count, then peak and RMS for each channel. 0.5 ÷ 4 × 65535 is 8191.9, cut to
    // 0x1FFF, and 0.25 gives 0x0FFF.
    e.guid(6).raw({ 0x02, 2, 0xFF, 0x1F, 0xFF, 0x0F, 0xFF, 0xFF, 0x00, 0x00 });
    e.guid(8).raw({ 0x01 }).u32(0x40001);
    e.u32(1);
    e.guid(2).raw({ 0x01, 0x80, 0x08, 0x00 }); // handle 0x40001 in the long form
    // The twelve zero bytes are three loudness floats that the test left unset between the two it
    // filled.
    e.f32(-23.0f).zeros(12).f32(-10.0f);
    e.zeros(65 * 4).f32(12.0f);
    e.f32(-1.5f);
    e.u32(2);
    // 350 is 0x015E. A time of -5 takes the short form with 15 bits, where it is 0x7FFB, so the
    // top bit stays free to mark the long form.
    e.guid(1).raw({ 0x07 }).u32(0x40001).raw({ 0x5E, 0x01, 0xFB, 0x7F }).raw({ 1, 0xFF, 0x3F, 0xFF, 0x1F });
    // 100000 is 3 × 32768 + 1696: the low part 0x06A0 with the mark gives 0x86A0, and the high
    // part is 3. The bus's own time is 0 and still takes two bytes.
    e.guid(4).raw({ 0x0A, 0xA0, 0x86, 0x03, 0x00, 0x00, 0x00 }).raw({ 1, 0x00, 0x00, 0x00, 0x00 });
    return e.bytes;
}

/// The payload of a monitoring packet, after checking its header.
template <typename Record> Bytes packetPayload(const Record& record, int subType)
{
    // Stays null if createPacket fails, in which case an empty payload is returned and the
    // comparison in the caller fails too.
    ProfilePacketHeader* packet = nullptr;
    EXPECT_EQ(Monitoring::createPacket(record, subType, &packet), ZEVO_OK);
    if (!packet)
        return Bytes();
    EXPECT_EQ(packet->type, Monitoring::PACKET_TYPE);
    EXPECT_EQ(packet->subtype, subType);
    EXPECT_EQ(packet->version, Monitoring::PACKET_VERSION);
    const uint8_t* payload = (const uint8_t*)packet + sizeof(ProfilePacketHeader);
    // The packet's size includes the header, so the payload runs from the header's end to packet +
    // size. It is copied before the packet is freed.
    Bytes bytes(payload, (const uint8_t*)packet + packet->size);
    ZEVO_Memory_Free(packet);
    return bytes;
}

// The bytes a peer reads, pinned field by field: the serializers and the packet builder must both write
// exactly these, and a second packet of the same kind (written into room sized by the first) too.
TEST(MonitoringRecords, RecordsKeepTheirExactBytesOnTheWire)
{
    const SystemMonitoringData system = smallSystemRecord();
    EventMonitoringData events;
    fillEventRecord(3, events);
    MixerMonitoringData mixer;
    fillSmallMixerRecord(mixer);

    const Bytes systemBytes = expectedSystemBytes();
    EXPECT_EQ(writeRecord([&](Serializer& s) { return s.writeSystemMonitoringData(system); }), systemBytes);
    const Bytes eventBytes = expectedEventBytes();
    EXPECT_EQ(writeRecord([&](Serializer& s) { return s.writeEventMonitoringData(events); }), eventBytes);
    const Bytes mixerBytes = expectedMixerBytes();
    EXPECT_EQ(writeRecord([&](Serializer& s) { return s.writeMixerMonitoringData(mixer); }), mixerBytes);

    // The second round must match the first: room kept or sized by an earlier packet may not
    // change the bytes or leave extra ones at the end.
    for (int pass = 0; pass < 2; pass++) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(packetPayload(system, Monitoring::SystemStatistics), systemBytes);
        EXPECT_EQ(packetPayload(events, Monitoring::EventInstances), eventBytes);
        EXPECT_EQ(packetPayload(mixer, Monitoring::Buses), mixerBytes);
    }
}

} // namespace
