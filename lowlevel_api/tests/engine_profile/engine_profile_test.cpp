// The profiler server of an engine instance: created by init with profiling, pumped by System::update,
// released by close; and the built-in codecs that the instance registers with its plug-in factory.
#include "net_test_support.h"

#include "zevo.h"
#include "zevo_os_net.h"
#include "zevo_profile.h"
#include "zevo_systemi.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string.h>
#include <string>
#include <vector>

using nettest::ParsedPacket;
using nettest::RawPeer;
using Zevo::ProfileClient;
using Zevo::ProfilePacketContext;
using Zevo::ProfilePacketHeader;
using Zevo::SystemI;

namespace {

// The module registers under this type, and the tests put the same number into the control and
// data packets they send, so the two sides must agree.
const uint8_t TEST_TYPE = 42;

/// A data source registered on the engine's server.
class TestModule : public nettest::RecordingModule
{
public:
    TestModule()
        : RecordingModule(TEST_TYPE)
    {
    }
};

using nettest::bytesOf;

/// Sets the profiler port and bind address of an instance that is not initialised yet.
ZEVO_RESULT setProfilerAddress(Zevo::System* system, unsigned short port, const char* bindAddress)
{
    // cbSize tells the engine how much of the record may be filled, so it is set before the read.
    // Reading the current record first leaves the other settings as they were when the whole
    // record is handed back.
    ZEVO_ADVANCEDSETTINGS settings;
    memset(&settings, 0, sizeof(settings));
    settings.cbSize = sizeof(settings);
    ZEVO_RESULT result = system->getAdvancedSettings(&settings);
    if (result != ZEVO_OK)
        return result;
    settings.profilerPort = port;
    // The text only has to live until setAdvancedSettings returns, because the engine keeps its
    // own copy.
    settings.profilerBindAddress = bindAddress;
    return system->setAdvancedSettings(&settings);
}

/// True when a listener of our own can take 127.0.0.1:`port` (through the engine's own listen routine,
/// which reuses addresses in TIME_WAIT, so only a live listener blocks it).
bool canListen(unsigned short port, const char* address = "127.0.0.1")
{
    // Any error counts as "cannot listen", a bad address as well as a taken port. On success the
    // probe socket is closed at once, so that the check itself does not hold the port for the
    // steps that follow.
    ZEVO_OS_SOCKET socket = ZEVO_OS_SOCKET_NONE;
    if (ZEVO_OS_Net_Listen(port, true, &socket, address) != ZEVO_OK)
        return false;
    ZEVO_OS_Net_Close(socket);
    return true;
}

/// An engine instance initialised with profiling on a free loopback port, with one test module.
class EngineProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: init starts listening, so the port and address must be set before it,
        // and the profile that takes the module exists only after it.
        ASSERT_EQ(ZEVO_OK, Zevo::createSystem(&mSystem));
        mPort = nettest::findFreePort();
        ASSERT_EQ(ZEVO_OK, setProfilerAddress(mSystem, mPort, "127.0.0.1"));
        ASSERT_EQ(ZEVO_OK, mSystem->init(16, ZEVO_INIT_PROFILE_ENABLE, nullptr));
        ASSERT_NE(nullptr, instance()->getProfile());
        ASSERT_EQ(ZEVO_OK, instance()->getProfile()->addModule(&mModule));
    }
    void TearDown() override
    {
        // Tests that release the engine themselves set mSystem to nullptr, which keeps it from
        // being released twice here.
        if (mSystem) {
            EXPECT_EQ(ZEVO_OK, mSystem->release());
        }
    }

    SystemI* instance() const { return (SystemI*)mSystem; }

    /// Runs System::update until `condition` holds (at most 5 s); every update must succeed.
    bool updateUntil(const std::function<bool()>& condition)
    {
        // A failed update makes the lambda return true, which ends the wait at once instead of
        // using up the time limit. The final `held && updatesOk` then turns that early end into
        // false.
        bool updatesOk = true;
        bool held = nettest::waitFor([&] {
            if (mSystem->update() != ZEVO_OK)
                updatesOk = false;
            return !updatesOk || condition();
        });
        EXPECT_TRUE(updatesOk) << "System::update failed";
        return held && updatesOk;
    }

    ProfileClient* connectPeer(RawPeer& peer)
    {
        // The count is taken before connecting, so the rise seen afterwards belongs to this peer
        // and the last entry of mConnected is its client. The server accepts only while updates
        // run, hence updateUntil. Gives nullptr when the connection or the wait fails.
        size_t before = mModule.connectedCount();
        if (!peer.connectTo(mPort) || !updateUntil([&] { return mModule.connectedCount() > before; }))
            return nullptr;
        // The module's lists are read under its mutex here and in the tests below.
        std::lock_guard<std::mutex> lock(mModule.mMutex);
        return mModule.mConnected.back();
    }

    bool subscribePeer(RawPeer& peer, ProfileClient* client, int interval)
    {
        // Sending the control packet is not enough: the server handles it in a later update.
        // Waiting for the slot to show the requested interval means the subscription is in force
        // when this returns true.
        if (!peer.sendBytes(nettest::makeControl(TEST_TYPE, 0, interval)))
            return false;
        return updateUntil([&] {
            const Zevo::ProfileSubscription* slot = client->findSubscription(TEST_TYPE, 0);
            return slot && slot->interval == interval;
        });
    }

    /// Updates until the peer holds `count` whole packets and returns them.
    std::vector<ParsedPacket> receivePackets(RawPeer& peer, size_t count)
    {
        // A packet may arrive in pieces, so the bytes collect here and the whole stream is parsed
        // again each round; that is why `packets` is cleared before each parse. After a timeout
        // the result holds fewer than `count` packets, so callers check the size.
        std::vector<uint8_t> stream;
        std::vector<ParsedPacket> packets;
        updateUntil([&] {
            int waiting = peer.available();
            if (waiting > 0) {
                std::vector<uint8_t> more = peer.take((size_t)waiting);
                stream.insert(stream.end(), more.begin(), more.end());
            }
            packets.clear();
            return nettest::parsePackets(stream, &packets) && packets.size() >= count;
        });
        return packets;
    }

    Zevo::System* mSystem = nullptr;
    unsigned short mPort = 0;
    // Registered by address. TearDown releases the engine before the fixture's members are
    // destroyed, so the module outlives the server that uses it.
    TestModule mModule;
};

} // namespace

