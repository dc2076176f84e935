// Profiler transport: a small TCP packet server or client with per-peer subscriptions.
#pragma once

#include "zevo_linkedlist.h"
#include "zevo_os_net.h"

#include <atomic>

struct ZEVO_OS_CRITICALSECTION;

namespace Zevo {

class SystemI;
class Profile;
class ProfileClient;
class ProfileReader;

/// Port a profiling engine instance listens on when its setting is 0.
#define ZEVO_PROFILE_DEFAULT_PORT 9264
/// Largest packet accepted from a peer, and the most unsent bytes one subscription may hold.
#define ZEVO_PROFILE_MAX_PACKET_SIZE 0x100000u
/// Subscription slots per client.
#define ZEVO_PROFILE_MAX_SUBSCRIPTIONS 32
/// First size of a client's receive buffer.
#define ZEVO_PROFILE_PACKET_BUFFER_SIZE 4096u
/// What one update reads of one client at most, in bytes and in whole packets; what else has arrived waits
/// for the next update, so that a peer sending without pause cannot hold an update.
#define ZEVO_PROFILE_READ_BUDGET_BYTES 0x10000u
#define ZEVO_PROFILE_READ_BUDGET_PACKETS 64
/// Bytes a client's socket is read ahead of the updates (a power of two): two updates' budget.
#define ZEVO_PROFILE_INBOX_SIZE (2 * ZEVO_PROFILE_READ_BUDGET_BYTES)

/// Packet types of the engine; other values belong to the runtime's modules.
enum ProfilePacketType
{
    PROFILE_PACKET_TYPE_CONTROL = 0,
    PROFILE_PACKET_TYPE_DSP = 1,
    PROFILE_PACKET_TYPE_STATS = 9,
    /// "No packet" answer of getNextPacket, and the type of a free subscription slot.
    PROFILE_PACKET_TYPE_NONE = 255,
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "packets are little-endian and read in place");

#pragma pack(push, 1)
/// 12-byte header of every packet.
struct ProfilePacketHeader
{
    uint32_t size; ///< whole packet, header included
    uint32_t time; ///< ms since the sending Profile was created; 0 in control packets
    uint8_t type;
    uint8_t subtype;
    uint8_t version;
    uint8_t reserved;
};

/// Transport control packet (type 0, subtype 0): subscribe to a packet kind.
struct ProfilePacketControl
{
    ProfilePacketHeader header;
    uint8_t type;
    uint8_t subtype;
    int32_t interval; ///< -1 every packet, 0 cancel, else at most one packet per that many ms
};
#pragma pack(pop)

static_assert(sizeof(ProfilePacketHeader) == 12, "packet header is 12 bytes");
static_assert(sizeof(ProfilePacketControl) == 18, "control packet is 18 bytes");

/// One kind of packet a peer asked for, with the bytes queued for it.
struct ProfileSubscription
{
    uint8_t type; ///< PROFILE_PACKET_TYPE_NONE = free slot
    uint8_t subtype;
    int32_t interval;
    uint32_t lastTime;
    uint32_t capacity;
    uint8_t* buffer;
    uint32_t used;
    uint32_t sent;
};

/// Handed to ProfileModule::sendPacket: one packet may be written per call.
struct ProfilePacketContext
{
    static const int MAX_WRITES = 1;

    Profile* mProfile;
    int mWriteCount;

    /// Sends `packet` to every subscribed client; a stalled peer (would-block) is not a failure.
    ZEVO_RESULT writePacket(ProfilePacketHeader* packet);
};

/// A data source registered with a Profile. Modules are allocated from the global pool; the base
/// `release` destroys and frees them.
class ProfileModule
{
public:
    explicit ProfileModule(SystemI* system = nullptr)
        : mProfile(nullptr)
        , mSystem(system)
    {
        mNode.setData(this);
    }
    ProfileModule(const ProfileModule&) = delete;
    ProfileModule& operator=(const ProfileModule&) = delete;

    /// Packet type the module sends and receives.
    virtual uint8_t getType() = 0;
    virtual ZEVO_RESULT release();
    /// Type and subtype of the next packet the module can build; PROFILE_PACKET_TYPE_NONE when none.
    virtual ZEVO_RESULT getNextPacket(uint8_t* type, uint8_t* subtype);
    /// Builds and writes one packet through the context.
    virtual ZEVO_RESULT sendPacket(ProfilePacketContext* context) = 0;
    /// A packet of the module's type arrived from `client`.
    virtual ZEVO_RESULT onPacket(const ProfilePacketHeader* packet, ProfileClient* client);
    virtual ZEVO_RESULT onClientConnected(ProfileClient* client);
    virtual ZEVO_RESULT onClientDisconnected(ProfileClient* client);
    virtual ~ProfileModule() = default;
    virtual ZEVO_RESULT init() { return ZEVO_OK; }

    LinkedListNode mNode;
    Profile* mProfile;
    SystemI* mSystem;
};

/// What the reader thread has received from a peer and the updates have not yet taken: a ring with one writer
/// (the reader thread) and one taker (the update). The counts run on and wrap; their difference is the fill.
struct ProfileInbox
{
    uint8_t* data;
    std::atomic<uint32_t> written;
    std::atomic<uint32_t> taken;
    /// The peer closed the connection or the socket failed, after the bytes written so far.
    std::atomic<bool> closed;
};

/// One connected peer: its socket, subscriptions and receive buffer.
class ProfileClient
{
public:
    static const uint32_t FLAG_DISCONNECT = 0x1;

    ZEVO_RESULT readData();
    ZEVO_RESULT sendData();
    ZEVO_RESULT queuePacket(const ProfilePacketHeader* packet);
    ZEVO_RESULT setSubscription(uint8_t type, uint8_t subtype, int interval);

