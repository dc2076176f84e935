// The live-update connection over loopback: a game runtime listening on 127.0.0.1 and tool runtimes or raw
// peers connecting to it. Timeouts run on a test clock, so no test waits for them in real time.
#include "net/net_test_support.h"
#include "runtime_test_support.h"
#include "zevo_liveupdate_commands.h"
#include "zevo_memory.h"
#include "zevo_monitoring_records.h"
#include "zevo_net.h"
#include "zevo_runtime_manager.h"
#include "zevo_systemi.h"
#include "zevo_vcamodel.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Zevo;
using nettest::RawPeer;

namespace {

std::atomic<uint32_t> gNow{100000};
uint32_t testClock() { return gNow.load(); }

const unsigned int kAllLevels = ZEVO_DEBUG_LOG | ZEVO_DEBUG_WARNING | ZEVO_DEBUG_ERROR;

#pragma pack(push, 1)
struct InitBytes
{
    ProfilePacketHeader header;
    uint32_t commandCount;
    uint32_t speakerCode;
    uint8_t rejected;
};
#pragma pack(pop)

std::vector<uint8_t> initPacket(uint8_t version, uint32_t count, uint32_t speakerCode, uint32_t size = 21)
{
    std::vector<uint8_t> payload(9, 0);
    memcpy(payload.data(), &count, 4);
    memcpy(payload.data() + 4, &speakerCode, 4);
    payload.resize(size - 12);
    return nettest::makePacket(LiveUpdate::PACKET_TYPE, LiveUpdate::Subtype_Init, payload, version);
}

/// Lines logged by `function`.
int calls(const ZevoTest::LogCapture& log, const std::string& function)
{
    int n = 0;
    for (const ZevoTest::LogLine& line : log.lines())
        n += line.function == function;
    return n;
}

/// Reads away what a raw peer was sent, then tells whether the other end has closed.
bool closedAfterDraining(RawPeer& peer)
{
    const int waiting = peer.available();
    if (waiting > 0)
        peer.take((size_t)waiting);
    return peer.closedByPeer();
}

/// Releases a manager at the end of a scope.
struct ManagerDeleter
{
    void operator()(Manager* m) const { EXPECT_EQ(m->release(), ZEVO_OK); }
};
typedef std::unique_ptr<Manager, ManagerDeleter> ManagerPtr;

ManagerPtr makeTool()
{
    Manager* m = nullptr;
    EXPECT_EQ(Manager::create(true, &m), ZEVO_OK);
    if (!m)
        return nullptr;
    EXPECT_EQ(m->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    EXPECT_EQ(m->init(32, ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr), ZEVO_OK);
    m->liveUpdate()->setClock(testClock);
    return ManagerPtr(m);
}

ManagerPtr makeGame(unsigned short port)
{
    Manager* m = nullptr;
    EXPECT_EQ(Manager::create(false, &m), ZEVO_OK);
    if (!m)
        return nullptr;
    ZEVO_ADVANCEDSETTINGS settings;
    memset(&settings, 0, sizeof(settings));
    settings.cbSize = sizeof(settings);
    EXPECT_EQ(m->system()->getAdvancedSettings(&settings), ZEVO_OK);
    settings.profilerPort = port;
    settings.profilerBindAddress = "127.0.0.1";
    EXPECT_EQ(m->system()->setAdvancedSettings(&settings), ZEVO_OK);
    EXPECT_EQ(m->system()->setOutput(ZEVO_OUTPUTTYPE_NOSOUND_NRT), ZEVO_OK);
    EXPECT_EQ(m->init(32, ZEVO_SARNEL_INIT_LIVE_CONNECTION | ZEVO_SARNEL_INIT_SYNCHRONOUS_UPDATE, 0, nullptr), ZEVO_OK);
    m->liveUpdate()->setClock(testClock);
    return ManagerPtr(m);
}

class LiveUpdateLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPort = nettest::findFreePort();
        mGame = makeGame(mPort);
        ASSERT_TRUE(mGame);
        mTool = makeTool();
        ASSERT_TRUE(mTool);
    }