TEST_F(EngineProfileTest, ClientSubscribesAndExchangesPacketsThroughTheUpdate)
{
    RawPeer peer;
    ProfileClient* client = connectPeer(peer);
    ASSERT_NE(nullptr, client);

    // Nothing goes out before the client asks for the module's packets.
    mModule.queue("frame stats");
    // Twenty updates give the server ample chance to send. The packet must stay in the module's
    // queue, since the subscription below is expected to bring out this same one.
    for (int i = 0; i < 20; i++)
        ASSERT_EQ(ZEVO_OK, mSystem->update());
    EXPECT_EQ(0, peer.available());
    EXPECT_EQ(1u, mModule.outgoingCount());

    ASSERT_TRUE(subscribePeer(peer, client, -1));
    std::vector<ParsedPacket> packets = receivePackets(peer, 1);
    ASSERT_EQ(1u, packets.size());
    EXPECT_EQ(TEST_TYPE, packets[0].type);
    EXPECT_EQ(bytesOf("frame stats"), packets[0].payload);

    // And the other way: a packet of the module's type reaches the module.
    ASSERT_TRUE(peer.sendBytes(nettest::makePacket(TEST_TYPE, 1, bytesOf("from the tool"))));
    // Waiting for exactly one received packet also makes index 0 below valid.
    ASSERT_TRUE(updateUntil([&] { return mModule.receivedCount() == 1; }));
    std::lock_guard<std::mutex> lock(mModule.mMutex);
    EXPECT_EQ(bytesOf("from the tool"), mModule.mReceived[0]);
}