    bool isMarkedForDisconnect() const { return (mFlags & FLAG_DISCONNECT) != 0; }
    const ProfileSubscription& getSubscription(int index) const { return mSubscriptions[index]; }
    /// The slot of a type and subtype, or null.
    const ProfileSubscription* findSubscription(uint8_t type, uint8_t subtype) const;
    uint32_t getPacketBufferSize() const { return mPacketBufferSize; }

private:
    friend class Profile;
    friend class ProfileReader;

    ProfileClient(Profile* owner, ZEVO_OS_SOCKET socket);
    ~ProfileClient() = default;
    /// Allocates a client with its receive buffer and the control-packet subscription.
    static ZEVO_RESULT create(Profile* owner, ZEVO_OS_SOCKET socket, ProfileClient** out);
    /// Closes the socket and frees the client with every buffer.
    ZEVO_RESULT destroy();
    /// Takes what the reader thread has received into the receive buffer until it holds `size` bytes, as much
    /// as the buffer takes and no more than `mReadLeft`; `complete` once it holds them. Never waits.
    ZEVO_RESULT readSome(uint32_t size, bool* complete);
    /// Moves the bytes from `start` on to the front of the receive buffer, dropping the dispatched packets
    /// before them; `start` becomes 0.
    void moveToFront(uint32_t* start);
    /// May `slot` take a packet stamped `time` now (its interval passed, or -1, and its queue not full)?
    static bool slotCanTake(const ProfileSubscription& slot, uint32_t time);

    LinkedListNode mNode;
    ZEVO_OS_SOCKET mSocket;
    Profile* mProfile;
    uint32_t mFlags;
    /// The slot whose turn it is, and the bytes of its turn (whole packets) the socket has not yet taken:
    /// a turn goes out whole before the next slot's, and a turn is at most a few packets, so that a slot
    /// refilled as fast as the peer reads does not keep the others from being sent.
    int mSendIndex;
    uint32_t mSendPacketLeft;
    ProfileSubscription mSubscriptions[ZEVO_PROFILE_MAX_SUBSCRIPTIONS];
    uint8_t* mPacketBuffer;
    uint32_t mPacketBufferSize;
    /// Bytes received and not yet dispatched, from the packet being received on (a header and body
    /// cut short wait there for the next update), and the time the last of them came.
    uint32_t mPacketFill;
    uint32_t mPacketProgressTime;
    /// Bytes the current update may still read.
    uint32_t mReadLeft;
    ProfileInbox mInbox;
};

/// The thread that reads the clients' sockets into their inboxes, so that what the kernel does to receive a
/// peer's traffic (and a peer that never pauses makes that a lot) is not done inside the owner's update. The
/// updates take the bytes in order and dispatch them as before. A client is read only while it is added.
class ProfileReader
{
public:
    static ZEVO_RESULT create(ProfileReader** out);
    /// Stops and joins the thread and frees the reader; every client must have been removed.
    void release();
    ZEVO_RESULT add(ProfileClient* client);
    /// Once this returns, the thread no longer touches the client's socket or inbox.
    void remove(ProfileClient* client);

private:
    struct State;
    explicit ProfileReader(State* state)
        : mState(state)
    {
    }
    ~ProfileReader() = default;
    State* mState;
};

/// The transport: listens for peers (engine instance) or connects out to one (the tool's live update).
class Profile
{
public:
    /// `bindAddress` (IPv4 text) limits a listener to one local address; null or empty takes every address.
    static ZEVO_RESULT create(
        Profile** out, bool listen, unsigned short port, const char* bindAddress = nullptr);
    ZEVO_RESULT release();

    /// Per-frame pump: listen and accept, let modules produce, read and send for each client, reap.
    ZEVO_RESULT init();
    /// Outgoing connection of a Profile that does not listen; port 0 means the default port.
    ZEVO_RESULT connect(unsigned short port, const char* host);
    ZEVO_RESULT disconnectAll();
    ZEVO_RESULT markDisconnect(ProfileClient* client);
    ZEVO_RESULT addModule(ProfileModule* module);
    /// Stamps the time field and queues the packet to every client, or only to `onlyClient`.
    ZEVO_RESULT sendPacket(ProfilePacketHeader* packet, ProfileClient* onlyClient = nullptr);
    /// Asks the peers for a packet kind and records the same subscription on this side.
    ZEVO_RESULT subscribe(uint8_t type, uint8_t subtype, int interval, ProfileClient* onlyClient = nullptr);
    /// True when at least one client subscribes to the kind and every such client can take one now.
    bool wantsPacket(uint8_t type, uint8_t subtype, uint32_t time);

    /// Clients currently linked (including ones waiting to be reaped).
    int getNumClients();
    /// Milliseconds since the Profile was created, the time base of packets.
    uint32_t getElapsedTime() const;

private:
    friend class ProfileClient;

    Profile(bool listen, unsigned short port, const char* bindAddress);
    ~Profile() = default;
    ZEVO_RESULT addClient(ZEVO_OS_SOCKET socket);
    ZEVO_RESULT reapClient(ProfileClient* client);
    ZEVO_RESULT serviceClients();
    ZEVO_RESULT pumpModules();
    ZEVO_RESULT notifyConnected(ProfileClient* client);
    ZEVO_RESULT notifyDisconnected(ProfileClient* client);

    LinkedListNode mClients;
    LinkedListNode mModules;
    ZEVO_OS_CRITICALSECTION* mCrit;
    uint32_t mStartTime;
    bool mListen;
    unsigned short mPort;
    ZEVO_OS_SOCKET mSocket;
    char mBindAddress[64];
    /// Started with the first client.
    ProfileReader* mReader;
};

} // namespace Zevo
