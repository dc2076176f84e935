// The profiler transport: a listening Profile on loopback with raw peers and with a connecting Profile.
#include "net_test_support.h"

#include "zevo_profile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string.h>
#include <thread>

using nettest::LogCapture;
using nettest::ParsedPacket;
using nettest::RawPeer;
using Zevo::Profile;
using Zevo::ProfileClient;
using Zevo::ProfilePacketContext;
using Zevo::ProfilePacketHeader;

namespace {

const uint8_t TEST_TYPE = 7;

using TestModule = nettest::RecordingModule;
using nettest::bytesOf;

// The first four bytes carry the sequence number in host byte order and the rest repeat its low
// byte, so a receiver can check order and spot a cut. `size` must be at least 4, or the copy would
// run past the vector.
std::vector<uint8_t> sequencePayload(uint32_t sequence, size_t size)
{
    std::vector<uint8_t> payload(size, (uint8_t)sequence);
    memcpy(payload.data(), &sequence, sizeof(sequence));
    return payload;
}

/// A listening Profile bound to 127.0.0.1 on a free port, with one test module, pumped by the test.
class ProfileServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The port is free only at the moment of asking; the server binds it in the init() below,
        // since create() does not touch it.
        mPort = nettest::findFreePort();
        ASSERT_EQ(ZEVO_OK, Profile::create(&mServer, true, mPort, "127.0.0.1"));
        ASSERT_EQ(ZEVO_OK, mServer->addModule(&mModule));
        // The first frame starts listening.
        ASSERT_EQ(ZEVO_OK, mServer->init());
    }
    void TearDown() override
    {
        // Tests that release the server themselves set mServer to null, so it is not released
        // twice. The check on mReleased below still holds for them, because their own release()
        // has to reach the module as well.
        if (mServer) {
            EXPECT_EQ(ZEVO_OK, mServer->release());
        }
        EXPECT_TRUE(mModule.mReleased);
    }

    /// Pumps the server until `condition` holds, at most 5 s.
    bool pumpUntil(const std::function<bool()>& condition)
    {
        // The result of init() is ignored here: the condition alone decides. Tests that care about
        // an update's result call init() themselves.
        return nettest::waitFor([&] {
            mServer->init();
            return condition();
        });
    }

    /// Connects a raw peer and waits until the server has accepted it; the server side is returned.
    ProfileClient* connectPeer(RawPeer& peer)
    {
        // The wait is for the count to grow, not for it to be above zero, so a second peer is not
        // handed the first one's client. With one peer connected, `before` is 1 and the wait ends
        // at 2, when back() is the new client.
        size_t before = mModule.connectedCount();
        if (!peer.connectTo(mPort) || !pumpUntil([&] { return mModule.connectedCount() > before; }))
            return nullptr;
        return mModule.mConnected.back();
    }

    /// Sends a subscription and pumps until the server's client records it.
    bool subscribePeer(RawPeer& peer, ProfileClient* client, uint8_t type, int interval)
    {
        if (!peer.sendBytes(nettest::makeControl(type, 0, interval)))
            return false;
        // Comparing the interval, not just the presence of a slot, makes this work for a change
        // such as 50 to 75 on an existing subscription. An interval of 0 cannot be waited for this
        // way, because it frees the slot and the lookup then gives null.
        return pumpUntil([&] {
            const Zevo::ProfileSubscription* slot = client->findSubscription(type, 0);
            return slot && slot->interval == interval;
        });
    }

    /// Pumps until the peer has received `count` whole packets, and returns them; the stream must frame.
    std::vector<ParsedPacket> receivePackets(RawPeer& peer, size_t count)
    {
        // Bytes taken from the socket but not yet forming a whole packet stay here between rounds,
        // since TCP may cut the stream anywhere.
        std::vector<uint8_t> pending;
        std::vector<ParsedPacket> packets;
        bool framed = true;
        pumpUntil([&] {
            int waiting = peer.available();
            if (waiting > 0) {
                std::vector<uint8_t> more = peer.take((size_t)waiting);
                pending.insert(pending.end(), more.begin(), more.end());
                // Hand whole packets over and keep the cut tail for the next round.
                size_t whole = 0;
                // Walks the size fields to find where the last whole packet ends. With 30 bytes
                // pending and a first packet of 20, `whole` becomes 20, the 10 bytes left are too
                // few for a header, and they wait for the next round.
                while (pending.size() - whole >= 12) {
                    uint32_t size = 0;
                    memcpy(&size, pending.data() + whole, sizeof(size));
                    // A size below the header length means framing is lost, and a size of 0 would
                    // keep this loop on the same spot for ever. Returning true ends the pump at
                    // once, and the check after it reports the failure.
                    if (size < 12) {
                        framed = false;
                        return true;
                    }
                    if (pending.size() - whole < size)
                        break;
                    whole += size;
                }
                std::vector<uint8_t> complete(pending.begin(), pending.begin() + (long)whole);
                // `packets` is not emptied between rounds, so the count compared below relies on
                // parsePackets adding to what is already there.
                framed = nettest::parsePackets(complete, &packets);
                pending.erase(pending.begin(), pending.begin() + (long)whole);
            }
            return !framed || packets.size() >= count;
        });
        // The result can hold more than `count` packets when several arrive in one round, or fewer
        // when the wait timed out, so callers check the size before indexing.
        EXPECT_TRUE(framed);
        return packets;
    }

    unsigned short mPort = 0;
    Profile* mServer = nullptr;
    // The server keeps a pointer to this module, which has to live until release(). As a fixture
    // member it does, because TearDown runs before members are destroyed.
    TestModule mModule { TEST_TYPE };
};

} // namespace

