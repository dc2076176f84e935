#include "zevo_monitoring_module.h"

#include "zevo.h"
#include "zevo_block_writer.h"
#include "zevo_debug.h"
#include "zevo_liveupdate_cmd_base.h"
#include "zevo_memory.h"
#include "zevo_monitoring_records.h"
#include "zevo_os_misc.h"
#include "zevo_repository.h"

#include <atomic>
#include <string.h>

namespace Zevo {

namespace Monitoring {

namespace {

#define MONITORING_LOG(level, function, ...) ::Zevo::debugLog((level), ZEVO_SRC, __LINE__, (function), __VA_ARGS__)

#pragma pack(push, 1)
struct MessagePacket
{
    ProfilePacketHeader header;
    uint32_t messageType;
    uint32_t subType;
    uint32_t enabled;
    uint8_t reserved[16];
};
#pragma pack(pop)
static_assert(sizeof(MessagePacket) == MESSAGE_SIZE, "a message packet is 40 bytes");

/// Holds the module's lock for one scope.
typedef RepositoryLockScope Lock;

bool isDataSubType(int subType) { return subType > Message && subType < SUB_TYPE_LIMIT; }

/// A packet of `size` payload bytes in pool memory with room for `capacity` (at least `size`).
ProfilePacketHeader* allocatePacket(uint32_t capacity)
{
    uint8_t* memory = (uint8_t*)ZEVO_Memory_Calloc(capacity + sizeof(ProfilePacketHeader));
    if (!memory)
        ZEVO_ASSERT_FAILED("headerPtr");
    return (ProfilePacketHeader*)memory;
}

ZEVO_RESULT finishPacket(ProfilePacketHeader* header, uint32_t size, int subType, ProfilePacketHeader** out)
{
    if (size + sizeof(ProfilePacketHeader) > ZEVO_PROFILE_MAX_PACKET_SIZE) {
        ZEVO_Memory_Free(header);
        ZEVO_ASSERT_FAILED("size <= ZEVO_PROFILE_MAX_PACKET_SIZE");
        return ZEVO_ERR_INVALID_PARAM;
    }
    header->size = size + (uint32_t)sizeof(ProfilePacketHeader);
    header->type = PACKET_TYPE;
    header->subtype = (uint8_t)subType;
    header->version = PACKET_VERSION;
    *out = header;
    return ZEVO_OK;
}

/// Writes a record into a new packet. Records of one kind change little from one update to the next, so the
/// record is written once into room for the previous packet of its kind and a quarter more; only when that is
/// too small is it written again, into a packet of the exact size the first pass counted.
template <typename R>
ZEVO_RESULT buildPacket(const R& record, int subType, ProfilePacketHeader** out, std::atomic<uint32_t>& previous)
{
    if (!ZEVO_ASSERT(out))
        return ZEVO_ERR_INVALID_PARAM;
    *out = nullptr;
    const uint32_t hint = previous.load(std::memory_order_relaxed);
    uint32_t capacity = hint + hint / 4 + 64;
    for (int pass = 0; pass < 2; pass++) {
        ProfilePacketHeader* header = allocatePacket(capacity);
        if (!header)
            return ZEVO_ERR_MEMORY;
        BlockWriter writer((uint8_t*)header + sizeof(ProfilePacketHeader), capacity);
        const ZEVO_RESULT result = writeRecord(writer, record);
        if (result == ZEVO_OK && !writer.overflowed()) {
            previous.store((uint32_t)writer.size(), std::memory_order_relaxed);
            return ZEVO_TRACE(finishPacket(header, (uint32_t)writer.size(), subType, out));
        }
        ZEVO_Memory_Free(header);
        if (result != ZEVO_OK)
            return ZEVO_TRACE(result);
        if (writer.size() + sizeof(ProfilePacketHeader) > ZEVO_PROFILE_MAX_PACKET_SIZE) {
            ZEVO_ASSERT_FAILED("size <= ZEVO_PROFILE_MAX_PACKET_SIZE");
            return ZEVO_ERR_INVALID_PARAM;
        }
        capacity = (uint32_t)writer.size();
    }
    ZEVO_ASSERT_FAILED("a record written twice the same way has the same size");
    return ZEVO_ERR_INTERNAL;
}

/// Payload sizes of the latest packet of each record kind, process-wide: only a first guess of the room.
std::atomic<uint32_t> sLastSystemSize{0};
std::atomic<uint32_t> sLastEventSize{0};
std::atomic<uint32_t> sLastMixerSize{0};

template <typename R, typename F> ZEVO_RESULT readRecord(const ProfilePacketHeader* packet, R* record, const F& read)
{
    if (!ZEVO_ASSERT(packet && record) || !ZEVO_ASSERT(packet->size >= sizeof(ProfilePacketHeader)))
        return ZEVO_ERR_INVALID_PARAM;
    ChunkFileReader reader((const uint8_t*)packet + sizeof(ProfilePacketHeader),
                           packet->size - (uint32_t)sizeof(ProfilePacketHeader), nullptr);
    return ZEVO_TRACE(read(reader, record));
}

} // namespace

uint64_t toMonitoringTime(uint64_t clock, uint32_t rate)
{
    if (rate == 0)
        return 0;
    return clock * 48000u / rate;
}

ZEVO_RESULT createPacket(const SystemMonitoringData& record, int subType, ProfilePacketHeader** out)
{
    return buildPacket(record, subType, out, sLastSystemSize);
}

ZEVO_RESULT createPacket(const EventMonitoringData& record, int subType, ProfilePacketHeader** out)
{
    return buildPacket(record, subType, out, sLastEventSize);
}

ZEVO_RESULT createPacket(const MixerMonitoringData& record, int subType, ProfilePacketHeader** out)
{
    return buildPacket(record, subType, out, sLastMixerSize);
}

ZEVO_RESULT readPacketData(const ProfilePacketHeader* packet, SystemMonitoringData* record)
{
    return readRecord(packet, record, [](ChunkFileReader& r, SystemMonitoringData* v) {
        return r.readSystemMonitoringData(v);
    });
}

ZEVO_RESULT readPacketData(const ProfilePacketHeader* packet, EventMonitoringData* record)
{
    return readRecord(packet, record, [](ChunkFileReader& r, EventMonitoringData* v) {
        return r.readEventMonitoringData(v);
    });
}

ZEVO_RESULT readPacketData(const ProfilePacketHeader* packet, MixerMonitoringData* record)
{
    return readRecord(packet, record, [](ChunkFileReader& r, MixerMonitoringData* v) {
        return r.readMixerMonitoringData(v);
    });
}

Module::~Module()
{
    ZEVO_RESULT result = shutdown();
    if (result != ZEVO_OK)
        ZEVO_ASSERT_FAILED("result == ZEVO_OK");
}

ZEVO_RESULT Module::init(Profile* profile)
{
    if (mMutex) {
        ZEVO_ASSERT_FAILED("mMutex == 0");
        return ZEVO_ERR_INTERNAL;
    }
    ZEVO_CHECK_RESULT(ZEVO_OS_CriticalSection_Create(&mMutex, false));
    if (profile)
        ZEVO_CHECK_RESULT(profile->addModule(this));
    return ZEVO_OK;
}

ZEVO_RESULT Module::shutdown()
{
    ZEVO_RESULT result = ZEVO_OK;
    if (mMutex) {
        {
            Lock lock(mMutex);
            result = discardQueue();
        }
        ZEVO_OS_CriticalSection_Free(mMutex, false);
        mMutex = nullptr;
    }
    mNode.removeNode();
    mProfile = nullptr;
    return ZEVO_TRACE(result);
}

ZEVO_RESULT Module::discardQueue()
{
    for (int i = 0; i < mQueue.count(); i++)
        ZEVO_Memory_Free(mQueue[i]);
    mQueue.clear();
    mQueuedBytes = 0;
    return ZEVO_OK;
}

ZEVO_RESULT Module::setDataCallback(DataCallback callback, void* userData)
{
    Lock lock(mMutex);
    mDataUserData = userData;
    mDataCallback.store(callback);
    return ZEVO_OK;
}

bool Module::isLocallyEnabled(int subType) const
{
    return subType >= 0 && subType < SUB_TYPE_LIMIT && mLocalEnabled[subType].load(std::memory_order_relaxed);
}

bool Module::isPeerRequested(int subType) const
{
    return subType >= 0 && subType < SUB_TYPE_LIMIT && mPeerRequested[subType].load(std::memory_order_relaxed);
}

bool Module::isRequested(int subType) const { return isLocallyEnabled(subType) || isPeerRequested(subType); }

int Module::queuedPacketCount()
{
    Lock lock(mMutex);
    return mQueue.count();
}

int32_t Module::queuedBytes()
{
    Lock lock(mMutex);
    return mQueuedBytes;
}

int Module::subscriberCount()
{
    Lock lock(mMutex);
    return mSubscriberCount;
}

ZEVO_RESULT Module::addData(void* data)
{
    ProfilePacketHeader* packet = (ProfilePacketHeader*)data;
    if (!packet)
        return ZEVO_OK;
    ZEVO_RESULT result = ZEVO_OK;
    bool queued = false;
    {
        Lock lock(mMutex);
        DataCallback callback = mDataCallback.load();
        if (callback) {
            result = callback(packet, true, mDataUserData);
            if (result != ZEVO_OK)
                traceResult(result, ZEVO_SRC, __LINE__);
        } else if (mSubscriberCount > 0) {
            if (mQueuedBytes > MAX_QUEUED_BYTES) {
                MONITORING_LOG(ZEVO_DEBUG_WARNING, "Monitoring::Module::addData",
                               "Not enough bandwidth to send monitoring data, discarding %d commands (%d bytes worth) "
                               "due to backlog!!\n",
                               mQueue.count(), (int)mQueuedBytes);
                result = discardQueue();
            }
            if (result == ZEVO_OK) {
                result = mQueue.add(packet);
                if (result == ZEVO_OK) {
                    mQueuedBytes += (int32_t)packet->size;
                    queued = true;
                } else {
                    traceResult(result, ZEVO_SRC, __LINE__);
                }
            }
        }
    }
    if (!queued)
        ZEVO_Memory_Free(packet);
    return result;
}

ZEVO_RESULT Module::queueMessage(int subType, bool enabled)
{
    MessagePacket* message = (MessagePacket*)ZEVO_Memory_Calloc(sizeof(MessagePacket));
    if (!message)
        return ZEVO_TRACE(ZEVO_ERR_MEMORY);
    message->header.size = MESSAGE_SIZE;
    message->header.type = PACKET_TYPE;
    message->header.subtype = Message;
    message->header.version = PACKET_VERSION;
    message->messageType = 0;
    message->subType = (uint32_t)subType;
    message->enabled = enabled ? 1u : 0u;
    Lock lock(mMutex);
    ZEVO_RESULT result = mQueue.add(&message->header);
    if (result != ZEVO_OK) {
        ZEVO_Memory_Free(message);
        return ZEVO_TRACE(result);
    }
    mQueuedBytes += (int32_t)MESSAGE_SIZE;
    return ZEVO_OK;
}

ZEVO_RESULT Module::setDataSubTypeEnabled(int subType, bool enabled)
{
    if (!isDataSubType(subType)) {
        debugLog(ZEVO_DEBUG_ERROR, ZEVO_SRC, __LINE__, "assert", "assertion: '%s' failed\n",
                 "type > DataSubType_Message && type < DataSubType_NumOf");
        return ZEVO_ERR_INVALID_PARAM;
    }
    mLocalEnabled[subType].store(enabled, std::memory_order_relaxed);
    if (subscriberCount() != 0)
        return ZEVO_TRACE(queueMessage(subType, enabled));
    return ZEVO_OK;
}

ZEVO_RESULT Module::getNextPacket(uint8_t* type, uint8_t* subtype)
{
    if (!type || !subtype)
        return ZEVO_ERR_INVALID_PARAM;
    Lock lock(mMutex);
    if (mQueue.count() == 0) {
        *type = PROFILE_PACKET_TYPE_NONE;
        *subtype = 0;
        return ZEVO_OK;
    }
    *type = PACKET_TYPE;
    *subtype = mQueue[0]->subtype;
    return ZEVO_OK;
}

ZEVO_RESULT Module::sendPacket(ProfilePacketContext* context)
{
    // The head is taken out under the lock and written without it: the profiler connection takes its own
    // lock, and it holds that one while it tells this module of a departing client.
    ProfilePacketHeader* head = nullptr;
    {
        Lock lock(mMutex);
        if (mQueue.count() > 0) {
            head = mQueue[0];
            mQueue.erase(0);
            mQueuedBytes -= (int32_t)head->size;
        }
    }
    if (!head) {
        // Nothing queued: a bare header of a type no peer subscribes to.
        ProfilePacketHeader none = {};
        none.size = sizeof(ProfilePacketHeader);
        none.type = PROFILE_PACKET_TYPE_NONE;
        return ZEVO_TRACE(context->writePacket(&none));
    }
    ZEVO_RESULT result = context->writePacket(head);
    if (result == ZEVO_OK) {
        ZEVO_Memory_Free(head);
        return ZEVO_OK;
    }
    // A refused packet stays first in line.
    Lock lock(mMutex);
    if (mQueue.insert(0, head) == ZEVO_OK)
        mQueuedBytes += (int32_t)head->size;
    else
        ZEVO_Memory_Free(head);
    return ZEVO_TRACE(result);
}

ZEVO_RESULT Module::onPacket(const ProfilePacketHeader* packet, ProfileClient*)
{
    if (!packet || packet->type != PACKET_TYPE) {
        ZEVO_ASSERT_FAILED("packet->type == ZEVO_PROFILE_DATATYPE_MONITORING");
        return ZEVO_ERR_INTERNAL;
    }
    if (packet->version != PACKET_VERSION)
        return ZEVO_OK;
    if (packet->subtype != Message) {
        DataCallback callback = mDataCallback.load();
        if (!callback)
            return ZEVO_OK;
        return ZEVO_TRACE(callback(packet, false, mDataUserData));
    }
    if (packet->size < MESSAGE_SIZE) {
        MONITORING_LOG(ZEVO_DEBUG_WARNING, "Monitoring::Module::readPacket",
                       "Message packet of %u bytes is too short, ignoring it\n", packet->size);
        return ZEVO_OK;
    }
    const MessagePacket* message = (const MessagePacket*)packet;
    if (message->messageType != 0) {
        MONITORING_LOG(ZEVO_DEBUG_WARNING, "Monitoring::Module::readPacket", "Unsupported packet message type %d\n",
                       (int)message->messageType);
        return ZEVO_OK;
    }
    if (message->subType >= (uint32_t)SUB_TYPE_LIMIT) {
        MONITORING_LOG(ZEVO_DEBUG_WARNING, "Monitoring::Module::readPacket", "Unsupported packet data sub type %d\n",
                       (int)message->subType);
        return ZEVO_OK;
    }
    mPeerRequested[message->subType].store(message->enabled != 0, std::memory_order_relaxed);
    return ZEVO_OK;
}

ZEVO_RESULT Module::onClientConnected(ProfileClient*)
{
    {
        Lock lock(mMutex);
        mSubscriberCount++;
    }
    // A new peer learns the whole local set.
    for (int subType = 0; subType < SUB_TYPE_LIMIT; subType++)
        ZEVO_CHECK_RESULT(queueMessage(subType, mLocalEnabled[subType].load(std::memory_order_relaxed)));
    return ZEVO_OK;
}

ZEVO_RESULT Module::onClientDisconnected(ProfileClient*)
{
    Lock lock(mMutex);
    const int32_t before = mSubscriberCount;
    if (mSubscriberCount > 0)
        mSubscriberCount--;
    if (before == 1 && !mDataCallback.load()) {
        for (std::atomic<bool>& requested : mPeerRequested)
            requested.store(false, std::memory_order_relaxed);
        return ZEVO_TRACE(discardQueue());
    }
    return ZEVO_OK;
}

} // namespace Monitoring

} // namespace Zevo
