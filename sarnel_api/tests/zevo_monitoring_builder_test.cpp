// The monitoring records a runtime builds on its update: the event record of a playing runtime (model
// entries, flag bits, voice counts) and, through the manager's update, the system, event and mixer packets
// that reach an in-process reader, decoded back.
#include "net/net_test_support.h"
#include "public_event_fixture.h"
#include "playback_test_support.h"

#include <gtest/gtest.h>

#include "sample_bank_support.h"
#include "test_ids.h"
#include "zevo_eventmodel.h"
#include "zevo_modelhandle.h"
#include "zevo_instrumentmodel.h"
#include "zevo_playback_nested.h"
#include "zevo_timelinemodel.h"
#include "zevo_monitoring_builder.h"
#include "zevo_objectlookup.h"
#include "zevo_playback_snapshot.h"
#include "zevo_playback_bus.h"
#include "zevo_monitoring_module.h"
#include "zevo_playback_event.h"
#include "zevo_playbacksystem.h"
#include "zevo_profile.h"
#include "zevo_runtime_manager.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

using namespace Zevo;
using PlaybackTest::PlaybackRuntime;
using PlaybackTest::eventId;

namespace {

/// Every packet handed to the in-process reader, by subtype, as bytes.
struct PacketLog
{
    // Holds a private copy of every packet, so a test can decode one after the callback has
    // returned and compare packets of different updates. Several tests check that the whole map is
    // empty, which means even a key with an empty list would count as something having arrived.
    std::map<int, std::vector<std::vector<uint8_t>>> packets;
    // Static, so that it can serve as a plain callback; the log itself comes back through `user`.
    // The packets of these tests stem from the runtime in this process, hence `local` has to be
    // true.
    static ZEVO_RESULT collect(const void* packet, bool local, void* user)
    {
        EXPECT_TRUE(local);
        // The header's size counts the header as well as the payload, so copying `size` bytes from
        // the packet's start takes the whole packet.
        const ProfilePacketHeader* header = (const ProfilePacketHeader*)packet;
        ((PacketLog*)user)->packets[header->subtype].emplace_back((const uint8_t*)packet,
                                                                 (const uint8_t*)packet + header->size);
        return ZEVO_OK;
    }
    // Returns the newest packet of a subtype, or null if none has come. The pointer leads into the
    // stored bytes, so it is dead once `packets` is cleared. It looks up with find, because
    // operator[] would add an empty entry and spoil the checks that the map is empty.
    const ProfilePacketHeader* last(int subType) const
    {
        auto found = packets.find(subType);
        if (found == packets.end() || found->second.empty())
            return nullptr;
        return (const ProfilePacketHeader*)found->second.back().data();
    }
};

// Uses EXPECT rather than ASSERT because a function that returns a value can't hold a fatal gtest
// assertion. After a failed creation it returns null, so callers check the result before they use
// it.
EventInstance* startedInstance(PlaybackRuntime& rt, int event)
{
    EventInstance* instance = nullptr;
    EXPECT_EQ(rt.playback()->createEventInstance(eventId(event), &instance), ZEVO_OK);
    if (instance) {
        EXPECT_EQ(instance->start(), ZEVO_OK);
    }
    return instance;
}

} // namespace