    LiveUpdate* game() { return mGame->liveUpdate(); }
    LiveUpdate* tool() { return mTool->liveUpdate(); }

    /// Updates the game and every given tool until `condition` holds. The bound is generous: a sanitizer
    /// build on a loaded machine updates slowly, and a peer's half-arrived packet holds a read for a while.
    bool pumpUntil(const std::function<bool()>& condition, std::vector<Manager*> tools = {})
    {
        if (tools.empty())
            tools.push_back(mTool.get());
        return nettest::waitFor(
            [&] {
                EXPECT_EQ(mGame->update(), ZEVO_OK);
                for (Manager* t : tools)
                    EXPECT_EQ(t->update(), ZEVO_OK);
                return condition();
            },
            30000);
    }

    bool connectTool(Manager* t)
    {
        if (t->liveUpdate()->connect(mPort, "127.0.0.1", false) != ZEVO_OK)
            return false;
        return pumpUntil([&] { return t->liveUpdate()->isConnected(); }, {t});
    }

    /// Pumps until the game has accepted a raw peer; the game-side client is returned.
    ProfileClient* acceptRaw(RawPeer& peer)
    {
        const int before = mGame->profile()->getNumClients();
        if (!peer.connectTo(mPort))
            return nullptr;
        if (!pumpUntil([&] { return mGame->profile()->getNumClients() > before; }))
            return nullptr;
        return game()->mWaitingPeers.count() ? game()->mWaitingPeers.last().client : nullptr;
    }

    /// Reads the packets a raw peer has been sent until `wanted` of them arrived.
    std::vector<nettest::ParsedPacket> readPackets(RawPeer& peer, size_t wanted)
    {
        std::vector<uint8_t> stream;
        std::vector<nettest::ParsedPacket> packets;
        pumpUntil([&] {
            const int waiting = peer.available();
            if (waiting > 0) {
                std::vector<uint8_t> more = peer.take((size_t)waiting);
                stream.insert(stream.end(), more.begin(), more.end());
            }
            packets.clear();
            return nettest::parsePackets(stream, &packets) && packets.size() >= wanted;
        });
        return packets;
    }

    /// Queues a hand-made command packet on the tool's side.
    void queueRaw(int32_t typeIndex, const std::vector<uint8_t>& payload)
    {
        const uint32_t size = 16 + (uint32_t)payload.size();
        uint8_t* packet = (uint8_t*)ZEVO_Memory_Calloc(size);
        ProfilePacketHeader* header = (ProfilePacketHeader*)packet;
        header->size = size;
        header->type = LiveUpdate::PACKET_TYPE;
        header->subtype = LiveUpdate::Subtype_Command;
        memcpy(packet + 12, &typeIndex, 4);
        if (!payload.empty())
            memcpy(packet + 16, payload.data(), payload.size());
        ASSERT_EQ(tool()->mPendingPackets.add(LiveUpdate::PendingPacket{header, nullptr}), ZEVO_OK);
    }

    unsigned short mPort = 0;
    ManagerPtr mGame;
    ManagerPtr mTool;
};