TEST_F(EngineProfileTest, BadClientsAreDroppedWhileTheEngineAndAHealthyClientGoOn)
{
    RawPeer healthy;
    ProfileClient* healthyClient = connectPeer(healthy);
    ASSERT_NE(nullptr, healthyClient);
    ASSERT_TRUE(subscribePeer(healthy, healthyClient, -1));

    // The first four bytes are 5C 41 66 0B, which read as a little-endian packet size give
    // 191250780, far beyond the 64 bytes sent.
    std::vector<uint8_t> garbage;
    for (int i = 0; i < 64; i++)
        garbage.push_back((uint8_t)(0x5C ^ (i * 29)));
    std::vector<uint8_t> oversized = nettest::makePacket(TEST_TYPE, 0, {});
    const uint32_t twoMillion = 2000000;
    // The size field is at the start of the packet, so this header announces two million bytes
    // while nothing follows it.
    memcpy(oversized.data(), &twoMillion, sizeof(twoMillion));
    std::vector<uint8_t> cutBody = nettest::makePacket(TEST_TYPE, 0, std::vector<uint8_t>(200, 3));
    // Fifty bytes hold the whole header and only part of the 200-byte body, while the five bytes
    // of cutHeader end inside the header. Neither can be completed once the peer hangs up.
    cutBody.resize(50);
    std::vector<uint8_t> cutHeader = nettest::makePacket(TEST_TYPE, 0, {});
    cutHeader.resize(5);

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        // True when the peer closes the connection itself after sending; otherwise the server has
        // to drop the client because of what it sent.
        bool hangUp;
    };
    const Case cases[] = {
        { "garbage", garbage, false },
        { "oversized header", oversized, false },
        { "hang-up mid-packet", cutBody, true },
        { "hang-up mid-header", cutHeader, true },
    };
    for (const Case& c : cases) {
        // Taken anew for each case, because the count keeps growing over the loop and the wait
        // below must see this client's drop.
        size_t dropped = mModule.disconnectedCount();
        RawPeer bad;
        ProfileClient* badClient = connectPeer(bad);
        ASSERT_NE(nullptr, badClient) << c.name;
        ASSERT_TRUE(bad.sendBytes(c.bytes)) << c.name;
        if (c.hangUp)
            bad.close();
        // updateUntil also insists that every update returns ZEVO_OK.
        ASSERT_TRUE(updateUntil([&] { return mModule.disconnectedCount() > dropped; })) << c.name;
        {
            std::lock_guard<std::mutex> lock(mModule.mMutex);
            EXPECT_EQ(badClient, mModule.mDisconnected.back()) << c.name;
        }
        // The one client left is the healthy one, connected before the loop.
        EXPECT_EQ(1, instance()->getProfile()->getNumClients()) << c.name;
        EXPECT_EQ(0u, mModule.receivedCount()) << c.name << ": nothing of the bad client reached the module";

        // The case name serves as payload, so a packet left over from an earlier round would not
        // match.
        mModule.queue(c.name);
        std::vector<ParsedPacket> packets = receivePackets(healthy, 1);
        ASSERT_EQ(1u, packets.size()) << c.name;
        EXPECT_EQ(bytesOf(c.name), packets[0].payload) << c.name;
    }
}

TEST_F(EngineProfileTest, ServerListensOnlyOnTheBindAddress)
{
    // Listening from init on, before the first update.
    EXPECT_FALSE(canListen(mPort, "127.0.0.1"));
    // Another loopback address keeps the port free: the server did not take every address.
    EXPECT_TRUE(canListen(mPort, "127.0.0.2"));
}

TEST_F(EngineProfileTest, ReleaseClosesTheServerAndFreesThePort)
{
    RawPeer peer;
    ASSERT_NE(nullptr, connectPeer(peer));
    EXPECT_FALSE(canListen(mPort));

    ASSERT_EQ(ZEVO_OK, mSystem->release());
    // Tells TearDown that the engine is already gone.
    mSystem = nullptr;
    EXPECT_TRUE(mModule.mReleased);
    // The close reaches the peer through the network stack, so it is waited for rather than
    // checked once.
    EXPECT_TRUE(nettest::waitFor([&] { return peer.closedByPeer(); }));
    EXPECT_TRUE(canListen(mPort));
    RawPeer late;
    EXPECT_FALSE(late.connectTo(mPort));
}

TEST_F(EngineProfileTest, CloseAndInitAgainServesTheSamePort)
{
    // Closing keeps the instance and its settings: the second init below sets no address, yet the
    // server must come back on mPort.
    ASSERT_EQ(ZEVO_OK, instance()->close(false));
    EXPECT_EQ(nullptr, instance()->getProfile());
    EXPECT_TRUE(mModule.mReleased);
    EXPECT_TRUE(canListen(mPort));

    // A second module, because the close has already released the first. It is a local, so the
    // engine is released before the test ends, while the module still exists.
    TestModule again;
    ASSERT_EQ(ZEVO_OK, mSystem->init(16, ZEVO_INIT_PROFILE_ENABLE, nullptr));
    ASSERT_NE(nullptr, instance()->getProfile());
    ASSERT_EQ(ZEVO_OK, instance()->getProfile()->addModule(&again));
    RawPeer peer;
    // No update has run since init; the listening socket alone completes the connection, and the
    // module hears of the client during the updates that follow.
    ASSERT_TRUE(peer.connectTo(mPort));
    EXPECT_TRUE(updateUntil([&] { return again.connectedCount() == 1; }));
    ASSERT_EQ(ZEVO_OK, mSystem->release());
    mSystem = nullptr;
    EXPECT_TRUE(again.mReleased);
}

