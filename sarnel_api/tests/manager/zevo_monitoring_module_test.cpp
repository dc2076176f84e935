// The monitoring outlet without a network: packets to the data callback or the queue, the bandwidth guard,
// the negotiation messages, and packet building and reading for the three records.
#include "runtime_test_support.h"
#include "zevo_globals.h"
#include "zevo_memory.h"
#include "zevo_monitoring_records.h"
#include "zevo_runtime_services.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string.h>
#include <thread>
#include <vector>

using namespace Zevo;

namespace {

// What the data callback was given, in call order: packets[i] and local[i] belong to the same
// call. The test owns it and passes its address as user data, and sets answer to make the callback
// fail on demand.
struct Received
{
    std::vector<std::vector<uint8_t>> packets;
    std::vector<bool> local;
    ZEVO_RESULT answer = ZEVO_OK;
};

// The packet is copied, not kept by pointer, because a pooled packet is gone once addData has
// consumed it, while the tests look at the bytes afterwards.
ZEVO_RESULT collect(const void* packet, bool local, void* userData)
{
    Received* received = (Received*)userData;
    const ProfilePacketHeader* header = (const ProfilePacketHeader*)packet;
    // A size below 4 is raised to 4, so the copy holds at least the size field that starts the
    // packet.
    const uint32_t size = header->size >= 4 ? header->size : 4;
    received->packets.emplace_back((const uint8_t*)packet, (const uint8_t*)packet + size);
    received->local.push_back(local);
    return received->answer;
}

/// A pooled monitoring packet of `size` bytes whose payload bytes are `fill`.
ProfilePacketHeader* packetOf(uint32_t size, uint8_t fill, uint8_t subtype = Monitoring::Buses)
{
    // The block must come from the pool, because addData takes it over and frees it, and TearDown
    // compares pool levels. The fill is written first and the 12 header bytes over it, so byte 12
    // is the first that still shows the fill.
    uint8_t* memory = (uint8_t*)ZEVO_Memory_Alloc(size);
    memset(memory, fill, size);
    ProfilePacketHeader* header = (ProfilePacketHeader*)memory;
    header->size = size;
    header->time = 0;
    header->type = Monitoring::PACKET_TYPE;
    header->subtype = subtype;
    header->version = Monitoring::PACKET_VERSION;
    header->reserved = 0;
    return header;
}

// A negotiation message as a peer sends it: a 12-byte header, then message type, subtype and
// enabled flag as 32-bit words. The size argument sets the header's claim, but the buffer never
// shrinks below 40 bytes, so a message that claims 24 can still be read without leaving the
// vector.
std::vector<uint8_t> message(uint32_t messageType, uint32_t subType, uint32_t enabled, uint8_t version = 3,
                             uint32_t size = 40)
{
    std::vector<uint8_t> bytes(size < 40 ? 40 : size, 0);
    // On a little-endian machine the third word spreads over four header bytes: version 3 gives
    // 0x00030008, so byte 8 is type 8, byte 9 is subtype 0 and byte 10 is the version.
    const uint32_t header[3] = {size, 0, 8u | ((uint32_t)version << 16)};
    const uint32_t fields[3] = {messageType, subType, enabled};
    memcpy(bytes.data(), header, sizeof(header));
    memcpy(bytes.data() + 12, fields, sizeof(fields));
    return bytes;
}

// The pointer is good only while the vector lives. A temporary passed straight into
// onPacket(headerOf(message(...))) lasts until that call has returned.
const ProfilePacketHeader* headerOf(const std::vector<uint8_t>& bytes)
{
    return (const ProfilePacketHeader*)bytes.data();
}

class MonitoringModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The level is taken before init, so memory that init itself takes must also be back after
        // shutdown.
        mPoolAtStart = gGlobals->mMemPool->getCurrentAlloced();
        ASSERT_EQ(mModule.init(nullptr), ZEVO_OK);
    }
    void TearDown() override
    {
        // Shutdown comes before the comparison, so packets still queued at the end of a test have
        // their chance to be freed.
        EXPECT_EQ(mModule.shutdown(), ZEVO_OK);
        EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), mPoolAtStart) << "every packet was consumed";
    }

    unsigned int mPoolAtStart = 0;
    Monitoring::Module mModule;
};

