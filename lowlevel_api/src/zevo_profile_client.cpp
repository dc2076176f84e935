// One profiler peer: receiving packets, subscription slots and the send queue.
#include "zevo_profile.h"

#include "zevo_debug.h"
#include "zevo_memory.h"
#include "zevo_os_misc.h"

#include <new>
#include <string.h>

namespace Zevo {

namespace {

const uint32_t HEADER_SIZE = sizeof(ProfilePacketHeader);
// A packet (header included) of which no byte has arrived for this long drops the peer.
const uint32_t PACKET_STALL_MS = 3000;
// What one subscription sends before the next one with unsent packets has its turn.
const uint32_t SEND_TURN_BYTES = 0x10000;

#define PROFILE_LOG(level, ...) ::Zevo::debugLog((level), "zevo_profile", __LINE__, __func__, __VA_ARGS__)

uint32_t unsentBytes(const ProfileSubscription& slot)
{
    return slot.used - slot.sent;
}

void clearSlot(ProfileSubscription& slot)
{
    if (slot.buffer)
        ZEVO_Memory_Free(slot.buffer);
    slot.type = PROFILE_PACKET_TYPE_NONE;
    slot.subtype = 0;
    slot.interval = 0;
    slot.lastTime = 0;
    slot.capacity = 0;
    slot.buffer = nullptr;
    slot.used = 0;
    slot.sent = 0;
}

} // namespace

namespace {

/// Bytes of one slot's turn at the socket: whole packets from its first unsent one on, as many as add up
/// to SEND_TURN_BYTES (at least one packet).
uint32_t turnBytes(const ProfileSubscription& slot)
{
    const uint32_t unsent = unsentBytes(slot);
    uint32_t turn = 0;
    while (turn < unsent && turn < SEND_TURN_BYTES) {
        uint32_t size = 0;
        if (unsent - turn >= sizeof(size))
            memcpy(&size, slot.buffer + slot.sent + turn, sizeof(size));
        // Slots hold whole packets; a size that does not frame sends the rest as it is.
        if (size < HEADER_SIZE || size > unsent - turn)
            return unsent;
        turn += size;
    }
    return turn;
}

} // namespace

bool ProfileClient::slotCanTake(const ProfileSubscription& slot, uint32_t time)
{
    uint32_t unsent = unsentBytes(slot);
    if (unsent >= ZEVO_PROFILE_MAX_PACKET_SIZE)
        return false;
    if (slot.interval == -1)
        return true;
    int64_t elapsed = (int32_t)(time - slot.lastTime);
    return (int64_t)slot.interval < elapsed && unsent == 0;
}

ProfileClient::ProfileClient(Profile* owner, ZEVO_OS_SOCKET socket)
    : mSocket(socket)
    , mProfile(owner)
    , mFlags(0)
    , mSendIndex(0)
    , mSendPacketLeft(0)
    , mPacketBuffer(nullptr)
    , mPacketBufferSize(0)
    , mPacketFill(0)
    , mPacketProgressTime(0)
    , mReadLeft(0)
{
    mInbox.data = nullptr;
    mInbox.written.store(0);
    mInbox.taken.store(0);
    mInbox.closed.store(false);
    mNode.setData(this);
    for (ProfileSubscription& slot : mSubscriptions) {
        slot.buffer = nullptr;
        clearSlot(slot);
    }
}

ZEVO_RESULT ProfileClient::create(Profile* owner, ZEVO_OS_SOCKET socket, ProfileClient** out)
{
    *out = nullptr;
    void* memory = ZEVO_Memory_Alloc(sizeof(ProfileClient));
    if (!memory)
        return ZEVO_ERR_MEMORY;
    ProfileClient* client = new (memory) ProfileClient(owner, socket);
    client->mPacketBuffer = (uint8_t*)ZEVO_Memory_Alloc(ZEVO_PROFILE_PACKET_BUFFER_SIZE);
    client->mInbox.data = (uint8_t*)ZEVO_Memory_Alloc(ZEVO_PROFILE_INBOX_SIZE);
    if (!client->mPacketBuffer || !client->mInbox.data) {
        // The caller still owns the socket.
        client->mSocket = ZEVO_OS_SOCKET_NONE;
        client->destroy();
        return ZEVO_ERR_MEMORY;
    }
    client->mPacketBufferSize = ZEVO_PROFILE_PACKET_BUFFER_SIZE;
    // Control packets always flow, so that the peer can subscribe.
    client->setSubscription(PROFILE_PACKET_TYPE_CONTROL, 0, -1);
    *out = client;
    return ZEVO_OK;
}

ZEVO_RESULT ProfileClient::destroy()
{
    // The reader thread lets go of the socket before it closes.
    if (mProfile->mReader)
        mProfile->mReader->remove(this);
    ZEVO_RESULT result = ZEVO_OS_Net_Close(mSocket);
    mSocket = ZEVO_OS_SOCKET_NONE;
    for (ProfileSubscription& slot : mSubscriptions)
        clearSlot(slot);
    if (mPacketBuffer)
        ZEVO_Memory_Free(mPacketBuffer);
    if (mInbox.data)
        ZEVO_Memory_Free(mInbox.data);
    mNode.removeNode();
    this->~ProfileClient();
    ZEVO_Memory_Free(this);
    if (result != ZEVO_OK)
        traceResult(result, "zevo_profile", __LINE__);
    return result;
}

const ProfileSubscription* ProfileClient::findSubscription(uint8_t type, uint8_t subtype) const
{
    if (type == PROFILE_PACKET_TYPE_NONE)
        return nullptr;
    for (const ProfileSubscription& slot : mSubscriptions)
        if (slot.type == type && slot.subtype == subtype)
            return &slot;
    return nullptr;
}

ZEVO_RESULT ProfileClient::setSubscription(uint8_t type, uint8_t subtype, int interval)
{
    for (ProfileSubscription& slot : mSubscriptions) {
        if (slot.type != PROFILE_PACKET_TYPE_NONE && slot.type == type && slot.subtype == subtype) {
            if (interval == 0) {
                // Bytes already queued still go out whole; the slot only stops taking packets.
                slot.type = PROFILE_PACKET_TYPE_NONE;
                slot.subtype = 0;
            }
            slot.interval = interval;
            return ZEVO_OK;
        }
    }
    if (interval == 0 || type == PROFILE_PACKET_TYPE_NONE)
        return ZEVO_OK;
    // A freed slot whose bytes are still going out is not reused: resetting it would cut the stream
    // in the middle of a packet.
    for (ProfileSubscription& slot : mSubscriptions) {
        if (slot.type == PROFILE_PACKET_TYPE_NONE && unsentBytes(slot) == 0) {
            clearSlot(slot);
            slot.type = type;
            slot.subtype = subtype;
            slot.interval = interval;
            return ZEVO_OK;
        }
    }
    return ZEVO_OK;
}

ZEVO_RESULT ProfileClient::queuePacket(const ProfilePacketHeader* packet)
{
    if (!packet)
        return ZEVO_ERR_INVALID_PARAM;
    if (isMarkedForDisconnect())
        return ZEVO_OK;
    uint32_t size = packet->size;
    for (ProfileSubscription& slot : mSubscriptions) {
        if (slot.type == PROFILE_PACKET_TYPE_NONE || slot.type != packet->type
            || slot.subtype != packet->subtype)
            continue;
        if (!slotCanTake(slot, packet->time))
            continue;
        // A slot that a slow peer never lets run dry drops what has gone out before it grows: its
        // buffer stays within twice its backlog limit.
        if (slot.sent > 0 && slot.capacity < slot.used + size) {
            memmove(slot.buffer, slot.buffer + slot.sent, unsentBytes(slot));
            slot.used -= slot.sent;
            slot.sent = 0;
        }
        if (!slot.buffer) {
            slot.buffer = (uint8_t*)ZEVO_Memory_Alloc(size);
            if (!slot.buffer)
                return ZEVO_ERR_MEMORY;
            slot.capacity = size;
        } else if (slot.capacity < slot.used + size) {
            uint32_t capacity = (slot.used + size) * 2;
            uint8_t* grown = (uint8_t*)ZEVO_Memory_Realloc(slot.buffer, capacity);
            if (!grown)
                return ZEVO_ERR_MEMORY;
            slot.buffer = grown;
            slot.capacity = capacity;
        }
        memcpy(slot.buffer + slot.used, packet, size);
        slot.used += size;
        slot.lastTime = packet->time;
        return ZEVO_OK;
    }
    return ZEVO_OK;
}

ZEVO_RESULT ProfileClient::sendData()
{
    if (isMarkedForDisconnect())
        return ZEVO_OK;
    // The slots take turns, whole packets each, until every one is sent or the socket is full. A turn
    // the socket took only in part is finished first when sending goes on: the stream stays framed.
    for (int idle = 0; idle < ZEVO_PROFILE_MAX_SUBSCRIPTIONS;) {
        ProfileSubscription& slot = mSubscriptions[mSendIndex];
        const uint32_t unsent = unsentBytes(slot);
        if (unsent == 0) {
            slot.used = 0;
            slot.sent = 0;
            mSendPacketLeft = 0;
            mSendIndex = (mSendIndex + 1) % ZEVO_PROFILE_MAX_SUBSCRIPTIONS;
            idle++;
            continue;
        }
        idle = 0;
        if (mSendPacketLeft == 0)
            mSendPacketLeft = turnBytes(slot);
        unsigned int written = 0;
        ZEVO_RESULT result = ZEVO_OS_Net_Write(mSocket, slot.buffer + slot.sent, mSendPacketLeft, &written);
        slot.sent += written;
        mSendPacketLeft -= written;
        if (result == ZEVO_ERR_NET_WOULD_BLOCK) {
            PROFILE_LOG(ZEVO_DEBUG_WARNING,
                "Profiler dropping data due to stall.  Requested %d bytes to send, sent %d bytes "
                "instead.\n",
                (int)(mSendPacketLeft + written), (int)written);
            return result;
        }
        if (result != ZEVO_OK) {
            traceResult(result, "zevo_profile", __LINE__);
            return result;
        }
        if (slot.sent == slot.used) {
            slot.used = 0;
            slot.sent = 0;
        }
        mSendIndex = (mSendIndex + 1) % ZEVO_PROFILE_MAX_SUBSCRIPTIONS;
    }
    return ZEVO_OK;
}

ZEVO_RESULT ProfileClient::readSome(uint32_t size, bool* complete)
{
    *complete = false;
    // The reader thread writes the inbox and then marks it closed: seen closed, every byte before is there.
    const bool closed = mInbox.closed.load(std::memory_order_acquire);
    const uint32_t written = mInbox.written.load(std::memory_order_acquire);
    uint32_t taken = mInbox.taken.load(std::memory_order_relaxed);
    while (mPacketFill < size && mReadLeft > 0 && taken != written) {
        // As much as the buffer takes: the packets behind this one come with the same copy.
        const uint32_t offset = taken % ZEVO_PROFILE_INBOX_SIZE;
        uint32_t got = mPacketBufferSize - mPacketFill;
        if (got > mReadLeft)
            got = mReadLeft;
        if (got > written - taken)
            got = written - taken;
        if (got > ZEVO_PROFILE_INBOX_SIZE - offset)
            got = ZEVO_PROFILE_INBOX_SIZE - offset;
        if (got == 0)
            break;
        memcpy(mPacketBuffer + mPacketFill, mInbox.data + offset, got);
        mPacketFill += got;
        mReadLeft -= got;
        taken += got;
        mPacketProgressTime = mProfile->getElapsedTime();
    }
    mInbox.taken.store(taken, std::memory_order_release);
    if (mPacketFill < size && taken == written && closed) {
        // The peer closed the connection or the socket failed: drop the peer.
        mFlags |= FLAG_DISCONNECT;
        return ZEVO_OK;
    }
    if (mPacketFill >= size) {
        *complete = true;
        return ZEVO_OK;
    }
    // The rest comes with a later update; a packet that has not moved for a while drops the peer.
    if (mPacketFill > 0 && mProfile->getElapsedTime() - mPacketProgressTime >= PACKET_STALL_MS)
        mFlags |= FLAG_DISCONNECT;
    return ZEVO_OK;
}

ZEVO_RESULT ProfileClient::readData()
{
    if (isMarkedForDisconnect())
        return ZEVO_OK;
    // Only what the reader thread has received is taken, and no more than the update's budget: a packet cut
    // short stays in the buffer, and its rest is taken by a later update, so that neither a stalled peer nor
    // one that never stops sending holds an update up. One take copies as much as the buffer holds; the packets
    // in it are taken from `start` on, and what is left moves to the front once, when more must be read
    // or the update's reading ends.
    mReadLeft = ZEVO_PROFILE_READ_BUDGET_BYTES;
    uint32_t start = 0;
    for (int packets = 0; packets < ZEVO_PROFILE_READ_BUDGET_PACKETS; packets++) {
        bool complete = false;
        if (mPacketFill - start < HEADER_SIZE) {
            moveToFront(&start);
            readSome(HEADER_SIZE, &complete);
            if (!complete || isMarkedForDisconnect())
                return ZEVO_OK;
        }

        const ProfilePacketHeader* header = (const ProfilePacketHeader*)(mPacketBuffer + start);
        uint32_t size = header->size;
        if (size > ZEVO_PROFILE_MAX_PACKET_SIZE) {
            PROFILE_LOG(ZEVO_DEBUG_ERROR,
                "Packet (%d,%d) size %u is larger than maximum limit %u, disconnecting client\n",
                header->type, header->subtype, size, ZEVO_PROFILE_MAX_PACKET_SIZE);
            mFlags |= FLAG_DISCONNECT;
            return ZEVO_OK;
        }
        // A size shorter than the header cannot be framed: the rest of the stream is garbage.
        if (size < HEADER_SIZE) {
            PROFILE_LOG(ZEVO_DEBUG_ERROR,
                "Packet (%d,%d) size %u is smaller than its header, disconnecting client\n", header->type,
                header->subtype, size);
            mFlags |= FLAG_DISCONNECT;
            return ZEVO_OK;
        }
        if (mPacketFill - start < size) {
            moveToFront(&start);
            while (mPacketBufferSize < size && mPacketBufferSize < ZEVO_PROFILE_MAX_PACKET_SIZE) {
                PROFILE_LOG(ZEVO_DEBUG_WARNING,
                    "Packet size: %d, larger than buffer %d, expanding packet buffer\n", (int)size,
                    (int)mPacketBufferSize);
                uint8_t* grown = (uint8_t*)ZEVO_Memory_Realloc(mPacketBuffer, mPacketBufferSize * 2);
                if (!grown)
                    return ZEVO_ERR_MEMORY;
                mPacketBuffer = grown;
                mPacketBufferSize *= 2;
            }
            readSome(size, &complete);
            if (!complete || isMarkedForDisconnect())
                return ZEVO_OK;
            header = (const ProfilePacketHeader*)mPacketBuffer;
        }

        if (header->type == PROFILE_PACKET_TYPE_CONTROL) {
            if (header->subtype == 0 && size >= sizeof(ProfilePacketControl)) {
                const ProfilePacketControl* control = (const ProfilePacketControl*)header;
                setSubscription(control->type, control->subtype, control->interval);
            }
        } else {
            for (LinkedListIterator<ProfileModule> it(mProfile->mModules); it.isValid(); it.advance()) {
                ProfileModule* module = *it;
                if (module->getType() != header->type)
                    continue;
                ZEVO_RESULT result = module->onPacket(header, this);
                if (result != ZEVO_OK) {
                    traceResult(result, "zevo_profile", __LINE__);
                    start += size;
                    moveToFront(&start);
                    return result;
                }
            }
        }
        start += size;
    }
    moveToFront(&start);
    return ZEVO_OK;
}

void ProfileClient::moveToFront(uint32_t* start)
{
    if (*start == 0)
        return;
    memmove(mPacketBuffer, mPacketBuffer + *start, mPacketFill - *start);
    mPacketFill -= *start;
    *start = 0;
}

ZEVO_RESULT ProfileModule::release()
{
    this->~ProfileModule();
    ZEVO_Memory_Free(this);
    return ZEVO_OK;
}

ZEVO_RESULT ProfileModule::getNextPacket(uint8_t* type, uint8_t* subtype)
{
    if (!type || !subtype)
        return ZEVO_ERR_INVALID_PARAM;
    *type = getType();
    *subtype = 0;
    return ZEVO_OK;
}

ZEVO_RESULT ProfileModule::onPacket(const ProfilePacketHeader*, ProfileClient*)
{
    return ZEVO_OK;
}

ZEVO_RESULT ProfileModule::onClientConnected(ProfileClient*)
{
    return ZEVO_OK;
}

ZEVO_RESULT ProfileModule::onClientDisconnected(ProfileClient*)
{
    return ZEVO_OK;
}

ZEVO_RESULT ProfilePacketContext::writePacket(ProfilePacketHeader* packet)
{
    if (mWriteCount >= MAX_WRITES) {
        ZEVO_ASSERT_FAILED("mWriteCount < MAX_WRITES");
        return ZEVO_ERR_INTERNAL;
    }
    mWriteCount++;
    ZEVO_RESULT result = mProfile->sendPacket(packet);
    if (result == ZEVO_ERR_NET_WOULD_BLOCK)
        return ZEVO_OK;
    if (result != ZEVO_OK)
        traceResult(result, "zevo_profile", __LINE__);
    return result;
}

} // namespace Zevo