// Sets up five instances of two events in different states, collects them with one visit, and
// compares the model counts and each instance's flag bits. The same record is then sent through a
// packet and decoded.
TEST(MonitoringEventData, ModelsInstancesFlagsAndVoices)
{
    PlaybackRuntime rt(48000, false);
    ASSERT_TRUE(rt.loadEventBank(2, 48000));
    EventInstance* plain = startedInstance(rt, 0);
    EventInstance* paused = startedInstance(rt, 0);
    EventInstance* placed = startedInstance(rt, 0);
    EventInstance* idle = nullptr;
    // Created but not started: it has to count among the instances of event 0 yet not among the
    // playing ones.
    ASSERT_EQ(rt.playback()->createEventInstance(eventId(0), &idle), ZEVO_OK);
    EventInstance* other = nullptr;
    ASSERT_EQ(rt.playback()->createEventInstance(eventId(1), &other), ZEVO_OK);
    ASSERT_TRUE(plain && paused && placed);
    ZEVO_3D_ATTRIBUTES moved = placed->attributes();
    // One coordinate moved off its initial value is enough for the 3D bit that the table below
    // expects. The instances left where they were created must not have it.
    moved.position.x = 3.0f;
    ASSERT_EQ(placed->set3DAttributes(moved), ZEVO_OK);
    // The instances get eight updates to start sounding before one is paused, and one more update
    // follows for the pause to show. The paused instance is still expected to hold its one
    // channel.
    rt.update(8);
    ASSERT_EQ(paused->setPaused(true), ZEVO_OK);
    rt.update(1);

    Monitoring::EventDataBuilder builder;
    // 77 is an arbitrary time that has to come back unchanged as the record's time.
    builder.init(77, true, 0);
    ASSERT_EQ(Monitoring::visitEventInstances(rt.playback(), rt.manager()->models().lookup(), &builder), ZEVO_OK);
    const EventMonitoringData& data = builder.mData;
    EXPECT_EQ(data.time, 77u);
    ASSERT_EQ(data.eventModels.count(), 2);
    // The models are found by event id, so the test doesn't depend on the order the visit meets
    // them in. The pointers lead into the builder's arrays and last only until those are refilled
    // or released.
    std::map<int, const ModelData*> byEvent;
    for (int i = 0; i < data.eventModels.count(); i++)
        for (int e = 0; e < 2; e++)
            if (data.eventModels[i].eventId == eventId(e))
                byEvent[e] = &data.eventModels[i];
    ASSERT_EQ(byEvent.size(), 2u);
    // Event 0 has plain, paused, placed and idle, which makes 4; without idle, which was never
    // started, 3 are playing. The paused one still counts as playing.
    EXPECT_EQ(byEvent[0]->instanceCount, 4);
    EXPECT_EQ(byEvent[0]->playingInstanceCount, 3);
    EXPECT_EQ(byEvent[1]->instanceCount, 1);
    EXPECT_EQ(byEvent[1]->playingInstanceCount, 0) << "an event with no started instance lists none";
    EXPECT_EQ(byEvent[1]->playingInstanceStartIndex, 0);
    ASSERT_EQ(data.eventInstances.count(), 3);

    // Keyed by handle for the same reason as the models above: the position of an entry in the
    // array is not part of what is tested.
    std::map<uint32_t, const EventInstanceData*> byId;
    for (int i = 0; i < 3; i++)
        byId[data.eventInstances[i].handle] = &data.eventInstances[i];
    const uint32_t notStopped = Monitoring::InstanceNotStopped, head = Monitoring::InstanceHeadActive;
    // Bits in `set` must all be present and bits in `clear` must all be absent. A bit named in
    // neither is left open, as the head bit is for the paused and the placed instance.
    struct Case
    {
        const char* name;
        EventInstance* instance;
        uint32_t set, clear;
    };
    const Case cases[] = {
        { "plain", plain, notStopped | head, Monitoring::InstancePaused | EventInstanceMonitoring_Has3D },
        { "paused", paused, notStopped | Monitoring::InstancePaused, EventInstanceMonitoring_Has3D },
        { "placed", placed, notStopped | EventInstanceMonitoring_Has3D, Monitoring::InstancePaused },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This check has to come before the lookup below: operator[] on a missing handle would
        // insert a null pointer, which the next line would dereference.
        ASSERT_EQ(byId.count(Monitoring::instanceId(c.instance)), 1u);
        const EventInstanceData& entry = *byId[Monitoring::instanceId(c.instance)];
        EXPECT_EQ(entry.flags & c.set, c.set);
        EXPECT_EQ(entry.flags & c.clear, 0u);
        // All flag bits lie in the low twelve, so the value fits the two bytes it gets on the
        // wire.
        EXPECT_LE(entry.flags, 0xFFFu);
        EXPECT_EQ(entry.flags & EventInstanceMonitoring_HasInstruments, EventInstanceMonitoring_HasInstruments);
        EXPECT_EQ(entry.instrumentCount, 1) << "one waveform instrument plays";
        EXPECT_EQ(entry.allChannels, 1);
        EXPECT_EQ(entry.realChannels, 1);
        EXPECT_EQ(entry.firstParameterValue, 0) << "the events have no parameters";
    }
    EXPECT_EQ(byId[Monitoring::instanceId(placed)]->attributes.position.x, 3.0f);

    // The record crosses the wire and back unchanged.
    ProfilePacketHeader* packet = nullptr;
    // createPacket allocates the packet and leaves it to the caller, who frees it with
    // ZEVO_Memory_Free below.
    ASSERT_EQ(Monitoring::createPacket(data, Monitoring::EventInstances, &packet), ZEVO_OK);
    EventMonitoringData decoded;
    EXPECT_EQ(Monitoring::readPacketData(packet, &decoded), ZEVO_OK);
    EXPECT_EQ(decoded.eventInstances.count(), 3);
    // Three playing instances with one waveform instrument each.
    EXPECT_EQ(decoded.instruments.count(), 3);
    for (int i = 0; i < decoded.eventInstances.count(); i++)
        EXPECT_EQ(decoded.eventInstances[i].flags, data.eventInstances[i].flags);
    ZEVO_Memory_Free(packet);
    // `data` is a reference into the builder, so the release has to wait until the last comparison
    // with it is done.
    builder.release();
}

