// The live-update link of a runtime: a profiler module of packet type 6 that joins the tool's runtime to a
// game's. The tool side connects out and drives the handshake; the game side accepts one tool at a time.
// Once connected, model edits travel as live-update commands that the other side executes.
#pragma once

#include "zevo_array.h"
#include "zevo_linkedlist.h"
#include "zevo_observer.h"
#include "zevo_profile.h"
#include "zevo_serialization.h"

namespace Zevo {

class LiveUpdateCommand;
class ObjectLookup;
class LiveUpdate;
class RuntimeBankModel;

/// What one end tells the other about a loaded bank: id, stored hash value, file version, export flags.
typedef BankHash BankHashRecord;
static_assert(sizeof(BankHashRecord) == 32, "a bank hash record is 32 bytes");

/// The synchronisation partner of a live-update link; live-update commands reach it through the lookup.
class LiveUpdateSyncManager
{
public:
    virtual ~LiveUpdateSyncManager() = default;
    virtual ZEVO_RESULT sendConnectTimeHash() = 0;
    virtual ZEVO_RESULT sendLoadTimeHash(RuntimeBankModel* bank) = 0;
    virtual ZEVO_RESULT blindlyAcceptLegacyModelHash(const void* legacy) = 0;
    virtual ZEVO_RESULT compareConnectTimeHash(const BankHashRecord* records, int count) = 0;
    virtual ZEVO_RESULT compareLoadTimeHash(const BankHashRecord* record) = 0;
    virtual ZEVO_RESULT finishSync() = 0;
};

/// The model observers that turn edits into commands, attached while a link is connected. This base is the
/// game's set: a game never sends edits back, so it keeps nothing and attaches nothing.
class LiveUpdateObserverSet
{
public:
    virtual ~LiveUpdateObserverSet() = default;
    /// Takes the link and the shared lists: the creation list, then one list per model interface.
    virtual ZEVO_RESULT init(LiveUpdate*, ObserverList**, int) { return ZEVO_OK; }
    virtual ZEVO_RESULT attach() { return ZEVO_OK; }
    virtual ZEVO_RESULT detach() { return ZEVO_OK; }
};

class LiveUpdate : public ProfileModule
{
public:
    /// Told when a live-update connection comes up and when an established one is reset.
    class LiveUpdateObserver : public ObserverBase
    {
    public:
        virtual ~LiveUpdateObserver() = default;
        virtual ZEVO_RESULT connected(ProfileClient* client) = 0;
        virtual ZEVO_RESULT disconnected(ProfileClient* client) = 0;
        /// The game turned this tool's handshake away (another tool is connected to it).
        virtual ZEVO_RESULT refused(ProfileClient*) { return ZEVO_OK; }
    };

    enum State { State_Disconnected = 0, State_Connecting = 1, State_Syncing = 2, State_Connected = 3 };
    enum Subtype { Subtype_Command = 0, Subtype_Init = 1, Subtype_LoadTimeHash = 2, Subtype_Sync = 3 };
    enum Status {
        Status_Success = 0,
        Status_Disconnected = 1,
        Status_NotFinished = 2,
        Status_Busy = 3,
        Status_ModelMismatch = 4,
        Status_Timeout = 5,
        Status_Version = 6,
        Status_SocketError = 7,
        Status_PeerDisconnected = 8,
        Status_Unknown = 9,
    };

    static constexpr uint8_t PACKET_TYPE = 6;
    static constexpr uint8_t PROTOCOL_VERSION = 1;
    static constexpr uint32_t INIT_PACKET_SIZE = 21;
    static constexpr uint32_t COMMAND_HEADER_SIZE = 16;
    /// An unanswered handshake ends after this long, on either side.
    static constexpr uint32_t HANDSHAKE_TIMEOUT_MS = 4000;
    static constexpr uint32_t RECONNECT_INTERVAL_MS = 1000;
    static constexpr int CONNECT_TIMEOUT_MS = 750;
    static constexpr int QUICK_CONNECT_TIMEOUT_MS = 60;

    /// Milliseconds on a 32-bit clock; replaceable so that timeouts can be driven by a test.
    typedef uint32_t (*Clock)();

    LiveUpdate();
    ~LiveUpdate() override;

    using ProfileModule::init;
    ZEVO_RESULT init(LiveUpdateObserverSet* gen, Profile* profile, ObjectLookup* lookup, int speakerMode,
                     bool isTool, void* busInstanceRepo, void* effectInstanceRepo);
    /// Resets without closing anything and leaves the profiler connection's modules; the owner frees it.
    ZEVO_RESULT release() override;
    ZEVO_RESULT update();

    ZEVO_RESULT connect(unsigned short port, const char* host, bool autoReconnect);
    ZEVO_RESULT disconnect();

