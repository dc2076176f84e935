// The profiler transport's reading per update: a peer that has sent more than one update may read gets the rest
// read by the following updates, whole and in order, whatever the size of its packets; one that sends without a
// pause never holds an update for longer than its budget. The sockets are read by the transport's own thread; the
// packets are dispatched by the updates, on the thread that runs them, up to the last one a peer sent before it
// closed.
#include "net_test_support.h"

#include "zevo_profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <vector>

using nettest::RawPeer;
using Zevo::Profile;
using Zevo::ProfileClient;

namespace {

const uint8_t TEST_TYPE = 7;

/// A listening Profile on 127.0.0.1 with a recording module, pumped by the test.
class ProfileReadBudget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPort = nettest::findFreePort();
        ASSERT_EQ(ZEVO_OK, Profile::create(&mServer, true, mPort, "127.0.0.1"));
        ASSERT_EQ(ZEVO_OK, mServer->addModule(&mModule));
        ASSERT_EQ(ZEVO_OK, mServer->init());
    }
    void TearDown() override
    {
        if (mServer) {
            EXPECT_EQ(ZEVO_OK, mServer->release());
        }
    }
    ProfileClient* connectPeer(RawPeer& peer)
    {
        if (!peer.connectTo(mPort))
            return nullptr;
        if (!nettest::waitFor([&] {
                mServer->init();
                return mModule.connectedCount() > 0;
            }))
            return nullptr;
        return mModule.mConnected.back();
    }

    unsigned short mPort = 0;
    Profile* mServer = nullptr;
    nettest::RecordingModule mModule { TEST_TYPE };
};

/// Sends `stream` from a thread of its own (the socket buffers may not take it at once), so that the test can
/// pump the server meanwhile; joined when destroyed.
class Sender
{
public:
    Sender(RawPeer& peer, std::vector<uint8_t> stream)
        : mStream(std::move(stream))
        , mThread([this, &peer] {
            mSent = peer.sendBytes(mStream);
            mDone = true;
        })
    {
    }
    ~Sender() { mThread.join(); }
    bool done() const { return mDone; }
    bool sent() const { return mSent; }

private:
    std::vector<uint8_t> mStream;
    std::atomic<bool> mDone { false };
    std::atomic<bool> mSent { false };
    std::thread mThread;
};

struct BudgetCase
{
    const char* name;
    /// Payload bytes of each packet after its 12-byte header.
    size_t payload;
    int count;
};

class ModulePackets : public ProfileReadBudget, public ::testing::WithParamInterface<BudgetCase>
{
};