TEST(MonitoringEventData, VoicesOfAGroupTreeCountRealAndVirtualChannels)
{
    // No group: nothing to count; a runtime's master group holds every playing channel beneath it.
    int32_t real = 0, total = 0;
    // A null group is valid input and gives a result of OK with a total of 0, not an error.
    EXPECT_EQ(Monitoring::countVoices(nullptr, &real, &total), ZEVO_OK);
    EXPECT_EQ(total, 0);
    PlaybackRuntime rt(48000, false);
    ASSERT_TRUE(rt.loadEventBank(1, 48000));
    for (int i = 0; i < 3; i++)
        ASSERT_NE(startedInstance(rt, 0), nullptr);
    // The count looks at channels, not at instances, so the started instances need some updates
    // before there is anything to find beneath the master group.
    rt.update(8);
    ChannelGroup* master = nullptr;
    ASSERT_EQ(rt.manager()->system()->getMasterChannelGroup(&master), ZEVO_OK);
    EXPECT_EQ(Monitoring::countVoices(master, &real, &total), ZEVO_OK);
    // Three instances with one channel each; none has gone virtual, so the real count equals the
    // total.
    EXPECT_EQ(total, 3);
    EXPECT_EQ(real, 3);
}

// Walks through the life of a request: a callback alone brings nothing, enabled subtypes bring
// their packets, and disabling them ends the packets again. In between, the packets with subtypes
// 1, 2 and 6 are decoded as system, event and mixer records.
TEST(MonitoringStep, RequestedRecordsReachTheReaderAndOthersAreNotBuilt)
{
    PlaybackRuntime rt(48000, false);
    ASSERT_TRUE(rt.loadEventBank(1, 48000));
    ASSERT_NE(startedInstance(rt, 0), nullptr);
    Monitoring::Module* module = rt.manager()->monitoring();
    PacketLog log;
    ASSERT_EQ(module->setDataCallback(&PacketLog::collect, &log), ZEVO_OK);
    rt.update(2);
    EXPECT_TRUE(log.packets.empty()) << "nothing asked, nothing built";

    for (int subType : { 1, 2, 6 })
        ASSERT_EQ(module->setDataSubTypeEnabled(subType, true), ZEVO_OK);
    // Reporting a bus switches its metering on; the next block fills it.
    rt.update(2);
    ASSERT_NE(log.last(1), nullptr);
    ASSERT_NE(log.last(2), nullptr);
    ASSERT_NE(log.last(6), nullptr);

    SystemMonitoringData system;
    ASSERT_EQ(Monitoring::readPacketData(log.last(1), &system), ZEVO_OK);
    EXPECT_EQ(system.listenerCount, 1);
    EXPECT_GT(system.memoryInUse, 0u);
    // The length of one mixed block in microseconds, with the fraction cut off by the cast. A
    // block of 512 frames at 48000 Hz lasts 10666.67 and would be reported as 10666.
    EXPECT_EQ(system.mixerBufferMicroseconds, (int32_t)((double)rt.blockLength() / 48000.0 * 1000000.0));
    // The packet read here is the newest, so its time belongs to the last update. An earlier
    // packet would carry an older clock.
    EXPECT_EQ(system.time, Monitoring::toMonitoringTime(rt.playback()->lastUpdateClock(), 48000));
    // The update's share of the time between updates: the test runs them back to back, each mixing a block.
    EXPECT_GT(system.cpuUsage[4], 0.0f);
    EXPECT_LE(system.cpuUsage[4], 100.0f);

    EventMonitoringData events;
    ASSERT_EQ(Monitoring::readPacketData(log.last(2), &events), ZEVO_OK);
    EXPECT_EQ(events.eventInstances.count(), 1);
    EXPECT_EQ(events.instruments.count(), 1) << "a tool-like in-process reader sees instruments";

    MixerMonitoringData mixer;
    ASSERT_EQ(Monitoring::readPacketData(log.last(6), &mixer), ZEVO_OK);
    bool master = false;
    // The record may list other buses too, so the master is searched for by its id. Without a
    // master bus instance nothing matches and the check after the loop fails.
    for (int i = 0; i < mixer.buses.count(); i++)
        if (rt.playback()->masterBusInstance() && mixer.buses[i].busId == rt.playback()->masterBusInstance()->id()) {
            master = true;
            EXPECT_GT(mixer.buses[i].outputLevels.numchannels, 0) << "metering is on once the bus is reported";
        }
    EXPECT_TRUE(master) << "the master bus is a global bus";

    for (int subType : { 1, 2, 6 })
        ASSERT_EQ(module->setDataSubTypeEnabled(subType, false), ZEVO_OK);
    // Drops what came while the subtypes were enabled; whatever is in the map after the next
    // update would have been built without a request.
    log.packets.clear();
    rt.update(1);
    EXPECT_TRUE(log.packets.empty());
    // `log` is declared after `rt` and so destroyed before it. Without this line the module would
    // hold a pointer to a dead object while the runtime shuts down.
    ASSERT_EQ(module->setDataCallback(nullptr, nullptr), ZEVO_OK);
}