TEST_F(ProfileServerTest, PeerSubscribesAndExchangesPackets)
{
    LogCapture log;
    RawPeer peer;
    ProfileClient* client = connectPeer(peer);
    ASSERT_NE(nullptr, client);
    EXPECT_EQ(1, mServer->getNumClients());

    // Nothing is sent before the peer asks for it.
    mModule.queue(bytesOf("first"));
    // With no subscriber the answer is no, so the queued packet stays in the module. It is not
    // lost: the same "first" is what the peer gets after subscribing below.
    EXPECT_FALSE(mServer->wantsPacket(TEST_TYPE, 0, mServer->getElapsedTime()));
    for (int i = 0; i < 5; i++)
        ASSERT_EQ(ZEVO_OK, mServer->init());
    EXPECT_EQ(0, peer.available());
    EXPECT_EQ(0, mModule.mSendCalls);

    // Interval -1 asks for every packet with no minimum time between them.
    ASSERT_TRUE(subscribePeer(peer, client, TEST_TYPE, -1));
    std::vector<ParsedPacket> packets = receivePackets(peer, 1);
    ASSERT_EQ(1u, packets.size());
    EXPECT_EQ(TEST_TYPE, packets[0].type);
    EXPECT_EQ(0, packets[0].subtype);
    EXPECT_EQ(bytesOf("first"), packets[0].payload);
    EXPECT_LE(packets[0].time, mServer->getElapsedTime());

    // Packets of the module's type travel the other way into onPacket.
    ASSERT_TRUE(peer.sendBytes(nettest::makePacket(TEST_TYPE, 3, bytesOf("from the peer"))));
    ASSERT_TRUE(pumpUntil([&] { return mModule.receivedCount() == 1; }));
    EXPECT_EQ(bytesOf("from the peer"), mModule.mReceived[0]);
    EXPECT_EQ(3, mModule.mReceivedSubtypes[0]);
}

// One stream carries packets for two modules and one, of type 0, for neither. The unclaimed packet
// must be skipped whole, or the packet after it would be read from the wrong place.
TEST_F(ProfileServerTest, PacketsReachOnlyModulesOfTheirType)
{
    TestModule other(42);
    ASSERT_EQ(ZEVO_OK, mServer->addModule(&other));
    RawPeer peer;
    ASSERT_NE(nullptr, connectPeer(peer));
    // A module added later still hears of clients already connected.
    EXPECT_EQ(1u, other.connectedCount());

    ASSERT_TRUE(peer.sendBytes(nettest::makePacket(42, 0, bytesOf("for 42"))));
    ASSERT_TRUE(peer.sendBytes(nettest::makePacket(0, 5, bytesOf("other control"))));
    ASSERT_TRUE(peer.sendBytes(nettest::makePacket(TEST_TYPE, 0, bytesOf("for 7"))));
    // Packets on one connection are handled in order, so once the last of the three has arrived
    // the first two have been dealt with, and `other` can be checked without another wait.
    ASSERT_TRUE(pumpUntil([&] { return mModule.receivedCount() == 1; }));
    ASSERT_EQ(1u, other.receivedCount());
    EXPECT_EQ(bytesOf("for 42"), other.mReceived[0]);
    EXPECT_EQ(bytesOf("for 7"), mModule.mReceived[0]);

    // `other` is local and is gone before TearDown runs, so the server has to release it here.
    mServer->release();
    mServer = nullptr;
    EXPECT_TRUE(other.mReleased);
    EXPECT_TRUE(mModule.mReleased);
}

TEST_F(ProfileServerTest, AddModuleRejectsNull)
{
    EXPECT_EQ(ZEVO_ERR_INVALID_PARAM, mServer->addModule(nullptr));
}