    /// 28 for a null observer or one already registered.
    ZEVO_RESULT registerObserver(LiveUpdateObserver* observer);
    ZEVO_RESULT unregisterObserver(LiveUpdateObserver* observer);
    bool isRegistered(LiveUpdateObserver* observer) const { return ObserverLists::contains(mObservers, observer); }

    bool isConnected() const { return mState == State_Connected; }
    bool isConnecting() const { return mState == State_Connecting; }
    bool isSyncing() const { return mState == State_Syncing; }
    const char* statusString() const;
    static const char* statusText(int status);
    static const char* stateName(int state);
    /// Pauses or resumes sending model edits; the tool side only (28 on a game's link).
    ZEVO_RESULT setPaused(bool paused);
    bool isPaused() const { return mPaused; }
    bool isGame() const { return !mIsTool; }

    ZEVO_RESULT sendConnectTimeHash(const BankHashRecord* records, int count);
    ZEVO_RESULT sendLoadTimeHash(const BankHashRecord* record);
    ZEVO_RESULT sendSyncFinished();
    /// Queues `command` as a packet of `subtype` for the connected peer; a command the peer does not know
    /// is skipped. The caller keeps the command.
    ZEVO_RESULT sendPacket(LiveUpdateCommand* command, int subtype);
    /// Sends one forwarded model edit, or logs and drops it while paused.
    ZEVO_RESULT sendCommand(LiveUpdateCommand* command);
    ZEVO_RESULT clearPendingPackets();
    int pendingPacketCount() const { return mPendingPackets.count(); }

    // Profiler module operations.
    uint8_t getType() override { return PACKET_TYPE; }
    ZEVO_RESULT getNextPacket(uint8_t* type, uint8_t* subtype) override;
    ZEVO_RESULT sendPacket(ProfilePacketContext* context) override;
    ZEVO_RESULT onPacket(const ProfilePacketHeader* packet, ProfileClient* client) override;
    ZEVO_RESULT onClientConnected(ProfileClient* client) override;
    ZEVO_RESULT onClientDisconnected(ProfileClient* client) override;

    void setClock(Clock clock) { mClock = clock; }

    struct PendingPacket
    {
        ProfilePacketHeader* packet;
        ProfileClient* client;
    };
    /// A peer of the game side that has not completed the handshake, and when it connected.
    struct WaitingPeer
    {
        ProfileClient* client;
        uint32_t since;
    };

    ObserverList mObservers;
    LiveUpdateObserverSet* mGen = nullptr;
    DynamicArray<PendingPacket> mPendingPackets;
    int mState = State_Disconnected;
    int mSpeakerMode = 1;
    int mPeerSpeakerMode = 1;
    ProfileClient* mClient = nullptr;
    void* mBusInstanceRepo = nullptr;
    void* mEffectInstanceRepo = nullptr;
    ObjectLookup* mLookup = nullptr;
    int32_t mMaxCommandID = 0;
    int mStatus = Status_Disconnected;
    int mPendingReset = 0;
    uint32_t mConnectStartTime = 0;
    uint32_t mReconnectTime = 0;
    bool mPaused = false;
    bool mIsTool = false;
    bool mInitialized = false;
    unsigned short mReconnectPort = 0;
    DynamicArray<char> mReconnectHost;
    DynamicArray<WaitingPeer> mWaitingPeers;
    DynamicArray<uint8_t> mScratch;
    Clock mClock;

private:
    uint32_t now() const { return mClock(); }
    ZEVO_RESULT openConnection(unsigned short port, const char* host, bool quick);
    ZEVO_RESULT initiateHandshake();
    ZEVO_RESULT readInitPacket(const ProfilePacketHeader* packet, ProfileClient* client);
    ZEVO_RESULT readPacket(const ProfilePacketHeader* packet, ProfileClient* client);
    ZEVO_RESULT processCommandPacket(const ProfilePacketHeader* packet, ProfileClient* client);
    ZEVO_RESULT acceptInitPacket(const ProfilePacketHeader* packet, ProfileClient* client);
    ZEVO_RESULT acceptInitResponse(const ProfilePacketHeader* packet, ProfileClient* client);
    ZEVO_RESULT rejectInitPacket(ProfileClient* client);
    ZEVO_RESULT transitionToConnected(ProfileClient* client);
    ZEVO_RESULT reset(int status, bool disconnect, bool forget);
    ZEVO_RESULT queueInitPacket(uint32_t commandCount, uint32_t speakerCode, bool rejected, ProfileClient* client,
                                const char* assertion);
    ZEVO_RESULT queuePacket(ProfilePacketHeader* packet, ProfileClient* client);
    void forgetPeer(ProfileClient* client);
    void dropStalledPeers();
};

} // namespace Zevo