// A snapshot event's instance carries its effective intensity (both intensity factors ÷ 100) behind bit 7;
// a plain event's instance has neither.
TEST(MonitoringEventData, ASnapshotInstanceCarriesItsIntensity)
{
    PlaybackRuntime rt(48000, false);
    ASSERT_TRUE(rt.loadEventBank(1, 48000));
    Manager* manager = rt.manager();
    EventHandle event;
    MasterBusHandle track;
    ASSERT_EQ(manager->createEvent(RuntimeTest::guid(700), RuntimeTest::guid(701), &event), ZEVO_OK);
    ASSERT_EQ(manager->createMasterBus(RuntimeTest::guid(702), false, &track), ZEVO_OK);
    EventModel* model = manager->models().lookup()->get<EventModel>(RuntimeTest::guid(700));
    ASSERT_TRUE(model);
    // The event and its master bus are created separately, and this id joins them. It is set on
    // the stored model before the first instance is created from it.
    model->mMasterTrack = RuntimeTest::guid(702);
    EventInstance* snapshot = nullptr;
    ASSERT_EQ(rt.playback()->createEventInstance(RuntimeTest::guid(700), &snapshot), ZEVO_OK);
    ASSERT_TRUE(snapshot->snapshotInstance());
    ASSERT_EQ(snapshot->start(), ZEVO_OK);
    // The expected 40 is this value with the other factor at 100: 40 × 100 ÷ 100.
    ASSERT_EQ(snapshot->snapshotInstance()->setInstrumentIntensity(40.0f), ZEVO_OK);
    EventInstance* plain = startedInstance(rt, 0);
    ASSERT_NE(plain, nullptr);
    rt.update(2);

    Monitoring::EventDataBuilder builder;
    builder.init(0, false, 0);
    ASSERT_EQ(Monitoring::visitEventInstances(rt.playback(), manager->models().lookup(), &builder), ZEVO_OK);
    ProfilePacketHeader* packet = nullptr;
    ASSERT_EQ(Monitoring::createPacket(builder.mData, Monitoring::EventInstances, &packet), ZEVO_OK);
    // The checks use the decoded record, so the flag and the value must both have survived the
    // wire. It owns its arrays, which is why packet and builder can go before it is looked at.
    EventMonitoringData back;
    ASSERT_EQ(Monitoring::readPacketData(packet, &back), ZEVO_OK);
    ZEVO_Memory_Free(packet);
    builder.release();
    ASSERT_EQ(back.eventInstances.count(), 2);
    int snapshots = 0;
    for (int i = 0; i < back.eventInstances.count(); i++) {
        const EventInstanceData& entry = back.eventInstances[i];
        const bool isSnapshot = entry.handle == Monitoring::instanceId(snapshot);
        // Compares both ways in one line: the bit must be set for the snapshot and must not be set
        // for any other entry.
        EXPECT_EQ((entry.flags & EventInstanceMonitoring_HasExtraValue) != 0, isSnapshot) << i;
        if (!isSnapshot)
            continue;
        snapshots++;
        float intensity = 0.0f;
        // extraValue is an integer field that holds the bits of a float, so they are copied and
        // not converted. 40.0f is stored as 0x42200000, and a cast would turn that into
        // 1109393408.
        memcpy(&intensity, &entry.extraValue, sizeof(intensity));
        EXPECT_FLOAT_EQ(intensity, 40.0f);
    }
    // The loop skips entries that don't match, so this count proves that the intensity was checked
    // at all.
    EXPECT_EQ(snapshots, 1);
}