// Each bad peer is followed by a good one on the same server, which shows that dropping a client
// leaves the listener, the module and later clients working.
TEST_F(ProfileServerTest, BadPeersAreDroppedAndTheServerGoesOn)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool closeAfter;
        const char* logLine;
    };
    // The packet is a bare header, and only its size field is altered. The server must therefore
    // refuse it on the header alone, without waiting for a body that is not coming.
    std::vector<uint8_t> oversized = nettest::makePacket(3, 4, {});
    oversized[0] = 0x80, oversized[1] = 0x84, oversized[2] = 0x1e, oversized[3] = 0x00; // 2,000,000
    std::vector<uint8_t> undersized = nettest::makePacket(TEST_TYPE, 0, {});
    // Only the lowest byte of the size changes, from 12 to 5, which is less than the header that
    // carries it.
    undersized[0] = 5;
    // The header announces 112 bytes, 12 of header and 100 of payload, but only 60 are kept: the
    // full header and 48 bytes of payload.
    std::vector<uint8_t> cutBody = nettest::makePacket(TEST_TYPE, 0, std::vector<uint8_t>(100, 1));
    cutBody.resize(60);
    std::vector<uint8_t> cutHeader = nettest::makePacket(TEST_TYPE, 0, {});
    cutHeader.resize(7);
    std::vector<uint8_t> garbage;
    // A fixed formula gives the same bytes on every run. The first four, A7 82 ED C8, land in the
    // size field and put it far outside the permitted range.
    for (int i = 0; i < 64; i++)
        garbage.push_back((uint8_t)(0xA7 ^ (i * 37)));
    // A null logLine means that the log is not checked for that case. The two cut packets with
    // closeAfter set end by the peer closing, while the stalled one sends the same 60 bytes and
    // stays open.
    const Case cases[] = {
        { "oversized", oversized, false,
            "Packet (3,4) size 2000000 is larger than maximum limit 1048576, disconnecting client" },
        { "undersized", undersized, false, "smaller than its header" },
        { "garbage", garbage, false, "disconnecting client" },
        { "closed mid-packet", cutBody, true, nullptr },
        { "closed mid-header", cutHeader, true, nullptr },
        { "stalled mid-packet", cutBody, false, nullptr },
    };
    for (const Case& c : cases) {
        LogCapture log;
        // The module's lists grow over all cases, so each case waits for one more disconnect than
        // before instead of a fixed number.
        size_t dropped = mModule.disconnectedCount();
        RawPeer bad;
        ProfileClient* badClient = connectPeer(bad);
        ASSERT_NE(nullptr, badClient) << c.name;
        ASSERT_TRUE(bad.sendBytes(c.bytes)) << c.name;
        if (c.closeAfter)
            bad.close();
        // For the stalled peer nothing more happens on the socket, so the drop must come from the
        // server giving up on the unfinished packet, and within the pump's time limit.
        ASSERT_TRUE(pumpUntil([&] { return mModule.disconnectedCount() > dropped; })) << c.name;
        EXPECT_EQ(badClient, mModule.mDisconnected.back()) << c.name;
        EXPECT_EQ(0, mServer->getNumClients()) << c.name;
        EXPECT_EQ(0u, mModule.receivedCount()) << c.name;
        if (c.logLine) {
            EXPECT_TRUE(log.contains(ZEVO_DEBUG_ERROR, c.logLine)) << c.name << ": " << log.dump();
        }
        // A peer that closed its own end has no socket left to see the server's close on, so this
        // is checked just for those still open.
        if (!c.closeAfter) {
            EXPECT_TRUE(nettest::waitFor([&] { return bad.closedByPeer(); })) << c.name;
        }

        // A well-behaved peer is still served.
        RawPeer good;
        ProfileClient* goodClient = connectPeer(good);
        ASSERT_NE(nullptr, goodClient) << c.name;
        ASSERT_TRUE(subscribePeer(good, goodClient, TEST_TYPE, -1)) << c.name;
        mModule.queue(bytesOf(c.name));
        std::vector<ParsedPacket> packets = receivePackets(good, 1);
        ASSERT_EQ(1u, packets.size()) << c.name;
        EXPECT_EQ(bytesOf(c.name), packets[0].payload);
        // The good peer has to be gone before the next case, which expects no clients at all once
        // its bad peer is dropped.
        good.close();
        ASSERT_TRUE(pumpUntil([&] { return mServer->getNumClients() == 0; })) << c.name;
    }
}