TEST_F(LiveUpdateLink, ToolAndGameCompleteTheHandshake)
{
    EXPECT_STREQ(tool()->statusString(), "Disconnected");
    EXPECT_EQ(tool()->sendSyncFinished(), ZEVO_ERR_INTERNAL) << "nothing is sent before a handshake";
    ASSERT_EQ(tool()->connect(mPort, "127.0.0.1", false), ZEVO_OK);
    EXPECT_TRUE(tool()->isConnecting());
    EXPECT_STREQ(tool()->statusString(), "Not Finished");
    ASSERT_TRUE(pumpUntil([&] { return tool()->isConnected() && game()->isConnected(); }));
    EXPECT_STREQ(tool()->statusString(), "Success");
    EXPECT_STREQ(game()->statusString(), "Success");
    EXPECT_EQ(tool()->mMaxCommandID, liveUpdateCommandTypeCount());
    EXPECT_EQ(game()->mMaxCommandID, liveUpdateCommandTypeCount());
    EXPECT_EQ(tool()->mPeerSpeakerMode, game()->mSpeakerMode);
    EXPECT_EQ(game()->mPeerSpeakerMode, tool()->mSpeakerMode);
    EXPECT_EQ(game()->mWaitingPeers.count(), 0) << "the tool is no longer waiting";
    // The tool's runtime asked the game for every kind of monitoring data.
    ASSERT_TRUE(pumpUntil([&] { return game()->mClient->findSubscription(Monitoring::PACKET_TYPE, 6) != nullptr; }));
    for (int subType = 0; subType < Monitoring::SUB_TYPE_LIMIT; subType++)
        EXPECT_NE(game()->mClient->findSubscription(Monitoring::PACKET_TYPE, (uint8_t)subType), nullptr) << subType;

    // Closing the tool's side resets the game to wait for the next tool.
    ASSERT_EQ(tool()->disconnect(), ZEVO_OK);
    EXPECT_STREQ(tool()->statusString(), "Disconnected");
    ASSERT_TRUE(pumpUntil([&] { return !game()->isConnected(); }));
    EXPECT_STREQ(game()->statusString(), "Disconnected");
    EXPECT_EQ(game()->mClient, nullptr);
    ASSERT_TRUE(connectTool(mTool.get())) << "a new tool is accepted after the first left";
}

TEST_F(LiveUpdateLink, SyncCommandsRunOnTheOtherSide)
{
    ASSERT_TRUE(connectTool(mTool.get()));
    {
        ZevoTest::LogCapture log(ZEVO_DEBUG_LOG);
        ASSERT_EQ(tool()->sendSyncFinished(), ZEVO_OK);
        ASSERT_TRUE(pumpUntil([&] { return calls(log, "Manager::finishSync") == 1; }));
    }
    {
        // A connect-time description is answered with a sync-finished command, not executed.
        ZevoTest::LogCapture log(ZEVO_DEBUG_LOG);
        const BankHashRecord record = {};
        ASSERT_EQ(tool()->sendConnectTimeHash(&record, 1), ZEVO_OK);
        ASSERT_TRUE(pumpUntil([&] { return calls(log, "Manager::finishSync") == 1; }));
        EXPECT_EQ(calls(log, "Manager::compareConnectTimeHash"), 0) << "the description itself is not executed";
        EXPECT_TRUE(tool()->isConnected());
        EXPECT_TRUE(game()->isConnected());
    }
}

TEST_F(LiveUpdateLink, APausedToolStillShakesHandsAndSynchronises)
{
    ASSERT_EQ(mTool->setLiveUpdatePaused(true), ZEVO_OK);
    ASSERT_TRUE(connectTool(mTool.get()));
    EXPECT_TRUE(tool()->isPaused());
    ZevoTest::LogCapture log(ZEVO_DEBUG_LOG);
    ASSERT_EQ(tool()->sendSyncFinished(), ZEVO_OK);
    ASSERT_TRUE(pumpUntil([&] { return calls(log, "Manager::finishSync") == 1; }));
}

TEST_F(LiveUpdateLink, ASecondToolIsTurnedAwayBusy)
{
    ASSERT_TRUE(connectTool(mTool.get()));
    ManagerPtr second = makeTool();
    ASSERT_TRUE(second);
    ASSERT_EQ(second->liveUpdate()->connect(mPort, "127.0.0.1", false), ZEVO_OK);
    ASSERT_TRUE(pumpUntil([&] { return second->liveUpdate()->mStatus == LiveUpdate::Status_Busy; },
                          {mTool.get(), second.get()}));
    EXPECT_FALSE(second->liveUpdate()->isConnected());
    EXPECT_STREQ(second->liveUpdate()->statusString(), "Busy");
    EXPECT_EQ(second->profile()->getNumClients(), 0) << "the rejected tool closed its connection";
    EXPECT_TRUE(tool()->isConnected()) << "the first tool stays";
    EXPECT_TRUE(game()->isConnected());
}