// A runtime that times its units (one open for live update) reports each bus's processing times: a bus's own
// chain never takes longer than the bus with all that feeds it, and the master takes at least as long as any
// bus it mixes; some block of a playing event takes measurable time.
TEST(MonitoringStep, BusRecordsCarryTheProcessingTimesOfATimedRuntime)
{
    PlaybackRuntime rt(48000, false, ZEVO_SARNEL_INIT_NO_LOADER_THREADS, nettest::findFreePort());
    ASSERT_TRUE(rt.loadEventBank(1, 48000));
    ASSERT_NE(startedInstance(rt, 0), nullptr);
    Monitoring::Module* module = rt.manager()->monitoring();
    PacketLog log;
    ASSERT_EQ(module->setDataCallback(&PacketLog::collect, &log), ZEVO_OK);
    ASSERT_EQ(module->setDataSubTypeEnabled(Monitoring::Buses, true), ZEVO_OK);
    rt.update(20);
    ASSERT_FALSE(log.packets[6].empty());
    bool measured = false;
    // Times are compared within one packet only, because each packet describes its own stretch of
    // mixing.
    for (const std::vector<uint8_t>& bytes : log.packets[6]) {
        MixerMonitoringData record;
        ASSERT_EQ(Monitoring::readPacketData((const ProfilePacketHeader*)bytes.data(), &record), ZEVO_OK);
        // The master time begins at -1 and `longest` at 0, so a record that lacks the master bus
        // fails the comparison below.
        int32_t masterTime = -1, longest = 0;
        for (int i = 0; i < record.buses.count(); i++) {
            const BusData& bus = record.buses[i];
            EXPECT_GE(bus.ownProcessingTime, 0);
            EXPECT_LE(bus.ownProcessingTime, bus.processingTime);
            if (bus.busId == rt.playback()->masterBusInstance()->id())
                masterTime = bus.processingTime;
            else
                longest = std::max(longest, bus.processingTime);
        }
        EXPECT_GE(masterTime, longest);
        // One record with a master time above zero is enough; a block too short for the timer may
        // report 0.
        measured = measured || masterTime > 0;
    }
    EXPECT_TRUE(measured);
    ASSERT_EQ(module->setDataCallback(nullptr, nullptr), ZEVO_OK);
}