// Every packet arrives once and in order; an update completes at most the packets its budget reaches (a packet
// begun in an earlier update counts whole in the one that completes it).
TEST_P(ModulePackets, EachUpdateReadsAtMostItsBudgetAndTheRestFollows)
{
    const BudgetCase& c = GetParam();
    RawPeer peer;
    ProfileClient* client = connectPeer(peer);
    ASSERT_NE(nullptr, client);
    std::vector<uint8_t> stream;
    for (int i = 0; i < c.count; i++) {
        std::vector<uint8_t> payload(c.payload, (uint8_t)i);
        if (c.payload >= sizeof(int))
            memcpy(payload.data(), &i, sizeof(i));
        const std::vector<uint8_t> packet = nettest::makePacket(TEST_TYPE, (uint8_t)i, payload);
        stream.insert(stream.end(), packet.begin(), packet.end());
    }
    const size_t size = c.payload + 12;
    ASSERT_GT(stream.size(), (size_t)ZEVO_PROFILE_READ_BUDGET_BYTES + size) << "more than one update reads";
    Sender sender(peer, stream);
    // Where the socket buffers hold it all, all of it is waiting before the first update reads.
    nettest::waitFor([&] { return sender.done(); }, 2000);

    size_t before = 0;
    int updates = 0;
    const bool all = nettest::waitFor([&] {
        EXPECT_EQ(ZEVO_OK, mServer->init());
        updates++;
        const size_t now = mModule.receivedCount();
        const size_t completed = now - before;
        EXPECT_LE(completed, (size_t)ZEVO_PROFILE_READ_BUDGET_PACKETS) << "update " << updates;
        EXPECT_LE(completed * size, (size_t)ZEVO_PROFILE_READ_BUDGET_BYTES + size) << "update " << updates;
        before = now;
        return now >= (size_t)c.count;
    }, 20000);
    ASSERT_TRUE(all) << mModule.receivedCount() << " of " << c.count << " after " << updates << " updates";
    EXPECT_TRUE(sender.sent());
    EXPECT_GT(updates, 1);
    EXPECT_FALSE(client->isMarkedForDisconnect()) << "a busy peer is not a bad one";
    ASSERT_EQ(mModule.receivedCount(), (size_t)c.count);
    for (int i = 0; i < c.count; i++) {
        ASSERT_EQ(mModule.mReceived[(size_t)i].size(), c.payload) << "packet " << i;
        EXPECT_EQ(mModule.mReceivedSubtypes[(size_t)i], (uint8_t)i) << "packet " << i << " in order";
        if (c.payload >= sizeof(int)) {
            int sequence = -1;
            memcpy(&sequence, mModule.mReceived[(size_t)i].data(), sizeof(sequence));
            EXPECT_EQ(sequence, i);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModulePackets,
    ::testing::Values(BudgetCase { "HeadersOnly", 0, 7000 }, BudgetCase { "Small", 6, 5000 },
        BudgetCase { "Kilobyte", 1000, 300 }, BudgetCase { "AFewPerUpdate", 30000, 9 },
        BudgetCase { "EachSeveralUpdates", 200000, 3 }),
    [](const ::testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

// Control packets (the 18 bytes that set a subscription) read as fast as a peer sends them: each update applies
// at most its budget of them, and the last one sent is the subscription in the end. The interval of each is its
// sequence number, so the slot tells how far reading has come.
TEST_F(ProfileReadBudget, ControlPacketsFromAFloodingPeerAreAppliedABudgetPerUpdate)
{
    RawPeer peer;
    ProfileClient* client = connectPeer(peer);
    ASSERT_NE(nullptr, client);
    const int count = 20000;
    std::vector<uint8_t> stream;
    for (int i = 1; i <= count; i++) {
        const std::vector<uint8_t> control = nettest::makeControl(TEST_TYPE, 0, i);
        stream.insert(stream.end(), control.begin(), control.end());
    }
    Sender sender(peer, stream);
    nettest::waitFor([&] { return sender.done(); }, 2000);
    int applied = 0, updates = 0;
    const bool all = nettest::waitFor([&] {
        EXPECT_EQ(ZEVO_OK, mServer->init());
        updates++;
        const Zevo::ProfileSubscription* slot = client->findSubscription(TEST_TYPE, 0);
        const int now = slot ? slot->interval : 0;
        EXPECT_GE(now, applied) << "in order";
        EXPECT_LE(now - applied, ZEVO_PROFILE_READ_BUDGET_PACKETS) << "update " << updates;
        applied = now;
        return applied == count;
    }, 20000);
    EXPECT_TRUE(all) << applied << " of " << count << " after " << updates << " updates";
    EXPECT_TRUE(sender.sent());
    EXPECT_FALSE(client->isMarkedForDisconnect());
}

struct ClosingCase
{
    const char* name;
    /// Payload bytes of each packet after its 12-byte header.
    size_t payload;
    int count;
};

class PacketsBeforeAClose : public ProfileReadBudget, public ::testing::WithParamInterface<ClosingCase>
{
};

std::vector<uint8_t> numberedPackets(size_t payloadSize, int count)
{
    std::vector<uint8_t> stream;
    for (int i = 0; i < count; i++) {
        std::vector<uint8_t> payload(payloadSize, (uint8_t)(i * 13));
        if (payloadSize >= sizeof(int))
            memcpy(payload.data(), &i, sizeof(i));
        const std::vector<uint8_t> packet = nettest::makePacket(TEST_TYPE, (uint8_t)i, payload);
        stream.insert(stream.end(), packet.begin(), packet.end());
    }
    return stream;
}

// A peer that sends its last packets and closes at once: every packet is dispatched, in order and on the thread
// that runs the updates, before the peer is dropped. The small streams and the close are all waiting before the
// first update.
TEST_P(PacketsBeforeAClose, AreAllDispatchedOnTheUpdatingThreadBeforeThePeerGoes)
{
    const ClosingCase& c = GetParam();
    RawPeer peer;
    ProfileClient* client = connectPeer(peer);
    ASSERT_NE(nullptr, client);
    const std::vector<uint8_t> stream = numberedPackets(c.payload, c.count);
    {
        Sender sender(peer, stream);
        ASSERT_TRUE(nettest::waitFor([&] {
            if (stream.size() > ZEVO_PROFILE_READ_BUDGET_BYTES) {
                EXPECT_EQ(ZEVO_OK, mServer->init());
            }
            return sender.done();
        }, 20000));
        ASSERT_TRUE(sender.sent());
    }
    peer.close();
    const bool gone = nettest::waitFor([&] {
        EXPECT_EQ(ZEVO_OK, mServer->init());
        return mModule.disconnectedCount() > 0;
    }, 20000);
    ASSERT_TRUE(gone);
    EXPECT_EQ(0, mServer->getNumClients());
    ASSERT_EQ(mModule.receivedCount(), (size_t)c.count) << "packets sent before the close";
    for (int i = 0; i < c.count; i++) {
        EXPECT_EQ(mModule.mReceivedSubtypes[(size_t)i], (uint8_t)i) << "packet " << i << " in order";
        ASSERT_EQ(mModule.mReceived[(size_t)i].size(), c.payload) << "packet " << i;
        if (c.payload >= sizeof(int)) {
            int sequence = -1;
            memcpy(&sequence, mModule.mReceived[(size_t)i].data(), sizeof(sequence));
            EXPECT_EQ(sequence, i);
        }
        EXPECT_EQ(mModule.mReceivedThreads[(size_t)i], std::this_thread::get_id()) << "packet " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(ClosingPeers, PacketsBeforeAClose,
    ::testing::Values(ClosingCase { "OneHeader", 0, 1 }, ClosingCase { "AFew", 6, 5 },
        ClosingCase { "AsMuchAsOneCopyTakes", 90, 40 }, ClosingCase { "MoreThanAnUpdateReads", 1000, 200 }),
    [](const ::testing::TestParamInfo<ClosingCase>& info) { return std::string(info.param.name); });

/// Sends `burst` over and over from a thread of its own, for at most 20 s; stopped and joined when destroyed.
class Flood
{
public:
    Flood(RawPeer& peer, std::vector<uint8_t> burst)
        : mBurst(std::move(burst))
        , mThread([this, &peer] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!mStop && std::chrono::steady_clock::now() < end)
                send(peer.fd(), mBurst.data(), mBurst.size(), MSG_NOSIGNAL);
        })
    {
    }
    ~Flood()
    {
        mStop = true;
        mThread.join();
    }

private:
    std::vector<uint8_t> mBurst;
    std::atomic<bool> mStop { false };
    std::thread mThread;
};

// While one peer floods the server with control packets, others connect, send a few packets and then close or are
// dropped by the server: every packet of each arrives, and the flooding peer stays. The server is released with
// the flood still going.
TEST_F(ProfileReadBudget, PeersComeAndGoWhileAnotherFloods)
{
    RawPeer flooder;
    ProfileClient* flooded = connectPeer(flooder);
    ASSERT_NE(nullptr, flooded);
    // A send that cannot go on for a while returns, so that the flood sees when to stop.
    timeval timeout = { 0, 100000 };
    setsockopt(flooder.fd(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    std::vector<uint8_t> burst;
    for (int i = 1; i <= 256; i++) {
        const std::vector<uint8_t> control = nettest::makeControl(TEST_TYPE, 1, i);
        burst.insert(burst.end(), control.begin(), control.end());
    }
    Flood flood(flooder, burst);

    const int rounds = 8;
    const int perPeer = 3;
    for (int round = 0; round < rounds; round++) {
        const bool peerCloses = round % 2 == 0;
        SCOPED_TRACE(peerCloses ? "the peer closes" : "the server drops the peer");
        const size_t received = mModule.receivedCount();
        const size_t dropped = mModule.disconnectedCount();
        RawPeer peer;
        ProfileClient* client = connectPeer(peer);
        ASSERT_NE(nullptr, client) << "round " << round;
        std::vector<uint8_t> stream;
        for (int i = 0; i < perPeer; i++) {
            const std::vector<uint8_t> payload(20, (uint8_t)round);
            const std::vector<uint8_t> packet
                = nettest::makePacket(TEST_TYPE, (uint8_t)(round * perPeer + i), payload);
            stream.insert(stream.end(), packet.begin(), packet.end());
        }
        ASSERT_TRUE(peer.sendBytes(stream));
        if (peerCloses) {
            peer.close();
        } else {
            ASSERT_TRUE(nettest::waitFor([&] {
                EXPECT_EQ(ZEVO_OK, mServer->init());
                return mModule.receivedCount() >= received + perPeer;
            }, 20000));
            EXPECT_EQ(ZEVO_OK, mServer->markDisconnect(client));
        }
        ASSERT_TRUE(nettest::waitFor([&] {
            EXPECT_EQ(ZEVO_OK, mServer->init());
            return mModule.disconnectedCount() > dropped;
        }, 20000)) << "round " << round;
        EXPECT_EQ(client, mModule.mDisconnected.back());
        ASSERT_EQ(mModule.receivedCount(), received + perPeer) << "round " << round;
        for (int i = 0; i < perPeer; i++)
            EXPECT_EQ(mModule.mReceivedSubtypes[received + (size_t)i], (uint8_t)(round * perPeer + i));
    }
    EXPECT_FALSE(flooded->isMarkedForDisconnect());
    EXPECT_EQ(1, mServer->getNumClients());
    const Zevo::ProfileSubscription* slot = flooded->findSubscription(TEST_TYPE, 1);
    EXPECT_NE(nullptr, slot) << "the flood's subscriptions were applied";

    EXPECT_EQ(ZEVO_OK, mServer->release());
    mServer = nullptr;
}

} // namespace