TEST_F(LiveUpdateLink, ObsoleteInitIsRejectedInEveryState)
{
    for (bool toolConnected : {false, true}) {
        SCOPED_TRACE(toolConnected ? "game connected to a tool" : "game waiting");
        if (toolConnected) {
            ASSERT_TRUE(connectTool(mTool.get()));
        }
        RawPeer peer;
        ProfileClient* client = acceptRaw(peer);
        ASSERT_NE(client, nullptr);
        ASSERT_TRUE(peer.sendBytes(nettest::makeControl(LiveUpdate::PACKET_TYPE, LiveUpdate::Subtype_Init, -1)));
        ASSERT_TRUE(peer.sendBytes(initPacket(0, 258, 2)));
        std::vector<nettest::ParsedPacket> packets = readPackets(peer, 1);
        ASSERT_EQ(packets.size(), 1u);
        const nettest::ParsedPacket& answer = packets[0];
        EXPECT_EQ(answer.type, LiveUpdate::PACKET_TYPE);
        EXPECT_EQ(answer.subtype, LiveUpdate::Subtype_Init);
        ASSERT_EQ(answer.size, 21u);
        EXPECT_EQ(answer.payload, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1})) << "count 0, code 0, rejected";
        EXPECT_EQ(game()->isConnected(), toolConnected);
        EXPECT_EQ(game()->mClient == client, false);
    }
}

TEST_F(LiveUpdateLink, HandshakeWithoutAnswerTimesOutAndReconnects)
{
    RawPeer silent;
    const unsigned short port = silent.listenAny();
    for (bool autoReconnect : {false, true}) {
        SCOPED_TRACE(autoReconnect ? "reconnecting" : "once");
        ZevoTest::LogCapture log(kAllLevels);
        ASSERT_EQ(tool()->connect(port, "127.0.0.1", autoReconnect), ZEVO_OK);
        EXPECT_EQ(netGetTimeout(), LiveUpdate::CONNECT_TIMEOUT_MS);
        const int accepted = silent.acceptOne();
        ASSERT_GE(accepted, 0);
        RawPeer connection(accepted);
        ASSERT_EQ(mTool->update(), ZEVO_OK);
        EXPECT_TRUE(tool()->isConnecting());

        gNow += LiveUpdate::HANDSHAKE_TIMEOUT_MS - 1;
        ASSERT_EQ(mTool->update(), ZEVO_OK);
        EXPECT_TRUE(tool()->isConnecting()) << "one millisecond short of the timeout";
        gNow += 1;
        ASSERT_EQ(mTool->update(), ZEVO_OK);
        EXPECT_TRUE(log.contains("Timeout waiting for connecting state to finish"));
        EXPECT_TRUE(log.contains("Reset connection (reason Timeout)"));
        EXPECT_TRUE(nettest::waitFor([&] { return closedAfterDraining(connection); }));
        if (!autoReconnect) {
            EXPECT_STREQ(tool()->statusString(), "Timeout");
            EXPECT_EQ(mTool->profile()->getNumClients(), 0);
            continue;
        }
        // 4000 ms have passed since the last attempt: the next one starts in the same update, quickly.
        EXPECT_TRUE(tool()->isConnecting());
        EXPECT_EQ(netGetTimeout(), LiveUpdate::QUICK_CONNECT_TIMEOUT_MS);
        EXPECT_EQ(tool()->mReconnectTime, gNow.load());
        const int again = silent.acceptOne();
        ASSERT_GE(again, 0);
        RawPeer second(again);
        ASSERT_EQ(tool()->disconnect(), ZEVO_OK);
        EXPECT_EQ(tool()->mReconnectTime, 0u) << "disconnect forgets the reconnection";
        EXPECT_TRUE(nettest::waitFor([&] { return closedAfterDraining(second); }));
    }
    netSetTimeout(5000);
}

TEST_F(LiveUpdateLink, AGameSendingGarbageIsDroppedWithoutFailingTheToolsUpdate)
{
    RawPeer listener;
    const unsigned short port = listener.listenAny();
    ASSERT_EQ(tool()->connect(port, "127.0.0.1", false), ZEVO_OK);
    const int accepted = listener.acceptOne();
    ASSERT_GE(accepted, 0);
    RawPeer game(accepted);
    ASSERT_TRUE(game.sendBytes(initPacket(1, 258, 2, 16)));
    ASSERT_TRUE(nettest::waitFor([&] {
        EXPECT_EQ(mTool->update(), ZEVO_OK);
        return closedAfterDraining(game);
    }));
    EXPECT_FALSE(tool()->isConnected());
    EXPECT_EQ(mTool->profile()->getNumClients(), 0);
}

