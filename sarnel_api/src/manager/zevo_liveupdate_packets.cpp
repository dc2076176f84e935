// The packet layer of the live-update connection: commands become packets in an ordered outgoing queue that
// the profiler connection drains one packet at a time; received command packets are read and executed.
#include "zevo_liveupdate.h"

#include "zevo_debug.h"
#include "zevo_liveupdate_cmd_base.h"
#include "zevo_liveupdate_commands.h"
#include "zevo_memory.h"

#include <string.h>

namespace Zevo {

namespace {

#define LIVEUPDATE_LOG(level, function, ...) ::Zevo::debugLog((level), ZEVO_SRC, __LINE__, (function), __VA_ARGS__)

#pragma pack(push, 1)
struct CommandPacketHeader
{
    ProfilePacketHeader header;
    uint32_t typeIndex;
};
#pragma pack(pop)
static_assert(sizeof(CommandPacketHeader) == LiveUpdate::COMMAND_HEADER_SIZE, "a command header is 16 bytes");

} // namespace

ZEVO_RESULT LiveUpdate::queuePacket(ProfilePacketHeader* packet, ProfileClient* client)
{
    ZEVO_RESULT result = mPendingPackets.add(PendingPacket{packet, client});
    if (result != ZEVO_OK) {
        ZEVO_Memory_Free(packet);
        return ZEVO_TRACE(result);
    }
    return ZEVO_OK;
}

ZEVO_RESULT LiveUpdate::clearPendingPackets()
{
    for (int i = 0; i < mPendingPackets.count(); i++)
        ZEVO_Memory_Free(mPendingPackets[i].packet);
    mPendingPackets.clear();
    return ZEVO_OK;
}

ZEVO_RESULT LiveUpdate::sendPacket(LiveUpdateCommand* command, int subtype)
{
    if (mMaxCommandID == 0) {
        ZEVO_ASSERT_FAILED("mMaxCommandID");
        return ZEVO_ERR_INTERNAL;
    }
    if (!ZEVO_ASSERT(command))
        return ZEVO_ERR_INVALID_PARAM;
    LiveUpdateCommand* sent = command->forPeer(mMaxCommandID);
    if (!sent)
        return ZEVO_OK;
    SizeCountingSerializer counter;
    ZEVO_CHECK_RESULT(sent->write(&counter));
    const uint64_t payload = counter.size();
    if (payload + COMMAND_HEADER_SIZE > ZEVO_PROFILE_MAX_PACKET_SIZE) {
        ZEVO_ASSERT_FAILED("size <= ZEVO_PROFILE_MAX_PACKET_SIZE");
        return ZEVO_ERR_INVALID_PARAM;
    }
    const uint32_t size = (uint32_t)payload + COMMAND_HEADER_SIZE;
    uint8_t* memory = (uint8_t*)ZEVO_Memory_Alloc(size);
    if (!memory) {
        ZEVO_ASSERT_FAILED("packet");
        return ZEVO_ERR_MEMORY;
    }
    CommandPacketHeader* header = (CommandPacketHeader*)memory;
    memset(header, 0, sizeof(*header));
    header->header.size = size;
    header->header.type = PACKET_TYPE;
    header->header.subtype = (uint8_t)subtype;
    header->typeIndex = (uint32_t)sent->typeIndex();
    BufferSerializer stream(memory + COMMAND_HEADER_SIZE, (unsigned int)payload);
    ZEVO_RESULT result = sent->write(&stream);
    if (result == ZEVO_OK && stream.position() != payload) {
        ZEVO_ASSERT_FAILED("stream.isFinished()");
        result = ZEVO_ERR_INTERNAL;
    }
    if (result != ZEVO_OK) {
        ZEVO_Memory_Free(memory);
        return ZEVO_TRACE(result);
    }
    return ZEVO_TRACE(queuePacket(&header->header, nullptr));
}

ZEVO_RESULT LiveUpdate::sendCommand(LiveUpdateCommand* command)
{
    // Edits made while paused are lost to the game: the tool forwards only what it hears.
    if (mPaused) {
        LIVEUPDATE_LOG(ZEVO_DEBUG_LOG, "LiveUpdate::sendCommand",
                       "Skipping sending command message across live update due to paused state\n");
        return ZEVO_OK;
    }
    return ZEVO_TRACE(sendPacket(command, Subtype_Command));
}

ZEVO_RESULT LiveUpdate::sendConnectTimeHash(const BankHashRecord* records, int count)
{
    LIVEUPDATE_LOG(ZEVO_DEBUG_LOG, "LiveUpdate::sendConnectTimeHash", "\n");
    ManagerCompareConnectTimeHashCommand command(records, count, (LiveUpdateSyncManager*)nullptr);
    return ZEVO_TRACE(sendPacket(&command, Subtype_Sync));
}

ZEVO_RESULT LiveUpdate::sendLoadTimeHash(const BankHashRecord* record)
{
    LIVEUPDATE_LOG(ZEVO_DEBUG_LOG, "LiveUpdate::sendLoadTimeHash", "\n");
    if (!ZEVO_ASSERT(record))
        return ZEVO_ERR_INVALID_PARAM;
    ManagerCompareLoadTimeHashCommand command(*record, (LiveUpdateSyncManager*)nullptr);
    return ZEVO_TRACE(sendPacket(&command, Subtype_LoadTimeHash));
}

ZEVO_RESULT LiveUpdate::sendSyncFinished()
{
    LIVEUPDATE_LOG(ZEVO_DEBUG_LOG, "LiveUpdate::sendSyncFinished", "\n");
    ManagerFinishSyncCommand command((LiveUpdateSyncManager*)nullptr);
    ZEVO_CHECK_RESULT(sendPacket(&command, Subtype_Sync));
    return ZEVO_TRACE(transitionToConnected(mClient));
}

ZEVO_RESULT LiveUpdate::getNextPacket(uint8_t* type, uint8_t* subtype)
{
    if (!type || !subtype)
        return ZEVO_ERR_INVALID_PARAM;
    if (mPendingPackets.count() == 0) {
        *type = PROFILE_PACKET_TYPE_NONE;
        *subtype = 0;
        return ZEVO_OK;
    }
    const ProfilePacketHeader* head = mPendingPackets[0].packet;
    *type = head->type;
    *subtype = head->subtype;
    return ZEVO_OK;
}

ZEVO_RESULT LiveUpdate::sendPacket(ProfilePacketContext* context)
{
    if (mPendingPackets.count() == 0)
        return ZEVO_OK;
    if (context->mWriteCount >= ProfilePacketContext::MAX_WRITES) {
        ZEVO_ASSERT_FAILED("mWriteCount < MAX_WRITES");
        return ZEVO_ERR_INTERNAL;
    }
    context->mWriteCount++;
    const PendingPacket head = mPendingPackets[0];
    ZEVO_RESULT result = context->mProfile->sendPacket(head.packet, head.client);
    if (result != ZEVO_OK && result != ZEVO_ERR_NET_WOULD_BLOCK)
        return ZEVO_TRACE(result);
    ZEVO_Memory_Free(head.packet);
    mPendingPackets.erase(0);
    return ZEVO_OK;
}

ZEVO_RESULT LiveUpdate::onPacket(const ProfilePacketHeader* packet, ProfileClient* client)
{
    if (!packet) {
        ZEVO_ASSERT_FAILED("packet");
        return ZEVO_ERR_INTERNAL;
    }
    if (packet->subtype == Subtype_Init)
        return readInitPacket(packet, client);
    return readPacket(packet, client);
}

ZEVO_RESULT LiveUpdate::readPacket(const ProfilePacketHeader* packet, ProfileClient* client)
{
    if (packet->size < COMMAND_HEADER_SIZE) {
        LIVEUPDATE_LOG(ZEVO_DEBUG_WARNING, "LiveUpdate::readPacket",
                       "Message of %u bytes is too short, disconnecting client %p\n", packet->size, (void*)client);
        return ZEVO_ERR_FORMAT;
    }
    const bool inState = mState == State_Connected || (mState == State_Syncing && packet->subtype == Subtype_Sync);
    if (!inState) {
        LIVEUPDATE_LOG(ZEVO_DEBUG_WARNING, "LiveUpdate::readPacket",
                       "Received message (subtype %d) while in state %s, ignoring message\n", (int)packet->subtype,
                       stateName(mState));
        return ZEVO_OK;
    }
    // Only the peer that completed the handshake may change this runtime's model.
    if (client != mClient) {
        LIVEUPDATE_LOG(ZEVO_DEBUG_WARNING, "LiveUpdate::readPacket",
                       "Received message (subtype %d) from client %p, which is not the connected peer, ignoring "
                       "message\n",
                       (int)packet->subtype, (void*)client);
        return ZEVO_OK;
    }
    ZEVO_RESULT result = processCommandPacket(packet, client);
    if (result != ZEVO_OK) {
        LIVEUPDATE_LOG(ZEVO_DEBUG_ERROR, "LiveUpdate::readPacket",
                       "Error serializing live update command.  ZEVO_RESULT = %2d -- %s\n", (int)result,
                       ZEVO_ErrorString(result));
        mPendingReset = Status_Version;
    }
    return ZEVO_OK;
}

ZEVO_RESULT LiveUpdate::processCommandPacket(const ProfilePacketHeader* packet, ProfileClient*)
{
    const CommandPacketHeader* header = (const CommandPacketHeader*)packet;
    const int32_t typeIndex = (int32_t)header->typeIndex;
    if (typeIndex == LIVEUPDATE_COMPARE_CONNECT_TIME_HASH) {
        sendSyncFinished();
        return ZEVO_OK;
    }
    const uint8_t* payload = (const uint8_t*)packet + COMMAND_HEADER_SIZE;
    return ZEVO_TRACE(
        receiveLiveUpdateCommand(mLookup, typeIndex, payload, packet->size - COMMAND_HEADER_SIZE, &mScratch));
}

} // namespace Zevo