TEST_F(MonitoringModuleTest, PacketsGoToTheCallbackOrTheQueueAndAreAlwaysConsumed)
{
    EXPECT_EQ(mModule.addData(packetOf(16, 1)), ZEVO_OK) << "no peer and no callback: freed";
    EXPECT_EQ(mModule.queuedPacketCount(), 0);

    Received received;
    ASSERT_EQ(mModule.setDataCallback(&collect, &received), ZEVO_OK);
    EXPECT_TRUE(mModule.hasLocalDataCallback());
    EXPECT_EQ(mModule.addData(packetOf(16, 2)), ZEVO_OK);
    // The failing callback does not change who frees the packet: addData returns the error, yet
    // TearDown still expects the pool to be back at its starting level.
    received.answer = ZEVO_ERR_MEMORY;
    EXPECT_EQ(mModule.addData(packetOf(20, 3)), ZEVO_ERR_MEMORY) << "the callback's failure is returned";
    ASSERT_EQ(received.packets.size(), 2u);
    EXPECT_EQ(received.packets[0][12], 2);
    EXPECT_EQ(received.packets[1].size(), 20u);
    EXPECT_EQ(received.local, (std::vector<bool>{true, true}));

    // With a peer and a callback the callback still takes everything.
    ASSERT_EQ(mModule.onClientConnected(nullptr), ZEVO_OK);
    // The announcements queued by the connection are counted rather than assumed, and serve as the
    // base for the checks below. Each is 40 bytes, which the byte count after the last addData
    // relies on.
    const int messages = mModule.queuedPacketCount();
    received.answer = ZEVO_OK;
    EXPECT_EQ(mModule.addData(packetOf(16, 4)), ZEVO_OK);
    EXPECT_EQ(mModule.queuedPacketCount(), messages);
    ASSERT_EQ(mModule.setDataCallback(nullptr, nullptr), ZEVO_OK);
    EXPECT_EQ(mModule.addData(packetOf(16, 5)), ZEVO_OK);
    EXPECT_EQ(mModule.queuedPacketCount(), messages + 1) << "without a callback a peer's packet is queued";
    EXPECT_EQ(mModule.queuedBytes(), messages * 40 + 16);
    ASSERT_EQ(mModule.onClientDisconnected(nullptr), ZEVO_OK);
}

TEST_F(MonitoringModuleTest, BacklogOverTwoMebibytesIsDiscardedWhole)
{
    ASSERT_EQ(mModule.onClientConnected(nullptr), ZEVO_OK);
    ASSERT_EQ(mModule.queuedBytes(), 7 * 40) << "seven messages announce the local set";
    // This packet brings the backlog to exactly the limit: 280 bytes of announcements plus 2096872
    // make 2097152.
    const uint32_t fill = (uint32_t)Monitoring::MAX_QUEUED_BYTES - 7 * 40;
    ASSERT_EQ(mModule.addData(packetOf(fill, 1)), ZEVO_OK);
    ASSERT_EQ(mModule.queuedBytes(), Monitoring::MAX_QUEUED_BYTES);
    {
        ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
        // The guard looks at the backlog before the new packet is added. At 2097152 bytes it is
        // not yet over the limit, so these 100 bytes still queue and leave 9 packets with 2097252
        // bytes.
        ASSERT_EQ(mModule.addData(packetOf(100, 2)), ZEVO_OK);
        EXPECT_FALSE(log.contains("Not enough bandwidth")) << "exactly 2 MiB still queues";
        EXPECT_EQ(mModule.queuedPacketCount(), 9);
    }
    ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
    // Now the backlog is over the limit when the packet arrives, so all 9 older packets go, the
    // announcements included, and the new one is queued alone.
    ASSERT_EQ(mModule.addData(packetOf(64, 3)), ZEVO_OK);
    EXPECT_TRUE(log.contains("Not enough bandwidth to send monitoring data, discarding 9 commands (2097252 bytes "
                             "worth) due to backlog!!"));
    EXPECT_EQ(mModule.queuedPacketCount(), 1) << "the new packet is the only one";
    EXPECT_EQ(mModule.queuedBytes(), 64);
    ASSERT_EQ(mModule.onClientDisconnected(nullptr), ZEVO_OK);
}