TEST_F(LiveUpdateLink, ReconnectionWaitsASecondBetweenAttempts)
{
    // Nothing listens on this port any more: every attempt fails.
    const unsigned short closed = nettest::findFreePort();
    ASSERT_EQ(tool()->connect(mPort, "127.0.0.1", true), ZEVO_OK);
    ASSERT_TRUE(pumpUntil([&] { return tool()->isConnected(); }));
    tool()->mReconnectPort = closed;
    mGame.reset();
    ASSERT_TRUE(nettest::waitFor([&] {
        EXPECT_EQ(mTool->update(), ZEVO_OK);
        return !tool()->isConnected();
    }));
    EXPECT_STREQ(tool()->statusString(), "Disconnected");
    EXPECT_NE(tool()->mReconnectTime, 0u) << "a lost peer keeps the reconnection";

    const uint32_t last = tool()->mReconnectTime;
    gNow = last + LiveUpdate::RECONNECT_INTERVAL_MS - 1;
    ASSERT_EQ(mTool->update(), ZEVO_OK);
    EXPECT_EQ(tool()->mReconnectTime, last) << "no attempt before a second has passed";
    gNow = last + LiveUpdate::RECONNECT_INTERVAL_MS;
    ASSERT_EQ(mTool->update(), ZEVO_OK);
    EXPECT_EQ(tool()->mReconnectTime, gNow.load());
    EXPECT_STREQ(tool()->statusString(), "Socket Error");
    EXPECT_EQ(netGetTimeout(), LiveUpdate::QUICK_CONNECT_TIMEOUT_MS);
    netSetTimeout(5000);
}

TEST_F(LiveUpdateLink, UnreachableHostIsASocketError)
{
    const unsigned short closed = nettest::findFreePort();
    EXPECT_NE(tool()->connect(closed, "127.0.0.1", false), ZEVO_OK);
    EXPECT_STREQ(tool()->statusString(), "Socket Error");
    EXPECT_FALSE(tool()->isConnecting());
    EXPECT_NE(tool()->connect(closed, "", false), ZEVO_OK);
    EXPECT_STREQ(tool()->statusString(), "Unknown") << "a name that does not resolve is not a refused connection";
    netSetTimeout(5000);
}

TEST_F(LiveUpdateLink, BadPeersAreDroppedWhileTheToolStaysConnected)
{
    ASSERT_TRUE(connectTool(mTool.get()));
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t waitMs; // test-clock time the game lets pass
    };
    std::vector<uint8_t> overLong(12, 0);
    const uint32_t hugeSize = ZEVO_PROFILE_MAX_PACKET_SIZE + 1;
    memcpy(overLong.data(), &hugeSize, 4);
    overLong[8] = LiveUpdate::PACKET_TYPE;
    std::vector<uint8_t> garbage = {3, 0, 0, 0, 0xde, 0xad, 0xbe, 0xef, 6, 0, 0, 0};
    const Case cases[] = {
        {"silent", {}, LiveUpdate::HANDSHAKE_TIMEOUT_MS},
        {"garbage", garbage, 0},
        {"truncated init", initPacket(1, 258, 2, 16), 0},
        {"short command", nettest::makePacket(LiveUpdate::PACKET_TYPE, 0, {1, 2}), 0},
        {"over-long", overLong, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawPeer peer;
        ASSERT_NE(acceptRaw(peer), nullptr);
        if (!c.bytes.empty()) {
            ASSERT_TRUE(peer.sendBytes(c.bytes));
        }
        gNow += c.waitMs;
        ASSERT_TRUE(pumpUntil([&] { return closedAfterDraining(peer); }));
        EXPECT_TRUE(tool()->isConnected());
        EXPECT_TRUE(game()->isConnected());
        EXPECT_EQ(mGame->profile()->getNumClients(), 1);
    }
}