TEST(EngineProfile, WithoutTheFlagThereIsNoServer)
{
    Zevo::System* system = nullptr;
    ASSERT_EQ(ZEVO_OK, Zevo::createSystem(&system));
    unsigned short port = nettest::findFreePort();
    ASSERT_EQ(ZEVO_OK, setProfilerAddress(system, port, "127.0.0.1"));
    ASSERT_EQ(ZEVO_OK, system->init(4, ZEVO_INIT_NORMAL, nullptr));
    EXPECT_EQ(nullptr, ((SystemI*)system)->getProfile());
    EXPECT_EQ(ZEVO_OK, system->update());
    // A missing profile object alone would not prove that no socket was opened, so the port is
    // tried as well.
    EXPECT_TRUE(canListen(port));
    EXPECT_EQ(ZEVO_OK, system->release());
}

TEST(EngineProfile, ANetworkFailureNeverFailsInitOrUpdate)
{
    struct Case
    {
        const char* name;
        const char* bindAddress;
        bool portTaken;
        // Null when the case checks no log text.
        const char* logLine;
    };
    const Case cases[] = {
        { "bad bind address", "not-an-address", false,
          "bind address 'not-an-address' is not an IPv4 address" },
        { "port taken", "127.0.0.1", true, nullptr },
    };
    for (const Case& c : cases) {
        // Created before init, so that it catches an error logged there as well as during the
        // updates.
        nettest::LogCapture log;
        unsigned short port = nettest::findFreePort();
        ZEVO_OS_SOCKET holder = ZEVO_OS_SOCKET_NONE;
        if (c.portTaken) {
            // Holds the port through init and the first updates, so the server cannot listen until
            // the holder is closed.
            ASSERT_EQ(ZEVO_OK, ZEVO_OS_Net_Listen(port, true, &holder, "127.0.0.1")) << c.name;
        }
        Zevo::System* system = nullptr;
        ASSERT_EQ(ZEVO_OK, Zevo::createSystem(&system)) << c.name;
        ASSERT_EQ(ZEVO_OK, setProfilerAddress(system, port, c.bindAddress)) << c.name;
        ASSERT_EQ(ZEVO_OK, system->init(4, ZEVO_INIT_PROFILE_ENABLE, nullptr)) << c.name;
        // The profile exists even though listening failed, which lets a later update try again.
        EXPECT_NE(nullptr, ((SystemI*)system)->getProfile()) << c.name;
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(ZEVO_OK, system->update()) << c.name;
        if (c.logLine) {
            EXPECT_TRUE(log.contains(ZEVO_DEBUG_ERROR, c.logLine)) << c.name << ": " << log.dump();
        }
        if (c.portTaken) {
            // Once the port is free the next update listens and a client gets in.
            ZEVO_OS_Net_Close(holder);
            RawPeer peer;
            // Each round updates first, giving the server a chance to listen, and then tries to
            // connect. The lambda returns a bool, so it uses EXPECT: ASSERT works only in
            // functions returning void.
            EXPECT_TRUE(nettest::waitFor([&] {
                EXPECT_EQ(ZEVO_OK, system->update());
                return peer.connectTo(port);
            })) << c.name;
        }
        EXPECT_EQ(ZEVO_OK, system->release()) << c.name;
    }
}

TEST(EngineCodecs, TheWavCodecIsRegisteredAtInit)
{
    Zevo::System* system = nullptr;
    ASSERT_EQ(ZEVO_OK, Zevo::createSystem(&system));
    ASSERT_EQ(ZEVO_OK, system->init(4, ZEVO_INIT_NORMAL, nullptr));
    SystemI* s = (SystemI*)system;

    int count = 0;
    ASSERT_EQ(ZEVO_OK, system->getNumPlugins(ZEVO_PLUGINTYPE_CODEC, &count));
    unsigned int wavHandle = 0;
    // The loop counts matches instead of stopping at the first, so a codec registered twice would
    // show.
    int found = 0;
    for (int i = 0; i < count; i++) {
        unsigned int handle = 0;
        ASSERT_EQ(ZEVO_OK, system->getPluginHandle(ZEVO_PLUGINTYPE_CODEC, i, &handle));
        // Starts at a value that is no valid type, so the check below fails if getPluginInfo
        // leaves it unwritten.
        int type = -1;
        char name[64] = {};
        unsigned int version = 0;
        ASSERT_EQ(ZEVO_OK, system->getPluginInfo(handle, &type, name, sizeof(name), &version));
        EXPECT_EQ(ZEVO_PLUGINTYPE_CODEC, type);
        if (strcmp(name, "Zevo Wav Codec") == 0) {
            wavHandle = handle;
            found++;
        }
    }
    EXPECT_EQ(1, found) << "the WAV codec is registered once";
    EXPECT_EQ(s->mWavCodecHandle, wavHandle) << "the instance keeps the WAV codec's handle";
    EXPECT_EQ(ZEVO_OK, system->release());
}