TEST_F(MonitoringModuleTest, EveryConnectionLearnsTheLocalSetAndChangesAreAnnounced)
{
    {
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        // Subtype 0 is the negotiation message itself, so it cannot be switched on or off and the
        // call ends in an assertion.
        EXPECT_NE(mModule.setDataSubTypeEnabled(0, true), ZEVO_OK);
        EXPECT_TRUE(log.contains("type > DataSubType_Message && type < DataSubType_NumOf"));
    }
    ASSERT_EQ(mModule.setDataSubTypeEnabled(6, true), ZEVO_OK);
    EXPECT_EQ(mModule.queuedPacketCount(), 0) << "nobody to tell";
    EXPECT_TRUE(mModule.isRequested(6));

    Profile* profile = nullptr;
    ASSERT_EQ(Profile::create(&profile, false, 1), ZEVO_OK);
    // The first client stays connected while the second joins, and the second still causes a full
    // set of seven messages. Each round has to drain the queue, or the count of the next would
    // include leftovers.
    for (int client = 0; client < 2; client++) {
        SCOPED_TRACE(client);
        ASSERT_EQ(mModule.onClientConnected(nullptr), ZEVO_OK);
        ASSERT_EQ(mModule.queuedPacketCount(), 7);
        // Messages for subtypes 0 to 6, each carrying the local flag.
        for (uint32_t subType = 0; subType < 7; subType++) {
            uint8_t type = 0, subtype = 0;
            ASSERT_EQ(mModule.getNextPacket(&type, &subtype), ZEVO_OK);
            EXPECT_EQ(type, Monitoring::PACKET_TYPE);
            EXPECT_EQ(subtype, Monitoring::Message);
            // A context allows a single write, so each packet gets a new one.
            ProfilePacketContext context = {profile, 0};
            ASSERT_EQ(mModule.sendPacket(&context), ZEVO_OK);
        }
        EXPECT_EQ(mModule.queuedPacketCount(), 0);
    }
    // One message is queued for the change although two peers are connected.
    ASSERT_EQ(mModule.setDataSubTypeEnabled(2, true), ZEVO_OK);
    EXPECT_EQ(mModule.queuedPacketCount(), 1);
    EXPECT_EQ(mModule.queuedBytes(), 40);

    // Writers take one packet per call; with nothing queued a bare header nobody subscribes to goes out.
    ProfilePacketContext context = {profile, 0};
    ASSERT_EQ(mModule.sendPacket(&context), ZEVO_OK);
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    // The context was used up by the call before, so this one fails on its write count and not on
    // the empty queue. The fresh context below shows that an empty queue is no error.
    EXPECT_EQ(mModule.sendPacket(&context), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(log.contains("mWriteCount < MAX_WRITES"));
    ProfilePacketContext fresh = {profile, 0};
    EXPECT_EQ(mModule.sendPacket(&fresh), ZEVO_OK);
    EXPECT_EQ(fresh.mWriteCount, 1);
    // Two disconnects match the two connects made in the loop.
    ASSERT_EQ(mModule.onClientDisconnected(nullptr), ZEVO_OK);
    ASSERT_EQ(mModule.onClientDisconnected(nullptr), ZEVO_OK);
    EXPECT_EQ(profile->release(), ZEVO_OK);
}

TEST_F(MonitoringModuleTest, PeerMessagesSetRequestsUntilTheLastPeerLeaves)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* warning; // null: no warning line
        int requested;       // subtype requested afterwards, -1 none
    };
    // The bad messages differ in what they leave behind: another version is dropped without a line
    // in the log, the others with one warning. 0xFFFFFFFF has to be caught by a lower bound, since
    // it is read as the signed value -1.
    const Case cases[] = {
        {"valid", message(0, 4, 1), nullptr, 4},
        {"subtype 7", message(0, 7, 1), "Unsupported packet data sub type 7", -1},
        {"subtype -1", message(0, 0xFFFFFFFFu, 1), "Unsupported packet data sub type -1", -1},
        {"message type 1", message(1, 4, 1), "Unsupported packet message type 1", -1},
        {"version 2", message(0, 4, 1, 2), nullptr, -1},
        {"short", message(0, 4, 1, 3, 24), "too short", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(mModule.onClientConnected(nullptr), ZEVO_OK);
        ZevoTest::LogCapture log(ZEVO_DEBUG_WARNING);
        // A refused message still answers ZEVO_OK, so a peer cannot make the receiving side fail
        // by sending nonsense.
        EXPECT_EQ(mModule.onPacket(headerOf(c.bytes), nullptr), ZEVO_OK);
        EXPECT_EQ(log.lines().size(), c.warning ? 1u : 0u);
        if (c.warning) {
            EXPECT_TRUE(log.contains(c.warning));
        }
        // Every subtype is checked, not just the one asked for, so a request stored in the wrong
        // slot would show.
        for (int subType = 0; subType < Monitoring::SUB_TYPE_LIMIT; subType++)
            EXPECT_EQ(mModule.isPeerRequested(subType), subType == c.requested) << subType;
        ASSERT_EQ(mModule.onClientDisconnected(nullptr), ZEVO_OK);
        EXPECT_FALSE(mModule.isPeerRequested(4)) << "the last peer's requests leave with it";
        EXPECT_EQ(mModule.queuedPacketCount(), 0) << "and so does the queue";
    }

    // Two peers: the first leaving keeps requests and queue; with a callback nothing is cleared at all.
    ASSERT_EQ(mModule.onClientConnected(nullptr), ZEVO_OK);
    ASSERT_EQ(mModule.onClientConnected(nullptr), ZEVO_OK);
    ASSERT_EQ(mModule.onPacket(headerOf(message(0, 2, 1)), nullptr), ZEVO_OK);
    ASSERT_EQ(mModule.onClientDisconnected(nullptr), ZEVO_OK);
    EXPECT_TRUE(mModule.isPeerRequested(2));
    // Two connections queued seven announcements each, and the first departure removed none of
    // them.
    EXPECT_EQ(mModule.queuedPacketCount(), 14);
    Received received;
    ASSERT_EQ(mModule.setDataCallback(&collect, &received), ZEVO_OK);
    ASSERT_EQ(mModule.onClientDisconnected(nullptr), ZEVO_OK);
    EXPECT_TRUE(mModule.isPeerRequested(2));
    EXPECT_EQ(mModule.queuedPacketCount(), 14);
    EXPECT_EQ(mModule.subscriberCount(), 0);

    // A peer's data goes to the callback as not local; a packet of another type is refused.
    std::vector<uint8_t> data = message(0, 0, 0);
    // Byte 9 of the header is the subtype and byte 8 the type. The same buffer thus becomes a
    // buses packet, and with type 7 below one that the module refuses.
    data[9] = Monitoring::Buses;
    EXPECT_EQ(mModule.onPacket(headerOf(data), nullptr), ZEVO_OK);
    ASSERT_EQ(received.local, (std::vector<bool>{false}));
    data[8] = 7;
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(mModule.onPacket(headerOf(data), nullptr), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(log.contains("packet->type == ZEVO_PROFILE_DATATYPE_MONITORING"));
    // The callback points at a local of this test, so it is taken out before that local goes and
    // TearDown shuts the module down.
    ASSERT_EQ(mModule.setDataCallback(nullptr, nullptr), ZEVO_OK);
}

TEST_F(MonitoringModuleTest, MixerAndUpdateThreadsShareOneModule)
{
    // The mixer thread hands over captured sound data while the update thread produces records, reads peer
    // messages, announces changes and drains the queue to the profiler connection.
    Profile* profile = nullptr;
    ASSERT_EQ(Profile::create(&profile, false, 1), ZEVO_OK);
    ASSERT_EQ(mModule.onClientConnected(nullptr), ZEVO_OK);
    const int rounds = 2000;
    // The mixer thread only counts its failures, and the count is checked after the join. It is
    // atomic because that thread writes it, while updateFailures below belongs to this thread
    // alone.
    std::atomic<int> mixerFailures{0};
    std::thread mixer([&] {
        for (int i = 0; i < rounds; i++)
            if (mModule.addData(packetOf(256, (uint8_t)i, Monitoring::OutputCapture)) != ZEVO_OK)
                mixerFailures++;
    });
    int updateFailures = 0;
    int sent = 0;
    for (int i = 0; i < rounds; i++) {
        updateFailures += mModule.addData(packetOf(64, (uint8_t)i, Monitoring::Buses)) != ZEVO_OK;
        // 1 + i % 6 stays within 1 to 6, because subtype 0 would be refused.
        updateFailures += mModule.setDataSubTypeEnabled(1 + i % 6, (i & 1) != 0) != ZEVO_OK;
        const std::vector<uint8_t> request = message(0, (uint32_t)(i % 7), (uint32_t)(i & 1));
        updateFailures += mModule.onPacket(headerOf(request), nullptr) != ZEVO_OK;
        uint8_t type = 0, subtype = 0;
        // An empty queue is not a failure here: the call succeeds and reports the type
        // PROFILE_PACKET_TYPE_NONE, and then nothing is sent.
        updateFailures += mModule.getNextPacket(&type, &subtype) != ZEVO_OK;
        if (type != PROFILE_PACKET_TYPE_NONE) {
            ProfilePacketContext context = {profile, 0};
            updateFailures += mModule.sendPacket(&context) != ZEVO_OK;
            sent++;
        }
        (void)mModule.isRequested(i % 7);
    }
    mixer.join();
    EXPECT_EQ(mixerFailures.load(), 0);
    EXPECT_EQ(updateFailures, 0);
    EXPECT_GT(sent, 0);
    // The mixer has been joined, so nothing can be added any more. The last peer's departure
    // discards whatever the loop did not drain, and the queue count after it is exact.
    ASSERT_EQ(mModule.onClientDisconnected(nullptr), ZEVO_OK);
    EXPECT_EQ(mModule.queuedPacketCount(), 0);
    EXPECT_EQ(profile->release(), ZEVO_OK);
}

TEST(MonitoringPackets, MonitoringTimeCountsFortyEightKilohertzSamples)
{
    struct Case
    {
        uint64_t clock;
        uint32_t rate;
        uint64_t expected;
    };
    // The result is clock * 48000 / rate, rounded down: one sample at 96000 is half a sample and
    // gives 0. The last case is 2^32, which a 32-bit intermediate would turn into 0.
    const Case cases[] = {
        {44100, 44100, 48000}, {1, 96000, 0}, {96000, 96000, 48000}, {0x100000000ull, 48000, 0x100000000ull}};
    for (const Case& c : cases)
        EXPECT_EQ(Monitoring::toMonitoringTime(c.clock, c.rate), c.expected) << c.clock << " at " << c.rate;
}

TEST(MonitoringPackets, RecordsTravelInExactlySizedPackets)
{
    // These packets never reach a module, so the test frees each one itself and compares the pool
    // level at the end.
    const unsigned int poolAtStart = gGlobals->mMemPool->getCurrentAlloced();
    SystemMonitoringData system;
    system.time = 123456789;
    system.listenerCount = 2;
    system.memoryInUse = 4096;
    system.cpuUsage[3] = 12.5f;
    ProfilePacketHeader* packet = nullptr;
    ASSERT_EQ(Monitoring::createPacket(system, Monitoring::SystemStatistics, &packet), ZEVO_OK);
    EXPECT_EQ(packet->type, 8);
    EXPECT_EQ(packet->subtype, Monitoring::SystemStatistics);
    EXPECT_EQ(packet->version, 3);
    EXPECT_EQ(packet->time, 0u);
    SystemMonitoringData back;
    ASSERT_EQ(Monitoring::readPacketData(packet, &back), ZEVO_OK);
    EXPECT_EQ(back.time, system.time);
    EXPECT_EQ(back.listenerCount, 2);
    EXPECT_EQ(back.memoryInUse, 4096u);
    EXPECT_EQ(back.cpuUsage[3], 12.5f);
    // One byte short of the record does not read.
    packet->size -= 1;
    EXPECT_NE(Monitoring::readPacketData(packet, &back), ZEVO_OK);
    ZEVO_Memory_Free(packet);

    MixerMonitoringData mixer;
    BusData bus;
    bus.busId.Data1 = 77;
    bus.instanceHandle = 5;
    ASSERT_EQ(mixer.buses.add(bus), ZEVO_OK);
    ASSERT_EQ(Monitoring::createPacket(mixer, Monitoring::Buses, &packet), ZEVO_OK);
    MixerMonitoringData mixerBack;
    ASSERT_EQ(Monitoring::readPacketData(packet, &mixerBack), ZEVO_OK);
    ASSERT_EQ(mixerBack.buses.count(), 1);
    EXPECT_EQ(mixerBack.buses[0].busId.Data1, 77u);
    EXPECT_EQ(mixerBack.buses[0].instanceHandle, 5u);
    ZEVO_Memory_Free(packet);

    EventMonitoringData events;
    ModelData model;
    model.eventId.Data1 = 9;
    model.instanceCount = 1;
    ASSERT_EQ(events.eventModels.add(model), ZEVO_OK);
    ASSERT_EQ(Monitoring::createPacket(events, Monitoring::EventInstances, &packet), ZEVO_OK);
    EventMonitoringData eventsBack;
    ASSERT_EQ(Monitoring::readPacketData(packet, &eventsBack), ZEVO_OK);
    ASSERT_EQ(eventsBack.eventModels.count(), 1);
    EXPECT_EQ(eventsBack.eventModels[0].eventId.Data1, 9u);
    ZEVO_Memory_Free(packet);
    // The arrays of the records hold memory too. They are emptied by hand because the level is
    // compared while the records are still in scope.
    mixer.buses.clear();
    mixerBack.buses.clear();
    events.eventModels.clear();
    eventsBack.eventModels.clear();
    EXPECT_EQ(gGlobals->mMemPool->getCurrentAlloced(), poolAtStart);
}

} // namespace