TEST_F(LiveUpdateLink, OnlyTheConnectedPeersCommandsRun)
{
    ASSERT_TRUE(connectTool(mTool.get()));
    RawPeer intruder;
    ProfileClient* client = acceptRaw(intruder);
    ASSERT_NE(client, nullptr);
    std::vector<uint8_t> payload(4 + 16, 0);
    const uint32_t finishSync = 36;
    memcpy(payload.data(), &finishSync, 4);
    ZevoTest::LogCapture log(kAllLevels);
    ASSERT_TRUE(intruder.sendBytes(nettest::makePacket(LiveUpdate::PACKET_TYPE, LiveUpdate::Subtype_Sync, payload)));
    ASSERT_TRUE(pumpUntil([&] { return log.contains("which is not the connected peer"); }));
    EXPECT_EQ(calls(log, "Manager::finishSync"), 0);
    EXPECT_TRUE(game()->isConnected());
}

TEST_F(LiveUpdateLink, UnreadableCommandResetsWithVersionAndUnknownTypesAreSkipped)
{
    ASSERT_TRUE(connectTool(mTool.get()));
    {
        ZevoTest::LogCapture log(kAllLevels);
        queueRaw(258, {1, 2, 3});
        queueRaw(5000, {});
        ASSERT_TRUE(pumpUntil([&] { return tool()->pendingPacketCount() == 0; }));
        // Round trip: a sync-finished behind them shows that they were read and skipped.
        ASSERT_EQ(tool()->sendSyncFinished(), ZEVO_OK);
        ASSERT_TRUE(pumpUntil([&] { return calls(log, "Manager::finishSync") == 1; }));
        EXPECT_FALSE(log.contains("Error serializing")) << "unknown types are not logged";
        EXPECT_TRUE(game()->isConnected());
    }
    {
        // A sync-finished command with one byte more than it reads.
        ZevoTest::LogCapture log(kAllLevels);
        queueRaw(36, std::vector<uint8_t>(17, 0));
        ASSERT_TRUE(pumpUntil([&] { return !game()->isConnected(); }));
        EXPECT_STREQ(game()->statusString(), "Version");
        EXPECT_TRUE(log.contains("Error serializing live update command."));
        ASSERT_TRUE(pumpUntil([&] { return !tool()->isConnected(); }));
    }
}

