// Profiler transport: listening, connecting, the per-frame pump and packet fan-out.
#include "zevo_profile.h"

#include "zevo_debug.h"
#include "zevo_memory.h"
#include "zevo_net.h"
#include "zevo_os_misc.h"
#include "zevo_string.h"

#include <new>

namespace Zevo {

namespace {

#define PROFILE_LOG(level, ...) ::Zevo::debugLog((level), "zevo_profile", __LINE__, __func__, __VA_ARGS__)

/// Holds a critical section for one scope.
class CritScope
{
public:
    explicit CritScope(ZEVO_OS_CRITICALSECTION* crit)
        : mCrit(crit)
    {
        ZEVO_OS_CriticalSection_Enter(mCrit);
    }
    ~CritScope() { ZEVO_OS_CriticalSection_Leave(mCrit); }
    CritScope(const CritScope&) = delete;
    CritScope& operator=(const CritScope&) = delete;

private:
    ZEVO_OS_CRITICALSECTION* mCrit;
};

uint32_t nowMs()
{
    unsigned int now = 0;
    ZEVO_OS_Time_GetMs(&now);
    return now;
}

} // namespace

Profile::Profile(bool listen, unsigned short port, const char* bindAddress)
    : mCrit(nullptr)
    , mStartTime(0)
    , mListen(listen)
    , mPort(port ? port : ZEVO_PROFILE_DEFAULT_PORT)
    , mSocket(ZEVO_OS_SOCKET_NONE)
    , mReader(nullptr)
{
    stringCopy(mBindAddress, bindAddress ? bindAddress : "", sizeof(mBindAddress));
}

ZEVO_RESULT Profile::create(Profile** out, bool listen, unsigned short port, const char* bindAddress)
{
    if (!out)
        return ZEVO_ERR_INVALID_PARAM;
    *out = nullptr;
    void* memory = ZEVO_Memory_Alloc(sizeof(Profile));
    if (!memory) {
        traceResult(ZEVO_ERR_MEMORY, "zevo_profile", __LINE__);
        return ZEVO_ERR_MEMORY;
    }
    Profile* profile = new (memory) Profile(listen, port, bindAddress);

    ZEVO_RESULT result = netInit();
    if (result != ZEVO_OK) {
        traceResult(result, "zevo_profile", __LINE__);
        profile->~Profile();
        ZEVO_Memory_Free(memory);
        return result;
    }
    result = ZEVO_OS_CriticalSection_Create(&profile->mCrit, false);
    if (result != ZEVO_OK) {
        traceResult(result, "zevo_profile", __LINE__);
        profile->release();
        return result;
    }
    profile->mStartTime = nowMs();
    *out = profile;
    return ZEVO_OK;
}

ZEVO_RESULT Profile::release()
{
    ZEVO_RESULT first = ZEVO_OS_Net_Close(mSocket);
    mSocket = ZEVO_OS_SOCKET_NONE;

    while (!mClients.isEmpty()) {
        ProfileClient* client = (ProfileClient*)mClients.getNext()->getData();
        ZEVO_RESULT result = client->destroy();
        if (first == ZEVO_OK)
            first = result;
    }
    if (mReader)
        mReader->release();
    mReader = nullptr;
    while (!mModules.isEmpty()) {
        ProfileModule* module = (ProfileModule*)mModules.getNext()->getData();
        module->mNode.removeNode();
        ZEVO_RESULT result = module->release();
        if (first == ZEVO_OK)
            first = result;
    }
    if (mCrit)
        ZEVO_OS_CriticalSection_Free(mCrit, false);
    mCrit = nullptr;

    ZEVO_RESULT result = netRelease();
    if (first == ZEVO_OK)
        first = result;
    this->~Profile();
    ZEVO_Memory_Free(this);
    if (first != ZEVO_OK)
        traceResult(first, "zevo_profile", __LINE__);
    return first;
}

uint32_t Profile::getElapsedTime() const
{
    return nowMs() - mStartTime;
}

int Profile::getNumClients()
{
    CritScope lock(mCrit);
    return mClients.count();
}

ZEVO_RESULT Profile::notifyConnected(ProfileClient* client)
{
    ZEVO_RESULT first = ZEVO_OK;
    for (LinkedListIterator<ProfileModule> it(mModules); it.isValid(); it.advance()) {
        ZEVO_RESULT result = (*it)->onClientConnected(client);
        if (result != ZEVO_OK) {
            traceResult(result, "zevo_profile", __LINE__);
            if (first == ZEVO_OK)
                first = result;
        }
    }
    return first;
}

ZEVO_RESULT Profile::notifyDisconnected(ProfileClient* client)
{
    ZEVO_RESULT first = ZEVO_OK;
    for (LinkedListIterator<ProfileModule> it(mModules); it.isValid(); it.advance()) {
        ZEVO_RESULT result = (*it)->onClientDisconnected(client);
        if (result != ZEVO_OK) {
            traceResult(result, "zevo_profile", __LINE__);
            if (first == ZEVO_OK)
                first = result;
        }
    }
    return first;
}

ZEVO_RESULT Profile::addClient(ZEVO_OS_SOCKET socket)
{
    ProfileClient* client = nullptr;
    ZEVO_RESULT result = mReader ? ZEVO_OK : ProfileReader::create(&mReader);
    if (result == ZEVO_OK)
        result = ProfileClient::create(this, socket, &client);
    if (result != ZEVO_OK) {
        ZEVO_OS_Net_Close(socket);
        traceResult(result, "zevo_profile", __LINE__);
        return result;
    }
    result = mReader->add(client);
    if (result != ZEVO_OK) {
        client->destroy();
        traceResult(result, "zevo_profile", __LINE__);
        return result;
    }
    {
        CritScope lock(mCrit);
        mClients.addTail(&client->mNode);
    }
    notifyConnected(client);
    return ZEVO_OK;
}

ZEVO_RESULT Profile::reapClient(ProfileClient* client)
{
    notifyDisconnected(client);
    client->mNode.removeNode();
    return client->destroy();
}

ZEVO_RESULT Profile::pumpModules()
{
    for (LinkedListIterator<ProfileModule> it(mModules); it.isValid(); it.advance()) {
        ProfileModule* module = *it;
        uint32_t elapsed = getElapsedTime();
        uint8_t type = PROFILE_PACKET_TYPE_NONE;
        uint8_t subtype = 0;
        ZEVO_CHECK_RESULT(module->getNextPacket(&type, &subtype));
        while (type != PROFILE_PACKET_TYPE_NONE && wantsPacket(type, subtype, elapsed)) {
            ProfilePacketContext context = { this, 0 };
            ZEVO_CHECK_RESULT(module->sendPacket(&context));
            // A call that wrote nothing would be asked again for ever: the module's turn ends.
            if (context.mWriteCount == 0)
                break;
            ZEVO_CHECK_RESULT(module->getNextPacket(&type, &subtype));
        }
    }
    return ZEVO_OK;
}

ZEVO_RESULT Profile::serviceClients()
{
    CritScope lock(mCrit);
    ZEVO_RESULT first = ZEVO_OK;
    LinkedListNode* node = mClients.getNext();
    while (node != &mClients) {
        LinkedListNode* next = node->getNext();
        ProfileClient* client = (ProfileClient*)node->getData();

        ZEVO_RESULT result = client->readData();
        if (result == ZEVO_OK) {
            result = client->sendData();
            if (result == ZEVO_ERR_NET_WOULD_BLOCK)
                result = ZEVO_OK;
        }
        // A failing peer is dropped; the other clients are still served this frame.
        if (result != ZEVO_OK) {
            client->mFlags |= ProfileClient::FLAG_DISCONNECT;
            traceResult(result, "zevo_profile", __LINE__);
            if (first == ZEVO_OK)
                first = result;
        }
        if (client->isMarkedForDisconnect()) {
            result = reapClient(client);
            if (result != ZEVO_OK && first == ZEVO_OK)
                first = result;
        }
        node = next;
    }
    return first;
}

ZEVO_RESULT Profile::init()
{
    if (mListen) {
        if (mSocket == ZEVO_OS_SOCKET_NONE) {
            ZEVO_CHECK_RESULT(ZEVO_OS_Net_Listen(mPort, true, &mSocket, mBindAddress));
            PROFILE_LOG(ZEVO_DEBUG_LOG, "Profiler listening on port: %d\n", (int)mPort);
        }
        ZEVO_OS_SOCKET socket = ZEVO_OS_SOCKET_NONE;
        ZEVO_RESULT result = ZEVO_OS_Net_Accept(mSocket, true, &socket);
        if (result == ZEVO_OK) {
            addClient(socket);
        } else if (result != ZEVO_ERR_NET_WOULD_BLOCK) {
            // Listen again next frame.
            ZEVO_OS_Net_Close(mSocket);
            mSocket = ZEVO_OS_SOCKET_NONE;
        }
    }

    // A failing module does not stop the peers from being read and served.
    ZEVO_RESULT result = pumpModules();
    ZEVO_RESULT clients = serviceClients();
    if (result == ZEVO_OK)
        result = clients;
    if (result != ZEVO_OK)
        traceResult(result, "zevo_profile", __LINE__);
    return result;
}

ZEVO_RESULT Profile::connect(unsigned short port, const char* host)
{
    if (mListen) {
        ZEVO_ASSERT_FAILED("mListen == false");
        return ZEVO_ERR_INTERNAL;
    }
    if (port == 0)
        port = ZEVO_PROFILE_DEFAULT_PORT;
    ZEVO_OS_SOCKET socket = ZEVO_OS_SOCKET_NONE;
    ZEVO_CHECK_RESULT(ZEVO_OS_Net_Connect(host, port, true, &socket));
    ZEVO_CHECK_RESULT(addClient(socket));
    PROFILE_LOG(ZEVO_DEBUG_LOG, "Profiler connected to %s:%d\n", host, (int)port);
    return ZEVO_OK;
}

ZEVO_RESULT Profile::disconnectAll()
{
    ZEVO_RESULT first = ZEVO_OK;
    {
        CritScope lock(mCrit);
        while (!mClients.isEmpty()) {
            ProfileClient* client = (ProfileClient*)mClients.getNext()->getData();
            ZEVO_RESULT result = reapClient(client);
            if (result != ZEVO_OK && first == ZEVO_OK)
                first = result;
        }
    }
    PROFILE_LOG(ZEVO_DEBUG_LOG, "Profiler disconnecting all clients\n");
    return first;
}

ZEVO_RESULT Profile::markDisconnect(ProfileClient* client)
{
    if (!client) {
        ZEVO_ASSERT_FAILED("client");
        return ZEVO_ERR_INTERNAL;
    }
    CritScope lock(mCrit);
    client->mFlags |= ProfileClient::FLAG_DISCONNECT;
    return ZEVO_OK;
}

ZEVO_RESULT Profile::addModule(ProfileModule* module)
{
    if (!module)
        return ZEVO_ERR_INVALID_PARAM;
    module->mProfile = this;
    mModules.addTail(&module->mNode);
    CritScope lock(mCrit);
    for (LinkedListIterator<ProfileClient> it(mClients); it.isValid(); it.advance()) {
        ZEVO_RESULT result = module->onClientConnected(*it);
        if (result != ZEVO_OK)
            traceResult(result, "zevo_profile", __LINE__);
    }
    return ZEVO_OK;
}

ZEVO_RESULT Profile::sendPacket(ProfilePacketHeader* packet, ProfileClient* onlyClient)
{
    if (!packet || packet->size < sizeof(ProfilePacketHeader))
        return ZEVO_ERR_INVALID_PARAM;
    CritScope lock(mCrit);
    packet->time = getElapsedTime();
    if (onlyClient)
        return ZEVO_TRACE(onlyClient->queuePacket(packet));
    ZEVO_RESULT first = ZEVO_OK;
    for (LinkedListIterator<ProfileClient> it(mClients); it.isValid(); it.advance()) {
        ZEVO_RESULT result = (*it)->queuePacket(packet);
        if (result != ZEVO_OK && first == ZEVO_OK)
            first = ZEVO_TRACE(result);
    }
    return first;
}

ZEVO_RESULT Profile::subscribe(uint8_t type, uint8_t subtype, int interval, ProfileClient* onlyClient)
{
    ProfilePacketControl control = {};
    control.header.size = sizeof(ProfilePacketControl);
    control.header.type = PROFILE_PACKET_TYPE_CONTROL;
    control.type = type;
    control.subtype = subtype;
    control.interval = interval;

    CritScope lock(mCrit);
    ZEVO_RESULT first = ZEVO_OK;
    for (LinkedListIterator<ProfileClient> it(mClients); it.isValid(); it.advance()) {
        ProfileClient* client = *it;
        if (onlyClient && client != onlyClient)
            continue;
        ZEVO_RESULT result = client->queuePacket(&control.header);
        if (result == ZEVO_OK)
            result = client->setSubscription(type, subtype, interval);
        if (result != ZEVO_OK && first == ZEVO_OK)
            first = ZEVO_TRACE(result);
    }
    return first;
}

bool Profile::wantsPacket(uint8_t type, uint8_t subtype, uint32_t time)
{
    CritScope lock(mCrit);
    bool subscribed = false;
    for (LinkedListIterator<ProfileClient> it(mClients); it.isValid(); it.advance()) {
        ProfileClient* client = *it;
        if (client->isMarkedForDisconnect())
            continue;
        const ProfileSubscription* slot = client->findSubscription(type, subtype);
        if (!slot)
            continue;
        subscribed = true;
        if (!ProfileClient::slotCanTake(*slot, time))
            return false;
    }
    return subscribed;
}

} // namespace Zevo