// The started bit marks an instance in the record of the update it started in, and only there.
TEST(MonitoringEventData, TheStartedBitMarksOnlyTheUpdateAnInstanceStartedIn)
{
    PlaybackRuntime rt(48000, false);
    ASSERT_TRUE(rt.loadEventBank(1, 48000 * 4));
    Monitoring::Module* module = rt.manager()->monitoring();
    PacketLog log;
    ASSERT_EQ(module->setDataCallback(&PacketLog::collect, &log), ZEVO_OK);
    ASSERT_EQ(module->setDataSubTypeEnabled(Monitoring::EventInstances, true), ZEVO_OK);
    const uint32_t started = Monitoring::InstanceStartedSinceLastUpdate;
    // Runs exactly one update and returns the flags of the record it produced, by handle. The map
    // is cleared each time, so no flags from an earlier update linger. An ASSERT that fails in
    // here leaves the lambda but not the test.
    auto flagsAfterUpdate = [&](std::map<uint32_t, uint32_t>* flags) {
        rt.update(1);
        EventMonitoringData record;
        ASSERT_NE(log.last(Monitoring::EventInstances), nullptr);
        ASSERT_EQ(Monitoring::readPacketData(log.last(Monitoring::EventInstances), &record), ZEVO_OK);
        flags->clear();
        for (int i = 0; i < record.eventInstances.count(); i++)
            (*flags)[record.eventInstances[i].handle] = record.eventInstances[i].flags;
    };

    EventInstance* first = startedInstance(rt, 0);
    ASSERT_NE(first, nullptr);
    const uint32_t a = Monitoring::instanceId(first);
    std::map<uint32_t, uint32_t> flags;
    flagsAfterUpdate(&flags);
    ASSERT_EQ(flags.count(a), 1u);
    EXPECT_EQ(flags[a] & started, started) << "started before this update";
    // Nothing was started since the last call, so the instance is still listed but its bit must
    // have gone.
    flagsAfterUpdate(&flags);
    EXPECT_EQ(flags[a] & started, 0u) << "one update later";

    EventInstance* second = startedInstance(rt, 0);
    ASSERT_NE(second, nullptr);
    const uint32_t b = Monitoring::instanceId(second);
    // Now only the second instance is new: the bit has to tell the two apart within one record.
    flagsAfterUpdate(&flags);
    EXPECT_EQ(flags[b] & started, started);
    EXPECT_EQ(flags[a] & started, 0u);
    // A restart counts as a start.
    ASSERT_EQ(first->start(), ZEVO_OK);
    // The roles are swapped: the first has the bit again and the second, one update old by now,
    // has lost it.
    flagsAfterUpdate(&flags);
    EXPECT_EQ(flags[a] & started, started);
    EXPECT_EQ(flags[b] & started, 0u);
    ASSERT_EQ(module->setDataCallback(nullptr, nullptr), ZEVO_OK);
}

// An event instrument's nested instance names its parent (bit 8); instrument records carry where each sound
// is: a waveform its channel's position and its sound's length in samples, an event instrument its nested
// timeline's position and length.
TEST(MonitoringEventData, NestedInstancesNameTheirParentAndInstrumentsCarryTheirPositions)
{
    const uint32_t frames = 48000;
    SampleBankTest::SampleBankSpec spec;
    spec.waveforms = 2;
    spec.events = true;
    spec.frames = frames;
    spec.nested = true;
    PlaybackRuntime rt(48000, false);
    ASSERT_TRUE(rt.loadBank(spec));
    for (int w = 0; w < 2; w++)
        ASSERT_NE(rt.holdWaveform(w), nullptr);
    ObjectLookup* lookup = rt.manager()->models().lookup();
    // Event 0 plays only its event instrument, which nests event 1, from its start.
    EventModel* parentEvent = lookup->get<EventModel>(eventId(0));
    ASSERT_NE(parentEvent, nullptr);
    TimelineModel* timeline = lookup->get<TimelineModel>(parentEvent->timeline());
    ASSERT_NE(timeline, nullptr);
    // Both instrument lists are emptied, so the single entry added below is all that the parent
    // plays. It starts at 0 and spans `frames`, which matches the length expected later.
    timeline->mTimeLockedInstruments.clear();
    timeline->mTriggeredInstruments.clear();
    ASSERT_EQ(timeline->mTimeLockedInstruments.add(TimelineEntry { SampleBankTest::nestedInstrumentId(0), 0, frames }),
              ZEVO_OK);
    EventInstance* parent = startedInstance(rt, 0);
    ASSERT_NE(parent, nullptr);
    rt.update(20);

    Monitoring::EventDataBuilder builder;
    builder.init(0, true, 0);
    ASSERT_EQ(Monitoring::visitEventInstances(rt.playback(), lookup, &builder), ZEVO_OK);
    const EventMonitoringData& data = builder.mData;
    const EventInstanceData* parentEntry = nullptr;
    const EventInstanceData* nestedEntry = nullptr;
    for (int i = 0; i < data.eventInstances.count(); i++) {
        const EventInstanceData& entry = data.eventInstances[i];
        // With two entries, whichever isn't the parent must be the nested one. The count is
        // asserted before either pointer is used.
        if (entry.handle == Monitoring::instanceId(parent))
            parentEntry = &entry;
        else
            nestedEntry = &entry;
    }
    ASSERT_EQ(data.eventInstances.count(), 2) << "the parent and its nested instance";
    ASSERT_TRUE(parentEntry && nestedEntry);
    EXPECT_EQ(parentEntry->flags & EventInstanceMonitoring_HasParent, 0u);
    EXPECT_EQ(nestedEntry->flags & EventInstanceMonitoring_HasParent, EventInstanceMonitoring_HasParent);
    EXPECT_EQ(nestedEntry->parentHandle, Monitoring::instanceId(parent));
    EXPECT_TRUE(nestedEntry->parentEventId == eventId(0));

    ASSERT_EQ(parentEntry->instrumentCount, 1);
    // firstInstrument is an index into the instrument array that all instances of the record
    // share, so each entry finds its own instrument there.
    const InstrumentData& eventInstrument = data.instruments[parentEntry->firstInstrument];
    EXPECT_TRUE(eventInstrument.instrumentId == SampleBankTest::nestedInstrumentId(0));
    ASSERT_EQ(nestedEntry->instrumentCount, 1);
    const InstrumentData& waveform = data.instruments[nestedEntry->firstInstrument];
    EXPECT_EQ(waveform.secondValue, frames) << "the sound's length in samples";
    EXPECT_EQ(eventInstrument.secondValue, frames) << "the nested timeline's length";
    // 20 blocks have played: both have moved on, and neither beyond its length.
    EXPECT_GT(waveform.firstValue, 0u);
    // Holds while 20 blocks are shorter than 48000 samples, that is, for blocks below 2400
    // samples.
    EXPECT_LT(waveform.firstValue, frames);
    EXPECT_GT(eventInstrument.firstValue, 0u);
    EXPECT_LT(eventInstrument.firstValue, frames);

    // Later, further on.
    const uint32_t before = waveform.firstValue, nestedBefore = eventInstrument.firstValue;
    rt.update(10);
    builder.init(0, true, 0);
    ASSERT_EQ(Monitoring::visitEventInstances(rt.playback(), lookup, &builder), ZEVO_OK);
    uint32_t after = 0, nestedAfter = 0;
    for (int i = 0; i < builder.mData.instruments.count(); i++) {
        // The event instrument is known by its id; the other instrument in the record is the
        // nested event's waveform.
        if (builder.mData.instruments[i].instrumentId == SampleBankTest::nestedInstrumentId(0))
            nestedAfter = builder.mData.instruments[i].firstValue;
        else
            after = builder.mData.instruments[i].firstValue;
    }
    EXPECT_GT(after, before);
    EXPECT_GT(nestedAfter, nestedBefore);
    builder.release();
}