TEST_F(LiveUpdateLink, EditsApplyInTheGameAndFailuresKeepTheLink)
{
    ASSERT_TRUE(connectTool(mTool.get()));
    ZevoTest::LogCapture log(kAllLevels);
    const ZEVO_GUID vca = {0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
    CreateVCACommand create(vca);
    ASSERT_EQ(tool()->sendPacket(&create, LiveUpdate::Subtype_Command), ZEVO_OK);
    // The same creation again fails to apply; a mute of a bus the game does not have names an unknown id.
    ASSERT_EQ(tool()->sendPacket(&create, LiveUpdate::Subtype_Command), ZEVO_OK);
    std::vector<uint8_t> mute(17, 0);
    mute[0] = 0x42;
    queueRaw(BusSetMuteCommand().typeIndex(), mute);
    ASSERT_EQ(tool()->sendSyncFinished(), ZEVO_OK);
    ASSERT_TRUE(pumpUntil([&] { return calls(log, "Manager::finishSync") == 1; }));
    EXPECT_TRUE(mGame->models().repository<VCAModel>().contains(vca)) << "the edit reached the game's model";
    EXPECT_FALSE(mTool->models().repository<VCAModel>().contains(vca)) << "the tool only sent it";
    EXPECT_EQ(log.count("Failed to execute update command #25 due to error"), 1);
    EXPECT_EQ(log.count("Failed to execute live update command #32 due to invalid handle"), 1);
    EXPECT_FALSE(log.contains("Error serializing"));
    EXPECT_TRUE(game()->isConnected());
}

TEST_F(LiveUpdateLink, PacketsLeaveInOrderAndOnlyWhatThePeerKnows)
{
    ASSERT_TRUE(connectTool(mTool.get()));
    // A peer that knows fewer types gets nothing of the types above its count.
    const ZEVO_GUID id = {0x12345678, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
    CreateVCACommand create(id);
    ASSERT_GT(create.typeIndex(), 0);
    tool()->mMaxCommandID = create.typeIndex();
    EXPECT_EQ(tool()->sendPacket(&create, LiveUpdate::Subtype_Command), ZEVO_OK);
    EXPECT_EQ(tool()->pendingPacketCount(), 0);
    tool()->mMaxCommandID = liveUpdateCommandTypeCount();
    ASSERT_EQ(tool()->sendPacket(&create, LiveUpdate::Subtype_Command), ZEVO_OK);
    ASSERT_EQ(tool()->sendSyncFinished(), ZEVO_OK);
    ASSERT_EQ(tool()->pendingPacketCount(), 2);
    const ProfilePacketHeader* first = tool()->mPendingPackets[0].packet;
    EXPECT_EQ(first->subtype, LiveUpdate::Subtype_Command);
    uint32_t typeIndex = 0;
    memcpy(&typeIndex, (const uint8_t*)first + 12, 4);
    EXPECT_EQ(typeIndex, (uint32_t)create.typeIndex());
    EXPECT_EQ(first->size, 16u + 16u + 16u) << "header, factory id, new id";
    EXPECT_EQ(tool()->mPendingPackets[1].packet->subtype, LiveUpdate::Subtype_Sync);

    // The head waits while its kind cannot go out; the packet behind it waits too.
    uint8_t type = 0, subtype = 0;
    ASSERT_EQ(tool()->getNextPacket(&type, &subtype), ZEVO_OK);
    EXPECT_EQ(type, LiveUpdate::PACKET_TYPE);
    EXPECT_EQ(subtype, LiveUpdate::Subtype_Command);
    ASSERT_EQ(mTool->profile()->subscribe(LiveUpdate::PACKET_TYPE, LiveUpdate::Subtype_Command, 0), ZEVO_OK);
    ASSERT_EQ(mTool->update(), ZEVO_OK);
    EXPECT_EQ(tool()->pendingPacketCount(), 2);

    // A writer takes one packet per call.
    ProfilePacketContext used = {mTool->profile(), 1};
    ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
    EXPECT_EQ(tool()->sendPacket(&used), ZEVO_ERR_INTERNAL);
    EXPECT_TRUE(log.contains("mWriteCount < MAX_WRITES"));

    // A reset frees what is queued without sending it.
    ASSERT_EQ(tool()->disconnect(), ZEVO_OK);
    EXPECT_EQ(tool()->pendingPacketCount(), 0);
    ASSERT_EQ(tool()->getNextPacket(&type, &subtype), ZEVO_OK);
    EXPECT_EQ(type, PROFILE_PACKET_TYPE_NONE);
}

ZEVO_RESULT keepRemote(const void* packet, bool local, void* userData)
{
    auto* kept = (std::vector<std::vector<uint8_t>>*)userData;
    if (!local) {
        const uint8_t* bytes = (const uint8_t*)packet;
        kept->emplace_back(bytes, bytes + ((const ProfilePacketHeader*)packet)->size);
    }
    return ZEVO_OK;
}

TEST_F(LiveUpdateLink, MonitoringRequestsAndDataCrossTheLink)
{
    // The tool's own choice reaches the game as the peer's request when the link comes up.
    ASSERT_EQ(mTool->monitoring()->setDataSubTypeEnabled(Monitoring::Buses, true), ZEVO_OK);
    ASSERT_TRUE(connectTool(mTool.get()));
    ASSERT_TRUE(pumpUntil([&] { return mGame->monitoring()->isPeerRequested(Monitoring::Buses); }));
    for (int subType = 0; subType < Monitoring::SUB_TYPE_LIMIT; subType++)
        EXPECT_EQ(mGame->monitoring()->isPeerRequested(subType), subType == Monitoring::Buses) << subType;
    // A later change is announced too.
    ASSERT_EQ(mTool->monitoring()->setDataSubTypeEnabled(Monitoring::EventInstances, true), ZEVO_OK);
    ASSERT_TRUE(pumpUntil([&] { return mGame->monitoring()->isPeerRequested(Monitoring::EventInstances); }));

    // The game's records reach the tool's data callback as remote data.
    std::vector<std::vector<uint8_t>> remote;
    ASSERT_EQ(mTool->monitoring()->setDataCallback(&keepRemote, &remote), ZEVO_OK);
    SystemMonitoringData record;
    record.time = 4242;
    record.memoryInUse = 77;
    ProfilePacketHeader* packet = nullptr;
    ASSERT_EQ(Monitoring::createPacket(record, Monitoring::SystemStatistics, &packet), ZEVO_OK);
    ASSERT_EQ(mGame->monitoring()->addData(packet), ZEVO_OK);
    ASSERT_TRUE(pumpUntil([&] {
        for (const std::vector<uint8_t>& bytes : remote)
            if (bytes[9] == Monitoring::SystemStatistics)
                return true;
        return false;
    }));
    for (const std::vector<uint8_t>& bytes : remote) {
        if (bytes[9] != Monitoring::SystemStatistics)
            continue;
        SystemMonitoringData back;
        ASSERT_EQ(Monitoring::readPacketData((const ProfilePacketHeader*)bytes.data(), &back), ZEVO_OK);
        EXPECT_EQ(back.time, 4242u);
        EXPECT_EQ(back.memoryInUse, 77u);
    }
    ASSERT_EQ(mTool->monitoring()->setDataCallback(nullptr, nullptr), ZEVO_OK);

    // When the tool leaves, the game forgets what it asked for.
    ASSERT_EQ(tool()->disconnect(), ZEVO_OK);
    ASSERT_TRUE(pumpUntil([&] { return !game()->isConnected(); }));
    EXPECT_FALSE(mGame->monitoring()->isPeerRequested(Monitoring::Buses));
    EXPECT_EQ(mGame->monitoring()->queuedPacketCount(), 0);
}

TEST(LiveUpdateObject, StartsDisconnectedAndLeavesObserversIntact)
{
    struct Recorder : LiveUpdate::LiveUpdateObserver
    {
        ZEVO_RESULT connected(ProfileClient*) override { return ZEVO_OK; }
        ZEVO_RESULT disconnected(ProfileClient*) override { return ZEVO_OK; }
    } observer;
    {
        LiveUpdate link;
        EXPECT_STREQ(link.statusString(), "Disconnected");
        EXPECT_EQ(link.mSpeakerMode, 1);
        EXPECT_EQ(link.mPeerSpeakerMode, 1);
        EXPECT_EQ(link.getType(), 6);
        EXPECT_EQ(link.disconnect(), ZEVO_ERR_RUNTIME_UNINITIALIZED);
        EXPECT_EQ(link.setPaused(true), ZEVO_ERR_INTERNAL) << "a link without a side is a game's";
        ASSERT_EQ(link.registerObserver(&observer), ZEVO_OK);
        EXPECT_EQ(link.registerObserver(&observer), ZEVO_ERR_INTERNAL);
    }
    EXPECT_FALSE(observer.observerNode()->isLinked()) << "destroying the link unlinks its observers";
}

TEST(LiveUpdateObject, InitNamesTheFirstMissingPart)
{
    LiveUpdateObserverSet gen;
    struct Case
    {
        bool gen, profile, lookup;
        const char* assertion;
    };
    const Case cases[] = {
        {false, true, true, "'gen'"},
        {true, false, true, "'profile'"},
        {true, true, false, "'lookup'"},
    };
    Profile* profile = nullptr;
    ASSERT_EQ(Profile::create(&profile, false, 1), ZEVO_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assertion);
        LiveUpdate link;
        ZevoTest::LogCapture log(ZEVO_DEBUG_ERROR);
        EXPECT_EQ(link.init(c.gen ? &gen : nullptr, c.profile ? profile : nullptr,
                            c.lookup ? (ObjectLookup*)&gen : nullptr, 3, true, nullptr, nullptr),
                  ZEVO_ERR_INTERNAL);
        EXPECT_TRUE(log.contains(c.assertion));
    }
    EXPECT_EQ(profile->release(), ZEVO_OK);
}

} // namespace
