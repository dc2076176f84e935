// The profiler transport's reading per update: a peer that has sent more than one update may read gets the rest
// read by the following updates, whole and in order, whatever the size of its packets; one that sends without a
// pause never holds an update for longer than its budget.
#include "net_test_support.h"

#include "zevo_profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string.h>
#include <string>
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

} // namespace
