// The live-update connection: construction, the handshake of init packets, timeouts, reconnection and reset.
#include "zevo_liveupdate.h"

#include "zevo_debug.h"
#include "zevo_liveupdate_factory.h"
#include "zevo_memory.h"
#include "zevo_net.h"
#include "zevo_os_misc.h"

#include <string.h>

namespace Zevo {

namespace {

// This is a macro rather than a function so that __LINE__ expands at the call and the log names
// the caller's line.
#define LIVEUPDATE_LOG(level, function, ...) ::Zevo::debugLog((level), ZEVO_SRC, __LINE__, (function), __VA_ARGS__)

// Milliseconds in 32 bits wrap after about 49.7 days, so the timeouts in update() and
// dropStalledPeers() compare differences between two readings, not the readings themselves.
uint32_t systemClock()
{
    unsigned int now = 0;
    ZEVO_OS_Time_GetMs(&now);
    return now;
}

#pragma pack(push, 1)
// Wire layout shared by the request, the acknowledgement and the rejection. Packing matters: the
// fields end at byte 21, and without it the struct would be padded to a multiple of four and fail
// the assertion below.
struct InitPacket
{
    ProfilePacketHeader header;
    uint32_t commandCount;
    uint32_t speakerCode;
    uint8_t rejected;
};
#pragma pack(pop)
static_assert(sizeof(InitPacket) == LiveUpdate::INIT_PACKET_SIZE, "an init packet is 21 bytes");

/// Speaker modes mono to 7.1 travel as 1 to 6; everything else as 0.
uint32_t encodeSpeakerMode(int mode) { return mode >= 2 && mode <= 7 ? (uint32_t)(mode - 1) : 0u; }
// Undoes encodeSpeakerMode() for modes 2 to 7: mode 7 travels as 6 and comes back as 7. A mode
// outside that range travels as 0 and comes back as 1, so the peer can't tell such modes apart. An
// unknown code such as 9 also gives 1.
int decodeSpeakerMode(uint32_t code) { return code >= 1 && code <= 6 ? (int)code + 1 : 1; }

// Indexed directly by status value, so the order must follow the status enum, with Status_Unknown
// last because statusText() uses it as the upper bound.
const char* const STATUS_TEXTS[] = {"Success", "Disconnected", "Not Finished",      "Busy",              "Model Mismatch",
                                    "Timeout", "Version",      "Socket Error",      "Peer Disconnected", "Unknown"};
// Indexed by state value in the same way, with State_Connected as the last valid index.
const char* const STATE_NAMES[] = {"Disconnected", "Connecting", "Syncing", "Connected"};

} // namespace

LiveUpdate::LiveUpdate()
    : mClock(systemClock)
{
}

// Does not run reset(), so observers get no disconnected() call from here; release() is the step
// that tells them.
LiveUpdate::~LiveUpdate()
{
    clearPendingPackets();
    ObserverLists::detachAll(mObservers);
    mNode.removeNode();
}

const char* LiveUpdate::statusText(int status)
{
    return status >= 0 && status <= Status_Unknown ? STATUS_TEXTS[status] : "Unknown";
}

const char* LiveUpdate::stateName(int state)
{
    return state >= 0 && state <= State_Connected ? STATE_NAMES[state] : "Unknown";
}

const char* LiveUpdate::statusString() const { return statusText(mStatus); }

// Stores the collaborators and only then joins the profile, so the module is filled in by the time
// the profile knows it. No connection is opened here.
ZEVO_RESULT LiveUpdate::init(LiveUpdateObserverSet* gen, Profile* profile, ObjectLookup* lookup, int speakerMode,
                             bool isTool, void* busInstanceRepo, void* effectInstanceRepo)
{
    LIVEUPDATE_LOG(ZEVO_DEBUG_LOG, "LiveUpdate::init", "\n");
    if (!gen) {
        ZEVO_ASSERT_FAILED("gen");
        return ZEVO_ERR_INTERNAL;
    }
    if (!profile) {
        ZEVO_ASSERT_FAILED("profile");
        return ZEVO_ERR_INTERNAL;
    }
    if (!lookup) {
        ZEVO_ASSERT_FAILED("lookup");
        return ZEVO_ERR_INTERNAL;
    }
    mGen = gen;
    mLookup = lookup;
    mSpeakerMode = speakerMode;
    mIsTool = isTool;
    mBusInstanceRepo = busInstanceRepo;
    mEffectInstanceRepo = effectInstanceRepo;
    mState = State_Disconnected;
    mInitialized = true;
    ZEVO_CHECK_RESULT(profile->addModule(this));
    return ZEVO_OK;
}

ZEVO_RESULT LiveUpdate::release()
{
    LIVEUPDATE_LOG(ZEVO_DEBUG_LOG, "LiveUpdate::release", "\n");
    // The owner has already closed the connection; nothing is sent or closed here.
    ZEVO_RESULT result = ZEVO_OK;
    // The result is kept rather than returned at once, so that the node is unhooked and the fields
    // are cleared even when the reset fails.
    if (mInitialized)
        result = reset(Status_Disconnected, false, true);
    mNode.removeNode();
    mProfile = nullptr;
    mWaitingPeers.clear();
    // From here on update() returns at once and no longer touches the profile pointer cleared
    // above.
    mInitialized = false;
    return ZEVO_TRACE(result);
}

ZEVO_RESULT LiveUpdate::registerObserver(LiveUpdateObserver* observer)
{
    return ObserverLists::registerObserver(mObservers, observer);
}

ZEVO_RESULT LiveUpdate::unregisterObserver(LiveUpdateObserver* observer)
{
    return ObserverLists::unregisterObserver(mObservers, observer);
}

ZEVO_RESULT LiveUpdate::setPaused(bool paused)
{
    if (isGame()) {
        ZEVO_ASSERT_FAILED("!isGame()");
        return ZEVO_ERR_INTERNAL;
    }
    mPaused = paused;
    return ZEVO_OK;
}

// The address is remembered only after the first attempt has succeeded in opening; if
// openConnection() fails, no automatic retry is set up by this call.
ZEVO_RESULT LiveUpdate::connect(unsigned short port, const char* host, bool autoReconnect)
{
    ZEVO_CHECK_RESULT(openConnection(port, host, false));
    if (autoReconnect) {
        const char* text = host ? host : "";
        mReconnectHost.clear();
        // The extra byte is the terminator, which lets update() pass the stored data as a C
        // string. An empty host is thus stored as one byte.
        ZEVO_CHECK_RESULT(mReconnectHost.append(text, (int)strlen(text) + 1));
        mReconnectPort = port;
        // A nonzero time is also the switch for reconnecting: update() retries only while it is
        // set, and reset() with `forget` turns it off by storing 0.
        mReconnectTime = now();
    }
    return ZEVO_OK;
}

ZEVO_RESULT LiveUpdate::disconnect()
{
    if (!mProfile) {
        ZEVO_ASSERT_FAILED("mProfile != nullptr");
        return ZEVO_ERR_RUNTIME_UNINITIALIZED;
    }
    // Forgetting the address keeps update() from reopening a connection that was closed on
    // request.
    return ZEVO_TRACE(reset(Status_Disconnected, true, true));
}

// Opens the socket and queues the first init packet. Success means only that the handshake has
// begun; the state is Connecting until the peer's answer is read.
ZEVO_RESULT LiveUpdate::openConnection(unsigned short port, const char* host, bool quick)
{
    if (!mProfile) {
        ZEVO_ASSERT_FAILED("mProfile != nullptr");
        return ZEVO_ERR_RUNTIME_UNINITIALIZED;
    }
    if (isGame()) {
        ZEVO_ASSERT_FAILED("!isGame()");
        return ZEVO_ERR_INTERNAL;
    }
    // An earlier connection is closed first, but the reconnect address is kept, since update() may
    // be calling with exactly that address.
    if (mState != State_Disconnected)
        ZEVO_CHECK_RESULT(reset(Status_Disconnected, true, false));
    netSetTimeout(quick ? QUICK_CONNECT_TIMEOUT_MS : CONNECT_TIMEOUT_MS);
    ZEVO_RESULT result = mProfile->connect(port, host ? host : "");
    if (result != ZEVO_OK) {
        mStatus = result == ZEVO_ERR_NET_CONNECT ? Status_SocketError : Status_Unknown;
        return ZEVO_TRACE(result);
    }
    // Only init and sync packets are subscribed to at this stage. Command and load-time packets
    // follow in transitionToConnected(), for the accepted client alone.
    ZEVO_CHECK_RESULT(mProfile->subscribe(PACKET_TYPE, Subtype_Init, -1));
    ZEVO_CHECK_RESULT(mProfile->subscribe(PACKET_TYPE, Subtype_Sync, -1));
    ZEVO_CHECK_RESULT(initiateHandshake());
    mConnectStartTime = now();
    return ZEVO_OK;
}

// Builds an init packet for any of its three uses. A null `client` means that no particular peer
// is addressed, as in the opening request; `assertion` is the text reported when the allocation
// fails.
ZEVO_RESULT LiveUpdate::queueInitPacket(uint32_t commandCount, uint32_t speakerCode, bool rejected,
                                        ProfileClient* client, const char* assertion)
{
    // Pending packets are released with ZEVO_Memory_Free(), so they have to come from the matching
    // allocator.
    InitPacket* packet = (InitPacket*)ZEVO_Memory_Calloc(sizeof(InitPacket));
    if (!packet) {
        ZEVO_ASSERT_FAILED(assertion);
        return ZEVO_ERR_MEMORY;
    }
    packet->header.size = INIT_PACKET_SIZE;
    packet->header.type = PACKET_TYPE;
    packet->header.subtype = Subtype_Init;
    packet->header.version = PROTOCOL_VERSION;
    packet->commandCount = commandCount;
    packet->speakerCode = speakerCode;
    packet->rejected = rejected ? 1 : 0;
    return ZEVO_TRACE(queuePacket(&packet->header, client));
}

ZEVO_RESULT LiveUpdate::initiateHandshake()
{
    LIVEUPDATE_LOG(ZEVO_DEBUG_LOG, "LiveUpdate::initiateHandshake", "\n");
    // The packet is queued before the state changes, so a failure here does not leave the
    // connection waiting for an answer to a request that was never queued.
    ZEVO_CHECK_RESULT(queueInitPacket((uint32_t)liveUpdateCommandTypeCount(), encodeSpeakerMode(mSpeakerMode), false,
                                      nullptr, "packet"));
    mConnectStartTime = now();
    mState = State_Connecting;
    mStatus = Status_NotFinished;
    return ZEVO_OK;
}

// Checks size, then version, then whether the state suits the role: a game accepts a request only
// while disconnected, a tool accepts a response only while connecting. A second tool that greets a
// connected game is therefore rejected, and the existing connection stays as it is.
ZEVO_RESULT LiveUpdate::readInitPacket(const ProfilePacketHeader* header, ProfileClient* client)
{
    // This must come before the header is cast to InitPacket, whose last field is byte 21; a
    // packet of 20 bytes ends here with a format error.
    if (header->size < INIT_PACKET_SIZE) {
        LIVEUPDATE_LOG(ZEVO_DEBUG_WARNING, "LiveUpdate::readPacket",
                       "Init message of %u bytes is too short, disconnecting client %p\n", header->size, (void*)client);
        return ZEVO_ERR_FORMAT;
    }
    // Only older versions are turned away; an equal or higher one goes on to the state checks.
    if (header->version < PROTOCOL_VERSION) {
        LIVEUPDATE_LOG(ZEVO_DEBUG_WARNING, "LiveUpdate::readPacket", "Received obselete init message, rejecting client %p\n",
                       (void*)client);
        return ZEVO_TRACE(rejectInitPacket(client));
    }
    if (mState == State_Disconnected && isGame()) {
        LIVEUPDATE_LOG(ZEVO_DEBUG_LOG, "LiveUpdate::readPacket", "Accepting init message for client %p\n", (void*)client);
        return ZEVO_TRACE(acceptInitPacket(header, client));
    }
    if (mState == State_Connecting && !isGame()) {
        LIVEUPDATE_LOG(ZEVO_DEBUG_LOG, "LiveUpdate::readPacket", "Accepting init response for client %p\n", (void*)client);
        return ZEVO_TRACE(acceptInitResponse(header, client));
    }
    LIVEUPDATE_LOG(ZEVO_DEBUG_WARNING, "LiveUpdate::readPacket", "Received init message while in state %s, rejecting client %p\n",
                   stateName(mState), (void*)client);
    return ZEVO_TRACE(rejectInitPacket(client));
}

// The game's half of the handshake: it takes over the peer's command count and speaker mode, and
// answers with its own.
ZEVO_RESULT LiveUpdate::acceptInitPacket(const ProfilePacketHeader* header, ProfileClient* client)
{
    const InitPacket* packet = (const InitPacket*)header;
    if (mMaxCommandID != 0)
        ZEVO_ASSERT_FAILED("mMaxCommandID == 0");
    mMaxCommandID = (int32_t)packet->commandCount;
    mPeerSpeakerMode = decodeSpeakerMode(packet->speakerCode);
    // The acknowledgement is queued before the transition, ahead of anything observers queue from
    // their connected() call.
    ZEVO_CHECK_RESULT(queueInitPacket((uint32_t)liveUpdateCommandTypeCount(), encodeSpeakerMode(mSpeakerMode), false,
                                      client, "ackPacket"));
    ZEVO_CHECK_RESULT(transitionToConnected(client));
    LIVEUPDATE_LOG(ZEVO_DEBUG_LOG, "LiveUpdate::acceptInitPacket", "Client %p connected, entering connected state\n",
                   (void*)client);
    return ZEVO_OK;
}

ZEVO_RESULT LiveUpdate::acceptInitResponse(const ProfilePacketHeader* header, ProfileClient* client)
{
    const InitPacket* packet = (const InitPacket*)header;
    if (packet->rejected == 1) {
        LIVEUPDATE_LOG(ZEVO_DEBUG_LOG, "LiveUpdate::acceptInitPacket", "Client %p rejected handshake, disconnecting\n",
                       (void*)client);
        // The reset is left to the next update(), so the connection is not torn down while its
        // packet is being handled. That reset records Status_Busy and keeps the reconnect address.
        mPendingReset = Status_Busy;
        return ZEVO_TRACE(
            notifyList<LiveUpdateObserver>(mObservers, [client](LiveUpdateObserver* o) { return o->refused(client); }));
    }
    // A nonzero value means a handshake was already completed; reset() puts it back to 0 for the
    // next one.
    if (mMaxCommandID != 0) {
        ZEVO_ASSERT_FAILED("mMaxCommandID == 0");
        return ZEVO_ERR_INTERNAL;
    }
    mMaxCommandID = (int32_t)packet->commandCount;
    mPeerSpeakerMode = decodeSpeakerMode(packet->speakerCode);
    ZEVO_CHECK_RESULT(transitionToConnected(client));
    LIVEUPDATE_LOG(ZEVO_DEBUG_LOG, "LiveUpdate::acceptInitPacket", "Client %p accepted handshake, entering connected state\n",
                   (void*)client);
    return ZEVO_OK;
}

// Sends a refusal but does not close the connection. A peer that stays anyway is still in the
// waiting list of a game, and dropStalledPeers() closes it when its time is up.
ZEVO_RESULT LiveUpdate::rejectInitPacket(ProfileClient* client)
{
    return ZEVO_TRACE(queueInitPacket(0, 0, true, client, "ackPacket"));
}

ZEVO_RESULT LiveUpdate::transitionToConnected(ProfileClient* client)
{
    LIVEUPDATE_LOG(ZEVO_DEBUG_LOG, "LiveUpdate::transitionToConnected", "\n");
    if (!client)
        ZEVO_ASSERT_FAILED("client != nullptr");
    mClient = client;
    mState = State_Connected;
    mStatus = Status_Success;
    // The peer has to leave the waiting list now, or dropStalledPeers() would later disconnect the
    // live connection.
    forgetPeer(client);
    ZEVO_CHECK_RESULT(mProfile->subscribe(PACKET_TYPE, Subtype_Command, -1, client));
    ZEVO_CHECK_RESULT(mProfile->subscribe(PACKET_TYPE, Subtype_LoadTimeHash, 50, client));
    // Attached before the observers hear of the connection; reset() detaches in turn before it
    // tells them that it ended.
    ZEVO_CHECK_RESULT(mGen->attach());
    ZEVO_RESULT result =
        notifyList<LiveUpdateObserver>(mObservers, [client](LiveUpdateObserver* o) { return o->connected(client); });
    return ZEVO_TRACE(result);
}

// Returns to the disconnected state. `disconnect` also closes the connection through the profile,
// and `forget` ends automatic reconnecting. An error from detach() or an observer ends the reset
// before any field changes.
ZEVO_RESULT LiveUpdate::reset(int status, bool disconnect, bool forget)
{
    LIVEUPDATE_LOG(ZEVO_DEBUG_LOG, "LiveUpdate::reset", "Reset connection (reason %s)\n", statusText(status));
    // Copied because mClient is cleared below, while the client is still needed for
    // markDisconnect().
    ProfileClient* client = mClient;
    if (mState == State_Connected) {
        ZEVO_CHECK_RESULT(mGen->detach());
        ZEVO_RESULT result =
            notifyList<LiveUpdateObserver>(mObservers, [client](LiveUpdateObserver* o) { return o->disconnected(client); });
        if (result != ZEVO_OK)
            return ZEVO_TRACE(result);
    }
    // Packets left from the old connection must not go out on the next one.
    clearPendingPackets();
    mMaxCommandID = 0;
    mStatus = status;
    mClient = nullptr;
    // Cleared so that update() does not carry out the same reset again on its next call.
    mPendingReset = 0;
    mPeerSpeakerMode = 1;
    mState = State_Disconnected;
    if (forget) {
        mReconnectTime = 0;
        mReconnectPort = 0;
        mReconnectHost.clear();
    }
    // A tool drops all of the profile's connections; a game marks only the connected client, so
    // other waiting peers are left alone.
    if (disconnect && mProfile) {
        if (mIsTool)
            ZEVO_CHECK_RESULT(mProfile->disconnectAll());
        else if (client)
            ZEVO_CHECK_RESULT(mProfile->markDisconnect(client));
    }
    return ZEVO_OK;
}

ZEVO_RESULT LiveUpdate::update()
{
    if (!mInitialized)
        return ZEVO_OK;
    // A peer that fails is dropped by the pump; that is the peer's trouble, not a failure of this update.
    if (mIsTool) {
        ZEVO_RESULT pumped = mProfile->init();
        if (pumped != ZEVO_OK)
            traceResult(pumped, ZEVO_SRC, __LINE__);
    }
    // Handled after the pump, so a refusal read during this call takes effect in the same update.
    if (mPendingReset != 0)
        ZEVO_CHECK_RESULT(reset(mPendingReset, true, false));
    const uint32_t time = now();
    // Unsigned subtraction stays right across a clock wrap: a start of 0xFFFFFF00 and a time of
    // 0x00000100 give 512 ms.
    if (mState == State_Connecting && time - mConnectStartTime >= HANDSHAKE_TIMEOUT_MS) {
        LIVEUPDATE_LOG(ZEVO_DEBUG_LOG, "LiveUpdate::update", "Timeout waiting for connecting state to finish\n");
        ZEVO_CHECK_RESULT(reset(Status_Timeout, true, false));
    }
    if (mState != State_Connecting && mState != State_Connected && mReconnectTime != 0
        && time - mReconnectTime >= RECONNECT_INTERVAL_MS) {
        // The result is ignored on purpose of the retry loop: a failed attempt leaves the state
        // disconnected, and another follows after the interval. The time is taken again
        // afterwards, so the interval counts from the end of the attempt.
        openConnection(mReconnectPort, mReconnectHost.count() ? mReconnectHost.data() : "", true);
        mReconnectTime = now();
    }
    if (isGame())
        dropStalledPeers();
    return ZEVO_OK;
}

ZEVO_RESULT LiveUpdate::onClientConnected(ProfileClient* client)
{
    LIVEUPDATE_LOG(ZEVO_DEBUG_LOG, "LiveUpdate::clientConnected", "client = %p\n", (void*)client);
    // A game's peer gets a limited time to complete the handshake.
    if (isGame() && client)
        return ZEVO_TRACE(mWaitingPeers.add(WaitingPeer{client, now()}));
    return ZEVO_OK;
}

ZEVO_RESULT LiveUpdate::onClientDisconnected(ProfileClient* client)
{
    LIVEUPDATE_LOG(ZEVO_DEBUG_LOG, "LiveUpdate::clientDisconnected", "client = %p\n", (void*)client);
    forgetPeer(client);
    // Packets addressed to the departing peer could never leave, and would name a freed client.
    for (int i = mPendingPackets.count() - 1; i >= 0; i--) {
        // Packets queued without a client have no single addressee; the null check keeps them from
        // matching a null argument.
        if (client && mPendingPackets[i].client == client) {
            ZEVO_Memory_Free(mPendingPackets[i].packet);
            mPendingPackets.erase(i);
        }
    }
    // The peer is already gone, so nothing is closed, and the reconnect address is kept for
    // update() to retry. The departure of any other peer leaves the connection untouched.
    if (client && client == mClient)
        return ZEVO_TRACE(reset(Status_Disconnected, false, false));
    return ZEVO_OK;
}

// Walks backwards so that erasing an entry does not shift those still to be visited. A client that
// is not in the list is no error.
void LiveUpdate::forgetPeer(ProfileClient* client)
{
    for (int i = mWaitingPeers.count() - 1; i >= 0; i--)
        if (mWaitingPeers[i].client == client)
            mWaitingPeers.erase(i);
}

void LiveUpdate::dropStalledPeers()
{
    const uint32_t time = now();
    for (int i = mWaitingPeers.count() - 1; i >= 0; i--) {
        // Copied because the entry is erased before its client pointer is used for the disconnect.
        const WaitingPeer peer = mWaitingPeers[i];
        if (time - peer.since < HANDSHAKE_TIMEOUT_MS)
            continue;
        LIVEUPDATE_LOG(ZEVO_DEBUG_WARNING, "LiveUpdate::update",
                       "Client %p did not complete the handshake in time, disconnecting\n", (void*)peer.client);
        mWaitingPeers.erase(i);
        if (mProfile)
            mProfile->markDisconnect(peer.client);
    }
}

} // namespace Zevo