// A game's instance made through the public interface is reported under its public handle, also after the
// game has released the handle while the instance plays on.
class MonitoringPublicInstance : public PublicApiTest::PublicEvent
{
};

// Runs the same checks twice, first while the game holds its handle and then after it has let go.
// The builder has to report the same number both times.
TEST_F(MonitoringPublicInstance, AnInstanceWithAPublicHandleIsReportedUnderIt)
{
    // A fatal assertion inside a helper ends only the helper. This wrapper also ends the test,
    // which would otherwise go on with an instance that was never set up.
    ASSERT_NO_FATAL_FAILURE(start(0));
    // Read while the game still holds the handle, as the value to compare with in both passes.
    const uint32_t handle = PublicApiTest::handleOf(mInstance);
    ASSERT_EQ(mInstance->start(), ZEVO_OK);
    ASSERT_EQ(mSystem->update(), ZEVO_OK);
    // The runtime's own instance behind the public one. It is fetched once, before the release,
    // and used again after it.
    EventInstance* instance = shadow()->instance();
    ASSERT_NE(instance, nullptr);
    for (bool released : { false, true }) {
        if (released) {
            ASSERT_EQ(mInstance->release(), ZEVO_OK);
            // The release is followed by an update, so the second pass sees the state after the
            // runtime has dealt with it.
            ASSERT_EQ(mSystem->update(), ZEVO_OK);
        }
        EXPECT_EQ(Monitoring::instanceId(instance), handle) << released;
        Monitoring::EventDataBuilder builder;
        builder.init(0, true, 0);
        ASSERT_EQ(Monitoring::visitEventInstances(mManager->playbackSystem(), mManager->models().lookup(), &builder),
                  ZEVO_OK);
        // The released instance must still be listed, since it is still playing.
        ASSERT_EQ(builder.mData.eventInstances.count(), 1) << released;
        EXPECT_EQ(builder.mData.eventInstances[0].handle, handle) << released;
        builder.release();
    }
}