// A packet is fed in pieces with updates run between them. Each update must return at once with
// the packet still undelivered, and the last piece must complete it from the parts kept so far.
TEST_F(ProfileServerTest, APacketCutShortWaitsForTheNextUpdateAndNeverHoldsOneUp)
{
    // One update period of a game at the default rate; a read that waited for the rest of a
    // packet took about a second.
    const double updatePeriodMs = 20;
    // Measures a single init() on the steady clock, which changes of the system time do not
    // affect.
    const auto timedUpdateMs = [this] {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ZEVO_OK, mServer->init());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<uint8_t> payload(3000);
    for (size_t i = 0; i < payload.size(); i++)
        payload[i] = (uint8_t)(i * 7);
    const std::vector<uint8_t> packet = nettest::makePacket(TEST_TYPE, 2, payload);
    const struct
    {
        const char* name;
        std::vector<size_t> cuts; // the peer sends up to each cut, then an update runs
    } cases[] = {
        { "five bytes of the header", { 5, packet.size() } },
        { "the header, then the body", { 12, packet.size() } },
        { "byte by byte around the header", { 1, 2, 11, 12, 13, 1500, packet.size() } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawPeer peer;
        ProfileClient* client = connectPeer(peer);
        ASSERT_NE(nullptr, client);
        // The module keeps packets from the earlier cases, so delivery is judged against the count
        // at the start of this one.
        const size_t received = mModule.receivedCount();
        size_t sent = 0;
        // For the cuts 12 and 3012 the first turn sends the header and runs three updates. The
        // second sends the remaining 3000 bytes and leaves the loop, as the whole packet is now on
        // its way and is awaited below.
        for (size_t cut : c.cuts) {
            ASSERT_TRUE(peer.sendBytes(packet.data() + sent, cut - sent));
            sent = cut;
            if (sent == packet.size())
                break;
            // The peer stops here: the updates go on at their pace and the packet is not yet delivered.
            for (int update = 0; update < 3; update++)
                EXPECT_LT(timedUpdateMs(), updatePeriodMs) << "after " << sent << " bytes";
            EXPECT_EQ(received, mModule.receivedCount());
        }
        ASSERT_TRUE(pumpUntil([&] { return mModule.receivedCount() > received; }));
        EXPECT_EQ(payload, mModule.mReceived.back());
        EXPECT_EQ(2, mModule.mReceivedSubtypes.back());
        EXPECT_EQ(1, mServer->getNumClients()) << "the slow peer stays connected";
        peer.close();
        ASSERT_TRUE(pumpUntil([&] { return mServer->getNumClients() == 0; }));
    }
}

// The buffer doubles until the packet fits: 4096 and 8192 are both less than 10000, so 16384 is
// reached in two steps, each with its own warning.
TEST_F(ProfileServerTest, LargePacketGrowsTheReceiveBuffer)
{
    LogCapture log;
    RawPeer peer;
    ProfileClient* client = connectPeer(peer);
    ASSERT_NE(nullptr, client);
    EXPECT_EQ(4096u, client->getPacketBufferSize());

    // Less the 12-byte header, so that the whole packet is exactly 10000 bytes, the size named in
    // the warnings.
    std::vector<uint8_t> payload(10000 - 12);
    for (size_t i = 0; i < payload.size(); i++)
        payload[i] = (uint8_t)(i * 13);
    ASSERT_TRUE(peer.sendBytes(nettest::makePacket(TEST_TYPE, 0, payload)));
    ASSERT_TRUE(pumpUntil([&] { return mModule.receivedCount() == 1; }));
    EXPECT_EQ(payload, mModule.mReceived[0]);
    EXPECT_EQ(16384u, client->getPacketBufferSize());
    EXPECT_EQ(1,
        log.count(
            ZEVO_DEBUG_WARNING, "Packet size: 10000, larger than buffer 4096, expanding packet buffer"));
    EXPECT_EQ(1,
        log.count(
            ZEVO_DEBUG_WARNING, "Packet size: 10000, larger than buffer 8192, expanding packet buffer"));
}

TEST_F(ProfileServerTest, SubscriptionSlotsFillAndFree)
{
    RawPeer peer;
    ProfileClient* client = connectPeer(peer);
    ASSERT_NE(nullptr, client);
    // The control slot is taken from the start; 31 more fit.
    ASSERT_NE(nullptr, client->findSubscription(Zevo::PROFILE_PACKET_TYPE_CONTROL, 0));
    // Types 10 to 40 are 31 subscriptions, which with the control slot fill all 32.
    for (uint8_t type = 10; type < 41; type++)
        ASSERT_TRUE(subscribePeer(peer, client, type, 50)) << (int)type;
    // With the table full this request is refused. No event marks the refusal, so the change to
    // type 10 sent next serves as the signal: requests apply in order, and once it shows, type 41
    // has been handled.
    ASSERT_TRUE(peer.sendBytes(nettest::makeControl(41, 0, 50)));
    ASSERT_TRUE(subscribePeer(peer, client, 10, 75)); // changing an interval needs no new slot
    EXPECT_EQ(nullptr, client->findSubscription(41, 0));

    // Interval 0 unsubscribes and frees the slot. The refused request for type 41 was not kept, so
    // it is sent again afterwards to take the freed place.
    ASSERT_TRUE(peer.sendBytes(nettest::makeControl(10, 0, 0)));
    ASSERT_TRUE(pumpUntil([&] { return client->findSubscription(10, 0) == nullptr; }));
    ASSERT_TRUE(subscribePeer(peer, client, 41, 50));
}

// The times passed in are made up, not read from the clock, so the exact edges of the interval can
// be tested. Packets go straight into the client's queue without the module.
TEST_F(ProfileServerTest, IntervalAndBacklogLimitWhatAClientTakes)
{
    RawPeer peer;
    ProfileClient* client = connectPeer(peer);
    ASSERT_NE(nullptr, client);
    EXPECT_FALSE(mServer->wantsPacket(TEST_TYPE, 0, 1000)); // nobody subscribed
    ASSERT_TRUE(subscribePeer(peer, client, TEST_TYPE, 100));

    std::vector<uint8_t> packet = nettest::makePacket(TEST_TYPE, 0, bytesOf("tick"));
    auto queueAt = [&](uint32_t time) {
        ((ProfilePacketHeader*)packet.data())->time = time;
        return client->queuePacket((const ProfilePacketHeader*)packet.data());
    };
    const Zevo::ProfileSubscription* slot = client->findSubscription(TEST_TYPE, 0);

    EXPECT_FALSE(mServer->wantsPacket(TEST_TYPE, 0, 100)); // not more than 100 ms since time 0
    // The difference to the last packet's time must exceed the interval: 100 - 0 is not more than
    // 100, but 101 - 0 is.
    EXPECT_TRUE(mServer->wantsPacket(TEST_TYPE, 0, 101));
    ASSERT_EQ(ZEVO_OK, queueAt(101));
    EXPECT_EQ(packet.size(), slot->used);
    // Still unsent: no second packet however late.
    EXPECT_FALSE(mServer->wantsPacket(TEST_TYPE, 0, 5000));
    // queuePacket() reports success even when it drops the packet, so the unchanged `used` is what
    // shows that nothing was added.
    ASSERT_EQ(ZEVO_OK, queueAt(5000));
    EXPECT_EQ(packet.size(), slot->used);

    ASSERT_TRUE(pumpUntil([&] { return slot->used == 0; })); // sent
    // The interval counts from 101, the time of the packet that was accepted: 201 - 101 is 100 and
    // too soon, 202 - 101 is enough. The dropped packet at 5000 must not have moved that time.
    EXPECT_FALSE(mServer->wantsPacket(TEST_TYPE, 0, 201));
    EXPECT_TRUE(mServer->wantsPacket(TEST_TYPE, 0, 202));

    // Every packet with interval -1, until a peer that does not read holds 1 MB unsent.
    ASSERT_TRUE(subscribePeer(peer, client, TEST_TYPE, -1));
    // Header included, each packet is 65536 bytes, so sixteen of them make exactly 1048576, the
    // backlog limit.
    std::vector<uint8_t> big = nettest::makePacket(TEST_TYPE, 0, std::vector<uint8_t>(65536 - 12, 9));
    // No update runs inside this loop, so nothing leaves for the socket and `used` grows by the
    // full packet each time. Time 300 can stay the same because interval -1 ignores it.
    for (int i = 0; i < 16; i++) {
        EXPECT_TRUE(mServer->wantsPacket(TEST_TYPE, 0, 300)) << i;
        ASSERT_EQ(ZEVO_OK, client->queuePacket((const ProfilePacketHeader*)big.data()));
    }
    EXPECT_EQ(ZEVO_PROFILE_MAX_PACKET_SIZE, slot->used);
    EXPECT_FALSE(mServer->wantsPacket(TEST_TYPE, 0, 300));
    ASSERT_EQ(ZEVO_OK, client->queuePacket((const ProfilePacketHeader*)big.data()));
    EXPECT_EQ(ZEVO_PROFILE_MAX_PACKET_SIZE, slot->used); // dropped
}

// wantsPacket() agrees only if every subscribed client would take the packet. At time 50 the slow
// client's interval of 100 has not passed, so the answer is no although the eager client is ready;
// at 150 both are.
TEST_F(ProfileServerTest, EveryClientOfAKindMustBeReadyForIt)
{
    RawPeer eager;
    RawPeer slow;
    ProfileClient* eagerClient = connectPeer(eager);
    ProfileClient* slowClient = connectPeer(slow);
    ASSERT_NE(nullptr, eagerClient);
    ASSERT_NE(nullptr, slowClient);
    ASSERT_TRUE(subscribePeer(eager, eagerClient, TEST_TYPE, -1));
    EXPECT_TRUE(mServer->wantsPacket(TEST_TYPE, 0, 50));
    ASSERT_TRUE(subscribePeer(slow, slowClient, TEST_TYPE, 100));
    EXPECT_FALSE(mServer->wantsPacket(TEST_TYPE, 0, 50));
    EXPECT_TRUE(mServer->wantsPacket(TEST_TYPE, 0, 150));

    // A client on its way out no longer holds the others back.
    ASSERT_EQ(ZEVO_OK, mServer->markDisconnect(slowClient));
    EXPECT_TRUE(mServer->wantsPacket(TEST_TYPE, 0, 50));
}

TEST_F(ProfileServerTest, FailingModuleDoesNotStopThePeers)
{
    class Failing : public TestModule
    {
    public:
        Failing()
            : TestModule(8)
        {
        }
        // Offers a packet on every ask, so once a peer subscribes to type 8 each update runs into
        // the failing sendPacket() below.
        ZEVO_RESULT getNextPacket(uint8_t* type, uint8_t* subtype) override
        {
            *type = 8;
            *subtype = 0;
            return ZEVO_OK;
        }
        ZEVO_RESULT sendPacket(ProfilePacketContext*) override { return ZEVO_ERR_INTERNAL; }
    } failing;
    ASSERT_EQ(ZEVO_OK, mServer->addModule(&failing));
    RawPeer peer;
    ProfileClient* client = connectPeer(peer);
    ASSERT_NE(nullptr, client);
    ASSERT_TRUE(subscribePeer(peer, client, 8, -1));

    ASSERT_TRUE(peer.sendBytes(nettest::makePacket(TEST_TYPE, 0, bytesOf("still heard"))));
    ZEVO_RESULT result = ZEVO_OK;
    // waitFor() is used directly because pumpUntil() would discard the result. The update that
    // delivers the peer's packet must also be the one that returns the module's error, so sending
    // can fail without stopping reading.
    ASSERT_TRUE(nettest::waitFor([&] {
        result = mServer->init();
        return mModule.receivedCount() == 1;
    }));
    EXPECT_EQ(ZEVO_ERR_INTERNAL, result);
    EXPECT_EQ(1, mServer->getNumClients());
    // `failing` is destroyed at the end of this test, before TearDown, so the server must let go
    // of it first.
    EXPECT_EQ(ZEVO_OK, mServer->release());
    mServer = nullptr;
}

TEST_F(ProfileServerTest, StalledPeerGetsAWholeStreamOnceItReads)
{
    LogCapture log;
    RawPeer peer;
    ProfileClient* client = connectPeer(peer);
    ASSERT_NE(nullptr, client);
    ASSERT_TRUE(subscribePeer(peer, client, TEST_TYPE, -1));

    // The peer reads nothing while the module produces far more than the socket buffers take.
    const uint32_t count = 200;
    // 200 packets of 20012 bytes come to about 4 MB, which has to pass through a backlog of 1 MB
    // and the socket buffers.
    for (uint32_t i = 0; i < count; i++)
        mModule.queue(sequencePayload(i, 20000));
    ASSERT_TRUE(
        pumpUntil([&] { return log.contains(ZEVO_DEBUG_WARNING, "Profiler dropping data due to stall."); }));
    EXPECT_EQ(1, mServer->getNumClients());
    // A packet is accepted whenever the backlog is still below the limit, so the last one may
    // carry it over by at most its own size, 20000 bytes and the header.
    EXPECT_LE(client->findSubscription(TEST_TYPE, 0)->used, ZEVO_PROFILE_MAX_PACKET_SIZE + 20012u);

    // Nothing was cut: every queued packet arrives whole and in order.
    std::vector<ParsedPacket> packets = receivePackets(peer, count);
    // Despite the warning's wording, the module's packets stay in its queue while the backlog is
    // full and go out as the peer drains it, so all 200 must arrive.
    ASSERT_EQ(count, packets.size());
    for (uint32_t i = 0; i < count; i++) {
        ASSERT_EQ(20000u, packets[i].payload.size());
        uint32_t sequence = 0;
        memcpy(&sequence, packets[i].payload.data(), sizeof(sequence));
        EXPECT_EQ(i, sequence);
    }
}

// Covers three ways for a client to go: marked by the server, closed by the peer, and
// disconnectAll(). Each must reach the module as a disconnect.
TEST_F(ProfileServerTest, MarkedAndDisconnectedClientsAreRemoved)
{
    LogCapture log;
    EXPECT_EQ(ZEVO_ERR_INTERNAL, mServer->markDisconnect(nullptr));
    EXPECT_TRUE(log.contains(ZEVO_DEBUG_ERROR, "assertion: 'client' failed"));

    RawPeer first;
    RawPeer second;
    RawPeer third;
    ProfileClient* marked = connectPeer(first);
    ASSERT_NE(nullptr, marked);
    ASSERT_NE(nullptr, connectPeer(second));
    ASSERT_NE(nullptr, connectPeer(third));

    // Marking does not remove the client; the next update does, and that is also when the module
    // is told and the socket closes.
    ASSERT_EQ(ZEVO_OK, mServer->markDisconnect(marked));
    ASSERT_EQ(ZEVO_OK, mServer->init());
    EXPECT_EQ(2, mServer->getNumClients());
    ASSERT_EQ(1u, mModule.disconnectedCount());
    EXPECT_EQ(marked, mModule.mDisconnected[0]);
    EXPECT_TRUE(nettest::waitFor([&] { return first.closedByPeer(); }));

    // A peer that leaves cleanly is reaped too.
    second.close();
    ASSERT_TRUE(pumpUntil([&] { return mServer->getNumClients() == 1; }));

    // Unlike a mark, this takes effect before it returns, so the counts are checked with no update
    // between.
    ASSERT_EQ(ZEVO_OK, mServer->disconnectAll());
    EXPECT_EQ(0, mServer->getNumClients());
    EXPECT_EQ(3u, mModule.disconnectedCount());
    EXPECT_TRUE(log.contains(ZEVO_DEBUG_LOG, "Profiler disconnecting all clients"));
    EXPECT_TRUE(nettest::waitFor([&] { return third.closedByPeer(); }));
}

// The direction is fixed at create(): a Profile made to listen refuses connect() with an error and
// a logged assertion.
TEST_F(ProfileServerTest, ConnectOnAListeningProfileFails)
{
    LogCapture log;
    EXPECT_EQ(ZEVO_ERR_INTERNAL, mServer->connect(mPort, "127.0.0.1"));
    EXPECT_TRUE(log.contains(ZEVO_DEBUG_ERROR, "assertion: 'mListen == false' failed"));
}

TEST_F(ProfileServerTest, ModuleWritesAtMostOnePacketPerCall)
{
    LogCapture log;
    RawPeer peer;
    ProfileClient* client = connectPeer(peer);
    ASSERT_NE(nullptr, client);
    ASSERT_TRUE(subscribePeer(peer, client, TEST_TYPE, -1));

    // The module tries to write twice within one sendPacket() call. The first write goes out and
    // the second is refused, so mLastWriteResult holds the error while the peer still gets one
    // packet.
    mModule.mWritesPerCall = 2;
    mModule.queue(bytesOf("once"));
    std::vector<ParsedPacket> packets = receivePackets(peer, 1);
    ASSERT_EQ(1u, packets.size());
    EXPECT_EQ(ZEVO_ERR_INTERNAL, mModule.mLastWriteResult);
    EXPECT_TRUE(log.contains(ZEVO_DEBUG_ERROR, "assertion: 'mWriteCount < MAX_WRITES' failed"));
    EXPECT_EQ(0, peer.available());
}

TEST_F(ProfileServerTest, ModuleThatWritesNothingDoesNotStallTheFrame)
{
    RawPeer peer;
    ProfileClient* client = connectPeer(peer);
    ASSERT_NE(nullptr, client);
    ASSERT_TRUE(subscribePeer(peer, client, TEST_TYPE, -1));

    // Announces a packet on every ask but never writes one.
    class Silent : public TestModule
    {
    public:
        Silent()
            : TestModule(TEST_TYPE)
        {
        }
        ZEVO_RESULT getNextPacket(uint8_t* type, uint8_t* subtype) override
        {
            *type = TEST_TYPE;
            *subtype = 0;
            return ZEVO_OK;
        }
    } silent;
    ASSERT_EQ(ZEVO_OK, mServer->addModule(&silent));
    // A server that kept asking for as long as a packet is announced would not return from this
    // call. One send attempt without a write has to end the module's turn for this update.
    EXPECT_EQ(ZEVO_OK, mServer->init());
    EXPECT_EQ(1, silent.mSendCalls);
    // The local module must not outlive the server that releases it.
    EXPECT_EQ(ZEVO_OK, mServer->release());
    mServer = nullptr;
    EXPECT_TRUE(silent.mReleased);
}

TEST_F(ProfileServerTest, ListenerThatCannotBindRetriesNextFrame)
{
    LogCapture log;
    // The fixture's server is not needed here. Setting it to null keeps TearDown from releasing it
    // again, and this release already satisfies the check on the module.
    mServer->release();
    mServer = nullptr;

    RawPeer occupant;
    unsigned short port = occupant.listenAny();
    Profile* server = nullptr;
    // Creating succeeds although the port is taken, because binding is left to the first update.
    ASSERT_EQ(ZEVO_OK, Profile::create(&server, true, port, "127.0.0.1"));
    EXPECT_EQ(ZEVO_ERR_NET_SOCKET, server->init());
    EXPECT_TRUE(log.contains(ZEVO_DEBUG_ERROR, "bind failed"));

    occupant.close();
    // The failed bind leaves the object usable: the same server tries again on its next update and
    // now gets the port.
    EXPECT_EQ(ZEVO_OK, server->init());
    EXPECT_TRUE(log.contains(ZEVO_DEBUG_LOG, "Profiler listening on port: " + std::to_string(port)));
    RawPeer peer;
    EXPECT_TRUE(peer.connectTo(port));
    EXPECT_TRUE(nettest::waitFor([&] {
        server->init();
        return server->getNumClients() == 1;
    }));
    EXPECT_EQ(ZEVO_OK, server->release());
}

// One thread calls sendPacket() while this one runs the updates that carry the packets out, so
// both work on the client's queue at the same time.
TEST_F(ProfileServerTest, PacketsSentFromAnotherThreadArriveInOrder)
{
    RawPeer peer;
    ProfileClient* client = connectPeer(peer);
    ASSERT_NE(nullptr, client);
    ASSERT_TRUE(subscribePeer(peer, client, TEST_TYPE, -1));

    // 300 packets of 76 bytes are 22800 bytes, far below the backlog limit, so none may be dropped
    // even if the producer finishes before the first update.
    const uint32_t count = 300;
    std::atomic<bool> done { false };
    std::thread producer([&] {
        for (uint32_t i = 0; i < count; i++) {
            std::vector<uint8_t> packet = nettest::makePacket(TEST_TYPE, 0, sequencePayload(i, 64));
            EXPECT_EQ(ZEVO_OK, mServer->sendPacket((ProfilePacketHeader*)packet.data()));
        }
        done = true;
    });
    std::vector<ParsedPacket> packets = receivePackets(peer, count);
    // Joined before any assertion that could leave the test, since destroying a thread that is
    // still joinable ends the program.
    producer.join();
    EXPECT_TRUE(done);
    ASSERT_EQ(count, packets.size());
    for (uint32_t i = 0; i < count; i++) {
        uint32_t sequence = 0;
        memcpy(&sequence, packets[i].payload.data(), sizeof(sequence));
        EXPECT_EQ(i, sequence);
    }
}

namespace {

struct SharedLinkCase
{
    /// Payload of each packet of the kind that never runs dry (captured audio, say).
    size_t bulkPayload;
    /// The most the peer reads at a time: its reads cut packets anywhere.
    size_t peerRead;
};

// The pairs vary how reads and packets line up: about a third of a packet per read, exactly one
// packet of 4096 bytes, and packets that need many reads. The largest stays below the packet size
// limit.
const SharedLinkCase SHARED_LINK_CASES[] = {
    { 1000, 333 },
    { 4096 - 12, 4096 },
    { 20000, 1500 },
    { 250000, 65536 },
    { 900000, 65536 },
};

} // namespace

// A peer that reads more slowly than one kind is made (a link slower than the game's output capture) still
// gets every other kind it subscribed to: the kind that never runs dry waits its turn with them, its own
// stream stays whole and in order, and what waits for the peer stays within the backlog limit.
TEST_F(ProfileServerTest, AKindThatNeverRunsDryLeavesTheOtherKindsTheirTurn)
{
    const uint8_t OTHER_TYPE = 9;
    for (const SharedLinkCase& c : SHARED_LINK_CASES) {
        SCOPED_TRACE(testing::Message() << "bulk payload " << c.bulkPayload << ", peer reads " << c.peerRead);
        TestModule other(OTHER_TYPE);
        ASSERT_EQ(ZEVO_OK, mServer->addModule(&other));
        LogCapture log;
        RawPeer peer;
        ProfileClient* client = connectPeer(peer);
        ASSERT_NE(nullptr, client);
        ASSERT_TRUE(subscribePeer(peer, client, TEST_TYPE, -1));
        ASSERT_TRUE(subscribePeer(peer, client, OTHER_TYPE, -1));
        const Zevo::ProfileSubscription* bulkSlot = client->findSubscription(TEST_TYPE, 0);
        ASSERT_NE(nullptr, bulkSlot);

        // The bulk kind is made faster than the peer reads: the module always has more.
        uint32_t bulkMade = 0;
        // Keeps at least four bulk packets waiting in the module, so it has one to offer at every
        // update. Sequence numbers run from 0 within each case.
        auto topUp = [&] {
            while (mModule.outgoingCount() < 4)
                mModule.queue(sequencePayload(bulkMade++, c.bulkPayload));
        };
        // The bulk backlog is filled first, so the other kind's packets queued below have to
        // compete with a kind that already has data waiting.
        ASSERT_TRUE(pumpUntil([&] {
            topUp();
            return log.contains(ZEVO_DEBUG_WARNING, "Profiler dropping data due to stall.");
        }));
        const uint32_t marks = 3;
        for (uint32_t i = 0; i < marks; i++)
            other.queue(sequencePayload(i, 40));

        std::vector<uint8_t> pending;
        std::vector<ParsedPacket> packets;
        uint32_t bulkSeen = 0, marksSeen = 0;
        bool framed = true, ordered = true, bounded = true;
        // Room for a full backlog plus one packet over it, doubled because a buffer that grows by
        // doubling may end at up to twice what it holds. For a payload of 1000 this is 2 *
        // (1048576 + 1012) = 2099176.
        const uint32_t capacityLimit = 2 * (ZEVO_PROFILE_MAX_PACKET_SIZE + (uint32_t)c.bulkPayload + 12);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Pumps by hand because the peer must take at most one short read per update;
        // receivePackets() would empty the socket each round and the link would not be slow.
        while (marksSeen < marks && framed && std::chrono::steady_clock::now() < deadline) {
            topUp();
            mServer->init();
            bounded = bounded && bulkSlot->capacity <= capacityLimit;
            const int waiting = peer.available();
            if (waiting <= 0)
                continue;
            std::vector<uint8_t> more = peer.take(std::min((size_t)waiting, c.peerRead));
            pending.insert(pending.end(), more.begin(), more.end());
            size_t whole = 0;
            while (pending.size() - whole >= 12) {
                uint32_t size = 0;
                memcpy(&size, pending.data() + whole, sizeof(size));
                // A size over the limit is treated as lost framing too. Otherwise the loop would
                // wait until the deadline for bytes that do not exist.
                if (size < 12 || size > ZEVO_PROFILE_MAX_PACKET_SIZE) {
                    framed = false;
                    break;
                }
                if (pending.size() - whole < size)
                    break;
                whole += size;
            }
            // Each round counts its packets below, so those of the previous round must be removed
            // first or they would be counted twice.
            packets.clear();
            framed = framed
                && nettest::parsePackets(
                    std::vector<uint8_t>(pending.begin(), pending.begin() + (long)whole), &packets);
            pending.erase(pending.begin(), pending.begin() + (long)whole);
            for (const ParsedPacket& packet : packets) {
                uint32_t sequence = 0;
                memcpy(&sequence, packet.payload.data(), sizeof(sequence));
                if (packet.type == TEST_TYPE) {
                    // bulkSeen advances even after a mismatch, but `ordered` stays false once it
                    // has failed, so a later packet that happens to match cannot hide the error.
                    ordered = ordered && packet.payload.size() == c.bulkPayload && sequence == bulkSeen;
                    bulkSeen++;
                } else if (packet.type == OTHER_TYPE) {
                    ordered = ordered && sequence == marksSeen;
                    marksSeen++;
                }
            }
        }
        EXPECT_TRUE(framed);
        EXPECT_TRUE(ordered) << "a packet arrived cut, twice or out of order";
        EXPECT_TRUE(bounded) << "the bulk kind's backlog outgrew its limit: " << bulkSlot->capacity;
        EXPECT_EQ(marks, marksSeen) << "the other kind waited behind " << bulkSeen << " bulk packets";
        // Bytes queued but not yet sent. If there were none left, the other kind could have
        // arrived just because the link was idle, and the test would prove nothing.
        EXPECT_GT(bulkSlot->used - bulkSlot->sent, 0u) << "the bulk kind ran dry: nothing shared the link";

        peer.close();
        ASSERT_TRUE(pumpUntil([&] { return mServer->getNumClients() == 0; }));
        // `other` belongs to this turn of the loop while the server lives on, so it is taken out
        // of the server's list before it is destroyed.
        other.mNode.removeNode();
        // Leftover bulk packets have this case's size and numbering and would break the order
        // check of the next one.
        mModule.mOutgoing.clear();
    }
}

/// The other end of the transport: a Profile that connects out, as the tool's live update does.
TEST(ProfileLink, ConnectingProfileSubscribesAndReceives)
{
    LogCapture log;
    unsigned short port = nettest::findFreePort();
    TestModule gameModule(TEST_TYPE);
    TestModule toolModule(TEST_TYPE);
    Profile* game = nullptr;
    Profile* tool = nullptr;
    ASSERT_EQ(ZEVO_OK, Profile::create(&game, true, port, "127.0.0.1"));
    ASSERT_EQ(ZEVO_OK, game->addModule(&gameModule));
    ASSERT_EQ(ZEVO_OK, game->init());
    // This side does not listen, so it is given no port of its own; connect() names the one to
    // reach.
    ASSERT_EQ(ZEVO_OK, Profile::create(&tool, false, 0));
    ASSERT_EQ(ZEVO_OK, tool->addModule(&toolModule));

    ASSERT_EQ(ZEVO_OK, tool->connect(port, "127.0.0.1"));
    EXPECT_TRUE(log.contains(ZEVO_DEBUG_LOG, "Profiler connected to 127.0.0.1:" + std::to_string(port)));
    // connect() adds the client and tells the module before it returns. The listening side learns
    // of it later, when its own update accepts the connection.
    ASSERT_EQ(1u, toolModule.connectedCount());
    ProfileClient* toGame = toolModule.mConnected[0];

    // Both ends run on this thread, so each round has to update both; waiting on one alone would
    // leave the other's data unread.
    auto pumpBoth = [&](const std::function<bool()>& condition) {
        return nettest::waitFor([&] {
            game->init();
            tool->init();
            return condition();
        });
    };
    ASSERT_TRUE(pumpBoth([&] { return gameModule.connectedCount() == 1; }));
    ProfileClient* toTool = gameModule.mConnected[0];

    // The request travels to the game, which then sends this type. The tool's own record of it
    // lets its module send the same type back, as the game makes no subscribe call in this test.
    ASSERT_EQ(ZEVO_OK, tool->subscribe(TEST_TYPE, 0, -1));
    // Recorded on the subscribing side as well.
    ASSERT_NE(nullptr, toGame->findSubscription(TEST_TYPE, 0));
    ASSERT_TRUE(pumpBoth([&] { return toTool->findSubscription(TEST_TYPE, 0) != nullptr; }));

    gameModule.queue(bytesOf("meter levels"));
    ASSERT_TRUE(pumpBoth([&] { return toolModule.receivedCount() == 1; }));
    EXPECT_EQ(bytesOf("meter levels"), toolModule.mReceived[0]);

    // Requests go the other way to the game's module.
    toolModule.queue(bytesOf("bypass unit"));
    ASSERT_TRUE(pumpBoth([&] { return gameModule.receivedCount() == 1; }));
    EXPECT_EQ(bytesOf("bypass unit"), gameModule.mReceived[0]);

    // The game going away leaves the tool with no client.
    ASSERT_EQ(ZEVO_OK, game->release());
    // `game` has been released, so only the tool is updated here and pumpBoth() must not be used
    // any more.
    ASSERT_TRUE(nettest::waitFor([&] {
        tool->init();
        return tool->getNumClients() == 0;
    }));
    EXPECT_EQ(1u, toolModule.disconnectedCount());
    EXPECT_EQ(ZEVO_OK, tool->release());
}

TEST(ProfileLink, ConnectToNothingFails)
{
    LogCapture log;
    Profile* tool = nullptr;
    ASSERT_EQ(ZEVO_OK, Profile::create(&tool, false, 0));
    // Nothing listens on the port, so the failure is reported by connect() itself and leaves no
    // half-made client behind. The Profile still has to be released.
    EXPECT_EQ(ZEVO_ERR_NET_CONNECT, tool->connect(nettest::findFreePort(), "127.0.0.1"));
    EXPECT_EQ(0, tool->getNumClients());
    EXPECT_EQ(ZEVO_OK, tool->release());
}
